// The kinds a mark tells (a notice of something found or lost): a row that marks its item of one
// kind opens a screen that marks it of the same kind, where that screen marks a kind at all, and no
// row marks its item of two kinds at once.

#include "Crawl.h"

#include <set>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// Whether the mark is shown among the texts and pictures: a picture by its name ("[name]"), a
// word as the whole of a text, a word ending in a colon at a text's start ("拾取时间:...").
bool markShown(std::string_view mark, const std::vector<std::string>& texts,
               const std::set<std::string>& pictures) {
    if (mark.size() > 2 && mark.front() == '[' && mark.back() == ']') {
        return pictures.contains(std::string(mark.substr(1, mark.size() - 2)));
    }
    for (const auto& text : texts) {
        if (text == mark || ((mark.ends_with(":") || mark.ends_with("：")) && text.starts_with(mark))) {
            return true;
        }
    }
    return false;
}

} // namespace

// The kinds the views drawn in the cell (or, without one, on the whole screen) mark, with the
// mark of each.
std::map<std::string, std::string> Crawl::kindsMarked(const std::shared_ptr<kit::View>& cell) {
    std::vector<std::string> texts;
    std::set<std::string> pictures;
    for (const auto& drawn : drawnViews()) {
        if (isEmptyArea(drawn.visible) || drawn.inBar ||
            (cell && drawn.cell != cell && !(drawn.cell && drawn.cell->isDescendantOf(cell)))) {
            continue;
        }
        if (auto picture = pictureOf(drawn.view); !picture.empty()) {
            pictures.insert(std::move(picture));
        }
    }
    for (const auto& drawn : drawnTexts()) {
        if (!isEmptyArea(drawn.frame) && (!cell || drawn.view->isDescendantOf(cell))) {
            texts.push_back(drawn.text);
        }
    }
    std::map<std::string, std::string> kinds;
    for (const auto& family : crawl::kKindMarks) {
        for (auto mark : family.marks) {
            if (markShown(mark, texts, pictures)) {
                kinds.try_emplace(std::string(family.kind), std::string(mark));
            }
        }
    }
    return kinds;
}

// The row marked its item of the kinds given (read before its tap); the screen it opened is shown.
void Crawl::checkKinds(const Road& road, const std::map<std::string, std::string>& row, const Sight& opened,
                       const std::string& what) {
    if (row.size() > 1) {
        fail(road, what + " marks its item " + row.begin()->first + " (" + row.begin()->second + ") and " +
                       std::next(row.begin())->first + " (" + std::next(row.begin())->second + ") at once");
        return;
    }
    if (row.empty()) {
        return;
    }
    const auto there = kindsMarked(nullptr);
    // A screen marking both kinds lists items of both (a list); one marking none leaves it out.
    if (there.size() == 1 && there.begin()->first != row.begin()->first) {
        fail(road, what + " marks its item " + row.begin()->first + " (" + row.begin()->second + "), and \"" +
                       opened.title + "\" it opens marks it " + there.begin()->first + " (" +
                       there.begin()->second + ")");
    }
}

} // namespace pellak::testing::crawl
