#pragma once
// ColorToHexStr: a colour written back as text.

#include "kit/graphics/Color.h"

#include <string>
#include <vector>

namespace pellak {

class ColorToHexStr {
public:
    // "#" and six upper-case hex digits; each channel is component x 255 truncated toward zero.
    // A grey is read through its red, green and blue (all equal to its white level).
    std::string changeUIColorToRGB(const kit::Color& color) const;
    // The digit for value / 16 followed by the digit for value % 16, a digit 10 to 15 written
    // "A" to "F" and any other in decimal: two hex digits for 0 to 255 (50 gives "32").
    std::string ToHex(int value) const;
    // The parts 2, 3 and 4 of the colour's RGB description ("UIDeviceRGBColorSpace r g b a"),
    // each read as an integer (fraction dropped) and written in decimal. Greys and patterns are
    // described in RGB first, so three parts are always there.
    std::vector<std::string> changeUIColorToRGB2(const kit::Color& color) const;
};

} // namespace pellak
