#pragma once
// Pattern tests on texts: a free search, a case-insensitive choice from a list, the decimal test
// of amount fields and the fixed form-input checks. Patterns are ICU regular expressions.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellak::XTRegex {

// The pattern, ignoring case, is found anywhere in the text; false when it does not compile.
bool match(std::string_view text, std::string_view pattern);
// The text equals one of the list's texts, ignoring case.
bool matchAnyOf(std::string_view text, const std::vector<std::string>& list);
// A plain decimal number of digits and at most one ".", not starting with "00", with at most
// `count` digits after the point ("12.34" passes for 2, "12.345" does not; "." alone passes).
bool isNumberOfDecimal(std::string_view text, std::size_t count);

// Whole-text tests.
bool isTelephone(std::string_view text);  // optional "(area)", "area-" or blank, then 6 to 14 digits
bool isMobilphone(std::string_view text); // "1" and ten more digits
bool isUserName(std::string_view text);   // 6 to 32 ASCII letters and digits
bool isPassword(std::string_view text);   // ASCII letters, digits and punctuation
bool isEmail(std::string_view text);
bool isUrl(std::string_view text); // http or https, a dotted host, an optional path and query

} // namespace pellak::XTRegex
