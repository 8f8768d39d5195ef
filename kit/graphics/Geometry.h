#pragma once
// Geometry in points (doubles): Point, Size, Rect, EdgeInsets, AffineTransform, ContentMode.
//
// Rect follows the phone platform's rules:
//  - a rectangle with a negative width or height is read through its standardized form (minX is the
//    smaller of x and x + width), so every helper works on either form;
//  - the null rectangle (Rect::null(), an infinite origin) is "no rectangle": the intersection of
//    rectangles that do not meet, the inset of a rectangle past its size; helpers pass it through;
//  - contains(point) is half-open: the left and top edges are inside, the right and bottom are not;
//  - rectangles that only touch have a zero-area intersection and do not intersect.

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}
    static constexpr Point zero() { return {}; }

    constexpr Point offsetBy(double dx, double dy) const { return {x + dx, y + dy}; }
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    static constexpr Size zero() { return {}; }

    // Both sides rounded up to whole points (the platform's text sizes are reported this way).
    Size ceiled() const { return {std::ceil(width), std::ceil(height)}; }
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    static constexpr EdgeInsets zero() { return {}; }

    constexpr bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    constexpr bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width < 0 ? -size.width : size.width; }
    constexpr double height() const { return size.height < 0 ? -size.height : size.height; }
    constexpr double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    constexpr double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    constexpr double maxX() const { return minX() + width(); }
    constexpr double maxY() const { return minY() + height(); }
    constexpr double midX() const { return minX() + width() / 2; }
    constexpr double midY() const { return minY() + height() / 2; }
    constexpr Point center() const { return {midX(), midY()}; }

    constexpr bool isNull() const {
        return origin.x == std::numeric_limits<double>::infinity() ||
               origin.y == std::numeric_limits<double>::infinity();
    }
    // Null, or no area.
    constexpr bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    // The same rectangle with a non-negative width and height.
    constexpr Rect standardized() const {
        if (isNull()) {
            return *this;
        }
        return {minX(), minY(), width(), height()};
    }

    constexpr Rect offsetBy(double dx, double dy) const {
        if (isNull()) {
            return *this;
        }
        Rect r = standardized();
        return {r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height};
    }

    // Shrinks by dx on the left and right and dy on the top and bottom (negative values grow);
    // the null rectangle when nothing is left.
    constexpr Rect insetBy(double dx, double dy) const {
        if (isNull()) {
            return *this;
        }
        Rect r = standardized();
        double w = r.size.width - 2 * dx;
        double h = r.size.height - 2 * dy;
        if (w < 0 || h < 0) {
            return null();
        }
        return {r.origin.x + dx, r.origin.y + dy, w, h};
    }

    // Moves each edge inwards by the insets, as plain arithmetic: the size can go negative.
    constexpr Rect inset(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - (e.left + e.right),
                size.height - (e.top + e.bottom)};
    }

    constexpr bool contains(Point p) const {
        return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // True when other lies inside (edges included). No rectangle contains or is contained in null.
    constexpr bool contains(const Rect& other) const {
        if (isNull() || other.isNull()) {
            return false;
        }
        return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
               other.maxY() <= maxY();
    }

    // The common part; null when the rectangles do not meet (touching edges give a zero-area part).
    constexpr Rect intersection(const Rect& other) const {
        if (isNull() || other.isNull()) {
            return null();
        }
        double x0 = std::max(minX(), other.minX());
        double y0 = std::max(minY(), other.minY());
        double x1 = std::min(maxX(), other.maxX());
        double y1 = std::min(maxY(), other.maxY());
        if (x1 < x0 || y1 < y0) {
            return null();
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

    // The smallest rectangle holding both; a null rectangle is ignored.
    constexpr Rect unionWith(const Rect& other) const {
        if (isNull()) {
            return other.standardized();
        }
        if (other.isNull()) {
            return standardized();
        }
        double x0 = std::min(minX(), other.minX());
        double y0 = std::min(minY(), other.minY());
        double x1 = std::max(maxX(), other.maxX());
        double y1 = std::max(maxY(), other.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // The smallest rectangle with whole-number edges holding this one.
    Rect integral() const {
        if (isNull()) {
            return *this;
        }
        double x0 = std::floor(minX());
        double y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }

    constexpr bool operator==(const Rect&) const = default;
};

// An affine map: x' = a x + c y + tx, y' = b x + d y + ty.
// scaled puts the new step *before* this transform (as the platform's Scale function does),
// concat(other) applies this transform and then other.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Angle in radians; positive turns clockwise on a y-down screen.
    static AffineTransform rotation(double angle) {
        double s = std::sin(angle), co = std::cos(angle);
        return {co, s, -s, co, 0, 0};
    }

    constexpr bool isIdentity() const { return *this == AffineTransform(); }

    constexpr AffineTransform concat(const AffineTransform& t) const {
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    constexpr AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }

    constexpr double determinant() const { return a * d - b * c; }
    constexpr bool isInvertible() const { return determinant() != 0; }
    // The inverse; a transform that cannot be inverted is answered unchanged.
    constexpr AffineTransform inverted() const {
        double det = determinant();
        if (det == 0) {
            return *this;
        }
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size is a vector: the translation does not apply.
    constexpr Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed corners; null stays null.
    constexpr Rect apply(const Rect& r) const {
        if (r.isNull()) {
            return r;
        }
        Point p[4] = {apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
                      apply(Point(r.minX(), r.maxY())), apply(Point(r.maxX(), r.maxY()))};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    constexpr bool operator==(const AffineTransform&) const = default;
};

// How content of one size is placed in a rectangle (the views' content modes, in the platform's order).
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw, // placed as ScaleToFill
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Where content of the given size goes inside bounds for a content mode. Aspect modes keep the
// content's proportions (fit: all of it visible; fill: bounds covered) centred in bounds; the
// others keep the content's size and align it. Empty content fills bounds.
inline Rect contentRect(ContentMode mode, Size content, const Rect& bounds) {
    Rect b = bounds.standardized();
    double cw = std::abs(content.width), ch = std::abs(content.height);
    if (cw == 0 || ch == 0) {
        return b;
    }
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        double sx = b.size.width / cw, sy = b.size.height / ch;
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = cw * s, h = ch * s;
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default:
        break;
    }
    double x = b.midX() - cw / 2, y = b.midY() - ch / 2;
    switch (mode) {
    case ContentMode::Top:
    case ContentMode::TopLeft:
    case ContentMode::TopRight:
        y = b.minY();
        break;
    case ContentMode::Bottom:
    case ContentMode::BottomLeft:
    case ContentMode::BottomRight:
        y = b.maxY() - ch;
        break;
    default:
        break;
    }
    switch (mode) {
    case ContentMode::Left:
    case ContentMode::TopLeft:
    case ContentMode::BottomLeft:
        x = b.minX();
        break;
    case ContentMode::Right:
    case ContentMode::TopRight:
    case ContentMode::BottomRight:
        x = b.maxX() - cw;
        break;
    default:
        break;
    }
    return {x, y, cw, ch};
}

} // namespace kit
