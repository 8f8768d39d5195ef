/*
 * Checks a screen that embeds a web screen as its child. The test makes it by name through the
 * screen registry, shows it, then drops its own references to see that the child goes with it.
 */
#include "WebScreenFixture.h"
#include "kit/ui/ScreenRegistry.h"
#include "web/VornWebViewController.h"
#include "web/WebScreens.h"
#include "web/WebTwoController.h"

#include <gtest/gtest.h>

using namespace pellak;
using namespace webtest;

namespace {

using WebTwoControllerTest = WebScreenTest;

TEST_F(WebTwoControllerTest, ShowsTheSchoolOverviewPageInsideItsOwnView) {
    EXPECT_EQ(WebTwoController::testPageAddress(), "http://pages.own.example:83/about.html");
    kit::ScriptedPage page;
    // Differs from the fixed title on purpose, so a screen that took over the page's title would
    // fail below.
    page.title = "page title";
    kit::HeadlessWebEngine::setPage(WebTwoController::testPageAddress(), page);
    // Has to run before make, which looks the class up by name.
    registerWebScreens();
    auto screen =
        std::dynamic_pointer_cast<WebTwoController>(kit::ScreenRegistry::shared().make("WebTwoController"));
    ASSERT_TRUE(screen);
    // The child does not exist until the screen is shown.
    EXPECT_FALSE(screen->webScreen());
    show(screen);

    auto web = screen->webScreen();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->view()->superview(), screen->view());
    EXPECT_EQ(web->parentViewController(), screen);
    EXPECT_TRUE(web->hidesBottomBarWhenPushed);
    EXPECT_TRUE(web->isShowMyTitle);
    EXPECT_EQ(web->title(), WebTwoController::kTitle);
    // The page loaded once the screen appeared, and the fixed title stays.
    EXPECT_EQ(web->webView()->request(), WebTwoController::testPageAddress());
    EXPECT_EQ(web->title(), "学校概况");

    // The embedded screen lives as long as the screen that shows it.
    std::weak_ptr<VornWebViewController> weak = web;
    // The test's own strong references must go too, or they would keep the child alive.
    web.reset();
    navigation->popViewController(false);
    kit::testing::runUntilIdle();
    screen.reset();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_FALSE(weak.lock());
}

} // namespace
