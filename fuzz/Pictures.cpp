// Picture decoding (PNG, JPEG and whatever else the decoder knows) from bytes a server or a page
// sends. Any bytes are decoded without harm, and a decoded picture stays within the pixel limit
// and holds every pixel it declares.
#include "Check.h"
#include "kit/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = kit::Image::decode(fuzz::bytes(data, size));
    if (!image) {
        return 0;
    }
    long long pixels = static_cast<long long>(image->pixelWidth()) * image->pixelHeight();
    FUZZ_CHECK(image->pixelWidth() > 0 && image->pixelHeight() > 0);
    FUZZ_CHECK(pixels <= kit::Image::maxDecodedPixels);
    FUZZ_CHECK(static_cast<long long>(image->pixels().size()) == pixels);
    return 0;
}
