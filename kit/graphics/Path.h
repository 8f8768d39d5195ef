#pragma once
// kit::Path: a drawing path in points (moves, lines, cubic curves, arcs, closes) that a Canvas
// fills, strokes or clips to. A plain value: build it, copy it, hand it over.

#include "kit/graphics/Geometry.h"

#include <vector>

namespace kit {

enum class FillRule { NonZero, EvenOdd };

class Path {
public:
    enum class Kind { Move, Line, Curve, Arc, Close };
    struct Element {
        Kind kind = Kind::Move;
        Point points[3]; // move/line: [0]; curve: control 1, control 2, end; arc: [0] the centre
        double radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = true;
    };

    static Path rect(const Rect& r) {
        Path p;
        p.addRect(r);
        return p;
    }
    static Path roundedRect(const Rect& r, double radius) {
        Path p;
        p.addRoundedRect(r, radius);
        return p;
    }
    static Path ellipse(const Rect& r) {
        Path p;
        p.addEllipse(r);
        return p;
    }

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    // A quadratic curve, stored as the equivalent cubic (with no current point it starts at control).
    void quadCurveTo(Point control, Point end);
    // An arc around centre from startAngle to endAngle (radians, 0 along +x); clockwise as seen on
    // the y-down screen. A line joins the current point to the arc's start.
    void arc(Point centre, double radius, double startAngle, double endAngle, bool clockwise = true);
    void close();

    void addRect(const Rect& r);
    // Corner radius is limited to half the shorter side.
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
    bool hasCurrent_ = false;
};

} // namespace kit
