#pragma once
// Text sizes for views laid out by hand: how much room a text takes in one font when it wraps at a
// width, or when it lies in a given height, with one point of slack on the constrained side.
// Measured with the installed text measurer (kit::TextMeasurer::current()), exact (fractional).

#include "kit/foundation/Value.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"

#include <string_view>

namespace pellak::XTSize {

// The size the text needs wrapped at words at width, with an unbounded height; the width is the
// widest line plus 1. The empty text answers (1, 0); a width that is not positive does not wrap.
kit::Size sizeWithFontByWidth(std::string_view text, const kit::Font& font, double width);
// The size the text needs inside height with an unbounded width (so it breaks only at hard line
// breaks; the height never cuts lines off); the height is the measured height plus 1.
kit::Size sizeWithFontByHeight(std::string_view text, const kit::Font& font, double height);

// True for nothing (none) and for the empty text. Neither the null marker nor a text of blanks is
// empty here, and any other value (a number...) is not a text of length 0.
bool isNull(const kit::Value& text);

} // namespace pellak::XTSize
