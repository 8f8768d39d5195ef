/*
 * Turns raw texts and codes into what forms and lists show. The phone, card and masking formatters
 * first compact their input with toThinString, so a text that is already grouped is regrouped
 * rather than spaced twice. Phone and card numbers then share groupsOfFour, and the two masks
 * share masked. The status functions map codes to fixed wording and show an unknown code as a
 * failed transfer. No state is kept between calls.
 */
#include "CoreLib/String+Formatter.h"

#include "CoreLib/DebugLog.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"

namespace pellak::Formatter {

namespace {

constexpr const char* kMaskFormat = "%@ **** **** %@";
constexpr const char* kTransferSucceeded = "转账成功";
constexpr const char* kTransferFailed = "转账失败";

// Groups of four characters, one space between groups.
std::string groupsOfFour(std::string_view rest) {
    std::string out;
    // The test is "more than four" because the last group is appended after the loop: "12345678"
    // gives "1234 5678" with no space at the end.
    while (kit::text::length16(rest) > 4) {
        // Four UTF-16 units can take more than four bytes, so the count is turned into a byte
        // offset before cutting.
        const std::size_t cut = kit::text::byteOffset(rest, 4);
        out.append(rest.substr(0, cut));
        out += ' ';
        rest.remove_prefix(cut);
    }
    out.append(rest);
    return out;
}

std::optional<std::string> masked(std::string_view text, std::size_t keepHead) {
    const std::string thin = toThinString(text);
    const std::size_t length = kit::text::length16(thin);
    // With six characters kept in front and two at the end, eight is the shortest length at which
    // the two parts do not overlap.
    if (length <= 7) {
        return std::nullopt;
    }
    // With keepHead 6, "6222021234567890" gives "622202 **** **** 90". The stars are fixed, so
    // they do not show how many characters are hidden.
    return kit::format(kMaskFormat, kit::text::substringTo16(thin, keepHead),
                       kit::text::substringFrom16(thin, length - 2));
}

} // namespace

bool isNullOrEmpty(const kit::Value& value) {
    if (value.isNil()) {
        return true;
    }
    const std::string* text = value.text();
    if (!text) {
        return false;
    }
    return kit::text::trim(*text, kit::CharacterSet::whitespace()).empty();
}

std::string toUserId(std::string_view text) {
    const kit::Range range = kit::text::rangeOf(text, "@");
    XTLog::debugLog("rang:" + range.description());
    if (!range.found()) {
        return std::string(text);
    }
    // For "@home" the part before the "@" is empty and the whole text is returned, so only an
    // empty text gives an empty result.
    std::string user = kit::text::substringTo16(text, range.location);
    return user.empty() ? std::string(text) : user;
}

bool detail::nameContains(const std::string* name, std::string_view text) {
    return name && kit::text::contains(*name, text);
}

std::string toThinString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is sound in UTF-8: the three characters dropped are ASCII and cannot
    // occur inside a longer sequence.
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string toFormatePhone(std::string_view text) {
    const std::string thin = toThinString(text);
    if (kit::text::length16(thin) <= 3) {
        return thin;
    }
    const std::size_t headEnd = kit::text::byteOffset(thin, 3);
    // The early return leaves at least one character after the first three, so the space is always
    // followed by a group: "1381" gives "138 1".
    return thin.substr(0, headEnd) + " " + groupsOfFour(std::string_view(thin).substr(headEnd));
}

std::string toFormateCard(std::string_view text) {
    const std::string thin = toThinString(text);
    if (kit::text::length16(thin) <= 4) {
        return thin;
    }
    return groupsOfFour(thin);
}

std::optional<std::string> toSecurityCard(std::string_view text) {
    return masked(text, 6);
}

std::optional<std::string> toSecurityId(std::string_view text) {
    return masked(text, 3);
}

std::string toBankUserName(std::string_view text) {
    if (text.empty()) {
        return std::string(text);
    }
    // The whole first character, even one that takes two UTF-16 units.
    std::size_t cut = kit::text::byteOffset(text, 1);
    // A cut of 0 means one unit ended inside a pair, so both units are taken; otherwise the star
    // would stand before the unchanged name.
    if (cut == 0) {
        cut = kit::text::byteOffset(text, 2);
    }
    return "*" + std::string(text.substr(cut));
}

std::string toRMBString(std::string_view text) {
    // Dividing by 100.0 keeps the fen: "5" gives "0.05元".
    return kit::format("%.2f元", kit::Value(text).doubleValue() / 100.0);
}

std::optional<std::string> toDateString(std::string_view text) {
    if (kit::text::length16(text) <= 13) {
        return std::nullopt;
    }
    // Each position counts the separators already inserted.
    static constexpr struct {
        std::size_t index;
        const char* separator;
    } kInsertions[] = {{4, "-"}, {7, "-"}, {10, " "}, {13, ":"}, {16, ":"}};
    std::string out(text);
    // The order matters, as each index relies on the earlier insertions: "20240102030405" becomes
    // "2024-0102030405", then "2024-01-02030405", and ends as "2024-01-02 03:04:05". Characters
    // after the fourteenth stay at the end.
    for (const auto& insertion : kInsertions) {
        out = kit::text::replace16(out, kit::Range(insertion.index, 0), insertion.separator);
    }
    return out;
}

std::string toHasCardStatuString(std::string_view text) {
    if (text.empty()) {
        return kTransferFailed;
    }
    const auto parts = kit::text::componentsSeparatedBy(text, "|");
    if (parts.size() < 2) {
        return kTransferFailed;
    }
    // Parts after the second are ignored, so "00|00|x" also reads as succeeded.
    const std::string& first = parts[0];
    const std::string& second = parts[1];
    if (first == "00" && second == "00") {
        return kTransferSucceeded;
    }
    if (first == "00" && second == "ME") {
        return "已退款";
    }
    // "XK" decides whatever the second code is, while "00" needs "CS" beside it.
    if (first == "XK" || (first == "00" && second == "CS")) {
        return "处理中";
    }
    return kTransferFailed;
}

std::string toNoCardStatuString(std::string_view text) {
    // The whole text is compared, so "01" or "1 " falls through to the failure wording.
    if (text == "1") {
        return kTransferSucceeded;
    }
    if (text == "2") {
        return kTransferFailed;
    }
    if (text == "3") {
        return "转账处理中";
    }
    if (text == "4") {
        return "转账成功入账失败";
    }
    if (text == "5") {
        return "无此转账";
    }
    return kTransferFailed;
}

} // namespace pellak::Formatter
