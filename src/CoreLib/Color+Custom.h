#pragma once
// The app's colours from text and numbers, and its fixed theme colours.
//
// colorWithHexString is the parser behind nearly every colour of the screens: six hexadecimal
// digits, optionally behind "0x" and/or "#" (in that order), blanks and line breaks around them
// ignored, case ignored. Anything else gives the clear colour. There is no alpha form.

#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"

#include <cstdint>
#include <optional>

namespace pellak::Custom {

// The opaque colour of "#32cbbb", "32CBBB", "0x32cbbb", "0X#32CBBB"...; clear for nothing, a
// non-text value, or anything that is not six digits after the prefixes. A pair that does not
// start with a hex digit reads 0 (a pair reads its leading hex digits, "1G" as 1).
kit::Color colorWithHexString(const kit::Value& text);

// (r / 255, g / 255, b / 255), opaque; channels 0 to 255.
kit::Color colorWithRGB(float r, float g, float b);
// The three bytes of 0xRRGGBB with the given alpha.
kit::Color colorWithHex(std::uint32_t hex, double alpha);
kit::Color colorWithHex(std::uint32_t hex);

// #EBEBEB.
kit::Color themeGray();
// #E70014.
kit::Color themeRed();
// The same colour as themeRed.
kit::Color fontRed();
// Opaque black.
kit::Color fontBlack();

namespace detail {
// The colour of a six-digit text as colorWithHexString reads it; nothing where it gives up.
std::optional<kit::Color> readHexString(const kit::Value& text);
} // namespace detail

} // namespace pellak::Custom
