#pragma once
// kit::Screen: the device screen. Defaults describe a 4-inch phone (320 x 568 points at scale 2);
// every value is settable so tests cover each device class.

#include "kit/graphics/Geometry.h"

namespace kit {

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    Size pixelSize() const { return {size_.width * scale_, size_.height * scale_}; }
    // The area below the status bar.
    Rect applicationFrame() const { return {0, 20, size_.width, size_.height - 20}; }

    void setSize(Size size) { size_ = size; }
    void setScale(double scale) { scale_ = scale; }
    void reset() { *this = Screen(); }

private:
    Size size_{320, 568};
    double scale_ = 2;
};

} // namespace kit
