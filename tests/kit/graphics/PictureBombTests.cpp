// Pictures from servers and pages that declare far more pixels than their bytes hold, or stop
// short: they are decoded at a size the app can show, or refused, without decoding what is not
// there.

#include "kit/graphics/Image.h"
#include "support/Helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace kit {
namespace {

using kit::testing::withOrientation;

// A grey picture of the given size as JPEG bytes (one component, low quality, so even large
// pictures stay small).
Data greyJpeg(int width, int height, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 10, TRUE);
    info.optimize_coding = TRUE;
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width), 128);
    JSAMPROW rows[] = {row.data()};
    while (info.next_scanline < info.image_height) {
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Data out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The grey 8192 x 8192 progressive picture (64 M pixels in about 260 KB), made once.
const Data& hugeProgressive() {
    static const Data bytes = greyJpeg(8192, 8192, true);
    return bytes;
}

void putBig32(Data& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void putChunk(Data& out, const char* type, const Data& body) {
    putBig32(out, static_cast<std::uint32_t>(body.size()));
    Data typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A PNG header declaring width x height RGBA pixels, then rows of zeros for `rows` rows, the
// file cut at `cut` bytes when given.
Data zeroPng(std::uint32_t width, std::uint32_t height, std::uint32_t rows, std::size_t cut = 0) {
    Data png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Data header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(png, "IHDR", header);
    // The rows go to the compressor one at a time: the picture's whole data is never held.
    std::vector<Bytef> row(1 + static_cast<std::size_t>(width) * 4, 0);
    z_stream stream{};
    deflateInit(&stream, 9);
    Data packed;
    std::vector<Bytef> chunk(1 << 16);
    for (std::uint32_t at = 0; at <= rows; ++at) {
        const bool last = at == rows;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.insert(packed.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    if (cut > 0 && cut < png.size()) {
        png.resize(cut);
    }
    return png;
}

Data cut(const Data& bytes, std::size_t size) {
    return Data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
}

TEST(PictureBombs, DataThatStopsShortIsRefusedNotFilledIn) {
    // A few hundred bytes declaring 64 M pixels, turned by its orientation tag.
    const Data progressive = withOrientation(hugeProgressive(), 6);
    EXPECT_FALSE(Image::decode(cut(progressive, 363)));
    EXPECT_FALSE(Image::decode(cut(progressive, progressive.size() / 2)));
    // A baseline picture within the limit, cut anywhere in its data.
    const Data baseline = greyJpeg(2000, 1500, false);
    ASSERT_TRUE(Image::decode(baseline));
    for (std::size_t size : {baseline.size() / 4, baseline.size() / 2, baseline.size() - 10}) {
        EXPECT_FALSE(Image::decode(cut(baseline, size))) << size;
    }
    // PNG: a 200-byte file declaring 8192 x 8192, and one within the limit whose data could not
    // hold its rows.
    EXPECT_FALSE(Image::decode(zeroPng(8192, 8192, 64, 200)));
    EXPECT_FALSE(Image::decode(zeroPng(4000, 4000, 16, 200)));
    const Data whole = zeroPng(1000, 1000, 1000);
    ASSERT_TRUE(Image::decode(whole));
    EXPECT_FALSE(Image::decode(cut(whole, whole.size() - 20)));
}

TEST(PictureBombs, LargePicturesAreDecodedSmallerOrRefused) {
    // A baseline JPEG past the limit comes out at the largest eighth-scale that fits, upright.
    const Data large = greyJpeg(5000, 4000, false);
    auto turned = Image::decode(withOrientation(large, 6));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixelWidth(), 3500); // 7/8, turned upright
    EXPECT_EQ(turned->pixelHeight(), 4375);
    EXPECT_LE(static_cast<long long>(turned->pixelWidth()) * turned->pixelHeight(), Image::maxDecodedPixels);
    // Progressive pictures keep every coefficient while decoding, whatever the output scale: past
    // the memory that allows they are refused.
    EXPECT_FALSE(Image::decode(hugeProgressive()));
    EXPECT_TRUE(Image::decode(greyJpeg(1024, 768, true)));
    // PNG cannot be scaled while decoding.
    EXPECT_FALSE(Image::decode(zeroPng(4097, 4096, 4096)));
}

} // namespace
} // namespace kit
