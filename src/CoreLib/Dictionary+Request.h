#pragma once
// Request parameters and ready-made request headers.

#include "kit/foundation/Value.h"

#include <string_view>

namespace pellak::Request {

inline constexpr const char* kContentTypeHeader = "Content-Type";
inline constexpr const char* kJSONContentType = "application/json";

// The value under the key; "" when the value is nothing (as HTTP::setObjectForField).
void setValueForField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field);
// The value under the key; the dictionary unchanged when the value is nothing.
void setValueForOPField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field);

// Each a new mutable dictionary holding "Content-Type" = "application/json".
kit::Dictionary xtRequestHeaders();
kit::Dictionary upRequestHeaders();
kit::Dictionary gyRequestHeaders();

} // namespace pellak::Request
