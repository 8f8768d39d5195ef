#pragma once
// Colours from a richer text form and from integers.
//
// colorWithString reads, after splitting the text at every space or tab:
//   "#RGB" (one digit a channel, with the alpha of a second part: "#F80 0.5"),
//   "#RRGGBB" (always opaque), "0xAARRGGBB" (alpha from the first byte, 00 meaning opaque),
//   "0xRRGGBB" (opaque), or a colour name ("red", "darkGray", "clear"... letter case ignored).
// The alpha part counts only when the split gives exactly two parts. Bad hex gives the clear
// colour; an unknown name gives no colour at all.

#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"

#include <cstdint>
#include <optional>

namespace pellak::XTExtention {

// Clear for nothing, a non-text value or the empty text; nothing for an unknown colour name.
std::optional<kit::Color> colorWithString(const kit::Value& text);

// Channels (value >> 16) & 0xFF, (value >> 8) & 0xFF and value & 0xFF, each / 255.
kit::Color fromHexValue(std::uint32_t value, double alpha);
// 0xAARRGGBB: alpha AA / 255, or 1 when AA is 0 (so a plain 0xRRGGBB is opaque).
kit::Color fromHexValue(std::uint32_t value);
// 0xRGB: channels (value >> 8) & 0xF, (value >> 4) & 0xF and value & 0xF, each / 15.
kit::Color fromShortHexValue(std::uint32_t value, double alpha);
kit::Color fromShortHexValue(std::uint32_t value);

} // namespace pellak::XTExtention
