// The rows: a row (or a control inside it) opens its own item, rows a tab of the screen shows in
// place are walked as the screen's own, and a row moved to the left shows actions that work.

#include "Crawl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// A row's tap that opens a screen opens its own item: the screen shows one of the texts that
// tell the row from the others (its title, its content, its number), or a part of one. Beside
// a longer text, one under four characters is most often a name shared by all the items of one
// person (the poster of one is a commenter of the next): it tells the item only where the
// screen is titled by it (its bar's title, or a club's name drawn largest over the club). A
// control inside a row opens the row's item or its person, named by the row's name (`person`),
// which a person's page shows anywhere (one's own page, titled as such, names nobody).
void Crawl::checkItem(const Road& road, const std::vector<std::string>& item, const Sight& opened,
                      const std::string& what, const std::string& person) {
    std::vector<std::string> shown = opened.texts;
    shown.insert(shown.end(), opened.pageTexts.begin(), opened.pageTexts.end());
    shown.push_back(opened.title);
    std::set<std::string> heading(opened.heading.begin(), opened.heading.end());
    std::istringstream words(opened.title);
    for (std::string word; words >> word;) {
        heading.insert(word);
    }
    if (!person.empty() && person == options_.me && opened.title == crawl::kOwnPageTitle) {
        return;
    }
    const bool longer =
        std::any_of(item.begin(), item.end(), [](const std::string& text) { return characters(text) >= 4; });
    std::optional<std::string> wanted;
    for (const auto& text : item) {
        const bool brief = characters(text) < 4;
        if (!person.empty() && brief && text != person) {
            continue; // another name the row draws (the one a comment answers) is not its person
        }
        if (person.empty() && longer && brief) {
            if (heading.contains(text)) {
                return;
            }
            continue;
        }
        wanted = wanted.value_or(text);
        for (const auto& other : shown) {
            if (other.find(text) != std::string::npos ||
                (characters(other) >= 4 && text.find(other) != std::string::npos)) {
                return;
            }
        }
    }
    fail(road, what + " opens \"" + opened.title + "\", which shows nothing of the row's \"" +
                   wanted.value_or(item.front()) + "\"");
}

// An entry of a menu names where it leads, which may title itself otherwise: it is judged only
// when another entry of its list opens a screen alike (the same kind, the same title). Entries
// leading to screens alike are the items of a list (classmates, each opening their timetable),
// or one entry opens another's screen: each, the first too, shows its own item.
void Crawl::checkEntry(const Road& road, const std::vector<std::string>& item, Sight opened) {
    opened.picture.reset();
    auto& menu = entriesOpened_[describe(Road(road.begin(), road.end() - 1))];
    const auto [found, added] = menu.try_emplace(opened.signature, EntryOpened{road, item, opened});
    if (added || describe(found->second.road) == describe(road)) {
        return;
    }
    if (!found->second.checked) {
        found->second.checked = true;
        checkItem(found->second.road, found->second.item, found->second.opened);
    }
    checkItem(road, item, opened);
}

// The rows (and cells) drawn now, by their kind and words.
std::set<std::string> Crawl::rowsDrawn() {
    std::set<std::string> out;
    for (const auto& target : targetsDrawn()) {
        if (target.tap.kind == "row" || target.tap.kind == "cell") {
            out.insert(target.tap.kind + " " + target.tap.words);
        }
    }
    return out;
}

// Walks the rows a tab of the screen shows anew (the road ends with the tab's tap), each from
// the screen as the tab shows it, and pulls its lists down: what the screen shows then is
// checked and saved too. The tab's other controls are the screen's, walked already; a tab shown
// within a tab's rows is not walked again.
void Crawl::walkInPlace(const Road& road, const Sight& shown, const std::set<std::string>& rowsBefore) {
    checkShown(road, shown, " (" + road.back().words + ")");
    std::vector<Target> planned;
    std::map<std::string, std::size_t> kinds;
    for (auto& target : targetsDrawn()) {
        const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
        bool shownAnew = row && !rowsBefore.contains(target.tap.kind + " " + target.tap.words);
        // The pictures taking taps inside the rows shown anew too (the heads of a club's members):
        // a row's own buttons act on its item, which its tap opens.
        if (auto cell = target.tap.kind == "view" && !target.cellClass.empty() ? cellOf(target) : nullptr) {
            const std::string words = firstWords(cell, false);
            shownAnew = !rowsBefore.contains("row " + words) && !rowsBefore.contains("cell " + words);
        }
        if (shownAnew) {
            plan(road, shown, std::move(target), kinds, planned);
        } else if (!row) {
            // The steps the tab offers beside its rows are taken with the servers refusing.
            noteLasting(road, shown, target.tap, target.alike);
        }
    }
    std::printf("crawler %s: %s shows %zu rows to walk in place\n", role_.c_str(), describe(road).c_str(),
                planned.size());
    std::map<std::string, std::vector<std::string>> did;
    std::optional<Sight> current = shown;
    inPlace_ = true;
    if (tapAll(road, shown, planned, did, current)) {
        pullLists(road, shown, current);
    }
    inPlace_ = false;
}

// The buttons drawn across the row's band of the screen (a row's own controls, or the
// actions a swipe shows beside it).
std::vector<Target> Crawl::buttonsBeside(const kit::Rect& row) {
    std::vector<Target> out;
    for (auto& target : targetsDrawn()) {
        const double y = centre(target.frame).y;
        if (target.tap.kind == "button" && y >= row.y() && y < row.y() + row.height()) {
            out.push_back(std::move(target));
        }
    }
    return out;
}

// Each kind of row of the screen moved to the left once, as a person looks for what a row
// offers besides its tap: the actions it shows close on a tap beside them, and each of them
// but those whose words change data for good is taken, judged as a tap on the screen before.
void Crawl::trySwipes(const Road& road, const Sight& here, std::optional<Sight>& current) {
    if (options_.serversFail) {
        return;
    }
    auto asTheRoadShowsIt = [&] {
        if (!current || current->signature != here.signature ||
            differing(*current, here) > kSameScreenShare || current->pageTexts != here.pageTexts) {
            if (!reach(road)) {
                return false;
            }
            current = look();
        }
        return true;
    };
    if (!asTheRoadShowsIt()) {
        return;
    }
    std::vector<Tap> rows;
    std::set<std::string> kinds;
    for (const auto& target : targetsDrawn()) {
        if (target.tap.kind == "row" && !target.alike.empty() && kinds.insert(target.alike).second) {
            rows.push_back({"swipe", target.tap.words, target.tap.occurrence});
        }
    }
    for (const auto& swipe : rows) {
        if (!asTheRoadShowsIt()) {
            return;
        }
        auto row = findTarget(swipe);
        if (!row) {
            continue;
        }
        std::set<std::string> drawnBefore;
        for (const auto& button : buttonsBeside(row->frame)) {
            drawnBefore.insert(button.tap.words);
        }
        act(*row);
        rest();
        current.reset();
        // The row stays where it was (no page turned under the finger, nothing opened); its
        // words may read otherwise now that its actions show.
        bool stayed = false;
        for (const auto& target : targetsDrawn()) {
            stayed =
                stayed || (target.tap.kind == "row" && std::abs(target.frame.x() - row->frame.x()) < 0.5 &&
                           std::abs(target.frame.y() - row->frame.y()) < 0.5 &&
                           std::abs(target.frame.height() - row->frame.height()) < 0.5);
        }
        if (look(false).signature != here.signature || !stayed) {
            continue;
        }
        std::vector<Tap> actions;
        for (const auto& button : buttonsBeside(row->frame)) {
            if (!drawnBefore.contains(button.tap.words)) {
                actions.push_back(button.tap);
            }
        }
        if (actions.empty()) {
            current = look(); // a row without actions: the screen as it was, most likely
            continue;
        }
        ++taps_;
        Road swiped = road;
        swiped.push_back(swipe);
        std::string names;
        for (const auto& action : actions) {
            names += (names.empty() ? "" : ", ") + action.words;
        }
        std::printf("crawler %s: %s shows %s\n", role_.c_str(), describe(swiped).c_str(), names.c_str());
        // A tap on the row beside them closes them, and the screen is as it was.
        touch({row->frame.x() + 12, centre(row->frame).y});
        rest();
        Sight closed = look();
        if (!backTo(here, closed)) {
            fail(swiped, "a tap beside the row's actions leaves " + unlike(here, closed));
            saveTrap(swiped, here, closed);
            startAgain();
            continue;
        }
        current = closed;
        for (const auto& action : actions) {
            if (lasting(action.words)) {
                ++skipped_;
                noteLasting(swiped, here, action, "swipe " + swipe.words);
                continue;
            }
            if (!reach(road)) {
                return;
            }
            Sight before = look();
            auto again = findTarget(swipe);
            if (!again) {
                continue;
            }
            act(*again);
            rest();
            auto button = findTarget(action);
            if (!button) {
                fail(swiped, "moved again, the row no longer shows \"" + action.words + "\"");
                current.reset();
                continue;
            }
            outcome_ = "nothing";
            current = tryTap(swiped, before, *button);
        }
    }
}

} // namespace pellak::testing::crawl
