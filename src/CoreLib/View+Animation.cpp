/*
 * Works out a layer's local time by climbing to the topmost view, and freezes or restarts the
 * layer by rewriting its three timing fields.
 */
#include "CoreLib/View+Animation.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/View.h"

namespace pellak::Animation {

double localTime(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return kit::Clock::current().monotonic();
    }
    const double parentTime = localTime(view->superview());
    const kit::Layer& layer = view->layer;
    // At parent time 100, begin time 20, speed 1 and offset 0 give 80. With speed 0 and offset 80
    // the result stays 80 whatever the parent time.
    return (parentTime - layer.beginTime) * layer.speed + layer.timeOffset;
}

void stopAnimation(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return;
    }
    // Must be read before the speed becomes 0, or only the old offset would come back. A second
    // call finds the same time and changes nothing.
    const double now = localTime(view);
    view->layer.speed = 0;
    view->layer.timeOffset = now;
}

void pauseAnimation(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return;
    }
    const double frozenAt = view->layer.timeOffset;
    const double now = localTime(view);
    view->layer.speed = 1;
    view->layer.timeOffset = 0;
    view->layer.beginTime = now - frozenAt;
}

} // namespace pellak::Animation
