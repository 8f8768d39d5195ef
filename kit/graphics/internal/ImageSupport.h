#pragma once
// Internal to kit/graphics (included by .cpp files only): pixel helpers shared by Image, Canvas
// and QR.

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Pixels.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

struct ImageAccess {
    static const std::shared_ptr<const std::vector<std::uint32_t>>& storage(const Image& image) {
        return image.pixels_;
    }
};

namespace imagesupport {

// Width and height acceptable for a new image.
bool validDimensions(long long width, long long height);

// A Cairo surface reading the image's pixels (kept alive by the surface), without alpha when they
// are all opaque. Destroy when done.
cairo_surface_t* newSurface(const Image& image);

// count transparent pixels, all zero: for a surface drawn into from nothing.
Pixels clearedPixels(std::size_t count);

// Codecs: false on bad input or failure.
bool decodePng(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height);
bool decodeJpeg(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height);
Data encodePng(const Pixels& pixels, int width, int height);
Data encodeJpeg(const Pixels& pixels, int width, int height, int quality);

// Premultiplied packing.
inline std::uint32_t premultiply(unsigned r, unsigned g, unsigned b, unsigned a) {
    auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}
inline void unpremultiply(std::uint32_t p, unsigned& r, unsigned& g, unsigned& b, unsigned& a) {
    a = p >> 24;
    unsigned pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
    if (a == 0) {
        r = g = b = 0;
        return;
    }
    auto div = [a](unsigned c) {
        unsigned v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    r = div(pr);
    g = div(pg);
    b = div(pb);
}

} // namespace imagesupport
} // namespace kit
