#pragma once
// What the desktop window shows, drawn without GTK (so tests can look at it): the application's
// visible windows by level, with the status bar between the windows below the status bar's level
// and those at or above it, as the phone composites them.

#include "kit/foundation/Date.h"
#include "kit/ui/Application.h"

namespace kit {
class Canvas;
}

namespace kit::host {

inline constexpr double kStatusBarHeight = 20;

// The status bar as the application sets it.
struct StatusBarLook {
    StatusBarStyle style = StatusBarStyle::Default;
    bool hidden = false;
    bool networkActivity = false;

    static StatusBarLook current();
};

// The status bar across the top of a canvas in screen points: signal and Wi-Fi marks, the
// network activity spinner while requests run, the time of day in the default time zone in the
// middle and a full battery on the right; dark on the default style, white on light content,
// nothing when hidden. time (monotonic seconds) turns the spinner. Answers whether it moves with
// time (the spinner).
bool drawStatusBar(Canvas& canvas, double width, const StatusBarLook& look, Date now, double time);

// The application's screen on a canvas of the screen's size in points (black where no window
// draws): runs the layout pass, then draws each visible window at its place, lowest level first,
// and the status bar over the windows below the status bar's level. Answers whether the picture
// changes with time alone (animations, spinners), so a live window draws again next frame.
bool drawFrame(Canvas& canvas);

// Seconds until the status bar's clock shows the next minute (never less than a millisecond).
double secondsUntilNextMinute(Date now);

} // namespace kit::host
