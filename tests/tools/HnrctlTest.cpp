// hnrctl without a Samba server: command-line parsing, help, exit statuses,
// messages read through the registries, path forms, credentials handling and
// the progress line; in-process and through the built binary.
#include "HnrctlCommandLine.h"
#include "HnrctlProgress.h"
#include "HnrctlRecordPrinter.h"
#include "tools/HnrctlTestSupport.h"

#include "frame/HNREnvFactory.h"
#include "model/HNREnvConfig.h"
#include "model/HNRVMDevice.h"

#include "HNKErrorMessage.h"
#include "HNKSerialization.h"
#include "Logger.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

using namespace HNRTest;
using hnrctl::HnrctlCommandLine;
using hnrctl::HnrctlOption;

namespace {

const std::string kFull = std::string(HNR_TEST_DATA_DIR) + "/vmconfig_full.xml";

const std::vector<HnrctlOption> kOptions = {
    {"-U", "--user", "USER", ""}, {nullptr, "--to", "DIR", ""}, {nullptr, "--write", nullptr, ""},
    {"-v", "--verbose", nullptr, ""}};

std::string writeTemp(const std::string& name, const std::string& text)
{
    boost::filesystem::path dir = boost::filesystem::temp_directory_path() / "hnrctl-test";
    boost::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(HnrctlCommandLineTest, ReadsShortLongGluedAndInlineValues)
{
    HnrctlCommandLine line;
    ASSERT_TRUE(line.parse({"-Ualice", "--to=/tmp/x", "a", "--write", "-", "b"}, kOptions)) << line.error();
    EXPECT_EQ("alice", line.value("--user"));
    EXPECT_EQ("/tmp/x", line.value("--to"));
    EXPECT_TRUE(line.has("--write"));
    EXPECT_FALSE(line.has("--verbose"));
    EXPECT_EQ((std::vector<std::string>{"a", "-", "b"}), line.operands());

    ASSERT_TRUE(line.parse({"-U", "DOM\\bob", "--to", "d"}, kOptions));
    EXPECT_EQ("DOM\\bob", line.value("--user"));
    EXPECT_EQ("d", line.value("--to"));
    EXPECT_TRUE(line.operands().empty());
}

TEST(HnrctlCommandLineTest, DoubleDashEndsOptions)
{
    HnrctlCommandLine line;
    ASSERT_TRUE(line.parse({"--", "-v", "--write"}, kOptions));
    EXPECT_FALSE(line.has("--verbose"));
    EXPECT_EQ((std::vector<std::string>{"-v", "--write"}), line.operands());
}

TEST(HnrctlCommandLineTest, RefusesUnknownOptionsMissingValuesAndValuesOfFlags)
{
    HnrctlCommandLine line;
    EXPECT_FALSE(line.parse({"--nope"}, kOptions));
    EXPECT_EQ("unknown option '--nope'", line.error());
    EXPECT_FALSE(line.parse({"-U"}, kOptions));
    EXPECT_EQ("option '-U' needs a value (USER)", line.error());
    EXPECT_FALSE(line.parse({"--write=yes"}, kOptions));
    EXPECT_EQ("option '--write' takes no value", line.error());
}

TEST(HnrctlCommandLineTest, RefusesPasswordOptionsWithoutRepeatingTheValue)
{
    HnrctlCommandLine line;
    for (const char* arg : {"--password=hunter2x", "--pass=hunter2x", "-phunter2x", "--passwd=hunter2x"}) {
        EXPECT_FALSE(line.parse({arg}, kOptions)) << arg;
        EXPECT_NE(std::string::npos, line.error().find("HNR_SMB_PASSWORD")) << line.error();
        EXPECT_EQ(std::string::npos, line.error().find("hunter2x")) << line.error();
    }
    EXPECT_FALSE(line.parse({"--unknown=hunter2x"}, kOptions));
    EXPECT_EQ(std::string::npos, line.error().find("hunter2x"));
}

TEST(HnrctlTest, HelpListsEveryCommandAndExitsZero)
{
    HnrctlRun run = runInProcess({"--help"});
    EXPECT_EQ(0, run.status);
    for (const char* c : {"message check", "message read", "share check", "share ls", "share put", "share get",
                          "share size", "share mkdir", "share rmdir", "share url", "share unc", "HNR_SMB_PASSWORD",
                          "--password-file", "Exit status"})
        EXPECT_NE(std::string::npos, run.out.find(c)) << c;
    EXPECT_EQ("", run.err);
}

TEST(HnrctlTest, CommandHelpShowsItsOptions)
{
    HnrctlRun run = runInProcess({"share", "get", "--help"});
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("Usage: hnrctl share get [options] PATH [NAME...]"));
    EXPECT_NE(std::string::npos, run.out.find("--to DIR"));
    EXPECT_NE(std::string::npos, run.out.find("--contents"));
    EXPECT_NE(std::string::npos, run.out.find("-U, --user USER"));

    run = runInProcess({"message", "read", "-h"});
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("--write"));
    EXPECT_EQ(std::string::npos, run.out.find("--user")); // message commands take no credentials

    run = runInProcess({"share", "--help"});
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("rmdir PATH [NAME]"));
}

TEST(HnrctlTest, UsageErrorsExitTwoWithAMessageOnStandardError)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "Usage: hnrctl"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"share"}, "Usage: hnrctl share"},
        {{"share", "frob"}, "unknown command 'share frob'"},
        {{"message", "check"}, "missing operand (expected FILE|-)"},
        {{"message", "check", "a", "b"}, "too many operands"},
        {{"share", "put", "\\\\srv\\share"}, "missing operand"},
        {{"share", "check", "--bogus", "\\\\srv\\s"}, "unknown option '--bogus'"},
        {{"share", "check", "\\\\srv"}, "is not a share path"},
        {{"share", "get", "\\\\srv\\share\\"}, "is the share itself"},
        {{"share", "ls", "\\\\srv\\share", "a;b"}, "PATTERN must not hold"},
        {{"--frob", "share"}, "unknown option '--frob' before the command"},
    };
    for (const Case& c : cases) {
        HnrctlRun run = runInProcess(c.args);
        EXPECT_EQ(2, run.status) << c.message;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_EQ("", run.out) << c.message;
    }
}

TEST(HnrctlTest, CredentialsComeOnlyFromTheEnvironmentOrAFile)
{
    // -U without a password anywhere.
    HnrctlRun run = runInProcess({"share", "check", "-U", "alice", "\\\\srv\\share"});
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.err.find("-U alice needs a password: set HNR_SMB_PASSWORD or use --password-file"));
    // smbclient's user%password form is refused without repeating it.
    run = runInProcess({"share", "check", "-U", "alice%Secret9x", "\\\\srv\\share"}, "other");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string::npos, run.err.find("Secret9x"));
    EXPECT_NE(std::string::npos, run.err.find("user name only"));
    // A password as an option.
    run = runInProcess({"share", "check", "--password", "Secret9x", "\\\\srv\\share"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string::npos, run.err.find("Secret9x"));
    // An unreadable password file is a failure of the operation.
    run = runInProcess({"share", "check", "-U", "alice", "--password-file", "/nonexistent/pw", "\\\\srv\\share"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("cannot read the password file '/nonexistent/pw'"));
    // An empty password would silently become a guest logon.
    run = runInProcess({"share", "check", "-U", "alice", "\\\\srv\\share"}, "");
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.err.find("leave out -U"));
}

TEST(HnrctlTest, MessageCheckPrintsTheResolvedTypeKey)
{
    HnrctlRun run = runInProcess({"message", "check", kFull});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(kFull + ": well-formed, root <configuration>, type "
                      "http://www.tessaline.org/webservices/hnr/4.0.0/hnrtypes:venv_configType\n",
              run.out);
    // Any prefix resolves to the same key; the text comes from standard input.
    // A type no registry knows, or none at all, is well-formed but does not
    // read: check says so and exits 1.
    run = runInProcess({"message", "check", "-"}, nullptr,
                       "<x xmlns:q='urn:other' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                       "xsi:type='q:thing'/>");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("standard input: well-formed, root <x>, type urn:other:thing\n", run.out);
    EXPECT_EQ("hnrctl: message check: standard input: /x: type 'urn:other:thing' is known to no registry\n", run.err);
    run = runInProcess({"message", "check", "-"}, nullptr, "<plain/>");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.out.find("type (none: no xsi:type)"));
    EXPECT_EQ("hnrctl: message check: standard input: /plain: no xsi:type: no registry can read it\n", run.err);
}

TEST(HnrctlTest, MessageCheckReportsTheByteOffsetOfAnError)
{
    HnrctlRun run = runInProcess({"message", "check", "-"}, nullptr, "<a><b></a>");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find("hnrctl: message check: standard input: ")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("byte offset")) << run.err;

    run = runInProcess({"message", "check", "/nonexistent/file.xml"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("cannot read '/nonexistent/file.xml'"));
}

TEST(HnrctlTest, MessageReadShowsTheConfigurationAndItsDevices)
{
    HnrctlRun run = runInProcess({"message", "read", kFull});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("registry:  VM configuration (HNKEnvConfig)\n"));
    EXPECT_NE(std::string::npos, run.out.find("class:     HNR::HNREnvConfig\n"));
    EXPECT_NE(std::string::npos, run.out.find("settings (59 of 59 set):"));
    EXPECT_NE(std::string::npos, run.out.find("home_path                                         /var/vms/Build Box.tvm"));
    EXPECT_NE(std::string::npos, run.out.find("offline services (2): backup-agent sshd"));
    EXPECT_NE(std::string::npos, run.out.find("devices (11):"));
    EXPECT_NE(std::string::npos, run.out.find("HNRVMHardDiskDevice     3     yes  yes  yes  /dev/dev3   Device 3 & co       size=65536"));
    EXPECT_NE(std::string::npos, run.out.find("10.0.0.5/24 fe80::21c:42ff:feaa:bbcc/64 dhcp"));
    // Secrets of the configuration are not shown.
    EXPECT_NE(std::string::npos, run.out.find("start_user_password                               (hidden)"));
    EXPECT_EQ(std::string::npos, run.out.find("start-secret"));
    EXPECT_EQ(std::string::npos, run.out.find("vnc-plain"));
    EXPECT_EQ(std::string::npos, run.out.find("<configuration")); // no XML without --write
}

TEST(HnrctlTest, MessageReadWriteGivesTextThatReadsBackTheSame)
{
    HnrctlRun run = runInProcess({"message", "read", "--write", kFull});
    ASSERT_EQ(0, run.status) << run.err;
    size_t start = run.out.find("<configuration ");
    ASSERT_NE(std::string::npos, start);
    std::string written = run.out.substr(start);
    EXPECT_NE(std::string::npos, written.find("xsi:type=\"hnrtypes:venv_configType\""));
    EXPECT_NE(std::string::npos, written.find(":vm_network_device\""));

    // The written text reads again to the same record listing.
    HnrctlRun again = runInProcess({"message", "read", "-"}, nullptr, written);
    ASSERT_EQ(0, again.status) << again.err;
    HnrctlRun first = runInProcess({"message", "read", kFull});
    EXPECT_EQ(first.out, again.out);
}

TEST(HnrctlTest, MessageReadFindsADeviceInTheDeviceRegistry)
{
    boost::shared_ptr<HNR::HNRVMDevice> hdd(new HNR::HNRVMHardDiskDevice);
    hdd->emulationType = 3;
    hdd->systemName = std::string("/dev/sda");
    hdd->password = std::string("disk-secret");
    dynamic_cast<HNR::HNRVMHardDiskDevice&>(*hdd).size = 2048;
    HNKMessageIterator it("device");
    ASSERT_EQ(0, it.putObject(hdd, HNKWriterDerived<HNR::HNRVMDevice>()));

    HnrctlRun run = runInProcess({"message", "read", "--write", "-"}, nullptr, it.toXML());
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("registry:  VM device (HNRVMDevice)"));
    EXPECT_NE(std::string::npos, run.out.find("class:     HNR::HNRVMHardDiskDevice"));
    EXPECT_NE(std::string::npos, run.out.find("size=2048"));
    EXPECT_NE(std::string::npos, run.out.find("sys_name                     = /dev/sda"));
    EXPECT_NE(std::string::npos, run.out.find("password                     = (hidden)"));
    EXPECT_NE(std::string::npos, run.out.find("xsi:type=\"hnrtypes:vm_hard_disk_device\""));
}

TEST(HnrctlTest, MessageReadFindsAnEnvironmentWithItsConfiguration)
{
    boost::shared_ptr<HNR::HNREnvConfig> config(new HNR::HNREnvConfig(boost::shared_ptr<HNKEnvCoreBasic>()));
    config->setName(HNKOptionalProperty<std::string>());
    HNKOptionalProperty<std::string> name;
    name.set("Lab VM");
    config->setName(name);
    config->setCPUCount(2);
    boost::shared_ptr<HNKEnv> env(new HNR::HNREnv(HNKEID(HNKGUID(0x1234, 0x5678)), config));
    HNKMessageIterator it("env");
    ASSERT_EQ(0, it.putObject(env, HNKWriterDerived<HNKEnv>()));

    HnrctlRun run = runInProcess({"message", "read", "-"}, nullptr, it.toXML());
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("registry:  environment (HNKEnv)"));
    EXPECT_NE(std::string::npos, run.out.find("class:     HNR::HNREnv"));
    EXPECT_NE(std::string::npos, run.out.find("eid:       " + HNKEID(HNKGUID(0x1234, 0x5678)).toString()));
    EXPECT_NE(std::string::npos, run.out.find("title:     Lab VM"));
    EXPECT_NE(std::string::npos, run.out.find("config:    HNR::HNREnvConfig"));
    EXPECT_NE(std::string::npos, run.out.find("settings (2 of 59 set)"));
}

TEST(HnrctlTest, MessageReadRefusesUntypedAndUnknownRoots)
{
    HnrctlRun run = runInProcess({"message", "read", "-"}, nullptr, "<configuration/>");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("has no xsi:type"));

    run = runInProcess({"message", "read", "-"}, nullptr,
                       "<x xmlns:q='urn:other' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                       "xsi:type='q:thing'/>");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("no factory is registered for type 'urn:other:thing'")) << run.err;
    for (const std::string& title : hnrctl::registryTitles())
        EXPECT_NE(std::string::npos, run.err.find(title)) << title;

    // A device without its required emulation type: the factory's read fails.
    run = runInProcess({"message", "read", "-"}, nullptr,
                       "<device xmlns:h='http://www.tessaline.org/webservices/hnr/4.0.0/hnrtypes' "
                       "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='h:vm_usb_device'/>");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("failed to read it")) << run.err;
}

TEST(HnrctlTest, ShareUrlAndUncConvertPathForms)
{
    HnrctlRun run = runInProcess({"share", "url", "\\\\srv\\bak\\vm1"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("smb://srv/bak/vm1\n", run.out);
    EXPECT_EQ("", run.err);
    // Slash form and trailing separators are accepted.
    run = runInProcess({"share", "url", "//srv/bak/vm1/"});
    EXPECT_EQ("smb://srv/bak/vm1\n", run.out);
    // -U alone does not put credentials into the URL.
    run = runInProcess({"share", "url", "-U", "u", "\\\\srv\\bak\\vm1"}, "p");
    EXPECT_EQ("smb://srv/bak/vm1\n", run.out);

    run = runInProcess({"share", "url", "--with-credentials", "-U", "u", "\\\\srv\\bak\\vm1"}, "p");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("smb://dQ==:cA==@srv/bak/vm1\n", run.out);
    EXPECT_NE(std::string::npos, run.err.find("warning: this URL holds the password, only Base64-encoded"));

    run = runInProcess({"share", "url", "--with-credentials", "\\\\srv\\bak"});
    EXPECT_EQ(2, run.status);

    run = runInProcess({"share", "unc", "smb://srv/bak/vm1"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("\\\\srv\\bak\\vm1\n", run.out);
    EXPECT_EQ("", run.err);
}

TEST(HnrctlTest, ShareUncWarnsOfCredentialsAndNeverPrintsThePassword)
{
    // login "alice", password "Secret9x" in Base64.
    const std::string url = "smb://YWxpY2U=:U2VjcmV0OXg=@srv/bak";
    HnrctlRun run = runInProcess({"share", "unc", url});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("\\\\srv\\bak\n", run.out);
    EXPECT_NE(std::string::npos, run.err.find("warning: the URL holds a login and a password"));
    EXPECT_EQ(std::string::npos, run.out.find("alice"));

    run = runInProcess({"share", "unc", "--show-login", url});
    EXPECT_EQ("\\\\srv\\bak\nlogin: alice\n", run.out);
    EXPECT_EQ(std::string::npos, (run.out + run.err).find("Secret9x"));

    run = runInProcess({"share", "unc", "smb://%%%:U2VjcmV0OXg=@srv/bak"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("the URL does not read"));
    run = runInProcess({"share", "unc", "\\\\srv\\bak"});
    EXPECT_EQ(2, run.status);
}

TEST(HnrctlProgressTest, LinesNeverGoBackNorPassOneHundred)
{
    std::ostringstream out;
    hnrctl::HnrctlProgress progress(out, "put", false);
    for (double p : {0.0, 10.0, 5.0, 10.04, 49.99, 150.0, 100.0})
        progress.setProgress(p);
    progress.finish();
    EXPECT_EQ("put:   0.0%\nput:  10.0%\nput:  49.9%\nput: 100.0%\n", out.str());
    EXPECT_EQ(100.0, progress.lastShown());
}

TEST(HnrctlProgressTest, ATerminalGetsOneRedrawnLine)
{
    std::ostringstream out;
    hnrctl::HnrctlProgress progress(out, "get", true);
    progress.setProgress(12.5);
    progress.setProgress(100);
    progress.finish();
    EXPECT_EQ("\rget:  12.5%\rget: 100.0%\n", out.str());
}

TEST(HnrctlProgressTest, ATerminalLineIsNotEndedWhenNothingWasShown)
{
    std::ostringstream out;
    hnrctl::HnrctlProgress progress(out, "get", true);
    progress.finish();
    EXPECT_EQ("", out.str());
}

TEST(HnrctlTest, VerboseRaisesTheLogLevelOnlyForTheCommand)
{
    int before = Logger::level();
    HnrctlRun run = runInProcess({"-v", "share", "url", "\\\\srv\\bak"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(before, Logger::level());
}

TEST(HnrctlBinaryTest, ExitStatusesAndStreamsOfTheBuiltProgram)
{
    HnrctlRun run = runBinary({"--help"});
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("Usage: hnrctl"));
    EXPECT_EQ("", run.err);

    run = runBinary({"message", "nope"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find("unknown command 'message nope'"));

    std::string bad = writeTemp("bad.xml", "<a>\n  <b>\n</a>\n");
    run = runBinary({"message", "check", bad});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find(bad + ": fromXML: malformed XML at byte offset")) << run.err;

    run = runBinary({"message", "read", "-"}, {}, kFull);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("class:     HNR::HNREnvConfig"));
}

TEST(HnrctlBinaryTest, PasswordFromTheEnvironmentFeedsTheUrl)
{
    HnrctlRun run = runBinary({"share", "url", "--with-credentials", "-U", "u", "\\\\srv\\bak\\vm1"},
                              {{"HNR_SMB_PASSWORD", "p"}});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("smb://dQ==:cA==@srv/bak/vm1\n", run.out);

    std::string file = writeTemp("pw", "p\n");
    run = runBinary({"share", "url", "--with-credentials", "-U", "u", "--password-file", file, "\\\\srv\\bak\\vm1"},
                    {{"HNR_SMB_PASSWORD", ""}});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("smb://dQ==:cA==@srv/bak/vm1\n", run.out);

    run = runBinary({"share", "url", "--with-credentials", "-U", "u", "\\\\srv\\bak"}, {{"HNR_SMB_PASSWORD", ""}});
    EXPECT_EQ(2, run.status);
}

// Every sample message of tests/data reads through some registry, writes
// back, and the written text reads again to the same listing.
TEST(HnrctlTest, EverySampleMessageReadsWritesAndReadsBackTheSame)
{
    std::set<std::string> registriesSeen;
    int files = 0;
    for (const boost::filesystem::directory_entry& e : boost::filesystem::directory_iterator(HNR_TEST_DATA_DIR)) {
        if (e.path().extension() != ".xml")
            continue;
        ++files;
        SCOPED_TRACE(e.path().string());
        // Two samples hold a device that does not read: reported, exit 1.
        // Their golden written texts (*.out.xml) keep the same devices.
        std::string stem = e.path().filename().string();
        stem = stem.substr(0, stem.find('.'));
        bool flawed = stem == "vmconfig_unknown_device" || stem == "vmconfig_device_without_emulation_type";
        HnrctlRun first = runInProcess({"message", "read", "--write", e.path().string()});
        ASSERT_EQ(flawed ? 1 : 0, first.status) << first.err;
        EXPECT_EQ(flawed, first.err.find("/configuration/device_list/device[") != std::string::npos) << first.err;
        size_t marker = first.out.find("\nwritten back through ");
        ASSERT_NE(std::string::npos, marker);
        std::string listing = first.out.substr(0, marker);
        std::string written = first.out.substr(first.out.find('\n', marker + 1) + 1);
        HnrctlRun again = runInProcess({"message", "read", "-"}, nullptr, written);
        ASSERT_EQ(flawed ? 1 : 0, again.status) << again.err << written;
        EXPECT_EQ(listing, again.out);
        registriesSeen.insert(listing.substr(listing.find("registry:  ") + 11,
                                             listing.find('\n', listing.find("registry:  ")) -
                                                 listing.find("registry:  ") - 11));
    }
    EXPECT_GE(files, 20);
    // Every registry but the VM device and environment ones has a sample file.
    EXPECT_EQ(hnrctl::registryTitles().size() - 2, registriesSeen.size());
}

// ---- What operators expect: each case runs the built program. ----

namespace {

const char kFlawed[] =
    "<configuration xmlns:p=\"http://www.tessaline.org/webservices/hnr/4.0.0/hnrtypes\"\n"
    "  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"p:venv_configType\">\n"
    "  <memory_size>lots</memory_size>\n"
    "  <cpu_count>2</cpu_count>\n"
    "  <device_list>\n"
    "    <device xsi:type=\"p:vm_usb_device\"><emulation_type>1</emulation_type></device>\n"
    "    <device xsi:type=\"p:vm_holo_device\"><emulation_type>7</emulation_type></device>\n"
    "  </device_list>\n"
    "</configuration>\n";

} // namespace

TEST(HnrctlOperatorTest, AFolderOrAMissingFileIsOneLineAndExitOne)
{
    for (const char* command : {"check", "read", "dump"}) {
        HnrctlRun run = runBinary({"message", command, "."});
        EXPECT_EQ(1, run.status) << command;
        EXPECT_EQ("", run.out);
        EXPECT_EQ(std::string("hnrctl: message ") + command + ": cannot read '.': it is a folder\n", run.err);
    }
    HnrctlRun run = runBinary({"message", "check", "/nonexistent/x.xml"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("hnrctl: message check: cannot read '/nonexistent/x.xml': No such file or directory\n", run.err);
    run = runBinary({"message", "diff", ".", kFull});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("hnrctl: message diff: cannot read '.': it is a folder\n", run.err);
}

TEST(HnrctlOperatorTest, EachElementThatDoesNotReadIsReportedByItsPath)
{
    std::string file = writeTemp("flawed-read.xml", kFlawed);
    const std::string problems =
        "hnrctl: message read: " + file +
        ": /configuration/memory_size: the value 'lots' does not convert to the setting's type\n"
        "hnrctl: message read: " + file +
        ": /configuration/device_list/device[2]: type "
        "'http://www.tessaline.org/webservices/hnr/4.0.0/hnrtypes:vm_holo_device' is known to no registry: its "
        "fields would be ignored\n";
    HnrctlRun run = runBinary({"message", "read", file});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(problems, run.err);
    EXPECT_NE(std::string::npos, run.out.find("settings (1 of 59 set):")) << run.out;

    run = runBinary({"message", "check", file});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(file + ": well-formed, root <configuration>, type "
                     "http://www.tessaline.org/webservices/hnr/4.0.0/hnrtypes:venv_configType\n",
              run.out);
    std::string checkProblems = problems;
    for (size_t at = 0; (at = checkProblems.find("message read", at)) != std::string::npos;)
        checkProblems.replace(at, 12, "message check");
    EXPECT_EQ(checkProblems, run.err);

    // A parse error: line and column besides the byte offset.
    std::string broken = writeTemp("broken-check.xml", "<a>\n  <b>\n</a>");
    run = runBinary({"message", "check", broken});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("hnrctl: message check: " + broken +
                  ": fromXML: malformed XML at byte offset 12 (line 3, column 3): Start-end tags mismatch\n",
              run.err);
    run = runBinary({"message", "check", kFull});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
}

TEST(HnrctlOperatorTest, DumpPrintsOnlyTheXmlWithSecretsEmptied)
{
    HnrctlRun run = runBinary({"message", "dump", kFull});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(0u, run.out.find("<configuration ")) << run.out;
    EXPECT_EQ("</configuration>\n", run.out.substr(run.out.size() - 17));
    EXPECT_NE(std::string::npos, run.out.find("<start_user_password />")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("start-secret"));
    EXPECT_EQ(std::string::npos, run.out.find("vnc-plain"));
    EXPECT_EQ(std::string::npos, run.out.find("cHc6MCB4"));
    EXPECT_EQ("", run.err);
    // The dump reads again.
    HnrctlRun again = runBinary({"message", "check", writeTemp("dumped.xml", run.out)});
    EXPECT_EQ(0, again.status) << again.err;

    run = runBinary({"message", "dump", "--show-secrets", kFull});
    EXPECT_NE(std::string::npos, run.out.find("start-secret"));
    // read --write masks the same way.
    run = runBinary({"message", "read", "--write", kFull});
    EXPECT_EQ(std::string::npos, run.out.find("start-secret"));
    EXPECT_EQ(std::string::npos, run.out.find("vnc-plain"));
}

TEST(HnrctlOperatorTest, DiffListsEveryDifferenceWithDiffsExitStatus)
{
    const std::string minimal = std::string(HNR_TEST_DATA_DIR) + "/vmconfig_minimal.xml";
    std::string text = slurp(minimal);
    std::string changed = text;
    changed.replace(changed.find("<memory_size>512<"), 17, "<memory_size>4096<");
    changed.replace(changed.find("</device_list>"), 0,
                    "<device xsi:type=\"t:vm_usb_device\"><emulation_type>2</emulation_type>"
                    "<auto_connect_devices>1</auto_connect_devices></device>");
    changed.replace(changed.find("</configuration>"), 0, "<cpu_count>4</cpu_count>");
    std::string b = writeTemp("changed.xml", changed);

    HnrctlRun run = runBinary({"message", "diff", minimal, minimal});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.out);

    run = runBinary({"message", "diff", minimal, b});
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("~ memory_size: 512 -> 4096\n"
              "- device_list/device(vm_device)/emulation_type: 0\n"
              "+ cpu_count: 4\n"
              "+ device_list/device[1](vm_device)/emulation_type: 0\n"
              "+ device_list/device[2](vm_usb_device)/emulation_type: 2\n"
              "+ device_list/device[2](vm_usb_device)/auto_connect_devices: 1\n",
              run.out);
    EXPECT_EQ("", run.err);

    run = runBinary({"message", "diff", "--json", minimal, b});
    EXPECT_EQ(1, run.status);
    nlohmann::json j = nlohmann::json::parse(run.out);
    ASSERT_EQ(6u, j["differences"].size());
    EXPECT_EQ(nlohmann::json({{"path", "memory_size"}, {"change", "changed"}, {"a", "512"}, {"b", "4096"}}),
              j["differences"][0]);

    run = runBinary({"message", "diff", minimal, writeTemp("bad.xml", "<a>")});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
}

TEST(HnrctlOperatorTest, JsonOfCheckAndRead)
{
    HnrctlRun run = runBinary({"message", "check", "--json", writeTemp("flawed-json.xml", kFlawed)});
    EXPECT_EQ(1, run.status);
    nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(true, j["well_formed"]);
    EXPECT_EQ("configuration", j["root"]);
    EXPECT_EQ("VM configuration (HNKEnvConfig)", j["registry"]);
    ASSERT_EQ(2u, j["problems"].size());
    EXPECT_EQ("/configuration/memory_size", j["problems"][0]["path"]);

    run = runBinary({"message", "check", "--json", writeTemp("broken-json.xml", "<a>\n  <b>\n</a>")});
    EXPECT_EQ(1, run.status);
    j = nlohmann::json::parse(run.out);
    EXPECT_EQ(false, j["well_formed"]);
    EXPECT_EQ(3, j["line"]);
    EXPECT_EQ(3, j["column"]);
    EXPECT_EQ(12, j["offset"]);

    run = runBinary({"message", "read", "--json", kFull});
    ASSERT_EQ(0, run.status) << run.err;
    j = nlohmann::json::parse(run.out);
    EXPECT_EQ("HNR::HNREnvConfig", j["class"]);
    bool sawHidden = false;
    for (const nlohmann::json& f : j["fields"]) {
        if (f["path"] == "start_user_password") {
            EXPECT_EQ("(hidden)", f["value"]);
            sawHidden = true;
        }
    }
    EXPECT_TRUE(sawHidden);
    EXPECT_EQ(std::string::npos, run.out.find("start-secret"));
}

TEST(HnrctlOperatorTest, VersionHelpForACommandAndDidYouMean)
{
    HnrctlRun run = runBinary({"--version"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::string("hnrctl ") + HNRCTL_TEST_VERSION + " (libHNRFunctionality " + HNRCTL_TEST_VERSION + ")\n",
              run.out);

    run = runBinary({"help", "share", "put"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(0u, run.out.find("Usage: hnrctl share put [options] PATH LOCAL...\n"));
    EXPECT_EQ(runBinary({"share", "put", "--help"}).out, run.out);

    run = runBinary({"shrae", "ls"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("hnrctl: unknown command 'shrae'\nDid you mean 'share'?\nTry 'hnrctl --help'.\n", run.err);
    run = runBinary({"message", "chek", "x"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("hnrctl: unknown command 'message chek'\nDid you mean 'message check'?\nTry 'hnrctl help message'.\n",
              run.err);
    run = runBinary({"message", "frobnicate"});
    EXPECT_EQ("hnrctl: unknown command 'message frobnicate'\nTry 'hnrctl help message'.\n", run.err);

    // Every help text fits 80 columns.
    std::vector<std::vector<std::string>> helps = {{"--help"}, {"help", "message"}, {"help", "share"}};
    for (const char* group : {"message", "share"}) {
        for (const char* name : {"check", "read", "dump", "diff", "ls", "put", "get", "size", "mkdir", "rmdir", "url",
                                 "unc"}) {
            if (runBinary({"help", group, name}).status == 0)
                helps.push_back({"help", group, name});
        }
    }
    EXPECT_EQ(3u + 4u + 9u, helps.size());
    for (const auto& args : helps) {
        HnrctlRun help = runBinary(args);
        EXPECT_EQ(0, help.status);
        std::istringstream lines(help.out);
        std::string line;
        while (std::getline(lines, line))
            EXPECT_LE(line.size(), 80u) << args.back() << ": " << line;
    }
}

TEST(HnrctlProgressTest, BytesRateAndTimeLeftFromTheTotal)
{
    std::ostringstream out;
    double now = 100;
    hnrctl::HnrctlProgress progress(out, "put", false, 4000000, [&now] { return now; });
    progress.start();
    now = 102;
    progress.setProgress(25);
    now = 104;
    progress.setProgress(100);
    progress.finish();
    EXPECT_EQ("put:   0.0%  0 of 4,000,000 bytes  --  -:--:-- left\n"
              "put:  25.0%  1,000,000 of 4,000,000 bytes  500.00kB/s  0:00:06 left\n"
              "put: 100.0%  4,000,000 of 4,000,000 bytes  1.00MB/s  0:00:00 left\n",
              out.str());
}
