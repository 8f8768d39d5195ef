#pragma once
// kit::IndexPath: a position in a sectioned list (a table's section and row, a collection's
// section and item). Plain value, ordered by section then row, hashable.

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace kit {

struct IndexPath {
    std::size_t section = 0;
    std::size_t row = 0;

    constexpr IndexPath() = default;
    constexpr IndexPath(std::size_t sectionIndex, std::size_t rowIndex)
        : section(sectionIndex), row(rowIndex) {}

    static constexpr IndexPath forRow(std::size_t row, std::size_t section) {
        return IndexPath(section, row);
    }

    // Collections call the row an item.
    constexpr std::size_t item() const { return row; }

    constexpr auto operator<=>(const IndexPath&) const = default;
    constexpr bool operator==(const IndexPath&) const = default;

    std::string description() const {
        return "{length = 2, path = " + std::to_string(section) + " - " + std::to_string(row) + "}";
    }
};

} // namespace kit

template <> struct std::hash<kit::IndexPath> {
    std::size_t operator()(const kit::IndexPath& path) const noexcept {
        const std::size_t h = std::hash<std::size_t>{}(path.section);
        return h ^ (std::hash<std::size_t>{}(path.row) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};
