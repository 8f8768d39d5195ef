/*
 * Asks the current text measurer for a bounding size with one side limited and the other
 * practically endless, then adds a point to the limited side.
 */
#include "CoreLib/String+XTSize.h"

#include "kit/graphics/TextMeasurer.h"

#include <limits>

namespace pellak::XTSize {

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::max();

} // namespace

kit::Size sizeWithFontByWidth(std::string_view text, const kit::Font& font, double width) {
    kit::Size size = kit::TextMeasurer::current()->boundingSize(text, font, {width, kUnbounded});
    // Added after measuring, so the slack does not change where lines wrap: a measured 80 is
    // returned as 81.
    size.width += 1;
    return size;
}

kit::Size sizeWithFontByHeight(std::string_view text, const kit::Font& font, double height) {
    kit::Size size = kit::TextMeasurer::current()->boundingSize(text, font, {kUnbounded, height});
    size.height += 1;
    return size;
}

bool isNull(const kit::Value& text) {
    if (text.isNone()) {
        return true;
    }
    // The pointer is null for a value that holds no text, so it is tested before empty() is
    // called.
    const std::string* value = text.text();
    return value != nullptr && value->empty();
}

} // namespace pellak::XTSize
