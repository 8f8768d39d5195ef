/*
 * Turns touches into taps, long presses, swipes, pans and pinches, on a shared base that handles
 * timers, failure and waiting for another recognizer. A touch that begins is recorded as the
 * start; moves and lifts are measured against it and either fail the gesture or recognize it,
 * while a pinch is driven by its simulate calls. Taps and swipes recognize through
 * recognizeDiscrete, which may hold them until a partner has finished; the others call transition
 * themselves. State changes here go through transition rather than setState, because transition
 * also tells the held recognizers the outcome.
 */
#include "kit/ui/Gestures.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Control.h"
#include "kit/ui/View.h"

#include <cmath>

namespace kit {

namespace {
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
bool terminal(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}
double now() {
    return Clock::current().monotonic();
}
} // namespace

// ---- StandardGestureRecognizer ----------------------------------------------------------------

bool StandardGestureRecognizer::beginGesture(const std::vector<Touch>& touches) {
    // While it waits for its partner, new touches are refused, so that the gesture already made is
    // not overwritten. A single tap waiting on a double tap is in this position when the second
    // tap lands.
    if (waiting_) {
        return false;
    }
    // A finished gesture keeps its state until the next touch, which starts afresh here. The reset
    // is virtual, so the subclass's own counts and points are cleared too.
    if (terminal(state())) {
        reset();
    }
    engaged_ = true;
    GestureRecognizer::touchesBegan(touches);
    return true;
}

std::optional<Point> StandardGestureRecognizer::beginTouches(const std::vector<Touch>& touches, int minimum,
                                                             int maximum) {
    // The order matters: beginGesture first takes a finished gesture back to Possible. If the
    // state is still something else, a gesture is under way, and its start must not be replaced by
    // that of an added finger.
    if (touches.empty() || !beginGesture(touches) || state() != GestureState::Possible) {
        return std::nullopt;
    }
    const int n = static_cast<int>(touches.size());
    if (n < minimum || n > maximum) {
        fail();
        return std::nullopt;
    }
    return touches.front().locationInWindow;
}

bool StandardGestureRecognizer::followsTouches(const std::vector<Touch>& touches) const {
    // Moves and lifts count only after a begin was accepted and while nothing is decided. Once the
    // gesture has failed, the rest of the same touch is ignored here.
    return !waiting_ && engaged_ && !touches.empty() && state() == GestureState::Possible;
}

void StandardGestureRecognizer::reset() {
    GestureRecognizer::reset();
    waiting_ = false;
    engaged_ = false;
    // A timer still pending finds a different generation when it fires and does nothing.
    ++timerGeneration_;
}

void StandardGestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    // The gesture is already made and its outcome rests with the partner, so a cancel no longer
    // touches it.
    if (waiting_) {
        return;
    }
    cancelTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        transition(GestureState::Cancelled);
    } else if (state() == GestureState::Possible) {
        // Failed rather than Cancelled: setState runs the actions for Cancelled, and nobody has
        // been told of a gesture that never began.
        transition(GestureState::Failed);
    }
}

void StandardGestureRecognizer::transition(GestureState state) {
    auto self = std::static_pointer_cast<StandardGestureRecognizer>(shared_from_this());
    setState(state);
    // Read back, since setState may have refused: a request for Began can end in Failed, and the
    // waiters must hear the real outcome.
    const GestureState reached = this->state();
    bool recognized = reached == GestureState::Began || reached == GestureState::Ended;
    bool failed = reached == GestureState::Failed || reached == GestureState::Cancelled;
    if (!recognized && !failed) {
        return;
    }
    // The list is emptied before anyone is called, so each waiter hears once even if its actions
    // lead back here. Changed returns above and leaves the waiters in place.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (const auto& weak : waiters) {
        if (auto w = weak.lock()) {
            w->partnerFinished(recognized);
        }
    }
}

// With outsideTouches the call comes from a timer or a partner, and the recognizer goes straight
// back to Possible. Within a touch callback it stays Failed instead, which makes it ignore the
// rest of that touch.
void StandardGestureRecognizer::fail(bool outsideTouches) {
    cancelTimer();
    transition(GestureState::Failed);
    if (outsideTouches) {
        reset();
    }
}

void StandardGestureRecognizer::recognizeDiscrete(bool outsideTouches) {
    auto partner = std::dynamic_pointer_cast<StandardGestureRecognizer>(mustFail());
    // Waits only for a partner that is enabled, has taken a touch and is still undecided, because
    // such a partner will yet report through transition. If a double tap has already failed, the
    // single tap does not wait for it.
    if (partner && partner.get() != this && partner->enabled && partner->engaged_ &&
        partner->state() == GestureState::Possible) {
        waiting_ = true;
        partner->waiters_.push_back(std::static_pointer_cast<StandardGestureRecognizer>(shared_from_this()));
        return;
    }
    finishRecognizing(outsideTouches);
}

void StandardGestureRecognizer::finishRecognizing(bool outsideTouches) {
    auto self = shared_from_this();
    cancelTimer();
    auto d = delegate.lock();
    // The delegate is asked here because setState asks it only for Began, and a discrete gesture
    // goes straight to Ended. The application may still refuse inside setState.
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
        transition(GestureState::Failed);
    } else {
        transition(GestureState::Ended);
    }
    if (outsideTouches) {
        reset();
    }
}

void StandardGestureRecognizer::partnerFinished(bool recognized) {
    // A reset clears waiting_ but leaves the entry in the partner's list, so a late call must be
    // ignored.
    if (!waiting_) {
        return;
    }
    waiting_ = false;
    // The partner's success is this gesture's failure, and the other way round. Both run outside
    // touch handling, hence true.
    if (recognized) {
        fail(true);
    } else {
        finishRecognizing(true);
    }
}

void StandardGestureRecognizer::startTimer(double seconds, std::function<void()> block) {
    // Each start outdates the one before. A timer started as generation 3 is dropped if a reset
    // has made it 4 by the time it fires. The recognizer is held weakly, so the block may capture
    // a bare this: it does not run once the recognizer is gone.
    const unsigned generation = ++timerGeneration_;
    dispatch::after(seconds,
                    kit::weakly(std::static_pointer_cast<StandardGestureRecognizer>(shared_from_this()),
                                [generation, block = std::move(block)](StandardGestureRecognizer& self) {
                                    if (self.timerGeneration_ == generation) {
                                        block();
                                    }
                                }));
}

// ---- Tap --------------------------------------------------------------------------------------

TapGestureRecognizer::TapGestureRecognizer(Action action, const std::string& name) {
    addTarget(action, name);
}

void TapGestureRecognizer::reset() {
    StandardGestureRecognizer::reset();
    // Between the taps of one gesture the state stays Possible and no reset happens, which is how
    // the count survives from lift to lift.
    taps_ = 0;
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    auto start = beginTouches(touches, numberOfTouchesRequired);
    if (!start) {
        return;
    }
    cancelTimer(); // the next tap came in time
    start_ = *start;
    if (taps_ == 0) {
        firstTap_ = start_;
    } else if (distance(start_, firstTap_) > 2 * allowableMovement) {
        fail(); // the next tap landed elsewhere
    }
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (!followsTouches(touches)) {
        return;
    }
    GestureRecognizer::touchesMoved(touches);
    if (distance(touches.front().locationInWindow, start_) > allowableMovement) {
        fail();
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (!followsTouches(touches)) {
        return;
    }
    GestureRecognizer::touchesEnded(touches);
    ++taps_;
    // A control's own tap wins over a single tap recognized on one of its ancestors, so buttons
    // and fields keep working inside a view that, say, ends editing on a tap.
    if (numberOfTapsRequired == 1) {
        // Only a touch whose own view is a control gives way. A disabled control does not, nor
        // does the control this recognizer is attached to.
        auto control = std::dynamic_pointer_cast<Control>(touches.front().view.lock());
        if (control && control->isEnabled() && control != view()) {
            fail();
            return;
        }
    }
    if (taps_ < numberOfTapsRequired) {
        // The next tap must come soon, or this was not the gesture.
        startTimer(maximumTapInterval, [this] { fail(true); });
        return;
    }
    recognizeDiscrete();
}

// ---- Long press -------------------------------------------------------------------------------

LongPressGestureRecognizer::LongPressGestureRecognizer(Action action, const std::string& name) {
    addTarget(action, name);
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    auto start = beginTouches(touches, numberOfTouchesRequired);
    if (!start) {
        return;
    }
    start_ = *start;
    // The press begins from the timer, while the finger is still down, and not from a touch
    // callback.
    startTimer(minimumPressDuration, [this] {
        if (state() == GestureState::Possible) {
            transition(GestureState::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) {
        return;
    }
    // Straying too far fails the press only before it has begun. Afterwards every move is reported
    // as Changed, however far it goes.
    if (state() == GestureState::Possible) {
        GestureRecognizer::touchesMoved(touches);
        if (distance(touches.front().locationInWindow, start_) > allowableMovement) {
            fail();
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        GestureRecognizer::touchesMoved(touches);
        transition(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) {
        return;
    }
    if (state() == GestureState::Possible) {
        fail(); // lifted too soon
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        GestureRecognizer::touchesEnded(touches);
        transition(GestureState::Ended);
    }
}

// ---- Swipe ------------------------------------------------------------------------------------

SwipeGestureRecognizer::SwipeGestureRecognizer(Action action, const std::string& name) {
    addTarget(action, name);
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (auto start = beginTouches(touches, numberOfTouchesRequired)) {
        start_ = *start;
    }
}

// The main axis must reach minimumDistance and be more than twice the other. With a minimum of 50,
// a move of (60, 20) is a right swipe, as 20 < 30, while (60, 40) is none. The direction is a bit
// mask, so one recognizer can accept several.
bool SwipeGestureRecognizer::check(const std::vector<Touch>& touches) {
    const Point p = touches.front().locationInWindow;
    const double dx = p.x - start_.x;
    const double dy = p.y - start_.y;
    unsigned moved = 0;
    if (std::abs(dx) >= minimumDistance && std::abs(dy) < std::abs(dx) / 2) {
        moved = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    } else if (std::abs(dy) >= minimumDistance && std::abs(dx) < std::abs(dy) / 2) {
        moved = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    }
    return (moved & direction) != 0;
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (!followsTouches(touches)) {
        return;
    }
    GestureRecognizer::touchesMoved(touches);
    // Recognized as soon as the distance is reached, without waiting for the lift; followsTouches
    // then turns away the remaining moves.
    if (check(touches)) {
        recognizeDiscrete();
    }
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (!followsTouches(touches)) {
        return;
    }
    GestureRecognizer::touchesEnded(touches);
    if (check(touches)) {
        recognizeDiscrete();
    } else {
        fail();
    }
}

// ---- Pan --------------------------------------------------------------------------------------

PanGestureRecognizer::PanGestureRecognizer(Action action, const std::string& name) {
    addTarget(action, name);
}

void PanGestureRecognizer::reset() {
    StandardGestureRecognizer::reset();
    // Cleared at the next gesture's start, not at the end of this one, so the translation and
    // velocity can still be read after a pan has ended. The last sample and its time are set again
    // in touchesBegan.
    start_ = current_ = {};
    velocity_ = {};
}

void PanGestureRecognizer::sample(const Touch& touch) {
    const double t = touch.timestamp > 0 ? touch.timestamp : now();
    const Point p = touch.locationInWindow;
    if (t > lastTime_) {
        // Clock readings are large numbers: take the interval to the microsecond.
        const double dt = std::max(1e-6, std::round((t - lastTime_) * 1e6) / 1e6);
        velocity_ = {(p.x - lastSample_.x) / dt, (p.y - lastSample_.y) / dt};
        lastTime_ = t;
        lastSample_ = p;
    } else if (p != lastSample_) {
        // Samples at one instant: keep the last rate, measure the next one from here.
        lastSample_ = p;
    }
    current_ = p;
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    auto start = beginTouches(touches, minimumNumberOfTouches, maximumNumberOfTouches);
    if (!start) {
        return;
    }
    start_ = current_ = lastSample_ = *start;
    lastTime_ = touches.front().timestamp > 0 ? touches.front().timestamp : now();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) {
        return;
    }
    const GestureState s = state();
    if (s != GestureState::Possible && s != GestureState::Began && s != GestureState::Changed) {
        return;
    }
    GestureRecognizer::touchesMoved(touches);
    // Sampled before the transition, so the actions read the new translation and velocity.
    sample(touches.front());
    if (s == GestureState::Possible) {
        // The start is not moved when the pan begins, so the first translation includes this
        // distance: with a hysteresis of 10, a first move of 12 begins the pan with a translation
        // of 12.
        if (distance(current_, start_) >= hysteresis) {
            transition(GestureState::Began);
        }
    } else {
        transition(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) {
        return;
    }
    const GestureState s = state();
    if (s == GestureState::Began || s == GestureState::Changed) {
        GestureRecognizer::touchesEnded(touches);
        sample(touches.front());
        transition(GestureState::Ended);
    } else if (s == GestureState::Possible) {
        fail();
    }
}

Point PanGestureRecognizer::translationInView(const std::shared_ptr<View>& view) const {
    if (!view) {
        return {current_.x - start_.x, current_.y - start_.y};
    }
    // Both points are converted before subtracting, so the view's offset in the window cancels
    // out.
    const Point a = view->convertPointFrom(start_, nullptr);
    const Point b = view->convertPointFrom(current_, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const std::shared_ptr<View>& view) {
    if (!view) {
        // Setting zero makes the next reading a step since this one: with current_ at 130 the
        // start becomes 130, and a move to 135 then reads 5. The velocity is left alone.
        start_ = {current_.x - translation.x, current_.y - translation.y};
        return;
    }
    // Move the start so that the translation, seen in view, is the one asked for.
    const Point b = view->convertPointFrom(current_, nullptr);
    const Point a{b.x - translation.x, b.y - translation.y};
    start_ = view->convertPointTo(a, nullptr);
}

Point PanGestureRecognizer::velocityInView(const std::shared_ptr<View>& view) const {
    if (!view) {
        return velocity_;
    }
    // A velocity is a vector: map it without the translation part.
    const Point o = view->convertPointFrom(Point(0, 0), nullptr);
    const Point v = view->convertPointFrom(velocity_, nullptr);
    return {v.x - o.x, v.y - o.y};
}

// ---- Pinch ------------------------------------------------------------------------------------

PinchGestureRecognizer::PinchGestureRecognizer(Action action, const std::string& name) {
    addTarget(action, name);
}

void PinchGestureRecognizer::reset() {
    StandardGestureRecognizer::reset();
    velocity_ = 0;
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    // Only readies the recognizer; the scale arrives through simulateChange, which begins the
    // gesture.
    beginGesture(touches);
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    if (state() == GestureState::Possible) {
        fail();
    }
}

void PinchGestureRecognizer::simulateChange(double newScale, Point centerInWindow) {
    if (!enabled) {
        return;
    }
    const GestureState s = state();
    if (terminal(s)) {
        reset();
    }
    Touch touch;
    touch.locationInWindow = touch.previousLocationInWindow = centerInWindow;
    touch.timestamp = now();
    // Stores a single touch at the centre, so locationInView answers with the pinch's centre.
    GestureRecognizer::touchesMoved({touch});
    const double t = now();
    // The first change has no earlier scale to compare with, so it begins with a velocity of 0.
    if (state() == GestureState::Possible) {
        scale = newScale;
        velocity_ = 0;
        lastTime_ = t;
        transition(GestureState::Began);
        return;
    }
    // From scale 1 to 1.5 in half a second gives 1 per second. A second change at the same instant
    // keeps the last velocity but still updates the scale below.
    if (t > lastTime_) {
        velocity_ = (newScale - scale) / std::max(1e-6, std::round((t - lastTime_) * 1e6) / 1e6);
        lastTime_ = t;
    }
    scale = newScale;
    transition(GestureState::Changed);
}

void PinchGestureRecognizer::simulateEnd() {
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        // The actions run inside transition and can still read the velocity, which the reset then
        // clears; scale keeps its last value. Without a pinch under way nothing happens.
        transition(GestureState::Ended);
        reset();
    }
}

void PinchGestureRecognizer::simulateCancel() {
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        transition(GestureState::Cancelled);
        reset();
    }
}

} // namespace kit
