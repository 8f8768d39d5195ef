/*
 * Runs three stateless matches through kit::Regex: a test of the whole text, a search for a range
 * and a search for the matched text. Only the last asks to ignore case, so the two searches can
 * differ on the same input.
 */
#include "CoreLib/RegularExpressionTool.h"

#include "kit/foundation/Regex.h"

namespace pellak {

bool RegularExpressionTool::regularByPredicate(std::string_view text, std::string_view regex) {
    return kit::Regex::wholeMatch(regex, text);
}

kit::Range RegularExpressionTool::regularByRangeOfString(std::string_view text, std::string_view regex) {
    return kit::Regex(regex).rangeOfFirstMatch(text);
}

std::optional<std::string> RegularExpressionTool::regularByRegularExpression(std::string_view text,
                                                                             std::string_view regex) {
    auto found = kit::Regex(regex, kit::Regex::CaseInsensitive).firstMatch(text);
    if (!found) {
        return std::nullopt;
    }
    return found->text();
}

} // namespace pellak
