/*
 * Records drawing commands as a list of elements and works out the points that later commands
 * depend on. The primitives append elements and keep the current point up to date, where the next
 * segment starts; the first point of the subpath is held too, so that closing can return to it.
 * The rectangle, rounded rectangle and ellipse builders go through these primitives and leave a
 * closed subpath, or add nothing for a null rectangle.
 */
#include "kit/graphics/Path.h"

#include <cmath>
#include <numbers>

namespace kit {

void Path::moveTo(Point p) {
    Element e;
    e.kind = Kind::Move;
    e.points[0] = p;
    elements_.push_back(e);
    current_ = subpathStart_ = p;
    hasCurrent_ = true;
}

void Path::lineTo(Point p) {
    // A first line has nowhere to start from, so only a move to p is stored.
    if (!hasCurrent_) {
        moveTo(p);
        return;
    }
    Element e;
    e.kind = Kind::Line;
    e.points[0] = p;
    elements_.push_back(e);
    current_ = p;
}

void Path::curveTo(Point control1, Point control2, Point end) {
    if (!hasCurrent_) {
        moveTo(control1);
    }
    Element e;
    e.kind = Kind::Curve;
    e.points[0] = control1;
    e.points[1] = control2;
    e.points[2] = end;
    elements_.push_back(e);
    current_ = end;
}

void Path::quadCurveTo(Point control, Point end) {
    if (!hasCurrent_) {
        // This move has to come before current_ is read as the start below.
        moveTo(control);
    }
    Point start = current_;
    // Each cubic control point lies two thirds of the way from its end of the curve to control:
    // (0,0) to (6,0) with control (3,3) gives (2,2) and (4,2).
    Point c1{start.x + 2.0 / 3.0 * (control.x - start.x), start.y + 2.0 / 3.0 * (control.y - start.y)};
    Point c2{end.x + 2.0 / 3.0 * (control.x - end.x), end.y + 2.0 / 3.0 * (control.y - end.y)};
    curveTo(c1, c2, end);
}

void Path::arc(Point centre, double radius, double startAngle, double endAngle, bool clockwise) {
    Element e;
    e.kind = Kind::Arc;
    e.points[0] = centre;
    e.radius = std::abs(radius);
    e.startAngle = startAngle;
    e.endAngle = endAngle;
    e.clockwise = clockwise;
    elements_.push_back(e);
    // An arc that opens the path stores no move, but its first point still becomes the one close()
    // returns to.
    if (!hasCurrent_) {
        subpathStart_ = {centre.x + e.radius * std::cos(startAngle),
                         centre.y + e.radius * std::sin(startAngle)};
        hasCurrent_ = true;
    }
    current_ = {centre.x + e.radius * std::cos(endAngle), centre.y + e.radius * std::sin(endAngle)};
}

void Path::close() {
    if (!hasCurrent_) {
        return;
    }
    Element e;
    e.kind = Kind::Close;
    elements_.push_back(e);
    // hasCurrent_ stays set, so a line added after closing starts from this point.
    current_ = subpathStart_;
}

void Path::addRect(const Rect& rect) {
    if (rect.isNull()) {
        return;
    }
    Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addRoundedRect(const Rect& rect, double radius) {
    if (rect.isNull()) {
        return;
    }
    Rect r = rect.standardized();
    // A 10 by 4 rectangle asked for radius 5 gets 2; a negative radius becomes 0 and ends as a
    // plain rectangle.
    double rad = std::min({std::max(radius, 0.0), r.width() / 2, r.height() / 2});
    if (!(rad > 0)) {
        addRect(r);
        return;
    }
    constexpr double pi = std::numbers::pi;
    moveTo({r.minX() + rad, r.minY()});
    lineTo({r.maxX() - rad, r.minY()});
    // With y pointing down, -pi / 2 is the top of the circle; each side ends where the next corner
    // arc begins.
    arc({r.maxX() - rad, r.minY() + rad}, rad, -pi / 2, 0);
    lineTo({r.maxX(), r.maxY() - rad});
    arc({r.maxX() - rad, r.maxY() - rad}, rad, 0, pi / 2);
    lineTo({r.minX() + rad, r.maxY()});
    arc({r.minX() + rad, r.maxY() - rad}, rad, pi / 2, pi);
    lineTo({r.minX(), r.minY() + rad});
    arc({r.minX() + rad, r.minY() + rad}, rad, pi, 3 * pi / 2);
    close();
}

void Path::addEllipse(const Rect& rect) {
    if (rect.isNull()) {
        return;
    }
    Rect r = rect.standardized();
    // Four cubic quarter arcs; kappa places the control points for the closest circle fit.
    constexpr double kappa = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    double ox = rx * kappa, oy = ry * kappa;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + oy}, {cx + ox, cy + ry}, {cx, cy + ry});
    curveTo({cx - ox, cy + ry}, {cx - rx, cy + oy}, {cx - rx, cy});
    curveTo({cx - rx, cy - oy}, {cx - ox, cy - ry}, {cx, cy - ry});
    curveTo({cx + ox, cy - ry}, {cx + rx, cy - oy}, {cx + rx, cy});
    close();
}

} // namespace kit
