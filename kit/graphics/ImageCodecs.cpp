#include "kit/graphics/internal/ImageSupport.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace kit::imagesupport {

// ---- PNG (libpng's simplified interface: it handles palettes, grey, 16 bits, gamma and tRNS)

bool decodePng(const std::uint8_t* data, std::size_t size, Pixels& out, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        png_image_free(&image);
        return false;
    }
    if (!validDimensions(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        out[i] = premultiply(p[0], p[1], p[2], p[3]);
    }
    png_image_free(&image);
    return true;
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

// The pixels turned upright as the orientation tag says.
void applyOrientation(Pixels& pixels, int& width, int& height, int orientation) {
    if (orientation <= 1 || orientation > 8) {
        return;
    }
    const int w = width, h = height;
    bool swap = orientation >= 5;
    int ow = swap ? h : w, oh = swap ? w : h;
    Pixels out(pixels.size());
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                sy = y;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sx = x;
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            out[std::size_t(y) * std::size_t(ow) + std::size_t(x)] =
                pixels[std::size_t(sy) * std::size_t(w) + std::size_t(sx)];
        }
    }
    pixels.swap(out);
    width = ow;
    height = oh;
}

bool runJpegDecode(const std::uint8_t* data, std::size_t size, DecodeTarget& target) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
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
    if (!validDimensions(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    int components = info.output_components;
    try {
        target.pixels->resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    } catch (...) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(w * components), 1);
    bool adobeInverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        if (jpeg_read_scanlines(&info, row, 1) != 1) {
            break;
        }
        std::uint32_t* dst =
            target.pixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const JSAMPLE* src = row[0];
        for (int x = 0; x < w; ++x) {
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
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    target.width = w;
    target.height = h;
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
    // Cameras store pictures as the sensor saw them and say how to turn them upright.
    applyOrientation(out, width, height, target.orientation);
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
