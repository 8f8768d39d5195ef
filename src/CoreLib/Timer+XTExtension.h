#pragma once
// A name for a timer, and pausing and resuming a running timer. Both run on the main thread, as
// timers do. No timer (nullptr) is ignored.

#include "kit/foundation/Timer.h"
#include "kit/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak::XTExtension {

inline constexpr const char* kTimerNameKey = "NSTimer.name";

// The timer's name; nothing unless a text was stored.
std::optional<std::string> name(const std::shared_ptr<kit::Timer>& timer);
// Stores any value as the name (none removes it); only a text reads back.
void setName(const std::shared_ptr<kit::Timer>& timer, const kit::Value& name);

// Remembers how long the timer had left and moves its next firing to the distant future. Ignored
// on an invalid timer and on one already paused (the first remaining time is kept).
void pause(const std::shared_ptr<kit::Timer>& timer);
// Lets a paused timer fire the remembered time from now. Ignored on an invalid timer and on one
// that is not paused.
void resume(const std::shared_ptr<kit::Timer>& timer);

} // namespace pellak::XTExtension
