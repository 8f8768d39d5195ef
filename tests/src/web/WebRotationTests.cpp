/*
 * Checks how a web screen carries its page through an interface rotation. The rotation tests put a
 * scripted page on screen with a known frame, inset and offset, then call the rotation steps by
 * hand in the order will rotate, will animate, did rotate. Between the steps a test may change the
 * web view's frame and inset itself, in place of the layout a real rotation brings. The picture
 * over the hidden web view, the autorotation answer and the final scroll offset are then read
 * back. The region table at the start asks for the visible part of the page without rotating.
 */
#include "WebScreenFixture.h"
#include "kit/foundation/Device.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "web/VornWebViewController.h"

#include <gtest/gtest.h>

using namespace pellak;
using namespace webtest;

namespace {

using Orientation = VornWebViewController::InterfaceOrientation;

// The rotation steps work from the web view's frame, inset and offset, so a test calls onPage
// before any of them.
class WebRotationTest : public WebScreenTest {
protected:
    // A shown screen on a page of the given viewport; the page is 2000 points tall under a
    // 64-point top inset, scrolled to y.
    std::shared_ptr<VornWebViewController> onPage(const std::string& viewport, double y,
                                                  const std::string& background = "rgb(255, 0, 0)") {
        kit::ScriptedPage page;
        page.scripts[VornWebViewController::kViewportScript] = viewport;
        page.scripts[VornWebViewController::kBackgroundScript] = background;
        // Registered before the screen is shown, because show runs the first load and the page's
        // script answers have to be in place by then.
        kit::HeadlessWebEngine::setPage(kOwnPage, page);
        auto screen = VornWebViewController::initWithURL(kOwnPage);
        show(screen);
        auto web = screen->webView();
        // The geometry is written after show, so the figures compared in the tests start from
        // these values and not from what the push and the load left behind.
        web->setFrame({0, 0, 320, 568});
        auto scroll = web->scrollView();
        scroll->setContentSize({320, 2000});
        scroll->setContentInset({64, 0, 0, 0});
        // The offset goes in as given, even outside the usual range: a 568 point view on a 2000
        // point page ends at 1432, yet the table uses 1900 and -400.
        scroll->setContentOffset({0, y});
        return screen;
    }
};

TEST_F(WebRotationTest, VisibleRegionForEachTargetAndPageKind) {
    struct Case {
        const char* what;
        const char* viewport;
        double y;
        Orientation to;
        kit::Rect region;
    };
    // A fixed page keeps the full width of 320 in portrait and its height shrinks in the ratio 320
    // to 568, which gives about 180.28.
    const double fixedHeight = 320.0 * 320 / 568;
    // At -20 the page is 44 points past its top position of -64, so 568 - 44 = 524 remain; at 1800
    // the page has 2000 - 1800 = 200 left. Dynamic portrait takes a 320 point square, moved up to
    // 2000 - 320 = 1680 at the end. Fixed portrait is centred on the view, 300 + 284 - 90.14 =
    // 493.86, and kept between 0 and 2000 - 180.28 = 1819.72.
    const Case cases[] = {
        {"landscape at the top", "", -64, Orientation::LandscapeLeft, {0, 0, 320, 568}},
        {"landscape partly under the inset", "", -20, Orientation::LandscapeRight, {0, 0, 320, 524}},
        {"landscape mid-page", "", 300, Orientation::LandscapeLeft, {0, 300, 320, 568}},
        {"landscape near the end", "", 1800, Orientation::LandscapeLeft, {0, 1800, 320, 200}},
        {"portrait dynamic", "width=device-width", 300, Orientation::Portrait, {0, 300, 320, 320}},
        {"portrait dynamic at the end",
         "width=device-width",
         1800,
         Orientation::Portrait,
         {0, 1680, 320, 320}},
        {"portrait fixed",
         "",
         300,
         Orientation::PortraitUpsideDown,
         {0, 300 + 284 - fixedHeight / 2, 320, fixedHeight}},
        {"portrait fixed above the start", "", -400, Orientation::Portrait, {0, 0, 320, fixedHeight}},
        {"portrait fixed past the end",
         "",
         1900,
         Orientation::Portrait,
         {0, 2000 - fixedHeight, 320, fixedHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = onPage(c.viewport, c.y);
        const kit::Rect region = screen->rectForVisibleRegionOfWebViewAnimatingToOrientation(c.to);
        EXPECT_NEAR(region.origin.x, c.region.origin.x, 1e-9);
        EXPECT_NEAR(region.origin.y, c.region.origin.y, 1e-9);
        EXPECT_NEAR(region.size.width, c.region.size.width, 1e-9);
        EXPECT_NEAR(region.size.height, c.region.size.height, 1e-9);
        // Takes the screen off the stack again, so the next case starts from the root screen.
        navigation->popViewController(false);
        kit::testing::runUntilIdle();
    }
}

TEST_F(WebRotationTest, DynamicPageKeepsItsPlaceThroughARotation) {
    // Capitals and spaces in the viewport text must not matter: this spelling still has to count
    // as a dynamic page, which shows below in the Top content mode.
    auto screen = onPage("Width = Device-Width", 300);
    auto web = screen->webView();
    auto scroll = web->scrollView();
    EXPECT_TRUE(screen->shouldAutorotate());

    screen->willRotateToInterfaceOrientation(Orientation::LandscapeLeft, 0.3);
    // Kept in a local so that the picture can still be examined after the screen has let go of it.
    auto snapshot = screen->webViewRotationSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->superview(), screen->view());
    EXPECT_TRUE(web->isHidden());
    EXPECT_EQ(scroll->layer.speed, 9999);
    EXPECT_FALSE(screen->shouldAutorotate());
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(Orientation::Portrait));
    // Offset and inset are recorded before the layout changes; both are needed later to find the
    // same place in the page.
    EXPECT_EQ(screen->webViewState().contentOffset, (kit::Point{0, 300}));
    EXPECT_EQ(screen->webViewState().topEdgeInset, 64);
    EXPECT_EQ(snapshot->contentMode, kit::ContentMode::Top);
    EXPECT_EQ(snapshot->backgroundColor(), kit::Color(1, 0, 0, 1));
    EXPECT_EQ(snapshot->frame(), (kit::Rect{0, 0, 320, 568}));
    // Landscape pictures are drawn at the screen's scale.
    ASSERT_TRUE(snapshot->image());
    EXPECT_EQ(snapshot->image()->size(), (kit::Size{320, 568}));

    web->setFrame({0, 0, 568, 320});
    // Under the old inset the first uncovered page point was 300 + 64 = 364. With an inset of 32
    // the offset that shows 364 there is 332, the value expected at the end.
    scroll->setContentInset({32, 0, 0, 0});
    screen->willAnimateRotationToInterfaceOrientation(Orientation::LandscapeLeft, 0.3);
    EXPECT_EQ(snapshot->frame(), (kit::Rect{0, 0, 568, 320}));

    screen->didRotateFromInterfaceOrientation(Orientation::Portrait);
    EXPECT_FALSE(screen->webViewRotationSnapshot());
    EXPECT_FALSE(snapshot->superview());
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(scroll->layer.speed, 1);
    EXPECT_TRUE(screen->shouldAutorotate());
    // The same part of the page under the smaller inset.
    EXPECT_EQ(scroll->contentOffset(), (kit::Point{0, 300 + 64 - 32}));
    // The blank screen that makes the window ask for orientations again comes and goes.
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(WebRotationTest, FixedPageToPortraitAndBackToTheTop) {
    // Offset -64 with an inset of 64 is the very top of the page. The transparent page background
    // leaves the picture's colour to the view behind it.
    auto screen = onPage("", -64, "rgba(0, 0, 0, 0)");
    screen->willRotateToInterfaceOrientation(Orientation::Portrait, 0.3);
    auto snapshot = screen->webViewRotationSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->contentMode, kit::ContentMode::ScaleAspectFill);
    // At the top: the picture sits under the inset; portrait pictures are drawn at scale 1.
    EXPECT_NEAR(snapshot->frame().origin.y, 64, 1e-9);
    ASSERT_TRUE(snapshot->image());
    EXPECT_EQ(snapshot->image()->scale(), 1);
    // With no page content view, the picture is the root view's colour alone.
    const kit::Color root = screen->view()->backgroundColor().value_or(kit::Color::whiteColor());
    const kit::Color corner = snapshot->image()->colorAt(0, 0);
    EXPECT_NEAR(corner.red(), root.red(), 0.01);
    EXPECT_NEAR(corner.blue(), root.blue(), 0.01);

    screen->webView()->setFrame({0, 0, 320, 568});
    // The picture has to follow the new inset, from 64 down to 20, and the page must end at -20,
    // which is again its top.
    screen->webView()->scrollView()->setContentInset({20, 0, 0, 0});
    screen->willAnimateRotationToInterfaceOrientation(Orientation::Portrait, 0.3);
    EXPECT_NEAR(snapshot->frame().origin.y, 20, 1e-9);
    EXPECT_NEAR(snapshot->frame().width(), 320, 1e-9);
    screen->didRotateFromInterfaceOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(screen->webView()->scrollView()->contentOffset(), (kit::Point{0, -20}));
}

TEST_F(WebRotationTest, ASecondRotationReplacesNothingUntilTheFirstEnds) {
    auto screen = onPage("", 300);
    screen->willRotateToInterfaceOrientation(Orientation::LandscapeLeft, 0.3);
    auto first = screen->webViewRotationSnapshot();
    EXPECT_FALSE(screen->shouldAutorotate()); // the window asks first and is refused
    // Rotation steps without a rotation under way do nothing.
    screen->didRotateFromInterfaceOrientation(Orientation::Portrait);
    // The call above ended the rotation, so this one and the next find none under way and must not
    // bring a picture back.
    screen->didRotateFromInterfaceOrientation(Orientation::Portrait);
    screen->willAnimateRotationToInterfaceOrientation(Orientation::Portrait, 0.3);
    EXPECT_FALSE(screen->webViewRotationSnapshot());
    EXPECT_FALSE(first->superview());
}

TEST_F(WebRotationTest, FormSheetOnATabletDoesNotRotateThePage) {
    kit::Device::setUserInterfaceIdiom(kit::InterfaceIdiom::Pad);
    auto screen = onPage("", 300);
    // The screen is still pushed and not presented; the style property on a tablet is enough to
    // keep the rotation steps from hiding the page.
    screen->modalPresentationStyle = kit::ModalPresentationStyle::FormSheet;
    screen->willRotateToInterfaceOrientation(Orientation::LandscapeLeft, 0.3);
    EXPECT_FALSE(screen->webViewRotationSnapshot());
    EXPECT_FALSE(screen->webView()->isHidden());
}

} // namespace
