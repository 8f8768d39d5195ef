// The figures of a row: a price a row (or one of its panels) shows reads the same on the detail it
// opens, and so does a count: of comments the same, of views the same or one more, the detail's
// opening being a view itself.

#include "Crawl.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// A count written in words, by its kind: "浏览12次" and "12人浏览" count views, "3条评论" and
// "评论(3)" comments.
struct Count {
    std::string kind;
    long value = 0;
    std::string text;
};

std::vector<Count> countsIn(const std::vector<std::string>& texts) {
    static const std::vector<std::pair<std::string, std::regex>> forms = {
        {"views", std::regex(R"(浏览\s*([0-9]{1,9})\s*次)")},
        {"views", std::regex(R"(([0-9]{1,9})\s*人浏览)")},
        {"comments", std::regex(R"(([0-9]{1,9})\s*条评论)")},
        {"comments", std::regex(R"(评论\s*[(（]\s*([0-9]{1,9})\s*[)）])")},
    };
    std::vector<Count> out;
    for (const auto& text : texts) {
        for (const auto& [kind, form] : forms) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), form); it != std::sregex_iterator();
                 ++it) {
                out.push_back(Count{kind, std::stol((*it)[1]), it->str()});
            }
        }
    }
    return out;
}

// The plain numbers a row draws by themselves, beside their pictures (a post's likes and comments).
std::vector<long> plainNumbersIn(const std::vector<std::string>& texts) {
    static const std::regex plain(R"(^\s*([0-9]{1,9})\s*$)");
    std::vector<long> out;
    for (const auto& text : texts) {
        std::smatch match;
        if (std::regex_match(text, match, plain)) {
            out.push_back(std::stol(match[1]));
        }
    }
    return out;
}

// Whether a count of the kind on the detail reads as the row's: views the same or one more.
bool agrees(const std::string& kind, long row, long detail) {
    return kind == "views" ? detail == row || detail == row + 1 : detail == row;
}

} // namespace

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

void Crawl::checkFigures(const Road& road, const std::vector<std::string>& figures, const Sight& opened,
                         const std::string& what) {
    std::vector<std::string> shown = opened.texts;
    shown.insert(shown.end(), opened.pageTexts.begin(), opened.pageTexts.end());
    const auto there = pricesIn(shown);
    for (const auto& price : pricesIn(figures)) {
        if (std::find(there.begin(), there.end(), price) == there.end()) {
            fail(road, what + " reads " + price + ", and \"" + opened.title + "\" it opens reads " +
                           (there.empty() ? std::string("no price") : there.front()));
        }
    }
    // Each count the row words reads as one of its kind on the detail, where the detail draws that
    // kind at all (a detail may leave a figure out).
    const auto rowCounts = countsIn(figures);
    const auto detailCounts = countsIn(shown);
    auto ofKind = [&](const std::string& kind) {
        std::vector<Count> out;
        std::copy_if(detailCounts.begin(), detailCounts.end(), std::back_inserter(out),
                     [&](const Count& count) { return count.kind == kind; });
        return out;
    };
    for (const auto& count : rowCounts) {
        const auto same = ofKind(count.kind);
        if (!same.empty() && std::none_of(same.begin(), same.end(), [&](const Count& there) {
                return agrees(count.kind, count.value, there.value);
            })) {
            fail(road, what + " reads " + count.text + ", and \"" + opened.title + "\" it opens reads " +
                           same.front().text);
        }
    }
    // A row that draws its count of comments as a plain number beside a picture (a post's row, an
    // activity's) has the detail's count of comments among its plain numbers.
    const auto plain = plainNumbersIn(figures);
    const bool wordsComments = std::any_of(rowCounts.begin(), rowCounts.end(),
                                           [](const Count& count) { return count.kind == "comments"; });
    if (!wordsComments && !plain.empty()) {
        for (const auto& count : ofKind("comments")) {
            if (std::find(plain.begin(), plain.end(), count.value) == plain.end()) {
                std::string numbers;
                for (const long number : plain) {
                    numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
                }
                fail(road, what + " counts " + numbers + " beside its pictures, and \"" + opened.title +
                               "\" it opens reads " + count.text);
            }
        }
    }
}

} // namespace pellak::testing::crawl
