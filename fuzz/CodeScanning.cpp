// Code scanning: the input decoded as a picture and scanned, and read as grey pixels of a square
// picture and scanned, without harm. A code made from the input's printable text reads back as
// that text.
#include "Check.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"

#include <algorithm>
#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto raw = fuzz::bytes(data, size);
    if (auto picture = kit::Image::decode(raw)) {
        kit::qr::read(*picture);
    }

    int side = std::min(256, static_cast<int>(std::sqrt(static_cast<double>(size))));
    if (side > 0) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            std::uint32_t grey = data[i];
            pixels[i] = 0xff000000u | grey << 16 | grey << 8 | grey;
        }
        kit::qr::read(*kit::Image::fromPixels(side, side, std::move(pixels)));
    }

    std::string text(fuzz::text(data, std::min<std::size_t>(size, 200)));
    bool printable =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (printable) {
        auto code = kit::qr::generate(text, 4, kit::qr::ErrorCorrection::Medium, 4);
        FUZZ_CHECK(code);
        auto texts = kit::qr::read(*code);
        FUZZ_CHECK(texts.size() == 1 && texts[0] == text);
    }
    return 0;
}
