// The click router: the event table row by row, the module rules in their order, and the kinds
// of tap action.

#include "src/app/AppFixture.h"

#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/CanBeConfigureTool.h"

#include "Entity/ModuleVO.h"
#include "base/BSViewController.h"
#include "base/Gates.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellak {
namespace {

// Routes taps from a screen inside a navigation controller. Screens really open and are read back
// from the stack, while local pages, tap targets and typed pages are caught by hooks that write
// them to the lists below.
class ClickRouterTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        registerAppScreens();
        father = kit::create<BSViewController>();
        stack = kit::create<BSNavigationController>(father);
        show(stack);
        // Both hook sets are global, so they are emptied before this test fills in its three. A
        // hook left by an earlier test would otherwise still answer.
        clickRouterHooks() = {};
        baseHooks() = {};
        clickRouterHooks().openLocalPage = [this](const auto&, const std::string& name) {
            localPages.push_back(name);
        };
        // The action may be null or carry no data. Both are recorded as an empty string beside the
        // kind.
        clickRouterHooks().openTapTarget = [this](const auto&, const std::shared_ptr<ClickIOSVO>& vo,
                                                  long kind) {
            tapTargets.emplace_back(vo ? vo->data.value_or("") : "", kind);
        };
        baseHooks().openTypedPage = [this](const auto&, long type, const std::string& id) {
            typedPages.emplace_back(type, id);
        };
    }
    void TearDown() override {
        // The router may have opened the home screen, which asks for its countdowns as it loads.
        testing::waitForHomeRequests();
        // The hooks capture this fixture, so they must be emptied before it is destroyed. That
        // happens after the wait, so late requests are finished while the fixture is still whole.
        clickRouterHooks() = {};
        baseHooks() = {};
        kit::testing::UITest::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    static std::shared_ptr<ClickIOSVO> action(const std::string& type, const std::string& data,
                                              const std::string& dataId = "") {
        return ClickIOSVO::createByType(type, data, dataId);
    }
    // Sends an action that belongs to no module, so no module rules apply. The fifth argument is 1
    // here and 0 in routeModule.
    void route(const std::shared_ptr<ClickIOSVO>& vo) {
        CanBeConfigureTool::addTapToView(nullptr, GetClickEventsDicTool::getClickEvents(), nullptr, vo, 1,
                                         father);
        kit::testing::advance(1);
    }
    // Leaves the action argument null, so the router has to take the action from the module's
    // clickIos after the module's rules have let the tap through.
    void routeModule(const std::shared_ptr<ModuleVO>& module) {
        CanBeConfigureTool::addTapToView(nullptr, GetClickEventsDicTool::getClickEvents(), module, nullptr, 0,
                                         father);
        kit::testing::advance(1);
    }
    // The class name of the pushed screen, or of the root of the presented one; "" for none.
    std::string opened() const {
        // A pushed screen wins over a presented one, so a screen left from an earlier route would
        // be reported in place of the new one. The tests therefore return to the root after a
        // route that opens something.
        if (stack->viewControllers().size() > 1) {
            return stack->topViewController()->className();
        }
        // Presented screens are expected inside a navigation controller, whose first screen is the
        // one named. A screen presented bare would give "".
        if (auto presented =
                std::dynamic_pointer_cast<kit::NavigationController>(stack->presentedViewController())) {
            return presented->viewControllers().front()->className();
        }
        return "";
    }
    // Looks in the same order as opened(), so both speak of the same screen. It gives null where
    // opened() gives "".
    kit::ViewControllerPtr openedScreen() const {
        if (stack->viewControllers().size() > 1) {
            return stack->topViewController();
        }
        auto presented =
            std::dynamic_pointer_cast<kit::NavigationController>(stack->presentedViewController());
        return presented ? presented->viewControllers().front() : nullptr;
    }

    std::shared_ptr<BSViewController> father;
    std::shared_ptr<BSNavigationController> stack;
    std::vector<std::string> localPages;
    // Data and kind of each tap target, in the order the router opened them.
    std::vector<std::pair<std::string, long>> tapTargets;
    // Type and id of each typed page. The id is empty where the route passes none.
    std::vector<std::pair<long, std::string>> typedPages;
};

// What one event code should lead to. The fields presented, hidesBottomBar and attachKey are
// compared only if a screen opened, so their values mean nothing in a row whose screen is "".
struct RouteCase {
    const char* code;
    const char* screen; // pushed or presented; "" none
    bool presented;
    bool hidesBottomBar;
    const char* attachKey; // "" none
    kit::Value attachValue;
    const char* localPage; // "" none
    long webType;          // 0 none
};

TEST_F(ClickRouterTest, EveryEventCodeOpensWhatTheTableSays) {
    // The level is stored as text, while the row for 109 expects the integer 3 under
    // schoolOrgUserType, so that row also covers the conversion.
    defaults().setObject(kit::Value("3"), "userLevel");
    // The same id, 77, goes with each code, and shows up just where the route uses it: as idNumber
    // for 202001, 203001 and 205002, and as the page id for 201001. Rows with no target at all,
    // such as 105 or the empty code, check that the tap is ignored quietly.
    const std::vector<RouteCase> cases = {
        {"100", "", false, false, "", {}, "notice.html", 0},
        {"101", "CulumScheduleViewController", false, true, "", {}, "", 0},
        {"102", "ScoreMainViewController", false, true, "", {}, "", 0},
        {"1029999", "", false, false, "", {}, "score.html", 0},
        {"103", "", false, false, "", {}, "address.html", 0},
        {"104", "", false, false, "", {}, "classRoom.html", 0},
        {"105", "", false, false, "", {}, "", 0},
        {"106", "", false, false, "", {}, "", 0},
        {"107", "UserTimeCon", false, true, "", {}, "", 0},
        {"109", "SchoolOrgController", false, true, "schoolOrgUserType", kit::Value(std::int64_t{3}), "", 0},
        {"201", "", false, false, "", {}, "", 0},
        {"201001", "", false, false, "", {}, "", 5},
        {"202", "MarketMainCon", false, true, "", {}, "", 0},
        {"202001", "MarketDetailCon", false, true, "idNumber", kit::Value("77"), "", 0},
        {"202002", "MarketMyCon", false, true, "type", kit::Value(std::int64_t{0}), "", 0},
        {"203", "FindLostMainCon", false, true, "", {}, "", 0},
        {"203001", "FindLostDetailCon", false, true, "idNumber", kit::Value("77"), "", 0},
        {"203002", "FindLostMyCon", false, true, "type", kit::Value(std::int64_t{0}), "", 0},
        {"205001", "CollectController", false, true, "isShowTabBar", kit::Value(false), "", 0},
        {"205002", "CircleDetailViewController", false, true, "idNumber", kit::Value("77"), "", 0},
        {"301", "", false, false, "", {}, "userIndex.html", 0},
        {"302", "", false, false, "", {}, "", 0},
        {"303", "", false, false, "", {}, "", 0},
        {"304", "", false, false, "", {}, "", 0},
        {"305", "", false, false, "", {}, "", 0},
        {"403001", "", false, false, "", {}, "", 0},
        {"306", "", false, false, "", {}, "BindEdu.html", 0},
        {"401", "SetNewsCon", true, false, "", {}, "", 0},
        {"402", "BlackNameCon", true, true, "", {}, "", 0},
        {"403", "", false, false, "", {}, "about.html", 0},
        {"rank", "", false, false, "", {}, "", 8},
        {"aboutUs", "", false, false, "", {}, "", 9},
        {"renZheng", "", false, false, "", {}, "", 10},
        {"modifyRenZheng", "", false, false, "", {}, "", 11},
        {"yonghuxieyi", "", false, false, "", {}, "", 12},
        {"singlePresonage", "", false, false, "", {}, "", 13},
        {"teacherPresonage", "", false, false, "", {}, "", 14},
        {"teacherAuthenPresonage", "", false, false, "", {}, "", 15},
        {"999", "", false, false, "", {}, "", 0},
        {"", "", false, false, "", {}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The hooks append, so both lists are emptied to hold the pages of this row alone.
        localPages.clear();
        typedPages.clear();
        route(action("in", c.code, "77"));
        EXPECT_EQ(opened(), c.screen);
        if (auto screen = openedScreen()) {
            EXPECT_EQ(stack->presentedViewController() != nullptr, c.presented);
            EXPECT_EQ(screen->hidesBottomBarWhenPushed, c.hidesBottomBar);
            if (*c.attachKey) {
                EXPECT_TRUE(screen->attached(c.attachKey).isEqual(c.attachValue)) << c.attachKey;
            }
        }
        // Compares the whole list, so a page opened twice fails as well as a wrong or unexpected
        // one.
        EXPECT_EQ(localPages,
                  *c.localPage ? std::vector<std::string>{c.localPage} : std::vector<std::string>{});
        if (c.webType) {
            ASSERT_EQ(typedPages.size(), 1u);
            EXPECT_EQ(typedPages[0].first, c.webType);
            // Of the types in the table, 5 alone carries the id of the tap. The others must pass
            // an empty one even though the action had 77.
            EXPECT_EQ(typedPages[0].second, c.webType == 5 ? "77" : "");
        } else {
            EXPECT_TRUE(typedPages.empty());
        }
        // A row may have presented its screen or pushed it, so both are undone. Otherwise the next
        // row would find this one's screen through opened().
        if (stack->presentedViewController()) {
            stack->dismissViewController(false);
        }
        stack->popToRootViewController(false);
        kit::testing::advance(1);
    }
}

TEST_F(ClickRouterTest, EveryRowOfTheTableIsInTheDictionary) {
    const auto table = GetClickEventsDicTool::getClickEvents();
    // Two rows with the same code would share one dictionary entry, so the count would fall below
    // the number of rows.
    EXPECT_EQ(table.count(), clickEventRows().size());
    // The count equals the 38 codes tried above, without 999 and the empty code, plus 102001 and
    // 102002, which have their own test below. A new row has to be counted here and given a case.
    EXPECT_EQ(clickEventRows().size(), 40u);
}

// A stored result leads to the detail screen and a missing one to the query screen. The query type
// is written in both cases, 1 for 102001 and 2 for 102002.
TEST_F(ClickRouterTest, StoredQueryResultPicksTheResultScreenAndSetsTheQueryType) {
    struct Case {
        const char* code;
        const char* storedKey;
        bool stored;
        const char* screen;
        const char* queryType;
    };
    const std::vector<Case> cases = {
        {"102001", "kQuerryCET4", true, "EnglishDetailViewController", "1"},
        {"102001", "kQuerryCET4", false, "EnglishViewController", "1"},
        {"102002", "kQuerryComputer", true, "ComputerDetailCon", "2"},
        {"102002", "kQuerryComputer", false, "ComputerViewController", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.stored ? " stored" : " none"));
        // The stored value is set or removed explicitly because the defaults keep it from one case
        // to the next.
        if (c.stored) {
            defaults().setObject(kit::Value("result"), c.storedKey);
        } else {
            defaults().removeObjectForKey(c.storedKey);
        }
        // Two cases in a row expect the same type, so the old value is removed to prove that this
        // route wrote it.
        defaults().removeObjectForKey("queryType");
        route(action("in", c.code));
        EXPECT_EQ(opened(), c.screen);
        // These screens keep the bottom bar, unlike the pushed screens in the event table test.
        EXPECT_FALSE(stack->topViewController()->hidesBottomBarWhenPushed);
        EXPECT_EQ(defaults().stringForKey("queryType"), c.queryType);
        stack->popToRootViewController(false);
        kit::testing::advance(1);
    }
}

TEST_F(ClickRouterTest, TapActionKinds) {
    route(action("out", "http://pages.example/a.html"));
    route(action("out", "https://pages.example/a.html"));
    route(action("out", "html5/notice.html"));
    route(action("outtitle", "http://pages.example/t.html"));
    route(action("unknown", "http://pages.example/t.html"));
    route(std::make_shared<ClickIOSVO>());
    route(nullptr);
    // Seven taps leave four records. For "out", the http address gets kind 0, while the https
    // address and the relative path get 2; "outtitle" gets 7. The unknown type, the empty action
    // and the null one must leave nothing.
    const std::vector<std::pair<std::string, long>> expected = {{"http://pages.example/a.html", 0},
                                                                {"https://pages.example/a.html", 2},
                                                                {"html5/notice.html", 2},
                                                                {"http://pages.example/t.html", 7}};
    EXPECT_EQ(tapTargets, expected);

    route(action("browser", "http://pages.example/搜索 a"));
    // Stops the test if no address was opened, because back() on an empty list is undefined.
    ASSERT_FALSE(kit::Application::shared().openedURLs().empty());
    // The address is percent-encoded as UTF-8 before it is opened: 搜 becomes %E6%90%9C, 索 becomes
    // %E7%B4%A2 and the space %20, while the scheme and slashes stay as they are.
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "http://pages.example/%E6%90%9C%E7%B4%A2%20a");
}

// The first three values describe the user and go into the defaults; the next four are the
// module's rules. An unset user value is removed from the defaults, and an unset rule stays empty
// on the module.
struct ModuleCase {
    const char* what;
    std::optional<std::string> tel;
    std::optional<std::string> userType;
    std::optional<std::string> authedUser;
    // The pattern has to cover the whole phone number: for 13800000001, "1380.*" lets the tap
    // through and "138" refuses it. A missing number or a pattern that does not compile refuses
    // too.
    std::optional<std::string> regular;
    // Shown when the pattern refuses. Without it the toast falls back to gates::kNoAccess.
    std::optional<std::string> message;
    // A comma-separated list of the user types let in: "2,3" admits 3 and refuses 1. A user
    // without a type is refused with gates::kNoAccess.
    std::optional<std::string> identity;
    // Both "1" and "YES" switch the gate on, and "0" leaves it off. With the gate on, the user's
    // own authed value decides: "1" passes and "0" is refused.
    std::optional<std::string> authed;
    bool opens;
    const char* toast; // "" none
};

TEST_F(ClickRouterTest, ModuleRulesRunInOrderAndTheFirstRefusalEndsTheTap) {
    const std::vector<ModuleCase> cases = {
        {"no rules", std::nullopt, "2", "0", std::nullopt, std::nullopt, std::nullopt, "0", true, ""},
        {"pattern, no phone", std::nullopt, "2", "1", "^1[0-9]{10}$", "本校手机号才能使用", std::nullopt, "0",
         false, "本校手机号才能使用"},
        {"pattern, no phone, no message", std::nullopt, "2", "1", "^1[0-9]{10}$", std::nullopt, std::nullopt,
         "0", false, gates::kNoAccess},
        {"pattern matches", "13800000001", "2", "1", "1380.*", "x", std::nullopt, "0", true, ""},
        {"pattern matches a part only", "13800000001", "2", "1", "138", "只限", std::nullopt, "0", false,
         "只限"},
        {"pattern does not compile", "13800000001", "2", "1", "([", "坏规则", std::nullopt, "0", false,
         "坏规则"},
        {"pattern that backtracks for ever", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "2", "1",
         "(a+)+$", "超时", std::nullopt, "0", false, "超时"},
        {"identity refuses a teacher", "13800000001", "1", "1", std::nullopt, std::nullopt, "2,3", "0", false,
         gates::kTeacherLater},
        {"identity lets a graduate in", "13800000001", "3", "1", std::nullopt, std::nullopt, "2,3", "0", true,
         ""},
        {"identity without a user type", "13800000001", std::nullopt, "1", std::nullopt, std::nullopt, "2",
         "0", false, gates::kNoAccess},
        {"authed 1 runs the gate", "13800000001", "1", "0", std::nullopt, std::nullopt, std::nullopt, "1",
         false, gates::kTeacherLater},
        {"authed 1, authed user", "13800000001", "1", "1", std::nullopt, std::nullopt, std::nullopt, "1",
         true, ""},
        {"authed yes text", "13800000001", "1", "0", std::nullopt, std::nullopt, std::nullopt, "YES", false,
         gates::kTeacherLater},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The history is emptied for each case, so the count below covers this tap alone.
        kit::ToastCenter::resetDefaultCenter();
        auto set = [](const std::optional<std::string>& value, const char* key) {
            if (value) {
                defaults().setObject(kit::Value(*value), key);
            } else {
                defaults().removeObjectForKey(key);
            }
        };
        set(c.tel, "tel");
        set(c.userType, "userType");
        set(c.authedUser, "authed");
        auto module = std::make_shared<ModuleVO>();
        module->regular = c.regular;
        module->message = c.message;
        module->identity = c.identity;
        module->authed = c.authed;
        // The action is the same in all cases and opens MarketMainCon by the event table, so the
        // rules alone decide the outcome.
        module->clickIos = action("in", "202");
        routeModule(module);
        EXPECT_EQ(opened(), c.opens ? "MarketMainCon" : "");
        const auto& history = kit::ToastCenter::defaultCenter().history();
        if (*c.toast) {
            // One toast exactly: a refusal ends the tap, so a later rule must not add its own
            // message.
            ASSERT_EQ(history.size(), 1u);
            EXPECT_EQ(history[0], c.toast);
        } else {
            EXPECT_TRUE(history.empty());
        }
        stack->popToRootViewController(false);
        kit::testing::advance(1);
    }
}

// Covers a module whose clickIos is unset and a tap with neither module nor action. Both must
// return without opening a screen or a tap target.
TEST_F(ClickRouterTest, ModuleWithoutATapActionOpensNothing) {
    defaults().removeObjectForKey("userType");
    routeModule(std::make_shared<ModuleVO>());
    routeModule(nullptr);
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(tapTargets.empty());
}

} // namespace
} // namespace pellak
