#include "CoreLib/Color+Custom.h"

#include "kit/foundation/Text.h"

namespace pellak::Custom {

namespace {

// The leading hex digits of a two-character pair; 0 when it does not start with one.
unsigned readPair(const std::u32string& text, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
        int digit = kit::text::hexDigitValue(text[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// Channels divide in single precision, as the app's parsers always have.
double channel(unsigned value) {
    return static_cast<double>(static_cast<float>(value) / 255.0f);
}

} // namespace

namespace detail {

std::optional<kit::Color> readHexString(const kit::Value& value) {
    const std::string* text = value.text();
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string cleaned =
        kit::text::uppercase(kit::text::trim(*text, kit::CharacterSet::whitespaceAndNewline()));
    if (kit::text::length16(cleaned) < 6) {
        return std::nullopt;
    }
    if (kit::text::hasPrefix(cleaned, "0X")) {
        cleaned.erase(0, 2);
    }
    if (kit::text::hasPrefix(cleaned, "#")) {
        cleaned.erase(0, 1);
    }
    if (kit::text::length16(cleaned) != 6) {
        return std::nullopt;
    }
    // Six UTF-16 units; a character outside the basic plane takes two of them but is never a
    // digit, so reading by code point only has to stay inside the text.
    const std::u32string characters = kit::text::toUtf32(cleaned);
    return kit::Color(channel(readPair(characters, 0)), channel(readPair(characters, 2)),
                      channel(readPair(characters, 4)), 1);
}

} // namespace detail

kit::Color colorWithHexString(const kit::Value& text) {
    return detail::readHexString(text).value_or(kit::Color::clearColor());
}

kit::Color colorWithRGB(float r, float g, float b) {
    return kit::Color(r / 255.0, g / 255.0, b / 255.0, 1);
}

kit::Color colorWithHex(std::uint32_t hex, double alpha) {
    return kit::Color(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

kit::Color colorWithHex(std::uint32_t hex) {
    return colorWithHex(hex, 1);
}

kit::Color themeGray() {
    return colorWithRGB(235, 235, 235);
}

kit::Color themeRed() {
    return colorWithRGB(231, 0, 20);
}

kit::Color fontRed() {
    return themeRed();
}

kit::Color fontBlack() {
    return kit::Color::blackColor();
}

} // namespace pellak::Custom
