#pragma once
// Small helpers that many tests share.

#include "kit/foundation/Data.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/TimeZone.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::testing {

// A named zone, or UTC when the name is unknown.
inline TimeZone zone(const char* name) {
    return TimeZone::named(name).value_or(TimeZone::utc());
}

inline Value json(const char* text) {
    return kit::json::parse(text);
}

inline Data bytes(std::string_view text) {
    return kit::data::fromString(text);
}

// The PNG file of a 4 x 4 picture of one colour, as a server would send it.
inline std::string pngBytes(const Color& color) {
    const auto data = Image::imageWithColor(color, {4, 4})->pngData();
    return std::string(data.begin(), data.end());
}

// Premultiplied ARGB pixels as kit::Image stores them.
namespace pixels {
inline constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                               kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kClear = 0;
} // namespace pixels

} // namespace kit::testing
