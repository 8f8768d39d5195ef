#pragma once
// kit::ToastCenter: the platform component the app posts short messages to.
//
// One shared queue. A posted text shows at once when nothing else is showing, else when the
// texts before it are done; a missing or empty text is ignored. Nothing is merged: the same text
// posted twice shows twice, one after the other (a sender that repeats itself says it once).
// Each text is shown in a small dark box (a label) centred in the part of the screen the
// keyboard leaves free, in a top-level window that takes no touches and never becomes key:
//   - it appears at once (fading in over 0.2 s),
//   - stays displayDuration (1.0 s) after appearing,
//   - then fades out over fadeDuration (0.3 s), and is gone 1.3 s after it appeared;
//   - the next text appears at that moment.
// So texts posted together appear at 0, 1.3, 2.6 ... seconds (kit clock). visibleText() is the
// text on screen (also while it fades out); history() lists every text shown, in order.
//
// Where a display tells the centre of the frames it puts on screen (setFramesReported), a toast's
// time counts from the first frame shown once it has faded in, not from its appearing: on a busy
// machine that frame comes late, and the person still reads it for its whole time. A display that
// shows no frame for kLongestFrameWait seconds (a window minimised) does not hold the queue: the
// time then counts from there.

#include "kit/graphics/Geometry.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Label;
class View;
class Window;

class ToastCenter {
public:
    static constexpr double displayDuration = 1.0;
    static constexpr double fadeDuration = 0.3;
    static constexpr double appearDuration = 0.2;

    static ToastCenter& defaultCenter();
    // Takes the toast off the screen and forgets the queue and the history (tests).
    static void resetDefaultCenter();

    static constexpr double kLongestFrameWait = 10;

    void addToast(const std::optional<std::string>& text);

    // The display reports its frames (frameShown) from now on (true), or no longer.
    void setFramesReported(bool reported);
    // A frame of what the app draws now has been put on screen.
    void frameShown();
    // A frame drawn at `drawnAt` (monotonic kit clock) has been put on screen.
    void frameShown(double drawnAt);

    // The text on screen now, if any.
    const std::optional<std::string>& visibleText() const { return current_; }
    // Every text shown so far, in order of appearance.
    const std::vector<std::string>& history() const { return history_; }
    // The texts waiting their turn.
    std::vector<std::string> pendingTexts() const;
    // Seconds (kit clock) until every text posted so far has been shown and is gone; 0 when none
    // shows.
    double secondsUntilShown() const;
    // The label and the window that show the current text (nothing while none shows).
    std::shared_ptr<Label> visibleLabel() const;
    std::shared_ptr<Window> toastWindow() const { return window_; }

    ToastCenter(const ToastCenter&) = delete;
    ToastCenter& operator=(const ToastCenter&) = delete;

private:
    ToastCenter() = default;
    void reset();
    void showNext();
    void fadeOut(unsigned long generation);
    void finish(unsigned long generation);
    void schedule(double seconds, void (ToastCenter::*step)(unsigned long));
    // The toast on screen starts its time now.
    void startShowing(unsigned long generation);

    std::deque<std::string> queue_;
    std::optional<std::string> current_;
    std::vector<std::string> history_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> label_;
    // Lives as long as the next scheduled step: expired while a text shows means the run loop
    // dropped the step (a test reset it), and the toast on screen is stale.
    std::weak_ptr<void> pendingStep_;
    unsigned long generation_ = 0;
    // When the text on screen appeared, and once its first frame has come, when it started its
    // time (monotonic kit clock).
    double shownAt_ = 0;
    bool framesReported_ = false;
    // The text on screen waits for its first frame.
    bool awaitingFrame_ = false;
};

} // namespace kit
