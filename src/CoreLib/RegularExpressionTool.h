#pragma once
// Regular-expression helpers over a text and an ICU pattern.

#include "kit/foundation/Range.h"

#include <optional>
#include <string>
#include <string_view>

namespace pellak {

class RegularExpressionTool {
public:
    // The whole text matches the pattern (false when it does not compile).
    static bool regularByPredicate(std::string_view text, std::string_view regex);
    // UTF-16 range of the first match, or a range at kit::Range::notFound.
    static kit::Range regularByRangeOfString(std::string_view text, std::string_view regex);
    // The text of the first match, the pattern ignoring case; nothing when there is no match or
    // the pattern does not compile.
    static std::optional<std::string> regularByRegularExpression(std::string_view text,
                                                                 std::string_view regex);
};

} // namespace pellak
