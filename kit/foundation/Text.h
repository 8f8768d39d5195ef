#pragma once
// Text helpers. Texts are std::string holding UTF-8. Where the app measures or cuts text, lengths,
// indices and ranges count UTF-16 code units, as on the phone; the helpers here convert between
// those and byte offsets so that a text is never cut inside a character.
//
// Every helper is safe on any input: offsets past the end are clamped, an offset that falls
// inside a character (between the two halves of a surrogate pair, or inside a UTF-8 sequence)
// moves back to the start of that character, and bytes that are not UTF-8 count as one
// replacement character (U+FFFD, one UTF-16 unit) per ill-formed sequence.

#include "kit/foundation/Range.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A set of Unicode code points, built from general categories and/or listed characters.
class CharacterSet {
public:
    // The empty set.
    CharacterSet() = default;

    // Space, tab and the other space separators (Zs). Line breaks are not in it.
    static CharacterSet whitespace();
    // whitespace() plus line breaks: U+000A to U+000D, U+0085 and the Zl and Zp separators.
    static CharacterSet whitespaceAndNewline();
    // Control (Cc) and format (Cf) characters.
    static CharacterSet controlCharacters();
    // Decimal digits of every script (Nd).
    static CharacterSet decimalDigits();
    // Letters and marks (L*, M*).
    static CharacterSet letters();
    // Punctuation (P*).
    static CharacterSet punctuation();
    // Exactly the characters of a UTF-8 text.
    static CharacterSet fromString(std::string_view characters);

    bool contains(char32_t codePoint) const;
    // Every code point not in this set.
    CharacterSet inverted() const;

private:
    std::uint32_t categories_ = 0;     // mask of general categories (bit = 1 << category)
    std::vector<char32_t> codePoints_; // sorted, distinct
    bool inverted_ = false;
};

namespace text {

// ---- UTF-8 / UTF-16 --------------------------------------------------------------------------

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view s);
// The length of the well-formed UTF-8 sequence that starts at byte i of s (i < s.size()): 0 when
// none does (an overlong form, a surrogate, past U+10FFFF, cut off, not a lead byte).
std::size_t validUtf8Length(std::string_view s, std::size_t i);
// The text in UTF-16 / as code points (ill-formed bytes become U+FFFD).
std::u16string toUtf16(std::string_view s);
std::u32string toUtf32(std::string_view s);
// UTF-16 back to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string fromUtf16(std::u16string_view s);
// One code point in UTF-8 (U+FFFD for surrogates and values past U+10FFFF).
std::string fromCodePoint(char32_t codePoint);

// Length in UTF-16 code units.
std::size_t length16(std::string_view s);
// Byte offset of a UTF-16 offset, and the reverse. Clamped to the text; an offset inside a
// character moves back to the character's start.
std::size_t byteOffset(std::string_view s, std::size_t offset16);
std::size_t offset16(std::string_view s, std::size_t byteOffset);
// The same for ranges: the byte range of a UTF-16 range and the UTF-16 range of a byte range.
Range byteRange(std::string_view s, Range range16);
Range range16(std::string_view s, Range byteRange);

// Substrings by UTF-16 positions (substringWithRange:, substringFromIndex:, substringToIndex:).
std::string substr16(std::string_view s, std::size_t location16, std::size_t length16 = std::string::npos);
std::string substringFrom16(std::string_view s, std::size_t location16);
std::string substringTo16(std::string_view s, std::size_t location16);
// The text with the UTF-16 range replaced.
std::string replace16(std::string_view s, Range range16, std::string_view replacement);

// ---- Searching and splitting -----------------------------------------------------------------
// As on the phone, an empty part is never found: hasPrefix(s, "") and
// contains(s, "") are false and rangeOf(s, "") is not found.

bool hasPrefix(std::string_view s, std::string_view prefix);
bool contains(std::string_view s, std::string_view part);
// UTF-16 range of the first occurrence of part, or Range::none().
Range rangeOf(std::string_view s, std::string_view part);
// Split at every occurrence of separator, keeping empty pieces ("" gives one empty piece; an
// empty separator gives the whole text).
std::vector<std::string> componentsSeparatedBy(std::string_view s, std::string_view separator);
std::string joined(const std::vector<std::string>& parts, std::string_view separator);
// Every occurrence of target replaced, left to right, without rescanning; an empty target
// leaves the text unchanged.
std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement);
// "(null)" for an absent text, else the text.
std::string describe(const std::optional<std::string>& s);

// ---- Case ------------------------------------------------------------------------------------

// Full Unicode case mapping, locale independent (root).
std::string lowercase(std::string_view s);
std::string uppercase(std::string_view s);
// Equal after Unicode case folding.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// ---- Character sets --------------------------------------------------------------------------

// The text without the set's characters at either end.
std::string trim(std::string_view s, const CharacterSet& set);

// ---- Percent escaping ------------------------------------------------------------------------

// The platform's legacy URL escaping: every byte of the UTF-8 text becomes "%XX" (upper-case
// hex) except ASCII letters and digits and the characters !$&'()*+,-./:;=?@_~ and #. "%" itself
// is escaped. A whole address can be passed through it.
std::string addingPercentEscapes(std::string_view s);
// Every "%XX" replaced by its byte. Nothing when a "%" is not followed by two hex digits or the
// result is not UTF-8. "+" stays "+".
std::optional<std::string> replacingPercentEscapes(std::string_view s);
// The value of a hex digit (0-9, a-f, A-F), or -1 for any other character.
int hexDigitValue(char32_t c);
// Escaping for one URL component (a query name or value, a form field): everything but the
// unreserved characters of RFC 3986 (ASCII letters, digits, "-", ".", "_", "~") and the ASCII
// characters listed in alsoAllowed becomes "%XX". Spaces become "%20".
std::string addingURLComponentEscapes(std::string_view s, std::string_view alsoAllowed = {});

} // namespace text
} // namespace kit
