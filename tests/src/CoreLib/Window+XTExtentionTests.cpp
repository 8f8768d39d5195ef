/*
 * Exercises the window helpers that slide a view in over a dimmed backdrop and later take both
 * out. The tests find the two views again by tag, and hiding needs only the window. Centres and
 * alpha hold their final values as soon as a call returns, but removal waits for the slide to end,
 * so the tests advance the clock before checking that views are gone.
 */
#include "CoreLib/Window+XTExtention.h"

#include "kit/testing/Fixture.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class WindowSlideTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        window = kit::create<kit::Window>(kit::Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        // With a 320 by 568 window, a 200 high sheet rests on the bottom edge at centre y = 568 -
        // 100 = 468 and is just out of sight at 568 + 100 = 668.
        sheet = kit::create<kit::View>(kit::Rect(0, 0, 320, 200));
    }

    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::View> sheet;
};

TEST_F(WindowSlideTest, CentresForLocationsAndDirections) {
    struct Case {
        // Passed to both functions, but read as a resting place by getCenter and as a direction by
        // offsetCenter.
        int value;
        kit::Point center;
        kit::Point offset;
    };
    // Off the window's middle (160, 284), so a coordinate that was kept can be told from one that
    // was computed.
    sheet->setCenter({100, 100});
    // As a place, 0, 1 and 2 give top, middle and bottom, centred across. As a direction, 0 to 3
    // put the sheet just outside the top, bottom, left and right edges, changing one coordinate:
    // right is 320 + 160 = 480. Other numbers leave the centre as it is, as 7 shows for both.
    const Case cases[] = {
        {0, {160, 100}, {100, -100}}, {1, {160, 284}, {100, 668}}, {2, {160, 468}, {-160, 100}},
        {3, {100, 100}, {480, 100}},  {7, {100, 100}, {100, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XTExtention::getCenter(window, sheet, c.value), c.center) << c.value;
        EXPECT_EQ(XTExtention::offsetCenter(window, sheet, c.value), c.offset) << c.value;
    }
}

TEST_F(WindowSlideTest, ShowSlidesInOverTheDarkenedBackdropAndHideRemovesBoth) {
    XTExtention::showBottomView(window, sheet);
    auto backdrop = window->viewWithTag(XTExtention::kBackdropTag);
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(window->viewWithTag(XTExtention::kShownViewTag), sheet);
    EXPECT_EQ(backdrop->frame(), window->bounds());
    EXPECT_EQ(backdrop->backgroundColor(), kit::Color::blackColor());
    // Model values are the end state; the slide is recorded for the renderer.
    EXPECT_DOUBLE_EQ(backdrop->alpha(), 0.4);
    EXPECT_EQ(sheet->center(), kit::Point(160, 468));
    ASSERT_EQ(sheet->superview(), window);
    const auto& subviews = window->subviews();
    // The backdrop must lie directly beneath the sheet, with nothing between them and the sheet
    // last.
    EXPECT_EQ(subviews[subviews.size() - 2], backdrop);
    EXPECT_EQ(subviews.back(), sheet);
    const auto& slide = sheet->propertyAnimations();
    // Has to stop the test when empty, because the next line dereferences begin().
    ASSERT_FALSE(slide.empty());
    const kit::Animation& move = slide.begin()->second;
    EXPECT_DOUBLE_EQ(move.duration, 0.26);
    EXPECT_EQ(move.curve, kit::AnimationCurve::EaseOut);

    XTExtention::hideBottomView(window);
    EXPECT_EQ(sheet->center(), kit::Point(160, 668));
    EXPECT_DOUBLE_EQ(backdrop->alpha(), 0);
    EXPECT_EQ(sheet->superview(), window); // until the slide ends
    // Exactly the slide's duration, which is enough for its completion to remove both views.
    kit::testing::advance(0.26);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(backdrop->superview(), nullptr);
    EXPECT_EQ(window->viewWithTag(XTExtention::kBackdropTag), nullptr);
}

TEST_F(WindowSlideTest, OnlyOneViewAtATime) {
    XTExtention::showView(window, sheet, 1, 0);
    auto second = kit::create<kit::View>(kit::Rect(0, 0, 100, 100));
    XTExtention::showView(window, second, 1, 0);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(window->viewWithTag(XTExtention::kShownViewTag), sheet);

    // Still leaving: a new one waits until the old one is gone.
    XTExtention::hideViewWithAnimation(window, 0);
    XTExtention::showView(window, second, 1, 0);
    EXPECT_EQ(second->superview(), nullptr);
    // Long enough for the leaving slide to finish; after that the same call that was just ignored
    // succeeds.
    kit::testing::advance(0.3);
    XTExtention::showView(window, second, 1, 0);
    EXPECT_EQ(second->superview(), window);
    EXPECT_EQ(second->center(), kit::Point(160, 284));
}

TEST_F(WindowSlideTest, HidingWithNothingShownAndShowingNothingDoNothing) {
    // Compared with the count from before, so the test does not depend on the window starting out
    // empty.
    const std::size_t before = window->subviews().size();
    XTExtention::hideBottomView(window);
    // Gives any animation or removal started by mistake time to show its effect.
    kit::testing::advance(1);
    EXPECT_EQ(window->subviews().size(), before);

    // A null view must not leave a backdrop behind, since there would be no sheet above it.
    XTExtention::showView(window, nullptr, 2, 1);
    EXPECT_EQ(window->viewWithTag(XTExtention::kBackdropTag), nullptr);
    XTExtention::showBottomView(nullptr, sheet);
    XTExtention::hideBottomView(nullptr);
}

} // namespace
