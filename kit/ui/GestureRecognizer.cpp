/*
 * Keeps a recognizer's named actions, its latest touches and its state, and runs the actions as
 * the state changes. The began, moved and ended callbacks replace the stored touches, from which
 * locationInView takes a mean. What the touches amount to is left to subclasses, which call
 * setState; there the application and the delegate may turn a start into Failed without any action
 * running, so a caller must read state() afterwards.
 */
#include "kit/ui/GestureRecognizer.h"

#include "kit/ui/Application.h"
#include "kit/ui/View.h"

#include <algorithm>

namespace kit {

void GestureRecognizer::addTarget(const Action& action, const std::string& name) {
    if (action) {
        targets_.push_back({action, name});
    }
}

void GestureRecognizer::removeTarget(const std::string& name) {
    std::erase_if(targets_, [&](const Target& t) { return t.name == name; });
}

bool GestureRecognizer::hasTarget(const std::string& name) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.name == name; });
}

Point GestureRecognizer::locationInView(const std::shared_ptr<View>& view) const {
    if (touches_.empty()) {
        return {};
    }
    // Touches at (10, 20) and (30, 40) give (20, 30).
    Point sum;
    for (const auto& t : touches_) {
        Point p = t.locationIn(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    return {sum.x / double(touches_.size()), sum.y / double(touches_.size())};
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    touches_ = touches;
}
void GestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    touches_ = touches;
}
void GestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    touches_ = touches;
}
void GestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    setState(GestureState::Cancelled);
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    touches_.clear();
}

void GestureRecognizer::setState(GestureState state) {
    // Asked on leaving Possible, so a gesture that has begun is not asked again when it ends.
    if (state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended) &&
        !Application::shared().gestureMayRecognize(*this)) {
        state_ = GestureState::Failed;
        return;
    }
    if (state == GestureState::Began) {
        auto d = delegate.lock();
        if (d && !d->gestureRecognizerShouldBegin(*this)) {
            state_ = GestureState::Failed;
            return;
        }
    }
    state_ = state;
    if (state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended ||
        state == GestureState::Cancelled) {
        // Keep the recognizer alive while its actions run (an action may remove it).
        auto self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
        // A copy, because an action may add or remove targets and so upset the loop; a target
        // added meanwhile first runs at the next state change.
        auto targets = targets_;
        for (const auto& t : targets) {
            t.action(*this);
        }
    }
}

} // namespace kit
