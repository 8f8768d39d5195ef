// The first launch as a person goes through it, against the stand-in servers: the guide pages,
// the login screen, a login with a seeded account through the API client (as the login screen
// sends it), then the tab bar with each tab's root screen. Every screen passed is saved as a PNG under the
// build folder, for people to look at; the checks are on the view tree and on the requests the server
// received.

#include "JourneyFixture.h"

#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/MainTabViewController.h"
#include "app/VersionUpdateView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"

#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

// The lines of the stand-in's log that name a route.
std::vector<std::string> linesOf(const std::vector<std::string>& log, const std::string& route) {
    std::vector<std::string> out;
    for (const auto& line : log) {
        if (line.find(" " + route + " ") != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

class FirstLaunchJourney : public JourneyTest {
protected:
    void launch() {
        kit::Application::shared().launch();
        kit::testing::runUntilIdle();
    }
    bool save(const std::string& step) { return saveScreen(step); }
};

TEST_F(FirstLaunchJourney, GuideLoginAndEveryTab) {
    launch();
    kit::Application::shared().becomeActive();

    // The guide pages.
    EXPECT_EQ(rootScreenName(), "AdverController");
    EXPECT_TRUE(save("01-guide-page-1"));
    auto scroll = kit::testing::findView<kit::ScrollView>(kit::testing::keyWindow());
    ASSERT_TRUE(scroll);
    auto firstPicture = kit::testing::findView<kit::Button>(
        scroll, [](const kit::Button& b) { return b.tag == 0 && b.frame().width() > 300; });
    ASSERT_TRUE(kit::testing::tap(firstPicture));
    kit::testing::advance(1);
    EXPECT_EQ(scroll->contentOffset().x, kit::Screen::main().bounds().width());
    EXPECT_TRUE(save("02-guide-page-2"));
    auto skips = kit::testing::findViews<kit::Button>(scroll, [](const kit::Button& b) {
        return b.frame() == kit::Rect(kit::Screen::main().bounds().width() - 74, 25, 60, 60);
    });
    ASSERT_EQ(skips.size(), 3u);
    ASSERT_TRUE(kit::testing::tap(skips[1]));
    kit::testing::advance(1);

    // The login screen.
    EXPECT_EQ(rootScreenName(), "LoginCon");
    EXPECT_TRUE(save("03-login"));
    EXPECT_TRUE(linesOf(standInLog(), "user/identification/login").empty());

    // The launch's requests are answered first: the session cookie among them, without which the
    // login is refused once and sent again.
    settleRequests();

    // The login with a seeded student, as the login screen sends it and what it does on success.
    bool loggedIn = false;
    PortAPI::login(
        *sender, std::string("13800000001"), std::string("xuesheng123"), [&] { loggedIn = true; },
        [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
    ASSERT_TRUE(kit::testing::runUntil([&] { return loggedIn; }, 20));
    EXPECT_EQ(defaults().stringForKey("userIdNumber"), "1");
    EXPECT_EQ(defaults().stringForKey("tel"), "13800000001");
    kit::testing::keyWindow()->setRootViewController(makeScreen("MainTabViewController"));
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
    kit::testing::runUntilIdle();
    // The stand-in offers a newer version: the home screen's dialog is put off for later.
    settleRequests();
    auto update = kit::testing::findView<VersionUpdateView>(kit::testing::keyWindow());
    ASSERT_TRUE(update);
    ASSERT_TRUE(update->laterButton);
    ASSERT_TRUE(kit::testing::tap(update->laterButton));
    kit::testing::advance(1);
    settleRequests();

    // The tab bar, each tab's root made and shown.
    EXPECT_EQ(rootScreenName(), "MainTabViewController");
    auto tabs = MainTabViewController::getMain();
    ASSERT_TRUE(tabs);
    const char* roots[] = {"AppMainController", "VornWebViewController", "AlumniCircleController",
                           "MessageMainController", "NewSingleCenterCon"};
    const auto items = tabs->_tabC->tabBar()->items();
    ASSERT_EQ(items.size(), 5u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(roots[i]);
        ASSERT_TRUE(kit::testing::tap(tabs->_tabC->tabBar()->itemViews()[i]));
        EXPECT_EQ(tabs->_tabC->selectedIndex(), static_cast<long>(i));
        auto stack =
            std::dynamic_pointer_cast<kit::NavigationController>(tabs->_tabC->selectedViewController());
        ASSERT_TRUE(stack);
        auto top = stack->topViewController();
        ASSERT_TRUE(top);
        EXPECT_EQ(top->className(), roots[i]);
        if (i == 0) {
            // The home tab is the home screen itself.
            EXPECT_TRUE(std::dynamic_pointer_cast<AppMainController>(top));
        }
        // The circle is not built yet: its tab says so.
        const bool waiting = i == 2;
        EXPECT_EQ(std::dynamic_pointer_cast<PlaceholderScreen>(top) != nullptr, waiting);
        if (waiting) {
            EXPECT_TRUE(kit::testing::findLabel(top->view(), PlaceholderScreen::placeholderText(roots[i])));
        }
        EXPECT_TRUE(save("04-tab-" + std::to_string(i) + "-" + roots[i]));
    }

    // What reached the servers: one login, accepted; the splash advert asked for.
    const auto logins = linesOf(standInLog(), "user/identification/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].find("error=0"), std::string::npos) << logins[0];
    EXPECT_FALSE(linesOf(standInLog(), "config/advert").empty());
    settleRequests();

    // The next launch remembers the account and opens on the tab bar at once.
    kit::Application::reset();
    resetShellState();
    delegate = assembleApp();
    launch();
    EXPECT_EQ(rootScreenName(), "MainTabViewController");
    EXPECT_TRUE(save("05-second-launch"));
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return linesOf(standInLog(), "user/identification/login").size() == 2; }, 20));
    settleRequests();
    EXPECT_EQ(rootScreenName(), "MainTabViewController");
}

} // namespace
} // namespace pellak::testing
