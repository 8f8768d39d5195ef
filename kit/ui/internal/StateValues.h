#pragma once
// Values kept per control state (a button's titles, a bar item's title attributes). A value set
// for the exact state wins, else the normal state's value is used.

#include "kit/ui/Control.h"

#include <map>
#include <optional>
#include <utility>

namespace kit::detail {

template <class T> std::optional<T> valueForState(const std::map<unsigned, T>& values, unsigned state) {
    auto it = values.find(state);
    if (it == values.end()) {
        it = values.find(ControlStateNormal);
    }
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Sets the state's own value; nothing removes it, so the state falls back to normal again.
template <class T>
void setValueForState(std::map<unsigned, T>& values, unsigned state, std::optional<T> value) {
    if (value) {
        values[state] = std::move(*value);
    } else {
        values.erase(state);
    }
}

} // namespace kit::detail
