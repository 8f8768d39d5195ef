#pragma once
// FilterObject: a key and a value, both texts (absent in a new record).

#include <optional>
#include <string>

namespace pellak {

struct FilterObject {
    std::optional<std::string> key;
    std::optional<std::string> value;
};

} // namespace pellak
