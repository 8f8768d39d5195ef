#pragma once
// A bound of a text a view lays out: bytes of UTF-8 and lines. The bounds of each kind of text the
// servers send, and why, are in Entity/ServerTexts.h.

#include <cstddef>
#include <string>
#include <string_view>

namespace pellak {

struct TextBound {
    std::size_t bytes = 0;
    // Line breaks (LF, CR or CR LF, NEL, U+2028, U+2029) are one fewer than the lines.
    std::size_t lines = 0;
};

// What is kept of a text by the bound: the text itself when it is within it; otherwise the text
// cut before a character (and before the line break that passes the lines), ending in "…", all
// within the bound, so that cutting it again changes nothing.
std::string boundedText(std::string_view text, TextBound bound);

} // namespace pellak
