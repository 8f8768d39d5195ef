#pragma once
// Small helpers that many tests share.

#include "kit/foundation/Data.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/TimeZone.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// The file put in the folder under its own name, linked where the folder allows, else copied (a
// program found beside another); its new path.
inline std::filesystem::path linkOrCopy(const std::filesystem::path& file,
                                        const std::filesystem::path& folder) {
    const auto to = folder / file.filename();
    std::error_code linked;
    std::filesystem::create_hard_link(file, to, linked);
    if (linked) {
        std::filesystem::copy_file(file, to);
    }
    return to;
}

// A side x side picture of random opaque colours (the same each time): its JPEG is large, as
// no camera's picture of the same size would be.
inline ImagePtr noisePicture(int side) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (auto& p : pixels) {
        p = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return Image::fromPixels(side, side, std::move(pixels));
}

// The PNG file of a 4 x 4 picture of one colour, as a server would send it.
inline std::string pngBytes(const Color& color) {
    const auto data = Image::imageWithColor(color, {4, 4})->pngData();
    return std::string(data.begin(), data.end());
}

// The JPEG with an Exif block carrying an orientation tag inserted after its start marker.
inline Data withOrientation(const Data& jpeg, std::uint8_t orientation) {
    const std::uint8_t exif[] = {0xFF, 0xE1, 0x00,        0x22, 'E',  'x',  'i',  'f',  0,
                                 0,    'M',  'M',         0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
                                 0x00, 0x01, 0x01,        0x12, 0x00, 0x03, 0x00, 0x00, 0x00,
                                 0x01, 0x00, orientation, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Data out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), std::begin(exif), std::end(exif));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Premultiplied ARGB pixels as kit::Image stores them.
namespace pixels {
inline constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                               kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kClear = 0;
} // namespace pixels

} // namespace kit::testing
