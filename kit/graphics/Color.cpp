/*
 * Builds colours whose components are held to 0..1 by one shared clamp; the factories then mark
 * the result as grey or attach a pattern image, which the description reads to choose its format.
 */
#include "kit/graphics/Color.h"

#include <cmath>
#include <cstdio>

namespace kit {

namespace {

double clampUnit(double v) {
    // NaN fails both comparisons below and would pass through unclamped, leaving a colour that is
    // not equal to itself.
    if (std::isnan(v)) {
        return 0;
    }
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

std::string number(double v) {
    char buffer[32];
    // At most six significant digits, without trailing zeros: 1.0 / 3 gives 0.333333 and 1 gives
    // 1.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

} // namespace

Color::Color(double red, double green, double blue, double alpha)
    : red_(clampUnit(red)), green_(clampUnit(green)), blue_(clampUnit(blue)), alpha_(clampUnit(alpha)) {}

Color Color::colorWithWhite(double white, double alpha) {
    Color c(white, white, white, alpha);
    c.gray_ = true;
    return c;
}

Color Color::colorWithPatternImage(std::shared_ptr<Image> image) {
    // With a null image the result is an ordinary opaque black, described as RGB.
    Color c(0, 0, 0, 1);
    c.pattern_ = std::move(image);
    return c;
}

Color Color::withAlpha(double alpha) const {
    Color c = *this;
    c.alpha_ = clampUnit(alpha);
    return c;
}

std::string Color::description() const {
    if (pattern_) {
        return "UIPatternColor " + number(alpha_);
    }
    if (gray_) {
        return "UIDeviceWhiteColorSpace " + number(red_) + " " + number(alpha_);
    }
    return "UIDeviceRGBColorSpace " + number(red_) + " " + number(green_) + " " + number(blue_) + " " +
           number(alpha_);
}

bool Color::operator==(const Color& other) const {
    return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_ && alpha_ == other.alpha_ &&
           pattern_ == other.pattern_;
}

} // namespace kit
