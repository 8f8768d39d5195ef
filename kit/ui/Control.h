#pragma once
// kit::Control: a view that turns touches into events (touch down, up inside, value changed,
// editing events) and sends them to its actions. Actions are blocks; a named action can be removed
// again, and an action bound to an owner is skipped once the owner is gone.

#include "kit/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

    void addTarget(unsigned events, const Action& action, const std::string& name = {});
    void addTarget(const std::weak_ptr<Object>& owner, unsigned events, const Action& action,
                   const std::string& name = {});
    // Removes the actions with this name for these events (all names when the name is empty).
    void removeTarget(const std::string& name, unsigned events = ControlEventAllEvents);
    bool hasActions(unsigned events) const;
    std::vector<std::string> actionNames(unsigned event) const;
    virtual void sendActionsForControlEvents(unsigned events);

    // Touch tracking: highlighted while the finger is inside; up inside sends TouchUpInside.
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    std::shared_ptr<View> hitTest(Point point) override;

protected:
    // Hooks for subclasses that track a finger (sliders, switches).
    virtual bool beginTracking(const Touch&) { return true; }
    virtual bool continueTracking(const Touch&) { return true; }
    virtual void endTracking(const Touch&) {}
    virtual void cancelTracking() {}
    // Called when enabled, selected or highlighted change, to refresh the look.
    virtual void stateDidChange() {}

private:
    // Whether a touch is on the control or near enough to it to count as inside.
    bool isNear(const Touch& touch);

    struct Target {
        unsigned events;
        Action action;
        std::string name;
        std::weak_ptr<Object> owner;
        bool bound;
    };
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    std::vector<Target> targets_;
};

} // namespace kit
