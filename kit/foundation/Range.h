#pragma once
// kit::Range: a location and a length, as the app's text and list code uses them. For texts both
// count UTF-16 code units (see kit/foundation/Text.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace kit {

struct Range {
    // The "not found" location. It is the largest signed 64-bit integer so that it prints as the
    // phone printed its marker.
    static constexpr std::size_t notFound =
        static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());

    std::size_t location = 0;
    std::size_t length = 0;

    constexpr Range() = default;
    constexpr Range(std::size_t loc, std::size_t len) : location(loc), length(len) {}

    // A range at the not-found location (length 0).
    static constexpr Range none() { return Range(notFound, 0); }

    constexpr bool found() const { return location != notFound; }
    // One past the last position.
    constexpr std::size_t max() const { return location + length; }
    constexpr bool contains(std::size_t position) const {
        return position >= location && position - location < length;
    }
    // The overlap of two ranges; {0, 0} when they do not overlap.
    constexpr Range intersection(Range other) const {
        const std::size_t lo = std::max(location, other.location);
        const std::size_t hi = std::min(max(), other.max());
        return hi > lo ? Range(lo, hi - lo) : Range();
    }
    constexpr bool operator==(const Range&) const = default;

    // "{location, length}".
    std::string description() const {
        return "{" + std::to_string(location) + ", " + std::to_string(length) + "}";
    }
};

} // namespace kit
