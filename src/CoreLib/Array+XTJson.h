#pragma once
// Writing an array as JSON, with the same two writers as dictionaries (Dictionary+XTJson.h).

#include "kit/foundation/Value.h"

#include <optional>
#include <string>

namespace pellak::XTJson {

std::optional<std::string> JSONString(const kit::Array& array);
std::optional<kit::Data> JSONData(const kit::Array& array);

namespace library {
std::optional<std::string> JSONString(const kit::Array& array);
std::optional<kit::Data> JSONData(const kit::Array& array);
} // namespace library

} // namespace pellak::XTJson
