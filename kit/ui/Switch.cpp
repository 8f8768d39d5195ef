/*
 * Keeps a fixed-size on/off control that flips when a touch ends inside it, and redraws when the
 * value really changes.
 */
#include "kit/ui/Switch.h"

namespace kit {

Switch::Switch() : Control(Rect(Point(), defaultSize)) {
    opaque = false;
}

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, defaultSize)) {
    opaque = false;
}

void Switch::setOn(bool on, bool) {
    if (on_ != on) {
        on_ = on;
        setNeedsDisplay();
    }
}

void Switch::setFrame(const Rect& frame) {
    Control::setFrame({frame.origin, defaultSize});
}

Size Switch::sizeThatFits(Size) const {
    return defaultSize;
}

void Switch::endTracking(const Touch& touch) {
    // A finger lifted outside the bounds leaves the value alone and sends no event.
    if (!bounds().contains(touch.locationIn(sharedAs<View>()))) {
        return;
    }
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace kit
