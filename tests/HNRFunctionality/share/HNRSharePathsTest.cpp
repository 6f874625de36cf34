#include "share/HNRSharePaths.h"

#include <string>

#include <gtest/gtest.h>

#include "Base64.h"
#include "fsutil/HNRPathElements.h"
#include "share/HNRShare.h"

namespace fs = boost::filesystem;
using HNR::HNRShareConnection;
using HNR::HNRShareParams;

namespace {

bool passwordIs(const HNRShareParams& params, const std::string& expected)
{
    return params.password == expected;
}

// ---- recognising forms ----

TEST(HNRSharePathsTest, SambaPathIsRecognisedAnywhere)
{
    EXPECT_TRUE(HNRShareConnection::isSambaPath("smb://srv/share"));
    EXPECT_TRUE(HNRShareConnection::isSambaPath("url=smb://srv"));
    EXPECT_TRUE(HNRShareConnection::isSambaPath("smb://"));
    EXPECT_FALSE(HNRShareConnection::isSambaPath("smb:/srv/share"));
    EXPECT_FALSE(HNRShareConnection::isSambaPath("SMB://srv/share"));
    EXPECT_FALSE(HNRShareConnection::isSambaPath("\\\\srv\\share"));
}

TEST(HNRSharePathsTest, UncPathNeedsTwoBackslashesAndMore)
{
    EXPECT_FALSE(HNRShareConnection::isUNCPath("\\\\"));
    EXPECT_FALSE(HNRShareConnection::isUNCPath("\\"));
    EXPECT_FALSE(HNRShareConnection::isUNCPath(""));
    EXPECT_TRUE(HNRShareConnection::isUNCPath("\\\\s"));
    EXPECT_TRUE(HNRShareConnection::isUNCPath("\\\\srv\\share"));
    EXPECT_FALSE(HNRShareConnection::isUNCPath("\\/srv"));
    EXPECT_FALSE(HNRShareConnection::isUNCPath("//srv/share"));
    EXPECT_FALSE(HNRShareConnection::isUNCPath("x\\\\srv"));
}

// ---- convertToSamba ----

TEST(HNRSharePathsTest, ConvertToSambaEncodesCredentials)
{
    HNRShareParams params("\\\\srv\\bak\\vm1", "u", "p");
    EXPECT_EQ("smb://dQ==:cA==@srv/bak/vm1", HNRShareConnection::convertToSamba(params));
}

TEST(HNRSharePathsTest, ConvertToSambaOfAnonymousHasNoUserInfo)
{
    HNRShareParams params("\\\\srv\\bak\\vm1", "", "");
    EXPECT_EQ("smb://srv/bak/vm1", HNRShareConnection::convertToSamba(params));
    HNRShareParams halfCredential("\\\\srv\\bak", "u", "");
    EXPECT_EQ("smb://srv/bak", HNRShareConnection::convertToSamba(halfCredential));
}

TEST(HNRSharePathsTest, ConvertToSambaDropsFirstTwoCharactersUnseen)
{
    EXPECT_EQ("smb://srv/share", HNRShareConnection::convertToSamba(HNRShareParams("xxsrv\\share", "", "")));
    EXPECT_EQ("smb://v/share", HNRShareConnection::convertToSamba(HNRShareParams("srv/share", "", "")));
    EXPECT_EQ("smb://", HNRShareConnection::convertToSamba(HNRShareParams("\\", "", "")));
    EXPECT_EQ("smb://", HNRShareConnection::convertToSamba(HNRShareParams()));
}

TEST(HNRSharePathsTest, ConvertToSambaEncodesDomainLoginWhole)
{
    HNRShareParams params("\\\\srv\\share", "dom\\user", "pa:ss@word");
    EXPECT_EQ("smb://" + Base64::encode("dom\\user") + ":" + Base64::encode("pa:ss@word") + "@srv/share",
              HNRShareConnection::convertToSamba(params));
}

// ---- convertFromSamba ----

TEST(HNRSharePathsTest, ConvertFromSambaDecodesCredentials)
{
    HNRShareParams params = HNRShareConnection::convertFromSamba("smb://dQ==:cA==@srv/bak/vm1");
    EXPECT_EQ("\\\\srv\\bak\\vm1", params.path);
    EXPECT_EQ("u", params.login);
    EXPECT_TRUE(passwordIs(params, "p"));
}

TEST(HNRSharePathsTest, ConvertFromSambaRoundTrips)
{
    const HNRShareParams cases[] = {
        HNRShareParams("\\\\srv\\bak\\vm1", "u", "p"),
        HNRShareParams("\\\\srv\\share", "dom\\user", "pa:ss@w/ord"),
        HNRShareParams("\\\\srv\\share\\a b\\c", "user@dom", "x"),
        HNRShareParams("\\\\srv\\share", "", ""),
    };
    for (const HNRShareParams& original : cases) {
        HNRShareParams back = HNRShareConnection::convertFromSamba(HNRShareConnection::convertToSamba(original));
        EXPECT_EQ(original.path, back.path);
        EXPECT_EQ(original.login, back.login);
        EXPECT_TRUE(passwordIs(back, original.password)) << original.path;
    }
}

TEST(HNRSharePathsTest, ConvertFromSambaWithInvalidBase64LoginGivesEmptyPath)
{
    HNRShareParams params = HNRShareConnection::convertFromSamba("smb://u!:cA==@srv/bak");
    EXPECT_TRUE(params.isEmpty());
    EXPECT_EQ("", params.path);
}

TEST(HNRSharePathsTest, ConvertFromSambaWithInvalidBase64PasswordGivesEmptyPath)
{
    HNRShareParams params = HNRShareConnection::convertFromSamba("smb://dQ==:p@srv/bak");
    EXPECT_TRUE(params.isEmpty());
}

TEST(HNRSharePathsTest, ConvertFromSambaWithoutPrefixGivesEmptyRecord)
{
    HNRShareParams params = HNRShareConnection::convertFromSamba("\\\\srv\\share");
    EXPECT_TRUE(params.isEmpty());
    EXPECT_TRUE(params.isAnonymous());
    EXPECT_TRUE(passwordIs(params, ""));
}

TEST(HNRSharePathsTest, ConvertFromSambaWithColonButNoAtSignGivesEmptyRecord)
{
    HNRShareParams params = HNRShareConnection::convertFromSamba("smb://srv:445/share");
    EXPECT_TRUE(params.isEmpty());
    EXPECT_TRUE(params.isAnonymous());
}

TEST(HNRSharePathsTest, ConvertFromSambaKeepsUserWithoutPasswordInServerPart)
{
    HNRShareParams params = HNRShareConnection::convertFromSamba("smb://user@srv/share");
    EXPECT_EQ("\\\\user@srv\\share", params.path);
    EXPECT_TRUE(params.isAnonymous());
}

TEST(HNRSharePathsTest, ConvertFromSambaOfAnonymousUrlAndLeadingText)
{
    EXPECT_EQ("\\\\srv\\share\\d", HNRShareConnection::convertFromSamba("smb://srv/share/d").path);
    EXPECT_EQ("\\\\srv\\share", HNRShareConnection::convertFromSamba("url: smb://srv/share").path);
    EXPECT_EQ("\\\\", HNRShareConnection::convertFromSamba("smb://").path);
}

// ---- canonizeLogin ----

TEST(HNRSharePathsTest, CanonizeLoginReplacesOnlyFirstSlash)
{
    std::string login = "d/u/x";
    HNR::canonizeLogin(login);
    EXPECT_EQ("d\\u/x", login);
}

TEST(HNRSharePathsTest, CanonizeLoginTurnsUserAtDomainAround)
{
    std::string login = "u@d";
    HNR::canonizeLogin(login);
    EXPECT_EQ("d\\u", login);
    login = "u@d@e";
    HNR::canonizeLogin(login);
    EXPECT_EQ("d@e\\u", login);
}

TEST(HNRSharePathsTest, CanonizeLoginKeepsLoginWithBackslash)
{
    std::string login = "d\\u@x";
    HNR::canonizeLogin(login);
    EXPECT_EQ("d\\u@x", login);
    login = "u@d/x";
    HNR::canonizeLogin(login);
    EXPECT_EQ("u@d\\x", login) << "the slash becomes the backslash that keeps the at sign";
    login = "user";
    HNR::canonizeLogin(login);
    EXPECT_EQ("user", login);
}

// ---- canonical paths ----

TEST(HNRSharePathsTest, CanonizedShareWithTrailingBackslashIsCorrectShare)
{
    fs::path path = HNR::createCanonized("\\\\srv\\share\\");
    EXPECT_EQ("//srv/share", path.string());
    EXPECT_EQ(3u, HNR::getSize(path));
    EXPECT_TRUE(HNR::isCorrectShare(path));
    EXPECT_EQ("//srv/share", HNR::getShareFromPath(path).string());
    EXPECT_EQ("", HNR::getRelativeFromPath(path).string());
}

TEST(HNRSharePathsTest, ServerAloneIsNotCorrectShare)
{
    fs::path path = HNR::createCanonized("\\\\srv");
    EXPECT_EQ("//srv", path.string());
    EXPECT_FALSE(HNR::isCorrectShare(path));
    EXPECT_FALSE(HNR::isCorrectShare(HNR::createCanonized("\\\\srv\\")));
}

TEST(HNRSharePathsTest, SeparatorsOnlyAreRefused)
{
    for (const char* s : {"", "/", "\\", "\\\\", "//", "\\/\\/", "/////"}) {
        fs::path path = HNR::createCanonized(s);
        EXPECT_TRUE(path.empty()) << s;
        EXPECT_FALSE(HNR::isCorrectShare(path)) << s;
        EXPECT_EQ("", HNRShareConnection::canonizePath(s)) << s;
    }
}

TEST(HNRSharePathsTest, CanonizedPathSplitsIntoShareAndInside)
{
    fs::path path = HNR::createCanonized("\\\\srv/share\\\\d//e\\/");
    EXPECT_EQ("//srv/share/d/e", path.string());
    EXPECT_EQ(5u, HNR::getSize(path));
    EXPECT_TRUE(HNR::isCorrectShare(path));
    EXPECT_EQ("//srv/share", HNR::getShareFromPath(path).string());
    EXPECT_EQ("d/e", HNR::getRelativeFromPath(path).string());
    EXPECT_EQ("\\\\srv\\share\\d\\e", HNR::getWinPathString(path));
    EXPECT_EQ("d\\e", HNR::getWinPathString(HNR::getRelativeFromPath(path)));
}

TEST(HNRSharePathsTest, CanonizePathAcceptsMixedAndTrailingSeparators)
{
    EXPECT_EQ("//srv/share/d", HNRShareConnection::canonizePath("\\\\srv\\share\\d"));
    EXPECT_EQ("//srv/share/d", HNRShareConnection::canonizePath("//srv/share/d/"));
    EXPECT_EQ("//srv/share/d", HNRShareConnection::canonizePath("\\/srv\\/share/\\d\\\\"));
    EXPECT_EQ("d/e", HNRShareConnection::canonizePath("d\\e\\"));
    EXPECT_EQ("/d", HNRShareConnection::canonizePath("\\d"));
}

TEST(HNRSharePathsTest, SplitPathGivesParentInBackslashesAndLastElement)
{
    std::string dir = "old", name = "old";
    HNRShareConnection::splitPath("\\\\srv\\share\\d\\f.txt", dir, name);
    EXPECT_EQ("\\\\srv\\share\\d", dir);
    EXPECT_EQ("f.txt", name);

    HNRShareConnection::splitPath("//srv\\share/d\\sub\\/", dir, name);
    EXPECT_EQ("\\\\srv\\share\\d", dir);
    EXPECT_EQ("sub", name);

    HNRShareConnection::splitPath("\\\\srv\\share\\f", dir, name);
    EXPECT_EQ("\\\\srv\\share", dir);
    EXPECT_EQ("f", name);

    HNRShareConnection::splitPath("d\\f", dir, name);
    EXPECT_EQ("d", dir);
    EXPECT_EQ("f", name);
}

TEST(HNRSharePathsTest, SplitPathOfSeparatorsOnlyGivesEmptyParts)
{
    std::string dir = "old", name = "old";
    HNRShareConnection::splitPath("\\\\", dir, name);
    EXPECT_EQ("", dir);
    EXPECT_EQ("", name);
}

TEST(HNRSharePathsTest, CombinePathJoinsWithOneSeparator)
{
    EXPECT_EQ("\\\\srv\\share\\d\\f", HNRShareConnection::combinePath("\\\\srv\\share\\", "d/f"));
    EXPECT_EQ("\\\\srv\\share\\d\\x", HNRShareConnection::combinePath("//srv/share/d/", "\\x\\"));
    EXPECT_EQ("\\\\srv\\share\\d\\x", HNRShareConnection::combinePath("\\\\srv/share\\\\d", "x"));
    EXPECT_EQ("d\\e", HNRShareConnection::combinePath("d\\", "e"));
    EXPECT_EQ("x", HNRShareConnection::combinePath("\\\\", "x"));
    EXPECT_EQ("\\\\srv\\share", HNRShareConnection::combinePath("\\\\srv\\share", "/"));
}

} // namespace
