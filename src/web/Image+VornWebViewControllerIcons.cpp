/*
 * Builds icons from plain geometry and works out the fill, opacity and shadow values of the button
 * theme. Each icon function passes a shape callback to draw, which gathers the whole figure in one
 * path and fills it once, so lines are made as thin closed outlines rather than strokes. The
 * button icons are made anew on each call, while the two activity icons stay in static locals
 * after their first use. The device kind picks the activity icons' size and the theme defaults.
 */
#include "web/Image+VornWebViewControllerIcons.h"

#include "kit/foundation/Device.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Path.h"
#include "kit/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace pellak::VornWebViewControllerIcons {

namespace {

bool tablet() {
    return kit::Device::userInterfaceIdiom() == kit::InterfaceIdiom::Pad;
}

// One black path on a transparent canvas of the size, at the screen's scale.
kit::ImagePtr draw(kit::Size size, const std::function<void(kit::Path&)>& shape) {
    kit::Canvas canvas(size, kit::Screen::main().scale(), /*opaque*/ false);
    kit::Path path;
    shape(path);
    canvas.setFillColor(kit::Color::blackColor());
    canvas.fillPath(path);
    return canvas.makeImage();
}

// A bar of the thickness between two points, as a closed quadrilateral.
void bar(kit::Path& path, kit::Point a, kit::Point b, double thickness) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    const double nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    path.moveTo({a.x + nx, a.y + ny});
    path.lineTo({b.x + nx, b.y + ny});
    path.lineTo({b.x - nx, b.y - ny});
    path.lineTo({a.x - nx, a.y - ny});
    path.close();
}

// The x values 0.6 and 11.4 add up to the canvas width of 12, so swapping them mirrors the arrow.
// The arms end at y 10.9 and 10.6, crossing slightly so that the tip has no gap.
void chevron(kit::Path& path, bool left) {
    const double tip = left ? 0.6 : 11.4, open = left ? 11.4 : 0.6;
    bar(path, {open, 0.6}, {tip, 10.9}, 1.1);
    bar(path, {open, 20.4}, {tip, 10.6}, 1.1);
}

} // namespace

kit::ImagePtr backButtonWithAttributes(const ButtonThemeAttributes&) {
    return draw({12, 21}, [](kit::Path& p) { chevron(p, true); });
}

kit::ImagePtr forwardButtonWithAttributes(const ButtonThemeAttributes&) {
    return draw({12, 21}, [](kit::Path& p) { chevron(p, false); });
}

kit::ImagePtr refreshButtonWithAttributes(const ButtonThemeAttributes&) {
    return draw({19, 22}, [](kit::Path& p) {
        // An open ring from the top, anticlockwise round to the right side, and the arrowhead.
        const kit::Point centre{9.5, 12.8};
        const double outer = 9.5, inner = 7.8;
        const double start = -std::numbers::pi / 2, end = 0;
        p.arc(centre, outer, start, end, false);
        // The inner arc runs back from end to start, so closing the path leaves a band 1.7 points
        // thick instead of a filled wedge.
        p.arc(centre, inner, end, start, true);
        p.close();
        // The arrowhead's base stands at x 10 from y 0 to 9.13, across the ring's upper end, which
        // lies between y 3.3 and 5.
        p.moveTo({10, 0});
        p.lineTo({17.35, 4.62});
        p.lineTo({10, 9.13});
        p.close();
    });
}

kit::ImagePtr stopButtonWithAttributes(const ButtonThemeAttributes&) {
    return draw({19, 19}, [](kit::Path& p) {
        bar(p, {0.5, 0.5}, {18.5, 18.5}, 1.18);
        bar(p, {18.5, 0.5}, {0.5, 18.5}, 1.18);
    });
}

kit::ImagePtr actionButtonWithAttributes(const ButtonThemeAttributes&) {
    return draw({19, 27}, [](kit::Path& p) {
        // The open-topped box, its walls one point thick.
        p.addRect({0, 8, 7, 1});
        p.addRect({12, 8, 7, 1});
        p.addRect({0, 8, 1, 19});
        p.addRect({18, 8, 1, 19});
        p.addRect({0, 26, 19, 1});
        // The shaft and the arrowhead.
        p.addRect({9, 0.98, 1, 16.02});
        // Both strokes start at x 9.5, the middle of the shaft, and at its top edge, so they must
        // move together with it.
        bar(p, {9.5, 0.98}, {5.6, 4.95}, 1);
        bar(p, {9.5, 0.98}, {14, 4.6}, 1);
    });
}

kit::Color fillColorFromAttributes(const ButtonThemeAttributes& attributes) {
    if (attributes.fillColor) {
        return *attributes.fillColor;
    }
    if (tablet()) {
        const double grey = static_cast<double>(0.35f);
        return kit::Color(grey, grey, grey, 1);
    }
    return kit::Color::whiteColor();
}

double bevelOpacityFromAttributes(const ButtonThemeAttributes& attributes) {
    if (attributes.bevelOpacity) {
        // Passing through float makes a given 0.9 equal to the tablet default, which is 0.9f
        // widened to double; 0.5 is exact in both precisions.
        return static_cast<double>(static_cast<float>(*attributes.bevelOpacity));
    }
    return tablet() ? static_cast<double>(0.9f) : 0.5;
}

// Brightness is the largest channel and saturation the spread relative to it; alpha plays no part.
// White gives 1 and 0, so a black shadow; pure yellow gives 1 and 1, so a white one; grey 0.35 is
// too dark and also gets white.
Bevel drawBevelFromFillColor(const kit::Color& fill, double opacity) {
    const double high = std::max({fill.red(), fill.green(), fill.blue()});
    const double low = std::min({fill.red(), fill.green(), fill.blue()});
    const double brightness = high;
    // Black has no channel above 0, so its saturation is set to 0 instead of dividing by zero.
    const double saturation = high > 0 ? (high - low) / high : 0;
    if (brightness > static_cast<double>(0.85f) && saturation < static_cast<double>(0.3f)) {
        return {kit::Color(0, 0, 0, opacity), -1, true};
    }
    return {kit::Color(1, 1, 1, opacity), 1, false};
}

kit::ImagePtr safariActivityImage() {
    // The size and the screen's scale are read on the first call and hold for the rest of the
    // process.
    static const kit::ImagePtr image = [] {
        const double side = tablet() ? 53 : 39;
        return draw({side, side}, [side](kit::Path& p) {
            const kit::Point c{side / 2, side / 2};
            const double r = side / 2;
            p.arc(c, r, 0, 2 * std::numbers::pi, true);
            p.arc(c, r - 1, 2 * std::numbers::pi, 0, false);
            p.close();
            // The 22 dial marks are spread evenly round the circle, each 2.5 points long; with
            // side 39 they run from radius 17.5 in to 15.
            for (int i = 0; i < 22; ++i) {
                const double a = i * 2 * std::numbers::pi / 22;
                bar(p, {c.x + (r - 2) * std::cos(a), c.y + (r - 2) * std::sin(a)},
                    {c.x + (r - 4.5) * std::cos(a), c.y + (r - 4.5) * std::sin(a)}, 0.5);
            }
            // The needle's coordinates are laid out for a side of 39 and scaled by k, about 1.36
            // at side 53. Its two triangles share the same base corners beside the centre, so they
            // meet without a gap.
            const double k = side / 39;
            p.moveTo({34.65 * k, 10.39 * k});
            p.lineTo({c.x + 1.5 * k, c.y + 1.5 * k});
            p.lineTo({c.x - 1.5 * k, c.y - 1.5 * k});
            p.close();
            p.moveTo({10.16 * k, 29.01 * k});
            p.lineTo({c.x - 1.5 * k, c.y - 1.5 * k});
            p.lineTo({c.x + 1.5 * k, c.y + 1.5 * k});
            p.close();
        });
    }();
    return image;
}

kit::ImagePtr chromeActivityImage() {
    static const kit::ImagePtr image = [] {
        const double side = tablet() ? 53 : 40;
        // On a phone the drawing spans 39 points of a 40-point canvas, measured from the top left,
        // so one point stays empty at the right and bottom.
        const double drawn = tablet() ? 53 : 39;
        return draw({side, side}, [drawn](kit::Path& p) {
            const kit::Point c{drawn / 2, drawn / 2};
            const double r = drawn / 2;
            // The disc's edge, the three dividing pieces and the central ring.
            p.arc(c, r, 0, 2 * std::numbers::pi, true);
            p.arc(c, r - 1, 2 * std::numbers::pi, 0, false);
            p.close();
            for (int i = 0; i < 3; ++i) {
                // The pieces sit 120 degrees apart, the first counted from the top. Each one's
                // inner end is turned 1.0 radian and its outer end 0.35, so they lie slanted
                // rather than pointing at the centre.
                const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 3;
                bar(p, {c.x + r * 0.42 * std::cos(a + 1.0), c.y + r * 0.42 * std::sin(a + 1.0)},
                    {c.x + (r - 0.5) * std::cos(a + 0.35), c.y + (r - 0.5) * std::sin(a + 0.35)}, 1);
            }
            p.arc(c, r * 0.42, 0, 2 * std::numbers::pi, true);
            p.arc(c, r * 0.42 - 1, 2 * std::numbers::pi, 0, false);
            p.close();
        });
    }();
    return image;
}

} // namespace pellak::VornWebViewControllerIcons
