/*
 * Encodes a picture's packed 32-bit pixels as an RGBA PNG in memory with libpng and, if asked,
 * saves the bytes. quickPng checks the dimensions and owns the buffers, write drives libpng over
 * them row by row, and append collects the output. Failures come back as empty data, which
 * saveQuickPng turns into 0.
 */
#include "support/ScreenPng.h"

#include "kit/graphics/internal/ImageSupport.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <fstream>
#include <vector>

namespace pellak::testing {
namespace {

void append(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<kit::Data*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + length);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to its
// own, which treats the io pointer as a FILE*.
void flush(png_structp) {}

// libpng reports errors by longjmp: the function that calls it creates no C++ object after its
// setjmp.
bool write(const kit::Image& picture, kit::Data& out, std::vector<std::uint8_t>& row) {
    // The row buffer is the caller's because a longjmp runs no destructors; a vector made in here
    // would be lost on an error.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A null info skips setjmp and shares the clean-up, as png_destroy_write_struct accepts it.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = picture.pixelWidth();
    const int height = picture.pixelHeight();
    const std::uint32_t* pixels = picture.pixels().data();
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::uint8_t* into = row.data();
        for (int x = 0; x < width; ++x, into += 4) {
            // Alpha sits in the top byte: 0xFF336699 gives r 0x33, g 0x66, b 0x99, a 0xFF, stored
            // below in the order r, g, b, a.
            unsigned r = (line[x] >> 16) & 0xFF, g = (line[x] >> 8) & 0xFF, b = line[x] & 0xFF,
                     a = line[x] >> 24;
            // An opaque pixel's colour is stored as it is; only a translucent one is divided out.
            if (a != 0xFF) {
                kit::imagesupport::unpremultiply(line[x], r, g, b, a);
            }
            into[0] = static_cast<std::uint8_t>(r);
            into[1] = static_cast<std::uint8_t>(g);
            into[2] = static_cast<std::uint8_t>(b);
            into[3] = static_cast<std::uint8_t>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

kit::Data quickPng(const kit::Image& picture) {
    const int width = picture.pixelWidth();
    const int height = picture.pixelHeight();
    // write indexes the pixels without bounds checks, so their count must match exactly: 300 by
    // 200 needs 60000.
    if (width <= 0 || height <= 0 ||
        picture.pixels().size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    kit::Data out;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    if (!write(picture, out, row)) {
        return {};
    }
    return out;
}

std::size_t saveQuickPng(const kit::Image& picture, const std::filesystem::path& file) {
    const auto png = quickPng(picture);
    // Returning before the stream opens leaves an existing file untouched when there is nothing to
    // write.
    if (png.empty()) {
        return 0;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return out ? png.size() : 0;
}

} // namespace pellak::testing
