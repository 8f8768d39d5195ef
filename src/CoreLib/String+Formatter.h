#pragma once
// The shared empty test and the text formatters of forms and lists: phone and card grouping,
// masking, money in fen, compact date-times and transfer states.
//
// Lengths and positions count UTF-16 code units, as the rest of the app's text code does.

#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellak::Formatter {

// The app's one empty test. True for nothing, for the null marker (a JSON null) and for a text
// that is empty once spaces and tabs (every Unicode space separator) are trimmed from both ends;
// line breaks count as content, and so do "null" and "(null)". Any other kind of value (a number,
// a dictionary) is a value that is present, so it is not empty.
bool isNullOrEmpty(const kit::Value& value);

// The part of an account name before its first "@"; the whole text when there is no "@" or
// nothing stands before it.
std::string toUserId(std::string_view text);

namespace detail {
inline const std::string* nameText(const std::string& name) {
    return &name;
}
inline const std::string* nameText(const std::optional<std::string>& name) {
    return name ? &*name : nullptr;
}
template <class Record> const std::string* recordName(const Record& record) {
    if constexpr (requires { record->name; }) {
        return record ? nameText(record->name) : nullptr;
    } else {
        return nameText(record.name);
    }
}
bool nameContains(const std::string* name, std::string_view text);
} // namespace detail

// The records (values or pointers to records with a text `name`) whose name contains the text,
// in their order. Case matters; an empty text and an absent name match nothing.
template <class Record>
std::vector<Record> service(std::string_view text, const std::vector<Record>& arrayList) {
    std::vector<Record> found;
    for (const auto& record : arrayList) {
        if (detail::nameContains(detail::recordName(record), text)) {
            found.push_back(record);
        }
    }
    return found;
}

// The text without any " ", "\n" or "\r" (tabs stay).
std::string toThinString(std::string_view text);
// The compacted text as a phone number: the first three characters, then groups of four, one
// space between groups ("13812345678" gives "138 1234 5678").
std::string toFormatePhone(std::string_view text);
// The compacted text in groups of four separated by single spaces.
std::string toFormateCard(std::string_view text);
// "%@ **** **** %@" with the first six and the last two characters of the compacted card number;
// nothing when it has seven characters or fewer.
std::optional<std::string> toSecurityCard(std::string_view text);
// The same mask over an identity number, keeping its first three characters.
std::optional<std::string> toSecurityId(std::string_view text);
// The name with its first character replaced by "*"; an empty text unchanged.
std::string toBankUserName(std::string_view text);
// An amount in fen as yuan with two decimals and "元" ("12345" gives "123.45元"); a text that is
// not a number reads as 0.
std::string toRMBString(std::string_view text);
// "yyyyMMddHHmmss" rewritten as "yyyy-MM-dd HH:mm:ss"; nothing for 13 characters or fewer.
std::optional<std::string> toDateString(std::string_view text);
// The state of a transfer with a card, from two codes separated by "|" ("00|00" succeeded).
std::string toHasCardStatuString(std::string_view text);
// The state of a transfer without a card, from a one-digit code.
std::string toNoCardStatuString(std::string_view text);

} // namespace pellak::Formatter
