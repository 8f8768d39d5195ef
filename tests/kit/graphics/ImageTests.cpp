/*
 * Checks pictures from raw pixels through encoding, decoding, file checks and the operations that
 * make new pictures from old ones. Pictures are mostly built in memory from 32-bit values with
 * alpha in the top byte and premultiplied colour, so expected pixels can be written as constants;
 * lossy or rounded results are compared as colours within a tolerance. For PNG, a small writer
 * makes files of many kinds and libpng's own reading of the same bytes serves as the reference.
 * Refused input is expected to give an empty pointer, which is why many tests assert the pointer
 * before using it. Tests that need files work in a temporary folder named after the process and
 * remove it at the end.
 */
#include "kit/graphics/Image.h"
#include "support/Helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <png.h>
#include <zlib.h>

namespace kit {
namespace {

using namespace kit::testing::pixels;
using kit::testing::withOrientation;

// The size and scale go to fromPixels unchecked, so a size or scale it refuses comes back as an
// empty pointer.
ImagePtr solid(int w, int h, std::uint32_t pixel, double scale = 1) {
    return Image::fromPixels(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), pixel), scale);
}

// Left half red, right half blue.
ImagePtr halves(int w, int h) {
    // Pixels lie row by row from the top, so (x, y) is at y * w + x. With an odd width the middle
    // column is blue, because w / 2 rounds down.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            px[static_cast<std::size_t>(y * w + x)] = x < w / 2 ? kRed : kBlue;
        }
    }
    return Image::fromPixels(w, h, std::move(px));
}

// The tolerance is for one channel on the 0 to 1 scale, so 1.0 / 255 allows one step of an 8-bit
// channel.
void expectColorNear(const Color& actual, const Color& expected, double tolerance) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
    EXPECT_NEAR(actual.alpha(), expected.alpha(), tolerance);
}

TEST(ImageTest, PixelsSizeAndScale) {
    auto image = solid(4, 6, kRed, 2);
    ASSERT_TRUE(image);
    // size() is in points, the pixels divided by the scale: 4 x 6 at 2 gives 2 x 3. pixel() below
    // counts in pixels and answers 0 outside the picture instead of failing.
    EXPECT_EQ(image->size(), Size(2, 3));
    EXPECT_EQ(image->pixel(3, 5), kRed);
    EXPECT_EQ(image->pixel(4, 0), 0u);
    EXPECT_EQ(image->pixel(-1, 0), 0u);
    EXPECT_EQ(image->colorAt(0, 0), Color::redColor());
    EXPECT_FALSE(image->hasTransparency());

    // Half-transparent white is stored premultiplied.
    auto half = Image::imageWithColor(Color(1, 1, 1, 0.5), {2, 2});
    ASSERT_TRUE(half);
    // Half of 255 is 127.5 and rounds up to 128, 0x80, for the alpha and, multiplied by it, for
    // each white channel. colorAt divides the alpha out again, so the next line gets white back,
    // with an alpha of 128 / 255 that is slightly over 0.5.
    EXPECT_EQ(half->pixel(1, 1), 0x80808080u);
    expectColorNear(half->colorAt(1, 1), Color(1, 1, 1, 0.5), 0.01);
    EXPECT_TRUE(half->hasTransparency());

    // Each refusal has its own cause: three pixels for four places, no width, a scale of zero, and
    // a side one past the limit. The last one brings the right number of pixels, so only the side
    // can be at fault.
    EXPECT_FALSE(Image::fromPixels(2, 2, {1, 2, 3}));
    EXPECT_FALSE(Image::fromPixels(0, 2, {}));
    EXPECT_FALSE(Image::fromPixels(1, 1, {1}, 0));
    EXPECT_FALSE(
        Image::fromPixels(Image::maxDimension + 1, 1, std::vector<std::uint32_t>(Image::maxDimension + 1)));
    EXPECT_FALSE(Image::imageWithColor(Color::redColor(), {0, 5}));
}

TEST(ImageTest, PngRoundTripKeepsColoursAndTransparency) {
    // The values must be valid premultiplied pixels, no channel above its alpha: 0x80800000 is
    // full red at half alpha, not a dark red.
    std::vector<std::uint32_t> px = {kRed, kBlue, 0x00000000, 0x80800000, kWhite, 0xFF123456};
    auto image = Image::fromPixels(3, 2, px);
    ASSERT_TRUE(image);
    Data png = image->pngData();
    ASSERT_GT(png.size(), 8u);
    auto back = Image::decode(png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pixelWidth(), 3);
    ASSERT_EQ(back->pixelHeight(), 2);
    // PNG stores colours without the alpha multiplied in, so a translucent pixel is divided on the
    // way out and multiplied on the way back, and may end one step off.
    for (int i = 0; i < 6; ++i) {
        expectColorNear(back->colorAt(i % 3, i / 3), image->colorAt(i % 3, i / 3), 1.0 / 255);
    }
    EXPECT_EQ(Image::decode(png, 2)->size(), Size(1.5, 1));
}

// A PNG file written sample by sample: any colour type, depth, palette, transparency, gamma and
// interlacing, every row unfiltered.
struct PngFixture {
    const char* name;
    int colourType; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int depth;
    bool interlaced = false;
    // For a palette the body is one alpha byte per entry; for grey and RGB it is the one
    // transparent colour, two bytes per channel.
    Data transparency = {};  // the tRNS chunk's body
    // The chunk holds the gamma times 100000, so 45455 stands for about 1 / 2.2.
    std::uint32_t gamma = 0; // the gAMA chunk's value, none when 0
};

// Writes the lowest `bytes` bytes of the value, highest first: 0x1234 in two bytes becomes 0x12,
// 0x34. Bits above them are dropped.
void appendBigEndian(Data& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The length counts the body alone while the checksum covers the type and the body, which is why
// the two are joined before crc32 runs. The type must have at least four characters, as exactly
// four are read.
void appendChunk(Data& out, const char* type, const Data& body) {
    appendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    Data typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    appendBigEndian(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))),
                    4);
}

// Builds the file in two stages: first the raw rows, in plain or interlaced order, then the chunks
// around their compressed form. The pixel values come from a fixed formula, so the same fixture
// and size give the same picture every time.
Data writePng(const PngFixture& f, int width, int height) {
    const int channels = f.colourType == 2 ? 3 : f.colourType == 4 ? 2 : f.colourType == 6 ? 4 : 1;
    // The largest sample at this depth, 3 for 2 bits and 65535 for 16. The remainder by top + 1
    // below keeps samples in range, and for a palette keeps every index within the entries
    // written.
    const unsigned top = (1u << f.depth) - 1;
    auto sample = [&](int x, int y, int c) {
        return static_cast<unsigned>(x * 37 + y * 91 + c * 53 + x * y) % (top + 1);
    };
    // A row of the pixels x0, x0 + step, ... packed at the file's depth, after its filter byte.
    auto row = [&](int y, int x0, int step) {
        // Each row starts with its filter type, and 0 means the bytes stand as they are.
        Data bytes{0};
        int bit = 0;
        for (int x = x0; x < width; x += step) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c);
                if (f.depth >= 8) {
                    appendBigEndian(bytes, v, f.depth / 8);
                    continue;
                }
                // A new byte is begun only when the last one is full. The bit counter starts at 0
                // for each row, so rows begin on a byte boundary and the unused low bits of a
                // row's last byte stay zero.
                if (bit == 0) {
                    bytes.push_back(0);
                }
                // The leftmost pixel takes the highest bits: at 2 bits a sample the shifts are 6,
                // 4, 2 and 0, after which the counter wraps to 0.
                bytes.back() |= static_cast<std::uint8_t>(v << (8 - f.depth - bit));
                bit = (bit + f.depth) % 8;
            }
        }
        return bytes;
    };
    Data raw;
    if (!f.interlaced) {
        for (int y = 0; y < height; ++y) {
            const Data r = row(y, 0, 1);
            raw.insert(raw.end(), r.begin(), r.end());
        }
    } else {
        // Each pass of PNG's Adam7 interlacing is given as first x, first y, step in x and step in
        // y.
        constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& pass : kPasses) {
            // A pass with no columns must write nothing, not even filter bytes, hence the test on
            // the width. In a 1 x 1 picture only the first pass writes a row.
            for (int y = pass[1]; y < height && pass[0] < width; y += pass[3]) {
                const Data r = row(y, pass[0], pass[2]);
                raw.insert(raw.end(), r.begin(), r.end());
            }
        }
    }
    Data png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Data header;
    appendBigEndian(header, static_cast<std::uint32_t>(width), 4);
    appendBigEndian(header, static_cast<std::uint32_t>(height), 4);
    header.insert(header.end(), {static_cast<std::uint8_t>(f.depth), static_cast<std::uint8_t>(f.colourType),
                                 0, 0, static_cast<std::uint8_t>(f.interlaced ? 1 : 0)});
    appendChunk(png, "IHDR", header);
    // The order of chunks is part of the format: the header first, gamma before the palette, and
    // transparency after the palette but before the image data.
    if (f.gamma != 0) {
        Data gamma;
        appendBigEndian(gamma, f.gamma, 4);
        appendChunk(png, "gAMA", gamma);
    }
    if (f.colourType == 3) {
        Data palette;
        // One entry for each value a sample can take, 4 at 2 bits and 256 at 8. The casts keep the
        // low byte, so the larger products wrap round.
        for (unsigned i = 0; i <= top; ++i) {
            palette.insert(palette.end(),
                           {static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i * 7),
                            static_cast<std::uint8_t>(i * i)});
        }
        appendChunk(png, "PLTE", palette);
    }
    if (!f.transparency.empty()) {
        appendChunk(png, "tRNS", f.transparency);
    }
    // packedSize goes in as the room available and comes out as the bytes written, so the buffer
    // must be cut to it before it becomes a chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Data packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    appendChunk(png, "IDAT", packed);
    // An empty chunk still takes 12 bytes for length, type and checksum. Cutting 20 bytes off the
    // file therefore removes this one and the last 8 bytes of the data chunk.
    appendChunk(png, "IEND", {});
    return png;
}

// libpng's own reading of the file to 8-bit sRGB, premultiplied: what the picture must hold.
std::vector<std::uint32_t> libpngReading(const Data& png) {
    // libpng's simplified reader wants the version set before it begins, and the output format
    // chosen between beginning and finishing, since the buffer size depends on it. A failure at
    // either step returns no pixels, which the caller's size check catches.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        return {};
    }
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Adding 127 makes the division round to nearest: 101 at alpha 128 is 12928 / 255 = 50.7
        // and gives 51, not 50. The decoder is compared for exact equality, so it has to round the
        // same way.
        auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
        pixels.push_back(a << 24 | mul(rgba[i]) << 16 | mul(rgba[i + 1]) << 8 | mul(rgba[i + 2]));
    }
    return pixels;
}

// Every kind of PNG decodes to the pixels libpng's own reading gives them: palettes and grey at
// every depth, transparency by alpha or by tRNS, interlaced or not, 16-bit samples and a gamma
// other than sRGB's converted.
TEST(ImageTest, PngOfEveryKindDecodesAsLibpngReadsIt) {
    // In the 2-bit palette case the transparency chunk covers three of the four entries; the
    // fourth has no alpha byte and stays opaque.
    const std::vector<PngFixture> fixtures = {
        {"rgb", 2, 8},
        {"rgba", 6, 8},
        {"grey", 0, 8},
        {"grey 1 bit", 0, 1},
        {"grey 4 bits", 0, 4},
        {"grey and alpha", 4, 8},
        {"palette", 3, 8},
        {"palette 2 bits, tRNS", 3, 2, false, {0, 128, 255}},
        {"rgb, tRNS", 2, 8, false, {0, 5, 0, 57, 0, 109}},
        {"grey, tRNS", 0, 8, false, {0, 17}},
        {"rgba interlaced", 6, 8, true},
        {"palette 4 bits interlaced", 3, 4, true},
        {"rgb, sRGB gamma", 2, 8, false, {}, 45455},
        {"rgb, gamma 1.0", 2, 8, false, {}, 100000},
        {"rgba, gamma 1.0", 6, 8, false, {}, 100000},
        {"rgb 16 bits", 2, 16},
        {"rgba 16 bits interlaced", 6, 16, true},
        {"grey 16 bits", 0, 16},
    };
    for (const auto& fixture : fixtures) {
        // 13 x 11 is larger than the 8 x 8 interlacing grid, so every pass has pixels, and at 1 or
        // 4 bits its rows end inside a byte. 1 x 1 is the opposite end, with most passes empty.
        for (const auto& [w, h] : {std::pair{13, 11}, std::pair{1, 1}}) {
            SCOPED_TRACE(std::string(fixture.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const Data png = writePng(fixture, w, h);
            const auto expected = libpngReading(png);
            // Shows that libpng accepted the file, and makes the indexing of expected below valid.
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(w * h));
            auto image = Image::decode(png);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->pixelWidth(), w);
            ASSERT_EQ(image->pixelHeight(), h);
            int differing = 0;
            for (int i = 0; i < w * h; ++i) {
                // Differences are counted and reported once per picture, so a wrong decoder does
                // not print a failure for every pixel.
                differing += image->pixel(i % w, i / w) != expected[static_cast<std::size_t>(i)];
            }
            EXPECT_EQ(differing, 0);
            // Cut anywhere in its data, the file decodes to nothing.
            EXPECT_FALSE(Image::decode(Data(png.begin(), png.end() - 20)));
        }
    }
}

TEST(ImageTest, JpegRoundTripIsCloseAndQualityMatters) {
    auto image = halves(32, 16);
    Data jpeg = image->jpegData(0.9);
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = Image::decode(jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 32);
    EXPECT_EQ(back->pixelHeight(), 16);
    // Both samples lie well away from the colour change at x = 16, where JPEG may blend the
    // halves.
    expectColorNear(back->colorAt(2, 8), Color::redColor(), 0.05);
    expectColorNear(back->colorAt(29, 8), Color::blueColor(), 0.05);
    EXPECT_FALSE(back->hasTransparency());

    // A noisy picture shrinks at low quality.
    std::vector<std::uint32_t> noise(64 * 64);
    // The fixed seed gives the same noise on every run, with the unsigned arithmetic wrapping as
    // defined. The colour is taken from bit 8 upwards because the lowest bits of such a generator
    // repeat after short cycles.
    unsigned seed = 7;
    for (auto& p : noise) {
        seed = seed * 1103515245u + 12345u;
        p = 0xFF000000u | (seed >> 8 & 0xFFFFFF);
    }
    auto noisy = Image::fromPixels(64, 64, noise);
    EXPECT_LT(noisy->jpegData(0.1).size(), noisy->jpegData(1.0).size());
    // Transparent parts come out black.
    auto clear = Image::fromPixels(8, 8, std::vector<std::uint32_t>(64, 0));
    expectColorNear(Image::decode(clear->jpegData(1))->colorAt(4, 4), Color::blackColor(), 0.02);
}

TEST(ImageTest, JpegOrientationTagTurnsThePictureUpright) {
    Data jpeg = halves(32, 16)->jpegData(1); // red left, blue right
    // Tags 5 to 8 swap width and height. Tag 6 turns the picture clockwise, so the red left half
    // ends on top; tag 4 only flips top and bottom, which leaves these halves looking the same.
    // Tag 9 is outside the defined 1 to 8 and is treated like 1.
    struct Case {
        std::uint8_t orientation;
        int width, height;
        Point red, blue; // pixels expected to be red and blue
    } cases[] = {
        {1, 32, 16, {2, 8}, {29, 8}}, {3, 32, 16, {29, 8}, {2, 8}}, {6, 16, 32, {8, 2}, {8, 29}},
        {8, 16, 32, {8, 29}, {8, 2}}, {2, 32, 16, {29, 8}, {2, 8}}, {9, 32, 16, {2, 8}, {29, 8}},
        {4, 32, 16, {2, 8}, {29, 8}}, {5, 16, 32, {8, 2}, {8, 29}}, {7, 16, 32, {8, 29}, {8, 2}},
    };
    for (const auto& c : cases) {
        auto image = Image::decode(withOrientation(jpeg, c.orientation));
        ASSERT_TRUE(image) << int(c.orientation);
        EXPECT_EQ(image->pixelWidth(), c.width) << int(c.orientation);
        EXPECT_EQ(image->pixelHeight(), c.height);
        expectColorNear(image->colorAt(int(c.red.x), int(c.red.y)), Color::redColor(), 0.05);
        expectColorNear(image->colorAt(int(c.blue.x), int(c.blue.y)), Color::blueColor(), 0.05);
    }
    // A damaged Exif block is ignored.
    Data broken = withOrientation(jpeg, 6);
    broken[17] = 0xFF; // the first directory's offset now points past the block
    // A width of 32 shows that tag 6 was not applied, as it would have made the picture 16 wide,
    // and that the damage did not stop the decoding.
    EXPECT_EQ(Image::decode(broken)->pixelWidth(), 32);
}

TEST(ImageTest, BadBytesDecodeToNothing) {
    Data png = halves(8, 8)->pngData();
    Data jpeg = halves(8, 8)->jpegData(0.8);
    std::vector<Data> bad = {
        {},
        {0x89, 'P', 'N', 'G'},
        {0xFF, 0xD8, 0xFF},
        {'G', 'I', 'F', '8', '9', 'a'},
        Data(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
        Data(jpeg.begin(), jpeg.begin() + 20),
    };
    for (const auto& bytes : bad) {
        EXPECT_FALSE(Image::decode(bytes)) << bytes.size();
    }
    // A PNG header claiming an enormous picture is refused before anything is allocated.
    Data huge = png;
    huge[16] = 0x00; // width 65536, then the header's checksum made right again
    huge[17] = 0x01;
    huge[18] = 0x00;
    huge[19] = 0x00;
    // The checksum covers the chunk's type and its 13-byte body, 17 bytes from offset 12, and is
    // stored at offset 29. With it correct, the refusal has to come from the width rather than
    // from a damaged header.
    uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    EXPECT_FALSE(Image::decode(huge));
    EXPECT_FALSE(Image::decode(png, 0));
    EXPECT_FALSE(Image::fromFile("/nonexistent/file.png"));
}

TEST(ImageTest, FromFileReadsTheScaleFromTheName) {
    auto dir = std::filesystem::temp_directory_path() / ("kit_image_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Data png = solid(4, 4, kRed)->pngData();
    // The same bytes go under every name, so only the name can account for a different scale. The
    // last name has 2x without the @ before the extension and must stay at 1.
    for (const char* name : {"a.png", "a@2x.png", "a@3x.png", "a_2x_b.png"}) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    EXPECT_EQ(Image::fromFile(dir / "a.png")->scale(), 1);
    EXPECT_EQ(Image::fromFile(dir / "a@2x.png")->scale(), 2);
    EXPECT_EQ(Image::fromFile(dir / "a@3x.png")->size(), Size(4.0 / 3, 4.0 / 3));
    EXPECT_EQ(Image::fromFile(dir / "a_2x_b.png")->scale(), 1);
    std::filesystem::remove_all(dir);
}

// A picture file is judged by its size and its header before it is read: what a phone's photo is
// passes (a JPEG past its other segments), a file over the bound, a header claiming more pixels
// than the app takes, or no picture's header, do not, and fromFile reads none of them.
TEST(ImageTest, PictureFilesAreCheckedBeforeTheyAreRead) {
    auto dir = std::filesystem::temp_directory_path() / ("kit_image_check_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Data png = solid(4, 4, kRed)->pngData();
    const Data jpeg = withOrientation(solid(8, 8, kRed)->jpegData(0.8), 6);
    // The same bytes with the header's size made another.
    auto sized = [](Data bytes, std::uint32_t width, std::uint32_t height) {
        // The first byte tells the formats apart. In a PNG the width sits at offset 16 and the
        // height at 20; the header's checksum is left as it was, so the verdicts below do not rest
        // on it.
        if (bytes[0] == 0x89) {
            for (int i = 0; i < 4; ++i) {
                bytes[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
                bytes[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
            }
            return bytes;
        }
        for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
            // 0xFFC0 marks a baseline frame header. After it come a two-byte length and a one-byte
            // precision, then the height before the width, two bytes each, so a side cannot exceed
            // 65535.
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
                bytes[i + 6] = static_cast<std::uint8_t>(height);
                bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
                bytes[i + 8] = static_cast<std::uint8_t>(width);
                break;
            }
        }
        return bytes;
    };
    using Check = Image::FileCheck;
    struct Case {
        const char* name;
        Data bytes;
        std::uintmax_t size; // 0: the bytes' own; else the file grown (sparse) to it
        Check check;
    };
    // The formats have different limits: a JPEG of 8000 x 6000, 48 million pixels, passes, while a
    // PNG of 5000 x 5000, 25 million, does not. A file of exactly kLargestFileBytes still passes.
    const std::vector<Case> cases = {
        {"a PNG", png, 0, Check::Picture},
        {"a JPEG with its orientation before the frame", jpeg, 0, Check::Picture},
        {"a phone's photo of 48 megapixels", sized(jpeg, 8000, 6000), 0, Check::Picture},
        {"a JPEG of 50,000 x 50,000", sized(jpeg, 50000, 50000), 0, Check::TooManyPixels},
        {"a PNG of more pixels than are decoded", sized(png, 5000, 5000), 0, Check::TooManyPixels},
        {"a PNG of 50,000 x 50,000", sized(png, 50000, 50000), 0, Check::TooManyPixels},
        {"a PNG of no pixels", sized(png, 0, 10), 0, Check::NotAPicture},
        {"a file of the bound", png, Image::kLargestFileBytes, Check::Picture},
        {"a gigabyte named .png", png, std::uintmax_t{1} << 30, Check::TooLargeFile},
        {"a text", Data{'h', 'e', 'l', 'l', 'o', '\n'}, 0, Check::NotAPicture},
        {"nothing", Data{}, 0, Check::NotAPicture},
        {"a PNG signature alone", Data(png.begin(), png.begin() + 8), 0, Check::NotAPicture},
        {"a JPEG start and noise", Data{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0x42}, 0, Check::NotAPicture},
        {"a JPEG whose data comes before a frame", Data{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, 0,
         Check::NotAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same .png name, JPEGs included, so the verdict has to come from the
        // content.
        const auto file = dir / "picked.png";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        if (c.size) {
            std::filesystem::resize_file(file, c.size);
        }
        EXPECT_EQ(Image::checkFile(file), c.check);
        // Only refusals are tried with fromFile. A Picture verdict rests on size and header alone,
        // and the 48-megapixel case has no more than 8 x 8 pixels of data behind its header.
        if (c.check != Check::Picture) {
            EXPECT_FALSE(Image::fromFile(file));
        }
    }
    EXPECT_EQ(Image::checkFile(dir), Check::NotAPicture);
    EXPECT_EQ(Image::checkFile(dir / "gone.png"), Check::NotAPicture);
    std::filesystem::remove_all(dir);
}

TEST(ImageTest, ScaleCropAndScaleCopies) {
    // 100 x 50 squeezed into 20 x 20: nothing is cropped, the halves stay halves.
    auto squeezed = halves(100, 50)->scaledToSize({20, 20});
    ASSERT_TRUE(squeezed);
    EXPECT_EQ(squeezed->pixelWidth(), 20);
    EXPECT_EQ(squeezed->pixelHeight(), 20);
    EXPECT_EQ(squeezed->scale(), 1);
    expectColorNear(squeezed->colorAt(1, 10), Color::redColor(), 0.02);
    expectColorNear(squeezed->colorAt(18, 10), Color::blueColor(), 0.02);
    expectColorNear(squeezed->colorAt(1, 0), Color::redColor(), 0.02); // edges do not fade
    // The target size is in points: 4 wide at scale 2 makes 8 pixels.
    EXPECT_EQ(halves(10, 10)->scaledToSize({4, 3}, 2)->pixelWidth(), 8);

    auto source = halves(10, 4);
    auto right = source->cropped({5, 0, 5, 4});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->pixelWidth(), 5);
    EXPECT_EQ(right->pixel(0, 0), kBlue);
    // The part asked for runs past the right and bottom edges and is cut to what exists: 10 - 8 =
    // 2 wide and 4 - 2 = 2 high. Nothing left at all gives an empty pointer, as the two refusals
    // below show.
    auto clipped = source->cropped({8, 2, 10, 10});
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->pixelWidth(), 2);
    EXPECT_EQ(clipped->pixelHeight(), 2);
    EXPECT_FALSE(source->cropped({20, 20, 5, 5}));
    EXPECT_FALSE(source->cropped(Rect::null()));

    auto retina = source->withScale(2);
    EXPECT_EQ(retina->size(), Size(5, 2));
    EXPECT_EQ(&retina->pixels(), &source->pixels()); // shared, not copied
    EXPECT_FALSE(source->withScale(-1));
}

TEST(ImageTest, BlurSpreadsKeepsSizeOrGrows) {
    std::vector<std::uint32_t> px(21 * 21, kBlack);
    px[10 * 21 + 10] = kWhite;
    auto dot = Image::fromPixels(21, 21, px);
    auto blurred = dot->blurred(2);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->pixelWidth(), 21);
    EXPECT_EQ(blurred->pixelHeight(), 21);
    // The picture is grey, so the lowest byte, blue, stands for its brightness.
    auto level = [&](int x, int y) { return blurred->pixel(x, y) & 0xFF; };
    EXPECT_LT(level(10, 10), 255u);
    EXPECT_GT(level(10, 10), level(12, 10));
    EXPECT_GT(level(12, 10), level(15, 10));
    EXPECT_EQ(level(10, 12), level(12, 10)); // the same both ways
    // The corner is 10 pixels from the dot on both axes, beyond the reach of a radius of 2, and
    // the line after checks that the black there is still opaque.
    EXPECT_EQ(level(0, 0), 0u);
    EXPECT_EQ(blurred->pixel(0, 0) >> 24, 0xFFu);

    // A uniform picture stays uniform: the edges blur against themselves.
    auto flat = solid(9, 9, kRed)->blurred(3);
    EXPECT_EQ(flat->pixel(0, 0), kRed);
    EXPECT_EQ(flat->pixel(8, 4), kRed);

    // Growing by the blur's reach: the edges fade out.
    auto grown = solid(10, 10, kRed, 2)->blurred(10, true);
    ASSERT_TRUE(grown);
    // The blur adds 30 pixels on each side: 10 + 2 x 30 = 70. The centre, (35, 35), is covered
    // only in part, because the red square is small beside the blur.
    EXPECT_EQ(grown->pixelWidth(), 70);
    EXPECT_EQ(grown->scale(), 2);
    EXPECT_EQ(grown->pixel(0, 0) >> 24, 0u);
    EXPECT_GT(grown->pixel(35, 35) >> 24, 0u);
    EXPECT_LT(grown->pixel(35, 35) >> 24, 255u);

    // A radius of zero or less changes nothing and still returns a picture.
    EXPECT_EQ(dot->blurred(0)->pixels(), dot->pixels());
    EXPECT_EQ(dot->blurred(-5)->pixels(), dot->pixels());
}

TEST(ImageTest, MaskByGreyLevelOrByAlpha) {
    auto picture = solid(4, 2, kRed);
    // An opaque mask lets the picture through where it is light.
    std::vector<std::uint32_t> grey = {kWhite, kWhite, kBlack, kBlack};
    auto greyMask = Image::fromPixels(4, 1, grey); // stretched to 4 x 2
    auto masked = picture->masked(*greyMask);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->pixel(0, 1), kRed);
    EXPECT_EQ(masked->pixel(3, 1), 0u);

    // A mask with transparency lets it through where the mask is opaque, whatever its colour.
    std::vector<std::uint32_t> shape = {kBlack, 0, kBlack, 0};
    auto alphaMask = Image::fromPixels(2, 2, shape);
    auto shaped = picture->masked(*alphaMask);
    // The black mask pixel lets red through here, though black blocked it above: one mask with
    // transparency is read by alpha, the other by lightness. The mask's two columns are stretched
    // over four, so x = 3 falls in the clear one.
    EXPECT_EQ(shaped->pixel(0, 0), kRed);
    EXPECT_EQ(shaped->pixel(3, 0), 0u);
}

TEST(ImageTest, CapsRenderingModesAndAnimation) {
    auto image = solid(50, 30, kRed, 2); // 25 x 15 points
    // The caps leave one point between them to stretch: 25 - 12 - 1 = 12 on the right and 15 - 7 -
    // 1 = 7 at the bottom. A cap of 0, as tried below, means no caps on that axis, not 24 on the
    // far side.
    auto stretchable = image->stretchableImage(12, 7);
    EXPECT_EQ(stretchable->capInsets(), EdgeInsets(7, 12, 7, 12));
    EXPECT_EQ(stretchable->resizingMode(), ImageResizingMode::Stretch);
    EXPECT_TRUE(stretchable->isResizable());
    EXPECT_EQ(image->stretchableImage(0, 7)->capInsets(), EdgeInsets(7, 0, 7, 0));
    auto resizable = image->resizableImage({1, 2, 3, 4});
    EXPECT_EQ(resizable->resizingMode(), ImageResizingMode::Tile);
    // The new insets replace the earlier 1, 2, 3, 4, and the negative one becomes 0.
    EXPECT_EQ(resizable->resizableImage({-1, 0, 0, 0})->capInsets(), EdgeInsets());
    auto original = image->withRenderingMode(ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(original->renderingMode(), ImageRenderingMode::AlwaysOriginal);
    // withRenderingMode answers a copy and leaves the receiver's mode alone; the two share one
    // pixel buffer, as the equal addresses below show.
    EXPECT_EQ(image->renderingMode(), ImageRenderingMode::Automatic);
    EXPECT_EQ(&original->pixels(), &image->pixels());

    // The empty frame is skipped, leaving two. Size and pixels are answered from the first frame,
    // 2 x 2 pixels at scale 2 and so 1 x 1 points.
    auto animated = Image::animatedImage({solid(2, 2, kRed, 2), nullptr, solid(2, 2, kBlue, 2)}, 0.5);
    ASSERT_TRUE(animated);
    EXPECT_TRUE(animated->isAnimated());
    EXPECT_EQ(animated->images().size(), 2u);
    EXPECT_EQ(animated->duration(), 0.5);
    EXPECT_EQ(animated->size(), Size(1, 1));
    EXPECT_EQ(animated->pixel(0, 0), kRed);
    EXPECT_FALSE(Image::animatedImage({}, 1));
    EXPECT_FALSE(image->isAnimated());
}

} // namespace
} // namespace kit
