#pragma once
// What the desktop window shows, drawn without GTK (so tests can look at it): the application's
// visible windows by level, with the status bar between the windows below the status bar's level
// and those at or above it, as the phone composites them.

#include "kit/foundation/Date.h"
#include "kit/ui/Application.h"

namespace kit {
class Canvas;
namespace render {
struct Motion;
}
} // namespace kit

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
// and the status bar over the windows below the status bar's level. The status bar's network
// activity spinner shows once requests have run for a fifth of a second (until then the frame
// says it changes at that time), so that the quick exchanges of an app at rest draw nothing. Answers whether
// the picture changes with time alone (animations, spinners), so a live window draws again next frame.
bool drawFrame(Canvas& canvas);
// The same, saying where and when the picture changes with time alone (the status bar's spinner
// in its strip, a spinning indicator in its square), so that a live window redraws only that.
bool drawFrame(Canvas& canvas, render::Motion& motion);
// A frame drawn over the last one kept in canvas: when `last` says that only a part of it moves by
// itself, just that part is drawn again; without `last` (null) or when what moved has no known
// part, the whole screen is. `next` says what moves in the new frame.
void drawFrameOver(Canvas& canvas, const render::Motion* last, render::Motion& next);

// Seconds until the status bar's clock shows the next minute (never less than a millisecond).
double secondsUntilNextMinute(Date now);

} // namespace kit::host
