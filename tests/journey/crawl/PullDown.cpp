// The lists pulled down: a list that refreshes shows its first page in place of what it showed.

#include "Crawl.h"

#include "kit/ui/RefreshTableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// The lists drawn that refresh when a finger pulls them down (their header shown), where a
// finger reaches their top, in drawing order.
std::vector<std::shared_ptr<kit::RefreshTableView>> Crawl::refreshingLists() {
    std::vector<std::shared_ptr<kit::RefreshTableView>> out;
    for (const auto& drawn : drawnViews()) {
        auto list = std::dynamic_pointer_cast<kit::RefreshTableView>(drawn.view);
        if (!list || list->headerHidden() || !list->scrollEnabled || drawn.visible.width() < 100 ||
            drawn.visible.height() < 100) {
            continue;
        }
        auto hit = hitViewAt({centre(drawn.visible).x, drawn.visible.y() + 30});
        if (hit && (hit == drawn.view || hit->isDescendantOf(drawn.view))) {
            out.push_back(list);
        }
    }
    return out;
}

// The rows the list draws now, from its top down.
std::vector<Crawl::ListRow> Crawl::rowsOf(const std::shared_ptr<kit::RefreshTableView>& list) {
    std::vector<ListRow> out;
    for (const auto& drawn : drawnViews()) {
        if (drawn.list == list.get() && isCell(*drawn.view) && !isEmptyArea(drawn.visible)) {
            out.push_back({firstWords(drawn.view, true), rowName(drawn.view),
                           drawn.view->convertRectTo(drawn.view->bounds(), list).y()});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ListRow& a, const ListRow& b) { return a.at < b.at; });
    return out;
}

// Each list of the screen that refreshes when pulled down is pulled down, from the screen as the
// road shows it, and checked (pullDown), unless one like it was.
void Crawl::pullLists(const Road& road, const Sight& here, std::optional<Sight>& current) {
    if (options_.serversFail || here.alert || here.keyboard || !here.page.empty()) {
        return;
    }
    for (std::size_t index = 0;; ++index) {
        if (!current || !backTo(here, *current)) {
            if (!reach(road)) {
                return;
            }
        }
        current.reset();
        const auto lists = refreshingLists();
        if (index >= lists.size()) {
            return;
        }
        // Lists alike (each club's activities, each group of the circle) stand for the rest: of
        // a kind of screen, the list drawn in one place is pulled once.
        const kit::Rect frame = lists[index]->convertRectTo(lists[index]->bounds(), nullptr);
        char place[64];
        std::snprintf(place, sizeof place, " %.0f,%.0f %.0fx%.0f", frame.x(), frame.y(), frame.width(),
                      frame.height());
        if (!listsPulled_.insert(here.screen + " " + lists[index]->className() + place).second) {
            current = here;
            continue;
        }
        pullDown(road, lists[index]);
    }
}

// Pulls the list down past its header's mark and lets go. A list that asks its servers then
// shows the first page they answer in place of what it showed: the rows drawn at its top are
// those drawn before, by their names (what they count, views or likes, may have moved on),
// and it grows by none; grown, it is read down to the row shown twice.
void Crawl::pullDown(const Road& road, const std::shared_ptr<kit::RefreshTableView>& list) {
    Road pulled = road;
    pulled.push_back(Tap{"pull", "down", 0});
    const auto rowsBefore = rowsOf(list);
    const double lengthBefore = list->contentSize().height;
    const std::size_t sentBefore = servers_.sent().size();
    const kit::Rect area = list->convertRectTo(list->bounds(), nullptr);
    dragFrom({area.x() + area.width() / 2, std::max(area.y(), 0.0) + 30}, 0,
             2.5 * kit::RefreshTableView::threshold);
    rest();
    const auto sent = servers_.sent();
    const bool asked = std::any_of(
        sent.begin() + static_cast<long>(std::min(sentBefore, sent.size())), sent.end(),
        [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
    if (!asked) {
        return; // a list refreshed from what the device holds, or not at all
    }
    ++pulls_;
    checkSentOnce(pulled, sent, sentBefore);
    const auto rowsAfter = rowsOf(list);
    std::printf("crawler %s: %s: %zu rows drawn, %.0f points long, before %zu rows, %.0f points\n",
                role_.c_str(), describe(pulled).c_str(), rowsAfter.size(), list->contentSize().height,
                rowsBefore.size(), lengthBefore);
    auto names = [](const std::vector<ListRow>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.name);
        }
        return out;
    };
    const double lengthAfter = list->contentSize().height;
    if (lengthAfter > lengthBefore + 0.5) {
        char grown[96];
        std::snprintf(grown, sizeof grown, "the list pulled down grows from %.0f to %.0f points",
                      lengthBefore, lengthAfter);
        const auto twice = rowShownTwice(list, lengthBefore);
        fail(pulled, std::string(grown) + (twice.empty() ? ": its first page is added to what it showed"
                                                         : ": \"" + twice + "\" is shown twice"));
        return;
    }
    const auto was = names(rowsBefore);
    const auto is = names(rowsAfter);
    if (is != was) {
        std::size_t at = 0;
        while (at < is.size() && at < was.size() && is[at] == was[at]) {
            ++at;
        }
        auto row = [](const std::vector<std::string>& rows, std::size_t at) {
            return at < rows.size() ? "\"" + rows[at] + "\"" : std::string("no row");
        };
        fail(pulled, "the list pulled down shows " + row(is, at) + " where it showed " + row(was, at) +
                         " (row " + std::to_string(at + 1) + " of those drawn)");
    }
}

// Reads the list down, a screenful at a time, no further than `length` points (where its first
// page ended before: further down it may load its next page); answers the words of the first
// row drawn in two places, or nothing.
std::string Crawl::rowShownTwice(const std::shared_ptr<kit::RefreshTableView>& list, double length) {
    std::map<std::string, std::set<long>> places;
    for (int screenful = 0; screenful < 16; ++screenful) {
        for (const auto& row : rowsOf(list)) {
            auto& where = places[row.words];
            where.insert(std::lround(row.at));
            if (where.size() > 1) {
                return row.words;
            }
        }
        const kit::Rect area = list->convertRectTo(list->bounds(), nullptr);
        const double shown = list->contentOffset().y + list->bounds().height();
        const double room = std::min(length + list->bounds().height(), list->contentSize().height) - shown;
        const double step = std::min(area.height() - 60, room);
        if (step < 1) {
            break;
        }
        dragFrom({area.x() + area.width() / 2, area.y() + area.height() - 20}, 0, -step);
        rest();
    }
    return {};
}

} // namespace pellak::testing::crawl
