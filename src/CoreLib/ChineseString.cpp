/*
 * Builds a sorted index of names in one pass: each is trimmed, cleaned and given its index text,
 * then the entries are stably sorted by that text. IndexArray and LetterSortArray each run this
 * sort anew and cut the result wherever the first letter changes, so for the same names their
 * results line up position by position.
 */
#include "CoreLib/ChineseString.h"

#include "kit/foundation/Pinyin.h"
#include "kit/foundation/Text.h"

#include <algorithm>

namespace pellak {

namespace {

// Punctuation, blanks, brackets and currency signs that never belong in a listed name. Every
// character stands for itself.
constexpr std::string_view kSpecialCharacters =
    ",.？、 ~￥#&<>《》()[]{}【】^@/￡¤|§¨「」『』￠￢￣~@#&*（）——+|《》$_€";

bool isSpecial(char32_t c) {
    // Built once and kept as whole code points; a search in the UTF-8 bytes could match parts of
    // different characters.
    static const std::u32string special = kit::text::toUtf32(kSpecialCharacters);
    return special.find(c) != std::u32string::npos;
}

bool isAsciiLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Testing bytes is enough, since no byte of a multi-byte UTF-8 character is an ASCII letter. A
// digit or a blank also makes a name fail.
bool isLatinOnly(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isAsciiLetter(c); });
}

std::string indexText(const std::string& name) {
    if (isLatinOnly(name)) {
        std::string capitalised;
        capitalised.reserve(name.size());
        for (char c : name) {
            // The result is empty only for the first letter, so "bOB" becomes "Bob".
            capitalised.push_back(capitalised.empty() ? upper(c) : lower(c));
        }
        return capitalised;
    }
    std::string initials;
    // One letter per UTF-16 unit, as the device reads the name.
    for (char16_t unit : kit::text::toUtf16(name)) {
        // A character outside the basic plane takes two UTF-16 units and so adds two letters.
        initials.push_back(upper(kit::pinyin::firstLetter(unit)));
    }
    return initials;
}

std::string sectionLetter(const ChineseString& entry) {
    // substr(0, 1) of an empty index text is the empty text, not an error.
    return entry.pinYin.substr(0, 1);
}

} // namespace

std::string ChineseString::RemoveSpecialCharacter(const std::string& text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char32_t c : kit::text::toUtf32(text)) {
        if (!isSpecial(c)) {
            cleaned += kit::text::fromCodePoint(c);
        }
    }
    return cleaned;
}

std::vector<ChineseString> ChineseString::ReturnSortChineseArrar(const kit::Array& names) {
    std::vector<ChineseString> entries;
    entries.reserve(names.count());
    const auto blanks = kit::CharacterSet::whitespaceAndNewline();
    for (const auto& name : names) {
        ChineseString entry;
        entry.string = RemoveSpecialCharacter(kit::text::trim(name.textOr(), blanks));
        entry.pinYin = indexText(entry.string);
        entries.push_back(std::move(entry));
    }
    // Compares character codes, so case counts: "BZ" comes before "Bob", because "Z" sorts before
    // "o".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ChineseString& a, const ChineseString& b) { return a.pinYin < b.pinYin; });
    return entries;
}

std::vector<std::string> ChineseString::IndexArray(const kit::Array& names) {
    std::vector<std::string> letters;
    for (const auto& entry : ReturnSortChineseArrar(names)) {
        auto letter = sectionLetter(entry);
        // Sorting has put equal letters side by side, so comparing with the last one finds every
        // repeat.
        if (letters.empty() || letters.back() != letter) {
            letters.push_back(std::move(letter));
        }
    }
    return letters;
}

std::vector<std::vector<std::string>> ChineseString::LetterSortArray(const kit::Array& names) {
    std::vector<std::vector<std::string>> sections;
    std::string current;
    for (auto& entry : ReturnSortChineseArrar(names)) {
        auto letter = sectionLetter(entry);
        // The empty check is needed because current starts as the empty text, which is also the
        // letter of an empty name; without it such a first entry would reach back() with no
        // section there.
        if (sections.empty() || letter != current) {
            sections.emplace_back();
            current = letter;
        }
        // Moves only the name out; the letter was already taken from pinYin.
        sections.back().push_back(std::move(entry.string));
    }
    return sections;
}

} // namespace pellak
