/*
 * Builds font values and reads weight and slant out of font names. Sizes pass through one check,
 * so a font holds a finite, positive size. The system factories pair fixed names with weights,
 * while a font asked for by name gets its traits from the words in it. Line metrics are not
 * stored: each request goes to the measurer installed at that moment.
 */
#include "kit/graphics/Font.h"

#include "kit/graphics/TextMeasurer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kit {

namespace {

constexpr const char* systemName = "System";
constexpr const char* systemBoldName = "System-Bold";

double validSize(double size) {
    // Zero, negative, infinite and NaN sizes all become 17.
    return std::isfinite(size) && size > 0 ? size : Font::defaultSize;
}

bool containsWord(const std::string& lower, const char* word) {
    return lower.find(word) != std::string::npos;
}

FontWeight weightFromName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Tested before "bold", which both words contain: "System-Semibold" would otherwise come out
    // as Bold.
    if (containsWord(lower, "semibold") || containsWord(lower, "demibold")) {
        return FontWeight::Semibold;
    }
    if (containsWord(lower, "bold") || containsWord(lower, "heavy") || containsWord(lower, "black")) {
        return FontWeight::Bold;
    }
    if (containsWord(lower, "medium")) {
        return FontWeight::Medium;
    }
    if (containsWord(lower, "light") || containsWord(lower, "thin")) {
        return FontWeight::Light;
    }
    return FontWeight::Regular;
}

bool italicFromName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return containsWord(lower, "italic") || containsWord(lower, "oblique");
}

} // namespace

Font::Font() : name_(systemName) {}

Font::Font(std::string name, double size, FontWeight weight)
    : name_(std::move(name)), size_(validSize(size)), weight_(weight) {}

Font Font::systemFont(double size) {
    return {systemName, size, FontWeight::Regular};
}

Font Font::systemFont(double size, FontWeight weight) {
    switch (weight) {
    case FontWeight::Light:
        return {"System-Light", size, weight};
    case FontWeight::Medium:
        return {"System-Medium", size, weight};
    case FontWeight::Semibold:
        return {"System-Semibold", size, weight};
    case FontWeight::Bold:
        return {systemBoldName, size, weight};
    case FontWeight::Regular:
        break;
    }
    // Regular leaves the switch and gets the plain name, so the result equals systemFont(size).
    return {systemName, size, FontWeight::Regular};
}

Font Font::boldSystemFont(double size) {
    return {systemBoldName, size, FontWeight::Bold};
}

Font Font::italicSystemFont(double size) {
    Font font{"System-Italic", size, FontWeight::Regular};
    // The constructor takes no italic argument, so the trait is set afterwards.
    font.italic_ = true;
    return font;
}

Font Font::fontWithName(const std::string& name, double size) {
    if (name.empty()) {
        return systemFont(size);
    }
    // The system names parse back to their own traits: "System-Bold" at 17 equals
    // boldSystemFont(17).
    Font font{name, size, weightFromName(name)};
    font.italic_ = italicFromName(name);
    return font;
}

Font Font::withSize(double size) const {
    Font f = *this;
    // An invalid size gives the default 17, not the size this font had; name, weight and slant are
    // kept.
    f.size_ = validSize(size);
    return f;
}

double Font::lineHeight() const {
    // Nothing is cached, so the same font can answer differently once another measurer is
    // installed.
    return TextMeasurer::current()->lineMetrics(*this).lineHeight;
}

double Font::ascender() const {
    return TextMeasurer::current()->lineMetrics(*this).ascender;
}

double Font::descender() const {
    return TextMeasurer::current()->lineMetrics(*this).descender;
}

} // namespace kit
