// The home screen against its server: the countdowns fetched at load, the version check and the
// guide run that each configuration reload starts, and the latest school notice.

#include "src/app/AppFixture.h"

#include "Entity/MessageObject.h"
#include "Entity/ModuleVO.h"
#include "Entity/SingleRemindVO.h"
#include "app/AppMainController.h"
#include "app/BSNavigationController.h"
#include "app/VersionUpdateView.h"
#include "app/VorelHoledView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "store/ConfigureServiceTool.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pellak {
namespace {

constexpr const char* kReminders = "course/remind/TGlzdA";
constexpr const char* kVersion = "main/Update";
constexpr const char* kTips = "config/Tips";

class HomeFlowsTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        MyMBProgressHUD::reset();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        defaults().setObject(kit::Value("2.1.3"), "appVersion");
        scriptServed(kReminders, R"({"error":0,"data":[]})");
    }
    void TearDown() override {
        settle();
        homeHooks() = {};
        MyMBProgressHUD::reset();
        AppTest::TearDown();
    }
    void open() {
        home = kit::create<AppMainController>();
        stack = kit::create<BSNavigationController>(home);
        window->setRootViewController(stack);
        kit::testing::runUntilIdle();
        settle();
    }
    // Waits until the home screen's requests have been answered.
    void settle() {
        if (!home) {
            return;
        }
        auto queue = HTTP::httpOperationQueue(*home);
        EXPECT_TRUE(kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20));
        kit::testing::runUntilIdle();
    }
    void reload() {
        kit::NotificationCenter::defaultCenter().post("UpdateConfigureVersionNotify");
        settle();
        settle();
    }
    std::shared_ptr<VersionUpdateView> dialog() const {
        return kit::testing::findView<VersionUpdateView>(window,
                                                         [](const VersionUpdateView&) { return true; });
    }
    std::shared_ptr<VorelHoledView> overlay() const {
        return std::dynamic_pointer_cast<VorelHoledView>(
            window->viewWithTag(AppMainController::kCoachMarksTag));
    }
    static std::string versionReply(const std::string& version) {
        return R"({"error":0,"data":{"version":")" + version +
               R"(","description":"修复\n加速","resource":"http://download.example/app"}})";
    }
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<AppMainController> home;
    std::shared_ptr<BSNavigationController> stack;
};

TEST_F(HomeFlowsTest, CountdownsFromTheServerReplaceTheStoredOnes) {
    script(kReminders,
           R"({"error":0,"data":[{"id":1,"content":"四级","time":"2025-12-20 09:00:00","label":"考"}]})");
    open();
    EXPECT_EQ(home->remindArray.size(), 1u);
    EXPECT_EQ(home->schoolDayLabel->text(), "离四级还有8天");
    EXPECT_EQ(home->lableDaojieshiContrain, 9);
    // The progress indicator stays up from the load until the guide run ends.
    EXPECT_TRUE(MyMBProgressHUD::isShow());
}

TEST_F(HomeFlowsTest, ACountdownFailureShowsWhatIsStoredAndA404ClearsIt) {
    auto remind = std::make_shared<SingleRemindVO>();
    remind->rid = "5";
    remind->content = "放假";
    remind->time = "2025-12-17";
    remind->day = "5";
    ConfigureServiceTool::createOrUpdateSingleRemindData(remind, delegate->managedObjectContext());
    script(kReminders, R"({"error":1,"msg":"服务器忙"})");
    open();
    EXPECT_EQ(home->schoolDayLabel->text(), "离放假还有5天");

    script(kReminders, R"({"error":1,"msg":"404"})");
    home->initSingleRemindData();
    settle();
    EXPECT_EQ(home->schoolDayLabel->text(), "点击添加倒计时提醒");
    EXPECT_EQ(home->lableDaojieshiContrain, 14);
}

TEST_F(HomeFlowsTest, VersionCheckDecidesBetweenTheDialogAndTheGuide) {
    struct Case {
        const char* server;
        bool dialog;
        bool later;
    };
    const std::vector<Case> cases = {
        {"2.1.5", true, true},   {"2.2.0", true, true},   {"2.3.0", true, false},
        {"2.1.3", false, false}, {"2.1.0", false, false}, {"2.1", false, false},
    };
    scriptServed(kTips, R"({"error":0,"data":[]})");
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        server.clearRequests();
        if (auto shown = dialog()) {
            shown->removeFromSuperview();
        }
        MyMBProgressHUD::show(std::nullopt);
        scriptServed(kVersion, versionReply(c.server));
        reload();
        auto shown = dialog();
        EXPECT_EQ(static_cast<bool>(shown), c.dialog);
        // Without a dialog the guide run follows at once and takes the indicator down.
        EXPECT_EQ(sent(kTips).size(), c.dialog ? 0u : 1u);
        if (!c.dialog) {
            EXPECT_FALSE(MyMBProgressHUD::isShow());
            continue;
        }
        EXPECT_EQ(static_cast<bool>(shown->laterButton), c.later);
        // The dialog waits on the user: no indicator is left up under or over it.
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        if (!c.later) {
            continue; // a forced update: nothing closes the dialog
        }
        kit::testing::tap(shown->laterButton);
        settle();
        kit::testing::advance(1);
        EXPECT_FALSE(dialog());
        EXPECT_EQ(sent(kTips).size(), 1u);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
}

TEST_F(HomeFlowsTest, AnotherReloadReplacesTheDialogOnScreen) {
    scriptServed(kTips, R"({"error":0,"data":[]})");
    scriptServed(kVersion, versionReply("2.1.5"));
    open();
    reload();
    reload();
    EXPECT_EQ(kit::testing::findViews<VersionUpdateView>(window).size(), 1u);
}

TEST_F(HomeFlowsTest, AFailedVersionCheckGoesStraightToTheGuide) {
    script(kVersion, kit::testing::ServerReply::text("down", "text/plain", 500));
    script(kTips, R"({"error":1,"message":"无"})");
    open();
    reload();
    EXPECT_FALSE(dialog());
    EXPECT_EQ(sent(kTips).size(), 1u);
    // A failed tips request takes the indicator down too.
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_FALSE(overlay());
}

TEST_F(HomeFlowsTest, TheGuideRunRemembersTheLastTipAndShowsItsSteps) {
    scriptServed(kVersion, versionReply("2.1.3"));
    scriptServed(kTips, R"({"error":0,"data":[{"id":5,"type":"1","data":"","text":"这里是你的头像"},
                                        {"id":6,"type":"2","data":"202","text":"二手市场"},
                                        {"id":7,"type":"3","data":"4","text":"消息"}]})");
    open();
    home->contentArray.clear();
    reload();
    EXPECT_EQ(sent(kTips).front().param("lastId"), "1");
    EXPECT_EQ(defaults().stringForKey(AppMainController::kGuideTipsKey), "7");
    // No tiles: the tile tip is skipped; the top-left spot and the tab remain.
    auto marks = overlay();
    ASSERT_TRUE(marks);
    ASSERT_EQ(marks->contentArray.size(), 2u);
    EXPECT_EQ(marks->contentArray[1]->rectValue, kit::Rect(192, 568 - 49, 64, 49));
    EXPECT_FALSE(MyMBProgressHUD::isShow());

    // The next reload asks only for the tips after the remembered one.
    server.clearRequests();
    scriptServed(kTips, R"({"error":0,"data":[]})");
    reload();
    EXPECT_EQ(sent(kTips).front().param("lastId"), "7");
    EXPECT_EQ(defaults().stringForKey(AppMainController::kGuideTipsKey), "7");

    // Any other screen coming on screen takes the guide away.
    stack->pushViewController(kit::create<BSViewController>(), false);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(overlay());
}

TEST_F(HomeFlowsTest, ATipForATileOffTheFirstPageIsSkippedButRemembered) {
    scriptServed(kVersion, versionReply("2.1.3"));
    scriptServed(kTips, R"({"error":0,"data":[{"id":9,"type":"2","data":"m11","text":"第二页"}]})");
    open();
    std::vector<std::shared_ptr<ModuleVO>> modules;
    home->contentArray.clear();
    for (int i = 0; i < 12; ++i) {
        auto module = std::make_shared<ModuleVO>();
        module->module_code = "m" + std::to_string(i);
        module->name = "模块";
        home->contentArray.push_back(module);
    }
    home->tileView()->reloadData();
    home->getTips();
    settle();
    EXPECT_FALSE(overlay());
    EXPECT_EQ(defaults().stringForKey(AppMainController::kGuideTipsKey), "9");
    const auto areas = home->guideAreas();
    EXPECT_GE(areas.at("m11").x(), kit::Screen::main().bounds().width());
    EXPECT_EQ(areas.at("m0"), kit::Rect(0, 150 + 64, 320.0 / 3, 320.0 / 3 - 12));
}

// ---- First-use tips over the school's tiles ---------------------------------------------------

// The tips a new device is shown, by id, each as the server sends it: two tiles (the timetable on
// the first row, the market on the second) and the fifth tab.
const std::vector<std::pair<int, std::string>> kSchoolTips = {
    {2, R"({"id":2,"type":"2","data":"101","text":"点这里查看本周课程表"})"},
    {3, R"({"id":3,"type":"2","data":"202","text":"闲置物品可以在二手市场出售"})"},
    {4, R"({"id":4,"type":"3","data":"5","text":"给重要的考试设一个倒计时吧"})"},
};
constexpr const char* kTimetableTip = "点这里查看本周课程表";
constexpr const char* kMarketTip = "闲置物品可以在二手市场出售";
constexpr const char* kCountdownTip = "给重要的考试设一个倒计时吧";

// The server's answer to a tips request: the tips after the one asked from.
std::string tipsAfter(const kit::testing::ServerRequest& request) {
    const int after = std::atoi(request.param("lastId").c_str());
    std::string list;
    for (const auto& [id, tip] : kSchoolTips) {
        if (id > after) {
            list += (list.empty() ? "" : ",") + tip;
        }
    }
    return R"({"error":0,"data":[)" + list + "]}";
}

class HomeTipsTest : public HomeFlowsTest {
protected:
    void SetUp() override {
        HomeFlowsTest::SetUp();
        ConfigureServiceTool::createOrUpdateConfigureData(
            kit::Value(std::string(
                R"({"modules":[)"
                R"({"moduleCode":"100","name":"校园通知","clickIos":{"type":"in","data":"100"}},)"
                R"({"moduleCode":"101","name":"课程表","clickIos":{"type":"in","data":"101"}},)"
                R"({"moduleCode":"102","name":"成绩查询","clickIos":{"type":"in","data":"102"}},)"
                R"({"moduleCode":"109","name":"社团组织","clickIos":{"type":"in","data":"109"}},)"
                R"({"moduleCode":"202","name":"二手市场","clickIos":{"type":"in","data":"202"}}]})")),
            delegate->managedObjectContext());
    }
    // The tips' texts drawn on the window.
    std::vector<std::string> shownTips() const {
        std::vector<std::string> shown;
        for (const auto& text : kit::testing::allTexts(window)) {
            if (text == kTimetableTip || text == kMarketTip || text == kCountdownTip) {
                shown.push_back(text);
            }
        }
        return shown;
    }
    // A tap on the dim layer, clear of every bubble, and the next bubble faded in.
    void tapTheDimLayer() {
        kit::testing::tapAt(window, kit::Point(40, 450));
        kit::testing::advance(1);
    }
    using Tips = std::vector<std::string>;
};

// A sign-in reloads the configuration twice (as the login answers and as its screen goes), and each
// reload asks for the tips. However late an answer comes, the person walks through every tip once:
// an answer coming while the second tip is up neither takes them back to the first nor hides it.
TEST_F(HomeTipsTest, TheTipsWalkOnceThoughAnAnswerComesAfterTheFirstTap) {
    // The n-th tips answer waits until n are let go.
    struct Held {
        std::mutex mutex;
        std::condition_variable changed;
        int asked = 0;
        int letGo = 0;
    };
    auto held = std::make_shared<Held>();
    auto letGo = [held](int count) {
        std::lock_guard lock(held->mutex);
        held->letGo = count;
        held->changed.notify_all();
    };
    auto asked = [held] {
        std::lock_guard lock(held->mutex);
        return held->asked;
    };
    // Whatever happens below, no answer is left waiting past the test.
    std::shared_ptr<void> letAllGo(nullptr, [letGo](void*) { letGo(1 << 20); });
    const std::string version = versionReply("2.1.3");
    server.setFallback([held, version](const kit::testing::ServerRequest& request) {
        const std::string route = keyOf(request);
        if (route == kVersion) {
            return kit::testing::ServerReply::json(version);
        }
        if (route == kReminders) {
            return kit::testing::ServerReply::json(R"({"error":0,"data":[]})");
        }
        if (route != kTips) {
            return kit::testing::ServerReply::text("not scripted", "text/plain", 404);
        }
        std::unique_lock lock(held->mutex);
        const int turn = ++held->asked;
        held->changed.wait(lock, [&] { return held->letGo >= turn; });
        return kit::testing::ServerReply::json(tipsAfter(request));
    });
    open();

    auto& center = kit::NotificationCenter::defaultCenter();
    center.post("UpdateConfigureVersionNotify");
    center.post("UpdateConfigureVersionNotify");
    ASSERT_TRUE(kit::testing::runUntil([&] { return asked() >= 1; }, 20));
    letGo(1);
    ASSERT_TRUE(kit::testing::runUntil([&] { return !shownTips().empty(); }, 20));
    kit::testing::advance(1);
    EXPECT_EQ(shownTips(), Tips{kTimetableTip});
    tapTheDimLayer();
    EXPECT_EQ(shownTips(), Tips{kMarketTip});

    // Every other answer comes now, under the second tip.
    letGo(1 << 20);
    settle();
    settle();
    kit::testing::advance(1);
    EXPECT_EQ(shownTips(), Tips{kMarketTip});
    tapTheDimLayer();
    EXPECT_EQ(shownTips(), Tips{kCountdownTip});
    tapTheDimLayer();
    EXPECT_TRUE(shownTips().empty());
    EXPECT_FALSE(overlay());
    EXPECT_EQ(defaults().stringForKey(AppMainController::kGuideTipsKey), "4");
    // Only the first ask is from the start; any later one asks after the last tip shown.
    const auto sentTips = sent(kTips);
    ASSERT_FALSE(sentTips.empty());
    EXPECT_EQ(sentTips.front().param("lastId"), "1");
    for (std::size_t i = 1; i < sentTips.size(); ++i) {
        EXPECT_EQ(sentTips[i].param("lastId"), "4");
    }
}

// A tip the server has newly when a reload asks during the walk comes after the tips still to walk.
TEST_F(HomeTipsTest, ATipThatComesDuringTheWalkFollowsIt) {
    scriptServed(kVersion, versionReply("2.1.3"));
    scriptServed(kTips,
                 R"({"error":0,"data":[)" + kSchoolTips[0].second + "," + kSchoolTips[1].second + "]}");
    open();
    reload();
    kit::testing::advance(1);
    EXPECT_EQ(shownTips(), Tips{kTimetableTip});
    tapTheDimLayer();
    EXPECT_EQ(shownTips(), Tips{kMarketTip});

    scriptServed(kTips, R"({"error":0,"data":[)" + kSchoolTips[2].second + "]}");
    reload();
    kit::testing::advance(1);
    EXPECT_EQ(sent(kTips).back().param("lastId"), "3");
    EXPECT_EQ(shownTips(), Tips{kMarketTip});
    tapTheDimLayer();
    EXPECT_EQ(shownTips(), Tips{kCountdownTip});
    tapTheDimLayer();
    EXPECT_FALSE(overlay());
    EXPECT_EQ(defaults().stringForKey(AppMainController::kGuideTipsKey), "4");
}

// ---- Latest notice -----------------------------------------------------------------------------

std::shared_ptr<MessageObject> notice(const std::string& id, const std::string& title, bool seen = false) {
    auto message = std::make_shared<MessageObject>();
    message->messageId = id;
    message->title = title;
    message->isSeeMessage = seen;
    message->headType = 2;
    return message;
}

TEST_F(HomeFlowsTest, TheLatestNoticeShowsAndOpensItsPageMarkingItRead) {
    std::vector<std::string> marked;
    auto stored = notice("n1", "停水通知");
    homeHooks().selectLastNotification = [&](const std::string& user) {
        return user == "42" ? stored : nullptr;
    };
    homeHooks().selectMessage = [&](const std::string& id) { return id == "n1" ? stored : nullptr; };
    homeHooks().updateSchoolMessages = [&](std::int64_t type, const std::string& id) {
        EXPECT_EQ(type, 2);
        marked.push_back(id);
    };
    defaults().setObject(kit::Value("42"), "userIdNumber");
    defaults().setInteger(1, "noSeeSchoolMessage");
    int toolbarPosts = 0;
    kit::NotificationCenter::defaultCenter().addObserver("UpdateToolBarImageNotification", nullptr,
                                                         [&](const kit::Notification&) { ++toolbarPosts; });
    open();
    EXPECT_FALSE(home->noticationButton->isHidden());
    EXPECT_EQ(home->noticationButton->titleForState(kit::ControlStateNormal), "最新通知:停水通知");
    MyMBProgressHUD::hidden(); // as the guide run ends

    kit::testing::tap(home->noticationButton);
    kit::testing::advance(1);
    EXPECT_EQ(marked, std::vector<std::string>{"n1"});
    EXPECT_EQ(defaults().integerForKey("noSeeSchoolMessage"), 0);
    EXPECT_EQ(toolbarPosts, 1);
    EXPECT_EQ(stack->topViewController()->className(), "WebViewCon");
    EXPECT_EQ(stack->topViewController()->attached("noticeId").description(), "n1");
    EXPECT_EQ(stack->topViewController()->attached("webUrl").integerValue(), 13);

    // Read already: the page opens, the count stays, never below 0.
    stack->popToRootViewController(false);
    kit::testing::runUntilIdle();
    kit::testing::tap(home->noticationButton);
    kit::testing::advance(1);
    EXPECT_EQ(marked.size(), 1u);
    EXPECT_EQ(defaults().integerForKey("noSeeSchoolMessage"), 0);
}

TEST_F(HomeFlowsTest, NoNoticeHidesTheButtonAndAPushedOneShowsWithTheBadge) {
    open();
    EXPECT_TRUE(home->noticationButton->isHidden());
    auto module = std::make_shared<ModuleVO>();
    module->module_code = "100";
    module->name = "通知";
    home->contentArray = {module};
    home->tileView()->reloadData();
    defaults().setInteger(4, "noSeeSchoolMessage");
    // Appearing again does not observe twice: one push, one update.
    home->setNoticationValue();
    kit::Dictionary info;
    info.set("receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(notice("n2", "放假"))));
    kit::NotificationCenter::defaultCenter().post("UpdateNoticationChangeNotification", nullptr,
                                                  kit::Value(info));
    EXPECT_FALSE(home->noticationButton->isHidden());
    EXPECT_EQ(home->noticationButton->titleForState(kit::ControlStateNormal), "最新通知:放假");
    EXPECT_EQ(home->myMessage->messageId, "n2");
    const auto& badge = home->tileView()->cells[0]->schoolNumberLable;
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "4");

    defaults().setInteger(0, "noSeeSchoolMessage");
    kit::NotificationCenter::defaultCenter().post("UpdateNoticationChangeNotification");
    EXPECT_TRUE(badge->isHidden());

    // A notice that arrives before its count is raised shows no "0"; the badge follows the count
    // when it is counted again.
    kit::NotificationCenter::defaultCenter().post("UpdateNoticationChangeNotification", nullptr,
                                                  kit::Value(info));
    EXPECT_TRUE(badge->isHidden());
    defaults().setInteger(1, "noSeeSchoolMessage");
    kit::NotificationCenter::defaultCenter().post("UpdateToolBarImageNotification");
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "1");
}

// A pull hands notices on in the server's order: one older than the notice shown, arriving after
// it, leaves the banner on the newest.
TEST_F(HomeFlowsTest, ANoticeArrivingAfterANewerOneLeavesTheBannerOnTheNewer) {
    std::vector<std::shared_ptr<MessageObject>> stored;
    homeHooks().selectLastNotification = [&](const std::string&) -> std::shared_ptr<MessageObject> {
        std::shared_ptr<MessageObject> newest;
        for (const auto& message : stored) {
            if (!newest || message->messageTime > newest->messageTime) {
                newest = message;
            }
        }
        return newest;
    };
    defaults().setObject(kit::Value("42"), "userIdNumber");
    open();
    auto arrives = [&](const std::shared_ptr<MessageObject>& message, const std::string& time) {
        message->messageTime = time;
        stored.push_back(message);
        kit::Dictionary info;
        info.set("receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(message)));
        kit::NotificationCenter::defaultCenter().post("UpdateNoticationChangeNotification", nullptr,
                                                      kit::Value(info));
    };
    arrives(notice("n21", "寒假离校安全提醒"), "2026-12-12 08:30:00");
    arrives(notice("n1", "期末考试安排通知"), "2026-12-10 08:00:00");
    EXPECT_EQ(home->noticationButton->titleForState(kit::ControlStateNormal), "最新通知:寒假离校安全提醒");
    EXPECT_EQ(home->myMessage->messageId, "n21");
    // A newer one arriving is named at once.
    arrives(notice("n22", "停水通知"), "2026-12-13 07:00:00");
    EXPECT_EQ(home->noticationButton->titleForState(kit::ControlStateNormal), "最新通知:停水通知");
}

TEST_F(HomeFlowsTest, TheNoticeButtonOfflineOpensNothing) {
    homeHooks().selectLastNotification = [](const std::string&) { return notice("n1", "停水"); };
    defaults().setObject(kit::Value("42"), "userIdNumber");
    baseHooks().isReachable = [] { return false; };
    open();
    MyMBProgressHUD::hidden(); // as the guide run ends
    kit::testing::tap(home->noticationButton);
    kit::testing::advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(kit::testing::lastToast(), BSViewController::kNoNetwork);
    baseHooks().isReachable = nullptr;
}

} // namespace
} // namespace pellak
