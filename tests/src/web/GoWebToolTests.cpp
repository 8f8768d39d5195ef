#include "Entity/ClickIOSVO.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "web/GoWebTool.h"
#include "web/WebAddress.h"

#include <gtest/gtest.h>

using namespace pellak;

namespace {

class GoWebToolTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        kit::Settings::override("WebServer", kit::Value("http://pages.own.example:83/"));
        kit::Settings::override("RestServer", kit::Value("http://rest.own.example/pellak/"));
        auto& d = kit::UserDefaults::standard();
        d.setObject(kit::Value("7"), "userIdNumber");
        d.setObject(kit::Value("10"), "userSchoolId");
        d.setObject(kit::Value("1.4.1"), "appVersion");
        kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value("tk")}}),
                                               "kCookieSession");
    }
    void TearDown() override {
        kit::Settings::reset();
        kit::testing::Test::TearDown();
    }
};

TEST_F(GoWebToolTest, TypedPages) {
    struct Case {
        long type;
        std::string id;
        std::string url; // empty: opens nothing
    };
    const std::string p = "http://pages.own.example:83/";
    const Case cases[] = {
        {1, "", "http://rest.own.example/pellak/school/school.do?schoolId=10"},
        {3, "", p + "orientation/newsemester.html?userId=7&schoolId=10&verify=tk&from=IOS&version=1.4.1"},
        {4, "", p + "activity/activity.html?userId=7&schoolId=10&verify=tk&from=IOS&version=1.4.1"},
        {5, "88",
         p + "activity/gotoInfo.html?userId=7&schoolId=10&verify=tk&activityId=88&from=IOS&version=1.4.1"},
        {8, "", p + "personage/rank.html?userId=7&schoolId=10&version=1.4.1"},
        {9, "", p + "personage/aboutus.html?userId=7&schoolId=10&version=1.4.1"},
        {10, "", p + "authed/approve.html?userId=7&schoolId=10&version=1.4.1"},
        {11, "", p + "authed/eduBind.html?userId=7&schoolId=10&version=1.4.1"},
        {12, "", p + "personage/protocol.html?userId=7&schoolId=10&version=1.4.1"},
        {13, "", p + "personage/certification.html?userId=7&schoolId=10&version=1.4.1"},
        {14, "", p + "personage/teacapproving.html?userId=7&schoolId=10&version=1.4.1"},
        {15, "", p + "personage/teacapprove.html?userId=7&schoolId=10&version=1.4.1"},
        {5, "八十八",
         p + "activity/"
             "gotoInfo.html?userId=7&schoolId=10&verify=tk&activityId=%E5%85%AB%E5%8D%81%E5%85%AB&from=IOS&"
             "version=1.4.1"},
        {2, "", ""},
        {6, "", ""},
        {7, "", ""},
        {0, "", ""},
        {16, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WebOpening opening = GoWebTool::typedPage(c.type, c.id);
        if (c.url.empty()) {
            EXPECT_EQ(opening.kind, WebOpening::Kind::Nothing);
            continue;
        }
        EXPECT_EQ(opening.kind, WebOpening::Kind::ServerPage);
        EXPECT_EQ(opening.url, c.url);
        EXPECT_EQ(opening.isStaus, c.type != 1);
        EXPECT_EQ(opening.isShowNav, c.type == 1);
    }
    auto school = GoWebTool::typedPage(1, "");
    EXPECT_EQ(school.webUrl, 9);
    EXPECT_EQ(school.titleName, "学校概况");
}

TEST_F(GoWebToolTest, MissingSessionValuesReadAsNull) {
    kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
    kit::SecureStore::standard().removeObjectForKey("kCookieSession");
    EXPECT_EQ(GoWebTool::typedPage(4, "").url,
              "http://pages.own.example:83/activity/"
              "activity.html?userId=(null)&schoolId=10&verify=(null)&from=IOS&version=1.4.1");
}

TEST_F(GoWebToolTest, TapTargets) {
    struct Case {
        std::string data;
        std::optional<std::string> newdata;
        long kind;
        std::string version;
        std::string admin;
        bool token;
        WebOpening::Kind opens;
        std::string what; // address, class name or page code
    };
    const std::string own = "http://pages.own.example:83/a.html";
    const Case cases[] = {
        {own, std::nullopt, 0, "1.4.1", "NotAdmin", true, WebOpening::Kind::ServerPage,
         own + "?userId=7&schoolId=10&verify=tk&from=IOS&version=1.4.1"},
        {own, std::nullopt, 0, "1.4.1", "NotAdmin", false, WebOpening::Kind::ServerPage,
         own + "?userId=7&schoolId=10&from=IOS&version=1.4.1"},
        {own, std::nullopt, 7, "1.4.1", "NotAdmin", true, WebOpening::Kind::ServerPage,
         own + "?userId=7&schoolId=10&verify=tk&from=IOS&version=1.4.1"},
        // Outside addresses open without the session.
        {"http://elsewhere.example/p?q=1", std::nullopt, 0, "1.4.1", "", true, WebOpening::Kind::ServerPage,
         "http://elsewhere.example/p?q=1"},
        {"http://own.example.evil.example/p", std::nullopt, 0, "1.4.1", "", true,
         WebOpening::Kind::ServerPage, "http://own.example.evil.example/p"},
        // Only web addresses open as pages, whatever the action's kind.
        {"https//pages.own.example:83/p", std::nullopt, 0, "1.4.1", "", true, WebOpening::Kind::Nothing, ""},
        {"file:///etc/passwd", std::nullopt, 0, "1.4.1", "", true, WebOpening::Kind::Nothing, ""},
        {"FILE:///home/u/Library/Secure/secure.json", std::nullopt, 7, "1.4.1", "", true,
         WebOpening::Kind::Nothing, ""},
        {"javascript:alert(1)", std::nullopt, 7, "1.4.1", "", true, WebOpening::Kind::Nothing, ""},
        {"HTTPS://elsewhere.example/p", std::nullopt, 7, "1.4.1", "", true, WebOpening::Kind::ServerPage,
         "HTTPS://elsewhere.example/p"},
        // The activity module by version parts.
        {"x", "201", 0, "1.4.1", "NotAdmin", true, WebOpening::Kind::Native, "UserActivityController"},
        {"x", "201", 2, "1.4.1", "admin", true, WebOpening::Kind::Native, "AdminActivityController"},
        {"x", "201", 7, "2.0", "NotAdmin", true, WebOpening::Kind::Native, "UserActivityController"},
        {"x", "201", 7, "1.10", "NotAdmin", true, WebOpening::Kind::Native, "UserActivityController"},
        {own, "201", 0, "1.3.9", "NotAdmin", true, WebOpening::Kind::ServerPage,
         own + "?userId=7&schoolId=10&verify=tk&from=IOS&version=1.3.9"},
        // Local pages.
        {"pages/address.html", std::nullopt, 2, "1.4.1", "", true, WebOpening::Kind::Native,
         "AddresslistMainController"},
        {"pages/notice.html", std::nullopt, 2, "1.4.1", "", true, WebOpening::Kind::LocalPage, "7"},
        {"pages/scoreImg.html", std::nullopt, 2, "1.4.1", "", true, WebOpening::Kind::LocalPage, "10"},
        {"pages/unknown.html", std::nullopt, 2, "1.4.1", "", true, WebOpening::Kind::LocalPage, "13"},
        {"nopath", std::nullopt, 2, "1.4.1", "", true, WebOpening::Kind::Nothing, ""},
        {own, std::nullopt, 5, "1.4.1", "", true, WebOpening::Kind::Nothing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data + " kind " + std::to_string(c.kind) + " version " + c.version);
        auto& d = kit::UserDefaults::standard();
        d.setObject(kit::Value(c.version), "appVersion");
        d.setObject(kit::Value(c.admin), "admin");
        if (c.token) {
            kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value("tk")}}),
                                                   "kCookieSession");
        } else {
            kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value::null()}}),
                                                   "kCookieSession");
        }
        ClickIOSVO action;
        action.data = c.data;
        action.newdata = c.newdata;
        WebOpening opening = GoWebTool::tapTarget(action, c.kind);
        EXPECT_EQ(opening.kind, c.opens);
        switch (c.opens) {
        case WebOpening::Kind::ServerPage:
            EXPECT_EQ(opening.url, c.what);
            break;
        case WebOpening::Kind::Native:
            EXPECT_EQ(opening.className, c.what);
            break;
        case WebOpening::Kind::LocalPage:
            EXPECT_EQ(std::to_string(opening.webUrl), c.what);
            break;
        default:
            break;
        }
    }
}

TEST_F(GoWebToolTest, TitledTapTargetTakesNameOrDescription) {
    ClickIOSVO action;
    action.data = "http://pages.own.example:83/a.html";
    action.descriptionC = "描述";
    EXPECT_EQ(GoWebTool::tapTarget(action, 7).titleName, "描述");
    action.nameClick = "名字";
    auto opening = GoWebTool::tapTarget(action, 7);
    EXPECT_EQ(opening.titleName, "名字");
    EXPECT_TRUE(opening.isShowMyTitle);
    EXPECT_TRUE(opening.isShowNav);
    EXPECT_FALSE(opening.isStaus);
}

TEST_F(GoWebToolTest, PagesByAddress) {
    const std::string own = "http://rest.own.example/pellak/x.html";
    EXPECT_EQ(GoWebTool::pageByAddress(own, "88", 0).url,
              own + "?userId=7&schoolId=10&verify=tk&activityId=88&from=IOS");
    EXPECT_EQ(GoWebTool::pageByAddress(own, "", 0).url, own + "?userId=7&schoolId=10&verify=tk&from=IOS");
    EXPECT_EQ(GoWebTool::pageByAddress("http://other.example/x 1", "", 0).url, "http://other.example/x%201");
    EXPECT_EQ(GoWebTool::pageByAddress("a/BindEdu.html", "", 2).webUrl, 14);
    EXPECT_EQ(GoWebTool::pageByAddress("a", "", 2).kind, WebOpening::Kind::Nothing);
    EXPECT_EQ(GoWebTool::pageByAddress("file:///etc/passwd", "", 0).kind, WebOpening::Kind::Nothing);
}

// The session goes with an address only where the engine takes the very address the app hands it:
// a backslash before the path ends the host as written, but the app escapes it to "%5C", after
// which the host follows the "@". Both ways of naming a page are judged alike.
TEST_F(GoWebToolTest, TheSessionGoesOnlyWhereTheEngineTakesTheOpenedAddress) {
    struct Case {
        std::string address;
        std::string opened; // what a tap's data and a page's command open, without the session
        bool session;
    };
    const Case cases[] = {
        {"http://pages.own.example:83\\@evil.example/x", "http://pages.own.example:83%5C@evil.example/x",
         false},
        {"http://rest.own.example\\@evil.example/x", "http://rest.own.example%5C@evil.example/x", false},
        {"http://rest.own.example\\x@evil.example/x", "http://rest.own.example%5Cx@evil.example/x", false},
        {"http://\\rest.own.example\\@evil.example/x", "http://%5Crest.own.example%5C@evil.example/x", false},
        {"http://rest.own.example\t\\@evil.example/x", "http://rest.own.example%09%5C@evil.example/x", false},
        {"http://rest.own.example/x\\@evil.example", "http://rest.own.example/x%5C@evil.example", true},
        {"http://evil.example\\@rest.own.example/x", "http://evil.example%5C@rest.own.example/x", true},
        {"http://rest.own.example%5C@evil.example/x", "http://rest.own.example%255C@evil.example/x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ClickIOSVO action;
        action.data = c.address;
        const std::string tapped = GoWebTool::tapTarget(action, 0).url;
        const std::string sent = GoWebTool::pageByAddress(c.address, "", 0).url;
        if (c.session) {
            EXPECT_EQ(tapped, c.opened + "?userId=7&schoolId=10&verify=tk&from=IOS&version=1.4.1");
            EXPECT_EQ(sent, c.opened + "?userId=7&schoolId=10&verify=tk&from=IOS");
        } else {
            EXPECT_EQ(tapped, c.opened);
            EXPECT_EQ(sent, c.opened);
        }
        EXPECT_FALSE(GoWebTool::takesSessionAway(tapped));
        EXPECT_FALSE(GoWebTool::takesSessionAway(sent));
    }
}

// The last word before a navigation: an address carrying the token ("verify=", as written or
// escaped) that the engine would take to another server is refused, whoever built it.
TEST_F(GoWebToolTest, AnAddressCarryingTheTokenElsewhereIsCaught) {
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value("t+k/9")}}),
                                           "kCookieSession");
    const std::pair<std::string, bool> cases[] = {
        {"http://evil.example/x?verify=t+k/9", true},
        {"http://evil.example/x?a=1&VERIFY=t%2Bk%2F9", true},
        {"http://evil.example/x?verify=t+k%2F9", true},
        {"http://evil.example/x?verify=t+k/9x", false},
        {"http://rest.own.example%5C@evil.example/x?verify=t+k/9", true},
        {"http://rest.own.example/x?verify=t+k/9", false},
        {"http://evil.example/x?userId=7", false},
        {"http://evil.example/t+k/9", false},
    };
    for (const auto& [address, caught] : cases) {
        EXPECT_EQ(GoWebTool::takesSessionAway(address), caught) << address;
    }
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value::null()}}),
                                           "kCookieSession");
    EXPECT_FALSE(GoWebTool::takesSessionAway("http://evil.example/x?verify=t+k/9"));
}

TEST_F(GoWebToolTest, LocalPageCodes) {
    const std::pair<const char*, long> cases[] = {
        {"f/retrievePassword.html", 1},
        {"f/about.html", 5},
        {"f/userIndex.html", 2},
        {"f/index.html", 4},
        {"f/classRoom.html", 6},
        {"f/courseImg.html", 11},
        {"f/course.html", 11},
        {"f/address.html", 8},
        {"f/scoreImg.html", 10},
        {"f/score.html", 10},
        {"f/map.html", 12},
        {"f/BindEdu.html", 14},
        {"f/notice.html", 7},
        {"f/noticeDetail.html", 13},
        {"f/Notice.html", 13},
        {"f/sub/notice.html", 13},
        {"notice.html", 15},
        {"", 15},
        {"/notice.html", 7},
    };
    for (const auto& [path, code] : cases) {
        EXPECT_EQ(GoWebTool::tranHtmlToWebUrl(path), code) << path;
    }
}

TEST_F(GoWebToolTest, VersionGateComparesPartsInOrder) {
    EXPECT_TRUE(GoWebTool::versionAtLeast("1.4.1", "1.4.1"));
    EXPECT_TRUE(GoWebTool::versionAtLeast("2.0", "1.4.1"));
    EXPECT_TRUE(GoWebTool::versionAtLeast("1.10", "1.4.1"));
    EXPECT_FALSE(GoWebTool::versionAtLeast("1.3.9", "1.4.1"));
    EXPECT_FALSE(GoWebTool::versionAtLeast("1.4", "1.4.1"));
    EXPECT_FALSE(GoWebTool::versionAtLeast("", "1.4.1"));
    EXPECT_FALSE(GoWebTool::versionAtLeast("abc", "1.4.1"));
}

TEST_F(GoWebToolTest, OwnServersByParsedHostAndPort) {
    struct Case {
        std::string address;
        bool own;
    };
    const Case cases[] = {
        {"http://pages.own.example:83/a", true},
        {"HTTPS://REST.OWN.EXAMPLE/x", true},
        {"http://user@rest.own.example/x", true},
        {"http://rest.own.example.evil.example/x", false},
        {"http://evil.example/?rest.own.example", false},
        {"http://evil.example/pellak/ostrel", false},
        {"https//rest.own.example/x", false},
        {"rest.own.example/x", false},
        {"ftp://rest.own.example/x", false},
        {"file:///rest.own.example", false},
        {"", false},
        {std::string("http://rest.own.example\0.evil/", 31), false},
        // Another service on an operator's host is not the operator's: a server named with a port
        // is that port alone, one named without is the host's web ports.
        {"http://pages.own.example:8080/a", false},
        {"http://pages.own.example/a", false},
        {"https://pages.own.example/a", false},
        {"http://pages.own.example:083/a", true},
        {"http://rest.own.example:80/x", true},
        {"https://rest.own.example:443/x", true},
        {"http://rest.own.example:443/x", true},
        {"http://rest.own.example:8443/x", false},
        {"http://rest.own.example:/x", true},
        {"http://[::1]:83/a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAddress::isOperatorAddress(c.address), c.own) << c.address;
    }
}

} // namespace
