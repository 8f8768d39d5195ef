// The lists scrolled to their ends: each list met is turned by the wheel, as the desktop window
// delivers it, down to its end; no row is drawn twice, and each record the servers answered for it
// is drawn.

#include "Crawl.h"

#include "kit/foundation/Json.h"
#include "kit/host/Input.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/Screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// Whether what is drawn at the point is the list or inside it: the wheel turned there turns it.
bool over(kit::Point point, const std::shared_ptr<kit::View>& list) {
    auto hit = hitViewAt(point);
    return hit && (hit == list || hit->isDescendantOf(list));
}

// The wheel's gestures turned at most to take a list to its end, each of this many notches this
// many seconds apart (a quick spin, as a person reading on turns it).
constexpr int kGesturesToTheEnd = 40;
constexpr int kNotches = 12;
constexpr double kNotchGap = 0.03;
// Notches turned up at the top, this far apart: a spin that refreshes the list.
constexpr int kRefreshNotches = 10;
constexpr double kRefreshGap = 0.08;

// Turns the wheel at the point, `notches` times `gap` seconds apart, `step` points a notch (up
// when below zero), each answered before the next; then holds it still until its gesture is over
// and the app has settled.
void turnWheel(kit::host::Input& input, kit::Point at, int notches, double gap, double step) {
    for (int i = 0; i < notches; ++i) {
        input.wheel(at, 0, step);
        settle(0);
        advance(gap);
        settle(0);
    }
    advance(kit::host::Input::wheelQuietSeconds);
    rest();
}

// Whether the text holds a character of the Chinese scripts: what a person reads of a record.
bool holdsHan(const std::string& text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xE4 && lead <= 0xE9) {
            return true;
        }
    }
    return false;
}

// The texts of a record a row may draw: its own and those of the records inside it (its author),
// of two characters or more in the Chinese scripts, short enough to stand on a row whole.
void recordTexts(const kit::Value& value, std::set<std::string>& out, int depth) {
    if (const auto text = value.text()) {
        if (holdsHan(*text) && characters(*text) >= 2 && characters(*text) <= 40 &&
            text->find("://") == std::string::npos) {
            out.insert(*text);
        }
    } else if (auto dictionary = value.dictionary(); dictionary && depth < 3) {
        for (const auto& [key, inner] : *dictionary) {
            if (!inner.isArray()) {
                recordTexts(inner, out, depth + 1);
            }
        }
    }
}

// A list of records in a reply: where it lies, and its records' texts.
struct Records {
    std::string path;
    std::vector<std::set<std::string>> texts;
};

// The arrays of records (dictionaries) in the reply, the outermost ones, each by its path.
void recordArrays(const kit::Value& value, const std::string& path, std::vector<Records>& out, int depth) {
    if (depth > 8) {
        return;
    }
    if (auto array = value.array()) {
        Records records{path, {}};
        for (const auto& element : *array) {
            if (element.isDictionary()) {
                records.texts.emplace_back();
                recordTexts(element, records.texts.back(), 0);
            }
        }
        if (!records.texts.empty()) {
            out.push_back(std::move(records));
        }
    } else if (auto dictionary = value.dictionary()) {
        for (const auto& [key, inner] : *dictionary) {
            recordArrays(inner, path + "/" + std::string(key), out, depth + 1);
        }
    }
}

// How many of the record's texts the row's words hold.
std::size_t heldOf(const std::set<std::string>& record, const std::string& words) {
    return static_cast<std::size_t>(std::count_if(record.begin(), record.end(), [&](const std::string& text) {
        return words.find(text) != std::string::npos;
    }));
}

} // namespace

// Each list of the screen is scrolled to its end once, from the screen as the road shows it, unless
// one like it was (scrollToEnd).
void Crawl::scrollLists(const Road& road, const Sight& here, std::optional<Sight>& current) {
    if (options_.serversFail || here.alert || here.keyboard || !here.page.empty()) {
        return;
    }
    auto listsDrawn = [] {
        std::vector<std::shared_ptr<kit::RefreshTableView>> out;
        for (const auto& drawn : drawnViews()) {
            auto list = std::dynamic_pointer_cast<kit::RefreshTableView>(drawn.view);
            if (list && list->scrollEnabled && drawn.visible.width() >= 100 &&
                drawn.visible.height() >= 100 && over(centre(drawn.visible), list)) {
                out.push_back(list);
            }
        }
        return out;
    };
    for (std::size_t index = 0;; ++index) {
        if (!current || !backTo(here, *current)) {
            if (!reach(road)) {
                return;
            }
        }
        current.reset();
        auto lists = listsDrawn();
        if (index >= lists.size()) {
            return;
        }
        // Lists alike (each club's activities) stand for the rest: of a kind of screen, the list
        // drawn in one place is scrolled once.
        const kit::Rect frame = lists[index]->convertRectTo(lists[index]->bounds(), nullptr);
        char place[64];
        std::snprintf(place, sizeof place, " %.0f,%.0f %.0fx%.0f", frame.x(), frame.y(), frame.width(),
                      frame.height());
        if (!listsScrolled_.insert(here.screen + " " + lists[index]->className() + place).second) {
            current = here;
            continue;
        }
        // Reached anew, so that what it was answered lies among the requests sent since the road's
        // last tap.
        if (!reach(road)) {
            return;
        }
        lists = listsDrawn();
        if (index < lists.size()) {
            scrollToEnd(road, lists[index], here.root, sentAtLastTap_);
        }
    }
}

// Turns the wheel over the list, a quick spin at a time, until it shows its end: its footer says
// so, or a spin moves it no further, asks the servers nothing and adds no row. A list on a tab's
// own screen, which stays between roads, is first refreshed by a spin up at its top. Then no row
// is drawn in two places unless the servers answered as many records alike, and each record the
// servers answered for the list is drawn: the records of the replies read while the list was
// reached and scrolled, of each array in them that holds a record of a row drawn.
void Crawl::scrollToEnd(const Road& road, const std::shared_ptr<kit::RefreshTableView>& list, bool root,
                        std::size_t sentFrom) {
    const auto started = std::chrono::steady_clock::now();
    Road scrolled = road;
    scrolled.push_back(Tap{"wheel", "the list wheeled to its end", 0});
    kit::host::Input input;
    auto wheelAt = [&] {
        const kit::Rect area = list->convertRectTo(list->bounds(), nullptr);
        const kit::Rect screen = kit::Screen::main().bounds();
        const double top = std::max(area.y(), 0.0);
        const double bottom = std::min(area.y() + area.height(), screen.height());
        return kit::Point{area.x() + area.width() / 2, (top + bottom) / 2};
    };
    if (root && !list->headerHidden()) {
        const std::size_t before = servers_.sent().size();
        const double above = list->contentOffset().y + list->contentInset().top;
        const int notches =
            kRefreshNotches + static_cast<int>(std::ceil(std::max(above, 0.0) / kit::host::Input::wheelStep));
        turnWheel(input, wheelAt(), notches, kRefreshGap, -kit::host::Input::wheelStep);
        if (servers_.sent().size() != before) {
            sentFrom = before;
        }
    }
    std::map<long, std::string> rows; // the words of each row drawn, by its place in the list
    auto readRows = [&] {
        for (const auto& row : rowsOf(list)) {
            rows[std::lround(row.at)] = row.words;
        }
    };
    int spins = 0;
    bool end = false;
    for (; spins < kGesturesToTheEnd && !end; ++spins) {
        readRows();
        const double offset = list->contentOffset().y;
        const double length = list->contentSize().height;
        const std::size_t sent = servers_.sent().size();
        turnWheel(input, wheelAt(), kNotches, kNotchGap, kit::host::Input::wheelStep);
        const bool still = std::abs(list->contentOffset().y - offset) < 1 &&
                           std::abs(list->contentSize().height - length) < 0.5 &&
                           servers_.sent().size() == sent;
        end = still || (list->isNoMoreData() && std::abs(list->contentOffset().y - offset) < 1);
        if (!over(wheelAt(), list)) {
            fail(scrolled, "turning the wheel over the list left its screen");
            return;
        }
    }
    readRows();
    const auto sent = servers_.sent();
    const auto answers = servers_.answered(sent.size() - std::min(sentFrom, sent.size()));
    if (!end) {
        fail(scrolled, "the wheel did not take the list to its end in " + std::to_string(kGesturesToTheEnd) +
                           " spins (" + std::to_string(rows.size()) + " rows drawn, footer \"" +
                           list->footerText() + "\")");
        return;
    }
    // At its end, a footer that still offers more has had its next page taken by the wheel: it
    // says there is no more, or it is hidden.
    if (!list->footerHidden() && !list->isNoMoreData()) {
        fail(scrolled, "at the end of the list the wheel took no next page: its footer reads \"" +
                           list->footerText() + "\"");
    }

    // The records answered, by the route and the place in the reply they lie at; a request sent
    // again the same (a page loaded twice) counts once, as last answered.
    std::map<std::string, std::string> latest;
    std::vector<std::string> requests; // in the order first sent
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const std::string& request = sent[sent.size() - answers.size() + i];
        if (dataServer(request.substr(0, request.find(' ')))) {
            const std::string key = request + "\n" + answers[i].first;
            if (!latest.contains(key)) {
                requests.push_back(key);
            }
            latest[key] = answers[i].second;
        }
    }
    std::map<std::string, std::vector<std::vector<std::set<std::string>>>> answered;
    for (const auto& key : requests) {
        std::vector<Records> arrays;
        recordArrays(kit::json::parse(latest[key]), "", arrays, 0);
        for (auto& array : arrays) {
            answered[key.substr(0, key.find('\n')) + " " + array.path].push_back(std::move(array.texts));
        }
    }
    // The list's records: those of the places where a row drawn holds a text of a record that no
    // other record of its array has (its title, not the kind it shares with others).
    struct Served {
        std::set<std::string> texts;
        std::set<std::string> own; // those no other record of its array has
        std::string place;
    };
    std::vector<Served> records;
    for (const auto& [place, arrays] : answered) {
        std::vector<Served> served;
        for (const auto& array : arrays) {
            std::map<std::string, int> times;
            for (const auto& record : array) {
                for (const auto& text : record) {
                    ++times[text];
                }
            }
            for (const auto& record : array) {
                Served one{record, {}, place};
                std::copy_if(record.begin(), record.end(), std::inserter(one.own, one.own.end()),
                             [&](const std::string& text) { return times[text] == 1; });
                if (!record.empty()) {
                    served.push_back(std::move(one));
                }
            }
        }
        const bool ofTheList = std::any_of(served.begin(), served.end(), [&](const Served& record) {
            return std::any_of(record.own.begin(), record.own.end(), [&](const std::string& text) {
                return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                    return row.second.find(text) != std::string::npos;
                });
            });
        });
        if (ofTheList) {
            records.insert(records.end(), served.begin(), served.end());
        }
    }
    std::printf("crawler %s: %s: %zu rows drawn in %d spins, %zu records served, footer \"%s\", %.1f s\n",
                role_.c_str(), describe(scrolled).c_str(), rows.size(), spins, records.size(),
                list->footerText().c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    // Each row's records: those of which it draws the most texts.
    std::map<std::string, std::set<std::size_t>> recordsOf;
    std::map<std::string, std::set<long>> places;
    for (const auto& [at, words] : rows) {
        places[words].insert(at);
        std::size_t most = 0;
        std::set<std::size_t> best;
        for (std::size_t r = 0; r < records.size(); ++r) {
            const std::size_t held = heldOf(records[r].texts, words);
            if (held > most) {
                most = held;
                best.clear();
            }
            if (held == most && held > 0) {
                best.insert(r);
            }
        }
        recordsOf[words] = std::move(best);
    }
    for (const auto& [words, at] : places) {
        if (at.size() > recordsOf[words].size() && at.size() > 1) {
            fail(scrolled, "\"" + words + "\" is shown twice in the list scrolled to its end (" +
                               std::to_string(at.size()) + " rows, " +
                               std::to_string(recordsOf[words].size()) + " records served)");
        }
    }
    // A record is drawn where a row holds a text no other record of its array has, or, alike in
    // all it has, where it is one of a row's records.
    std::set<std::size_t> drawn;
    for (const auto& [words, best] : recordsOf) {
        drawn.insert(best.begin(), best.end());
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto& own = records[r].own;
        if (std::any_of(own.begin(), own.end(), [&](const std::string& text) {
                return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                    return row.second.find(text) != std::string::npos;
                });
            })) {
            drawn.insert(r);
        }
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!drawn.contains(r)) {
            fail(scrolled, "a record served is missing from the list scrolled to its end: \"" +
                               *(records[r].own.empty() ? records[r].texts : records[r].own).begin() +
                               "\" of " + records[r].place + " (" + std::to_string(records.size()) +
                               " served, " + std::to_string(rows.size()) + " rows drawn)");
            break;
        }
    }
}

} // namespace pellak::testing::crawl
