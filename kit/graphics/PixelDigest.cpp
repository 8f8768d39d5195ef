/*
 * Computes one 64-bit digest for each row of a pixel buffer, so that rows can be compared without
 * going through their bytes again. The surface overload reads the buffer's layout from cairo and
 * passes it to the raw one, which hashes row by row. Equal digests make equal rows very likely,
 * not certain.
 */
#include "kit/graphics/Pixels.h"

#include <cairo.h>

#include <cstring>

namespace kit::imagesupport {

namespace {

// The mixing of a well-known 64-bit hash: four lanes that take every fourth word, each word
// multiplied and rotated in so that a lane's state depends on its words and their order, and a
// final avalanche so that one changed bit turns over about half of the digest.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

constexpr std::uint64_t rotl(std::uint64_t value, int bits) {
    // bits must stay between 1 and 63: a shift by the full 64 is undefined.
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t word(const unsigned char* at) {
    std::uint64_t value;
    // Copied rather than read through a cast pointer, as the address may not be aligned for a
    // 64-bit load.
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t input) {
    return rotl(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t merge(std::uint64_t digest, std::uint64_t lane) {
    return (digest ^ round(0, lane)) * kPrime1 + kPrime4;
}

std::uint64_t digestOf(const unsigned char* bytes, std::size_t length) {
    const unsigned char* at = bytes;
    const unsigned char* const end = bytes + length;
    std::uint64_t digest;
    if (length >= 32) {
        // Unsigned arithmetic wraps, here and in all the mixing below.
        std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
        for (; end - at >= 32; at += 32) {
            for (int lane = 0; lane < 4; ++lane) {
                lanes[lane] = round(lanes[lane], word(at + 8 * lane));
            }
        }
        digest = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
        for (std::uint64_t lane : lanes) {
            digest = merge(digest, lane);
        }
    } else {
        digest = kPrime5;
    }
    // What the 32-byte blocks left over is taken in words, then single bytes: a 44-byte row is one
    // block, one word and four bytes.
    digest += length;
    for (; end - at >= 8; at += 8) {
        digest = rotl(digest ^ round(0, word(at)), 27) * kPrime1 + kPrime4;
    }
    for (; at < end; ++at) {
        digest = rotl(digest ^ (*at * kPrime5), 11) * kPrime1;
    }
    digest ^= digest >> 33;
    digest *= kPrime2;
    digest ^= digest >> 29;
    digest *= kPrime3;
    digest ^= digest >> 32;
    return digest;
}

} // namespace

std::vector<std::uint64_t> rowDigests(const unsigned char* pixels, std::size_t stride, std::size_t rowBytes,
                                      int height) {
    std::vector<std::uint64_t> digests;
    // A null buffer or a height of zero or less gives an empty list.
    if (!pixels || height <= 0) {
        return digests;
    }
    digests.reserve(static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // Rows start stride bytes apart but only rowBytes are hashed, so padding at a row's end
        // cannot change its digest.
        digests.push_back(digestOf(pixels + static_cast<std::size_t>(row) * stride, rowBytes));
    }
    return digests;
}

std::vector<std::uint64_t> rowDigests(cairo_surface_t* surface) {
    // The row length counts four bytes per pixel, as in cairo's ARGB32 and RGB24 formats.
    return rowDigests(cairo_image_surface_get_data(surface),
                      static_cast<std::size_t>(cairo_image_surface_get_stride(surface)),
                      static_cast<std::size_t>(cairo_image_surface_get_width(surface)) * 4,
                      cairo_image_surface_get_height(surface));
}

} // namespace kit::imagesupport
