#pragma once
// Building a service address from a base address and an action.

#include <optional>
#include <string>
#include <string_view>

namespace pellak::HTTP {

// The base address with the action appended as one path component: exactly one "/" between
// them whether or not the base ends with one, the action's characters that may not stand in a
// path escaped, and the base's query and fragment kept after the new path. Nothing when the base
// is not a valid address.
std::optional<std::string> urlAction(std::string_view base, std::string_view action);

} // namespace pellak::HTTP
