/*
 * Checks that a timer can carry a name and can be paused and resumed with its remaining time kept.
 * The tests move the clock with kit::testing::advance and count firings in local integers. Pausing
 * parks the fire date in the distant future and records the remaining seconds in a dictionary
 * belonging to that timer; after resuming, the timer fires once those seconds have passed.
 */
#include "CoreLib/Timer+Private.h"
#include "CoreLib/Timer+XTExtension.h"

#include "kit/testing/Fixture.h"

namespace {

using namespace pellak;

class TimerXTExtensionTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // Stops the timers before the base class cleans up: their blocks refer to counters that
        // lived in the test body and are gone by now, so a later firing would write to a dead
        // variable.
        for (auto& timer : timers_) {
            timer->invalidate();
        }
        kit::testing::Test::TearDown();
    }

    // fired is captured by reference and must outlive the last firing. The timer is also kept in
    // timers_ so that TearDown can stop it.
    std::shared_ptr<kit::Timer> timer(double interval, int& fired, bool repeats = false) {
        auto made = kit::Timer::scheduledTimer(interval, repeats, [&fired] { ++fired; });
        timers_.push_back(made);
        return made;
    }

private:
    std::vector<std::shared_ptr<kit::Timer>> timers_;
};

TEST_F(TimerXTExtensionTest, NameReadsBackOnlyAText) {
    int fired = 0;
    auto t = timer(10, fired);
    EXPECT_EQ(XTExtension::name(t), std::nullopt);
    XTExtension::setName(t, "countdown");
    EXPECT_EQ(XTExtension::name(t), "countdown");
    EXPECT_EQ(t->attached("NSTimer.name"), kit::Value("countdown"));
    XTExtension::setName(t, 5);
    EXPECT_EQ(XTExtension::name(t), std::nullopt);
    EXPECT_EQ(t->attached("NSTimer.name"), kit::Value(5)); // stored all the same
    XTExtension::setName(nullptr, "x");
    EXPECT_EQ(XTExtension::name(nullptr), std::nullopt);
}

TEST_F(TimerXTExtensionTest, APausedTimerFiresTheRemainingTimeAfterResume) {
    int fired = 0;
    auto t = timer(4, fired);
    XTExtension::pause(t);
    EXPECT_EQ(t->fireDate(), kit::Date::distantFuture());
    EXPECT_TRUE(Private::pauseDictionary(t).get("BS IsPaused Key").boolValue());
    EXPECT_EQ(Private::pauseDictionary(t).get("BS RemainingTimeInterval Key").doubleValue(), 4);

    kit::testing::advance(10);
    EXPECT_EQ(fired, 0);
    XTExtension::resume(t);
    EXPECT_FALSE(Private::pauseDictionary(t).get("BS IsPaused Key").boolValue());
    kit::testing::advance(3.9);
    EXPECT_EQ(fired, 0);
    kit::testing::advance(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerXTExtensionTest, ASecondPauseKeepsTheFirstRemainingTime) {
    int fired = 0;
    auto t = timer(4, fired);
    kit::testing::advance(1);
    XTExtension::pause(t); // 3 s left
    kit::testing::advance(1);
    XTExtension::pause(t);
    kit::testing::advance(8);
    // Resumed at second 10 with the 3 seconds saved at second 1, the timer is due at 13: 2.9 more
    // seconds bring nothing, the last 0.1 the firing.
    XTExtension::resume(t);
    kit::testing::advance(2.9);
    EXPECT_EQ(fired, 0);
    kit::testing::advance(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerXTExtensionTest, ResumeWithoutPauseAndInvalidTimersChangeNothing) {
    int fired = 0;
    auto running = timer(4, fired);
    const auto due = running->fireDate();
    kit::testing::advance(1);
    XTExtension::resume(running);
    EXPECT_EQ(running->fireDate(), due);

    auto stopped = timer(4, fired);
    stopped->invalidate();
    const auto last = stopped->fireDate();
    XTExtension::pause(stopped);
    EXPECT_EQ(stopped->fireDate(), last);
    EXPECT_FALSE(Private::pauseDictionary(stopped).get("BS IsPaused Key").boolValue());

    XTExtension::pause(nullptr);
    XTExtension::resume(nullptr);
    EXPECT_TRUE(Private::pauseDictionary(nullptr).empty());
}

TEST_F(TimerXTExtensionTest, EachTimerHasItsOwnPauseState) {
    int firstFired = 0;
    int secondFired = 0;
    auto first = timer(2, firstFired, true);
    auto second = timer(2, secondFired, true);
    XTExtension::pause(first);
    kit::testing::advance(4);
    EXPECT_EQ(firstFired, 0);
    EXPECT_EQ(secondFired, 2);
    XTExtension::resume(second); // not paused: ignored
    // first has used none of its 2 seconds, so it is due at second 6. second fires at 2, 4 and 6,
    // which gives 1 and 3 firings at the end.
    XTExtension::resume(first);
    kit::testing::advance(2);
    EXPECT_EQ(firstFired, 1);
    EXPECT_EQ(secondFired, 3);
}

} // namespace
