// The deletes: in each list of two rows or more where the walk met a delete (a row's swiped 删除, a
// delete button in a row, the option a row's control offers), one taken at the walk's end with the
// servers answering. The row deleted goes from the screen and from what the servers serve for the
// list, read again as the app read them from its start; the other rows stay in both. A delete the
// device does alone (a conversation's) was done by the steps refused already, and is gone.

#include "Crawl.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// The rows of the list drawn now (every list when none is named), each with the texts it draws
// that no other row of its list draws: what tells it apart.
std::vector<std::pair<std::shared_ptr<kit::View>, std::vector<std::string>>>
rowsApart(const kit::View* list) {
    std::vector<std::pair<std::shared_ptr<kit::View>, const kit::View*>> cells;
    for (const auto& drawn : drawnViews()) {
        if (drawn.view == drawn.cell && drawn.list && (!list || drawn.list == list) &&
            !isEmptyArea(drawn.visible)) {
            cells.emplace_back(drawn.view, drawn.list);
        }
    }
    std::map<const kit::View*, std::map<std::string, int>> drawnBy; // by list, each text's rows
    std::vector<std::vector<std::string>> texts;
    for (const auto& [cell, inList] : cells) {
        auto all = allTexts(cell);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        for (const auto& text : all) {
            ++drawnBy[inList][text];
        }
        texts.push_back(std::move(all));
    }
    // Times and counts are drawn alike by other records, as parts of their texts.
    static const std::regex figures(R"(^[\s0-9:.,/%+-]*$)");
    std::vector<std::pair<std::shared_ptr<kit::View>, std::vector<std::string>>> out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::vector<std::string> own;
        for (const auto& text : texts[i]) {
            if (drawnBy[cells[i].second][text] == 1 && characters(text) >= 2 &&
                !std::regex_match(text, figures)) {
                own.push_back(text);
            }
        }
        out.emplace_back(cells[i].first, std::move(own));
    }
    return out;
}

// Whether a row drawn now holds every one of the texts.
bool drawnTogether(const std::vector<std::string>& own) {
    for (const auto& drawn : drawnViews()) {
        if (drawn.view != drawn.cell || isEmptyArea(drawn.visible)) {
            continue;
        }
        const auto all = allTexts(drawn.view);
        if (std::all_of(own.begin(), own.end(), [&](const std::string& text) {
                return std::find(all.begin(), all.end(), text) != all.end();
            })) {
            return true;
        }
    }
    return false;
}

std::string quoted(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) {
        out += (out.empty() ? "\"" : " \"") + text + "\"";
    }
    return out;
}

// How many times the servers' replies hold the text.
std::size_t timesServed(const std::string& text, const std::string& served) {
    std::size_t times = 0;
    for (auto at = served.find(text); at != std::string::npos; at = served.find(text, at + text.size())) {
        ++times;
    }
    return times;
}

} // namespace

// Takes one delete in each list of two rows or more the walk met one in, deepest first, as the
// steps refused were taken: a row deleted further down a road leaves the roads above it whole.
void Crawl::takeDeletes() {
    std::set<std::string> lists;
    for (const auto& step : refusedSteps_) {
        const std::string& words = step.option.empty() ? step.tap.words : step.option;
        if (words.find("删除") != std::string::npos) {
            takeDelete(step, lists);
        }
    }
}

void Crawl::takeDelete(const RefusedStep& step, std::set<std::string>& lists) {
    Road next = step.road;
    next.push_back(step.tap);
    lastRoad_ = next;
    servers_.refuse(Refusing::No);
    // The app started anew, so that the reads the list is made of are all sent on the road to it,
    // those at the start included (a list the app keeps on the device from what it read there).
    const std::size_t sentFirst = servers_.sent().size();
    startAgain();
    // The road to the step; a row moved to the left is moved once found: a step refused may have
    // taken it away where nothing refuses it (on the device alone).
    const bool swiped = !step.road.empty() && step.road.back().kind == "swipe";
    if (!reach(swiped ? Road(step.road.begin(), step.road.end() - 1) : step.road)) {
        return;
    }
    const std::size_t reached = servers_.sent().size();
    // The row the step deletes: the row to move to the left, or the row holding the step's control.
    const auto row = findTarget(swiped ? step.road.back() : step.tap);
    if (!row) {
        std::printf("crawler %s: %s is no longer drawn for its delete\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    const auto cell = cellOf(*row);
    if (!cell || !row->list) {
        return; // not a row's delete: a detail's, which takes what it shows away with it
    }
    const Sight before = look(false);
    // The rows of the list of the row's kind: a row alone of its kind (a detail's own, whose delete
    // takes the detail away) is no list's.
    std::vector<std::string> gone;
    std::vector<std::vector<std::string>> staying;
    std::size_t alike = 0;
    for (const auto& [shown, own] : rowsApart(row->list)) {
        if (shown->className() != cell->className()) {
            continue;
        }
        ++alike;
        if (shown == cell) {
            gone = own;
        } else if (!own.empty()) {
            staying.push_back(own);
        }
    }
    if (alike < 2) {
        std::printf("crawler %s: %s deletes the one row of its kind in its list; not taken\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    if (!lists.insert(before.signature + "\n" + row->cellClass).second) {
        return;
    }
    if (gone.empty()) {
        std::printf("crawler %s: %s deletes a row drawn like another; not taken\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    // What the servers serve for the list before: the reads the app sent reaching it, asked again.
    const std::string servedBefore = servers_.served(sentFirst, reached);
    if (swiped) {
        act(*row);
        rest();
    }
    const auto target = findTarget(step.tap);
    if (!target) {
        std::printf("crawler %s: %s is no longer offered for its delete\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    const std::string kept = servers_.kept();
    const std::size_t sentBefore = servers_.sent().size();
    const std::size_t laidOver = overlaysShown();
    std::set<std::string> drawnBefore;
    for (const auto& shown : targetsDrawn()) {
        drawnBefore.insert(placeOf(shown));
    }
    ++taps_;
    act(*target);
    rest();
    if (!step.option.empty()) {
        next.push_back(Tap{"option", step.option, 0});
        const auto alert = visibleAlert();
        if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), step.option) ==
                          alert->buttonTitles.end()) {
            std::printf("crawler %s: %s is no longer offered for its delete\n", role_.c_str(),
                        describe(next).c_str());
            return;
        }
        tapAlertButton(step.option);
        rest();
    }
    // Asked to confirm before anything is sent, by an overlay of the app's own or an alert: confirmed.
    if (!visibleAlert() && servers_.sent().size() == sentBefore && overlaysShown() > laidOver) {
        for (const auto& shown : targetsDrawn()) {
            if (shown.tap.kind == "button" && (shown.tap.words == "确认" || shown.tap.words == "确定") &&
                !drawnBefore.contains(placeOf(shown))) {
                next.push_back(shown.tap);
                act(shown);
                rest();
                break;
            }
        }
    }
    if (const auto alert = visibleAlert(); alert && alert->buttonTitles.size() > 1) {
        for (const auto& title : alert->buttonTitles) {
            if (!closesAlert(title)) {
                next.push_back(Tap{"option", title, 0});
                tapAlertButton(title);
                rest();
                break;
            }
        }
    }
    rest();
    lastRoad_ = next;
    const auto sent = servers_.sent();
    checkSentOnce(next, sent, sentBefore);
    const Sight after = look(false);
    std::printf("crawler %s: %s deleted %s\n", role_.c_str(), describe(next).c_str(), quoted(gone).c_str());
    // On the screen: that row gone, the others there.
    if (after.signature != before.signature) {
        fail(next, "deleting a row of \"" + before.title + "\" leaves \"" + after.title + "\" shown");
        return;
    }
    if (drawnTogether(gone)) {
        fail(next, "the row deleted, " + quoted(gone) + ", is still drawn");
    }
    for (const auto& own : staying) {
        if (!drawnTogether(own)) {
            fail(next, "deleting another row, the row " + quoted(own) + " is no longer drawn");
        }
    }
    // In the servers: that record gone from what they serve for the list, the others served.
    const bool told = std::any_of(
        sent.begin() + static_cast<long>(std::min(sentBefore, sent.size())), sent.end(),
        [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
    if (!told) {
        std::printf("crawler %s: %s was done on the device alone\n", role_.c_str(), describe(next).c_str());
        return;
    }
    if (servers_.kept() == kept) {
        fail(next, "the servers keep what they kept once the row is deleted");
    }
    // A text the row deleted draws may be another record's too (a post written twice): it is served
    // fewer times; the others' are served still.
    std::vector<std::string> goneServed;
    for (const auto& text : gone) {
        if (timesServed(text, servedBefore) > 0) {
            goneServed.push_back(text);
        }
    }
    if (goneServed.empty()) {
        std::printf("crawler %s: %s deletes a row the list's reads do not name\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    const std::string servedAfter = servers_.served(sentFirst, reached);
    if (std::all_of(goneServed.begin(), goneServed.end(), [&](const std::string& text) {
            return timesServed(text, servedAfter) >= timesServed(text, servedBefore);
        })) {
        fail(next, "the servers still serve the row deleted, " + quoted(goneServed));
    }
    for (const auto& own : staying) {
        for (const auto& text : own) {
            if (timesServed(text, servedAfter) == 0 && timesServed(text, servedBefore) > 0) {
                fail(next, "deleting another row, the servers no longer serve the row " + quoted(own));
                break;
            }
        }
    }
}

} // namespace pellak::testing::crawl
