#include "Entity/TextBound.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr std::string_view kEllipsis = "…";

// The length of the line break at byte i, or 0 when none starts there.
std::size_t breakAt(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
        return 1;
    }
    if (byte == '\r') {
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
        return 2; // NEL
    }
    if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
        return 3; // the line and paragraph separators
    }
    return 0;
}

bool continuation(std::string_view text, std::size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

} // namespace

std::string boundedText(std::string_view text, TextBound bound) {
    // Where the text passes its lines (the break that starts a line too many), if it does.
    std::size_t end = text.size();
    std::size_t lines = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = breakAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        if (++lines > bound.lines) {
            end = i;
            break;
        }
        i += length;
    }
    if (end == text.size() && text.size() <= bound.bytes) {
        return std::string(text);
    }
    // Room for the ellipsis, and never inside a character.
    std::size_t kept = std::min(end, bound.bytes > kEllipsis.size() ? bound.bytes - kEllipsis.size() : 0);
    while (kept > 0 && continuation(text, kept)) {
        --kept;
    }
    std::string cut(text.substr(0, kept));
    cut += kEllipsis;
    return cut;
}

} // namespace pellak
