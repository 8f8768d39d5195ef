#pragma once
// kit::GestureRecognizer: the base of tap, long-press, swipe, pan and pinch recognizers. A
// recognizer attached to a view sees the touches that begin in that view (or its subviews) before
// the view does; when it recognizes, it calls its actions and, if it cancels touches in view, the
// view's own touch handling is cancelled.

#include "kit/graphics/Geometry.h"
#include "kit/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    // Adds an action; the name is kept so that one action can be removed again.
    void addTarget(const Action& action, const std::string& name = {});
    void removeTarget(const std::string& name);
    bool hasTarget(const std::string& name) const;

    std::shared_ptr<View> view() const { return view_.lock(); }
    GestureState state() const { return state_; }
    bool enabled = true;
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    std::weak_ptr<GestureRecognizerDelegate> delegate;

    // Location of the gesture (the centroid of its touches) in the given view's coordinates.
    Point locationInView(const std::shared_ptr<View>& view) const;

    // Another recognizer that must fail before this one may recognize (double tap over tap).
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
        mustFail_ = other;
    }

    // Touch input, driven by the application's touch dispatch.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    // Back to Possible, ready for the next gesture.
    virtual void reset();

    // Called by View when attached or detached.
    void setView(const std::shared_ptr<View>& view) { view_ = view; }

protected:
    // Moves to a state; Began, Changed, Ended (Recognized) and Cancelled call the actions.
    void setState(GestureState state);
    std::shared_ptr<GestureRecognizer> mustFail() const { return mustFail_.lock(); }

private:
    struct Target {
        Action action;
        std::string name;
    };
    std::weak_ptr<View> view_;
    GestureState state_ = GestureState::Possible;
    std::vector<Target> targets_;
    std::vector<Touch> touches_;
    std::weak_ptr<GestureRecognizer> mustFail_;
};

} // namespace kit
