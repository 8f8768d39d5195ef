#pragma once
// Any object can run one counted repeating timer: a tick block on each firing with the count that
// remains, and an end block on the last one. The first firing comes one interval after the start;
// a count of 3 ticks with 2, then 1, and ends on the third firing. A count of 0 counts as the
// largest unsigned number, so it ticks until stopTimer. Starting another timer on the same object
// stops the first. While it runs, the timer keeps its object alive.
//
// The state hangs on the object under "timerKey" (the timer), "timesKey" (the remaining count),
// "timerActionBlockKey" and "timerCompleteBlockKey" (the blocks). Main thread only.

#include "kit/foundation/Object.h"
#include "kit/foundation/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pellak::XTTimer {

inline constexpr const char* kTimerKey = "timerKey";
inline constexpr const char* kTimesKey = "timesKey";
inline constexpr const char* kTimerActionBlockKey = "timerActionBlockKey";
inline constexpr const char* kTimerCompleteBlockKey = "timerCompleteBlockKey";

using ActionBlock = std::function<void(std::uint64_t remaining)>;
using CompleteBlock = std::function<void()>;

// Starts the counted timer (either block may be empty). Ignored for no object.
void startTimerDuration(const std::shared_ptr<kit::Object>& object, double duration, std::int64_t times,
                        ActionBlock action, CompleteBlock complete);
// Stops the counted timer and forgets its state.
void stopTimer(const std::shared_ptr<kit::Object>& object);
// One tick; called by the running timer.
void timerRepeatAction(const std::shared_ptr<kit::Object>& object, kit::Timer& timer);

} // namespace pellak::XTTimer
