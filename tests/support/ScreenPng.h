#pragma once
// Pictures of the screen written out for people to look at: the same pixels as the picture's own
// PNG, compressed quickly (zlib's fastest level, rows unfiltered, row by row), as a test run
// writes hundreds of them and reads none back.

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"

#include <filesystem>

namespace pellak::testing {

// The picture as a PNG file's bytes; empty when it cannot be written.
kit::Data quickPng(const kit::Image& picture);

// Writes the picture to the file as a PNG; answers the number of bytes written (0 on failure).
std::size_t saveQuickPng(const kit::Image& picture, const std::filesystem::path& file);

} // namespace pellak::testing
