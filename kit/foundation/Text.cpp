/*
 * Works on UTF-8 texts while offering positions and lengths in UTF-16 units. Nearly everything
 * that looks at characters goes through decodeUtf8(), directly or by iterating Characters, so
 * ill-formed bytes are split the same way throughout. byteOffset() and offset16() translate
 * between the two ways of counting, and the range and substring functions are built on them.
 * CharacterSet combines listed code points with Unicode categories and drives trim(). ICU is
 * called only for what ASCII rules cannot answer: the categories and the case of other characters.
 */
#include "kit/foundation/Text.h"

#include "kit/foundation/internal/IcuText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace kit {

namespace {

struct Decoded {
    char32_t codePoint; // U+FFFD for an ill-formed sequence
    std::size_t length; // bytes taken, at least 1
    bool valid;
};

// Decodes the character starting at byte i (i < s.size()). An ill-formed sequence is consumed as
// its maximal well-formed prefix (at least one byte) and reads as U+FFFD, as ICU converts it.
Decoded decodeUtf8(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    // The lead byte settles how many continuation bytes follow and supplies the top bits. lo and
    // hi bound the next byte; some leads narrow them for the byte right after.
    std::size_t need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. They end in
    // the last branch, as do stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) {
            lo = 0xA0; // no overlong forms
        } else if (b0 == 0xED) {
            hi = 0x9F; // no surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) {
            lo = 0x90;
        } else if (b0 == 0xF4) {
            hi = 0x8F; // nothing past U+10FFFF
        }
    } else {
        return {0xFFFD, 1, false};
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        if (j >= s.size()) {
            // The text ends inside the character: the bytes seen so far are consumed as one
            // ill-formed unit.
            return {0xFFFD, j - i, false};
        }
        const auto b = static_cast<unsigned char>(s[j]);
        if (b < lo || b > hi) {
            // The offending byte is not consumed, as it may start a character of its own. In E2 82
            // 41 the first two bytes read as one U+FFFD and 41 is then read as "A".
            return {0xFFFD, j - i, false};
        }
        // Only the first continuation byte has a narrowed range; the ones after it may be any of
        // 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits. For E2 82 AC the value goes from 2 to 0x82 to
        // 0x20AC, the euro sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, j - i, true};
}

// A character of a text with the byte it starts at.
struct Character : Decoded {
    std::size_t at;
};

// The characters of a UTF-8 text in order, as decodeUtf8 reads them:
// for (const Character& c : Characters(s)).
class Characters {
public:
    explicit Characters(std::string_view s) : s_(s) {}

    class Iterator {
    public:
        // Reads the first character at once, so operator* has something to return without a step
        // before it.
        Iterator(std::string_view s, std::size_t at) : s_(s) { read(at); }
        const Character& operator*() const { return c_; }
        Iterator& operator++() {
            read(c_.at + c_.length);
            return *this;
        }
        // Comparing positions is enough: a decoded length never reaches past the text, so stepping
        // lands exactly on s_.size(), where end() stands.
        bool operator!=(const Iterator& other) const { return c_.at != other.c_.at; }

    private:
        void read(std::size_t at) {
            c_.at = at;
            // At the end there is nothing to decode. c_ then keeps the previous character's data,
            // so the end iterator must not be dereferenced.
            if (at < s_.size()) {
                // Assigns only the Decoded part of c_, so the position set just above is kept.
                static_cast<Decoded&>(c_) = decodeUtf8(s_, at);
            }
        }
        std::string_view s_;
        Character c_{};
    };

    Iterator begin() const { return Iterator(s_, 0); }
    Iterator end() const { return Iterator(s_, s_.size()); }

private:
    std::string_view s_;
};

std::size_t units16(char32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

// The two halves of the surrogate pair of a code point past U+FFFF.
char16_t highSurrogate(char32_t c) {
    // For U+1F600 the offset is 0xF600: its upper ten bits, 0x3D, give D83D here and its lower
    // ten, 0x200, give DE00 in lowSurrogate().
    return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
}
char16_t lowSurrogate(char32_t c) {
    return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past the Unicode range have no UTF-8 form. Replacing them here keeps
    // the output well-formed whatever the caller passes.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The general category of a code point as a mask (U_GC_*_MASK). ASCII's categories are fixed by
// Unicode's stability policy and kept here, so that sets of ASCII text need no call into ICU's
// property data.
std::uint32_t categoryMask(char32_t c) {
    if (c < 0x80) {
        if (c < 0x20 || c == 0x7F) {
            return U_GC_CC_MASK;
        }
        if ((c >= '0' && c <= '9')) {
            return U_GC_ND_MASK;
        }
        if (c >= 'A' && c <= 'Z') {
            return U_GC_LU_MASK;
        }
        if (c >= 'a' && c <= 'z') {
            return U_GC_LL_MASK;
        }
        switch (c) {
        case ' ':
            return U_GC_ZS_MASK;
        case '(':
        case '[':
        case '{':
            return U_GC_PS_MASK;
        case ')':
        case ']':
        case '}':
            return U_GC_PE_MASK;
        case '$':
            return U_GC_SC_MASK;
        case '+':
        case '<':
        case '=':
        case '>':
        case '|':
        case '~':
            return U_GC_SM_MASK;
        case '^':
        case '`':
            return U_GC_SK_MASK;
        case '-':
            return U_GC_PD_MASK;
        case '_':
            return U_GC_PC_MASK;
        default:
            return U_GC_PO_MASK; // ! " # % & ' * , . / : ; ? @ backslash
        }
    }
    return U_GET_GC_MASK(static_cast<UChar32>(c));
}

} // namespace

// ---- CharacterSet ----------------------------------------------------------------------------

CharacterSet CharacterSet::whitespace() {
    // The tab has to be listed because Unicode puts it among the control characters, not among the
    // space separators. The category brings in the others, such as the no-break space.
    CharacterSet set = fromString("\t");
    set.categories_ = U_GC_ZS_MASK;
    return set;
}

CharacterSet CharacterSet::whitespaceAndNewline() {
    // These line and tab controls are not in a separator category either. The Z mask adds the line
    // and paragraph separators U+2028 and U+2029 to the spaces.
    CharacterSet set = fromString("\t\n\v\f\r\u0085");
    set.categories_ = U_GC_Z_MASK;
    return set;
}

CharacterSet CharacterSet::controlCharacters() {
    CharacterSet set;
    // The format characters are included, so invisible ones such as the zero width space U+200B
    // belong to the set too.
    set.categories_ = U_GC_CC_MASK | U_GC_CF_MASK;
    return set;
}

CharacterSet CharacterSet::decimalDigits() {
    CharacterSet set;
    // Covers the decimal digits of every script, not just 0 to 9. Code that goes on to compute
    // with c - '0' needs a narrower test.
    set.categories_ = U_GC_ND_MASK;
    return set;
}

CharacterSet CharacterSet::letters() {
    CharacterSet set;
    // Marks are included so that a letter written with a separate combining accent counts as
    // letters throughout.
    set.categories_ = U_GC_L_MASK | U_GC_M_MASK;
    return set;
}

CharacterSet CharacterSet::punctuation() {
    CharacterSet set;
    // Symbols are not punctuation in Unicode: "$", "+" and "<" are outside this set, while "%" and
    // "@" are in it.
    set.categories_ = U_GC_P_MASK;
    return set;
}

CharacterSet CharacterSet::fromString(std::string_view characters) {
    CharacterSet set;
    for (const Character& c : Characters(characters)) {
        set.codePoints_.push_back(c.codePoint);
    }
    // Sorted because contains() uses a binary search; duplicates are then neighbours, which
    // unique() needs. Ill-formed bytes in the argument enter the set as U+FFFD.
    std::sort(set.codePoints_.begin(), set.codePoints_.end());
    set.codePoints_.erase(std::unique(set.codePoints_.begin(), set.codePoints_.end()), set.codePoints_.end());
    return set;
}

bool CharacterSet::contains(char32_t codePoint) const {
    bool in = false;
    // Values past the last code point belong to no set, so they are never passed to
    // categoryMask(). An inverted set does contain them, through the comparison below.
    if (codePoint <= 0x10FFFF) {
        in = (categories_ != 0 && (categories_ & categoryMask(codePoint)) != 0) ||
             std::binary_search(codePoints_.begin(), codePoints_.end(), codePoint);
    }
    // Flips the answer when the set is inverted: in and inverted_ both true gives false.
    return in != inverted_;
}

CharacterSet CharacterSet::inverted() const {
    CharacterSet set = *this;
    // Only the flag changes, so inverting twice gives the first set back.
    set.inverted_ = !inverted_;
    return set;
}

namespace text {

// ---- UTF-8 / UTF-16 --------------------------------------------------------------------------

std::size_t validUtf8Length(std::string_view s, std::size_t i) {
    const Decoded decoded = decodeUtf8(s, i);
    // The length of the character starting at byte i, or 0 when it is ill-formed. i has to be
    // inside the text, as decodeUtf8() reads that byte unchecked.
    return decoded.valid ? decoded.length : 0;
}

bool isValidUtf8(std::string_view s) {
    for (const Character& c : Characters(s)) {
        // The flag is asked, not the code point: a U+FFFD really written in the text as EF BF BD
        // is valid.
        if (!c.valid) {
            return false;
        }
    }
    return true;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // The byte count is an upper bound: no character has more UTF-16 units than bytes, and an
    // ill-formed sequence takes at least one byte for its one unit.
    out.reserve(s.size());
    for (const Character& c : Characters(s)) {
        if (c.codePoint > 0xFFFF) {
            out.push_back(highSurrogate(c.codePoint));
            out.push_back(lowSurrogate(c.codePoint));
        } else {
            out.push_back(static_cast<char16_t>(c.codePoint));
        }
    }
    return out;
}

std::u32string toUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (const Character& c : Characters(s)) {
        out.push_back(c.codePoint);
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Joins a high half with the low half right after it: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. A half without its partner is passed on alone, and appendUtf8() turns
        // it into U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string fromCodePoint(char32_t codePoint) {
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

std::size_t length16(std::string_view s) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        // ASCII runs are the common case.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        const auto d = decodeUtf8(s, i);
        // An ill-formed sequence counts as one unit, matching the single U+FFFD that toUtf16()
        // writes for it.
        units += units16(d.codePoint);
        i += d.length;
    }
    return units;
}

std::size_t byteOffset(std::string_view s, std::size_t offset16) {
    std::size_t units = 0;
    for (const Character& c : Characters(s)) {
        const std::size_t n = units16(c.codePoint);
        // An offset inside a surrogate pair is rounded down to the start of its character, so a
        // text is never cut within one. In "a😀b" offset 2 falls in the middle of the pair and
        // gives byte 1. An offset past the end gives the text's size.
        if (units + n > offset16) {
            return c.at;
        }
        units += n;
    }
    return s.size();
}

std::size_t offset16(std::string_view s, std::size_t byteOffset) {
    std::size_t units = 0;
    for (const Character& c : Characters(s)) {
        // The counterpart of byteOffset(): a byte inside a character gives the units before that
        // character, so byte 1 of "é!" gives 0.
        if (c.at + c.length > byteOffset) {
            return units;
        }
        units += units16(c.codePoint);
    }
    return units;
}

namespace {
// location + length without wrapping past the largest size.
std::size_t clampedEnd(std::size_t location, std::size_t length) {
    // The test subtracts so that it cannot overflow itself. A length of npos thus means "to the
    // end" from any location.
    return length > std::string::npos - location ? std::string::npos : location + length;
}
} // namespace

Range byteRange(std::string_view s, Range range16) {
    const std::size_t begin = byteOffset(s, range16.location);
    // Both ends are rounded down on their own. In "a😀b" the range (1, 1) covers half of the pair
    // and becomes empty, while (1, 2) gives the pair's four bytes.
    const std::size_t end = std::max(begin, byteOffset(s, clampedEnd(range16.location, range16.length)));
    return Range(begin, end - begin);
}

Range range16(std::string_view s, Range bytes) {
    const std::size_t begin = offset16(s, bytes.location);
    const std::size_t end = std::max(begin, offset16(s, clampedEnd(bytes.location, bytes.length)));
    return Range(begin, end - begin);
}

std::string substr16(std::string_view s, std::size_t location16, std::size_t length16) {
    // byteRange() stays within the text, so substr() cannot throw; a location past the end gives
    // an empty result.
    const Range r = byteRange(s, Range(location16, length16));
    return std::string(s.substr(r.location, r.length));
}

std::string substringFrom16(std::string_view s, std::size_t location16) {
    return std::string(s.substr(byteOffset(s, location16)));
}

std::string substringTo16(std::string_view s, std::size_t location16) {
    return std::string(s.substr(0, byteOffset(s, location16)));
}

std::string replace16(std::string_view s, Range range16, std::string_view replacement) {
    const Range r = byteRange(s, range16);
    std::string out;
    // The range was already clamped to the text, so the subtraction cannot wrap. An empty range
    // makes this an insertion.
    out.reserve(s.size() - r.length + replacement.size());
    out.append(s.substr(0, r.location));
    out.append(replacement);
    out.append(s.substr(r.location + r.length));
    return out;
}

// ---- Searching and splitting -----------------------------------------------------------------

bool hasPrefix(std::string_view s, std::string_view prefix) {
    // An empty prefix is never found, unlike with starts_with(); contains() and rangeOf() treat an
    // empty part the same way.
    return !prefix.empty() && s.starts_with(prefix);
}

bool contains(std::string_view s, std::string_view part) {
    return !part.empty() && s.find(part) != std::string_view::npos;
}

Range rangeOf(std::string_view s, std::string_view part) {
    if (part.empty()) {
        return Range::none();
    }
    const std::size_t at = s.find(part);
    if (at == std::string_view::npos) {
        return Range::none();
    }
    // The match is found in bytes but reported in UTF-16 units: "!" in "é!" is at byte 2 and comes
    // back as (1, 1).
    return range16(s, Range(at, part.size()));
}

std::vector<std::string> componentsSeparatedBy(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at the same place forever, so the text is returned whole.
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest is added even when empty, so there is one part more than there are
            // separators: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(parts[i]);
    }
    return out;
}

std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement) {
    // find() matches an empty target at every position without moving on, so this case has to
    // leave before the loop.
    if (target.empty()) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(target, start);
        if (at == std::string_view::npos) {
            out.append(s.substr(start));
            return out;
        }
        out.append(s.substr(start, at - start));
        out.append(replacement);
        // The search goes on in the source after the match, so the replacement is never searched
        // itself. Matches do not overlap: "aa" in "aaa" is replaced once and the last "a" stays.
        start = at + target.size();
    }
}

std::string describe(const std::optional<std::string>& s) {
    // Only a missing text reads as "(null)"; an empty one stays empty.
    return s ? *s : std::string("(null)");
}

// ---- Case ------------------------------------------------------------------------------------

using detail::toUnicode;
using detail::toUtf8;

namespace {

// ASCII texts are mapped here: their case mapping and folding are the plain one of the letters A
// to Z in every locale but Turkish and Azeri, which these functions do not use (ICU's code and
// case data then stay out of a process that changes only the case of ASCII).
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string lowercase(std::string_view s) {
    if (isAscii(s)) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(), asciiLower);
        return out;
    }
    icu::UnicodeString u = toUnicode(s);
    // The root locale keeps the result the same for each user: "I" becomes "i" even where the
    // user's language is Turkish.
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string uppercase(std::string_view s) {
    if (isAscii(s)) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
        return out;
    }
    icu::UnicodeString u = toUnicode(s);
    // The result may be longer than the source, since "ß" becomes "SS". Offsets into the source do
    // not carry over.
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        // The form with both end iterators also compares the lengths, so a text is not equal to a
        // longer one that it begins.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return asciiLower(x) == asciiLower(y); });
    }
    // Full case folding makes "Straße" equal to "STRASSE". Nothing is normalized, so an accented
    // letter and the same letter with a combining accent stay different.
    return toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

// ---- Character sets --------------------------------------------------------------------------

std::string trim(std::string_view s, const CharacterSet& set) {
    // In from the front to the first kept character...
    std::size_t begin = 0;
    while (begin < s.size()) {
        const Decoded c = decodeUtf8(s, begin);
        if (!set.contains(c.codePoint)) {
            break;
        }
        begin += c.length;
    }
    // ...and in from the back to the last one. A character ends where the next begins, and a
    // character begins at a byte that is not a continuation byte (10xxxxxx); when the bytes
    // before the end are not one well-formed character, the rest is read from the front, as the
    // characters split there.
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Steps back over continuation bytes, at most to the fourth byte from the end, the longest
        // a character can be, and never into what the front pass has settled.
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
        const Decoded c = decodeUtf8(s, start);
        // Also fails when a valid character ends too early: for "a" followed by a stray 80 the
        // step back reaches "a", whose length of 1 does not reach the end.
        if (!c.valid || start + c.length != end) {
            const std::string_view head = s.substr(0, end);
            std::size_t last = begin;
            for (std::size_t at = begin; at < end;) {
                // Reads from head and not from s, so a sequence cut off at end is not completed
                // with bytes already trimmed.
                const Decoded d = decodeUtf8(head, at);
                at += d.length;
                if (!set.contains(d.codePoint)) {
                    // Remembers where the last kept character ends; what follows it is in the set
                    // and is dropped. This pass settles the whole rest, so the outer loop stops
                    // after it.
                    last = at;
                }
            }
            end = last;
            break;
        }
        if (!set.contains(c.codePoint)) {
            break;
        }
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

// ---- Percent escaping ------------------------------------------------------------------------

namespace {
constexpr char kHexUpper[] = "0123456789ABCDEF";

bool isAsciiAlnum(unsigned char c) {
    // Spelled out instead of using isalnum(), whose answer depends on the C locale and could let
    // bytes past ASCII through.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class Keep> std::string escapeBytes(std::string_view s, Keep keep) {
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (char ch : s) {
        // Has to be unsigned: a negative char shifted right would index outside kHexUpper.
        // Escaping goes byte by byte, so "é" becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHexUpper[c >> 4]);
            out.push_back(kHexUpper[c & 0xF]);
        }
    }
    return out;
}
} // namespace

int hexDigitValue(char32_t c) {
    // The wide parameter type matters: a negative char turns into a huge value, fails each range
    // and gives -1.
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

std::string addingPercentEscapes(std::string_view s) {
    // Keeps the delimiters that give a URL its structure, so this suits whole URLs and not single
    // components. "%" is not in the list, so a text already escaped is escaped again: %20 becomes
    // %2520.
    constexpr std::string_view legal = "!$&'()*+,-./:;=?@_~#";
    return escapeBytes(s, [&](unsigned char c) {
        return isAsciiAlnum(c) || legal.find(static_cast<char>(c)) != legal.npos;
    });
}

std::optional<std::string> replacingPercentEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // A "%" needs two more characters; a cut-off escape such as "%4" rejects the whole text
        // instead of being copied. "+" has no special meaning here and stays as it is.
        if (i + 2 >= s.size()) {
            return std::nullopt;
        }
        const int hi = hexDigitValue(s[i + 1]);
        const int lo = hexDigitValue(s[i + 2]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>((hi << 4) | lo));
        i += 2;
    }
    // Can be checked only at the end, since the bytes of one character come from several escapes:
    // %C3%A9 gives "é", while %C3 alone is refused.
    if (!isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

std::string addingURLComponentEscapes(std::string_view s, std::string_view alsoAllowed) {
    // The delimiters are not in this list, so "a b&c" becomes a%20b%26c. With "&" in alsoAllowed
    // it becomes a%20b&c. The test for ASCII below keeps the bytes of other characters escaped
    // even when alsoAllowed contains them.
    constexpr std::string_view unreserved = "-._~";
    return escapeBytes(s, [&](unsigned char c) {
        return isAsciiAlnum(c) || unreserved.find(static_cast<char>(c)) != unreserved.npos ||
               (c < 0x80 && alsoAllowed.find(static_cast<char>(c)) != alsoAllowed.npos);
    });
}

} // namespace text
} // namespace kit
