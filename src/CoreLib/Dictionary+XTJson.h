#pragma once
// Writing a dictionary as JSON.
//  - XTJson::JSONString / JSONData, the ones every caller uses: compact text; nothing when the
//    dictionary holds a value JSON cannot express (bytes, dates, objects, a real that is not
//    finite).
//  - XTJson::library::JSONString / JSONData, the library's own: pretty-printed (one member a
//    line, indented); the same refusals, logged.

#include "kit/foundation/Value.h"

#include <optional>
#include <string>

namespace pellak::XTJson {

std::optional<std::string> JSONString(const kit::Dictionary& dictionary);
std::optional<kit::Data> JSONData(const kit::Dictionary& dictionary);

namespace library {
std::optional<std::string> JSONString(const kit::Dictionary& dictionary);
std::optional<kit::Data> JSONData(const kit::Dictionary& dictionary);
} // namespace library

} // namespace pellak::XTJson
