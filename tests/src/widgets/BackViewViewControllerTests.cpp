/*
 * Drives the full-screen picture viewer the way a user would: it is presented over a plain root
 * controller, then tapped, double-tapped and long-pressed while a simulated clock runs. The tests
 * cover how a picture is fitted, how zooming keeps the offset inside the content, and how a long
 * press leads to a single save. They also pin down how the gestures share the screen, as a tap
 * closes the viewer only if no second tap follows and the lift after a long press does not count
 * as one.
 */
#include "WidgetTestSupport.h"
#include "widgets/BackViewViewController.h"

#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ToastCenter.h"

namespace {

using namespace pellak;

class ZoomablePictureTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The toast centre is shared between tests and one of them compares its whole history, so
        // it is emptied both before and after each test.
        kit::ToastCenter::resetDefaultCenter();
        root = kit::create<kit::ViewController>();
        show(root);
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        WidgetTest::TearDown();
    }
    std::shared_ptr<BackViewViewController> present(kit::Size pictureSize) {
        auto screen = kit::create<BackViewViewController>();
        // The picture is handed over before the viewer is presented, so it is already there when
        // the view appears.
        screen->setImage(kit::Image::imageWithColor(kit::Color::redColor(), pictureSize));
        root->presentViewController(screen, false);
        kit::testing::advance(0.5);
        return screen;
    }
    std::shared_ptr<kit::ViewController> root;
};

TEST_F(ZoomablePictureTest, PicturesAreFittedAndCentred) {
    const auto b = window()->bounds().size;
    // The expected sizes are derived from the window's bounds, so the cases hold for other screen
    // sizes too.
    struct Case {
        kit::Size picture;
        kit::Size shown;
    };
    // The portrait picture is enlarged to the full height, and its 1:2 ratio gives half the height
    // as width. The small landscape one is not enlarged, while the one twice as wide as the view
    // is halved on both sides.
    const std::vector<Case> cases = {
        {{100, 200}, {b.height / 2, b.height}},           // portrait: fills the height
        {{100, 50}, {100, 50}},                           // small landscape: its own size
        {{b.width * 2, b.width}, {b.width, b.width / 2}}, // wider than the view: fills the width
    };
    for (const auto& c : cases) {
        auto screen = present(c.picture);
        const auto frame = screen->imageView->frame();
        EXPECT_NEAR(frame.size.width, c.shown.width, 1e-6);
        EXPECT_NEAR(frame.size.height, c.shown.height, 1e-6);
        EXPECT_NEAR(frame.midX(), b.width / 2, 1e-6);
        EXPECT_NEAR(frame.midY(), b.height / 2, 1e-6);
        // The loop variable is a reference into the vector, so comparing addresses picks out the
        // first case, and one gallery picture is written.
        if (&c == &cases.front()) {
            widgettest::writeGallery("BackViewViewController", window());
        }
        // The same root presents the next case's viewer, so this one has to be gone first.
        screen->dismissViewController(false);
        kit::testing::advance(0.5);
    }
}

TEST_F(ZoomablePictureTest, DoubleTapZoomsAroundThePointWithinTheContent) {
    auto screen = present({100, 200});
    const auto b = screen->scrollView->bounds().size;
    screen->handleDoubleTap({5, 5}); // near the corner: the offset stops at the content's edge
    kit::testing::advance(0.4);
    EXPECT_EQ(screen->scrollView->zoomScale(), 5);
    const auto offset = screen->scrollView->contentOffset();
    EXPECT_GE(offset.x, 0);
    EXPECT_GE(offset.y, 0);
    // At scale 5 the content is larger than the view; the furthest offset allowed is the content
    // width less the view width, beyond which empty space would show. The small margin absorbs
    // rounding.
    EXPECT_LE(offset.x, screen->scrollView->contentSize().width - b.width + 1e-6);
    // Once zoomed in, a double tap goes back to scale 1 instead of zooming further.
    screen->handleDoubleTap({50, 50});
    kit::testing::advance(0.4);
    EXPECT_EQ(screen->scrollView->zoomScale(), 1);
}

TEST_F(ZoomablePictureTest, LongPressOffersOneSaveThatSavesOnceWithOneToast) {
    auto screen = present({100, 200});
    ASSERT_TRUE(kit::testing::longPress(screen->imageView, 1.1));
    // The finger lifted after the long press is no tap: the viewer stays under its button.
    kit::testing::advance(1);
    EXPECT_EQ(root->presentedViewController(), screen);
    ASSERT_TRUE(screen->saveButton);
    const auto size = screen->view()->bounds().size;
    // The button hangs from the right edge and from the middle of the height: a view of 320 by 568
    // puts it at x = 210 and y = 324.
    EXPECT_EQ(screen->saveButton->frame(), kit::Rect(size.width - 110, size.height * 0.5 + 40, 82, 30));
    kit::testing::tap(screen->saveButton);
    // The album is read only after pending work has run, so a save that finishes later is counted
    // as well.
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::PhotoLibrary::assets("quenzo").size(), 1u);
    // The picture goes to the named album only; a second copy in the general one would fail here.
    EXPECT_EQ(kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum).size(), 0u);
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history(), std::vector<std::string>{"已成功保存至/quenzo"});
    EXPECT_FALSE(screen->saveButton);
    kit::testing::advance(1);
    EXPECT_EQ(root->presentedViewController(), screen);
    // The next plain tap closes it again.
    kit::testing::tapAt(window(), {20, 20});
    kit::testing::advance(1);
    EXPECT_FALSE(root->presentedViewController());

    auto empty = kit::create<BackViewViewController>();
    // The view is loaded by hand because this viewer is never presented. The count of 1 below is
    // the picture saved earlier, so it must not rise.
    empty->loadViewIfNeeded();
    empty->saveAction(); // no picture: nothing
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::PhotoLibrary::assets("quenzo").size(), 1u);
}

TEST_F(ZoomablePictureTest, ASingleTapClosesOnlyAfterTheDoubleTapFailed) {
    auto screen = present({100, 200});
    EXPECT_EQ(root->presentedViewController(), screen);
    kit::testing::tapAt(window(), {160, 284});
    // A gap of 0.1 s is short enough for the two taps to count as one double tap. The full second
    // afterwards gives a single tap that was wrongly kept waiting time to close the viewer.
    kit::testing::advance(0.1);
    kit::testing::tapAt(window(), {160, 284}); // a double tap zooms, never closes
    kit::testing::advance(1);
    EXPECT_EQ(root->presentedViewController(), screen);
    EXPECT_EQ(screen->scrollView->zoomScale(), 5);
    kit::testing::tapAt(window(), {20, 20});
    kit::testing::advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

} // namespace
