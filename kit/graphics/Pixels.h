#pragma once
// Premultiplied ARGB32 pixels as Cairo image surfaces hold them, and the Gaussian blur that the
// canvas's shadows and the renderer's layer shadows share. For code that draws with Cairo itself
// (the renderer); everything else goes through kit::Image and kit::Canvas.

#include <cstddef>
#include <cstdint>
#include <vector>

// Cairo's own declaration, so that this header does not pull in cairo.h.
typedef struct _cairo_surface cairo_surface_t;

namespace kit {
class Image;
}

namespace kit::imagesupport {

using Pixels = std::vector<std::uint32_t>;

// Whether every pixel of the image is opaque (worked out once a picture on each thread).
bool isOpaque(const Image& image);

// The pixels of an ARGB32 image surface (flushed first), tightly packed; empty for an empty one.
Pixels copyPixels(cairo_surface_t* surface);

// A 64-bit digest of each row of a picture (rowBytes of each row, the rows stride bytes apart):
// what a window keeps of the picture it shows, to tell whether the next one differs without a
// copy of the picture (8 bytes a row instead of the row). Any change of a row's bytes, their
// order included, changes its digest but for odds of one in 2^64; empty for no rows.
std::vector<std::uint64_t> rowDigests(const unsigned char* pixels, std::size_t stride, std::size_t rowBytes,
                                      int height);

// The digests of an ARGB32 image surface's rows as they stand (not flushed); empty when it has
// no pixels.
std::vector<std::uint64_t> rowDigests(cairo_surface_t* surface);

// In-place Gaussian blur of premultiplied ARGB32 pixels (three box passes each way; edges clamp).
void blur(std::uint32_t* pixels, int width, int height, double sigma);

} // namespace kit::imagesupport
