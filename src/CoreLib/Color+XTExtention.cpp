/*
 * Turns a colour written as text or packed into an integer into a kit colour. colorWithString
 * splits the text at blanks, takes the first part as the colour and chooses a form by its prefix:
 * the "#" and "0x" forms go through readHex to fromHexValue or fromShortHexValue, and the rest is
 * looked up in the name table. The integer functions mask out one channel at a time and scale it
 * to the range 0 to 1. A wrong digit count ends in the clear colour, an unknown name in no value.
 */
#include "CoreLib/Color+XTExtention.h"

#include "kit/foundation/Text.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace pellak::XTExtention {

namespace {

// The text split at every space (any space separator, the no-break and ideographic spaces too) or
// tab; neighbouring separators leave empty parts between them.
std::vector<std::string> splitAtBlanks(const std::string& text) {
    static const kit::CharacterSet blanks = kit::CharacterSet::whitespace();
    // Starting with one empty part keeps back() and the caller's front() valid even when the text
    // holds nothing but blanks.
    std::vector<std::string> parts(1);
    for (char32_t c : kit::text::toUtf32(text)) {
        if (blanks.contains(c)) {
            parts.emplace_back();
        } else {
            parts.back() += kit::text::fromCodePoint(c);
        }
    }
    return parts;
}

// Channels divide in single precision, as the text parsers always have.
double channel(std::uint32_t value, float scale) {
    return static_cast<double>(static_cast<float>(value) / scale);
}

// The C library's base-16 reading: leading hex digits (after its optional blanks, sign and "0x"),
// 0 when there are none.
std::uint32_t readHex(const std::string& digits) {
    // strtoul stops at the first character that is not a digit, so "12G456" reads as 0x12. The
    // mask gives the same 32-bit result where unsigned long has 64 bits.
    return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16) & 0xFFFFFFFFul);
}

const std::map<std::string, kit::Color>& namedColors() {
    // Keys must be lower case, because the lookup lowercases the token before searching. The table
    // is built once, on the first call.
    static const std::map<std::string, kit::Color> table = {
        {"clear", kit::Color::clearColor()},       {"transparent", kit::Color::clearColor()},
        {"red", kit::Color::redColor()},           {"black", kit::Color::blackColor()},
        {"darkgray", kit::Color::darkGrayColor()}, {"lightgray", kit::Color::lightGrayColor()},
        {"white", kit::Color::whiteColor()},       {"gray", kit::Color::grayColor()},
        {"green", kit::Color::greenColor()},       {"blue", kit::Color::blueColor()},
        {"cyan", kit::Color::cyanColor()},         {"yellow", kit::Color::yellowColor()},
        {"magenta", kit::Color::magentaColor()},   {"orange", kit::Color::orangeColor()},
        {"purple", kit::Color::purpleColor()},     {"brown", kit::Color::brownColor()},
    };
    return table;
}

} // namespace

std::optional<kit::Color> colorWithString(const kit::Value& value) {
    const std::string* text = value.text();
    if (text == nullptr || text->empty()) {
        return kit::Color::clearColor();
    }
    const std::vector<std::string> parts = splitAtBlanks(*text);
    const std::string& token = parts.front();
    // Two blanks in a row make three parts, so "#F80  0.5" falls back to alpha 1.
    const double alpha = parts.size() == 2 ? kit::Value(parts[1]).floatValue() : 1.0;

    if (kit::text::hasPrefix(token, "#")) {
        const std::string digits = token.substr(1);
        switch (kit::text::length16(digits)) {
        case 3:
            // "F80" reads as 0xF80 and gives 15/15, 8/15 and 0/15.
            return fromShortHexValue(readHex(digits), alpha);
        case 6:
            // Six hex digits leave the top byte 0, which this overload takes as opaque.
            return fromHexValue(readHex(digits));
        default:
            return kit::Color::clearColor();
        }
    }
    if (kit::text::hasPrefix(token, "0x") || kit::text::hasPrefix(token, "0X")) {
        const std::string digits = token.substr(2);
        switch (kit::text::length16(digits)) {
        case 8:
            // "80FF0000" gives red with alpha 128/255.
            return fromHexValue(readHex(digits));
        case 6:
            return fromHexValue(readHex(digits), 1);
        default:
            return kit::Color::clearColor();
        }
    }
    const auto& table = namedColors();
    auto found = table.find(kit::text::lowercase(token));
    if (found == table.end()) {
        return std::nullopt;
    }
    return found->second;
}

kit::Color fromHexValue(std::uint32_t value, double alpha) {
    return kit::Color(channel((value >> 16) & 0xFF, 255), channel((value >> 8) & 0xFF, 255),
                      channel(value & 0xFF, 255), alpha);
}

kit::Color fromHexValue(std::uint32_t value) {
    const std::uint32_t alphaByte = (value >> 24) & 0xFF;
    return fromHexValue(value, alphaByte != 0 ? alphaByte / 255.0 : 1.0);
}

kit::Color fromShortHexValue(std::uint32_t value, double alpha) {
    return kit::Color(channel((value >> 8) & 0xF, 15), channel((value >> 4) & 0xF, 15),
                      channel(value & 0xF, 15), alpha);
}

kit::Color fromShortHexValue(std::uint32_t value) {
    return fromShortHexValue(value, 1);
}

} // namespace pellak::XTExtention
