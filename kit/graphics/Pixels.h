#pragma once
// Premultiplied ARGB32 pixels as Cairo image surfaces hold them, and the Gaussian blur that the
// canvas's shadows and the renderer's layer shadows share. For code that draws with Cairo itself
// (the renderer); everything else goes through kit::Image and kit::Canvas.

#include <cstdint>
#include <vector>

// Cairo's own declaration, so that this header does not pull in cairo.h.
typedef struct _cairo_surface cairo_surface_t;

namespace kit::imagesupport {

using Pixels = std::vector<std::uint32_t>;

// The pixels of an ARGB32 image surface (flushed first), tightly packed; empty for an empty one.
Pixels copyPixels(cairo_surface_t* surface);

// In-place Gaussian blur of premultiplied ARGB32 pixels (three box passes each way; edges clamp).
void blur(std::uint32_t* pixels, int width, int height, double sigma);

} // namespace kit::imagesupport
