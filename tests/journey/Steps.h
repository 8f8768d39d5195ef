#pragma once
// The steps journeys are made of, as a person takes them: wait until the app is still (every
// request answered and what the answers started done), tap what is drawn and let the screen
// settle, log in through the login screen, look at the stand-in's log. Waiting is for the app to
// be still, never for a time: the real-time bounds only stop a hang.

#include "JourneyFixture.h"

#include "kit/net/Session.h"
#include "kit/testing/Drawn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak::testing {

// A real-time bound that only a hang reaches (the fixture stretches it for a busy machine).
inline constexpr double kHangSeconds = 20;

// Runs the app until no request is in flight and nothing is due on the run loop, then moves the
// clock on by `seconds` (transitions, toasts, timers of the screen) and does it again, until
// nothing moves.
inline void settle(double seconds = 1) {
    auto& session = kit::net::Session::shared();
    for (int round = 0; round < 16; ++round) {
        EXPECT_TRUE(kit::testing::runUntil([&] { return session.activeTransferCount() == 0; }, kHangSeconds))
            << "requests still unanswered";
        kit::testing::runUntilIdle();
        if (session.activeTransferCount() == 0) {
            break;
        }
    }
    if (seconds > 0) {
        kit::testing::advance(seconds);
        settle(0);
    }
}

// Waits until the text is drawn, settling meanwhile (requests answered, the clock moved on a
// little at a time so that what waits on it can run); false, without a failure, if it never is.
inline bool waitDrawn(const std::string& text, int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        if (kit::testing::isDrawn(text)) {
            return true;
        }
        settle(0.5);
    }
    return kit::testing::isDrawn(text);
}

// Taps and lets the screen settle.
inline bool tapOn(const std::string& text) {
    const bool tapped = kit::testing::tapText(text);
    settle();
    return tapped;
}

// The app's back arrow picture, drawn by screens that draw their own bar (web pages).
inline constexpr const char* kBackArrow = "common_navbar_back_nor";

// Whether a back arrow is drawn where a finger reaches it: the navigation bar's, else the app's
// arrow picture.
inline bool backArrowDrawn() {
    return kit::testing::backIsDrawn() || kit::testing::isPictureDrawn(kBackArrow);
}

// Taps the back arrow drawn on top and lets the screen settle.
inline bool goBack() {
    const bool tapped =
        kit::testing::backIsDrawn() ? kit::testing::tapBack() : kit::testing::tapImage(kBackArrow);
    settle();
    return tapped;
}

// The stand-in's log lines of a route ("user/identification/login").
inline std::vector<std::string> linesOf(const std::vector<std::string>& log, const std::string& route) {
    std::vector<std::string> out;
    for (const auto& line : log) {
        if (line.find(" " + route + " ") != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

} // namespace pellak::testing
