#pragma once
// Putting a value that may be missing into a request's parameter dictionary, under one of three
// rules. The dictionary is a handle: the dictionary itself changes. An immutable dictionary is
// left as it is.

#include "kit/foundation/Value.h"

#include <string_view>

namespace pellak::HTTP {

// The value under the key; "" when the value is nothing.
void setObjectForField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field);
// The value under the key; the null marker when the value is nothing.
void setObjectForFKField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field);
// The value under the key; the dictionary unchanged when the value is nothing.
void setObjectForOPField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field);

} // namespace pellak::HTTP
