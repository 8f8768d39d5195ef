/*
 * Reduces a text to its alphabet symbols, giving up at the first character that is neither a
 * symbol nor skippable, and leaves the decoding to Base64Codec. The text reader builds on the byte
 * reader and adds the UTF-8 conversion.
 */
#include "CoreLib/Base64Tool.h"

#include "CoreLib/Base64Codec.h"
#include "kit/foundation/Data.h"

namespace pellak {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<kit::Data> Base64Tool::dataWithBase64EncodedString(std::string_view string) {
    if (string.empty()) {
        return kit::Data();
    }
    std::string symbols;
    symbols.reserve(string.size());
    for (char c : string) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt;
        }
        if (isWhiteSpace(c) || c == '=') {
            continue;
        }
        if (!Base64Codec::isAlphabet(c)) {
            return std::nullopt;
        }
        symbols += c;
    }
    // Counted after skipping, so "QUI=" has 3 symbols and passes. A lone last symbol carries 6
    // bits, less than a byte, and decodeSymbols would drop it silently.
    if (symbols.size() % 4 == 1) {
        return std::nullopt;
    }
    return Base64Codec::decodeSymbols(symbols);
}

std::optional<std::string> Base64Tool::textFromBase64String(const std::optional<std::string>& string) {
    if (!string || string->empty()) {
        return std::string();
    }
    auto bytes = dataWithBase64EncodedString(*string);
    if (!bytes) {
        return std::nullopt;
    }
    return kit::data::toString(*bytes);
}

} // namespace pellak
