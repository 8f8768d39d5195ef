#pragma once
// The kit's gesture recognizers: tap, long press, swipe, pan and pinch.
//
// They share StandardGestureRecognizer, which adds to the base class:
//  - a fresh start for each gesture (a recognizer that ended or failed between touches, for
//    example by a timer, starts over when the next touch begins);
//  - timers on the kit clock (kit::dispatch::after), so tests drive them with
//    kit::testing::advance;
//  - waiting for a recognizer that must fail (requireGestureRecognizerToFail): a discrete
//    recognizer that has seen its gesture stays Possible until the other one fails (then it
//    recognizes) or recognizes (then it fails). It waits only for one that the gesture reached:
//    a recognizer on a view the touches never came to cannot fail, and holds nothing up. The
//    other recognizer must be one of these kinds.
//  - the delegate's gestureRecognizerShouldBegin asked before a discrete recognizer recognizes.
//
// Touch dispatch is one finger (kit::Application::sendTouch): a recognizer needing more touches
// never recognizes from touches. Pinches are driven through PinchGestureRecognizer's
// simulate... members.

#include "kit/ui/GestureRecognizer.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class StandardGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;
    // True while a discrete recognizer has seen its gesture and waits for another to fail.
    bool isWaitingForFailure() const { return waiting_; }

protected:
    // Starts over if the last gesture ended; call first in touchesBegan. Answers false when the
    // touch is to be ignored (while waiting for another recognizer to fail).
    bool beginGesture(const std::vector<Touch>& touches);
    // beginGesture for a recognizer that follows the first finger: the touch's window location
    // when a Possible gesture goes on; nothing when the touches are ignored, or fail it for being
    // fewer than minimum or more than maximum.
    std::optional<Point> beginTouches(const std::vector<Touch>& touches, int minimum,
                                      int maximum = std::numeric_limits<int>::max());
    // Whether a discrete recognizer follows these moved or ended touches: there are some, its
    // gesture is still Possible, began with this touch (not started over in the middle of it, as
    // when the recognizer it waited for took the touch) and is not waiting for another to fail.
    bool followsTouches(const std::vector<Touch>& touches) const;
    // Moves to a state and tells the recognizers waiting on this one.
    void transition(GestureState state);
    // Fails now (and starts over when it happened outside touch handling).
    void fail(bool outsideTouches = false);
    // For discrete recognizers: recognize now, or wait for the recognizer that must fail.
    void recognizeDiscrete(bool outsideTouches = false);
    // Runs block after seconds on the kit clock unless the gesture starts over or cancelTimer runs.
    void startTimer(double seconds, std::function<void()> block);
    void cancelTimer() { ++timerGeneration_; }

private:
    void partnerFinished(bool recognized);
    void finishRecognizing(bool outsideTouches);

    std::vector<std::weak_ptr<StandardGestureRecognizer>> waiters_;
    bool waiting_ = false;
    // Whether the gesture going on has reached this recognizer: one the touches never reached
    // (a double tap on a picture, for a tap beside it) keeps nobody waiting, and one that started
    // over in the middle of a touch lets the rest of it go.
    bool engaged_ = false;
    unsigned timerGeneration_ = 0;
};

// A single tap that lands on an enabled control other than the recognizer's own view fails, so
// that the control handles it (as the platform lets buttons win over taps on their ancestors).
class TapGestureRecognizer : public StandardGestureRecognizer {
public:
    // Taps further apart than this in time (seconds) make separate gestures.
    static constexpr double maximumTapInterval = 0.35;
    // A finger that moves further than this (points) is not tapping.
    static constexpr double allowableMovement = 10;

    explicit TapGestureRecognizer(Action action = nullptr, const std::string& name = {});

    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    int taps_ = 0;
    Point start_;
    Point firstTap_;
};

class LongPressGestureRecognizer : public StandardGestureRecognizer {
public:
    explicit LongPressGestureRecognizer(Action action = nullptr, const std::string& name = {});

    // Seconds the finger must stay down before the gesture begins.
    double minimumPressDuration = 0.5;
    // Points the finger may move before the press fails.
    double allowableMovement = 10;
    int numberOfTouchesRequired = 1;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    Point start_;
};

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

class SwipeGestureRecognizer : public StandardGestureRecognizer {
public:
    // Points the finger must travel in an allowed direction.
    static constexpr double minimumDistance = 50;

    explicit SwipeGestureRecognizer(Action action = nullptr, const std::string& name = {});

    // Allowed directions (bits of SwipeGestureRecognizerDirection); right by default.
    unsigned direction = SwipeDirectionRight;
    int numberOfTouchesRequired = 1;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    bool check(const std::vector<Touch>& touches);
    Point start_;
};

class PanGestureRecognizer : public StandardGestureRecognizer {
public:
    // Points the finger moves before the pan begins.
    static constexpr double hysteresis = 10;

    explicit PanGestureRecognizer(Action action = nullptr, const std::string& name = {});

    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1 << 30;

    // The finger's travel since the gesture's start (or the last setTranslation), in the
    // coordinates of view (window coordinates for none).
    Point translationInView(const std::shared_ptr<View>& view) const;
    void setTranslation(Point translation, const std::shared_ptr<View>& view);
    // Points per second, from the last two touch samples that were apart in time.
    Point velocityInView(const std::shared_ptr<View>& view) const;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    void sample(const Touch& touch);
    Point start_;    // window coordinates the translation is measured from
    Point current_;  // window coordinates now
    Point velocity_; // window points per second
    Point lastSample_;
    double lastTime_ = 0;
};

class PinchGestureRecognizer : public StandardGestureRecognizer {
public:
    explicit PinchGestureRecognizer(Action action = nullptr, const std::string& name = {});

    // The scale of the fingers' distance to their distance at the start (settable, as the app
    // resets it to 1 to get changes step by step).
    double scale = 1;
    // Scale change per second.
    double velocity() const { return velocity_; }

    // Drives a two-finger pinch centred at a window point: the first change begins the gesture,
    // later ones change it; end finishes it. Each calls the actions.
    void simulateChange(double scale, Point centerInWindow = {});
    void simulateEnd();
    void simulateCancel();

    // One finger never pinches: a touch that ends leaves the recognizer failed.
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    double velocity_ = 0;
    double lastTime_ = 0;
    Point center_;
};

} // namespace kit
