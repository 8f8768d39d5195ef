// The launch: the first run against later runs, the silent re-login's outcomes, the device
// services set up on the way, becoming active, notifications and the app's URL scheme.

#include "AppFixture.h"

#include "Entity/ClickIOSVO.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace pellak::testing {
namespace {

// Drives the app's delegate from outside: a test prepares stored values, settings and scripted
// replies, launches, and then looks at the first screen, the notifications posted, the requests
// sent and what the push, share and analytics services were told. The preparation must come before
// the launch, which reads those values and may log in at once. Tables that launch once per case
// reset the application and the shell state, set up a new delegate, and let open requests settle
// before the next round, because much of this state is shared by the whole process.
constexpr const char* kLoginRoute = "user/identification/login";

// Counts the posts of the names asked for.
struct Posts {
    // Must be built before the action it watches, as earlier posts are missed. The observers keep
    // this object's address and the name pointers, so the object must stay where it is and the
    // names must outlive it, as string literals do.
    explicit Posts(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            kit::NotificationCenter::defaultCenter().addObserver(
                owner, name, nullptr, [this, name](const kit::Notification&) { order.push_back(name); });
        }
    }
    // The names in the order they were posted, repeats included, so comparing the whole list also
    // shows that nothing came twice.
    std::vector<std::string> order;
    // The observers are registered under this owner. Being declared last it is destroyed first,
    // before the list they write to.
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

using LaunchTest = AppTest;

TEST_F(LaunchTest, FirstRunWritesTheDefaultsAndShowsTheGuideWithoutLoggingIn) {
    launch();
    // A first run opens with the guide, and because nobody is remembered yet it sends no login.
    EXPECT_EQ(rootScreenName(), "AdverController");
    auto navigation =
        std::dynamic_pointer_cast<kit::NavigationController>(kit::testing::rootViewController());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    for (const char* key :
         {"isFirst", "autoLogin", "playMessageAutio", "playLibraryAutio", "isSystemRemind", "newWelocme"}) {
        EXPECT_TRUE(defaults().boolForKey(key)) << key;
    }
    // Two checks, because the value must be present and false: a missing value would not show that
    // the launch had written it.
    EXPECT_FALSE(defaults().objectForKey("TurriculumTell").isNone());
    EXPECT_FALSE(defaults().boolForKey("TurriculumTell"));
    EXPECT_EQ(defaults().stringForKey("navDefaultColor"), "#32cbbb");
    EXPECT_EQ(defaults().stringForKey("userSchoolId"), "10");
    EXPECT_EQ(defaults().stringForKey("userSchoolName"), AppDelegate::kDefaultSchoolName);
    EXPECT_EQ(defaults().stringForKey("appVersion"), "1.4.1");
    // A login could be sent a little after the launch, so the pending work runs out before the
    // request list is called empty.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(sent(kLoginRoute).empty());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
}

TEST_F(LaunchTest, LaterRunsPickTheirFirstScreen) {
    struct Case {
        const char* name;
        // Whether an account is stored, and whether it may log in by itself. Both are needed for
        // the main screen; lacking either one, the login screen comes up and nothing is sent.
        bool remembered;
        bool autoLogin;
        const char* root;
        bool loginSent;
    };
    const Case cases[] = {
        {"remembered, automatic login", true, true, "MainTabViewController", true},
        {"remembered, automatic login off", true, false, "LoginCon", false},
        {"nobody remembered", false, true, "LoginCon", false},
    };
    for (const auto& c : cases) {
        // A fresh application, shell state and request list for each case, in this order, before
        // the new delegate is made. Otherwise a login sent by an earlier case would count for this
        // one.
        SCOPED_TRACE(c.name);
        kit::Application::reset();
        resetShellState();
        server.clearRequests();
        delegate = setUpApplication();
        // True means that a first run has already taken place, since the first launch writes this
        // value itself. Without it the guide would come up in each case.
        defaults().setBool(true, "isFirst");
        defaults().setBool(c.autoLogin, "autoLogin");
        if (c.remembered) {
            rememberAccount(c.autoLogin);
        } else {
            defaults().removeObjectForKey("tel");
            defaults().removeObjectForKey("userIdNumber");
        }
        // A server error: whatever the timing, the first screen stays.
        script(kLoginRoute, kit::testing::ServerReply::json("{}", 500));
        launch();
        // Checked right after the launch: the first screen is chosen from the stored values
        // without waiting for the server.
        EXPECT_EQ(rootScreenName(), c.root);
        if (c.loginSent) {
            // The login goes out in the background, so its request may arrive after the screen is
            // already shown.
            ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(kLoginRoute).empty(); }, 20));
        } else {
            kit::testing::runUntilIdle();
            EXPECT_TRUE(sent(kLoginRoute).empty());
        }
        // Lets the exchange come to its end, so that a late answer doesn't reach the next case's
        // application.
        settleRequests();
    }
}

// A refusal by the server is the one outcome that logs the user out and shows the login screen. A
// dropped connection or a server error says nothing about the password, so the main screen stays.
// The configuration notice is posted once in each of these cases, and the head image notice in
// none.
TEST_F(LaunchTest, SilentReloginOutcomes) {
    struct Case {
        const char* name;
        kit::testing::ServerReply reply;
        const char* root;
        bool loggedOut;
        std::vector<std::string> posts;
    };
    kit::testing::ServerReply dropped = kit::testing::ServerReply::json(R"({"error":0})");
    // The connection breaks before an answer is complete, so the success written in the body
    // doesn't count.
    dropped.dropConnection = true;
    const Case cases[] = {
        {"refused",
         kit::testing::ServerReply::json(R"({"error":1,"message":"密码错误"})"),
         "LoginCon",
         true,
         {"UpdateConfigureVersionNotify"}},
        {"network failure", dropped, "MainTabViewController", false, {"UpdateConfigureVersionNotify"}},
        {"server error",
         kit::testing::ServerReply::json("{}", 500),
         "MainTabViewController",
         false,
         {"UpdateConfigureVersionNotify"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Application::reset();
        resetShellState();
        delegate = setUpApplication();
        rememberAccount();
        // The silent login takes the password from the secure store, so it has to be there before
        // the launch.
        kit::SecureStore::standard().setObject(kit::Value("secret"), "password");
        int logouts = 0;
        // Takes the place of the logout step and counts the calls, so that a second logout would
        // show as 2.
        shellHooks().extiLogin = [&] { ++logouts; };
        script(kLoginRoute, c.reply);
        Posts posts({"UpdateConfigureVersionNotify", "UpdateUserHeadImageNotification"});
        launch();
        // The first notice marks the end of the login attempt. The idle run after it gives surplus
        // notices or a change of screen the chance to appear before the checks.
        ASSERT_TRUE(kit::testing::runUntil([&] { return !posts.order.empty(); }, 20));
        kit::testing::runUntilIdle();
        EXPECT_EQ(rootScreenName(), c.root);
        EXPECT_EQ(logouts, c.loggedOut ? 1 : 0);
        // Compares the whole list, so a repeated notice or one for the head image would fail here
        // too.
        EXPECT_EQ(posts.order, c.posts);
        // The remembered password went out as its digest.
        auto requests = sent(kLoginRoute);
        // Asserted, since back() needs at least one request. The last one is taken because this
        // loop doesn't clear the list itself between its cases.
        ASSERT_FALSE(requests.empty());
        // The account's number travels as it is, while the password's plain text must not be found
        // in the body.
        EXPECT_NE(requests.back().body.find("13800000001"), std::string::npos);
        EXPECT_EQ(requests.back().body.find("secret"), std::string::npos);
        settleRequests();
    }
}

TEST_F(LaunchTest, SilentReloginWithoutNetworkSendsNothing) {
    rememberAccount();
    Posts posts({"UpdateConfigureVersionNotify"});
    // Launches the application directly, so that the test can set the reachability itself between
    // the launch and the login.
    kit::Application::shared().launch();
    // The monitor has had its say before the first screen is chosen in this case.
    NetworkObject::setReachable(false);
    // Without a network the login is given up at once, yet the main screen is kept and the
    // configuration notice still goes out, for those who wait for it.
    DefaultService::autoLogin();
    kit::testing::runUntilIdle();
    EXPECT_EQ(rootScreenName(), "MainTabViewController");
    // Looks at the last notice and not at the whole list, as the launch before may have added one
    // of its own.
    EXPECT_EQ(posts.order.back(), "UpdateConfigureVersionNotify");
}

TEST_F(LaunchTest, DeviceServicesAreSetUpWithKeysFromTheSettings) {
    // The settings are overridden before the launch, because the services are started with them
    // during it.
    kit::Settings::override("PushAppKey", kit::Value("0123456789abcdef01234567"));
    kit::Settings::override("AnalyticsAppKey", kit::Value("fedcba9876543210fedcba98"));
    kit::Settings::override("WebAddress", kit::Value("http://web.example/"));
    kit::Settings::override("QQAppId", kit::Value("1104000000"));
    launch();
    auto& push = kit::PushService::shared();
    // Exactly one start is expected, and the entry is read just below, hence an assertion.
    ASSERT_EQ(push.starts().size(), 1u);
    EXPECT_EQ(push.starts()[0].appKey, "0123456789abcdef01234567");
    EXPECT_TRUE(push.starts()[0].production);
    EXPECT_EQ(push.registeredTypes(), 7u);
    auto& share = kit::ShareHub::shared();
    // The share service gets the same key as the analytics, and the address from the settings goes
    // to its platform entry.
    EXPECT_EQ(share.appKey(), "fedcba9876543210fedcba98");
    // Asserted first, because at() below throws when the platform was not registered.
    ASSERT_TRUE(share.platforms().count("qq"));
    EXPECT_EQ(share.platforms().at("qq").appId, "1104000000");
    EXPECT_EQ(share.platforms().at("qq").url, "http://web.example/");
    // The first run's guide is on screen and counted as a page, as every screen of the app is.
    EXPECT_EQ(kit::Analytics::analytics().log(),
              (std::vector<std::string>{"begin PageOne", "start fedcba9876543210fedcba98", "online config"}));
    EXPECT_EQ(kit::Analytics::analytics().appVersion(), "1.4.1");
    EXPECT_EQ(kit::Analytics::statistics().log(), std::vector<std::string>{"begin AdverController"});
    EXPECT_TRUE(NetworkObject::isReachable());
    // The custom push messages reach the messages' handler once the launch is over.
    int received = 0;
    // Set after the launch, so the handler is looked up when a message arrives. The post is
    // delivered before it returns, which is why the count can be checked straight after it.
    shellHooks().networkDidReceiveMessage = [&](const kit::Notification&) { ++received; };
    kit::NotificationCenter::defaultCenter().post(kit::PushServiceDidReceiveMessageNotification);
    EXPECT_EQ(received, 1);
}

// A missing, blank or "(null)" school number is replaced by "10". A usable one is kept, even if it
// was stored as a number: 12 then reads as "12".
TEST_F(LaunchTest, SchoolDefaultsReplaceOnlyInvalidValues) {
    struct Case {
        const char* name;
        kit::Value stored;
        std::string expected;
    };
    const Case cases[] = {
        {"missing", kit::Value(), "10"},     {"(null)", kit::Value("(null)"), "10"},
        {"spaces", kit::Value("   "), "10"}, {"a number", kit::Value(12), "12"},
        {"valid", kit::Value("17"), "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(c.stored, "userSchoolId");
        // The missing case must leave no entry at all, so whatever the line before stored for it
        // is taken away again.
        if (c.stored.isNone()) {
            defaults().removeObjectForKey("userSchoolId");
        }
        // A name chosen earlier must survive in each case, even when the number beside it is
        // replaced.
        defaults().setObject(kit::Value("自选大学"), "userSchoolName");
        AppDelegate::setSchoolId();
        EXPECT_EQ(defaults().stringForKey("userSchoolId"), c.expected);
        EXPECT_EQ(defaults().stringForKey("userSchoolName"), "自选大学");
    }
}

TEST_F(LaunchTest, BecomingActiveClearsTheBadgesAndPullsMessagesOnlyForAUser) {
    struct Case {
        const char* name;
        // No user is stored when this is null. The user "0" counts as nobody too, so no messages
        // are pulled for it.
        const char* user;
        bool reachable;
        bool pulled;
    };
    const Case cases[] = {
        {"signed in", "7", true, true},
        {"user 0", "0", true, false},
        {"nobody", nullptr, true, false},
        {"no network", "7", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pulls;
        // Records for whom messages were pulled. The list belongs to one round, so the hook is set
        // anew in each round and doesn't write to a list that is gone.
        shellHooks().getUserMessage = [&](const std::string& user) { pulls.push_back(user); };
        if (c.user) {
            defaults().setObject(kit::Value(c.user), "userIdNumber");
        } else {
            defaults().removeObjectForKey("userIdNumber");
        }
        // Has to be set before the app becomes active, because that is when the decision to pull
        // is made.
        NetworkObject::setReachable(c.reachable);
        // Starts at 5, so that 0 afterwards proves it was cleared. The badge goes in all four
        // cases, with or without a user or a network.
        kit::Application::shared().applicationIconBadgeNumber = 5;
        kit::Application::shared().resignActive();
        // The flag is false from leaving the active state until the app is active again, so both
        // sides of the change are checked.
        EXPECT_FALSE(delegate->backOrActive);
        kit::Application::shared().becomeActive();
        EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber, 0);
        EXPECT_EQ(kit::PushService::shared().badge(), 0);
        // Either one pull or none: a second one for the same activation would fail here.
        EXPECT_EQ(pulls.size(), c.pulled ? 1u : 0u);
        if (c.pulled) {
            EXPECT_EQ(pulls[0], "7");
        }
        EXPECT_TRUE(delegate->backOrActive);
    }
}

TEST_F(LaunchTest, RemoteNotificationsAreRelayedAsCustomMessages) {
    kit::Dictionary relayed;
    auto owner = std::make_shared<int>(0);
    // Listens for the same notification the push service uses for its own messages, so one handler
    // can serve both kinds.
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kit::PushServiceDidReceiveMessageNotification, nullptr,
        [&](const kit::Notification& n) { relayed = n.userInfo.dictionary().value_or(kit::Dictionary()); });
    const kit::Dictionary payload{{"headType", kit::Value(3)}, {"content", kit::Value("你好")}};
    kit::Application::shared().receiveRemoteNotification(payload);
    // The relayed copy carries the payload's entries and one more, a true boolean under
    // "fromRmote", by which a handler can tell it from a message the push service delivered
    // itself.
    EXPECT_EQ(relayed["headType"].integerValue(), 3);
    EXPECT_EQ(relayed["content"].stringValue(), "你好");
    EXPECT_TRUE(relayed["fromRmote"].isBool() && relayed["fromRmote"].boolValue());
    ASSERT_EQ(kit::PushService::shared().handledNotifications().size(), 1u);
    // The push service is handed the payload as it came, without the added mark.
    EXPECT_EQ(kit::PushService::shared().handledNotifications()[0], payload);
    delegate->didRegisterForRemoteNotifications(kit::Application::shared(), kit::Data{1, 2, 3});
    EXPECT_EQ(kit::PushService::shared().deviceToken(), (kit::Data{1, 2, 3}));
}

TEST_F(LaunchTest, TheURLSchemeTakesOnlyNativeTapActionsReadByName) {
    struct Case {
        const char* name;
        // A std::string and not a plain pointer, because one case has a NUL byte inside. It passes
        // its length, 38, as reading up to the NUL would stop after the first six characters.
        std::string url;
        bool remembered;
        // What the app answers to the system: true just when the URL is run now or kept for the
        // login.
        bool answer;
        bool routed; // half a second later
        bool waits;  // kept for the next login
        // The data expected after unescaping, "a%20b" giving "a b". Null where nothing is run or
        // kept.
        const char* data;
        bool toShareHub;
    };
    // An action needs one of the app's two schemes and exactly the parts type, data and dataId,
    // once each and in any order, with values that decode to text. It then runs for a remembered
    // account or waits for the login. A well-formed one of another type, such as out or browser,
    // is refused and goes nowhere. What doesn't have this form is offered to the share hub.
    const Case cases[] = {
        {"remembered account", "ostrel://open?type=in&data=a%20b&dataId=7", true, true, true, false, "a b",
         false},
        {"nobody signed in", "ostrel://open?type=in&data=a%20b&dataId=7", false, false, false, true, "a b",
         false},
        {"parts in another order", "ostrel://open?data=x&dataId=7&type=in", true, true, true, false, "x",
         false},
        {"two parts", "ostrel://open?type=in&data=a", true, false, false, false, nullptr, true},
        {"repeated part", "ostrel://open?type=in&type=in&data=a", true, false, false, false, nullptr, true},
        {"an extra part", "ostrel://open?type=in&data=a&dataId=7&x=1", true, false, false, false, nullptr,
         true},
        {"a part without value", "ostrel://open?type&data=a&dataId=7", true, false, false, false, nullptr,
         true},
        {"no query", "ostrel://open", true, false, false, false, nullptr, true},
        {"a web page action", "ostrel://open?type=out&data=http://x&dataId=7", true, false, false, false,
         nullptr, false},
        {"browser action", "ostrel://open?type=browser&data=http://x&dataId=7", false, false, false, false,
         nullptr, false},
        {"bad escape", "ostrel://open?type=in&data=%zz&dataId=7", true, false, false, false, nullptr, true},
        {"NUL byte", "ostrel://open?type=in&data=a%00b&dataId=7", true, false, false, false, nullptr, true},
        {"raw bytes that are no text in the id", "ostrel://open?type=in&data=a&dataId=7\xff\xfe", false,
         false, false, false, nullptr, true},
        {"raw bytes that are no text in the data", "ostrel://open?type=in&data=a\xc3&dataId=7", false, false,
         false, false, nullptr, true},
        {"escaped bytes that are no text", "ostrel://open?type=in&data=%ff%fe&dataId=7", false, false, false,
         false, nullptr, true},
        {"another scheme", "other://open?type=in&data=a&dataId=7", true, false, false, false, nullptr, true},
        // Both of the app's schemes, whole and in any case; no other that merely looks like one.
        {"the payment scheme", "ostrel10://open?type=in&data=a%20b&dataId=7", true, true, true, false, "a b",
         false},
        {"capitals", "OSTREL://open?type=in&data=a%20b&dataId=7", true, true, true, false, "a b", false},
        {"mixed case", "Ostrel10://open?type=in&data=a%20b&dataId=7", false, false, false, true, "a b",
         false},
        {"a scheme that starts as the app's", "ostrelevil://open?type=in&data=a&dataId=7", true, false, false,
         false, nullptr, true},
        {"one digit short", "ostrel1://open?type=in&data=a&dataId=7", true, false, false, false, nullptr,
         true},
        {"one digit more", "ostrel100://open?type=in&data=a&dataId=7", true, false, false, false, nullptr,
         true},
        {"a letter short", "ostre://open?type=in&data=a&dataId=7", true, false, false, false, nullptr, true},
        {"a scheme that ends as the app's", "xostrel://open?type=in&data=a&dataId=7", true, false, false,
         false, nullptr, true},
        {"a space before", " ostrel://open?type=in&data=a&dataId=7", true, false, false, false, nullptr,
         true},
        {"a NUL inside", std::string("ostrel\0://open?type=in&data=a&dataId=7", 38), true, false, false,
         false, nullptr, true},
        {"no colon", "ostrel//open?type=in&data=a&dataId=7", true, false, false, false, nullptr, true},
        {"payment return", "ostrel10://pay?result=9000", true, false, false, false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hub's list of handled URLs must start empty, as its size is compared with 0 or 1
        // below.
        kit::ShareHub::reset();
        // Clears what an earlier case kept for the login, so a value found later comes from this
        // URL.
        delegate->clickvo = nullptr;
        if (c.remembered) {
            rememberAccount();
        } else {
            defaults().removeObjectForKey("tel");
        }
        std::vector<std::shared_ptr<ClickIOSVO>> routed;
        shellHooks().routeTapAction = [&](const std::shared_ptr<ClickIOSVO>& vo,
                                          const std::shared_ptr<kit::ViewController>&) {
            routed.push_back(vo);
        };
        EXPECT_EQ(kit::Application::shared().handleOpenURL(c.url), c.answer);
        // The action runs half a second after the URL. At 0.4 it must not have run yet, and at 0.6
        // it must have run exactly once.
        kit::testing::advance(0.4);
        EXPECT_TRUE(routed.empty());
        kit::testing::advance(0.2);
        ASSERT_EQ(routed.size(), c.routed ? 1u : 0u);
        if (c.routed) {
            EXPECT_EQ(routed[0]->type, "in");
            // The parts were given in different orders, so correct values here show that they are
            // found by name and not by place.
            EXPECT_EQ(routed[0]->data, c.data);
            EXPECT_EQ(routed[0]->dataId, "7");
        }
        // With nobody signed in the action is stored on the delegate instead of being run, and
        // with an account it isn't stored.
        EXPECT_EQ(delegate->clickvo != nullptr, c.waits);
        if (c.waits) {
            EXPECT_EQ(delegate->clickvo->data, c.data);
        }
        EXPECT_EQ(kit::ShareHub::shared().handledURLs().size(), c.toShareHub ? 1u : 0u);
    }
}

// With a source application named, the answer is true although the URL isn't the app's own.
// Without one, as in the case of another scheme above, the same kind of URL is also handed on but
// answered with false.
TEST_F(LaunchTest, AURLFromAnotherAppIsTakenOnceHandedOn) {
    EXPECT_TRUE(kit::Application::shared().handleOpenURL("other://back", "com.other.app"));
    EXPECT_EQ(kit::ShareHub::shared().handledURLs().size(), 1u);
}

// The mark is removed altogether and not set to false, so the next run finds no entry.
TEST_F(LaunchTest, TerminatingForgetsTheLogoutMark) {
    defaults().setBool(true, "logOut");
    kit::Application::shared().terminate();
    EXPECT_TRUE(defaults().objectForKey("logOut").isNone());
}

} // namespace
} // namespace pellak::testing

namespace pellak::testing {
namespace {

// Damaged things the app finds on the device: each gives the plain road, and the first screen
// still comes up.
TEST_F(LaunchTest, DamagedFilesStillReachTheFirstScreen) {
    struct Case {
        const char* name;
        // Does the damage after the application is set up and before it is launched. It gets the
        // test's home directory, for those cases that put a file there.
        std::function<void(const std::filesystem::path& home)> damage;
        const char* root;
    };
    const Case cases[] = {
        {"store file of garbage",
         [](const std::filesystem::path&) {
             // The stream is a temporary, so the file is written and closed at the end of this
             // statement, before the launch opens it.
             std::ofstream(ObjectStore::storePath(ObjectStore::kCurrentStore)) << std::string(4096, 'x');
         },
         "LoginCon"},
        {"store file cut short",
         [](const std::filesystem::path&) {
             // An SQLite file starts with a header of 100 bytes, and these 15 characters are just
             // the beginning of it, so the file looks right at first and then ends.
             std::ofstream(ObjectStore::storePath(ObjectStore::kCurrentStore)) << "SQLite format 3";
         },
         "LoginCon"},
        {"settings file not JSON",
         [](const std::filesystem::path& home) {
             std::ofstream(home / "settings.json") << "{\"RouteServer\": [1,";
             ::setenv(kit::Settings::kEnvironmentVariable, (home / "settings.json").c_str(), 1);
             // Makes the settings be read again, now from the damaged file that the environment
             // variable names.
             kit::Settings::reset();
         },
         "LoginCon"},
        {"settings of the wrong types",
         [](const std::filesystem::path& home) {
             // This is valid JSON, so the reading succeeds and it is the use of the values that
             // has to cope: an object, an array and a number stand where texts are expected.
             std::ofstream(home / "settings.json")
                 << R"({"RouteServer":{"a":1},"PushAppKey":[],"WebServer":7})";
             ::setenv(kit::Settings::kEnvironmentVariable, (home / "settings.json").c_str(), 1);
             kit::Settings::reset();
         },
         "LoginCon"},
        {"stored advert of the wrong shape",
         [](const std::filesystem::path&) {
             // The school matches the stored one, so the advert isn't put aside for that reason,
             // and "keep" is a list instead of a number of milliseconds.
             defaults().setObject(kit::Value(kit::data::fromString(R"({"schoolId":"10","keep":[]})")),
                                  DefaultService::kLoadInfoData);
         },
         "LoginCon"},
        {"stored values of the wrong types",
         [](const std::filesystem::path&) {
             // Each value has another type than its readers expect: a dictionary for the school
             // number, a number for the time, a text for the switch and a list for the week.
             defaults().setObject(kit::Value(kit::Dictionary{{"a", kit::Value(1)}}), "userSchoolId");
             defaults().setObject(kit::Value(3), "TurriculumTellTime");
             defaults().setObject(kit::Value("yes"), "TurriculumTell");
             defaults().setObject(kit::Value(kit::Array()), "TeachWeek");
         },
         "LoginCon"},
    };
    const char* settingsBefore = std::getenv(kit::Settings::kEnvironmentVariable);
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string kept = settingsBefore ? settingsBefore : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Application::reset();
        resetShellState();
        delegate = setUpApplication();
        // Not a first run, so the login screen is expected in each case and not the guide.
        defaults().setBool(true, "isFirst");
        c.damage(home());
        launch();
        // The first screen that reads a local store opens it.
        delegate->managedObjectContext();
        kit::testing::runUntilIdle();
        EXPECT_EQ(rootScreenName(), c.root);
        EXPECT_TRUE(delegate->window()->isKeyWindow());
        settleRequests();
        // Puts the variable back after each case, or the next one would start with this one's
        // damaged file. An empty value is treated like an unset one.
        if (kept.empty()) {
            ::unsetenv(kit::Settings::kEnvironmentVariable);
        } else {
            ::setenv(kit::Settings::kEnvironmentVariable, kept.c_str(), 1);
        }
        // Drops the settings read from the damaged file; this must follow the change of the
        // variable.
        kit::Settings::reset();
    }
}

} // namespace
} // namespace pellak::testing

#include "kit/net/Reachability.h"

namespace pellak::testing {
namespace {

// A package is fetched when the server reports an update and its version differs from the
// installed one. On Wi-Fi that happens at once; on a cellular network the user is asked first,
// with the server's description or, if that is empty, a sentence made from the size.
TEST_F(LaunchTest, PagePackageCheckDownloadsOnlyANewPackage) {
    constexpr const char* kCheck = "/pellak/rest/system/isUpdateNew";
    struct Case {
        const char* name;
        std::string record;
        // The version stored as installed, or null for none. Version 3 offered with "3" stored
        // means that there is nothing to fetch.
        const char* installed;
        kit::net::NetworkStatus network;
        // Whether the package is fetched without asking, so it is false for the two cellular
        // cases.
        bool downloads;
        const char* asks; // the cellular question, or nothing
    };
    const Case cases[] = {
        {"new on Wi-Fi", R"({"isUpdate":true,"downloadUrl":"DL","version":"3","size":"2M"})", nullptr,
         kit::net::NetworkStatus::ReachableViaWiFi, true, nullptr},
        {"installed already", R"({"isUpdate":true,"downloadUrl":"DL","version":"3"})", "3",
         kit::net::NetworkStatus::ReachableViaWiFi, false, nullptr},
        {"no update", R"({"isUpdate":false,"downloadUrl":"DL","version":"4"})", "3",
         kit::net::NetworkStatus::ReachableViaWiFi, false, nullptr},
        {"cellular, no description",
         R"({"isUpdate":true,"downloadUrl":"DL","version":"4","size":"2.5M","describe":""})", "3",
         kit::net::NetworkStatus::ReachableViaWWAN, false, "模块有更新,总计2.5M,是否更新?"},
        {"cellular, described", R"({"isUpdate":true,"downloadUrl":"DL","version":"4","describe":"新页面"})",
         "3", kit::net::NetworkStatus::ReachableViaWWAN, false, "新页面"},
    };
    NetworkObject::initNetwork();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below ask whether a request was seen at all, so those of the case before must
        // be gone.
        server.clearRequests();
        // The change of network is announced, so the idle run that follows lets the app take note
        // of it before the check begins.
        kit::net::Reachability::setDeviceStatus(c.network);
        kit::testing::runUntilIdle();
        std::string record = c.record;
        // The server's address is known only while the test runs, so the two letters DL in the
        // record are replaced by the full address here.
        record.replace(record.find("DL"), 2, server.url("/package.zip"));
        script(kCheck, R"({"result":1,"obj":)" + record + "}");
        // The body isn't a zip, so the download itself succeeds and the installation can't. The
        // request shows that the package was fetched, and the stored version must stay.
        server.route("GET", "/package.zip", kit::testing::ServerReply::text("not a zip", "application/zip"));
        if (c.installed) {
            defaults().setObject(kit::Value(c.installed), "kHtmlVersion");
        } else {
            defaults().removeObjectForKey("kHtmlVersion");
        }
        DefaultService::updateHtml();
        ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(kCheck).empty(); }, 20));
        // The check's answer has to be dealt with before the package request or the question can
        // be expected.
        settleRequests();
        // Waits long for a download that must come, and 0.3 where none may come, since there is
        // nothing to wait for there. The result is judged by the next line and not by this call.
        kit::testing::runUntil([&] { return !server.requests("/package.zip").empty(); },
                               c.downloads ? 20 : 0.3);
        EXPECT_EQ(server.requests("/package.zip").empty(), !c.downloads);
        auto alert = shownMessageAlert();
        // The question must appear exactly where one is expected, so a surprising alert on Wi-Fi
        // fails as well as a missing one on cellular.
        EXPECT_EQ(alert != nullptr, c.asks != nullptr);
        if (alert) {
            EXPECT_EQ(alert->messageLabel->text(), c.asks);
            // Answers the question and gives it time to go, so that the next case doesn't find
            // this alert still on screen.
            alert->buttonAction(*alert->buttonAtIndex(0));
            kit::testing::advance(1);
        }
        settleRequests();
        // A package that did not install leaves the stored version as it was.
        EXPECT_EQ(defaults().stringForKey("kHtmlVersion"),
                  c.installed ? std::optional<std::string>(c.installed) : std::nullopt);
    }
    // The simulated network status belongs to the process and not to the fixture, so it is put
    // back for the tests that follow.
    kit::net::Reachability::reset();
}

} // namespace
} // namespace pellak::testing
