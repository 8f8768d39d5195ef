#pragma once
// Contact sheets: one PNG per kind of picture ("sheet-icon.png", ...), every picture of that kind
// at its pixel size on a checkerboard (large ones shrunk to fit), its name and size under it, and
// for a stretchable picture a stretched copy beside it, so a person can look the set over.

#include "Table.h"

#include <filesystem>

namespace imagegen {

// Writes the sheets into folder; answers the files written.
std::vector<std::filesystem::path> writeSheets(const Table& table, const std::filesystem::path& folder);

} // namespace imagegen
