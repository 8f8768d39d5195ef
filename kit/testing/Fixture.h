#pragma once
// kit::testing::Test: the base fixture of the kit's and the system's tests. Each test gets
//  - a fresh sandbox home in a new temporary folder (removed afterwards), with user defaults,
//    the secure store and the default notification centre made anew,
//  - the manual clock at kFixtureNow (2025-12-12 10:00:00 in Asia/Shanghai, a Friday),
//  - the default time zone pinned to "Asia/Shanghai",
//  - an empty main run loop bound to the test's thread,
//  - the device, settings, bundle and application as new, no windows on screen,
//  - the fixed-metric text measurer (CJK one em, Latin half an em, lines 1.2 em), so expected
//    sizes can be worked out by hand.
// TearDown puts the real clock, the machine's time zone and the default home back.
//
// The free functions drive the main run loop: runUntilIdle() runs what is due now, advance(dt)
// moves the manual clock (firing timers and delayed work in order), runUntil(pred, timeout) waits
// in real time for work done on other threads (HTTP against the loopback server).

#include "kit/foundation/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace kit::testing {

// 2025-12-12 10:00:00 Asia/Shanghai (02:00:00 UTC).
inline constexpr double kFixtureNow = 1765504800;

class Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The manual clock installed for this test.
    ManualClock& clock() { return *clock_; }
    // This test's sandbox home.
    const std::filesystem::path& home() const { return home_; }

private:
    std::shared_ptr<ManualClock> clock_;
    std::filesystem::path home_;
};

// Runs the main run loop until nothing is due now; false when it gave up on endless work.
bool runUntilIdle();
// Moves the manual clock forward, running everything that falls due on the way, in order.
void advance(double seconds);
// Runs the main run loop until the predicate holds or the real-time timeout passes; answers
// whether the predicate held. A timeout of a second or more only guards against a hang, so it is
// stretched by kHangGuardStretch: on a machine whose every core is busy, work that takes a second
// when idle can take many times that, and the test must still pass.
bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds = 10);
inline constexpr double kHangGuardStretch = 6;

} // namespace kit::testing
