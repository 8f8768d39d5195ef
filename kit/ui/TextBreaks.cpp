#include "kit/ui/internal/TextBreaks.h"

namespace kit::detail {

namespace {

bool isIdeograph(char16_t c) {
    return c >= 0x4E00 && c <= 0x9FFF;
}

// The line-breaking classes of the characters handled here.
enum class LineClass { Alphabetic, Numeric, Ideographic, Space };

std::optional<LineClass> lineClass(char16_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return LineClass::Alphabetic;
    }
    if (c >= '0' && c <= '9') {
        return LineClass::Numeric;
    }
    if (c == ' ') {
        return LineClass::Space;
    }
    if (isIdeograph(c)) {
        return LineClass::Ideographic;
    }
    return std::nullopt;
}

bool isWordPart(LineClass c) {
    return c == LineClass::Alphabetic || c == LineClass::Numeric;
}

} // namespace

std::optional<std::vector<Range>> plainCharacterRanges(std::u16string_view text) {
    for (char16_t c : text) {
        if (c >= 0x80 && !isIdeograph(c)) {
            return std::nullopt;
        }
    }
    // None of these characters extends another or joins one (no marks, joiners, Hangul or
    // regional indicators): every unit stands alone, but for CR LF.
    std::vector<Range> ranges;
    ranges.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        ranges.emplace_back(i, length);
        i += length;
    }
    return ranges;
}

std::optional<std::vector<std::size_t>> plainLineBreaks(std::u16string_view text) {
    std::vector<LineClass> classes;
    classes.reserve(text.size());
    for (char16_t c : text) {
        const auto found = lineClass(c);
        if (!found) {
            return std::nullopt;
        }
        classes.push_back(*found);
    }
    std::vector<std::size_t> breaks;
    for (std::size_t i = 1; i < classes.size(); ++i) {
        const LineClass before = classes[i - 1];
        const LineClass after = classes[i];
        const bool word = isWordPart(before) && isWordPart(after);
        // Never before a space; after spaces always; never inside a run of letters and digits;
        // anywhere else (around and between ideographs).
        if (after != LineClass::Space && (before == LineClass::Space || !word)) {
            breaks.push_back(i);
        }
    }
    if (!text.empty()) {
        breaks.push_back(text.size());
    }
    return breaks;
}

} // namespace kit::detail
