/*
 * Turns touches into control events and passes them to the registered actions. Each touch method
 * updates tracking and highlight first and calls sendActionsForControlEvents last, so an action
 * sees the new state. Subclasses join in through the tracking hooks and stateDidChange. Whether a
 * finger counts as inside is decided by isNear, and touchInside_ carries that answer from one move
 * to the next.
 */
#include "kit/ui/Control.h"

#include <algorithm>

namespace kit {

namespace {
// A finger that leaves a control is still "inside" within this margin, as on the phone.
constexpr double kTouchSlop = 70;
} // namespace

// The field is written before the hook runs, so stateDidChange already reads the new value through
// state(). Setting the same value again does nothing.
void Control::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        stateDidChange();
        setNeedsDisplay();
    }
}

void Control::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        stateDidChange();
        setNeedsDisplay();
    }
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        stateDidChange();
        setNeedsDisplay();
    }
}

// States combine as bits: a control that is both disabled and selected gives 2 | 4 = 6.
unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) {
        s |= ControlStateHighlighted;
    }
    if (!enabled_) {
        s |= ControlStateDisabled;
    }
    if (selected_) {
        s |= ControlStateSelected;
    }
    return s;
}

void Control::addTarget(unsigned events, const Action& action, const std::string& name) {
    if (action) {
        targets_.push_back({events, action, name, {}, false});
    }
}

void Control::addTarget(const std::weak_ptr<Object>& owner, unsigned events, const Action& action,
                        const std::string& name) {
    if (action) {
        targets_.push_back({events, action, name, owner, true});
    }
}

// Clears only the given event bits. An action added for TouchDown and TouchUpInside (0x41) keeps
// 0x40 when TouchDown is removed, and is dropped once no bits remain.
void Control::removeTarget(const std::string& name, unsigned events) {
    for (auto& t : targets_) {
        if (name.empty() || t.name == name) {
            t.events &= ~events;
        }
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

bool Control::hasActions(unsigned events) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.events & events; });
}

std::vector<std::string> Control::actionNames(unsigned event) const {
    std::vector<std::string> names;
    for (const auto& t : targets_) {
        if (t.events & event) {
            names.push_back(t.name);
        }
    }
    return names;
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto self = sharedAs<Control>(); // an action may drop the last other reference
    // Loops over a copy because an action may add or remove targets. Such changes count from the
    // next send, and an action matching several of the sent bits still runs once.
    auto targets = targets_;
    for (const auto& t : targets) {
        if (!(t.events & events)) {
            continue;
        }
        // An empty weak pointer also reports expired, so the bound flag is what keeps actions
        // added without an owner running.
        if (t.bound && t.owner.expired()) {
            continue;
        }
        t.action(*this);
    }
}

std::shared_ptr<View> Control::hitTest(Point point) {
    if (!enabled_) {
        return nullptr;
    }
    return View::hitTest(point);
}

bool Control::isNear(const Touch& touch) {
    Point p = touch.locationIn(sharedAs<View>());
    // A negative inset grows the rectangle: a control 100 wide accepts x from -70 up to 170.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) {
        return;
    }
    const Touch& touch = touches.front();
    tracking_ = beginTracking(touch);
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touch.tapCount > 1) {
        events |= ControlEventTouchDownRepeat;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) {
        return;
    }
    const Touch& touch = touches.front();
    bool inside = isNear(touch);
    if (tracking_) {
        tracking_ = continueTracking(touch);
    }
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter or exit is added only when the finger crosses the margin, in the same send as the drag
    // event.
    if (inside != touchInside_) {
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    }
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) {
        return;
    }
    const Touch& touch = touches.front();
    bool inside = isNear(touch);
    if (tracking_) {
        endTracking(touch);
    }
    tracking_ = false;
    touchInside_ = inside;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

// Has no enabled check, so a control disabled during a touch still loses its highlight here.
void Control::touchesCancelled(const std::vector<Touch>&) {
    if (tracking_) {
        cancelTracking();
    }
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace kit
