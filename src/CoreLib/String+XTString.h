#pragma once
// Generated identifiers and random texts. The two stored identifiers are made on first use and
// kept in the user defaults, so every later call and every later launch answers the same value.

#include <cstddef>
#include <string>

namespace pellak::XTString {

// User-defaults keys of the stored identifiers.
inline constexpr const char* kMechineIDKey = "mechineID";
inline constexpr const char* kUniqueIDKey = "uniqueID";

// A new random UUID, 36 characters, lower case.
std::string UUID();
// The identifier stored under "mechineID" (a UUID made on first use).
std::string mechineID();
// The identifier stored under "uniqueID": "IOS" and the MD5 of a UUID, 35 characters.
std::string uniqueID();
// `length` letters, each drawn uniformly from "a" to "z".
std::string randomString(std::size_t length);

} // namespace pellak::XTString
