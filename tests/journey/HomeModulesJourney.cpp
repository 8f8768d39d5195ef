// After a login with a seeded student, the home screen shows the seeded school's modules with
// their pictures, and a tap on each opens what the click router's table says: the screen of its
// event code, or the page of the local page package. Every screen passed is saved as a PNG under
// the build folder.

#include "JourneyFixture.h"

#include "Entity/ModuleVO.h"
#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/CanBeConfigureTool.h"
#include "app/KLTileView.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Window.h"
#include "web/WebScreens.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

class HomeModulesJourney : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        resetShellState();
        MyMBProgressHUD::reset();
        kit::PushService::shared().autoAnswer = false;
        delegate = assembleApp();
    }
    void TearDown() override {
        settle();
        settleRequests();
        home = nullptr;
        MyMBProgressHUD::reset();
        resetShellState();
        kit::testing::StandInTest::TearDown();
    }
    // Waits for the home screen's own requests.
    void settle() {
        if (!home) {
            return;
        }
        auto queue = HTTP::httpOperationQueue(*home);
        EXPECT_TRUE(kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20));
        kit::testing::runUntilIdle();
    }
    bool save(const std::string& step) { return saveScreen(step); }
    // The screen a tap on the module is to open, as the router's table names it.
    static std::string expectedScreen(const ModuleVO& module) {
        const auto& action = *module.clickIos;
        // A titled server page. (The activities module's native lists need the version a launch
        // stores, which this journey does not run.)
        if (action.type == "outtitle") {
            return "VornWebViewController";
        }
        if (action.type == "in") {
            for (const auto& row : clickEventRows()) {
                if (action.data == row.code) {
                    return row.opens;
                }
            }
            return "";
        }
        // "out" to a page of the local page package, named as folder/file; a bare file name
        // names no page and opens nothing.
        const std::string path = action.data.value_or("");
        if (path.find('/') == std::string::npos) {
            return "";
        }
        return path.ends_with("/address.html") ? "AddresslistMainController" : "WebViewCon";
    }
    // The class name of what opened over the home screen: pushed on its stack, else presented.
    std::string opened() const {
        auto stack = home->navigationController();
        if (stack && stack->viewControllers().size() > 1) {
            return stack->topViewController()->className();
        }
        auto presented = home->presentedViewController();
        if (auto inner = std::dynamic_pointer_cast<kit::NavigationController>(presented)) {
            return inner->viewControllers().empty() ? "" : inner->viewControllers().front()->className();
        }
        return presented ? presented->className() : "";
    }

    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<AppMainController> home;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
};

TEST_F(HomeModulesJourney, TheSeededModulesShowAndEachTapGoesWhereTheRouterSays) {
    kit::UserDefaults::standard().setBool(true, "isFirst");
    bool loggedIn = false;
    PortAPI::login(
        *sender, std::string("13800000001"), std::string("xuesheng123"), [&] { loggedIn = true; },
        [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
    ASSERT_TRUE(kit::testing::runUntil([&] { return loggedIn; }, 20));
    auto window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setRootViewController(makeScreen("MainTabViewController"));
    kit::testing::runUntilIdle();
    auto tabs = MainTabViewController::getMain();
    ASSERT_TRUE(tabs);
    auto stack = std::dynamic_pointer_cast<kit::NavigationController>(tabs->_tabC->selectedViewController());
    ASSERT_TRUE(stack);
    home = std::dynamic_pointer_cast<AppMainController>(stack->topViewController());
    ASSERT_TRUE(home);
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
    settle();
    settle();

    // The seeded school lists nine home modules, in this order.
    const std::vector<std::string> names = {"校园通知", "课程表", "成绩查询",   "社团组织", "二手市场",
                                            "失物招领", "倒计时", "班级通讯录", "校园活动"};
    ASSERT_EQ(home->contentArray.size(), names.size());
    const auto& cells = home->tileView()->cells;
    ASSERT_EQ(cells.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(home->contentArray[i]->name, names[i]);
        EXPECT_EQ(cells[i]->titleButton->titleForState(kit::ControlStateNormal), names[i]);
    }
    // Their pictures arrive from the picture server.
    EXPECT_TRUE(kit::testing::runUntil(
        [&] {
            for (const auto& cell : cells) {
                if (!cell->imageButton->imageForState(kit::ControlStateNormal)) {
                    return false;
                }
            }
            return true;
        },
        20));
    // The guide run ended and took the progress indicator down.
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_TRUE(save("10-home-modules"));

    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto module = home->contentArray[i];
        const std::string expected = expectedScreen(*module);
        SCOPED_TRACE(*module->name + " -> " + expected);
        tabs->_tabC->setSelectedIndex(0);
        kit::testing::runUntilIdle();
        ASSERT_TRUE(kit::testing::tap(cells[i]->tapView));
        kit::testing::advance(1);
        EXPECT_EQ(opened(), expected);
        EXPECT_TRUE(save("11-module-" + std::to_string(i) + "-" + (expected.empty() ? "nothing" : expected)));
        if (home->presentedViewController()) {
            home->dismissViewController(false);
        }
        stack->popToRootViewController(false);
        kit::testing::advance(1);
        settle();
    }
}

} // namespace
} // namespace pellak::testing
