#pragma once
// Freezing a view's layer animations where they stand, and setting the layer running again.
// Times are layer times (kit::Layer: speed, timeOffset, beginTime) on the monotonic clock.

#include "kit/ui/Forward.h"

#include <memory>

namespace pellak::Animation {

// The layer's local time now, through the layer times of its superviews.
double localTime(const std::shared_ptr<kit::View>& view);

// Speed 0 and time offset at the layer's local time now: its animations stand still.
void stopAnimation(const std::shared_ptr<kit::View>& view);
// Speed 1 and time offset 0 again; the begin time becomes the layer's local time now, read while
// it is still frozen, minus the frozen time. Read while frozen, the two are the same, so the
// begin time is 0: the animations go on from where the clock stands, not from where they stood.
void pauseAnimation(const std::shared_ptr<kit::View>& view);

} // namespace pellak::Animation
