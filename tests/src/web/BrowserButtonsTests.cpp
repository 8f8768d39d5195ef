/*
 * Drives the browser screen's back, forward, reload/stop and action buttons, its bars and its
 * loading bar on the headless engine. Tests of the button row mostly start from loaded(), which
 * makes the view without showing it, because the first appearance releases the buttons; tests of
 * appearance, bars and presentation push the screen with show(). Navigation comes from the engine
 * or from a tap, and runUntilIdle lets the load finish before the history, icons or bars are read.
 * Checks made before that call look at a load still under way.
 */
#include "WebScreenFixture.h"
#include "kit/foundation/Device.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Toolbar.h"
#include "web/VornWebViewController.h"

#include <gtest/gtest.h>

using namespace pellak;
using namespace webtest;

namespace {

class BrowserButtonsTest : public WebScreenTest {
protected:
    static constexpr const char* kSecondPage = "http://pages.own.example:83/second.html";

    // Both pages are set again before each test, so a page that a test replaced, such as the
    // endless second page of the reload test, is ordinary again for the next one.
    void SetUp() override {
        WebScreenTest::SetUp();
        kit::HeadlessWebEngine::setPage(kOwnPage, {});
        kit::HeadlessWebEngine::setPage(kSecondPage, {});
    }
    // A screen whose view is made but that has not appeared: its buttons are still there.
    std::shared_ptr<VornWebViewController> loaded() {
        auto screen = VornWebViewController::initWithURL(kOwnPage);
        screen->loadViewIfNeeded();
        return screen;
    }
    // The container the toolbar items hold (flexible space, container, flexible space).
    static std::shared_ptr<kit::View> toolbarContainer(const std::shared_ptr<VornWebViewController>& screen) {
        const auto& items = screen->toolbarItems();
        // The size is tested first, so the indexing never runs past a shorter list. Any other
        // layout gives nullptr, including the empty toolbar of a tablet; callers assert the result
        // before using it.
        if (items.size() != 3 || !items[0]->isSpace() || !items[2]->isSpace()) {
            return nullptr;
        }
        return items[1]->customView();
    }
    // Gives back first, then forward. The buttons must exist: after the first appearance they are
    // null until setNavigationButtonsHidden(false) makes them anew.
    static std::pair<bool, bool> enabled(const std::shared_ptr<VornWebViewController>& screen) {
        return {screen->backButton->isEnabled(), screen->forwardButton->isEnabled()};
    }
};

TEST_F(BrowserButtonsTest, ButtonsSitInOneContainerOnThePhoneToolbar) {
    auto screen = loaded();
    ASSERT_TRUE(screen->backButton && screen->forwardButton && screen->reloadStopButton &&
                screen->actionButton);
    auto container = toolbarContainer(screen);
    ASSERT_TRUE(container);
    // Four buttons of 31 with three gaps of 40 make 124 + 120 = 244 wide.
    EXPECT_EQ(container->frame(), (kit::Rect{{0, 0}, {4 * 31 + 3 * 40, 31}}));
    const std::shared_ptr<kit::Button> order[] = {screen->backButton, screen->forwardButton,
                                                  screen->reloadStopButton, screen->actionButton};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(order[k]->superview(), container);
        // The step is one button and one gap, 31 + 40 = 71, so the buttons start at 0, 71, 142 and
        // 213 and the last ends at 244, the container's edge.
        EXPECT_EQ(order[k]->frame(), (kit::Rect{{k * 71.0, 0}, {31, 31}}));
        EXPECT_EQ(order[k]->buttonType(), kit::ButtonType::System);
        EXPECT_TRUE(order[k]->imageForState(kit::ControlStateNormal));
    }
    EXPECT_EQ(screen->reloadStopButton->imageForState(kit::ControlStateNormal), screen->reloadIcon);
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());

    auto plain = VornWebViewController::initWithURL(kOwnPage);
    // Set before the view is made. Without the action button its gap goes too: 3 * 31 + 2 * 40 =
    // 173 instead of 244.
    plain->showActionButton = false;
    plain->loadViewIfNeeded();
    EXPECT_FALSE(plain->actionButton);
    ASSERT_TRUE(toolbarContainer(plain));
    EXPECT_EQ(toolbarContainer(plain)->frame().size, (kit::Size{3 * 31 + 2 * 40, 31}));
    EXPECT_EQ(toolbarContainer(plain)->subviews().size(), 3u);
}

TEST_F(BrowserButtonsTest, OnATabletTheContainerIsTheRightBarItemAndNoToolbarIsUsed) {
    // Must come before initWithURL, since the spacing is already 20 right after it. The rebuilt
    // container is then 4 * 31 + 3 * 20 = 184 wide.
    kit::Device::setUserInterfaceIdiom(kit::InterfaceIdiom::Pad);
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    EXPECT_EQ(screen->buttonSpacing, 20);
    show(screen);
    // The first appearance cleared the item and released the buttons.
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(screen->backButton);
    EXPECT_FALSE(screen->toolbar());
    EXPECT_EQ(screen->navigationBar(), navigation->navigationBar());
    screen->setNavigationButtonsHidden(false);
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->customView()->frame().size, (kit::Size{4 * 31 + 3 * 20, 31}));
    EXPECT_TRUE(screen->toolbarItems().empty());
}

TEST_F(BrowserButtonsTest, BackAndForwardFollowTheHistory) {
    auto screen = loaded();
    screen->webView()->loadRequest(kOwnPage);
    kit::testing::runUntilIdle();
    EXPECT_EQ(enabled(screen), std::make_pair(false, false));

    engine(screen).pageNavigates(kSecondPage);
    kit::testing::runUntilIdle();
    EXPECT_EQ(enabled(screen), std::make_pair(true, false));

    // The buttons' own taps reach the screen.
    screen->backButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    kit::testing::runUntilIdle();
    EXPECT_EQ(screen->webView()->request(), kOwnPage);
    EXPECT_EQ(enabled(screen), std::make_pair(false, true));

    screen->forwardButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    kit::testing::runUntilIdle();
    EXPECT_EQ(screen->webView()->request(), kSecondPage);
    EXPECT_EQ(enabled(screen), std::make_pair(true, false));

    // A new page drops the forward list.
    screen->backButtonTapped();
    kit::testing::runUntilIdle();
    // The address equals the page already shown, yet it counts as a new entry: the history becomes
    // own page, own page, and the second page that was ahead is gone.
    engine(screen).pageNavigates(kOwnPage);
    kit::testing::runUntilIdle();
    EXPECT_EQ(enabled(screen), std::make_pair(true, false));
}

TEST_F(BrowserButtonsTest, ReloadStopButtonShowsStopWhileALoadRuns) {
    kit::ScriptedPage endless;
    endless.neverFinishes = true;
    kit::HeadlessWebEngine::setPage(kSecondPage, endless);
    auto screen = loaded();
    screen->webView()->loadRequest(kOwnPage);
    kit::testing::runUntilIdle();
    EXPECT_EQ(screen->reloadStopButton->imageForState(kit::ControlStateNormal), screen->reloadIcon);

    engine(screen).pageNavigates(kSecondPage);
    // Read without runUntilIdle, as the stop face must appear as soon as the load starts. The tap
    // below then ends the load at once, on a page that would never finish by itself.
    EXPECT_EQ(screen->reloadStopButton->imageForState(kit::ControlStateNormal), screen->stopIcon);
    ASSERT_TRUE(screen->webView()->isLoading());
    screen->reloadStopButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_FALSE(screen->webView()->isLoading());

    // Reloading a finished page runs a load again; its completion puts the reload face back.
    screen->setUrl(kOwnPage);
    // The load has to finish before the tap, because the same button stops a running load instead
    // of reloading.
    kit::testing::runUntilIdle();
    screen->reloadStopButtonTapped();
    EXPECT_TRUE(screen->webView()->isLoading());
    kit::testing::runUntilIdle();
    EXPECT_FALSE(screen->webView()->isLoading());
    EXPECT_EQ(screen->reloadStopButton->imageForState(kit::ControlStateNormal), screen->reloadIcon);
}

TEST_F(BrowserButtonsTest, FirstAppearanceReleasesTheButtonsAndLaterOnesChangeNothing) {
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    show(screen);
    EXPECT_TRUE(screen->navigationButtonsHidden());
    EXPECT_FALSE(screen->backButton || screen->forwardButton || screen->reloadStopButton ||
                 screen->actionButton);
    EXPECT_FALSE(screen->reloadIcon || screen->stopIcon);
    EXPECT_TRUE(navigation->isToolbarHidden());
    // Without buttons the state refresh and the icon swap do nothing, and loads still progress.
    screen->refreshButtonsState();
    engine(screen).pageNavigates(kSecondPage);
    kit::testing::runUntilIdle();
    EXPECT_EQ(screen->loadingProgressState().loadingProgress, 1.0);

    // Shown again, the buttons are made anew and follow the page.
    screen->setNavigationButtonsHidden(false);
    ASSERT_TRUE(screen->backButton);
    ASSERT_TRUE(toolbarContainer(screen));
    screen->refreshButtonsState();
    // The history grew while there were no buttons, from the own page to the second page, so the
    // new ones must show back enabled and forward disabled.
    EXPECT_EQ(enabled(screen), std::make_pair(true, false));
}

TEST_F(BrowserButtonsTest, BarsFoundOnArrivalAreRestoredOnLeaving) {
    // Both bars start opposite to what the screen will show, so arriving has to change them and
    // leaving has to change them back. The two OnClose fields hold the state found on arrival:
    // toolbar not hidden, navigation bar hidden.
    navigation->setToolbarHidden(false, false);
    navigation->setNavigationBarHidden(true, false);
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    screen->isShowNav = true;
    show(screen);
    EXPECT_FALSE(screen->hideToolbarOnClose);
    EXPECT_TRUE(screen->hideNavBarOnClose);
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    navigation->popViewController(false);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST_F(BrowserButtonsTest, ThemeSettersRedrawOnlyOnChange) {
    auto screen = loaded();
    EXPECT_FALSE(screen->buttonThemeAttributes());
    // Held so that the check after the tint change can tell a redrawn button from a newly made
    // one.
    auto back = screen->backButton;
    screen->setButtonTintColor(kit::Color(1, 0, 0, 1));
    ASSERT_TRUE(screen->buttonThemeAttributes());
    EXPECT_EQ(screen->buttonThemeAttributes()->fillColor, kit::Color(1, 0, 0, 1));
    EXPECT_EQ(screen->backButton, back); // kept, with a new icon
    screen->setButtonBevelOpacity(0.3);
    EXPECT_EQ(screen->buttonThemeAttributes()->bevelOpacity, 0.3);

    screen->setLoadingBarTintColor(kit::Color(0, 1, 0, 1));
    EXPECT_EQ(screen->loadingBarView()->backgroundColor(), kit::Color(0, 1, 0, 1));
}

TEST_F(BrowserButtonsTest, LoadingBarTakesItsColourFromTheWindowUnlessGivenOne) {
    auto alone = loaded();
    // This screen was never shown, so there is no window to take a tint from and the built-in blue
    // applies.
    EXPECT_EQ(alone->loadingBarView()->backgroundColor(), kit::Color(0, 110.0 / 255, 1, 1));

    // Set before the push, so that the tint is there when the screen joins the window.
    window->tintColor = kit::Color(0.5, 0, 0.5, 1);
    auto pushed = VornWebViewController::initWithURL(kOwnPage);
    show(pushed);
    EXPECT_EQ(pushed->loadingBarView()->backgroundColor(), kit::Color(0.5, 0, 0.5, 1));
}

TEST_F(BrowserButtonsTest, StackPositionAndModalPresentation) {
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    EXPECT_FALSE(screen->onTopOfNavigationControllerStack());
    EXPECT_FALSE(screen->beingPresentedModally());
    show(screen);
    EXPECT_TRUE(screen->onTopOfNavigationControllerStack());
    EXPECT_FALSE(screen->beingPresentedModally());

    auto modal = VornWebViewController::initWithURL(kOwnPage);
    auto wrapper = kit::create<kit::NavigationController>(modal);
    navigation->presentViewController(wrapper, false);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(modal->beingPresentedModally());
    // The modal screen is the one its wrapper was made with, but that does not count as being on
    // top of a stack; the pushed screen above does.
    EXPECT_FALSE(modal->onTopOfNavigationControllerStack());
}

} // namespace
