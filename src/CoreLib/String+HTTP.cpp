/*
 * Joins an action to a base address: the base is checked, cut in two where its query or fragment
 * begins, and rebuilt with the escaped action between the halves. The base must arrive already
 * escaped, while the action is escaped here.
 */
#include "CoreLib/String+HTTP.h"

#include "kit/foundation/Text.h"

#include <algorithm>
#include <cctype>

namespace pellak::HTTP {

namespace {

bool isHexDigit(char c) {
    // The cast is needed because isxdigit is undefined for the negative values a plain char may
    // hold.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Printable ASCII without the characters an address may never hold, and "%" only as an escape.
bool isValidAddress(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7f) {
            return false;
        }
        switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        case '%':
            // The length test comes first so that both digit reads stay in range; "a%2" is refused
            // by it.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> urlAction(std::string_view base, std::string_view action) {
    if (!isValidAddress(base)) {
        return std::nullopt;
    }
    // The path ends where the query or the fragment begins.
    const std::size_t pathEnd = std::min(base.find('?'), base.find('#'));
    const std::string_view head = base.substr(0, std::min(pathEnd, base.size()));
    const std::string_view tail = pathEnd < base.size() ? base.substr(pathEnd) : std::string_view();

    while (!action.empty() && action.front() == '/') {
        action.remove_prefix(1);
    }
    std::string out(head);
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    // "/" is in the list, so "user/info" stays two path segments; "?" and "#" are not.
    out += kit::text::addingURLComponentEscapes(action, "!$&'()*+,;=:@/");
    out.append(tail);
    return out;
}

} // namespace pellak::HTTP
