/*
 * Builds a UUID by drawing sixteen random bytes, fixing the version and variant bits, and writing
 * the result as hex with dashes.
 */
#include "kit/foundation/Uuid.h"

#include <array>
#include <cstdint>
#include <random>

namespace kit {

namespace {
std::array<std::uint8_t, 16> randomBytes() {
    // The system's entropy source, one per thread so that no lock is needed.
    thread_local std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    // Four draws of 32 bits fill the array, lowest byte first: 0x11223344 is stored as 44 33 22
    // 11.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t v = device();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
        }
    }
    return bytes;
}
} // namespace

std::string uuid(UuidCase letterCase) {
    auto bytes = randomBytes();
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    const char* digits = letterCase == UuidCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A dash goes before bytes 4, 6, 8 and 10; with two digits per byte that makes 32 + 4 = 36
        // characters, the length reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out.push_back('-');
        }
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

} // namespace kit
