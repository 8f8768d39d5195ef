// Moving about: a road walked again from its tab, and the ways back from what a tap opened, checked.

#include "Crawl.h"

#include "kit/ui/EscapeKey.h"
#include "kit/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

bool Crawl::atRoot() {
    return !visibleAlert() && tabBarDrawn() && !backIsDrawn() && !ownBackDrawn();
}

// Back on a tab's own screen: by the ways back drawn, else with the app started anew.
void Crawl::toRoot() {
    for (int i = 0; i < 12; ++i) {
        if (atRoot() && !kit::Keyboard::shared().isVisible()) {
            return;
        }
        if (auto alert = visibleAlert()) {
            // What the last step left over the screen (a refusal's alert) goes by Escape first.
            if (!escapeAlert(lastRoad_, *alert)) {
                closeAlert(*alert);
            }
        } else if (backIsDrawn()) {
            tapBack();
        } else if (ownBackDrawn()) {
            tapImage(kBackArrow);
        } else if (auto back = page::backLink()) {
            page::tap(*back);
        } else if (auto close = closeItem()) {
            touch(close->point);
        } else if (!press(Key::Escape)) {
            break;
        }
        rest();
    }
    startAnew_();
    countedAnew_ = true;
}

// Walks the road from a tab's screen; false when a tap of it is no longer drawn. Keeps the
// screens passed on the way.
bool Crawl::reach(const Road& road) {
    toRoot();
    passed_.clear();
    for (std::size_t i = 0; i < road.size(); ++i) {
        if (i + 1 == road.size()) {
            sentAtLastTap_ = servers_.sent().size();
        }
        if (i == 0) {
            if (!tapTab(road[0].words)) {
                return false;
            }
            // A tab's own screen with tabs of its own stays between roads, keeping the tab and
            // the place last shown: it is started anew when it no longer shows what it showed
            // when its roads were found, so that each is walked from the screen as found.
            if (auto found = rootsFound_.find(road[0].words); found != rootsFound_.end()) {
                rest();
                if (!backTo(found->second, look())) {
                    startAgain();
                    if (!tapTab(road[0].words)) {
                        return false;
                    }
                    rest();
                    found->second = look();
                }
            }
            // A pass over each tab's screen met with the app started anew: the counts drawn on it
            // and on the tabs, counted again from what the app keeps.
            if (countedAnew_) {
                rest();
                checkCounts(Road{road[0]}, look(false).title);
            }
        } else if (road[i].kind == "scroll") {
            if (!scrollDown()) {
                fail(road, "walked again, the screen no longer scrolls down");
                return false;
            }
            rest();
            continue; // the same screen, further down
        } else if (road[i].kind == "option") {
            auto alert = visibleAlert();
            if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), road[i].words) ==
                              alert->buttonTitles.end()) {
                fail(road, "walked again, the option \"" + road[i].words + "\" is no longer offered");
                return false;
            }
            tapAlertButton(road[i].words);
        } else {
            auto target = findTarget(road[i]);
            if (!target) {
                // Further down, what is drawn may have moved on (a list that loaded more).
                const bool scrolled = std::any_of(road.begin(), road.begin() + static_cast<long>(i),
                                                  [](const Tap& tap) { return tap.kind == "scroll"; });
                if (scrolled) {
                    std::printf(
                        "crawler %s: walked again, %s is no longer drawn\n", role_.c_str(),
                        describe(Road(road.begin(), road.begin() + static_cast<long>(i) + 1)).c_str());
                } else {
                    fail(road, "walked again, \"" + road[i].name() + "\" is no longer drawn");
                }
                return false;
            }
            act(*target);
        }
        rest();
        passed_.push_back(look(false).signature);
    }
    return true;
}

// Whether the screen is one the road passed before the screen it leads to.
bool Crawl::passedBefore(const std::string& signature) const {
    return !passed_.empty() && std::find(passed_.begin(), passed_.end() - 1, signature) != passed_.end() - 1;
}

// A trap found: the walk goes on in an app started anew, so that what the trap left behind
// shows on no other road.
void Crawl::startAgain() {
    startAnew_();
    countedAnew_ = true;
    passed_.clear();
}

// The button that closes an alert leaving everything as it was.
bool Crawl::closesAlert(const std::string& title) {
    for (const char* word : kClosingWords) {
        if (title == word) {
            return true;
        }
    }
    return false;
}

// Escape closes the alert or sheet on top where it offers a choice (a lone button is no way out,
// and keeps the key): tried before its own way out is tapped. Answers whether it went (or another
// took its place); a road's alert that stays is a fault of that road.
bool Crawl::escapeAlert(const Road& road, const VisibleAlert& alert) {
    press(Key::Escape);
    rest();
    const auto still = visibleAlert();
    if (!still || still->kind != alert.kind || still->title != alert.title ||
        still->message != alert.message || still->buttonTitles != alert.buttonTitles) {
        return true;
    }
    if (alert.buttonTitles.size() > 1) {
        const std::string title = alert.title.value_or(alert.message.value_or(alert.buttonTitles.front()));
        fail(road, "Escape does not close \"" + alert.kind + " " + title + "\"");
    }
    return false;
}

void Crawl::closeAlert(const VisibleAlert& alert) {
    for (const char* word : kClosingWords) {
        if (std::find(alert.buttonTitles.begin(), alert.buttonTitles.end(), word) !=
            alert.buttonTitles.end()) {
            tapAlertButton(word);
            return;
        }
    }
    for (const auto& title : alert.buttonTitles) {
        if (!lasting(title) && (alert.buttonTitles.size() == 1 || title != "确定")) {
            tapAlertButton(title);
            return;
        }
    }
    press(Key::Escape);
}

// Whether the screen before was a chooser laid over a tab's own screen (covering its tab bar)
// and the person is back on that screen: a chooser goes once an option is chosen, as a sheet
// does.
bool Crawl::closedOnChoosing(const Sight& before, const Sight& now) {
    return !before.root && now.root && !before.alert && now.signature == before.signature + " |tab";
}

// The screen as it stands with the keyboard down.
Sight Crawl::withoutKeyboard(Sight sight) {
    if (sight.keyboard) {
        sight.keyboard = false;
        sight.signature.erase(sight.signature.find(" |keyboard"), std::string(" |keyboard").size());
    }
    return sight;
}

// Whether the screen is the one before, as drawn (and its page, as it reads).
bool Crawl::backTo(const Sight& before, const Sight& now, double* share) {
    const bool alike = now.signature == before.signature && now.pageTexts == before.pageTexts;
    if (!alike && !share) {
        return false;
    }
    const double found = differing(before, now);
    if (share) {
        *share = found;
    }
    return alike && found <= kSameScreenShare;
}

// The same, and the very screens stacked before (one run of the app: started anew, the app
// makes its screens anew).
bool Crawl::backToSame(const Sight& before, const Sight& now) {
    return backTo(before, now) && now.stacked == before.stacked;
}

void Crawl::saveTrap(const Road& road, const Sight& before, const Sight& now) {
    const std::string name = fileName("trap " + describe(road));
    for (const auto& [suffix, sight] : {std::pair{" before", &before}, std::pair{" after", &now}}) {
        if (sight->picture) {
            saveQuickPng(*sight->picture, folder_ / (name + suffix + ".png"));
        }
    }
    // What differs, in red over the screen before.
    if (before.picture && now.picture && before.picture->pixels().size() == now.picture->pixels().size()) {
        auto pixels = before.picture->pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] != now.picture->pixels()[i]) {
                pixels[i] = 0xFFFF0000;
            }
        }
        auto marked = kit::Image::fromPixels(before.picture->pixelWidth(), before.picture->pixelHeight(),
                                             std::move(pixels), before.picture->scale());
        saveQuickPng(*marked, folder_ / (name + " differs.png"));
    }
}

std::string Crawl::unlike(const Sight& before, const Sight& now) {
    double share = 0;
    backTo(before, now, &share);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", share * 100);
    if (now.signature != before.signature) {
        return "\"" + now.title + "\" shows instead";
    }
    if (now.stacked.size() != before.stacked.size()) {
        return "\"" + now.title + "\" shows " + std::to_string(now.stacked.size()) +
               " screens deep instead of " + std::to_string(before.stacked.size());
    }
    if (now.stacked != before.stacked) {
        return "another \"" + now.title + "\" shows";
    }
    if (now.pageTexts != before.pageTexts && share <= kSameScreenShare) {
        return "\"" + now.title + "\" shows its page otherwise";
    }
    return "\"" + now.title + "\" is drawn otherwise (" + percent + " of the screen differs)";
}

// The control a presented screen draws in its bar to close it, or a dialog laid over the
// screen its "取消".
std::optional<Target> Crawl::closeItem() {
    for (auto& target : targetsDrawn()) {
        // A presented picker draws its "取消" on the right of its bar.
        const bool closes =
            target.tap.words == "取消" || target.tap.words == "关闭" || target.tap.words == "返回";
        if (closes &&
            (target.tap.kind == "button" ||
             (target.tap.kind == "item" &&
              (target.tap.words == "取消" || target.frame.x() < kit::Screen::main().bounds().width() / 3)))) {
            return target;
        }
    }
    return std::nullopt;
}

// Takes the way back the screen draws (the bar's back control, its own back arrow, a presented
// screen's "取消"), else Escape, else a tap beside what covers the screen; answers which.
std::string Crawl::goBackOnce(const std::string& shown) {
    if (backIsDrawn()) {
        tapBack();
        return "the bar's back control";
    }
    if (ownBackDrawn()) {
        tapImage(kBackArrow);
        return "the drawn back arrow";
    }
    if (auto back = page::backLink()) {
        page::tap(*back);
        return "the page's \"" + *back + "\"";
    }
    if (auto close = closeItem()) {
        touch(close->point);
        // A bar's item is what Escape takes at the desktop; a dialog's own button is not.
        return (close->tap.kind == "item" ? "the bar's \"" : "the drawn \"") + close->tap.words + "\"";
    }
    press(Key::Escape);
    rest();
    if (look(false).signature != shown) {
        return "Escape";
    }
    // Nothing drawn to go back by, and Escape does nothing: what lies over the screen (a
    // picture shown alone, a chooser on a shade) closes on a tap beside its content.
    touch({kit::Screen::main().bounds().width() / 2, 10});
    return "a tap beside what covers the screen";
}

std::optional<Sight> Crawl::leave(const Road& road, const Sight& before, const Sight& after, bool first) {
    std::string way = goBackOnce(after.signature);
    rest();
    // What covered the screen (a dialog, a chooser) closed and the screen is still there, drawn
    // otherwise: its own way back next.
    for (int more = 0; more < 2; ++more) {
        Sight still = look();
        if (still.signature != after.signature || differing(still, after) <= kSameScreenShare) {
            break;
        }
        way += ", then " + goBackOnce(after.signature);
        rest();
    }
    Sight now = look();
    if (!backToSame(before, now)) {
        // Back lands on the screen before, not on any screen further back the road (a back
        // arrow that jumps to the tab's own screen loses the person's place).
        // Elsewhere or otherwise by design, on the road its entry names alone.
        const std::string named = describe(road);
        const std::string cameBackTo = describe(Road(road.begin(), road.end() - 1));
        if (crawl::backLeadsTo(named, after.title, now.title) ||
            (now.signature == before.signature && crawl::changedOnReturn(cameBackTo, before.title))) {
            std::printf("crawler %s: %s: back shows \"%s\" as its entry says\n", role_.c_str(), named.c_str(),
                        now.title.c_str());
            return std::nullopt;
        }
        if (closedOnChoosing(before, now)) {
            return std::nullopt;
        }
        fail(road, "no way back from \"" + after.title + "\": after " + way + " " + unlike(before, now));
        saveTrap(road, before, now);
        startAgain();
        return std::nullopt;
    }
    // Escape is the way back on every screen: it closes this screen, and it alone.
    if (first && way != "Escape") {
        auto target = findTarget(road.back());
        if (!target) {
            return now;
        }
        act(*target);
        rest();
        if (const Sight reopened = look(false);
            reopened.signature == before.signature && reopened.stacked == before.stacked) {
            return now;
        }
        const auto laidOver = kit::shownOverlay();
        press(Key::Escape);
        rest();
        Sight escaped = look();
        // A screen that opens with something laid over it (an empty timetable's offer of its
        // sources) loses that to the first Escape, and it alone; the next closes the screen.
        if (laidOver && !backToSame(before, escaped) && kit::shownOverlay() != laidOver &&
            escaped.title == after.title) {
            press(Key::Escape);
            rest();
            escaped = look();
        }
        if (!backToSame(before, escaped)) {
            fail(road,
                 "Escape on \"" + after.title + "\" does not go back one screen: " + unlike(before, escaped));
            saveTrap(road, before, escaped);
            startAgain();
            return std::nullopt;
        }
        return escaped;
    }
    return now;
}

// Back on the screen as it was before its tab was tapped, so the walk goes on from there: a
// screen the road opens anew shows its first tab again, while a tab's own screen, which stays,
// keeps the tab last shown, and the tab shown before (drawn as a control again where none
// could be tapped) is tapped once more. Where that does not bring it back, the app starts anew.
std::optional<Sight> Crawl::comeBack(const Road& road, const Sight& before, const Target& tab,
                                     const std::set<std::string>& placesBefore) {
    if (!reach(road)) {
        return std::nullopt;
    }
    Sight now = look();
    if (backTo(before, now)) {
        return now;
    }
    // The tab drawn as a control again where none could be tapped first, then the others of
    // its strip (drawn in its band, of its kind) in reading order, the first shown most often.
    std::vector<Target> strip;
    for (auto& target : targetsDrawn()) {
        char place[64];
        std::snprintf(place, sizeof place, " %.0f,%.0f", target.frame.x(), target.frame.y());
        const bool inBand = std::abs(centre(target.frame).y - centre(tab.frame).y) < tab.frame.height() / 2;
        if (target.tap.kind != tab.tap.kind || target.tap == tab.tap || !inBand) {
            continue;
        }
        if (!placesBefore.contains(target.tap.kind + place)) {
            strip.insert(strip.begin(), std::move(target));
        } else {
            strip.push_back(std::move(target));
        }
    }
    for (const auto& other : strip) {
        auto again = findTarget(other.tap);
        if (!again) {
            continue;
        }
        act(*again);
        rest();
        now = look();
        if (backTo(before, now)) {
            return now;
        }
    }
    std::printf("crawler %s: %s: the tab shown before is not shown again; the app starts anew\n",
                role_.c_str(), describe(road).c_str());
    startAgain();
    return std::nullopt;
}

} // namespace pellak::testing::crawl
