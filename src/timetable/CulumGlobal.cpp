/*
 * Supplies the colours and text measurements for course blocks. Colours travel as six-digit
 * strings: getCourseColor picks one by comparing the palette with those already given, and
 * colorWithHexString turns such a string into a drawable colour.
 */
#include "timetable/CulumGlobal.h"

#include "CoreLib/String+XTSize.h"
#include "timetable/CourseRecords.h"

#include <algorithm>
#include <cctype>

namespace pellak {

namespace {

// A pair read as far as its hex digits go; one that does not start with a hex digit reads 0.
int readHexPair(const std::string& pair) {
    int value = 0;
    for (char c : pair) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            break;
        }
        // Each digit shifts the value by one hex place: "A6" reads 10, then 10 * 16 + 6 = 166.
        // "7G" stops at 7.
        value =
            value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return value;
}

} // namespace

const std::array<const char*, 28>& CulumGlobal::palette() {
    static const std::array<const char*, 28> colours = {
        "76AAF2", "FF606F", "FF7D63", "FFC348", "FF9757", "A6CF7A", "60CAB0", "65CBEF", "EA96C5", "A490F4",
        "4B94DD", "BA83D1", "909E9F", "48CFAE", "FFBD67", "6BD28F", "42B8A0", "57C7C0", "57B1C7", "6390CE",
        "6E7FD4", "ACB5C7", "93A3B9", "FF859F", "FF85C1", "FF7D7D", "FF866E", "EB6B92"};
    return colours;
}

// The comparison is exact, so entries must hold palette strings unchanged, in capitals and without
// "#". The caller has to append the returned colour to its list, or the next call returns the same
// one.
std::string CulumGlobal::getCourseColor(const std::vector<CourseColorVO>& given) {
    for (const char* colour : palette()) {
        const bool used = std::any_of(given.begin(), given.end(),
                                      [&](const CourseColorVO& entry) { return entry.colorSting == colour; });
        if (!used) {
            return colour;
        }
    }
    return "A490F4";
}

kit::Color CulumGlobal::colorWithHexString(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return kit::Color::whiteColor();
    }
    std::string clean = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::transform(clean.begin(), clean.end(), clean.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // This length still counts a "#". "#12345" passes with six characters, drops to five below and
    // is turned into white by the second check.
    if (clean.size() < 6) {
        return kit::Color::whiteColor();
    }
    if (clean[0] == '#') {
        clean.erase(0, 1);
    }
    if (clean.size() != 6) {
        return kit::Color::whiteColor();
    }
    return kit::Color(readHexPair(clean.substr(0, 2)) / 255.0, readHexPair(clean.substr(2, 2)) / 255.0,
                      readHexPair(clean.substr(4, 2)) / 255.0, 1);
}

kit::Size CulumGlobal::caculateTextSize(const std::string& text, kit::Size deflultSize,
                                        const kit::Font& defualtFont) {
    // Only the width limits the wrapping; the height is cut afterwards, so long text reports at
    // most the limit's height.
    const auto size = XTSize::sizeWithFontByWidth(text, defualtFont, deflultSize.width);
    return kit::Size(std::min(size.width, deflultSize.width), std::min(size.height, deflultSize.height));
}

} // namespace pellak
