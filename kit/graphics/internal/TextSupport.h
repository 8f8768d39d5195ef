#pragma once
// Internal to kit/graphics: UTF-8 walking shared by the text measurers and the canvas.

#include <cstddef>
#include <string>
#include <string_view>

namespace kit::textsupport {

struct CodePoint {
    char32_t value = 0;     // U+FFFD for an invalid sequence
    std::size_t start = 0;  // byte offset
    std::size_t length = 0; // bytes (at least 1)
};

// The code point starting at offset (offset < text.size()).
CodePoint decode(std::string_view text, std::size_t offset);

// True when text is valid UTF-8 without NUL characters.
bool isClean(std::string_view text);
// text with invalid sequences and NULs replaced by U+FFFD.
std::string clean(std::string_view text);

// The length in bytes of the hard line break at offset (\n, \r, \r\n, U+2028, U+2029), else 0.
std::size_t hardBreakLength(std::string_view text, std::size_t offset);

// Blank characters that a wrapped line may end with (they hang past the edge and are not drawn).
bool isBreakingSpace(char32_t c);

} // namespace kit::textsupport
