#include "kit/host/Frame.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Path.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace kit::host {

namespace {

constexpr double kPi = std::numbers::pi;

// Twelve spokes fading behind the leading one, a turn a second (as the kit's activity indicator).
void drawSpinner(Canvas& canvas, Point centre, double radius, const Color& color, double time) {
    const int lead = static_cast<int>(std::floor(time * 12)) % 12;
    canvas.save();
    canvas.setLineWidth(radius * 0.22);
    canvas.setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        const int age = ((lead - i) % 12 + 12) % 12;
        const double angle = 2 * kPi * i / 12 - kPi / 2;
        const Point dir{std::cos(angle), std::sin(angle)};
        canvas.setStrokeColor(color.withAlpha(color.alpha() * (1 - 0.07 * age)));
        canvas.strokeLine({centre.x + dir.x * radius * 0.5, centre.y + dir.y * radius * 0.5},
                          {centre.x + dir.x * radius, centre.y + dir.y * radius});
    }
    canvas.restore();
}

void drawText(Canvas& canvas, const std::string& text, double x, const Font& font, const Color& color) {
    auto metrics = TextMeasurer::current()->lineMetrics(font);
    canvas.drawText(text, Point{x, (kStatusBarHeight - metrics.lineHeight) / 2}, font, color);
}

} // namespace

StatusBarLook StatusBarLook::current() {
    auto& app = Application::shared();
    return {app.statusBarStyle, app.statusBarHidden, app.networkActivityIndicatorVisible()};
}

bool drawStatusBar(Canvas& canvas, double width, const StatusBarLook& look, Date now, double time) {
    if (look.hidden || !(width > 0)) {
        return false;
    }
    const Color ink = look.style == StatusBarStyle::LightContent ? Color::whiteColor() : Color::blackColor();
    const double mid = kStatusBarHeight / 2;
    canvas.save();
    canvas.setFillColor(ink);
    canvas.setStrokeColor(ink);

    // Signal: five dots.
    for (int i = 0; i < 5; ++i) {
        canvas.fillEllipse({6 + i * 6.5, mid - 2.75, 5.5, 5.5});
    }
    // Wi-Fi: a fan of three arcs over a dot.
    const Point fan{48.5, mid + 4.5};
    canvas.setLineWidth(1.5);
    canvas.setLineCap(LineCap::Round);
    for (double radius : {3.5, 6.5, 9.5}) {
        Path arc;
        arc.arc(fan, radius, -kPi * 3 / 4, -kPi / 4);
        canvas.strokePath(arc);
    }
    canvas.fillEllipse({fan.x - 1, fan.y - 1, 2, 2});
    bool moving = false;
    if (look.networkActivity) {
        drawSpinner(canvas, {68, mid}, 5, ink, time);
        moving = true;
    }

    // The time of day, in the middle.
    static const DateFormatter clockFormat("HH:mm");
    const std::string clock = clockFormat.stringFromDate(now);
    const Font bold = Font::systemFont(12, FontWeight::Semibold);
    drawText(canvas, clock, (width - TextMeasurer::current()->width(clock, bold)) / 2, bold, ink);

    // A full battery and its level on the right.
    const Rect body{width - 6 - 25, mid - 5, 22.5, 10};
    canvas.setLineWidth(1);
    canvas.strokeRoundedRect(body.insetBy(0.5, 0.5), 2.5);
    canvas.fillRoundedRect(body.insetBy(2, 2), 1);
    canvas.fillRoundedRect({body.maxX() + 0.5, mid - 2, 2, 4}, 1);
    const Font regular = Font::systemFont(12);
    const std::string level = "100%";
    drawText(canvas, level, body.minX() - 4 - TextMeasurer::current()->width(level, regular), regular, ink);

    canvas.restore();
    return moving;
}

namespace {

// The network activity spinner shows once requests have been running for a fifth of a second.
// The short exchanges of an app at rest (a poll answered or refused at once) would otherwise
// flash it on and off, and each flash costs the window two frames of the whole screen.
constexpr double kActivityShowsAfter = 0.2;
// When the requests running now started, on the monotonic clock; negative while none run.
double activitySince = -1;

// drawFrame after the layout pass.
bool drawLaidOutFrame(Canvas& canvas, render::Motion& motion) {
    auto& app = Application::shared();
    const double time = Clock::current().monotonic();
    const Date now = Date::now();
    StatusBarLook look = StatusBarLook::current();
    bool activityDue = false;
    if (!look.networkActivity) {
        activitySince = -1;
    } else {
        if (activitySince < 0 || activitySince > time) {
            activitySince = time;
        }
        if (time - activitySince < kActivityShowsAfter) {
            look.networkActivity = false;
            activityDue = true;
        }
    }
    const double width = canvas.size().width;
    auto statusBar = [&] {
        if (drawStatusBar(canvas, width, look, now, time)) {
            motion.add(Rect(0, 0, width, kStatusBarHeight), (std::floor(time * 12) + 1) / 12);
        } else if (activityDue && !look.hidden) {
            motion.add(Rect(0, 0, width, kStatusBarHeight), activitySince + kActivityShowsAfter);
        }
    };
    bool statusBarDrawn = false;
    const auto windows = app.windows();
    // What lies under a window that paints the whole screen opaquely (the launch's advert over
    // the home screen) never shows: it is not drawn, the status bar under it neither.
    std::optional<std::size_t> lowest;
    for (std::size_t i = windows.size(); i-- > 0;) {
        if (windows[i] && render::coversScreen(*windows[i], canvas.size())) {
            lowest = i;
            break;
        }
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& window = windows[i];
        if (!window) {
            continue;
        }
        if (!statusBarDrawn && window->windowLevel() >= WindowLevelStatusBar) {
            if (!lowest || i > *lowest) {
                statusBar();
            }
            statusBarDrawn = true;
        }
        if (window->isHidden() || (lowest && i < *lowest)) {
            continue;
        }
        canvas.save();
        const Rect frame = window->frame();
        canvas.translate(frame.x(), frame.y());
        render::drawView(canvas, window, time, motion);
        canvas.restore();
    }
    if (!statusBarDrawn) {
        statusBar();
    }
    return motion.moving;
}

} // namespace

bool drawFrame(Canvas& canvas) {
    render::Motion motion;
    return drawFrame(canvas, motion);
}

bool drawFrame(Canvas& canvas, render::Motion& motion) {
    Application::shared().layoutWindows();
    return drawLaidOutFrame(canvas, motion);
}

void drawFrameOver(Canvas& canvas, const render::Motion* last, render::Motion& next) {
    auto* cr = static_cast<cairo_t*>(canvas.nativeContext());
    cairo_save(cr);
    if (last && last->moving && !last->everywhere && !last->area.isNull()) {
        // The part in the canvas's own units, whole units outward.
        cairo_matrix_t userSpace;
        cairo_get_matrix(cr, &userSpace);
        cairo_identity_matrix(cr);
        const Rect& area = last->area;
        const double x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
        cairo_rectangle(cr, x0, y0, std::ceil(area.maxX()) - x0, std::ceil(area.maxY()) - y0);
        cairo_clip(cr);
        cairo_set_matrix(cr, &userSpace);
    }
    // Black where the screen leaves the window open; where it covers it opaquely, the screen is
    // drawn straight over the last frame, sparing a pass over those pixels.
    Application::shared().layoutWindows();
    render::paintUncovered(canvas, Color::blackColor());
    drawLaidOutFrame(canvas, next);
    cairo_restore(cr);
}

double secondsUntilNextMinute(Date now) {
    const double t = now.timeIntervalSince1970();
    double seconds = 60 - (t - std::floor(t / 60) * 60);
    if (!std::isfinite(seconds) || seconds > 60) {
        return 60;
    }
    return std::max(seconds, 0.001);
}

} // namespace kit::host
