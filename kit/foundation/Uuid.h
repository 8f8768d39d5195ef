#pragma once
// Random (version 4) UUIDs in their 36-character text form, 8-4-4-4-12 hex digits.

#include <string>

namespace kit {

enum class UuidCase { Upper, Lower };

// Upper case by default, as the platform writes them.
std::string uuid(UuidCase letterCase = UuidCase::Upper);

} // namespace kit
