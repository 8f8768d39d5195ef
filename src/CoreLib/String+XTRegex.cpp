/*
 * Tests texts against ICU patterns: found accepts a hit anywhere in the text, matches asks the
 * whole text to fit. The caller's pattern in match is compiled on each call, while the fixed
 * patterns are local statics that later calls share.
 */
#include "CoreLib/String+XTRegex.h"

#include "kit/foundation/Regex.h"
#include "kit/foundation/Text.h"

namespace pellak::XTRegex {

// The fixed patterns compile once, on first use; each must match the whole text.

bool match(std::string_view text, std::string_view pattern) {
    return kit::Regex(pattern, kit::Regex::CaseInsensitive).found(text);
}

bool matchAnyOf(std::string_view text, const std::vector<std::string>& list) {
    for (const auto& candidate : list) {
        if (kit::text::equalsIgnoringCase(text, candidate)) {
            return true;
        }
    }
    return false;
}

// The pattern admits only digits and points, so the steps after it need to look at the points
// alone. "00.5" is refused but "0.5" passes. With count 3, "1.2.3" leaves the decimals "2.3",
// short enough, and fails on the second point.
bool isNumberOfDecimal(std::string_view text, std::size_t count) {
    static const kit::Regex digitsAndPoints("^[.0-9]+$");
    if (!digitsAndPoints.found(text) || text.starts_with("00")) {
        return false;
    }
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return true;
    }
    const std::string_view decimals = text.substr(point + 1);
    if (decimals.size() > count) {
        return false;
    }
    return decimals.find('.') == std::string_view::npos;
}

bool isTelephone(std::string_view text) {
    // The prefix is optional but must be complete: "010-1234567" passes, "123-45" fails because
    // only two digits follow the dash.
    static const kit::Regex pattern(R"((\(\d{3,4}\)|\d{3,4}-|\s)?\d{6,14})");
    return pattern.matches(text);
}

bool isMobilphone(std::string_view text) {
    static const kit::Regex pattern(R"(^1\d{10}$)");
    return pattern.matches(text);
}

bool isUserName(std::string_view text) {
    static const kit::Regex pattern("^[A-Za-z0-9]{6,32}$");
    return pattern.matches(text);
}

bool isPassword(std::string_view text) {
    static const kit::Regex pattern(R"(^[A-Za-z0-9\p{Punct}]+$)");
    return pattern.matches(text);
}

bool isEmail(std::string_view text) {
    static const kit::Regex pattern(
        R"(^[a-zA-Z0-9][\w\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\w\.-]*[a-zA-Z0-9]\.[a-zA-Z][a-zA-Z\.]*[a-zA-Z]$)");
    return pattern.matches(text);
}

bool isUrl(std::string_view text) {
    static const kit::Regex pattern(R"(http(s)?:\/\/([\w-]+\.)+[\w-]+(\/[\w- .\/?%&=]*)?)");
    return pattern.matches(text);
}

} // namespace pellak::XTRegex
