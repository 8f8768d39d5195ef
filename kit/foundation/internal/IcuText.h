#pragma once
// Moving UTF-8 texts in and out of ICU's strings, for the kit's sources that call ICU. Not for use
// outside them. ICU's i18n library is reached through its plain C functions alone (ucal_, udat_,
// uregex_, ucol_, utrans_), which take and give UTF-16 buffers.

#include <unicode/unistr.h>

#include <algorithm>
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

// The text in UTF-16, as ICU's C functions take it.
inline std::u16string toUtf16(std::string_view s) {
    const icu::UnicodeString u = toUnicode(s);
    return u.isBogus() ? std::u16string()
                       : std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

inline std::string toUtf8(std::u16string_view s) {
    return toUtf8(icu::UnicodeString(s.data(), static_cast<std::int32_t>(s.size())));
}

inline std::int32_t length16(std::u16string_view s) {
    return static_cast<std::int32_t>(s.size());
}

// What an ICU function that writes UTF-16 into a buffer of a given capacity writes, asked again
// with room enough when the first buffer was too short; empty when it failed.
template <class Write> std::u16string written16(Write write, std::int32_t guess = 64) {
    std::u16string out(static_cast<std::size_t>(guess), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = write(out.data(), static_cast<std::int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        out.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = write(out.data(), static_cast<std::int32_t>(out.size()), &status);
    }
    if (U_FAILURE(status) || length < 0) {
        return {};
    }
    out.resize(
        static_cast<std::size_t>(std::min<std::int32_t>(length, static_cast<std::int32_t>(out.size()))));
    return out;
}

} // namespace kit::detail
