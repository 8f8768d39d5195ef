#pragma once
// A finger on a picker's wheels, shared by PickerView and DatePicker: the wheel it went down on,
// and how far it turned it. A drag (or the host's wheel, which moves a finger) turns the wheel a
// row for every row height the finger travels, against the finger: moving up brings later rows
// into the middle. A touch that hardly moves is a tap: on a row above or below the middle, it turns
// the wheel to that row.

#include "kit/graphics/Geometry.h"

#include <cmath>

namespace kit::detail {

struct WheelSpin {
    // Points a finger may move and still tap.
    static constexpr double kTapSlop = 4;

    bool active = false;
    bool moved = false;
    int wheel = -1;
    Point start;

    void begin(int wheelIndex, Point at) {
        active = wheelIndex >= 0;
        moved = false;
        wheel = wheelIndex;
        start = at;
    }
    // Rows turned by a finger now at the point (positive: towards later rows).
    int rowsTurned(Point at, double rowHeight) {
        const double dy = at.y - start.y;
        if (!moved && std::abs(dy) < kTapSlop && std::abs(at.x - start.x) < kTapSlop) {
            return 0;
        }
        moved = true;
        return rowHeight > 0 ? static_cast<int>(std::lround(-dy / rowHeight)) : 0;
    }
    // Rows between the middle band and a tapped point (positive: below the middle).
    static int rowsFromMiddle(Point at, double middleY, double rowHeight) {
        return rowHeight > 0 ? static_cast<int>(std::lround((at.y - middleY) / rowHeight)) : 0;
    }
};

} // namespace kit::detail
