#include "ControlsFixture.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::testing::advance;

namespace {

class GestureTest : public kit::testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        target = kit::create<View>(Rect(0, 0, 320, 400));
        window->addSubview(target);
    }
    void down(Point p) { Application::shared().sendTouch(TouchPhase::Began, p); }
    void move(Point p) { Application::shared().sendTouch(TouchPhase::Moved, p); }
    void up(Point p) { Application::shared().sendTouch(TouchPhase::Ended, p); }
    template <class R> std::shared_ptr<R> add(std::vector<GestureState>& log) {
        auto r = kit::create<R>([&log](GestureRecognizer& g) { log.push_back(g.state()); });
        target->addGestureRecognizer(r);
        return r;
    }
    std::shared_ptr<View> target;
};

using States = std::vector<GestureState>;

TEST_F(GestureTest, TapRecognizesWhereTheFingerLifts) {
    States log;
    auto tap = add<TapGestureRecognizer>(log);
    Point where;
    tap->addTarget([&](GestureRecognizer& g) { where = g.locationInView(target); });
    tapAt({100, 120});
    EXPECT_EQ(log, States{GestureState::Ended});
    EXPECT_EQ(where, Point(100, 120));

    // A finger that wanders is not a tap; a disabled recognizer sees nothing.
    down({10, 10});
    move({40, 10});
    up({40, 10});
    tap->enabled = false;
    tapAt({100, 120});
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(GestureTest, DoubleTapNeedsTheSecondTapInTime) {
    States log;
    auto tap = add<TapGestureRecognizer>(log);
    tap->numberOfTapsRequired = 2;
    tapAt({50, 50});
    advance(0.2);
    tapAt({52, 50});
    EXPECT_EQ(log, States{GestureState::Ended});

    tapAt({50, 50});
    advance(0.4); // too slow: the first tap was all there was
    tapAt({50, 50});
    EXPECT_EQ(log.size(), 1u);
    advance(0.1);
    tapAt({50, 50});
    EXPECT_EQ(log.size(), 2u); // the late tap started a new pair
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    States singles, doubles;
    auto single = add<TapGestureRecognizer>(singles);
    auto twice = add<TapGestureRecognizer>(doubles);
    twice->numberOfTapsRequired = 2;
    single->requireGestureRecognizerToFail(twice);

    tapAt({60, 60});
    EXPECT_TRUE(singles.empty()); // it waits on the kit clock
    EXPECT_TRUE(single->isWaitingForFailure());
    advance(0.3);
    EXPECT_TRUE(singles.empty());
    advance(0.05);
    EXPECT_EQ(singles, States{GestureState::Ended});
    EXPECT_TRUE(doubles.empty());

    singles.clear();
    tapAt({60, 60});
    advance(0.1);
    tapAt({60, 60});
    EXPECT_EQ(doubles, States{GestureState::Ended});
    advance(1);
    EXPECT_TRUE(singles.empty()); // the double tap won
    EXPECT_FALSE(single->isWaitingForFailure());

    tapAt({60, 60}); // and both start over cleanly
    advance(0.35);
    EXPECT_EQ(singles, States{GestureState::Ended});
}

// A picture viewer: a single tap anywhere closes it, a double tap on the picture zooms it. A tap
// beside the picture never reaches the double tap, which so cannot fail: the single tap must not
// wait for it.
TEST_F(GestureTest, SingleTapWaitsOnlyForADoubleTapTheTouchReached) {
    States singles, doubles;
    auto single = add<TapGestureRecognizer>(singles);
    auto picture = kit::create<View>(Rect(0, 100, 320, 200));
    target->addSubview(picture);
    auto twice =
        kit::create<TapGestureRecognizer>([&](GestureRecognizer& g) { doubles.push_back(g.state()); });
    twice->numberOfTapsRequired = 2;
    picture->addGestureRecognizer(twice);
    single->requireGestureRecognizerToFail(twice);

    tapAt({160, 20}); // beside the picture
    EXPECT_EQ(singles, States{GestureState::Ended});
    EXPECT_FALSE(single->isWaitingForFailure());

    singles.clear();
    tapAt({160, 200}); // on the picture: the double tap may still come
    EXPECT_TRUE(singles.empty());
    advance(0.35);
    EXPECT_EQ(singles, States{GestureState::Ended});

    singles.clear();
    tapAt({160, 200});
    advance(0.1);
    tapAt({160, 200});
    EXPECT_EQ(doubles, States{GestureState::Ended});
    advance(1);
    EXPECT_TRUE(singles.empty());
    tapAt({160, 20}); // beside it again, after the double tap won
    EXPECT_EQ(singles, States{GestureState::Ended});
}

TEST_F(GestureTest, DelegateMayStopARecognizer) {
    struct Refuse : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
    };
    States log;
    auto tap = add<TapGestureRecognizer>(log);
    auto refuse = std::make_shared<Refuse>();
    tap->delegate = refuse;
    tapAt({10, 10});
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, LongPressBeginsAfterTheMinimumDurationOnTheClock) {
    States log;
    auto press = add<LongPressGestureRecognizer>(log);
    press->minimumPressDuration = 1.0;
    down({30, 30});
    advance(0.99);
    EXPECT_TRUE(log.empty());
    advance(0.01);
    EXPECT_EQ(log, States{GestureState::Began});
    move({33, 30});
    up({33, 30});
    EXPECT_EQ(log, (States{GestureState::Began, GestureState::Changed, GestureState::Ended}));

    // Lifted too soon, or moved too far: nothing.
    log.clear();
    down({30, 30});
    advance(0.5);
    up({30, 30});
    advance(1);
    down({30, 30});
    move({60, 30});
    advance(2);
    up({60, 30});
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, RecognizedGestureCancelsTheControlUnderneath) {
    auto button = kit::create<Button>(Rect(0, 0, 100, 100));
    target->addSubview(button);
    int taps = 0, cancels = 0;
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    button->addTarget(ControlEventTouchCancel, [&](Control&) { ++cancels; });
    States log;
    auto press = add<LongPressGestureRecognizer>(log);
    down({50, 50});
    advance(0.6);
    up({50, 50});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(cancels, 1);
    tapAt({50, 50}); // a quick tap still reaches the button
    EXPECT_EQ(taps, 1);
}

// One touch, one gesture: a recognizer that has recognized keeps the others watching the same
// finger from firing (a long-pressed tile enters edit mode and does not open too), unless a
// delegate lets the two recognize together.
TEST_F(GestureTest, ARecognizedGestureKeepsTheOthersOfItsTouchFromFiring) {
    struct Together : GestureRecognizerDelegate {
        bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
    };
    struct Case {
        const char* name;
        double held;
        bool together;
        States press, tap;
    };
    const std::vector<Case> cases = {
        {"a long press", 0.6, false, {GestureState::Began, GestureState::Ended}, {}},
        {"a quick tap", 0.1, false, {}, {GestureState::Ended}},
        {"a long press both may share",
         0.6,
         true,
         {GestureState::Began, GestureState::Ended},
         {GestureState::Ended}},
    };
    auto inner = kit::create<View>(Rect(0, 0, 100, 100));
    target->addSubview(inner);
    States pressLog, tapLog;
    auto press = add<LongPressGestureRecognizer>(pressLog);
    auto tap = kit::create<TapGestureRecognizer>([&](GestureRecognizer& g) { tapLog.push_back(g.state()); });
    inner->addGestureRecognizer(tap);
    auto together = std::make_shared<Together>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressLog.clear();
        tapLog.clear();
        press->delegate = c.together ? std::weak_ptr<GestureRecognizerDelegate>(together)
                                     : std::weak_ptr<GestureRecognizerDelegate>();
        down({50, 50});
        advance(c.held);
        up({50, 50});
        advance(1);
        EXPECT_EQ(pressLog, c.press);
        EXPECT_EQ(tapLog, c.tap);
    }
}

TEST_F(GestureTest, ControlsWinOverASingleTapOnTheirAncestor) {
    auto button = kit::create<Button>(Rect(0, 0, 100, 100));
    target->addSubview(button);
    int taps = 0;
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    States log;
    add<TapGestureRecognizer>(log);
    tapAt({50, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(log.empty());
    tapAt({200, 200}); // beside the button the recognizer has it
    EXPECT_EQ(log.size(), 1u);
    button->setEnabled(false); // a disabled control is not hit: the recognizer has it too
    tapAt({50, 50});
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, SwipeRecognizesOnlyItsDirections) {
    States log;
    auto swipe = add<SwipeGestureRecognizer>(log);
    swipe->direction = SwipeDirectionLeft | SwipeDirectionUp;
    struct Case {
        Point from, to;
        bool recognized;
    } cases[] = {
        {{200, 100}, {120, 105}, true},  // left
        {{100, 100}, {180, 100}, false}, // right
        {{100, 300}, {105, 200}, true},  // up
        {{100, 100}, {100, 200}, false}, // down
        {{200, 100}, {170, 100}, false}, // too short
        {{200, 200}, {120, 130}, false}, // diagonal
    };
    for (const auto& c : cases) {
        log.clear();
        down(c.from);
        move({(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2});
        move(c.to);
        up(c.to);
        EXPECT_EQ(log.size(), c.recognized ? 1u : 0u) << c.to.x << "," << c.to.y;
    }
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
    States log;
    auto pan = add<PanGestureRecognizer>(log);
    std::vector<Point> translations;
    pan->addTarget([&](GestureRecognizer&) { translations.push_back(pan->translationInView(target)); });
    down({100, 100});
    advance(0.1);
    move({105, 100}); // within the hysteresis
    EXPECT_TRUE(log.empty());
    advance(0.1);
    move({120, 90});
    advance(0.1);
    move({140, 90});
    EXPECT_NEAR(pan->velocityInView(target).x, 200, 1e-6); // 20 points in 0.1 s
    EXPECT_NEAR(pan->velocityInView(target).y, 0, 1e-6);
    pan->setTranslation({0, 0}, target);
    EXPECT_EQ(pan->translationInView(target), Point(0, 0));
    advance(0.1);
    move({150, 95});
    // Translation in another view's coordinates follows its scale.
    auto zoomed = kit::create<View>(Rect(0, 0, 100, 100));
    zoomed->setTransform(AffineTransform::scale(2, 2));
    window->addSubview(zoomed);
    EXPECT_EQ(pan->translationInView(zoomed), Point(5, 2.5));
    up({150, 95});
    EXPECT_EQ(log, (States{GestureState::Began, GestureState::Changed, GestureState::Changed,
                           GestureState::Ended}));
    EXPECT_EQ(translations, (std::vector<Point>{{20, -10}, {40, -10}, {10, 5}, {10, 5}}));
    EXPECT_EQ(pan->translationInView(target), Point(0, 0)); // a finished gesture starts over
}

TEST_F(GestureTest, PanThatNeverMovesFails) {
    States log;
    add<PanGestureRecognizer>(log);
    tapAt({10, 10});
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, PinchIsDrivenThroughItsMethods) {
    States log;
    auto pinch = add<PinchGestureRecognizer>(log);
    std::vector<double> scales;
    pinch->addTarget([&](GestureRecognizer&) { scales.push_back(pinch->scale); });
    pinch->simulateChange(1.1, {160, 200});
    advance(0.5);
    pinch->simulateChange(2.1);
    EXPECT_DOUBLE_EQ(pinch->velocity(), 2.0);
    pinch->scale = 1; // the app takes changes step by step
    pinch->simulateChange(1.5);
    pinch->simulateEnd();
    EXPECT_EQ(log, (States{GestureState::Began, GestureState::Changed, GestureState::Changed,
                           GestureState::Ended}));
    EXPECT_EQ(scales, (std::vector<double>{1.1, 2.1, 1.5, 1.5}));
    EXPECT_EQ(pinch->state(), GestureState::Possible);
    tapAt({10, 10}); // one finger never pinches
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
