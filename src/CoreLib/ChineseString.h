#pragma once
// Names sorted and grouped for an index bar, the way an address book shows them, though most names
// are Chinese. Each name is cleaned (blanks at both ends and every special character removed) and
// given an index text: a name of Latin letters only is capitalised ("Bob"); any other name gives
// the upper-case first letter of the pinyin of each character, "#" for characters that are not
// Chinese ("张三" gives "ZS", "3班长" gives "#BZ"); an empty name gives the empty text. Entries sort
// by index text in character-code order (empty first, then "#", then letters), names with equal
// index texts keeping their given order. The section letter of an entry is the first character of
// its index text (the empty text for an empty one; such entries form the first section).

#include "kit/foundation/Value.h"

#include <string>
#include <vector>

namespace pellak {

class ChineseString {
public:
    // The cleaned name.
    std::string string;
    // The index text the list is sorted by.
    std::string pinYin;

    // One entry per name, sorted by index text. Anything in the list that is not a text counts
    // as the empty name.
    static std::vector<ChineseString> ReturnSortChineseArrar(const kit::Array& names);
    // The distinct section letters of the sorted entries, in order.
    static std::vector<std::string> IndexArray(const kit::Array& names);
    // The cleaned names grouped by section letter, one group per letter of IndexArray, in order.
    static std::vector<std::vector<std::string>> LetterSortArray(const kit::Array& names);
    // The text with every special character removed.
    static std::string RemoveSpecialCharacter(const std::string& text);
};

} // namespace pellak
