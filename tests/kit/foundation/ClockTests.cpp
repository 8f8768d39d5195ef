#include "kit/foundation/Clock.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using kit::Clock;
using kit::Date;
using kit::ManualClock;

class ClockTest : public kit::testing::Test {};

TEST_F(ClockTest, TheFixturePinsClockZoneAndSandbox) {
    EXPECT_EQ(Date::now().timeIntervalSince1970(), kit::testing::kFixtureNow);
    EXPECT_EQ(&Clock::current(), &clock());
    EXPECT_EQ(kit::TimeZone::defaultZone().identifier(), "Asia/Shanghai");
    EXPECT_EQ(kit::Sandbox::home(), home());
    EXPECT_TRUE(std::filesystem::is_directory(home()));
    EXPECT_TRUE(kit::RunLoop::main().isLoopThread());
    EXPECT_FALSE(kit::RunLoop::main().nextFireDate());
}

TEST_F(ClockTest, ManualClockMovesOnlyWhenTold) {
    ManualClock manual(100);
    EXPECT_EQ(manual.now(), 100);
    EXPECT_EQ(manual.monotonic(), 0);

    manual.advance(2.5);
    EXPECT_EQ(manual.now(), 102.5);
    EXPECT_EQ(manual.monotonic(), 2.5);

    // Setting the wall time, even backwards, leaves monotonic time alone.
    manual.set(50);
    EXPECT_EQ(manual.now(), 50);
    EXPECT_EQ(manual.monotonic(), 2.5);

    // Time never runs backwards through advance.
    manual.advance(-10);
    EXPECT_EQ(manual.now(), 50);
    EXPECT_EQ(manual.monotonic(), 2.5);
}

TEST_F(ClockTest, DateNowReadsWhicheverClockIsInstalled) {
    clock().advance(30);
    EXPECT_EQ(Date::now().timeIntervalSince1970(), kit::testing::kFixtureNow + 30);
    EXPECT_EQ(Date(kit::testing::kFixtureNow + 90).timeIntervalSinceNow(), 60);

    auto other = std::make_shared<ManualClock>(7);
    Clock::install(other);
    EXPECT_EQ(Date::now().timeIntervalSince1970(), 7);

    Clock::install(nullptr);
    EXPECT_NE(dynamic_cast<kit::RealClock*>(&Clock::current()), nullptr);
}

TEST_F(ClockTest, AReferenceToAReplacedClockStaysUsable) {
    Clock& before = Clock::current();
    {
        auto replacement = std::make_shared<ManualClock>(1);
        Clock::install(replacement);
    }
    // The fixture's clock was replaced and the replacement's last owner is gone; both readings
    // must still be sound (a thread may hold such a reference while a test swaps clocks).
    EXPECT_EQ(before.now(), kit::testing::kFixtureNow);
    EXPECT_EQ(Clock::current().now(), 1);
}

TEST(RealClockTest, MonotonicTimeNeverGoesBack) {
    kit::RealClock real;
    double first = real.monotonic();
    double second = real.monotonic();
    EXPECT_LE(first, second);
}

} // namespace
