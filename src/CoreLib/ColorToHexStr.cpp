/*
 * Writes a colour as text in two ways: as a hex string built channel by channel through ToHex, or
 * as three decimal strings cut out of the colour's own description.
 */
#include "CoreLib/ColorToHexStr.h"

#include "kit/foundation/Text.h"
#include "kit/foundation/Value.h"

namespace pellak {

namespace {

// A component of 0.5 gives 127.5, which is cut to 127 and later written "7F".
int truncatedChannel(double component) {
    return static_cast<int>(component * 255);
}

} // namespace

std::string ColorToHexStr::changeUIColorToRGB(const kit::Color& color) const {
    return "#" + ToHex(truncatedChannel(color.red())) + ToHex(truncatedChannel(color.green())) +
           ToHex(truncatedChannel(color.blue()));
}

std::string ColorToHexStr::ToHex(int value) const {
    auto digit = [](int d) -> std::string {
        if (d >= 10 && d <= 15) {
            return std::string(1, static_cast<char>('A' + (d - 10)));
        }
        return std::to_string(d);
    };
    return digit(value / 16) + digit(value % 16);
}

std::vector<std::string> ColorToHexStr::changeUIColorToRGB2(const kit::Color& color) const {
    // Rebuilding from the four components gives a grey an RGB description too; index 0 is the
    // colour space's name, so channels start at 1.
    const kit::Color rgb(color.red(), color.green(), color.blue(), color.alpha());
    const std::vector<std::string> parts = kit::text::componentsSeparatedBy(rgb.description(), " ");
    std::vector<std::string> channels;
    for (std::size_t i = 1; i <= 3 && i < parts.size(); ++i) {
        channels.push_back(std::to_string(kit::Value(parts[i]).intValue()));
    }
    return channels;
}

} // namespace pellak
