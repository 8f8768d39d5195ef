#pragma once
// kit::Screen: the device screen, in points. The facts live with kit::Device (one source for the
// core library and the views): by default a 4-inch phone, 320 x 568 points at scale 2, settable so
// tests cover each device class.

#include "kit/graphics/Geometry.h"

namespace kit {

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, size().width, size().height}; }
    Size size() const;
    double scale() const;

    void setSize(Size size);
    void setScale(double scale);
};

} // namespace kit
