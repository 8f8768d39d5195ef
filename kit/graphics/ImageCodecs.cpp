#include "kit/graphics/internal/ImageSupport.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace kit::imagesupport {

// ---- PNG (libpng)

namespace {

// No deflate stream grows more than about 1032 times: a file whose data could not hold the rows
// its header declares is cut short, and is refused before the picture is allocated.
bool plausiblePngSize(png_uint_32 width, png_uint_32 height, std::size_t fileSize) {
    const unsigned long long rowBytes =
        1 + (static_cast<unsigned long long>(width) + 7) / 8; // 1 bit a pixel at least
    return static_cast<unsigned long long>(height) * rowBytes <= 1032ULL * fileSize;
}

// The general road: libpng's simplified interface, which also converts 16-bit samples and files
// in another gamma to the 8-bit sRGB the picture holds.
bool decodePngConverting(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        png_image_free(&image);
        return false;
    }
    // PNG cannot be decoded at a smaller size: a picture larger than the app shows is refused.
    if (!validDimensions(image.width, image.height) ||
        static_cast<long long>(image.width) * image.height > Image::maxDecodedPixels ||
        !plausiblePngSize(image.width, image.height, size)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // Decoded straight into the picture's own pixels (4 bytes each either way), then premultiplied
    // in place.
    out = clearedPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    if (!png_image_finish_read(&image, nullptr, bytes, 0, nullptr)) {
        png_image_free(&image);
        out.clear();
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* p = bytes + i * 4;
        out[i] = premultiply(p[0], p[1], p[2], p[3]);
    }
    png_image_free(&image);
    return true;
}

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void readPngBytes(png_structp png, png_bytep into, std::size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) {
        png_error(png, "cut short");
    }
    std::memcpy(into, source->data + source->at, count);
    source->at += count;
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// The steps that may fail inside libpng return here through its longjmp: these functions hold
// nothing that needs destroying.
bool readPngInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    return true;
}

// Reads every row (every pass of an interlaced file) as 8-bit RGB or RGBA samples, each row at the
// start of its picture row, then turns them into the picture's pixels in place.
bool readPngRows(png_structp png, png_infop info, Pixels& out, png_uint_32 width, png_uint_32 rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_expand(png); // palettes, grey below 8 bits and tRNS to 8-bit samples, with alpha
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t samples = png_get_channels(png, info);
    if ((samples != 3 && samples != 4) || png_get_rowbytes(png, info) != samples * width) {
        return false;
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < rows; ++y) {
            png_read_row(png, bytes + y * stride, nullptr);
        }
    }
    for (png_uint_32 y = 0; y < rows; ++y) {
        const std::uint8_t* row = bytes + y * stride;
        std::uint32_t* pixels = out.data() + static_cast<std::size_t>(y) * width;
        if (samples == 3) {
            // From the right: each pixel's word lies at or after its three samples.
            for (std::size_t x = width; x-- > 0;) {
                const std::uint8_t* p = row + x * 3;
                pixels[x] = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + x * 4;
                pixels[x] = p[3] == 0xFF
                                ? 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]
                                : premultiply(p[0], p[1], p[2], p[3]);
            }
        }
    }
    return true;
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

enum class Road { Decoded, Failed, Converting };

// 8-bit sRGB files (what nearly every picture is): libpng only expands palettes and grey, and the
// samples become the picture's pixels in one pass, only those not opaque premultiplied.
Road decodePngDirect(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height) {
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!reader.png || !(reader.info = png_create_info_struct(reader.png))) {
        return Road::Failed;
    }
    png_structp png = reader.png;
    png_infop info = reader.info;
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, readPngBytes);
#ifdef PNG_IGNORE_ADLER32
    // Every IDAT chunk's CRC-32 already checks the compressed bytes; zlib's Adler-32 of the same
    // data cost as much as a tenth of the decoding.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    if (!readPngInfo(png, info)) {
        return Road::Failed;
    }
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (!validDimensions(w, h) || static_cast<long long>(w) * h > Image::maxDecodedPixels ||
        !plausiblePngSize(w, h, size)) {
        return Road::Failed;
    }
    // Deeper samples, and files in a gamma other than sRGB's, are converted by the general road.
    png_fixed_point gamma = 0;
    const bool otherGamma = png_get_gAMA_fixed(png, info, &gamma) != 0 && (gamma < 45355 || gamma > 45555);
    if (png_get_bit_depth(png, info) > 8 || otherGamma) {
        return Road::Converting;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    out = clearedPixels(static_cast<std::size_t>(w) * h);
    if (!readPngRows(png, info, out, w, h)) {
        out.clear();
        return Road::Failed;
    }
    return Road::Decoded;
}

} // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height) {
    switch (decodePngDirect(data, size, out, width, height)) {
    case Road::Decoded:
        return true;
    case Road::Failed:
        return false;
    case Road::Converting:
        break;
    }
    return decodePngConverting(data, size, out, width, height);
}

Data encodePng(const Pixels& pixels, int width, int height) {
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        unsigned r, g, b, a;
        unpremultiply(pixels[i], r, g, b, a);
        rgba[i * 4] = static_cast<std::uint8_t>(r);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(g);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(b);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) || size == 0) {
        png_image_free(&image);
        return {};
    }
    Data out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    png_image_free(&image);
    return out;
}

// ---- JPEG (libjpeg reports errors by longjmp: the functions that call it hold no C++ objects
// with destructors between setjmp and the calls)

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

void jpegSilence(j_common_ptr) {}

// Warnings are ignored (real pictures carry small faults), except the end of the data: libjpeg
// would fill the rest of the picture and go on decoding what is not there.
void jpegWarning(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        auto* error = reinterpret_cast<JpegError*>(info->err);
        std::longjmp(error->jump, 1);
    }
}

// Memory libjpeg may take besides the picture: a progressive picture keeps all its coefficients,
// which cannot be scaled down (6 bytes a pixel at most).
constexpr long kJpegMemoryBudget = 6 * Image::maxDecodedPixels + (16L << 20);

struct DecodeTarget {
    Pixels* pixels = nullptr;
    int width = 0;
    int height = 0;
    int orientation = 1;
};

// The orientation tag (1..8) of an Exif block, else 1. Every read is bounds-checked: the block
// comes from the file.
int exifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return 1;
    }
    const std::uint8_t* tiff = data + 6;
    std::size_t length = size - 6;
    bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) {
        return 1;
    }
    auto u16 = [&](std::size_t at) -> unsigned {
        return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? (std::uint32_t(u16(at + 2)) << 16) | u16(at)
                      : (std::uint32_t(u16(at)) << 16) | u16(at + 2);
    };
    std::size_t ifd = u32(4);
    if (ifd > length || length - ifd < 2) {
        return 1;
    }
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (entry > length || length - entry < 12) {
            break;
        }
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            unsigned value = u16(entry + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// Where the pixels of one decoded row go in the upright picture: the row's first pixel at start
// and each next one step further. Cameras store pictures as the sensor saw them and say in the
// orientation tag how to turn them upright; writing each row to its place as it is decoded needs
// no second copy of the picture.
struct RowPlacement {
    std::ptrdiff_t start;
    std::ptrdiff_t step;
};

RowPlacement placeRow(int orientation, int y, int w, int h) {
    // ow: the upright width (the stored height for the orientations that turn by a quarter).
    const std::ptrdiff_t ow = orientation >= 5 ? h : w;
    switch (orientation) {
    case 2:
        return {std::ptrdiff_t(y) * ow + (w - 1), -1};
    case 3:
        return {std::ptrdiff_t(h - 1 - y) * ow + (w - 1), -1};
    case 4:
        return {std::ptrdiff_t(h - 1 - y) * ow, 1};
    case 5:
        return {y, ow};
    case 6:
        return {h - 1 - y, ow};
    case 7:
        return {std::ptrdiff_t(w - 1) * ow + (h - 1 - y), -ow};
    case 8:
        return {std::ptrdiff_t(w - 1) * ow + y, -ow};
    default:
        return {std::ptrdiff_t(y) * ow, 1};
    }
}

bool runJpegDecode(const std::uint8_t* data, std::size_t size, DecodeTarget& target) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilence;
    error.manager.emit_message = jpegWarning;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMemoryBudget;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data) {
            target.orientation = exifOrientation(marker->data, marker->data_length);
            break;
        }
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // A picture larger than the app shows is decoded at the largest of libjpeg's scales (n/8)
    // that fits, or refused when even an eighth is too large.
    for (int scale = 8; scale >= 1; --scale) {
        info.scale_num = static_cast<unsigned>(scale);
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<long long>(info.output_width) * info.output_height <= Image::maxDecodedPixels) {
            break;
        }
    }
    if (!validDimensions(info.output_width, info.output_height) ||
        static_cast<long long>(info.output_width) * info.output_height > Image::maxDecodedPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    const int components = info.output_components;
    const int orientation = target.orientation >= 1 && target.orientation <= 8 ? target.orientation : 1;
    try {
        *target.pixels = clearedPixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    } catch (...) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(w * components), 1);
    bool adobeInverted = info.saw_Adobe_marker;
    std::uint32_t* pixels = target.pixels->data();
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        if (jpeg_read_scanlines(&info, row, 1) != 1) {
            break;
        }
        const RowPlacement place = placeRow(orientation, y, w, h);
        std::uint32_t* dst = pixels + place.start;
        const JSAMPLE* src = row[0];
        for (int x = 0; x < w; ++x, dst += place.step) {
            unsigned r, g, b;
            if (cmyk) {
                unsigned c = src[x * 4], m = src[x * 4 + 1], yy = src[x * 4 + 2], k = src[x * 4 + 3];
                if (!adobeInverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                r = (c * k + 127) / 255;
                g = (m * k + 127) / 255;
                b = (yy * k + 127) / 255;
            } else {
                r = src[x * 3];
                g = src[x * 3 + 1];
                b = src[x * 3 + 2];
            }
            *dst = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    target.width = orientation >= 5 ? h : w;
    target.height = orientation >= 5 ? w : h;
    return true;
}

struct EncodeTarget {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool runJpegEncode(const Pixels& pixels, int width, int height, int quality, EncodeTarget& target) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &target.buffer, &target.size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width * 3), 1);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* src = pixels.data() + static_cast<std::size_t>(info.next_scanline) * width;
        JSAMPLE* dst = row[0];
        for (int x = 0; x < width; ++x) {
            // Premultiplied colour: transparent parts come out black, as over a black page.
            dst[x * 3] = static_cast<JSAMPLE>((src[x] >> 16) & 0xFF);
            dst[x * 3 + 1] = static_cast<JSAMPLE>((src[x] >> 8) & 0xFF);
            dst[x * 3 + 2] = static_cast<JSAMPLE>(src[x] & 0xFF);
        }
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool decodeJpeg(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height) {
    DecodeTarget target;
    target.pixels = &out;
    out.clear();
    if (!runJpegDecode(data, size, target)) {
        out.clear();
        return false;
    }
    width = target.width;
    height = target.height;
    return true;
}

Data encodeJpeg(const Pixels& pixels, int width, int height, int quality) {
    EncodeTarget target;
    bool ok = runJpegEncode(pixels, width, height, quality, target);
    Data out;
    if (ok && target.buffer && target.size > 0) {
        out.assign(target.buffer, target.buffer + target.size);
    }
    std::free(target.buffer);
    return out;
}

} // namespace kit::imagesupport
