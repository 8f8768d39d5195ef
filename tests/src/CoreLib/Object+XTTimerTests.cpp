/*
 * Runs XTTimer countdowns on the fixture's clock: advance() moves time forward and the blocks
 * record each event with the second it happened. The timer, the remaining count and both blocks
 * are attached to the owner object under string keys, and the tests read those attachments to see
 * whether a countdown is running. A firing lowers the count first, then calls the action block
 * with what remains or, at zero, the complete block instead.
 */
#include "CoreLib/Object+XTTimer.h"

#include "kit/foundation/Value.h"
#include "kit/testing/Fixture.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pellak;

class XTTimerTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        owner = kit::create<kit::Object>();
    }
    // A running timer keeps its object alive, so it is stopped before the reference is dropped.
    // Tests that reset owner themselves arrive here with null, which stopTimer accepts.
    void TearDown() override {
        XTTimer::stopTimer(owner);
        owner.reset();
        kit::testing::Test::TearDown();
    }

    // "tick n @ t" and "end @ t", t in seconds since the start of the test.
    XTTimer::ActionBlock tick(const char* tag = "") {
        // The inner parentheses build a std::string first, which is what allows a plain const
        // char* tag to be put in front of it.
        return [this, tag](std::uint64_t remaining) {
            events.push_back(tag + ("tick " + std::to_string(remaining)) + at());
        };
    }
    XTTimer::CompleteBlock end(const char* tag = "") {
        return [this, tag] { events.push_back(std::string(tag) + "end" + at()); };
    }
    static std::string at() {
        // The cast cuts the elapsed time to whole seconds, so events compare as exact text.
        return " @" + std::to_string(static_cast<int>(kit::Date::now().timeIntervalSince1970() -
                                                      kit::testing::kFixtureNow));
    }

    std::shared_ptr<kit::Object> owner;
    std::vector<std::string> events;
};

TEST_F(XTTimerTest, CountsDownAndEndsOnTheLastFiring) {
    // Firings come at seconds 1, 2 and 3 and lower the count to 2, 1 and 0. The third calls only
    // the end block, and the remaining seven seconds must add nothing.
    XTTimer::startTimerDuration(owner, 1, 3, tick(), end());
    kit::testing::advance(10);
    EXPECT_EQ(events, std::vector<std::string>({"tick 2 @1", "tick 1 @2", "end @3"}));
    // Once the countdown has ended all four attachments must be gone, so the object no longer
    // holds the blocks or what they captured.
    EXPECT_TRUE(owner->attached("timerKey").isNone());
    EXPECT_TRUE(owner->attached("timesKey").isNone());
    EXPECT_TRUE(owner->attached("timerActionBlockKey").isNone());
    EXPECT_TRUE(owner->attached("timerCompleteBlockKey").isNone());
}

TEST_F(XTTimerTest, ACountOfOneOnlyEnds) {
    XTTimer::startTimerDuration(owner, 2, 1, tick(), end());
    kit::testing::advance(10);
    EXPECT_EQ(events, std::vector<std::string>({"end @2"}));
}

TEST_F(XTTimerTest, StateHangsOnTheObjectWhileRunning) {
    XTTimer::startTimerDuration(owner, 1, 4, tick(), end());
    // Held in a local so that its validity can still be checked after stopTimer has removed the
    // attachment.
    auto timer = owner->attached("timerKey").objectAs<kit::Timer>();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(owner->attached("timesKey").integerValue(), 4);
    kit::testing::advance(1);
    EXPECT_EQ(owner->attached("timesKey").integerValue(), 3);
    XTTimer::stopTimer(owner);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(owner->attached("timerKey").isNone());
    kit::testing::advance(10);
    EXPECT_EQ(events, std::vector<std::string>({"tick 3 @1"}));
}

TEST_F(XTTimerTest, StartingAgainStopsTheFirstTimer) {
    XTTimer::startTimerDuration(owner, 1, 5, tick("a "), end("a "));
    kit::testing::advance(1);
    // Replaces the countdown at second 1, so the new firings fall on seconds 3 and 5. Had the
    // first timer gone on, "a tick 3 @2" would appear between them.
    XTTimer::startTimerDuration(owner, 2, 2, tick("b "), end("b "));
    kit::testing::advance(10);
    EXPECT_EQ(events, std::vector<std::string>({"a tick 4 @1", "b tick 1 @3", "b end @5"}));
}

// Zero counts down through the whole unsigned range: the end is in practice never reached.
TEST_F(XTTimerTest, ACountOfZeroTicksUntilStopped) {
    // The count is lowered before it is compared with zero, so 0 wraps to 18446744073709551615 and
    // the first firing is a tick, not the end.
    XTTimer::startTimerDuration(owner, 1, 0, tick(), end());
    kit::testing::advance(3);
    const auto max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(events, std::vector<std::string>({"tick " + std::to_string(max) + " @1",
                                                "tick " + std::to_string(max - 1) + " @2",
                                                "tick " + std::to_string(max - 2) + " @3"}));
    XTTimer::stopTimer(owner);
    kit::testing::advance(3);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(XTTimerTest, BlocksMayBeMissing) {
    // Without blocks the countdown still runs its two firings and clears its state.
    XTTimer::startTimerDuration(owner, 1, 2, {}, {});
    kit::testing::advance(5);
    EXPECT_TRUE(owner->attached("timerKey").isNone());
    // With no object there is nothing to attach the state to; the valid blocks passed here must
    // never run.
    XTTimer::startTimerDuration(nullptr, 1, 2, tick(), end());
    XTTimer::stopTimer(nullptr);
    kit::testing::advance(5);
    EXPECT_TRUE(events.empty());
}

TEST_F(XTTimerTest, TheRunningTimerKeepsItsObjectAliveUntilItEnds) {
    std::weak_ptr<kit::Object> watched = owner;
    XTTimer::startTimerDuration(owner, 1, 2, tick(), end());
    owner.reset();
    kit::testing::advance(1);
    EXPECT_FALSE(watched.expired());
    kit::testing::advance(1);
    // The object may be released only by work still queued after the last firing, so the queue is
    // drained before the check.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(events, std::vector<std::string>({"tick 1 @1", "end @2"}));
}

// An end block that starts the next countdown on the same object must not have it stopped.
TEST_F(XTTimerTest, AnEndBlockMayStartTheNextCountdown) {
    // The old state has to be cleared before the end block runs; clearing it afterwards would
    // remove the timer this block has just attached. The second countdown starts at second 1,
    // hence its events at 2 and 3.
    XTTimer::startTimerDuration(owner, 1, 1, tick("a "), [this] {
        events.push_back("a end" + at());
        XTTimer::startTimerDuration(owner, 1, 2, tick("b "), end("b "));
    });
    kit::testing::advance(10);
    EXPECT_EQ(events, std::vector<std::string>({"a end @1", "b tick 1 @2", "b end @3"}));
}

TEST_F(XTTimerTest, ATickBlockMayStopTheTimer) {
    XTTimer::startTimerDuration(
        owner, 1, 5,
        [this](std::uint64_t remaining) {
            events.push_back("tick " + std::to_string(remaining));
            // Stops the timer from within its own firing. Stopping is not completing: neither
            // another tick nor the end block may follow.
            XTTimer::stopTimer(owner);
        },
        end());
    kit::testing::advance(10);
    EXPECT_EQ(events, std::vector<std::string>({"tick 4"}));
}

} // namespace
