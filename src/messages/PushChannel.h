#pragma once
// The push road while the app runs: every few seconds, while a user is signed in, the app asks the
// message server's push route for what arrived since the last answer, and the push service hands
// each message to the app as a custom message (the push handler stores and shows it). The cursor
// is kept per user in the user defaults, so a restart neither repeats old pushes nor skips new
// ones; a first sign-in starts from "now" (what came before arrives by the pull).

#include <string>

namespace kit {
class Object;
}

namespace pellak::PushChannel {

inline constexpr double kInterval = 2.0;
inline constexpr const char* kCursorKey = "pushChannelCursor";

// Starts the channel's timer afresh; it polls only while someone is signed in.
void install();
// Stops it (tests).
void uninstall();
// One poll now (the timer's work).
void poll();
// The object whose request queue carries the polls.
kit::Object& requestSender();

} // namespace pellak::PushChannel
