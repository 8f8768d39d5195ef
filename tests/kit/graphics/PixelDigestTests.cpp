#include "kit/graphics/Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kit::imagesupport {
namespace {

constexpr std::size_t kStride = 3008; // rows of 3000 bytes (750 pixels) and 8 bytes of padding
constexpr int kHeight = 6;

std::vector<unsigned char> picture() {
    std::vector<unsigned char> bytes(kStride * kHeight);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>((i * 7919) >> 3);
    }
    return bytes;
}

std::vector<std::uint64_t> digests(const std::vector<unsigned char>& bytes, std::size_t rowBytes) {
    return rowDigests(bytes.data(), kStride, rowBytes, kHeight);
}

TEST(PixelDigestTest, TheSamePictureGivesTheSameDigestForEachRow) {
    const auto bytes = picture();
    const auto first = digests(bytes, 3000);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kHeight));
    EXPECT_EQ(first, digests(picture(), 3000));
    // Rows of other content differ.
    EXPECT_NE(first[0], first[1]);
}

// Each change of a picture's bytes shows in the digest of its row and of no other row; bytes past
// the row (the stride's padding) are no part of the picture.
TEST(PixelDigestTest, AChangedRowIsToldAndOnlyItsRow) {
    struct Case {
        std::string name;
        std::size_t rowBytes;
        std::function<void(std::vector<unsigned char>&)> change;
        int row; // the row whose digest changes; -1 for none
    };
    auto pixel = [](int row, std::size_t offset) { return static_cast<std::size_t>(row) * kStride + offset; };
    const std::vector<Case> cases = {
        {"one bit of the first byte", 3000, [&](auto& b) { b[pixel(0, 0)] ^= 1; }, 0},
        {"one bit of the last byte", 3000, [&](auto& b) { b[pixel(kHeight - 1, 2999)] ^= 0x80; },
         kHeight - 1},
        {"a byte past the last whole block of 32", 3000, [&](auto& b) { b[pixel(2, 2990)] += 1; }, 2},
        {"a byte in a row's tail shorter than a word", 21, [&](auto& b) { b[pixel(3, 20)] += 1; }, 3},
        {"two pixels swapped that feed the same lane", 3000,
         [&](auto& b) { std::swap_ranges(&b[pixel(1, 64)], &b[pixel(1, 68)], &b[pixel(1, 96)]); }, 1},
        {"two neighbouring pixels swapped", 3000,
         [&](auto& b) { std::swap_ranges(&b[pixel(4, 400)], &b[pixel(4, 404)], &b[pixel(4, 404)]); }, 4},
        {"a byte of the padding", 3000, [&](auto& b) { b[pixel(2, 3004)] += 1; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = picture();
        const auto before = digests(bytes, c.rowBytes);
        c.change(bytes);
        const auto after = digests(bytes, c.rowBytes);
        ASSERT_EQ(after.size(), before.size());
        for (int row = 0; row < kHeight; ++row) {
            EXPECT_EQ(after[row] != before[row], row == c.row) << "row " << row;
        }
    }
}

TEST(PixelDigestTest, RowsSwappedChangeThePicturesDigests) {
    auto bytes = picture();
    const auto before = digests(bytes, 3000);
    std::swap_ranges(bytes.begin(), bytes.begin() + kStride, bytes.begin() + kStride);
    const auto after = digests(bytes, 3000);
    EXPECT_NE(after, before);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[0]);
}

TEST(PixelDigestTest, NoPixelsGiveNoDigests) {
    const auto bytes = picture();
    EXPECT_TRUE(rowDigests(nullptr, kStride, 3000, kHeight).empty());
    EXPECT_TRUE(rowDigests(bytes.data(), kStride, 3000, 0).empty());
    EXPECT_TRUE(rowDigests(bytes.data(), kStride, 3000, -1).empty());
}

} // namespace
} // namespace kit::imagesupport
