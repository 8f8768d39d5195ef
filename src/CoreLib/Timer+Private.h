#pragma once
// The pause state of a timer: a small mutable dictionary hung on the timer itself, so it lives and
// dies with that timer and never leaks into another one.
//   "BS IsPaused Key": true while the timer is paused;
//   "BS RemainingTimeInterval Key": the seconds that were left until its next firing when it was
//   paused.

#include "kit/foundation/Timer.h"
#include "kit/foundation/Value.h"

#include <memory>

namespace pellak::Private {

inline constexpr const char* kIsPausedKey = "BS IsPaused Key";
inline constexpr const char* kRemainingTimeIntervalKey = "BS RemainingTimeInterval Key";

// The timer's pause entry, made empty on first request; an empty dictionary for no timer.
kit::Dictionary pauseDictionary(const std::shared_ptr<kit::Timer>& timer);

} // namespace pellak::Private
