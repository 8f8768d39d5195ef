#pragma once
// Small readers the circle's screens share: the signed-in user's stored values, the visible-text
// test, colours by hex.

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "util/Common.h"

#include <optional>
#include <string>

namespace pellak::circle {

// A stored text or number as text; nothing otherwise.
inline std::optional<std::string> stored(const char* key) {
    const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    if (value.isText() || value.isNumber()) {
        return value.stringValue();
    }
    return std::nullopt;
}

inline std::string currentSchool() {
    return stored("userSchoolId").value_or("");
}

inline bool valid(const std::optional<std::string>& text) {
    return text && Common::judgeValidString(kit::Value(*text));
}

inline kit::Color hex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace pellak::circle
