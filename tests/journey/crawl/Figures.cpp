// The figures of a row: a price a row (or one of its panels) shows reads the same on the detail it
// opens.

#include "Crawl.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// The prices written in the texts, as written ("￥35.00").
std::vector<std::string> Crawl::pricesIn(const std::vector<std::string>& texts) {
    static const std::regex price(R"((￥|¥)\s*[0-9]+(\.[0-9]+)?)");
    std::vector<std::string> out;
    for (const auto& text : texts) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), price); it != std::sregex_iterator();
             ++it) {
            std::string found = std::regex_replace(it->str(), std::regex(R"(\s+)"), "");
            if (std::find(out.begin(), out.end(), found) == out.end()) {
                out.push_back(std::move(found));
            }
        }
    }
    return out;
}

void Crawl::checkFigures(const Road& road, const std::vector<std::string>& prices, const Sight& opened,
                         const std::string& what) {
    std::vector<std::string> shown = opened.texts;
    shown.insert(shown.end(), opened.pageTexts.begin(), opened.pageTexts.end());
    const auto there = pricesIn(shown);
    for (const auto& price : prices) {
        if (std::find(there.begin(), there.end(), price) == there.end()) {
            fail(road, what + " reads " + price + ", and \"" + opened.title + "\" it opens reads " +
                           (there.empty() ? std::string("no price") : there.front()));
        }
    }
}

} // namespace pellak::testing::crawl
