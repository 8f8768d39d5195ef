#pragma once
// Moving UTF-8 texts in and out of ICU's strings, for the kit's sources that call ICU. Not for use
// outside them.

#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::detail {

inline icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
}

inline std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

} // namespace kit::detail
