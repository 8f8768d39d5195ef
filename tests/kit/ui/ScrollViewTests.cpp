/*
 * Moves a scroll view by code, by simulated drags and by touches, and checks the offset, the
 * delegate calls and the state flags along the way. A drag follows the finger at once, at half
 * pace past an edge; the release offers the delegate a target and then decelerates there as the
 * clock is advanced. Animated offsets and zooms run on the same clock, so the tests advance it
 * before they read a final value. Unless a test changes the sizes, offsets rest between 0 and 2000
 * - 480 = 1520.
 */
#include "ListTestSupport.h"

#include "kit/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using kit::testing::advance;

namespace {

// Records the delegate calls in order.
class Recorder : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    // Counted apart from events: the number of calls varies with the animation steps, and the
    // tests compare events exactly.
    int scrolls = 0;
    int zooms = 0;
    Point lastVelocity;
    Point proposedTarget;
    // When set, it replaces the target the scroll view proposes.
    std::optional<Point> overrideTarget;
    std::shared_ptr<View> zoomView;

    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) override {
        events.push_back("willEndDragging");
        lastVelocity = velocity;
        // Kept before the override, so a test sees what the scroll view itself worked out.
        proposedTarget = target;
        if (overrideTarget) {
            target = *overrideTarget;
        }
    }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        events.push_back(willDecelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        events.push_back("didEndScrollingAnimation");
    }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView&) override { ++zooms; }
};

// Records what reaches it, to see a drag cancel a touch.
class TouchProbe : public View {
public:
    using View::View;
    std::vector<std::string> phases;
    void touchesBegan(const std::vector<Touch>&) override { phases.push_back("began"); }
    void touchesMoved(const std::vector<Touch>&) override { phases.push_back("moved"); }
    void touchesEnded(const std::vector<Touch>&) override { phases.push_back("ended"); }
    void touchesCancelled(const std::vector<Touch>&) override { phases.push_back("cancelled"); }
};

class ScrollViewTest : public kit::testing::ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        scroll = kit::create<ScrollView>(Rect(0, 0, 320, 480));
        scroll->setContentSize({320, 2000});
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }

    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginSoHitTestingAndConversionFollow) {
    auto probe = kit::create<TouchProbe>(Rect(0, 1000, 320, 100));
    scroll->addSubview(probe);
    scroll->setContentOffset({0, 950});
    EXPECT_EQ(scroll->bounds().origin, Point(0, 950));
    EXPECT_EQ(recorder->scrolls, 1);
    // 1000 - 950 = 50: the probe's top shows 50 points down, so a touch at y 60 hits it and one at
    // y 10 does not.
    EXPECT_EQ(probe->convertPointTo({0, 0}, window), Point(0, 50));
    EXPECT_EQ(window->hitTest({10, 60}), probe);
    EXPECT_NE(window->hitTest({10, 10}), probe);
    scroll->setContentOffset({0, 950}); // no change, no report
    EXPECT_EQ(recorder->scrolls, 1);
    scroll->setBounds({0, 10, 320, 480}); // the bounds origin scrolls as well
    EXPECT_EQ(scroll->contentOffset(), Point(0, 10));
    EXPECT_EQ(recorder->scrolls, 2);
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOnTheClockReportingEachStep) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    EXPECT_TRUE(scroll->isScrollAnimating());
    advance(0.15);
    // Only bounds are checked here, so the easing curve is free to change.
    double halfway = scroll->contentOffset().y;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 300);
    EXPECT_GT(recorder->scrolls, 3);
    advance(0.25);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 300));
    EXPECT_FALSE(scroll->isScrollAnimating());
    EXPECT_EQ(recorder->events, std::vector<std::string>{"didEndScrollingAnimation"});

    // An offset set without animation stops a running one where it is, without an end report.
    scroll->setContentOffset({0, 0}, true);
    advance(0.05);
    scroll->setContentOffset({0, 100});
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 100));
    // Still the one report from the first animation.
    EXPECT_EQ(recorder->events.size(), 1u);
}

// One vertical drag. dy is the finger's movement, so a negative value raises the offset;
// whileDragging and atRest differ where the content was pulled past an edge.
struct DragCase {
    const char* name;
    double startY;
    double contentHeight;
    double dy;
    bool bounces;
    bool alwaysBounceVertical;
    bool scrollEnabled;
    double whileDragging; // offset before the finger lifts
    double atRest;        // offset once everything settled
};

class ScrollViewDragTest : public ScrollViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ScrollViewDragTest, FollowsTheFingerAndRubberBandsPastTheEdges) {
    const DragCase& c = GetParam();
    scroll->setContentSize({320, c.contentHeight});
    scroll->setContentOffset({0, c.startY});
    scroll->bounces = c.bounces;
    scroll->alwaysBounceVertical = c.alwaysBounceVertical;
    scroll->scrollEnabled = c.scrollEnabled;
    scroll->beginDragging();
    scroll->dragBy(0, c.dy);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.whileDragging);
    EXPECT_EQ(scroll->isDragging(), c.scrollEnabled);
    scroll->endDragging();
    EXPECT_FALSE(scroll->isDragging());
    advance(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.atRest);
    EXPECT_FALSE(scroll->isDecelerating());
}

// Past an edge only the part beyond it is halved: intoTheTopEdge spends 40 of its 100 points
// reaching 0 and shows half of the other 60, -30. Content shorter than the view stays put unless
// alwaysBounceVertical is set, and with scrolling off no drag begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollViewDragTest,
    ::testing::Values(DragCase{"inside", 0, 2000, -100, true, false, true, 100, 100},
                      DragCase{"pastTopBounces", 0, 2000, 100, true, false, true, -50, 0},
                      DragCase{"pastTopNoBounce", 0, 2000, 100, false, false, true, 0, 0},
                      DragCase{"intoTheTopEdge", 40, 2000, 100, true, false, true, -30, 0},
                      DragCase{"pastEnd", 1520, 2000, -100, true, false, true, 1570, 1520},
                      DragCase{"pastEndNoBounce", 1500, 2000, -100, false, false, true, 1520, 1520},
                      DragCase{"shortContent", 0, 300, 100, true, false, true, 0, 0},
                      DragCase{"shortContentAlwaysBounces", 0, 300, -100, true, true, true, 50, 0},
                      DragCase{"scrollingOff", 0, 2000, -100, true, false, false, 0, 0}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollViewTest, ReleasePastTheEdgeBouncesBackAsDeceleration) {
    // 80 points past the top shows as -40, so the way back to 0 counts as deceleration and runs
    // through the same delegate calls.
    scroll->drag(0, 80);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging decelerate",
                                        "willBeginDecelerating"}));
    EXPECT_EQ(recorder->proposedTarget, Point(0, 0));
    EXPECT_TRUE(scroll->isDecelerating());
    advance(1);
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));

    recorder->events.clear();
    scroll->drag(0, -40); // inside the range: nothing moves on
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging"}));
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, FlickDeceleratesTowardsTheProjectedOffsetOrTheDelegatesTarget) {
    scroll->flick(0, -100, {0, 1}); // one point a millisecond, content moving up
    EXPECT_EQ(recorder->lastVelocity, Point(0, 1));
    // The drag itself gives 100, and a velocity of 1 adds 0.998 / 0.002 = 499, so it comes to rest
    // at 599.
    EXPECT_NEAR(recorder->proposedTarget.y, 100 + 0.998 / 0.002, 1e-6);
    advance(4);
    EXPECT_NEAR(scroll->contentOffset().y, 599, 1e-6);
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");

    // A flick never ends past the content.
    scroll->flick(0, -100, {0, 50});
    // Unclamped it would be 599 + 100 + 50 * 499 = 25649.
    EXPECT_EQ(recorder->proposedTarget.y, 1520);
    advance(4);
    EXPECT_EQ(scroll->contentOffset().y, 1520);

    recorder->overrideTarget = Point(0, 200);
    // The finger goes down 10 points from 1520 and the projection would end near 1260; the
    // delegate's 200 wins.
    scroll->flick(0, 10, {0, -0.5});
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 200);
}

TEST_F(ScrollViewTest, PagingSettlesOnPages) {
    // Three pages of 320 rest at 0, 320 and 640. A drag without speed settles on the nearest: 100
    // points are less than half a page and go back, 200 are more and go on. A flick turns the page
    // after only 40.
    scroll->setContentSize({960, 480});
    scroll->pagingEnabled = true;
    scroll->drag(-100, 0);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 0); // not half way: back
    scroll->drag(-200, 0);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    scroll->flick(-40, 0, {0.5, 0}); // a short flick turns the page
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 640);
    scroll->flick(-200, 0, {2, 0}); // the last page stays the last
    advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 640);
}

TEST_F(ScrollViewTest, ContentThatShrinksPullsARestingOffsetBack) {
    scroll->setContentOffset({0, 1500});
    scroll->setContentSize({320, 1000});
    // The new furthest offset is 1000 - 480 = 520; content lower than the view leaves only 0.
    EXPECT_EQ(scroll->contentOffset().y, 520);
    scroll->setContentSize({320, 100});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->setContentOffset({0, -30}); // an offset set in code above the top stays
    scroll->setContentSize({320, 2000});
    // The pull back applies to an offset past the end; one above the top is left alone even when
    // the size changes.
    EXPECT_EQ(scroll->contentOffset().y, -30);
}

TEST_F(ScrollViewTest, TouchesPanTheContentAndCancelTheTouchedView) {
    auto probe = kit::create<TouchProbe>(Rect(0, 200, 320, 200));
    scroll->addSubview(probe);
    touch(TouchPhase::Began, {100, 300});
    EXPECT_TRUE(scroll->isTracking());
    touch(TouchPhase::Moved, {100, 295}); // under the threshold: still a touch
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(scroll->isDragging());
    // Now 100 points from where the finger came down, the drag begins: the probe gets a cancel in
    // place of this move and nothing after it, and the offset makes up the first 5 points too.
    touch(TouchPhase::Moved, {100, 200});
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset().y, 100); // the whole way the finger went
    touch(TouchPhase::Moved, {100, 150});
    EXPECT_EQ(scroll->contentOffset().y, 150);
    touch(TouchPhase::Ended, {100, 150});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_EQ(probe->phases, (std::vector<std::string>{"began", "moved", "cancelled"}));

    // A finger that barely moves leaves the view its tap.
    probe->phases.clear();
    // With the offset at 150 this is y 300 in the content, on the probe again.
    touch(TouchPhase::Began, {100, 150});
    touch(TouchPhase::Moved, {102, 152});
    touch(TouchPhase::Ended, {102, 152});
    EXPECT_EQ(probe->phases, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(scroll->contentOffset().y, 150);
}

TEST_F(ScrollViewTest, InnerScrollViewTakesTheDragOnlyAlongItsOwnAxis) {
    // A horizontal pager holding a vertical list.
    scroll->setContentSize({960, 480});
    // The inner view can move only up and down and the pager only sideways, so the direction of
    // the move decides which of them takes the drag.
    auto inner = kit::create<ScrollView>(Rect(0, 0, 320, 480));
    inner->setContentSize({320, 2000});
    scroll->addSubview(inner);
    touch(TouchPhase::Began, {100, 300});
    touch(TouchPhase::Moved, {100, 200});
    touch(TouchPhase::Ended, {100, 200});
    EXPECT_EQ(inner->contentOffset(), Point(0, 100));
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    touch(TouchPhase::Began, {200, 300});
    touch(TouchPhase::Moved, {100, 300});
    touch(TouchPhase::Ended, {100, 300});
    EXPECT_EQ(inner->contentOffset(), Point(0, 100));
    // Paging is not turned on here, so the pager rests where the finger left it.
    EXPECT_EQ(scroll->contentOffset(), Point(100, 0));
}

TEST_F(ScrollViewTest, TouchStopsDeceleration) {
    scroll->flick(0, -100, {0, 2});
    advance(0.1);
    // The flick aims at 100 + 2 * 499 = 1098, so after 0.1 s it is still under way.
    ASSERT_TRUE(scroll->isDecelerating());
    double y = scroll->contentOffset().y;
    touch(TouchPhase::Began, {100, 300});
    EXPECT_FALSE(scroll->isDecelerating());
    advance(1);
    // The finger is still down, and the old target no longer pulls.
    EXPECT_EQ(scroll->contentOffset().y, y);
    touch(TouchPhase::Ended, {100, 300});
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewWithinLimits) {
    auto image = kit::create<View>(Rect(0, 0, 100, 80));
    scroll->addSubview(image);
    scroll->minimumZoomScale = 0.5;
    scroll->maximumZoomScale = 3;
    scroll->setZoomScale(2); // no zooming view yet: nothing
    EXPECT_EQ(scroll->zoomScale(), 1);
    recorder->zoomView = image;
    scroll->setZoomScale(5);
    // 5 is cut to the maximum of 3, and both the frame and the content size grow with it: 100 x 80
    // becomes 300 x 240.
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(image->frame(), Rect(0, 0, 300, 240));
    EXPECT_EQ(scroll->contentSize(), Size(300, 240));
    EXPECT_EQ(recorder->zooms, 1);
    scroll->setZoomScale(1, true);
    // Animated, the scale stays at 3 until the clock moves.
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_TRUE(scroll->isZooming());
    advance(0.5);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_FALSE(scroll->isZooming());
    EXPECT_GT(recorder->zooms, 3);
    EXPECT_EQ(scroll->contentSize(), Size(100, 80));
}

TEST_F(ScrollViewTest, BadNumbersAreIgnored) {
    scroll->setContentOffset({0, NAN});
    scroll->setContentOffset({INFINITY, 0}, true);
    // One bad number rejects the whole size: the valid 10 is not taken either.
    scroll->setContentSize({NAN, 10});
    scroll->beginDragging();
    // A bad step leaves the offset alone, and so does a bad velocity at the release, even after a
    // second.
    scroll->dragBy(0, NAN);
    scroll->endDragging({NAN, NAN});
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    EXPECT_EQ(scroll->contentSize(), Size(320, 2000));
}

} // namespace
