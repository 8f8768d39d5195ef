/*
 * Checks how a view's layer derives its time from the clock and from its superview's layer, and
 * that animation completions follow that time instead of the plain clock. Tests change speed,
 * offset and begin time on the layer of a child or its parent, start a one-second move of the
 * child, and advance the clock by hand. The completion notes the clock time in the fixture, so an
 * empty `completedAt` means it is still held.
 */
#include "kit/ui/AnimationClock.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kit;

namespace {

class AnimationClockTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        parent = kit::create<View>(Rect(0, 0, 100, 100));
        child = kit::create<View>(Rect(0, 0, 10, 10));
        // The child's time runs through the parent's, so freezing the parent has to reach the
        // child as well.
        parent->addSubview(child);
    }

    static double now() { return Clock::current().monotonic(); }

    // Freezes the layer where its animations stand now.
    static void freeze(View& view) {
        // Must be read before the speed drops to 0, because from then on the layer's time is its
        // offset alone. With the offset set to this value, time stops without a jump.
        double standing = layerTime(view);
        view.layer.speed = 0;
        view.layer.timeOffset = standing;
    }

    // Sets a frozen layer running again from where it stood.
    static void resume(View& view) {
        // Saved first, since the offset is cleared two lines on.
        double frozenAt = view.layer.timeOffset;
        view.layer.speed = 1;
        view.layer.timeOffset = 0;
        view.layer.beginTime = 0;
        // Needs the plain speed, offset and begin time set just above, so that `layerTime` gives
        // the superview's time. Frozen at 3.4 and resumed when that time is 13.4, the layer begins
        // at 10 and reads 3.4 again.
        view.layer.beginTime = layerTime(view) - frozenAt;
    }

    // Moves the child over one second and notes when the completion runs.
    void animateChild(double duration = 1, double delay = 0) {
        View::animate(
            duration, delay, AnimationOptionCurveLinear,
            [&] {
                // Somewhere new each time, so that the change is animated.
                destination += 10;
                child->setCenter({destination, 50});
            },
            [this](bool finished) {
                completedAt = now();
                completedFinished = finished;
            });
    }

    std::shared_ptr<View> parent;
    std::shared_ptr<View> child;
    double destination = 0;
    // Empty until the completion has run. Tests that animate in a loop reset it each round, or the
    // last round's value would pass for the new one.
    std::optional<double> completedAt;
    bool completedFinished = false;
};

// The rule under test: a layer's time is (superview's time - begin time) * speed + offset, and its
// rate is the product of the speeds. For "offset after speed" the parent gives 10 - 2 = 8, and the
// child 8 * 2 + 1 = 17 at rate 2.
TEST_F(AnimationClockTest, LayerTimeRunsThroughTheSuperviewsTimes) {
    struct Case {
        const char* name;
        double parentSpeed, parentOffset, parentBegin;
        double childSpeed, childOffset, childBegin;
        double childTime, childRate;
    };
    // The clock stands at 10 seconds.
    const Case cases[] = {
        {"plain layers follow the clock", 1, 0, 0, 1, 0, 0, 10, 1},
        {"a frozen child stands at its offset", 1, 0, 0, 0, 3, 0, 3, 0},
        {"a frozen parent freezes the child", 0, 4, 0, 1, 0, 0, 4, 0},
        {"the child's begin time is taken off the parent's time", 1, 0, 0, 1, 0, 6, 4, 1},
        {"speeds multiply", 2, 0, 0, 3, 0, 0, 60, 6},
        {"offset after speed", 1, 0, 2, 2, 1, 0, 17, 2},
        {"a running parent with an offset", 1, 5, 0, 1, 0, 0, 15, 1},
    };
    kit::testing::advance(10);
    for (const auto& c : cases) {
        // All six values are set in each round, so nothing carries over from the case before.
        parent->layer.speed = c.parentSpeed;
        parent->layer.timeOffset = c.parentOffset;
        parent->layer.beginTime = c.parentBegin;
        child->layer.speed = c.childSpeed;
        child->layer.timeOffset = c.childOffset;
        child->layer.beginTime = c.childBegin;
        EXPECT_DOUBLE_EQ(layerTime(*child), c.childTime) << c.name;
        EXPECT_DOUBLE_EQ(layerRate(*child), c.childRate) << c.name;
    }
}

TEST_F(AnimationClockTest, TheCompletionComesAfterDelayAndDurationOnAPlainLayer) {
    kit::testing::advance(3);
    animateChild(1, 0.5);
    kit::testing::advance(1.49);
    EXPECT_FALSE(completedAt);
    kit::testing::advance(0.01);
    ASSERT_TRUE(completedAt);
    // Started at 3, plus 0.5 of delay and 1 of duration. The check just before stood at 4.49.
    EXPECT_DOUBLE_EQ(*completedAt, 4.5);
    EXPECT_TRUE(completedFinished);
}

// Of the one second 0.4 runs, then the layer stands for 10 and the remaining 0.6 follows, so the
// completion is due 11 after the start. Freezing the superview must give the same result as
// freezing the view itself.
TEST_F(AnimationClockTest, AFrozenLayerHoldsTheCompletionAndAResumedOneEndsWhereItStood) {
    struct Case {
        const char* name;
        bool freezeParent;
    };
    const Case cases[] = {{"the view's own layer", false}, {"its superview's layer", true}};
    for (const auto& c : cases) {
        completedAt.reset();
        View& frozen = c.freezeParent ? *parent : *child;
        // Taken anew each round, since the clock runs on between the cases.
        double start = now();
        animateChild();
        kit::testing::advance(0.4);
        freeze(frozen);
        kit::testing::advance(10);
        EXPECT_FALSE(completedAt) << c.name;
        resume(frozen);
        kit::testing::advance(0.59); // 0.6 of the second were left when it froze
        EXPECT_FALSE(completedAt) << c.name;
        kit::testing::advance(0.02);
        ASSERT_TRUE(completedAt) << c.name;
        EXPECT_NEAR(*completedAt, start + 11, 0.02) << c.name;
    }
}

// No part of the second has run when the layer resumes, so the whole of it is still to come,
// however long the layer stood.
TEST_F(AnimationClockTest, ALayerFrozenBeforeTheAnimationHoldsItFromTheStart) {
    freeze(*child);
    animateChild();
    kit::testing::advance(5);
    EXPECT_FALSE(completedAt);
    resume(*child);
    kit::testing::advance(0.99);
    EXPECT_FALSE(completedAt);
    kit::testing::advance(0.02);
    EXPECT_TRUE(completedAt);
}

// One second of layer time lasts 1 / speed on the clock: at speed 4 the end is due at 0.25, and
// the checks fall at 0.225 and 0.275.
TEST_F(AnimationClockTest, AFasterLayerEndsSooner) {
    struct Case {
        double speed;
        double endsBy;
    };
    const Case cases[] = {{2, 0.5}, {4, 0.25}, {1000, 0.001}};
    for (const auto& c : cases) {
        completedAt.reset();
        child->layer.speed = c.speed;
        child->layer.timeOffset = 0;
        // With no offset and a begin time of now, the layer's time restarts at 0 in each case,
        // whatever the last speed had brought it to.
        child->layer.beginTime = now();
        double start = now();
        animateChild();
        kit::testing::advance(c.endsBy * 0.9);
        EXPECT_FALSE(completedAt) << c.speed;
        kit::testing::advance(c.endsBy * 0.2);
        ASSERT_TRUE(completedAt) << c.speed;
        EXPECT_NEAR(*completedAt - start, c.endsBy, 1e-6) << c.speed;
    }
}

TEST_F(AnimationClockTest, ALayerSlowedWhileRunningMovesTheCompletionLater) {
    animateChild();
    kit::testing::advance(0.5);
    // Half speed from here: the half second left takes a second.
    double standing = layerTime(*child);
    // Begin time and offset change along with the speed so that the layer's time goes on from
    // where it stood. Changing the speed alone would rescale the time already run.
    child->layer.speed = 0.5;
    child->layer.beginTime = now();
    child->layer.timeOffset = standing;
    kit::testing::advance(0.9);
    EXPECT_FALSE(completedAt);
    kit::testing::advance(0.2);
    EXPECT_TRUE(completedAt);
}

// The clock isn't moved after the view goes, so it is the view's end that lets the completion run,
// not the animation's time.
TEST_F(AnimationClockTest, AViewThatGoesWhileFrozenReleasesItsCompletion) {
    animateChild();
    freeze(*child);
    kit::testing::advance(3);
    EXPECT_FALSE(completedAt);
    // The parent holds the child too, so the child has to leave it before dropping the fixture's
    // pointer can end the view.
    child->removeFromSuperview();
    child.reset();
    kit::testing::runUntilIdle();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(completedAt);
}

TEST_F(AnimationClockTest, AFrozenLayerLetsTheLoopGoIdle) {
    animateChild();
    freeze(*child);
    kit::testing::advance(2);
    // Held completions are looked at after each turn but post nothing while the layer is frozen.
    EXPECT_FALSE(RunLoop::main().hasDueWork());
    EXPECT_FALSE(completedAt);
}

// The layer stands at 7 when the animation is added, so with 0.25 of delay it is recorded to begin
// at 7.25, in the layer's time.
TEST_F(AnimationClockTest, AnimationsOnAFrozenLayerBeginInItsTime) {
    kit::testing::advance(7);
    freeze(*child);
    animateChild(1, 0.25);
    const Animation* recorded = child->propertyAnimations().count("position")
                                    ? &child->propertyAnimations().at("position")
                                    : &child->propertyAnimations().begin()->second;
    EXPECT_DOUBLE_EQ(recorded->beginTime, 7.25);
}

} // namespace
