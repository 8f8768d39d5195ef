// The login session: what a full login record writes, records refused as a whole, and the
// logout: the notification before any removal, the keys removed and kept, the secrets, the
// per-user caches and the remote notifications.

#include "Entity/NewSingleCenterConVO.h"
#include "Entity/PrivilegeVO.h"
#include "Entity/SingleRemindVO.h"
#include "account/AccountHooks.h"
#include "account/AccountScreens.h"
#include "account/UserTimeService.h"
#include "app/ShellHooks.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/PushService.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/ToastCenter.h"
#include "kit/web/WebEngine.h"
#include "net/LoginSession.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak::testing {
namespace {

// Mixes numbers and text as values and holds nested parts for the configuration, the privileges
// and the study account, so one login touches each kind of key the tests read.
constexpr const char* kFullRecord = R"({"error":0,"data":{
    "userId":42,"system":"2,3","name":"张三","nickname":"小张","account":"13800000042","sex":1,
    "header":"http://img/h.png","identity":2,"authed":1,"schoolId":"10","schoolName":"示范大学",
    "organizationId":7,"organizationName":"计算机学院","professionalId":8,"professionalName":"软件工程",
    "classGradeId":9,"classGradeName":"软工1班","week":12,"appName":"示范校园",
    "mainConfig":{"lastUpdate":3},"privilege":{"activity":1,"lostfound":1,"product":0,"notice":1,"circle":1},
    "edu":[{"type":"new_edu","account":"2020001","password":"edu-secret"}],
    "admin":"1","level":2,"visible":1}})";

// The session lives in process-wide singletons, so each test clears them before it starts and
// again when it ends.
class SessionTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ObjectStore::reset();
        NewSingleCenterConVO::resetShared();
        LoginSession::resetLogoutCleaners();
        kit::PushService::reset();
        kit::Application::reset();
    }
    void TearDown() override {
        // Cleaners and hooks may capture locals of the test that added them. They have to go
        // before a later logout could call them.
        LoginSession::resetLogoutCleaners();
        account::accountHooks() = {};
        resetShellHooks();
        ObjectStore::reset();
        Test::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    static kit::Value value(const char* key) { return defaults().objectForKey(key); }
    static kit::Value secret(const char* key) { return kit::SecureStore::standard().objectForKey(key); }
    // Login takes two calls: the first receives the whole reply and the password, the second only
    // the data object with the admin keys. A failing ASSERT ends only this helper, not the test.
    static void signIn() {
        ASSERT_TRUE(LoginSession::dealLoginAndResisterResult(kit::json::parse(kFullRecord), "pass word!"));
        LoginSession::storeAdminKeys(kit::json::parse(kFullRecord)["data"]);
    }
};

TEST_F(SessionTest, AFullRecordWritesTheSession) {
    signIn();
    EXPECT_TRUE(LoginSession::isSignedIn());
    // The reply's number 42 is stored as text, which is why the tests compare it with a string.
    EXPECT_EQ(value("userIdNumber").textOr(), "42");
    // The comma-separated text "2,3" becomes an array of two strings.
    EXPECT_EQ(value("system"), kit::Value(kit::Array{"2", "3"}));
    EXPECT_EQ(value("nickName").textOr(), "小张");
    EXPECT_EQ(value("tel").textOr(), "13800000042");
    EXPECT_EQ(value("authed").textOr(), "1");
    EXPECT_EQ(value("organizationId").textOr(), "7");
    // The class id is read back as an integer here, unlike the ids above.
    EXPECT_EQ(value("userClassNumber").integerValue(), 9);
    EXPECT_EQ(value("TeachWeek").textOr(), "12");
    EXPECT_EQ(value("userSchoolName").textOr(), "示范大学");
    EXPECT_EQ(value("admin").textOr(), "1");
    // The study number comes from the edu entry of type "new_edu"; the password of the same entry
    // goes to the secure store, as checked below.
    EXPECT_EQ(value("userNewStudyNumber").textOr(), "2020001");
    // Passwords live in the secure store only.
    EXPECT_EQ(LoginSession::password(), "pass word!");
    EXPECT_TRUE(value("password").isNone());
    EXPECT_EQ(secret("userNewStudyPassword").textOr(), "edu-secret");
    EXPECT_TRUE(value("userNewStudyPassword").isNone());
    const auto privilege = PrivilegeVO::stored();
    ASSERT_TRUE(privilege);
    EXPECT_EQ(privilege->notice, 1);
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(5).textOr(), "3");
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().history().empty()); // an account is bound
}

TEST_F(SessionTest, RecordsWithoutAUserIdWriteNothing) {
    // A session exists before the bad records arrive. That makes a partial write visible, since it
    // would replace a known value.
    signIn();
    // The user id is absent, null or empty; then data is a list, is absent, or the whole reply is
    // a bare string or empty. The first record carries otherwise usable fields, which must not be
    // written either.
    const char* replies[] = {
        R"({"error":0,"data":{"nickname":"x","account":"13900000000","identity":2}})",
        R"({"error":0,"data":{"userId":null,"nickname":"x"}})",
        R"({"error":0,"data":{"userId":"","nickname":"x"}})",
        R"({"error":0,"data":[42]})",
        R"({"error":0})",
        R"("data")",
        "",
    };
    for (const char* reply : replies) {
        EXPECT_FALSE(LoginSession::dealLoginAndResisterResult(kit::json::parse(reply), "other")) << reply;
    }
    EXPECT_EQ(value("userIdNumber").textOr(), "42");
    EXPECT_EQ(value("nickName").textOr(), "小张");
    EXPECT_EQ(value("tel").textOr(), "13800000042");
    // The rejected calls pass the password "other", so the old one shows that the password is not
    // stored ahead of the check.
    EXPECT_EQ(LoginSession::password(), "pass word!");
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().history().empty());
}

TEST_F(SessionTest, LogoutTellsObserversBeforeAnythingGoes) {
    signIn();
    std::vector<std::string> order;
    // The observer reads the session while it is being notified, so the recorded text shows what
    // was still there at that moment.
    kit::NotificationCenter::defaultCenter().addObserver(
        "LoginOutNotify", nullptr, [&](const kit::Notification&) {
            order.push_back("notice:" + value("userIdNumber").textOr() + ":" +
                            LoginSession::password().value_or(""));
        });
    // A cleaner receives the user id as an argument and also runs while the session is still
    // signed in.
    LoginSession::addLogoutCleaner([&](const std::string& userId) {
        order.push_back("cleaner:" + userId + ":" + (LoginSession::isSignedIn() ? "in" : "out"));
    });
    LoginSession::extiLogin();
    // The order is fixed: first the notification with id and password still readable, then the
    // cleaners, and after them the removal.
    EXPECT_EQ(order, (std::vector<std::string>{"notice:42:pass word!", "cleaner:42:in"}));
    EXPECT_FALSE(LoginSession::isSignedIn());
}

TEST_F(SessionTest, LogoutForgetsWhatWebPagesStored) {
    // The browser engine's cookies and caches carry the session's page addresses.
    int cleared = 0;
    kit::WebEngine::setWebsiteDataCleaner([&] { ++cleared; });
    signIn();
    // Signing in clears nothing by itself, so the single count at the end belongs to the logout.
    EXPECT_EQ(cleared, 0);
    LoginSession::extiLogin();
    // The lambda refers to a local counter, so it is taken out before the test returns and the
    // counter is gone.
    kit::WebEngine::setWebsiteDataCleaner(nullptr);
    EXPECT_EQ(cleared, 1);
}

TEST_F(SessionTest, LogoutRemovesTheSessionAndKeepsTheSurvivors) {
    signIn();
    // These keys are given a value by hand, so that their absence after the logout proves a
    // removal and not merely that nothing had written them.
    for (const char* key :
         {"kShowImageCourse", "kQuerryCET4", "kQuerryComputer", "TurriculumTell", "UserRole", "kCircleGroup",
          "SetJPushTagSuccess", "kDefaultTableIndex", "userSingleCenterConVOByDic", "userDimensionalCode",
          "recommendAddress", "LYPayMangeZuoYong", "noSeeSchoolMessage", "noSeeMyMessage"}) {
        defaults().setObject(kit::Value("x"), key);
    }
    defaults().setObject(kit::Value("1.2.0"), "appVersion");
    // Both flags start opposite to what the logout must leave: autoLogin goes from false to true
    // and isFirstReturn from true to false.
    defaults().setBool(false, "autoLogin");
    defaults().setBool(true, "isFirstReturn");
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value("t")}}),
                                           "kCookieSession");
    kit::SecureStore::standard().setObject(kit::Value("old-secret"), "userOldStudyPassword");
    auto remind = SingleRemindVO::create();
    remind->rid = "1";
    remind->time = "2026-01-01";
    ConfigureServiceTool::createOrUpdateSingleRemindData(remind, ObjectStore::context());
    kit::Application::shared().registerForRemoteNotifications();

    LoginSession::extiLogin();

    // Each key of the list is looked up in the defaults and in the secure store, so a value kept
    // in the wrong one of them would be found too.
    for (const std::string& key : LoginSession::logoutRemovedKeys()) {
        EXPECT_TRUE(defaults().objectForKey(key).isNone()) << key;
        EXPECT_TRUE(kit::SecureStore::standard().objectForKey(key).isNone()) << key;
    }
    // These survive the logout: the phone number, the school and other values that do not amount
    // to a signed-in state. tel is compared by value further down.
    for (const char* key :
         {"tel", "sex", "system", "TeachWeek", "userSchoolId", "userSchoolName", "appName", "appVersion"}) {
        EXPECT_FALSE(value(key).isNone()) << key;
    }
    EXPECT_TRUE(defaults().boolForKey("autoLogin"));
    EXPECT_FALSE(defaults().boolForKey("isFirstReturn"));
    EXPECT_TRUE(ConfigureServiceTool::selectAllSingleRemindWithOutFilter(ObjectStore::context()).empty());
    EXPECT_FALSE(PrivilegeVO::stored());
    EXPECT_FALSE(kit::Application::shared().registeredForRemoteNotifications);

    // Written to disk: a new process reads the signed-out state.
    kit::UserDefaults::resetStandard();
    kit::SecureStore::resetStandard();
    EXPECT_TRUE(value("userIdNumber").isNone());
    EXPECT_FALSE(LoginSession::password());
    EXPECT_EQ(value("tel").textOr(), "13800000042");

    // Logging out twice is harmless.
    LoginSession::extiLogin();
    EXPECT_FALSE(LoginSession::isSignedIn());
}

TEST_F(SessionTest, AfterALoginTheAppAsksForRemoteNotificationsAgain) {
    signIn();
    LoginSession::extiLogin();
    // Makes sure that the logout has really withdrawn the registration; otherwise the check at the
    // end would pass on the old state.
    ASSERT_FALSE(kit::Application::shared().registeredForRemoteNotifications);
    signIn();
    // The registration is a separate call after the login; the signIn helper does not make it.
    LoginSession::registerForRemoteNotifications();
    EXPECT_TRUE(kit::Application::shared().registeredForRemoteNotifications);
    EXPECT_TRUE(kit::PushService::shared().registeredTypes().has_value());
}

TEST_F(SessionTest, EveryLogoutRoadOfTheAppEndsTheSessionAndTheWalletsCaches) {
    // Installs both hooks called below. TearDown resets them, so they do not reach other tests.
    registerAccountScreens();
    // Road 0 leaves through the shell's hook and road 1 through the account's. Each round signs in
    // and writes its data anew, because the round before has removed them.
    for (int road = 0; road < 2; ++road) {
        signIn();
        defaults().setObject(kit::Value("2"), "LYPayMangeZuoYong");
        // The record belongs to user 42, the id in the login record, so the logout has to find it
        // by that id.
        UserTimeObject date;
        date.userId = "42";
        date.name = "考试";
        date.time = "2026-01-10";
        date.userTimeId = "1";
        ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(date, ObjectStore::context()));
        if (road == 0) {
            shellHooks().extiLogin();
        } else {
            account::accountHooks().extiLogin();
        }
        EXPECT_FALSE(LoginSession::isSignedIn()) << road;
        EXPECT_TRUE(value("LYPayMangeZuoYong").isNone()) << road;
        // Stored rows are no defaults keys and need their own removal; both hooks have to reach
        // it, not only the one that is used more.
        EXPECT_TRUE(UserTimeService::getUserTimeByUserId("42", ObjectStore::context()).empty()) << road;
    }
}

} // namespace
} // namespace pellak::testing
