#pragma once
// Reading JSON text. Two readers exist:
//  - XTJson::objectFromJSONString, the one every caller uses: strict JSON, every JSON null kept
//    as the null marker (so a reply's null fields stay present), nothing for invalid text;
//  - XTJson::library::objectFromJSONString, the library's own: a top-level scalar is accepted,
//    containers come back mutable, every dictionary entry whose value is null is removed at any
//    depth (nulls inside arrays stay, they are elements), and invalid text is logged and answers
//    nothing.

#include "kit/foundation/Value.h"

#include <string_view>

namespace pellak::XTJson {

kit::Value objectFromJSONString(std::string_view text);

namespace library {
kit::Value objectFromJSONString(std::string_view text);
} // namespace library

} // namespace pellak::XTJson
