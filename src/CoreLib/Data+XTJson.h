#pragma once
// Reading JSON from UTF-8 bytes, with the same two readers as the text form (String+XTJson.h).

#include "kit/foundation/Value.h"

namespace pellak::XTJson {

kit::Value objectFromJSONData(const kit::Data& data);

namespace library {
kit::Value objectFromJSONData(const kit::Data& data);
} // namespace library

} // namespace pellak::XTJson
