#pragma once
// Helpers for kit::Data (bytes; the type itself is std::vector<std::uint8_t>, declared in Value.h,
// and compares as the vector does).

#include "kit/foundation/Range.h"
#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace kit::data {

// The UTF-8 bytes of a text.
Data fromString(std::string_view text);
// The bytes as a UTF-8 text; nothing when they are not UTF-8.
std::optional<std::string> toString(const Data& data);
// Two lower-case hex digits per byte.
std::string hex(const Data& data);
void append(Data& data, const Data& more);
void append(Data& data, std::string_view bytes);

} // namespace kit::data
