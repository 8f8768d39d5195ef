/*
 * Undoes what a page's address did to its texts: percent escapes, backslash escapes and the colon
 * lost from a nested address. The functions share no state. They fail in two ways: commandText
 * gives nothing, so its caller must handle that, while the decoders hand back the text they could
 * not read.
 */
#include "web/BridgeText.h"

#include "kit/foundation/Text.h"

namespace pellak::BridgeText {

std::optional<std::string> commandText(std::string_view address) {
    auto text = kit::text::replacingPercentEscapes(address);
    // A "%00" decodes without an error, so the NUL has to be looked for in the decoded text.
    if (!text || text->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return text;
}

std::string addressArgument(std::string_view argument) {
    for (std::string_view scheme : {"http", "https"}) {
        if (argument.size() > scheme.size() + 2 && argument.substr(0, scheme.size()) == scheme &&
            argument.substr(scheme.size(), 2) == "//") {
            return std::string(scheme) + ":" + std::string(argument.substr(scheme.size()));
        }
    }
    return std::string(argument);
}

namespace {

// Reads the escapes of a quoted text; nothing when one does not read.
std::optional<std::string> readQuotedEscapes(std::string_view s) {
    std::u16string out16;
    std::string out;
    auto flush16 = [&]() -> bool {
        if (out16.empty()) {
            return true;
        }
        for (std::size_t i = 0; i < out16.size(); ++i) {
            char16_t c = out16[i];
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 >= out16.size() || out16[i + 1] < 0xDC00 || out16[i + 1] > 0xDFFF) {
                    return false;
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF &&
                       (i == 0 || out16[i - 1] < 0xD800 || out16[i - 1] > 0xDBFF)) {
                return false;
            }
        }
        out += kit::text::fromUtf16(out16);
        out16.clear();
        return true;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            if (!flush16()) {
                return std::nullopt;
            }
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size()) {
            return std::nullopt;
        }
        char e = s[++i];
        if (e == 'u' || e == 'U') {
            char16_t unit = 0;
            for (std::size_t k = 1; k <= 4; ++k) {
                if (i + k >= s.size()) {
                    return std::nullopt;
                }
                int v = kit::text::hexDigitValue(static_cast<unsigned char>(s[i + k]));
                if (v < 0) {
                    return std::nullopt;
                }
                unit = static_cast<char16_t>(unit * 16 + v);
            }
            // Skips the four digits; the loop's own step then passes the "u".
            i += 4;
            out16.push_back(unit);
            continue;
        }
        if (!flush16()) {
            return std::nullopt;
        }
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            out += e;
            break; // "\\", "\"", "\'" and any other character stand for themselves
        }
    }
    if (!flush16()) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::string replaceUnicode(std::string_view text) {
    auto read = readQuotedEscapes(text);
    if (!read) {
        return std::string(text);
    }
    // Matters for text escaped twice: "\\r\\n" was read above as the four characters "\r\n" and
    // becomes one line feed here. A singly escaped "\r\n" is already a real CR and LF and stays.
    return kit::text::replaceAll(*read, "\\r\\n", "\n");
}

std::string decodeFromPercentEscapeString(std::string_view text) {
    // The plus signs go first, so that an escaped plus survives: "a+b%2Bc" gives "a b+c".
    return URLDecodedString(kit::text::replaceAll(text, "+", " "));
}

std::string URLDecodedString(std::string_view text) {
    auto decoded = kit::text::replacingPercentEscapes(text);
    return decoded ? *decoded : std::string(text);
}

} // namespace pellak::BridgeText
