/*
 * Schedules timers, moves the fixture's clock by hand and compares what fired with what was due.
 * Blocks made by record append a name and the seconds passed since kFixtureNow to one shared list,
 * so a test can check order and time together. Firing happens inside advance or runUntilIdle,
 * apart from direct calls to fire. The run loop holds a scheduled timer and its block, so the
 * repeating timers that record into the fixture are invalidated before their test returns.
 */
#include "kit/foundation/Timer.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kit::Date;
using kit::Timer;
using kit::testing::advance;
using kit::testing::kFixtureNow;

class TimerTest : public kit::testing::Test {
protected:
    std::vector<std::pair<std::string, double>> fired;

    static double elapsed() { return Date::now().timeIntervalSince1970() - kFixtureNow; }
    std::function<void()> record(std::string name) {
        // The name is copied into the block but the fixture is reached through this, so the block
        // may run only while the test object lives.
        return [this, name] { fired.emplace_back(name, elapsed()); };
    }
};

TEST_F(TimerTest, AOneShotTimerFiresOnceAnIntervalAfterItStarts) {
    auto timer = Timer::scheduledTimer(2, false, record("once"));
    EXPECT_EQ(timer->fireDate(), Date(kFixtureNow + 2));
    // A one-shot timer reports an interval of 0, although it was asked to wait 2 seconds.
    EXPECT_EQ(timer->timeInterval(), 0);
    advance(1.999);
    EXPECT_TRUE(fired.empty());
    advance(0.001);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"once", 2}}));
    EXPECT_FALSE(timer->isValid());
    advance(10);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, TimersFireInFireDateOrder) {
    auto a = Timer::scheduledTimer(2, true, record("a"));
    auto b = Timer::scheduledTimer(3, true, record("b"));
    auto c = Timer::scheduledTimer(2.5, false, record("c"));
    advance(5);
    // One advance of 5 stops at each due date, so a is recorded at 2 and 4 rather than twice at 5;
    // its third firing would be at 6.
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"a", 2}, {"c", 2.5}, {"b", 3}, {"a", 4}}));
    EXPECT_EQ(a->fireDate(), Date(kFixtureNow + 6));
    EXPECT_EQ(b->timeInterval(), 3);
    a->invalidate();
    b->invalidate();
}

TEST_F(TimerTest, ARepeatingTimerKeepsItsPaceWithSmallSteps) {
    auto timer = Timer::scheduledTimer(0.25, true, record("tick"));
    // The step does not divide the interval. Counting from the end of the step that fired would
    // give 0.3, 0.6 and so on, about 13 ticks instead of 16.
    for (int i = 0; i < 40; ++i) {
        advance(0.1);
    }
    // Fire dates are counted from one another, so 16 ticks fit in four seconds.
    EXPECT_EQ(fired.size(), 16u);
    // Forty additions of 0.1 gather rounding error, hence the tolerance.
    EXPECT_NEAR(fired.back().second, 4, 1e-6);
    timer->invalidate();
}

TEST_F(TimerTest, TimersMadeWhileAdvancingFireInTheSameAdvance) {
    Timer::scheduledTimer(1, false, [this] {
        record("outer")();
        Timer::scheduledTimer(0.5, false, record("inner"));
    });
    advance(2);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"outer", 1}, {"inner", 1.5}}));
}

TEST_F(TimerTest, InvalidatingInsideTheBlockStopsTheTimerAndReleasesTheBlock) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::weak_ptr<Timer> timerWatch;
    {
        // Moving held into the block leaves the block as its owner, so watch expires when the
        // block is destroyed.
        auto timer = Timer::scheduledTimer(1, true, [held = std::move(held)](Timer& self) {
            if (++*held == 3) {
                self.invalidate();
            }
        });
        timerWatch = timer;
    }
    // Nobody outside holds the timer: the run loop keeps it (and its block) alive.
    advance(2);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(*watch.lock(), 2);
    // The third firing, at 3 s, invalidates the timer from within its own block.
    advance(10);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(timerWatch.expired());
}

TEST_F(TimerTest, InvalidateStopsAScheduledTimer) {
    auto timer = Timer::scheduledTimer(1, true, record("tick"));
    advance(1);
    timer->invalidate();
    timer->invalidate();
    advance(5);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, MovingTheFireDateToTheDistantFuturePausesTheTimer) {
    // Due in 4 s; paused at once, resumed 10 s later with the 4 s that were left.
    auto timer = Timer::scheduledTimer(4, true, record("tick"));
    double remaining = timer->fireDate().timeIntervalSinceNow();
    timer->setFireDate(Date::distantFuture());
    advance(10);
    EXPECT_TRUE(fired.empty());
    // The clock stands at 10 and 4 s remain, so the new date is 14.
    timer->setFireDate(Date::now().addingTimeInterval(remaining));
    advance(3.9);
    EXPECT_TRUE(fired.empty());
    advance(0.1);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"tick", 14}}));
    // It goes on repeating from the new date.
    advance(4);
    EXPECT_EQ(fired.back(), (std::pair<std::string, double>{"tick", 18}));
    timer->invalidate();
}

TEST_F(TimerTest, AFireDateSetInsideTheBlockReplacesTheNextOne) {
    auto timer = Timer::scheduledTimer(1, true, [this](Timer& self) {
        record("tick")();
        // Just the first firing, at 1, moves the date, to 1 + 5 = 6; the interval of 1 then gives
        // 7 and 8.
        if (fired.size() == 1) {
            self.setFireDate(Date::now().addingTimeInterval(5));
        }
    });
    advance(8);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{
                         {"tick", 1}, {"tick", 6}, {"tick", 7}, {"tick", 8}}));
    timer->invalidate();
}

TEST_F(TimerTest, ASetFireDateOnAnInvalidTimerIsIgnored) {
    auto timer = Timer::scheduledTimer(1, false, record("once"));
    timer->invalidate();
    // This date lies within the advance below, so a timer revived by it would be seen firing.
    timer->setFireDate(Date::now().addingTimeInterval(1));
    advance(3);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, FireRunsTheBlockOffSchedule) {
    auto repeating = Timer::scheduledTimer(2, true, record("repeating"));
    auto once = Timer::scheduledTimer(2, false, record("once"));
    repeating->fire();
    once->fire();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_TRUE(repeating->isValid());
    EXPECT_FALSE(once->isValid());
    advance(2);
    EXPECT_EQ(fired.back(), (std::pair<std::string, double>{"repeating", 2}));
    // Two records come from the direct calls and one from the schedule, which fire left at 2.
    EXPECT_EQ(fired.size(), 3u);
    repeating->invalidate();
}

TEST_F(TimerTest, FiringsMissedWhileTheLoopWasBusyAreSkipped) {
    auto timer = Timer::scheduledTimer(1, true, record("tick"));
    // The clock moves on without the loop, as when a long task holds the main thread.
    clock().advance(5.5);
    kit::testing::runUntilIdle();
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"tick", 5.5}}));
    // The late tick stands for the dates 1 to 5, and the next stays on the original grid: 6, not
    // 6.5.
    EXPECT_EQ(timer->fireDate(), Date(kFixtureNow + 6));
    timer->invalidate();
}

TEST_F(TimerTest, TinyIntervalsAreRaisedToATenthOfAMillisecond) {
    auto timer = Timer::scheduledTimer(0, true, record("tick"));
    advance(0.001);
    // 0.001 s holds ten intervals of 0.0001 s.
    EXPECT_EQ(fired.size(), 10u);
    timer->invalidate();
}

} // namespace
