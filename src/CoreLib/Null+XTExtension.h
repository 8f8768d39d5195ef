#pragma once
// Lookups into decoded replies. A field the server sent as null arrives as the null marker, and
// the marker answers every key with nothing, so a chain of lookups that meets a JSON null ends in
// nothing instead of failing.

#include "kit/foundation/Value.h"

#include <string_view>

namespace pellak::XTExtension {

// The value under key when the receiver is a dictionary; nothing for the null marker, for
// nothing and for any other value.
kit::Value objectForKey(const kit::Value& receiver, std::string_view key);

} // namespace pellak::XTExtension
