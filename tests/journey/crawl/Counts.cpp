// The counts drawn as badges (on the home tiles, the rows, the user centre, the tabs): what a count
// counts, read, stays read. Nothing arrives on the walk by itself, so no count reads more than it
// read last, also once the app started anew and counted again from what it keeps. And a count falls
// only as its items are read: a tap opens one item at most, or the items a row marks unread (or, for
// a count not a row's, those the rows beside it no longer count), so no count falls by more than was
// opened since it was last read; one that does hides what remains. Nor does a count keep an item
// read: where opening an item had the device record something (what it keeps changed) and no count
// on the screen it was opened from fell, the app is started anew and that screen reached again: a
// count there reading less, counted from what the app keeps, kept an item the app knew was read (an
// item read from a page that does not tell the app, as a pushed item too, changes nothing kept).

#include "Crawl.h"

#include "kit/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// A count drawn as a badge: "7", or "99+" for a hundred and more.
std::optional<long> countIn(const std::string& text) {
    static const std::regex count(R"(^([0-9]{1,4})(\+?)$)");
    std::smatch match;
    if (!std::regex_match(text, match, count)) {
        return std::nullopt;
    }
    return std::stol(match[1]) + (match[2].length() > 0 ? 1 : 0);
}

double distance(const kit::Rect& frame, kit::Point point) {
    const double dx = std::max({frame.x() - point.x, 0.0, point.x - (frame.x() + frame.width())});
    const double dy = std::max({frame.y() - point.y, 0.0, point.y - (frame.y() + frame.height())});
    return std::hypot(dx, dy);
}

// The line of the store named in a mark of all the device keeps.
std::string storeLine(const std::string& held, const std::string& store) {
    std::istringstream lines(held);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(store + ":")) {
            return line;
        }
    }
    return {};
}

} // namespace

// The counts drawn now, each by the screen, the control it is drawn on (the tile, the row, the
// entry: the one under it, else the nearest beside it) and the tab: a small rounded label of its
// own colour with a count in it, or a tab's badge. A control drawn without one counts 0.
std::map<std::string, long> Crawl::countsDrawn(const std::string& screen) {
    std::map<std::string, long> out;
    const auto targets = targetsDrawn();
    auto keyOf = [&](const Target& target) { return screen + " › " + target.tap.name(); };
    for (const auto& target : targets) {
        if (target.tap.kind != "link" && target.tap.kind != "form") {
            out[keyOf(target)] = 0;
        }
    }
    for (const auto& drawn : drawnViews()) {
        const auto* label = dynamic_cast<const kit::Label*>(drawn.view.get());
        if (!label || isEmptyArea(drawn.visible) || drawn.visible.width() > 40 ||
            drawn.visible.height() > 30 || drawn.view->layer.cornerRadius <= 0) {
            continue;
        }
        const auto background = drawn.view->backgroundColor();
        const auto count = countIn(label->displayText());
        if (!background || background->alpha() <= 0.5 || !count) {
            continue;
        }
        const kit::Point at = centre(drawn.visible);
        const Target* under = nullptr;
        double nearest = std::numeric_limits<double>::max();
        for (const auto& target : targets) {
            const double away = distance(target.frame, at);
            // Of the controls under it, the smallest: the tile, not the list holding it.
            const bool closer = away < nearest - 0.5 || (away <= nearest + 0.5 && under &&
                                                         target.frame.width() * target.frame.height() <
                                                             under->frame.width() * under->frame.height());
            if (away <= 20 && closer) {
                under = &target;
                nearest = away;
            }
        }
        if (under) {
            out[keyOf(*under)] = *count;
        }
    }
    // The tabs' counts where the tab bar is drawn (a pushed screen hides it, and its counts).
    for (const auto& tab : tabBarDrawn() ? tabTitles() : std::vector<std::string>()) {
        out["the tab " + tab] = tabBadge(tab).value_or(0);
    }
    return out;
}

// Whether the screen, or the tabs, drew a count when last read.
bool Crawl::countsShown(const std::string& screen) const {
    for (const auto& [place, count] : counts_) {
        if (count > 0 && (place.starts_with(screen + " › ") || place.starts_with("the tab "))) {
            return true;
        }
    }
    return false;
}

// Each count drawn on the screen against what it read last: it may go down as the person reads,
// by what they read, never up.
void Crawl::checkCounts(const Road& road, const std::string& screen) {
    if (options_.serversFail) {
        return;
    }
    const auto drawn = countsDrawn(screen);
    // What the rows here tell was read since: a screen one row opens may show, and read, the items
    // of others too (every comment, whichever row of comments opened it). A count not a row's (a
    // tab's, a tile's) may fall by that much.
    auto ofARow = [](const std::string& place) {
        return place.find(" › row \"") != std::string::npos || place.find(" › cell \"") != std::string::npos;
    };
    long rowsRead = 0;
    for (const auto& [place, count] : drawn) {
        if (const auto last = counts_.find(place); last != counts_.end() && ofARow(place)) {
            rowsRead += std::max(0L, last->second - count);
        }
    }
    for (const auto& [place, count] : drawn) {
        const auto [last, first] = counts_.try_emplace(place, count);
        const long read = std::max(itemsOpened_ - openedWhenCounted_[place], ofARow(place) ? 0L : rowsRead);
        if (!first && count > last->second) {
            fail(road, "the count on " + place + " reads " + std::to_string(count) + ", up from " +
                           std::to_string(last->second) +
                           (countedAnew_ ? " before the app started anew and counted again from what it keeps"
                                         : " when last read"));
        } else if (!first && last->second - count > read) {
            fail(road, "the count on " + place + " reads " + std::to_string(count) + ", down from " +
                           std::to_string(last->second) + " though " + std::to_string(read) +
                           " of its items at most were opened since: it no longer shows what remains");
        }
        last->second = count;
        openedWhenCounted_[place] = itemsOpened_;
    }
    countedAnew_ = false;
}

// Back on the screen an item was opened from: where the device recorded something of it (its object
// store changed) and none of the counts drawn here fell, the app is started anew and the road
// walked again; a count reading less than before, counted from what the app keeps, kept the item
// read. True when the app was started anew (the walk finds its way back).
bool Crawl::checkReadCounted(const Road& road, const Road& from, const std::string& screen,
                             const std::string& heldBefore, const std::map<std::string, long>& countsBefore) {
    const std::string store = "the object store";
    if (options_.serversFail || storeLine(servers_.held(), store) == storeLine(heldBefore, store)) {
        return false;
    }
    const auto kept = countsDrawn(screen);
    for (const auto& [place, count] : kept) {
        if (const auto was = countsBefore.find(place); was != countsBefore.end() && count < was->second) {
            return false; // the read shows
        }
    }
    std::printf("crawler %s: %s: %s changed, the counts counted again\n", role_.c_str(),
                describe(road).c_str(), store.c_str());
    // Counted again, these are judged here against what they read now.
    for (const auto& [place, count] : kept) {
        counts_.erase(place);
    }
    startAgain();
    if (!reach(from)) {
        return true;
    }
    rest();
    for (const auto& [place, count] : countsDrawn(look(false).title)) {
        if (const auto was = kept.find(place); was != kept.end() && was->second > count) {
            fail(road, "the count on " + place + " reads " + std::to_string(was->second) +
                           " once the item is read, and " + std::to_string(count) +
                           " once the app counted again from what it keeps: it counts an item read");
        } else if (was != kept.end() && was->second < count) {
            fail(road, "the count on " + place + " reads " + std::to_string(count) + ", up from " +
                           std::to_string(was->second) +
                           " before the app started anew and counted again from what it keeps");
        }
        counts_[place] = count;
        openedWhenCounted_[place] = itemsOpened_;
    }
    return true;
}

} // namespace pellak::testing::crawl
