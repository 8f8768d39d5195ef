/*
 * Reads UTF-8 by byte offset with ICU's macros. isClean and clean share one rule, that neither
 * ill-formed sequences nor NULs may pass, and clean rebuilds text only when isClean refuses it.
 * decode accepts broken input too and reports how many bytes it used, so a caller can step on by
 * that length. Nothing is kept between calls.
 */
#include "kit/graphics/internal/TextSupport.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kit::textsupport {

CodePoint decode(std::string_view text, std::size_t offset) {
    CodePoint cp;
    cp.start = offset;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = static_cast<int32_t>(offset);
    int32_t length = static_cast<int32_t>(text.size());
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(s, i, length, c);
    cp.value = static_cast<char32_t>(c);
    cp.length = static_cast<std::size_t>(i) - offset;
    // Keeps a caller that advances by this length from standing still.
    if (cp.length == 0) {
        cp.length = 1;
    }
    return cp;
}

bool isClean(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const auto* s = reinterpret_cast<const uint8_t*>(text.data());
            int32_t j = static_cast<int32_t>(i);
            UChar32 c = 0;
            U8_NEXT(s, j, static_cast<int32_t>(text.size()), c);
            // U8_NEXT makes c negative for an ill-formed sequence.
            if (c < 0) {
                return false;
            }
            i = static_cast<std::size_t>(j);
        } else {
            if (byte == 0) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

std::string clean(std::string_view text) {
    if (isClean(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto* s = reinterpret_cast<const uint8_t*>(text.data());
        int32_t j = static_cast<int32_t>(i);
        UChar32 c = 0;
        U8_NEXT(s, j, static_cast<int32_t>(text.size()), c);
        // Covers a NUL (0) and an ill-formed sequence (negative): "a", NUL, "b" grows from 3 bytes
        // to 5.
        if (c <= 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(i, static_cast<std::size_t>(j) - i));
        }
        i = static_cast<std::size_t>(j) > i ? static_cast<std::size_t>(j) : i + 1;
    }
    return out;
}

std::size_t hardBreakLength(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return 0;
    }
    char c = text[offset];
    if (c == '\n') {
        return 1;
    }
    // A \r\n pair is one break of 2 bytes, so it does not count as two.
    if (c == '\r') {
        return offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
    }
    // E2 80 A8 and E2 80 A9 are U+2028 and U+2029.
    if (c == '\xE2' && offset + 2 < text.size() && text[offset + 1] == '\x80' &&
        (text[offset + 2] == '\xA8' || text[offset + 2] == '\xA9')) {
        return 3;
    }
    return 0;
}

bool isBreakingSpace(char32_t c) {
    if (c == U' ' || c == U'\t') {
        return true;
    }
    if (c < 0x80 || c == 0xA0 || c == 0x2007 || c == 0x202F) {
        return false; // no other ASCII character is a space separator; no-break spaces
    }
    // What is left, such as the ideographic space U+3000, goes by its Unicode category.
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

} // namespace kit::textsupport
