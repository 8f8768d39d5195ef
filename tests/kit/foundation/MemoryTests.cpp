// The process's own memory: the large pages a range holds, and making a range resident.

#include "kit/foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace kit {
namespace {

TEST(LargePageSpan, CoversTheWholeLargePagesInsideTheRange) {
    constexpr std::size_t kLarge = 2u << 20;
    const std::uintptr_t aligned = 64 * kLarge;
    struct Case {
        std::uintptr_t begin;
        std::size_t length;
        std::size_t largePage;
        PageSpan want;
    };
    const Case cases[] = {
        {aligned, kLarge, kLarge, {0, kLarge}},                        // exactly one
        {aligned, 3 * kLarge + 5, kLarge, {0, 3 * kLarge}},            // a tail left over
        {aligned + 16, 3 * kLarge, kLarge, {kLarge - 16, 2 * kLarge}}, // a head and a tail
        {aligned + 16, 2 * kLarge - 32, kLarge, {}},                   // none whole
        {aligned + 4096, kLarge, kLarge, {}},                          // one's length, straddling
        {aligned, kLarge - 1, kLarge, {}},                             // too short
        {aligned, 0, kLarge, {}},                                      // empty
        {aligned, 4 * kLarge, 0, {}},                                  // no large pages
        {aligned, 4 * kLarge, 3u << 20, {}},                           // not a power of two
        {UINTPTR_MAX - kLarge, 4 * kLarge, kLarge, {}},                // past the end of memory
        {UINTPTR_MAX - 3, 2, kLarge, {}},
    };
    for (const auto& c : cases) {
        const PageSpan got = largePageSpan(c.begin, c.length, c.largePage);
        EXPECT_EQ(got.offset, c.want.offset) << c.begin << " + " << c.length;
        EXPECT_EQ(got.length, c.want.length) << c.begin << " + " << c.length;
    }
}

TEST(MakeResident, KeepsWhatTheRangeHolds) {
    // Larger than a large page, at an odd place: the large pages inside, the small ones around.
    std::vector<unsigned char> block(5u << 20);
    std::iota(block.begin(), block.end(), static_cast<unsigned char>(7));
    const std::vector<unsigned char> before = block;
    makeResident(block.data() + 3, block.size() - 5);
    EXPECT_EQ(std::memcmp(block.data(), before.data(), block.size()), 0);
    makeResident(block.data(), 0);
    makeResident(nullptr, 4096);
    EXPECT_EQ(std::memcmp(block.data(), before.data(), block.size()), 0);
}

} // namespace
} // namespace kit
