// The crawler: for each seeded role, the app started as from the desktop and signed in on its
// drawn login screen, then every road a person can take from the tab bar walked by itself,
// breadth first to a bounded depth. On each screen every control drawn where a finger reaches it
// is tapped (buttons, rows, tiles, bar items, segments, views that take a tap), and on a screen
// showing a web page each link and form button of the page, as the journeys take them (Pages.h):
// other pages, and the bridge's commands to the app. Those whose words change data for good
// (Crawler.h) are left alone on the walk; at its end the steps of most of them (a delete, a save, a
// send, an application) are taken, with the servers refusing every request. A tab of a screen that shows
// other rows in place (a club's activities beside its photos) has those rows walked as the screen's own are,
// each from the screen as the tab shows it. A toggle the walk tapped (a like, a collection) is tapped again,
// so the walk goes on over the data as it found it. The crawler checks:
//  - the tap did something: another screen, an alert or sheet, a toast, a change drawn (or the
//    control is one the app leaves inert on purpose);
//  - a row, or a control inside a row (a head, a name), that opens a screen opens one showing the
//    row's own item or person; a row marked unread, opened, loses its mark and lowers the count on
//    its tab by it;
//  - a list that refreshes when pulled down shows the first page it loads in place of what it
//    showed: the same rows at its top, none of them twice;
//  - a step refused by the servers sends each request once, changes nothing they keep, says why
//    on the screen and shows nothing that reads as success;
//  - the screen it opened lets the person go back: its drawn back control or the page's own (and
//    Escape, where the screen draws that control itself) returns to the screen before, compared
//    by pixels and by what its page reads;
//  - no screen is blank, says "not found" or shows a page the servers do not serve, and no page
//    reads blank, "not found" or English (the tests' engine draws no page: its document is read),
//    and what a page takes to be drawn and to work (its pictures, styles and scripts) is served;
//  - no text is in English, no label is cut, no area is bare and no pushed screen lacks its bar
//    (the renderer's look check).
// Every distinct screen is saved as a picture named by its drawn title under the build folder's
// crawler/<role>/. A fault fails the role's test naming the road: the taps by their drawn words.
//
// A road is walked again by its taps from the tab bar, which the crawler reaches by the back
// controls it has checked (or, stuck, by starting the app anew), so each screen is looked at in
// the state its road gives it. The clock is the kit's manual clock and the servers the stand-in,
// so the walk is the same on every run.

#include "Crawler.h"
#include "Steps.h"
#include "support/ScreenPng.h"

#include "kit/foundation/FileManager.h"
#include "kit/graphics/Canvas.h"
#include "kit/net/Session.h"
#include "kit/render/LookCheck.h"
#include "kit/render/Renderer.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ShownScreen.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pellak::testing {
namespace {

using namespace kit::testing;

// How far the walk goes: screens reached by up to this many taps after the tab are tapped
// through; those one tap further are looked at and left. With the servers failing, the walk
// looks at what every screen near the tabs says about it, a shorter walk.
constexpr std::size_t kExpandedDepth = 2;
constexpr std::size_t kFailingDepth = 1;
constexpr std::size_t kOfflineDepth = 0;
// At most this many controls tapped on one screen, and of one list's rows of one kind (a row's
// class and section) those drawn at first.
constexpr std::size_t kControlsPerScreen = 40;
constexpr std::size_t kRowsOfAKind = 8;
// Of a page's links alike (to one page with other arguments), the first few.
constexpr std::size_t kLinksAlike = 2;
// The share of the screen's pixels that may differ when the person is back where they were (a
// time that moved on, a badge that a reply changed).
constexpr double kSameScreenShare = 0.02;
// A change drawn counts when at least this many pixels changed clearly.
constexpr std::size_t kChangedPixels = 12;

// ---- What is drawn -------------------------------------------------------------------------------

bool isEmptyArea(const kit::Rect& r) {
    return r.width() <= 0 || r.height() <= 0;
}

kit::Rect intersect(const kit::Rect& a, const kit::Rect& b) {
    const double x0 = std::max(a.x(), b.x());
    const double y0 = std::max(a.y(), b.y());
    const double x1 = std::min(a.x() + a.width(), b.x() + b.width());
    const double y1 = std::min(a.y() + a.height(), b.y() + b.height());
    if (x1 <= x0 || y1 <= y0) {
        return kit::Rect(x0, y0, 0, 0);
    }
    return kit::Rect(x0, y0, x1 - x0, y1 - y0);
}

kit::Point centre(const kit::Rect& r) {
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

struct DrawnView {
    std::shared_ptr<kit::View> view;
    kit::Rect visible; // screen points
    bool inBar = false;
    const kit::View* list = nullptr; // the table or collection holding it
    std::shared_ptr<kit::View> cell; // the row or cell holding it (itself, for a row or cell)
};

bool isCell(const kit::View& view) {
    return dynamic_cast<const kit::TableViewCell*>(&view) ||
           dynamic_cast<const kit::CollectionViewCell*>(&view);
}

void walkViews(const std::shared_ptr<kit::View>& view, const kit::Rect& clip, bool inBar,
               const kit::View* list, std::shared_ptr<kit::View> cell, std::vector<DrawnView>& out) {
    if (!view || view->isHidden() || view->alpha() < 0.01) {
        return;
    }
    const kit::Rect visible = intersect(view->convertRectTo(view->bounds(), nullptr), clip);
    inBar = inBar || dynamic_cast<const kit::NavigationBar*>(view.get());
    if (isCell(*view)) {
        cell = view;
    }
    out.push_back({view, visible, inBar, list, cell});
    const kit::Rect inner = view->clipsToBounds() ? visible : clip;
    if (view->clipsToBounds() && isEmptyArea(inner)) {
        return;
    }
    if (dynamic_cast<const kit::TableView*>(view.get()) ||
        dynamic_cast<const kit::CollectionView*>(view.get())) {
        list = view.get();
        cell = nullptr;
    }
    for (const auto& sub : std::vector<std::shared_ptr<kit::View>>(view->subviews())) {
        walkViews(sub, inner, inBar, list, cell, out);
    }
}

std::vector<DrawnView> drawnViews() {
    std::vector<DrawnView> out;
    const kit::Rect screen = kit::Screen::main().bounds();
    for (const auto& window : kit::Application::shared().windows()) {
        if (window && !window->isHidden()) {
            window->layoutIfNeeded();
            walkViews(window, screen, false, nullptr, nullptr, out);
        }
    }
    return out;
}

bool takesTaps(const kit::View& view) {
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (recognizer->enabled && dynamic_cast<const kit::TapGestureRecognizer*>(recognizer.get())) {
            return true;
        }
    }
    return false;
}

// The name of the picture a view shows (its own, else the first of a picture inside it).
std::string pictureOf(const std::shared_ptr<kit::View>& view) {
    auto named = [](const kit::ImagePtr& image) {
        return image ? kit::Image::nameOf(*image) : std::string();
    };
    std::string name;
    if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) {
        name = named(button->currentImage());
        if (name.empty()) {
            name = named(button->currentBackgroundImage());
        }
    } else if (auto imageView = std::dynamic_pointer_cast<kit::ImageView>(view)) {
        name = named(imageView->image());
    }
    if (name.empty()) {
        for (const auto& inner : findViews<kit::ImageView>(view, [](const kit::ImageView& v) {
                 return isVisible(v) && v.image() && !kit::Image::nameOf(*v.image()).empty();
             })) {
            return kit::Image::nameOf(*inner->image());
        }
    }
    return name;
}

// ---- Taps and roads ------------------------------------------------------------------------------

// One tap of a road: what kind of control, its drawn words (or "[picture]" for a control that
// shows only a picture) and which of the screen's controls of that kind and words, in reading
// order.
struct Tap {
    std::string kind;
    std::string words;
    int occurrence = 0;

    bool operator==(const Tap&) const = default;
    std::string name() const {
        if (kind == "scroll") {
            return "a screenful down";
        }
        if (kind == "pull") {
            return "the list pulled down";
        }
        std::string shown = words;
        if (kind == "row" || kind == "cell" || kind == "link" || kind == "form" || kind == "swipe") {
            shown = kind + " \"" + words + "\"";
        }
        return occurrence > 0 ? shown + " #" + std::to_string(occurrence + 1) : shown;
    }
};

using Road = std::vector<Tap>;

std::string describe(const Road& road) {
    std::string out;
    for (const auto& tap : road) {
        out += (out.empty() ? "" : " › ") + tap.name();
    }
    return out;
}

// A control drawn now where a finger reaches it, or a link or form button of the page shown.
struct Target {
    Tap tap;
    kit::Point point;
    kit::Rect frame;
    const kit::View* list = nullptr;
    std::string address; // a page's link: where it leads, as the page writes it
    // What makes it like others of its list: a row's (or cell's) class and section, a control's
    // class, picture and place inside its row; empty outside a list.
    std::string alike;
    std::string cellClass; // the class of the row or cell holding it, if any
    std::string option;    // the option to take in the alert or sheet the tap brings up
};

// The section of the list a row or cell is in.
std::size_t sectionOf(const std::shared_ptr<kit::View>& cell) {
    for (auto up = cell ? cell->superview() : nullptr; up; up = up->superview()) {
        if (auto table = std::dynamic_pointer_cast<kit::TableView>(up)) {
            auto path = table->indexPathForCell(std::dynamic_pointer_cast<kit::TableViewCell>(cell));
            return path ? path->section : 0;
        }
        if (auto collection = std::dynamic_pointer_cast<kit::CollectionView>(up)) {
            auto path =
                collection->indexPathForCell(std::dynamic_pointer_cast<kit::CollectionViewCell>(cell));
            return path ? path->section : 0;
        }
    }
    return 0;
}

std::string alikeKey(const DrawnView& drawn, const std::string& picture) {
    if (!drawn.list || !drawn.cell) {
        return {};
    }
    char list[32];
    std::snprintf(list, sizeof list, "%p", static_cast<const void*>(drawn.list));
    std::string key =
        std::string(list) + " " + drawn.cell->className() + " " + std::to_string(sectionOf(drawn.cell));
    if (drawn.view != drawn.cell) {
        const kit::Rect inCell = drawn.view->convertRectTo(drawn.view->bounds(), drawn.cell);
        char place[48];
        std::snprintf(place, sizeof place, " %.0f,%.0f", std::round(inCell.x() / 8),
                      std::round(inCell.y() / 8));
        key += " " + drawn.view->className() + " " + picture + place;
    }
    return key;
}

// Whether a touch at the point lands on the view itself (or on what it holds that takes no touch
// of its own), so a tap there is the view's.
bool landsOn(kit::Point point, const std::shared_ptr<kit::View>& view) {
    auto hit = hitViewAt(point);
    if (!hit || (hit != view && !hit->isDescendantOf(view))) {
        return false;
    }
    for (auto inner = hit; inner && inner != view; inner = inner->superview()) {
        if (dynamic_cast<const kit::Control*>(inner.get()) ||
            dynamic_cast<const kit::TableViewCell*>(inner.get()) ||
            dynamic_cast<const kit::CollectionViewCell*>(inner.get()) || takesTaps(*inner)) {
            return false; // a control of its own: tapped as itself
        }
    }
    return true;
}

std::string firstWords(const std::shared_ptr<kit::View>& view, bool all) {
    std::string out;
    for (const auto& text : allTexts(view)) {
        if (text.empty()) {
            continue;
        }
        if (!all) {
            return text;
        }
        out += (out.empty() ? "" : " ") + text;
    }
    return out;
}

std::vector<Target> targetsDrawn() {
    std::vector<Target> out;
    const auto views = drawnViews();
    const auto texts = drawnTexts();
    auto inside = [](const kit::Rect& frame, const kit::Rect& area) {
        const kit::Point c = centre(area);
        return !isEmptyArea(area) && c.x >= frame.x() && c.x < frame.x() + frame.width() &&
               c.y >= frame.y() && c.y < frame.y() + frame.height();
    };
    // What a person reads on the control: its own words, else the words drawn over it, else the
    // name of its picture (or one drawn over it), else where it is.
    auto add = [&](const std::string& kind, std::string words, const kit::Rect& frame,
                   const DrawnView& drawn) {
        if (frame.width() < 6 || frame.height() < 6) {
            return;
        }
        for (std::size_t i = 0; words.empty() && i < texts.size(); ++i) {
            if (inside(frame, texts[i].frame)) {
                words = texts[i].text;
            }
        }
        if (words.empty()) {
            // Nothing drawn for a person to tap: no words, no picture, no colour of its own.
            const auto background = drawn.view->backgroundColor();
            const bool painted = (background && background->alpha() > 0.01) ||
                                 !findViews<kit::ImageView>(drawn.view, [](const kit::ImageView& v) {
                                      return isVisible(v) && v.image();
                                  }).empty();
            auto button = std::dynamic_pointer_cast<kit::Button>(drawn.view);
            if (!painted && !(button && (button->currentImage() || button->currentBackgroundImage()))) {
                return;
            }
            std::string picture = pictureOf(drawn.view);
            for (std::size_t i = 0; picture.empty() && i < views.size(); ++i) {
                auto image = std::dynamic_pointer_cast<kit::ImageView>(views[i].view);
                if (image && image->image() && inside(frame, views[i].visible)) {
                    picture = kit::Image::nameOf(*image->image());
                }
            }
            char where[48];
            std::snprintf(where, sizeof where, "%s at %.0f,%.0f", kind.c_str(), frame.x(), frame.y());
            words = "[" + (picture.empty() ? std::string(where) : picture) + "]";
        }
        out.push_back({{kind, std::move(words), 0},
                       centre(frame),
                       frame,
                       drawn.list,
                       "",
                       alikeKey(drawn, pictureOf(drawn.view)),
                       drawn.cell ? drawn.cell->className() : std::string(),
                       ""});
    };
    std::shared_ptr<kit::NavigationBar> bar;
    for (const auto& drawn : views) {
        if (auto found = std::dynamic_pointer_cast<kit::NavigationBar>(drawn.view)) {
            bar = found;
        }
    }
    for (const auto& drawn : views) {
        const auto& view = drawn.view;
        if (isEmptyArea(drawn.visible) || !view->userInteractionEnabled) {
            continue;
        }
        if (dynamic_cast<const kit::TextField*>(view.get()) ||
            dynamic_cast<const kit::TextView*>(view.get()) ||
            dynamic_cast<const kit::PageControl*>(view.get()) ||
            dynamic_cast<const kit::TabBarButton*>(view.get())) {
            continue; // typing, dragging and the tabs are not what the walk taps
        }
        std::string kind;
        bool allWords = false;
        if (auto control = std::dynamic_pointer_cast<kit::Control>(view)) {
            // A selected control shows what it stands for already (the list's tab shown); the
            // ways back are tried by leaving each screen.
            if (!control->isEnabled() || control->isSelected() || pictureOf(view) == kBackArrow ||
                (bar && view == bar->backButton())) {
                continue;
            }
            kind = std::dynamic_pointer_cast<kit::Switch>(view) ? "switch" : drawn.inBar ? "item" : "button";
            allWords = true;
        } else if (dynamic_cast<const kit::TableViewCell*>(view.get())) {
            kind = "row";
        } else if (dynamic_cast<const kit::CollectionViewCell*>(view.get())) {
            kind = "cell";
        } else if (takesTaps(*view)) {
            kind = "view";
        } else {
            continue;
        }
        if (!landsOn(centre(drawn.visible), view)) {
            continue;
        }
        add(kind, firstWords(view, allWords), drawn.visible, drawn);
    }
    // Reading order, then each the how-manyth of its kind and words.
    std::stable_sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
        if (std::abs(a.frame.y() - b.frame.y()) > 0.5) {
            return a.frame.y() < b.frame.y();
        }
        return a.frame.x() < b.frame.x();
    });
    std::map<std::pair<std::string, std::string>, int> seen;
    for (auto& target : out) {
        target.tap.occurrence = seen[{target.tap.kind, target.tap.words}]++;
    }
    return out;
}

// Whether a page's link leads to a page (rather than a command to the app).
bool leadsToPage(const std::string& href) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    return !std::regex_search(href, scheme) || href.starts_with("http://") || href.starts_with("https://") ||
           href.starts_with("file:");
}

// The page a link leads to without its query: links alike (a list's entries) lead to pages alike.
// A command to the app is named by its name, but not taken for one alike: its arguments tell
// where it leads.
std::string linkPath(const std::string& href) {
    if (!leadsToPage(href)) {
        const auto name = href.find(':') + (href.find("://") == href.find(':') ? 3 : 1);
        return href.substr(0, std::min({href.find('/', name), href.find("--", name), href.find('?', name)}));
    }
    return href.substr(0, href.find_first_of("?#"));
}

// Where a link written as a script handler (`href="#"` with `onclick="..."`) leads: the address
// its handler sets, `location.href = ...` written in the handler or in the page's function it
// calls with literal arguments. The address is a sum of quoted texts, the page's query
// (`location.search`), the choice `(location.search ? 'a' : 'b')` and the function's parameters.
// Nothing when the handler does something else.
std::string handlerAddress(const std::string& handler, const std::string& document) {
    static const std::regex assignment(R"(location\.href\s*=\s*([^;]+))");
    static const std::regex call(R"(^\s*([A-Za-z_]\w*)\s*\(([^)]*)\))");
    std::string body = handler;
    std::map<std::string, std::string> values;
    std::smatch match;
    if (std::regex_search(handler, match, call)) {
        const std::regex function("function\\s+" + match[1].str() + R"(\s*\(([^)]*)\)\s*\{([\s\S]*?)\})");
        std::smatch defined;
        if (!std::regex_search(document, defined, function)) {
            return {};
        }
        auto split = [](const std::string& list) {
            std::vector<std::string> out;
            static const std::regex item(R"([^,]+)");
            for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator();
                 ++it) {
                std::string text = it->str();
                text.erase(0, text.find_first_not_of(" \t'\""));
                text.erase(text.find_last_not_of(" \t'\"") + 1);
                out.push_back(text);
            }
            return out;
        };
        const auto names = split(defined[1].str());
        const auto arguments = split(match[2].str());
        for (std::size_t i = 0; i < names.size() && i < arguments.size(); ++i) {
            values[names[i]] = arguments[i];
        }
        body = defined[2].str();
    }
    std::smatch set;
    if (!std::regex_search(body, set, assignment)) {
        return {};
    }
    const std::string current = page::address();
    const auto queryAt = current.find('?');
    const std::string search =
        queryAt == std::string::npos ? "" : current.substr(queryAt, current.find('#', queryAt) - queryAt);
    values["location.search"] = search;
    static const std::regex term(
        R"re(\s*(?:'([^']*)'|"([^"]*)"|\(\s*location\.search\s*\?\s*'([^']*)'\s*:\s*'([^']*)'\s*\)|([A-Za-z_][\w.]*))\s*(\+|$))re");
    const std::string expression = set[1].str();
    std::string address;
    auto it = expression.cbegin();
    std::smatch piece;
    while (it != expression.cend() &&
           std::regex_search(it, expression.cend(), piece, term, std::regex_constants::match_continuous)) {
        if (piece[1].matched || piece[2].matched) {
            address += piece[1].matched ? piece[1].str() : piece[2].str();
        } else if (piece[3].matched) {
            address += search.empty() ? piece[4].str() : piece[3].str();
        } else if (auto value = values.find(piece[5].str()); value != values.end()) {
            address += value->second;
        } else {
            return {};
        }
        if (piece.length(0) == 0) {
            break;
        }
        it = piece[0].second;
    }
    return it == expression.cend() ? address : std::string();
}

// The links and the form buttons of the page shown on top (Pages.h), in the order of its
// document, each the how-manyth of its kind and words. A link is named by its first words (a
// card by its heading), one without words by its address up to its arguments
// ("[ios://CheekPicDetail]"). The page's own back control is a way back, tried by leaving; an
// anchor within the page leads nowhere else.
std::vector<Target> pageTargets() {
    std::vector<Target> out;
    if (!page::engine()) {
        return out;
    }
    std::vector<std::string> heads;
    const auto links = page::links(&heads);
    // The handlers of the page's links, in the same order (a link without one: empty).
    const std::string document = page::html();
    std::vector<std::string> handlers;
    for (const auto& link : page::elements(document, "a")) {
        if (page::attribute(link.attributes, "href")) {
            handlers.push_back(page::attribute(link.attributes, "onclick").value_or(""));
        }
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        std::string href = links[i].second;
        if ((href == "#" || href.empty()) && i < handlers.size() && !handlers[i].empty()) {
            href = handlerAddress(handlers[i], document);
        }
        if (href.empty() || href.starts_with("#") || href.starts_with("javascript:") ||
            page::leadsBack(href)) {
            continue;
        }
        std::string words = heads[i];
        if (words.empty()) {
            words = "[" + linkPath(href) + "]";
        }
        out.push_back({{"link", std::move(words), 0}, {}, {}, nullptr, href, "", "", ""});
    }
    for (auto& title : page::formButtons()) {
        out.push_back({{"form", std::move(title), 0}, {}, {}, nullptr, "", "", "", ""});
    }
    std::map<std::pair<std::string, std::string>, int> seen;
    for (auto& target : out) {
        target.tap.occurrence = seen[{target.tap.kind, target.tap.words}]++;
    }
    return out;
}

std::optional<Target> findTarget(const Tap& tap) {
    if (tap.kind == "swipe") {
        // A row moved to the left: the row drawn now, moved by the finger.
        auto row = findTarget(Tap{"row", tap.words, tap.occurrence});
        if (row) {
            row->tap = tap;
        }
        return row;
    }
    if (tap.kind == "link" || tap.kind == "form") {
        for (auto& target : pageTargets()) {
            if (target.tap == tap) {
                return target;
            }
        }
        return std::nullopt;
    }
    for (auto& target : targetsDrawn()) {
        if (target.tap == tap) {
            return target;
        }
    }
    return std::nullopt;
}

void touch(kit::Point point) {
    auto& app = kit::Application::shared();
    app.sendTouch(kit::TouchPhase::Began, point);
    app.sendTouch(kit::TouchPhase::Ended, point);
    runUntilIdle();
}

// A finger moving the row to the left, slowly, and let go.
void swipeRow(const Target& row) {
    auto& app = kit::Application::shared();
    const kit::Point start{row.frame.x() + row.frame.width() * 0.8, centre(row.frame).y};
    app.sendTouch(kit::TouchPhase::Began, start);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
        advance(0.02);
        app.sendTouch(kit::TouchPhase::Moved, {start.x - row.frame.width() * 0.5 * i / kSteps, start.y});
    }
    app.sendTouch(kit::TouchPhase::Ended, {start.x - row.frame.width() * 0.5, start.y});
    runUntilIdle();
}

// Moves the list (or the scroll view) a person reads the screen by one screenful further down, as
// a finger does, slowly, holding still before letting go: the scroll view drawn largest where a
// finger reaches it, among those with room below. Answers whether it moved.
bool scrollDown() {
    auto reaches = [](kit::Point point, const std::shared_ptr<kit::View>& view) {
        auto hit = hitViewAt(point);
        return hit && (hit == view || hit->isDescendantOf(view));
    };
    std::shared_ptr<kit::ScrollView> scroll;
    kit::Rect area;
    for (const auto& drawn : drawnViews()) {
        auto found = std::dynamic_pointer_cast<kit::ScrollView>(drawn.view);
        if (!found || !found->scrollEnabled || drawn.visible.height() < 100 ||
            !reaches(centre(drawn.visible), found)) {
            continue;
        }
        const double room = found->contentSize().height + found->contentInset().bottom -
                            found->bounds().height() - found->contentOffset().y;
        if (room >= 20 &&
            (!scroll || drawn.visible.width() * drawn.visible.height() > area.width() * area.height())) {
            scroll = found;
            area = drawn.visible;
        }
    }
    if (!scroll) {
        return false;
    }
    const double from = scroll->contentOffset().y;
    kit::Point start{centre(area).x, area.y() + area.height() - 10};
    if (!reaches(start, scroll)) {
        start = centre(area);
    }
    dragFrom(start, 0, -(start.y - area.y() - 20));
    runUntilIdle();
    return std::abs(scroll->contentOffset().y - from) >= 1;
}

// Takes the target as a person does: a finger on what is drawn, or on the page's link or button.
void act(const Target& target) {
    if (target.tap.kind == "swipe") {
        swipeRow(target);
    } else if (target.tap.kind == "link") {
        page::follow(target.address);
    } else if (target.tap.kind == "form") {
        page::submit(target.tap.words);
    } else {
        touch(target.point);
        return;
    }
    runUntilIdle();
}

bool lasting(std::string words) {
    for (auto opening : crawl::kOpeningWords) {
        for (auto at = words.find(opening); at != std::string::npos; at = words.find(opening, at)) {
            words.replace(at, opening.size(), " ");
        }
    }
    for (auto word : crawl::kLastingWords) {
        if (words.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether a control's words are those of a step the walk takes with the servers refusing
// (Crawler.h): one of those words, and no other that keeps a step untaken.
bool refusedStep(std::string words) {
    for (const auto& [picture, read] : crawl::kStepPictures) {
        if (words == picture) {
            words = read;
        }
    }
    for (auto opening : crawl::kOpeningWords) {
        for (auto at = words.find(opening); at != std::string::npos; at = words.find(opening, at)) {
            words.replace(at, opening.size(), " ");
        }
    }
    const auto holds = [&](const std::vector<std::string_view>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](std::string_view word) { return words.find(word) != std::string::npos; });
    };
    return holds(crawl::kRefusedWords) && !holds(crawl::kNeverRefused);
}

// How many characters a text has (not bytes: a Chinese character is three).
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// How many views lie over the screens: windows shown and what each holds at its top level (a
// screen's view, a menu or a chooser laid over it, a picture shown alone).
std::size_t overlaysShown() {
    std::size_t count = 0;
    for (const auto& window : kit::Application::shared().windows()) {
        if (!window || window->isHidden()) {
            continue;
        }
        ++count;
        for (const auto& view : window->subviews()) {
            count += !view->isHidden() && view->alpha() >= 0.01;
        }
    }
    return count;
}

// Whether a field of the lists matches: empty matches all, "^..." is a pattern.
bool matches(std::string_view field, const std::string& text) {
    if (field.empty()) {
        return true;
    }
    if (field.front() == '^') {
        return std::regex_search(text, std::regex(std::string(field)));
    }
    return field == text;
}

// Every word drawn on the row (or cell) a target lies in: a row is named by its first words, while
// what tells one row of a list from another (a notice's text under its time) can come later.
std::string rowWords(const Target& target) {
    for (auto up = hitViewAt(target.point); up; up = up->superview()) {
        if (isCell(*up)) {
            return firstWords(up, true);
        }
    }
    return {};
}

// The row (or cell) a target lies in.
std::shared_ptr<kit::View> cellOf(const Target& target) {
    for (auto up = hitViewAt(target.point); up; up = up->superview()) {
        if (isCell(*up)) {
            return up;
        }
    }
    return nullptr;
}

// Whether the row looks like an entry of a menu: it draws one text and the arrow of a row that
// leads on, and so does another row of its list (the records' kinds, the settings; a list of
// classmates looks alike).
bool menuRow(const Target& target) {
    auto entry = [](const std::shared_ptr<kit::View>& view) {
        auto row = std::dynamic_pointer_cast<kit::TableViewCell>(view);
        return row && row->accessoryType() == kit::TableViewCellAccessoryType::DisclosureIndicator &&
               allTexts(view).size() == 1;
    };
    auto cell = cellOf(target);
    if (!cell || !target.list || !entry(cell)) {
        return false;
    }
    for (const auto& drawn : drawnViews()) {
        if (drawn.list == target.list && drawn.view != cell && isCell(*drawn.view) &&
            !isEmptyArea(drawn.visible) && entry(drawn.view)) {
            return true;
        }
    }
    return false;
}

// The texts drawn in the largest letters at the top of the screen (its upper third): its
// heading, where it draws no bar (a club's name over its detail, not the days of its posts).
std::vector<std::string> headingTexts() {
    std::vector<std::string> out;
    double size = 0;
    const double top = kit::Screen::main().bounds().height() / 3;
    for (const auto& drawn : drawnTexts()) {
        const auto* label = dynamic_cast<const kit::Label*>(drawn.view.get());
        if (!label || drawn.text.empty() || isEmptyArea(drawn.frame) || centre(drawn.frame).y >= top) {
            continue;
        }
        const double drawnSize = label->measuringFont().pointSize();
        if (drawnSize > size + 0.1) {
            out.clear();
            size = drawnSize;
        }
        if (std::abs(drawnSize - size) <= 0.1) {
            out.push_back(drawn.text);
        }
    }
    return out;
}

// A row's name: the text it draws largest, the first in reading order of those alike.
std::string rowName(const std::shared_ptr<kit::View>& cell) {
    std::vector<std::shared_ptr<kit::View>> labels;
    std::function<void(const std::shared_ptr<kit::View>&)> gather =
        [&](const std::shared_ptr<kit::View>& view) {
            if (!isVisible(*view)) {
                return;
            }
            if (dynamic_cast<const kit::Label*>(view.get())) {
                labels.push_back(view);
            }
            for (const auto& sub : std::vector<std::shared_ptr<kit::View>>(view->subviews())) {
                gather(sub);
            }
        };
    gather(cell);
    std::string name;
    double size = 0;
    kit::Point at;
    for (const auto& view : labels) {
        const auto& label = static_cast<const kit::Label&>(*view);
        const std::string text = label.displayText();
        const double drawn = label.measuringFont().pointSize();
        const kit::Rect frame = view->convertRectTo(view->bounds(), nullptr);
        const bool earlier =
            frame.y() < at.y - 0.5 || (std::abs(frame.y() - at.y) <= 0.5 && frame.x() < at.x);
        if (!text.empty() && (drawn > size + 0.1 || (std::abs(drawn - size) <= 0.1 && earlier))) {
            name = text;
            size = drawn;
            at = frame.origin;
        }
    }
    return name;
}

// What tells the item of a row (or cell) from the others of its list: the texts it draws that no
// other row of the list drawn draws, of two characters or more and not a number or time alone;
// and its name, which other rows may draw as a lesser text (the club a club belongs to), unless
// it is the name of another row too.
std::vector<std::string> ownTexts(const Target& target) {
    auto cell = cellOf(target);
    if (!cell || !target.list) {
        return {};
    }
    std::string name = rowName(cell);
    std::set<std::string> others;
    for (const auto& drawn : drawnViews()) {
        if (drawn.list == target.list && drawn.view != cell && isCell(*drawn.view) &&
            !isEmptyArea(drawn.visible)) {
            for (auto& text : allTexts(drawn.view)) {
                others.insert(std::move(text));
            }
            if (rowName(drawn.view) == name) {
                name.clear();
            }
        }
    }
    static const std::regex figures(R"(^[\s0-9:.,/%+-]*$)");
    std::vector<std::string> out;
    for (auto& text : allTexts(cell)) {
        if ((!others.contains(text) || text == name) && characters(text) >= 2 &&
            !std::regex_match(text, figures) && std::find(out.begin(), out.end(), text) == out.end()) {
            out.push_back(std::move(text));
        }
    }
    return out;
}

// A count drawn as a badge: "7", or "99+" for a hundred and more.
std::optional<long> badgeCount(const std::string& text) {
    static const std::regex count(R"(^([0-9]{1,4})(\+?)$)");
    std::smatch match;
    if (!std::regex_match(text, match, count)) {
        return std::nullopt;
    }
    return std::stol(match[1]) + (match[2].length() > 0 ? 1 : 0);
}

// The count of unread items a row (or cell) marks: a small label of its own drawn as a badge, a
// rounded patch of colour with a count in it.
std::optional<long> unreadMark(const Target& target) {
    auto cell = cellOf(target);
    if (!cell) {
        return std::nullopt;
    }
    for (const auto& drawn : drawnViews()) {
        const auto* label = dynamic_cast<const kit::Label*>(drawn.view.get());
        if (!label || drawn.cell != cell || isEmptyArea(drawn.visible) || drawn.visible.width() > 40 ||
            drawn.visible.height() > 30 || drawn.view->layer.cornerRadius <= 0) {
            continue;
        }
        const auto background = drawn.view->backgroundColor();
        if (background && background->alpha() > 0.5) {
            if (auto count = badgeCount(label->displayText())) {
                return count;
            }
        }
    }
    return std::nullopt;
}

// The count drawn on the tab of that title, if it draws one.
std::optional<long> tabBadge(const std::string& tab) {
    for (const auto& drawn : drawnTexts()) {
        auto button = std::dynamic_pointer_cast<kit::TabBarButton>(drawn.view);
        auto item = button ? button->item() : nullptr;
        if (item && item->title() == tab && drawn.text != tab) {
            if (auto count = badgeCount(drawn.text)) {
                return count;
            }
        }
    }
    return std::nullopt;
}

// The view a tap on the target lands on as its own: the control, the view taking taps or the row
// under the finger.
std::shared_ptr<kit::View> controlAt(const Target& target) {
    for (auto up = hitViewAt(target.point); up; up = up->superview()) {
        if (dynamic_cast<const kit::Control*>(up.get()) || takesTaps(*up) || isCell(*up)) {
            return up;
        }
    }
    return nullptr;
}

// Whether a control inside a row is one of several alike there (a strip of clubs' pictures): each
// stands for an item of its own, which the row does not name.
bool oneOfAStrip(const Target& target) {
    auto control = controlAt(target);
    auto cell = cellOf(target);
    if (!control || !cell || control == cell) {
        return false;
    }
    const kit::Rect frame = control->bounds();
    for (const auto& drawn : drawnViews()) {
        if (drawn.cell == cell && drawn.view != control && drawn.view->className() == control->className() &&
            std::abs(drawn.view->bounds().width() - frame.width()) < 0.5 &&
            std::abs(drawn.view->bounds().height() - frame.height()) < 0.5) {
            return true;
        }
    }
    return false;
}

// The texts of the tile a control inside a row is drawn on, where the row lays out tiles (a club's
// picture over its name in a strip of the person's clubs): what names the tile's own item.
std::vector<std::string> tileTexts(const Target& target) {
    auto control = controlAt(target);
    auto cell = cellOf(target);
    auto tile = control ? control->superview() : nullptr;
    if (!cell || !tile || tile == cell || tile->superview() == cell || !tile->isDescendantOf(cell)) {
        return {};
    }
    return allTexts(tile);
}

// Whether a screen field of Crawler.h's lists names the screen: its drawn title (or a pattern of
// it), or "[picture]": any screen drawing that picture.
bool onScreen(std::string_view field, const std::string& title) {
    if (field.size() > 2 && field.front() == '[' && field.back() == ']') {
        return isPictureDrawn(std::string(field.substr(1, field.size() - 2)));
    }
    return matches(field, title);
}

// Whether a row (or a control inside one) opens on purpose a screen that shows none of its words
// (Crawler.h), judged on the screen it is drawn on: a row by its first own words, a control by its
// own, either by the class of its row.
bool opensUnnamed(const std::string& screen, const Target& target, const std::vector<std::string>& item) {
    const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
    for (const auto& entry : crawl::kOpensUnnamed) {
        if (!onScreen(entry.screen, screen)) {
            continue;
        }
        if (entry.row.starts_with("row ")) {
            if (target.cellClass == entry.row.substr(4)) {
                return true;
            }
            continue;
        }
        if (matches(entry.row, row ? (item.empty() ? std::string() : item.front()) : target.tap.words)) {
            return true;
        }
    }
    return false;
}

// `me` is the signed-in person's name as the app draws it, for the entries written "{me}".
bool inert(const std::string& screen, const Target& target, const std::string& me) {
    const Tap& tap = target.tap;
    const bool inRow = tap.kind == "row" || tap.kind == "cell";
    for (const auto& entry : crawl::kInertControls) {
        // A kind "row Class" is a row (or a control inside one) of that class alone.
        const bool ofKind = matches(entry.kind, tap.kind) ||
                            (!target.cellClass.empty() && entry.kind == tap.kind + " " + target.cellClass);
        // A pattern for a row is also matched against all the row's words.
        std::string control(entry.control);
        if (const auto at = control.find("{me}"); at != std::string::npos) {
            control.replace(at, 4, me);
        }
        const bool named = matches(control, tap.words) ||
                           (inRow && control.starts_with("^") && matches(control, rowWords(target)));
        if (ofKind && named && onScreen(entry.screen, screen)) {
            if (entry.picture.empty()) {
                return true;
            }
            auto control = controlAt(target);
            if (control && pictureOf(control) == entry.picture) {
                return true;
            }
        }
    }
    return false;
}

// How many times a screen asked for pictures from the albums: the desktop's file chooser opens,
// and the person closes it.
int chooserAsks = 0;

// ---- Texts ---------------------------------------------------------------------------------------

// Whether the text holds English: a Latin word of at least `letters` letters ("Search", "Error",
// "Loading..."), once the Latin the app shows rightly (Crawler.h) is taken out. Answers the word.
// What a person reads to act on (a control, an alert's button, a toast) is English at any length
// ("OK"); in other texts words of three letters or more count, as a unit, an initial or a code
// written beside Chinese is not a sentence in English.
std::optional<std::string> englishWord(std::string text, std::size_t letters = 3) {
    // An e-mail or web address is written as its owner writes it, not read as words.
    static const std::regex address(R"([^\s：:]+@[^\s]+|https?://[^\s]+)");
    text = std::regex_replace(text, address, " ");
    for (auto allowed : crawl::kLatinShownRightly) {
        for (auto at = text.find(allowed); at != std::string::npos; at = text.find(allowed, at + 1)) {
            text.replace(at, allowed.size(), " ");
        }
    }
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t i = 0; i < text.size();) {
        if (!letter(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && letter(text[end])) {
            ++end;
        }
        std::string word = text.substr(i, end - i);
        // Letters written with figures are a code (a room "A302", a seat "3B"), not a word.
        auto figure = [](char c) { return c >= '0' && c <= '9'; };
        const bool code = (i > 0 && figure(text[i - 1])) || (end < text.size() && figure(text[end]));
        const bool allowed =
            code || std::find(crawl::kLatinWordsShownRightly.begin(), crawl::kLatinWordsShownRightly.end(),
                              word) != crawl::kLatinWordsShownRightly.end();
        if (word.size() >= letters && !allowed) {
            return word;
        }
        i = end;
    }
    return std::nullopt;
}

bool holdsEnglish(const std::string& text, std::size_t letters = 3) {
    return englishWord(text, letters).has_value();
}

// Texts a screen shows when what it should show is missing.
bool saysNotFound(const std::string& text) {
    for (const char* words :
         {"not found", "Not Found", "NOT FOUND", "页面不存在", "找不到页面", "页面未找到"}) {
        if (text.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// ---- Pictures ------------------------------------------------------------------------------------

// The share of the screen that differs between two pictures of it, leaving out the areas given
// (screen points). The pictures are compared in blocks of 4 x 4 pixels by their mean colours: a
// picture scaled once more or an edge smoothed otherwise is the same to a person; a text, a
// picture or a bar that changed is not. Most of two pictures of one screen is the same: a band of
// blocks the same in both, byte for byte, holds no differing block and is passed over whole.
double differingShare(const kit::ImagePtr& a, const kit::ImagePtr& b,
                      const std::vector<kit::Rect>& leaveOut = {}) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        return 1;
    }
    constexpr int kBlock = 4;
    const std::uint32_t* pa = a->pixels().data();
    const std::uint32_t* pb = b->pixels().data();
    const int width = a->pixelWidth();
    const int height = a->pixelHeight();
    const auto stride = static_cast<std::size_t>(width);
    const double scale = a->scale();
    const std::size_t blocksInBand = (stride + kBlock - 1) / kBlock;
    std::size_t blocks = 0;
    std::size_t differing = 0;
    for (int by = 0; by < height; by += kBlock) {
        const int bottom = std::min(by + kBlock, height);
        const std::size_t band = static_cast<std::size_t>(by) * stride;
        blocks += blocksInBand;
        if (std::memcmp(pa + band, pb + band, static_cast<std::size_t>(bottom - by) * stride * sizeof *pa) ==
            0) {
            continue;
        }
        for (int bx = 0; bx < width; bx += kBlock) {
            const int right = std::min(bx + kBlock, width);
            const auto run = static_cast<std::size_t>(right - bx) * sizeof *pa;
            bool same = true;
            for (int py = by; py < bottom && same; ++py) {
                const std::size_t at = static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(bx);
                same = std::memcmp(pa + at, pb + at, run) == 0;
            }
            if (same) {
                continue;
            }
            const double x = (bx + kBlock / 2.0) / scale;
            const double y = (by + kBlock / 2.0) / scale;
            if (std::any_of(leaveOut.begin(), leaveOut.end(), [&](const kit::Rect& r) {
                    return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
                })) {
                continue;
            }
            int sums[2][4] = {};
            for (int py = by; py < bottom; ++py) {
                for (int px = bx; px < right; ++px) {
                    const std::size_t at =
                        static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px);
                    for (int c = 0; c < 4; ++c) {
                        sums[0][c] += static_cast<int>((pa[at] >> (8 * c)) & 0xFF);
                        sums[1][c] += static_cast<int>((pb[at] >> (8 * c)) & 0xFF);
                    }
                }
            }
            bool far = false;
            for (int c = 0; c < 4; ++c) {
                far = far || std::abs(sums[0][c] - sums[1][c]) > 12 * kBlock * kBlock;
            }
            differing += far ? 1 : 0;
        }
    }
    return blocks == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(blocks);
}

// How many pixels differ clearly between two pictures of the screen (outside the areas left
// out): a mark moved from one row to another is a change drawn, however small. Runs of pixels the
// same in both are passed over whole.
std::size_t changedPixels(const kit::ImagePtr& a, const kit::ImagePtr& b,
                          const std::vector<kit::Rect>& leaveOut) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        return std::numeric_limits<std::size_t>::max();
    }
    constexpr std::size_t kRun = 64;
    const std::uint32_t* pa = a->pixels().data();
    const std::uint32_t* pb = b->pixels().data();
    const std::size_t count = a->pixels().size();
    const int width = a->pixelWidth();
    const double scale = a->scale();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kRun == 0 && count - i >= kRun && std::memcmp(pa + i, pb + i, kRun * sizeof *pa) == 0) {
            i += kRun - 1;
            continue;
        }
        if (pa[i] == pb[i]) {
            continue;
        }
        const double x = static_cast<double>(static_cast<int>(i) % width) / scale;
        const double y = static_cast<double>(static_cast<int>(i) / width) / scale;
        if (std::any_of(leaveOut.begin(), leaveOut.end(), [&](const kit::Rect& r) {
                return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
            })) {
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            if (std::abs(static_cast<int>((pa[i] >> (8 * c)) & 0xFF) -
                         static_cast<int>((pb[i] >> (8 * c)) & 0xFF)) > 24) {
                ++changed;
                break;
            }
        }
    }
    return changed;
}

// How many pixels differ clearly between two pictures of the screen inside the area: what a
// control draws of itself.
std::size_t changedPixelsIn(const kit::ImagePtr& a, const kit::ImagePtr& b, const kit::Rect& area) {
    const kit::Rect screen = kit::Screen::main().bounds();
    const double right = area.x() + area.width();
    const double bottom = area.y() + area.height();
    // Everything but the area, in four bands around it.
    return changedPixels(
        a, b,
        {kit::Rect(screen.x(), screen.y(), screen.width(), std::max(0.0, area.y() - screen.y())),
         kit::Rect(screen.x(), bottom, screen.width(), std::max(0.0, screen.height() - bottom)),
         kit::Rect(screen.x(), area.y(), std::max(0.0, area.x() - screen.x()), area.height()),
         kit::Rect(right, area.y(), std::max(0.0, screen.width() - right), area.height())});
}

// Of the pixels of the rows from `first` to `last` (not included) and the columns from `left` to
// `right` (not included), the share held by the colour most of them have; below one half when
// none has most (the questions asked of it are whether one colour fills nearly all).
double majorityShare(const kit::Image& picture, int first, int last, int left, int right) {
    const std::uint32_t* pixels = picture.pixels().data();
    const auto stride = static_cast<std::size_t>(picture.pixelWidth());
    // The colour a majority has, if one has: each pixel of another colour cancels one of it.
    std::uint32_t candidate = 0;
    std::size_t lead = 0;
    for (int y = first; y < last; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = left; x < right; ++x) {
            if (lead == 0) {
                candidate = row[x];
            }
            if (row[x] == candidate) {
                ++lead;
            } else {
                --lead;
            }
        }
    }
    std::size_t held = 0;
    for (int y = first; y < last; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = left; x < right; ++x) {
            held += row[x] == candidate ? 1 : 0;
        }
    }
    const auto all = static_cast<std::size_t>(last - first) * static_cast<std::size_t>(right - left);
    return all == 0 ? 0 : static_cast<double>(held) / static_cast<double>(all);
}

// The share of the picture held by its most common colour (below one half when none has most).
double plainShare(const kit::ImagePtr& picture) {
    if (!picture || picture->pixels().empty()) {
        return 1;
    }
    return majorityShare(*picture, 0, picture->pixelHeight(), 0, picture->pixelWidth());
}

std::string fileName(std::string title) {
    for (char& c : title) {
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    if (title.size() > 80) {
        title.resize(80);
        while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80) {
            title.pop_back();
        }
        if (!title.empty() && static_cast<unsigned char>(title.back()) >= 0xC0) {
            title.pop_back();
        }
    }
    return title.empty() ? "untitled" : title;
}

// ---- What the screen shows -------------------------------------------------------------------------

// A screen as one of those stacked: the same screen while it lives, never one made later in its
// place (a screen closed and another opened may take its memory, never its identity).
struct ScreenRef {
    std::weak_ptr<const kit::ViewController> screen;
    bool operator==(const ScreenRef& other) const {
        return !screen.owner_before(other.screen) && !other.screen.owner_before(screen);
    }
};

struct Sight {
    std::string title;  // as a person names the screen: its bar's title, else its first words
    std::string screen; // the class of the screen shown on top: screens alike in title differ in it
    // The screens stacked from the window's root to the one shown (screensStacked): a push adds
    // one, a screen put in another's place changes one, whatever their classes and titles.
    std::vector<ScreenRef> stacked;
    // The screen's class and title and what lies over the screen (an alert, the keyboard).
    std::string signature;
    std::vector<std::string> texts;
    std::optional<VisibleAlert> alert;
    bool keyboard = false;
    bool root = false; // a tab's own screen: the tab bar drawn, no way back
    std::size_t toasts = 0;
    kit::ImagePtr picture;
    // Carousels (what holds a row of page dots), with the page they show: they turn by themselves.
    std::vector<std::pair<kit::Rect, int>> carousels;
    // The texts drawn largest at the top of the screen a row opened (a club's name over its
    // detail; headingTexts), read for the check of the row's item alone.
    std::vector<std::string> heading;
    std::string page; // the address of the web page shown, without its query
    // The texts of the document of the page shown on top (the tests' engine draws none).
    std::vector<std::string> pageTexts;
    // How many scripts the app has run in that page: the app's answers to what it asked.
    std::size_t pageScripts = 0;
};

// The texts a person reads on the page shown on top: its document's text nodes, its scripts and
// styles left out.
std::vector<std::string> pageTexts() {
    static const std::regex hidden(R"(<(script|style)\b[^>]*>[\s\S]*?</\1\s*>|<!--[\s\S]*?-->)",
                                   std::regex::icase);
    static const std::regex tag("<[^>]*>");
    std::vector<std::string> out;
    if (!page::engine()) {
        return out;
    }
    const std::string document = std::regex_replace(page::html(), hidden, " ");
    for (auto it = std::sregex_token_iterator(document.begin(), document.end(), tag, -1);
         it != std::sregex_token_iterator(); ++it) {
        if (auto text = page::textOf(*it); !text.empty()) {
            out.push_back(std::move(text));
        }
    }
    return out;
}

// What differs between two pictures of the screen, leaving out what turns by itself.
std::vector<kit::Rect> turned(const Sight& a, const Sight& b, std::vector<kit::Rect> leaveOut = {}) {
    for (const auto& [area, page] : a.carousels) {
        for (const auto& [other, otherPage] : b.carousels) {
            if (area == other && page != otherPage) {
                leaveOut.push_back(area);
            }
        }
    }
    return leaveOut;
}

double differing(const Sight& a, const Sight& b, std::vector<kit::Rect> leaveOut = {}) {
    return differingShare(a.picture, b.picture, turned(a, b, std::move(leaveOut)));
}

bool tabBarDrawn() {
    for (const auto& drawn : drawnViews()) {
        if (dynamic_cast<const kit::TabBarButton*>(drawn.view.get()) && !isEmptyArea(drawn.visible) &&
            landsOn(centre(drawn.visible), drawn.view)) {
            return true;
        }
    }
    return false;
}

bool ownBackDrawn() {
    return isPictureDrawn(kBackArrow);
}

// The screens a window stacks from its root to the one shown on top: each screen, then what it
// holds down to the child shown (the screens of a navigation stack in order, the selected tab, the
// last shown child of a container of the app's own), then what is presented over it all.
void stackOf(std::shared_ptr<kit::ViewController> screen, std::vector<ScreenRef>& out) {
    for (int depth = 0; screen && depth < 64;) {
        // A presentation belongs to the outermost screen and lies over all it holds.
        auto presented = screen->presentedViewController();
        for (auto inner = screen; inner && depth < 64; ++depth) {
            out.push_back({inner});
            if (auto stack = std::dynamic_pointer_cast<kit::NavigationController>(inner)) {
                const auto& all = stack->viewControllers();
                for (std::size_t i = 0; i + 1 < all.size(); ++i) {
                    out.push_back({all[i]});
                }
                inner = stack->topViewController();
            } else if (auto tabs = std::dynamic_pointer_cast<kit::TabBarController>(inner)) {
                inner = tabs->selectedViewController();
            } else {
                // A container of the app's own (the tab bar inside the main screen, the side
                // menu beside it): the last of its children whose view is shown.
                std::shared_ptr<kit::ViewController> shown;
                for (const auto& child : inner->childViewControllers()) {
                    if (child->isViewLoaded() && child->view()->window() && !child->view()->isHidden()) {
                        shown = child;
                    }
                }
                inner = shown;
            }
        }
        screen = presented;
    }
}

// The screens stacked on the display, up to the one the person acts on: those of each window shown,
// lowest first, up to the key window (an alert of the app's own lies in a window of its own over
// the screen it was opened on; what lies over the key window, a toast, takes no part).
std::vector<ScreenRef> screensStacked() {
    std::vector<ScreenRef> out;
    const auto key = kit::Application::shared().keyWindow();
    for (const auto& window : kit::Application::shared().windows()) {
        if (window && !window->isHidden()) {
            stackOf(window->rootViewController(), out);
        }
        if (window == key) {
            break;
        }
    }
    return out;
}

// A canvas of the screen's size at a pixel a point, for drawings whose pixels are not kept (whether
// the screen still moves): one serves them all.
kit::Canvas& scratchCanvas() {
    static std::unique_ptr<kit::Canvas> canvas;
    if (!canvas || canvas->size() != kit::Screen::main().size()) {
        canvas = std::make_unique<kit::Canvas>(kit::Screen::main().size(), 1);
    }
    return *canvas;
}

// What the screen shows now; its picture too (at a pixel a point) unless only its name is wanted.
Sight look(bool picture = true) {
    Sight sight;
    sight.stacked = screensStacked();
    sight.texts = drawnStrings();
    sight.alert = visibleAlert();
    sight.keyboard = kit::Keyboard::shared().isVisible();
    sight.toasts = toastHistory().size();
    sight.root = !sight.alert && tabBarDrawn() && !backIsDrawn() && !ownBackDrawn();
    // The page drawn over most of the screen, if any: the tests' browser engine draws none, so
    // its address tells pages apart.
    std::string pageTitle;
    for (const auto& drawn : drawnViews()) {
        auto web = std::dynamic_pointer_cast<kit::WebView>(drawn.view);
        if (web && drawn.visible.width() * drawn.visible.height() >= 100 * 100) {
            const std::string address = web->request().value_or("");
            sight.page = address.substr(0, address.find('?'));
            pageTitle = web->title().empty() ? sight.page.substr(sight.page.rfind('/') + 1) : web->title();
        }
    }
    if (sight.alert) {
        sight.title = sight.alert->title.value_or(sight.alert->message.value_or(""));
        if (sight.title.empty() && !sight.alert->buttonTitles.empty()) {
            sight.title = sight.alert->buttonTitles.front();
        }
        sight.title = sight.alert->kind + " " + sight.title;
    } else if (auto title = topTitle(); title && !title->empty()) {
        sight.title = *title;
    } else if (!sight.page.empty()) {
        // A page drawing its own bar: its title, else its file's name.
        sight.title = pageTitle;
    } else {
        // No bar: the screen's first two words in reading order that are not the tabs'.
        auto texts = drawnTexts();
        std::stable_sort(texts.begin(), texts.end(), [](const DrawnText& a, const DrawnText& b) {
            if (std::abs(a.frame.y() - b.frame.y()) > 4) {
                return a.frame.y() < b.frame.y();
            }
            return a.frame.x() < b.frame.x();
        });
        const auto& tabs = tabTitles();
        int taken = 0;
        for (const auto& text : texts) {
            if (std::find(tabs.begin(), tabs.end(), text.text) != tabs.end()) {
                continue;
            }
            sight.title += (sight.title.empty() ? "" : " ") + text.text;
            if (++taken == 2) {
                break;
            }
        }
    }
    if (auto shown = kit::shownScreen().screen) {
        sight.screen = shown->className();
    }
    sight.signature = sight.screen + " " + sight.title + (sight.alert ? " |alert" : "") +
                      (sight.keyboard ? " |keyboard" : "") + (sight.root ? " |tab" : "") +
                      (sight.page.empty() ? "" : " |" + sight.page);
    sight.pageTexts = pageTexts();
    if (auto* engine = page::engine()) {
        sight.pageScripts = engine->evaluatedScripts().size();
    }
    if (picture) {
        // Drawn once things have come to rest: a fade or a slide started by a late answer runs
        // its course first (what keeps moving, a spinner, is drawn as it stands). A picture is
        // drawn from a copy of its drawn size from its second drawing on, which differs from the
        // first by a fraction of a pixel: the second drawing is the one kept, as every later one
        // is drawn alike.
        bool moving = kit::render::drawScreen(scratchCanvas());
        for (int round = 0; moving && round < 3; ++round) {
            settle(0.5);
            moving = kit::render::drawScreen(scratchCanvas());
        }
        kit::Canvas canvas(kit::Screen::main().size(), 1);
        kit::render::drawScreen(canvas);
        sight.picture = canvas.takeImage();
    }
    for (const auto& drawn : drawnViews()) {
        auto dots = std::dynamic_pointer_cast<kit::PageControl>(drawn.view);
        if (dots && dots->superview() && !isEmptyArea(drawn.visible)) {
            auto holder = dots->superview();
            // A banner's dots move on as its turn starts, before its pictures have slid: the
            // page it shows is the one its pictures stand at.
            auto banner = std::dynamic_pointer_cast<kit::BannerView>(holder);
            sight.carousels.emplace_back(holder->convertRectTo(holder->bounds(), nullptr),
                                         banner ? static_cast<int>(banner->currentPage())
                                                : dots->currentPage());
        }
    }
    return sight;
}

// Lets the app settle after an act, and lets a toast it showed go.
void rest() {
    settle();
    for (int i = 0; i < 8 && !visibleToasts().empty(); ++i) {
        settle(0.5);
    }
}

// ---- Blank areas, empty lists, spinners -----------------------------------------------------------

// The area a screen's content shows in: under the navigation bar drawn on top (else the status
// bar) and over the tab bar, if one is drawn.
kit::Rect contentArea() {
    const kit::Rect screen = kit::Screen::main().bounds();
    double top = 20;
    double bottom = screen.height();
    for (const auto& drawn : drawnViews()) {
        if (dynamic_cast<const kit::NavigationBar*>(drawn.view.get()) && !isEmptyArea(drawn.visible)) {
            top = std::max(top, drawn.visible.y() + drawn.visible.height());
        }
        if (dynamic_cast<const kit::TabBar*>(drawn.view.get()) && !isEmptyArea(drawn.visible)) {
            bottom = std::min(bottom, drawn.visible.y());
        }
    }
    return kit::Rect(0, top, screen.width(), std::max(0.0, bottom - top));
}

// The share of the area held by its most common colour, in a picture drawn at a pixel a point
// (below one half when none has most).
double plainShareIn(const kit::ImagePtr& picture, const kit::Rect& area) {
    if (!picture || isEmptyArea(area)) {
        return 0;
    }
    const double scale = picture->scale();
    const int x0 = std::max(0, static_cast<int>(area.x() * scale));
    const int y0 = std::max(0, static_cast<int>(area.y() * scale));
    const int x1 = std::min(picture->pixelWidth(), static_cast<int>((area.x() + area.width()) * scale));
    const int y1 = std::min(picture->pixelHeight(), static_cast<int>((area.y() + area.height()) * scale));
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    return majorityShare(*picture, y0, y1, x0, x1);
}

bool textDrawnIn(const kit::Rect& area) {
    for (const auto& text : drawnTexts()) {
        const kit::Point c = centre(text.frame);
        if (!text.text.empty() && !isEmptyArea(text.frame) && c.x >= area.x() &&
            c.x < area.x() + area.width() && c.y >= area.y() && c.y < area.y() + area.height()) {
            return true;
        }
    }
    return false;
}

// What a settled screen shows that a person takes for a fault: the area under its bar left one
// colour with no word in it, a list with no rows and no word of why, a spinner still turning.
std::vector<std::string> settledProblems(const Sight& sight) {
    std::vector<std::string> out;
    if (sight.alert || !sight.page.empty()) {
        return out; // the tests' browser engine draws no page: its document is judged instead
    }
    const kit::Rect area = contentArea();
    const auto views = drawnViews();
    const bool pageDrawn = std::any_of(views.begin(), views.end(), [](const DrawnView& drawn) {
        return dynamic_cast<const kit::WebView*>(drawn.view.get()) &&
               drawn.visible.width() * drawn.visible.height() >= 100 * 100;
    });
    if (!pageDrawn && !isEmptyArea(area) && !textDrawnIn(area) && plainShareIn(sight.picture, area) >= 0.97) {
        out.push_back("the area under the bar is blank");
    }
    const double screenArea = kit::Screen::main().bounds().width() * kit::Screen::main().bounds().height();
    const bool nothingUnderWay = kit::net::Session::shared().workingTransferCount() == 0;
    for (const auto& drawn : views) {
        const bool table = dynamic_cast<const kit::TableView*>(drawn.view.get()) != nullptr;
        const bool collection = dynamic_cast<const kit::CollectionView*>(drawn.view.get()) != nullptr;
        if ((table || collection) && drawn.visible.width() * drawn.visible.height() >= screenArea / 3) {
            bool rows = false;
            for (const auto& inner : views) {
                rows = rows || (inner.list == drawn.view.get() && !isEmptyArea(inner.visible) &&
                                (isCell(*inner.view) || !inner.view->subviews().empty()));
            }
            if (!rows && !textDrawnIn(drawn.visible) && plainShareIn(sight.picture, drawn.visible) >= 0.97) {
                out.push_back("a list with no rows and no word of why");
            }
        }
        // Judged once everything is answered: while a request is still out (the servers slow on
        // a loaded machine, which the wait for them reports) the spinner tells the truth.
        auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicatorView>(drawn.view);
        if (spinner && spinner->isAnimating() && !isEmptyArea(drawn.visible) && nothingUnderWay) {
            out.push_back("a spinner still turning once everything is answered");
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- The walk --------------------------------------------------------------------------------------

// The options that close an alert or a sheet leaving everything as it was, first found first taken.
constexpr const char* kClosingWords[] = {"取消",   "以后再说", "暂不", "关闭",
                                         "知道了", "我知道了", "好的", "好"};

struct Finding {
    std::string road;
    std::string what;
};

// Where the screens' pictures go: the build folder's crawler/, or the folder PELLAK_CRAWLER_OUT
// names when the crawler runs (copies of it run side by side each keep their own).
std::filesystem::path crawlerOut() {
    const char* folder = std::getenv("PELLAK_CRAWLER_OUT");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path(PELLAK_CRAWLER_OUT);
}

// The tabs whose roads are walked: every one, or those PELLAK_CRAWL_TABS names by their drawn
// titles, joined by commas (to look again at one part of the app quickly; which screens the walks
// reach is judged on whole walks only).
std::optional<std::set<std::string>> tabsWalked() {
    const char* named = std::getenv("PELLAK_CRAWL_TABS");
    if (!named || !*named) {
        return std::nullopt;
    }
    std::set<std::string> tabs;
    std::string rest = named;
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
        tabs.insert(rest.substr(0, comma));
    }
    tabs.insert(rest);
    return tabs;
}

class Crawl {
public:
    struct Options {
        std::size_t depth = kExpandedDepth;
        // The servers answer every request with an error, or none at all: what they serve is
        // not judged, what the app says about it is.
        bool serversFail = false;
        // The signed-in person's name as the app draws it (their own comments take no tap).
        std::string me;
        // The steps whose words change data for good (Crawler.h) are taken at the walk's end with
        // the servers refusing: not where no server answers at all.
        bool refusedSteps = true;
    };

    // What the walk asks of the servers: the requests they received so far, each by its server and
    // route (a tap that sends one did something); a switch that has them refuse every request with
    // a server error before handling it, or answer again; and a mark of all they keep, which
    // differs once anything they keep changed.
    struct Servers {
        std::function<std::vector<std::string>()> sent;
        std::function<void(bool)> refuse;
        std::function<std::string()> kept;
    };

    Crawl(std::string role, std::function<void()> startAnew, Servers servers, Options options)
        : role_(std::move(role)), startAnew_(std::move(startAnew)), servers_(std::move(servers)),
          options_(std::move(options)), folder_(crawlerOut() / role_) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    // Walks every road from the tabs, and takes the steps it noted with the servers refusing
    // unless they are left for later (takeRefused), then reports.
    void walk(bool refusedLater = false) {
        const auto started = std::chrono::steady_clock::now();
        const auto only = tabsWalked();
        for (const auto& tab : tabTitles()) {
            if (!only || only->contains(tab)) {
                queue_.push_back({Tap{"tab", tab, 0}});
            }
        }
        while (!queue_.empty()) {
            Road road = queue_.front();
            queue_.pop_front();
            expand(road);
        }
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!refusedLater) {
            takeRefused();
        }
    }

    // Takes the steps noted on the walk with the servers refusing (in an app started anew with the
    // servers answering, when the walk's app has gone since), then reports the walk.
    void takeRefused() {
        const auto started = std::chrono::steady_clock::now();
        if (options_.refusedSteps) {
            takeRefusedSteps();
        }
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("crawler %s: %zu screens, %d taps (%d on pages, %d skipped for their words, %zu of their "
                    "steps refused), %d lists pulled down, %zu pages, %.0f s\n",
                    role_.c_str(), seen_.size(), taps_, pageTaps_, skipped_, refusedSteps_.size(), pulls_,
                    shownPages_.size(), seconds_);
        if (!options_.serversFail && !tabsWalked()) {
            coverage();
        }
        report();
    }

private:
    // ---- Findings ----

    void fail(const Road& road, const std::string& what) {
        Finding finding{describe(road), what};
        if (reported_.insert(finding.road + "\n" + what).second) {
            findings_.push_back(std::move(finding));
        }
    }

    // The known fault the finding is, if it is one.
    const crawl::Awaited* awaited(const Finding& finding) const {
        for (const auto& entry : crawl::kAwaitedFaults) {
            if (ofRole(entry.role) && startsLike(finding.road, entry.road) &&
                startsLike(finding.what, entry.problem)) {
                return &entry;
            }
        }
        return nullptr;
    }

    // Whether an entry's role is this walk's: every walk (""), a pass of every role ("failing",
    // "offline"), every walk of one role ("teacher") or one walk by its name ("teacher failing").
    bool ofRole(std::string_view role) const {
        if (role == "failing" || role == "offline") {
            return role_.ends_with(" " + std::string(role));
        }
        return role.empty() || role == role_ || role_.starts_with(std::string(role) + " ");
    }

    // A text's start, or a pattern (starting with "^") found at its start.
    static bool startsLike(const std::string& text, std::string_view start) {
        if (start.starts_with("^")) {
            return std::regex_search(text, std::regex(std::string(start)));
        }
        return text.starts_with(start);
    }

    void report() {
        std::set<const crawl::Awaited*> met;
        for (const auto& finding : findings_) {
            if (const auto* known = awaited(finding)) {
                met.insert(known);
                std::printf("crawler %s: known fault (%.*s): %s: %s\n", role_.c_str(),
                            static_cast<int>(known->fault.size()), known->fault.data(), finding.road.c_str(),
                            finding.what.c_str());
            } else {
                ADD_FAILURE() << role_ << ": " << finding.road << ": " << finding.what;
            }
        }
        // Entries of the faults waiting for a fix that this walk no longer meets: mended, or the
        // road changed; the walks of all roles together tell which.
        for (const auto& entry : crawl::kAwaitedFaults) {
            // The walks of all roles together tell which; the passes with the servers failing
            // meet only some.
            if (!options_.serversFail && ofRole(entry.role) && !met.contains(&entry)) {
                std::printf("crawler %s: known fault not met: %.*s › %.*s\n", role_.c_str(),
                            static_cast<int>(entry.road.size()), entry.road.data(),
                            static_cast<int>(entry.problem.size()), entry.problem.data());
            }
        }
    }

    // The screens reached against every screen the app can open by name (its router's), and the
    // ones a drawn control opens beside them. A screen this walk does not reach is another role's
    // walk's or a journey's (held: that walk, or that journey's fixture, fails when it no longer
    // shows it), or one no drawn control opens; one of none of these fails, and so does an entry
    // of the screens not walked that is wrong: a screen the app's router does not have, or one the
    // walk reaches.
    void coverage() {
        const auto names = kit::ScreenRegistry::shared().names();
        std::set<std::string> all(names.begin(), names.end());
        all.insert(screens_.begin(), screens_.end());
        std::string reached;
        for (const auto& name : screens_) {
            reached += " " + name;
        }
        std::printf("crawler %s: %zu screen classes reached of %zu the app can open:%s\n", role_.c_str(),
                    screens_.size(), all.size(), reached.c_str());
        std::string elsewhere;
        std::string missed;
        for (const auto& name : all) {
            if (screens_.contains(name)) {
                continue;
            }
            bool listed = false;
            for (const auto& entry : crawl::kReachedElsewhere) {
                if (entry.screen == name && entry.by != role_) {
                    listed = true;
                    elsewhere += " " + name + " (" + std::string(entry.by) + ")";
                }
            }
            for (const auto& entry : crawl::kNoOpener) {
                listed = listed || entry.screen == name;
            }
            if (!listed) {
                missed += " " + name;
                ADD_FAILURE() << role_ << ": the screen " << name
                              << " is reached by no walk and no journey (Crawler.h lists who reaches it)";
            }
        }
        for (const auto& entry : crawl::kReachedElsewhere) {
            if (entry.by == role_ && !screens_.contains(std::string(entry.screen))) {
                ADD_FAILURE() << role_ << ": the walk no longer reaches " << entry.screen;
            }
        }
        for (const auto& entry : crawl::kNoOpener) {
            if (screens_.contains(std::string(entry.screen))) {
                ADD_FAILURE() << role_ << ": the walk reaches " << entry.screen
                              << ", listed among the screens no drawn control opens";
            }
            if (!all.contains(std::string(entry.screen))) {
                ADD_FAILURE() << "Crawler.h names " << entry.screen << ", a screen the app does not have";
            }
        }
        std::printf("crawler %s: reached by others:%s\n", role_.c_str(), elsewhere.c_str());
        if (role_ == "student") {
            for (const auto& entry : crawl::kNoOpener) {
                std::printf("crawler: no drawn control opens %.*s: %.*s\n",
                            static_cast<int>(entry.screen.size()), entry.screen.data(),
                            static_cast<int>(entry.why.size()), entry.why.data());
            }
        }
        if (!missed.empty()) {
            std::printf("crawler %s: reached by none:%s\n", role_.c_str(), missed.c_str());
        }
    }

    // ---- Checks of what a screen shows ----

    // A row's tap that opens a screen opens its own item: the screen shows one of the texts that
    // tell the row from the others (its title, its content, its number), or a part of one. Beside
    // a longer text, one under four characters is most often a name shared by all the items of one
    // person (the poster of one is a commenter of the next): it tells the item only where the
    // screen is titled by it (its bar's title, or a club's name drawn largest over the club). A
    // control inside a row opens the row's item or its person, named by the row's name (`person`),
    // which a person's page shows anywhere (one's own page, titled as such, names nobody).
    void checkItem(const Road& road, const std::vector<std::string>& item, const Sight& opened,
                   const std::string& what = "the row", const std::string& person = {}) {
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
        const bool longer = std::any_of(item.begin(), item.end(),
                                        [](const std::string& text) { return characters(text) >= 4; });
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
    void checkEntry(const Road& road, const std::vector<std::string>& item, Sight opened) {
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

    // Back from the row read: its unread mark is gone (or lower), and the count on the tab, where it
    // drew one, is lower by at least the row's (reading one row may mark others read too).
    void checkMarkRead(const Road& road, const Target& target, long count, std::optional<long> tabBefore,
                       const std::string& tab) {
        if (auto shown = drawnAt(target)) {
            if (const auto now = unreadMark(*shown); now && *now >= count) {
                fail(road, "the row's unread mark still reads " + std::to_string(*now) + " once it is read");
            }
        }
        if (tabBefore) {
            const long wanted = std::max(0L, *tabBefore - count);
            const long now = tabBadge(tab).value_or(0);
            if (now > wanted) {
                fail(road, "the count on " + tab + " reads " + std::to_string(now) + " once a row of " +
                               std::to_string(count) + " unread is read (" + std::to_string(*tabBefore) +
                               " before)");
            }
        }
    }

    // The servers that keep data (not those of pages, pictures and files).
    static bool dataServer(const std::string& server) {
        return server == "route" || server == "rest" || server == "records" ||
               server == "alternate-records" || server == "buy";
    }

    // One tap asks the servers for each thing once: the same route of a data server twice is a
    // doubled send (two comments, two payments) or a doubled load. Pages, pictures and uploads
    // come in numbers.
    void checkSentOnce(const Road& road, const std::vector<std::string>& sent, std::size_t from) {
        std::map<std::string, int> times;
        for (std::size_t i = from; i < sent.size(); ++i) {
            const auto server = sent[i].substr(0, sent[i].find(' '));
            const bool again =
                std::any_of(crawl::kSentAgain.begin(), crawl::kSentAgain.end(),
                            [&](const crawl::SentAgain& entry) { return entry.route == sent[i]; });
            if (!again && dataServer(server)) {
                ++times[sent[i]];
            }
        }
        for (const auto& [route, count] : times) {
            if (count > 1) {
                fail(road, "one tap sent " + route + " " + std::to_string(count) + " times");
            }
        }
    }

    void checkTexts(const Road& road, const Sight& sight, const std::vector<std::string>& toasts) {
        for (const auto& text : sight.texts) {
            if (holdsEnglish(text)) {
                fail(road, "English text on \"" + sight.title + "\": \"" + text + "\"");
            }
            if (saysNotFound(text)) {
                fail(road, "\"" + sight.title + "\" says not found: \"" + text + "\"");
            }
        }
        for (const auto& text : toasts) {
            if (holdsEnglish(text, 1)) {
                fail(road, "English toast: \"" + text + "\"");
            }
        }
        if (sight.alert) {
            for (const auto& title : sight.alert->buttonTitles) {
                if (holdsEnglish(title, 1)) {
                    fail(road, "English button on \"" + sight.title + "\": \"" + title + "\"");
                }
            }
        }
        // The words of the controls drawn, once for each way the screen reads.
        std::string reads = sight.signature;
        for (const auto& text : sight.texts) {
            reads += "\n" + text;
        }
        if (controlsRead_.insert(reads).second) {
            for (const auto& target : targetsDrawn()) {
                const auto& words = target.tap.words;
                const bool control = target.tap.kind != "row" && target.tap.kind != "cell";
                if (control && !(words.starts_with("[") && words.ends_with("]")) && holdsEnglish(words, 1)) {
                    fail(road, "English control on \"" + sight.title + "\": \"" + words + "\"");
                }
            }
            for (const auto& title : page::engine() ? page::formButtons() : std::vector<std::string>()) {
                if (holdsEnglish(title, 1)) {
                    fail(road, "English button on the page of \"" + sight.title + "\": \"" + title + "\"");
                }
            }
        }
        for (const auto& text : sight.pageTexts) {
            if (holdsEnglish(text)) {
                fail(road, "English text on the page of \"" + sight.title + "\": \"" + text + "\"");
            }
            if (saysNotFound(text)) {
                fail(road, "the page of \"" + sight.title + "\" says not found: \"" + text + "\"");
            }
        }
        if (page::engine() && sight.pageTexts.empty() && !sight.alert) {
            fail(road, "\"" + sight.title + "\" shows a blank page: " + page::address());
        }
    }

    // The page each web view drawn shows: served, and not empty. Answers whether one is drawn.
    bool checkPages(const Road& road, const Sight& sight) {
        bool drawnPage = false;
        for (const auto& drawn : drawnViews()) {
            auto web = std::dynamic_pointer_cast<kit::WebView>(drawn.view);
            if (!web || drawn.visible.width() * drawn.visible.height() < 100 * 100) {
                continue;
            }
            drawnPage = true;
            const std::string address = web->request().value_or("");
            if (address.empty() || address == "about:blank") {
                fail(road, "\"" + sight.title + "\" shows a web page with nothing loaded");
                continue;
            }
            shownPages_.insert(address.substr(0, address.find('?')));
            if (options_.serversFail) {
                continue; // what the servers serve is judged on the walk with them answering
            }
            const std::string problem = pageProblem(address);
            if (!problem.empty()) {
                fail(road, "\"" + sight.title + "\" shows " + address + ": " + problem);
            }
        }
        if (!options_.serversFail) {
            checkPageParts(road, sight);
        }
        return drawnPage;
    }

    // What the page shown on top takes from elsewhere to be drawn and to work (its pictures, its
    // styles, its scripts: the bridge's among them) is served too.
    void checkPageParts(const Road& road, const Sight& sight) {
        static const std::regex part(
            R"(<(?:img|script)\b[^>]*\ssrc=["']([^"']+)["']|<link\b[^>]*\shref=["']([^"']+)["'])");
        const std::string document = page::html();
        for (auto it = std::sregex_iterator(document.begin(), document.end(), part);
             it != std::sregex_iterator(); ++it) {
            const std::string link = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            if (link.starts_with("data:")) {
                continue;
            }
            const std::string address = page::resolved(link);
            const std::string problem = pageProblem(address.substr(0, address.find('#')));
            if (!problem.empty()) {
                fail(road,
                     "the page of \"" + sight.title + "\" takes " + link + " (" + address + "): " + problem);
            }
        }
    }

    std::string pageProblem(const std::string& address) {
        auto known = pages_.find(address);
        if (known != pages_.end()) {
            return known->second;
        }
        std::string problem;
        static const std::regex local(R"(^http://127\.0\.0\.1:(\d+)(/[^#]*)?)");
        std::smatch match;
        if (kit::WebFileAccess::isFileAddress(address)) {
            auto file = kit::WebFileAccess::allowedFile(address);
            auto html = file ? kit::FileManager::readText(*file) : std::nullopt;
            problem = !html ? "the file is not there" : html->empty() ? "the file is empty" : "";
        } else if (std::regex_search(address, match, local)) {
            httplib::Client client("127.0.0.1", std::stoi(match[1]));
            client.set_connection_timeout(5);
            client.set_read_timeout(10);
            const std::string path = match[2].matched ? match[2].str() : "/";
            auto reply = client.Get(path.c_str());
            if (!reply) {
                problem = "no answer";
            } else if (reply->status != 200) {
                problem = "answered " + std::to_string(reply->status) + " " + reply->body.substr(0, 60);
            } else if (reply->body.find_first_not_of(" \t\r\n") == std::string::npos) {
                problem = "a blank page";
            } else if (saysNotFound(reply->body)) {
                problem = "the page says not found";
            }
        } else {
            problem = "a page outside the servers";
        }
        pages_[address] = problem;
        std::printf("crawler %s: page %s: %s\n", role_.c_str(), address.c_str(),
                    problem.empty() ? "served" : problem.c_str());
        return problem;
    }

    // A screen seen for the first time: every check, and its picture saved. Answers whether it
    // was new.
    bool visit(const Road& road, const Sight& sight, bool walkOn) {
        const auto taps = static_cast<std::size_t>(
            std::count_if(road.begin(), road.end(), [](const Tap& tap) { return tap.kind != "scroll"; }));
        // A screen first met from a tab's row shown in place is looked at and left; met again where
        // a screen's own row opens it, it is walked from there.
        const bool walkNow = walkOn && taps <= options_.depth + 1 && !sight.alert;
        if (!seen_.insert(sight.signature).second) {
            if (walkNow && queued_.insert(sight.signature).second) {
                queue_.push_back(road);
            }
            return false;
        }
        if (!sight.alert && !sight.screen.empty()) {
            screens_.insert(sight.screen);
            noteShownScreens(screens_);
        }
        for (const auto& problem : kit::render::lookProblems()) {
            if (!knownLookProblem(problem)) {
                fail(road, "\"" + sight.title + "\": " + problem);
            }
        }
        // The tests' browser engine draws no page: what a page shows is judged by its address.
        if (!checkPages(road, sight) && sight.texts.empty() && plainShare(sight.picture) > 0.97) {
            fail(road, "a blank screen");
        }
        for (const auto& problem : settledProblems(sight)) {
            fail(road, "\"" + sight.title + "\": " + problem);
        }
        save(sight);
        if (walkNow) {
            queued_.insert(sight.signature);
            queue_.push_back(road);
        }
        return true;
    }

    void save(const Sight& sight) {
        std::string name = fileName(sight.title + (sight.alert ? "" : sight.keyboard ? " (keyboard)" : ""));
        int& count = names_[name];
        if (++count > 1) {
            name += " " + std::to_string(count);
        }
        if (!sight.picture) {
            return;
        }
        saveQuickPng(*sight.picture, folder_ / (name + ".png"));
    }

    // ---- Moving about ----

    bool atRoot() { return !visibleAlert() && tabBarDrawn() && !backIsDrawn() && !ownBackDrawn(); }

    // Back on a tab's own screen: by the ways back drawn, else with the app started anew.
    void toRoot() {
        for (int i = 0; i < 12; ++i) {
            if (atRoot() && !kit::Keyboard::shared().isVisible()) {
                return;
            }
            if (auto alert = visibleAlert()) {
                closeAlert(*alert);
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
    }

    // Walks the road from a tab's screen; false when a tap of it is no longer drawn. Keeps the
    // screens passed on the way.
    bool reach(const Road& road) {
        toRoot();
        passed_.clear();
        for (std::size_t i = 0; i < road.size(); ++i) {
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
            } else if (road[i].kind == "scroll") {
                if (!scrollDown()) {
                    fail(road, "walked again, the screen no longer scrolls down");
                    return false;
                }
                rest();
                continue; // the same screen, further down
            } else if (road[i].kind == "option") {
                auto alert = visibleAlert();
                if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(),
                                        road[i].words) == alert->buttonTitles.end()) {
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
    bool passedBefore(const std::string& signature) const {
        return !passed_.empty() &&
               std::find(passed_.begin(), passed_.end() - 1, signature) != passed_.end() - 1;
    }

    // A trap found: the walk goes on in an app started anew, so that what the trap left behind
    // shows on no other road.
    void startAgain() {
        startAnew_();
        passed_.clear();
    }

    // The button that closes an alert leaving everything as it was.
    static bool closesAlert(const std::string& title) {
        for (const char* word : kClosingWords) {
            if (title == word) {
                return true;
            }
        }
        return false;
    }

    void closeAlert(const VisibleAlert& alert) {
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
    static bool closedOnChoosing(const Sight& before, const Sight& now) {
        return !before.root && now.root && !before.alert && now.signature == before.signature + " |tab";
    }

    // The screen as it stands with the keyboard down.
    static Sight withoutKeyboard(Sight sight) {
        if (sight.keyboard) {
            sight.keyboard = false;
            sight.signature.erase(sight.signature.find(" |keyboard"), std::string(" |keyboard").size());
        }
        return sight;
    }

    // Whether the screen is the one before, as drawn (and its page, as it reads).
    static bool backTo(const Sight& before, const Sight& now, double* share = nullptr) {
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
    static bool backToSame(const Sight& before, const Sight& now) {
        return backTo(before, now) && now.stacked == before.stacked;
    }

    void saveTrap(const Road& road, const Sight& before, const Sight& now) {
        const std::string name = fileName("trap " + describe(road));
        for (const auto& [suffix, sight] : {std::pair{" before", &before}, std::pair{" after", &now}}) {
            if (sight->picture) {
                saveQuickPng(*sight->picture, folder_ / (name + suffix + ".png"));
            }
        }
        // What differs, in red over the screen before.
        if (before.picture && now.picture &&
            before.picture->pixels().size() == now.picture->pixels().size()) {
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

    std::string unlike(const Sight& before, const Sight& now) {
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
    static std::optional<Target> closeItem() {
        for (auto& target : targetsDrawn()) {
            // A presented picker draws its "取消" on the right of its bar.
            const bool closes =
                target.tap.words == "取消" || target.tap.words == "关闭" || target.tap.words == "返回";
            if (closes && (target.tap.kind == "button" ||
                           (target.tap.kind == "item" &&
                            (target.tap.words == "取消" ||
                             target.frame.x() < kit::Screen::main().bounds().width() / 3)))) {
                return target;
            }
        }
        return std::nullopt;
    }

    // Takes the way back the screen draws (the bar's back control, its own back arrow, a presented
    // screen's "取消"), else Escape, else a tap beside what covers the screen; answers which.
    std::string goBackOnce(const std::string& shown) {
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

    std::optional<Sight> leave(const Road& road, const Sight& before, const Sight& after, bool first) {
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
            if (crawl::backLeadsTo(after.title, now.title) ||
                (now.signature == before.signature && crawl::changedOnReturn(before.title)) ||
                closedOnChoosing(before, now)) {
                return std::nullopt; // elsewhere or otherwise by design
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
                fail(road, "Escape on \"" + after.title +
                               "\" does not go back one screen: " + unlike(before, escaped));
                saveTrap(road, before, escaped);
                startAgain();
                return std::nullopt;
            }
            return escaped;
        }
        return now;
    }

    // Taps the control and checks what it did; answers the screen shown at the end, or nothing
    // when the walk has to find its way back to the road's screen again.
    std::optional<Sight> tryTap(const Road& road, const Sight& before, const Target& target) {
        Road next = road;
        next.push_back(target.tap);
        ++taps_;
        pageTaps_ += target.tap.kind == "link" || target.tap.kind == "form" ? 1 : 0;
        const int asks = chooserAsks;
        // An address handed to the desktop (its browser opens it) is something done, as the file
        // chooser opening is.
        const std::size_t opened = kit::Application::shared().openedURLs().size();
        std::size_t sentBefore = servers_.sent().size();
        // The page a link leads to, as the browser resolves it against the page shown.
        const std::string leadsTo = target.tap.kind == "link" && leadsToPage(target.address)
                                        ? linkPath(page::resolved(target.address))
                                        : std::string();
        const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
        // A control inside a row (a head, a name, a picture) opens what is the row's, its item or its
        // person (named by the row's name, which other rows may draw too), or what its tile in the row
        // names, unless it is one of a strip of items of their own.
        const bool inRow =
            !row && !target.cellClass.empty() && target.tap.kind != "swipe" && !oneOfAStrip(target);
        auto item = (row || inRow) && target.option.empty() ? ownTexts(target) : std::vector<std::string>();
        const std::string person = inRow && !item.empty() ? rowName(cellOf(target)) : std::string();
        if (!person.empty() && std::find(item.begin(), item.end(), person) == item.end()) {
            item.push_back(person);
        }
        for (auto& text : inRow && !item.empty() ? tileTexts(target) : std::vector<std::string>()) {
            if (characters(text) >= 2 && std::find(item.begin(), item.end(), text) == item.end()) {
                item.push_back(std::move(text));
            }
        }
        const bool entry = row && !item.empty() && menuRow(target);
        const bool unnamed = !item.empty() && opensUnnamed(before.title, target, item);
        // A row's unread mark, and the count on the tab the road starts from: reading lowers both.
        const auto mark = row && target.option.empty() ? unreadMark(target) : std::nullopt;
        const auto tabCount = mark ? tabBadge(road.front().words) : std::nullopt;
        const std::size_t laidOver = overlaysShown();
        // A control that may be a tab of the screen, showing other rows in place: the rows drawn
        // before it, to tell those it shows anew.
        const bool mayShowRows =
            target.option.empty() && !options_.serversFail && !inPlace_ &&
            (target.tap.kind == "button" || target.tap.kind == "item" || target.tap.kind == "view");
        const auto rowsBefore = mayShowRows ? rowsDrawn() : std::set<std::string>();
        const auto placesBefore = mayShowRows ? controlPlaces() : std::set<std::string>();
        act(target);
        rest();
        alertOptions_.clear();
        if (!target.option.empty()) {
            // An option of the alert or sheet the tap brought up: what it does is judged as the
            // tap's, against the screen under the alert.
            auto alert = visibleAlert();
            if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), target.option) ==
                              alert->buttonTitles.end()) {
                return std::nullopt;
            }
            next.push_back(Tap{"option", target.option, 0});
            sentBefore = servers_.sent().size();
            tapAlertButton(target.option);
            rest();
        }
        Sight after = look();
        noteShownScreens(screens_); // a sheet over the screen, taken for its keyboard, included
        if (!leadsTo.empty() && linkPath(page::address()) != leadsTo) {
            fail(next, "the link does not open " + leadsTo + ": \"" + after.title + "\" shows " +
                           (page::address().empty() ? std::string("no page") : page::address()));
        }
        const auto history = toastHistory();
        const std::vector<std::string> toasts(
            history.begin() + static_cast<long>(std::min(before.toasts, history.size())), history.end());
        checkTexts(next, after, toasts);
        const auto sentNow = servers_.sent();
        checkSentOnce(next, sentNow, sentBefore);
        if (after.alert && !before.alert) {
            outcome_ = "alert " + after.title;
            if (target.option.empty()) {
                for (const auto& option : after.alert->buttonTitles) {
                    if (lasting(option)) {
                        // An alert's one button only closes it, whatever it reads.
                        if (after.alert->buttonTitles.size() > 1) {
                            noteLasting(road, before, target.tap, target.alike, option);
                        }
                    } else if (!closesAlert(option)) {
                        alertOptions_.push_back(option);
                    }
                }
            }
            // An alert or a sheet takes the keyboard down with it, and it stays down when they go:
            // the screen under them is the same.
            auto closed = [&](const Sight& now) {
                const bool keyboardWent = before.keyboard && !now.keyboard;
                return backToSame(before, now) || (keyboardWent && backToSame(withoutKeyboard(before), now));
            };
            if (visit(next, after, false)) {
                // Escape closes the alert or sheet, and it alone.
                press(Key::Escape);
                rest();
                Sight now = look();
                if (closed(now)) {
                    return now;
                }
                fail(next, "Escape does not close \"" + after.title + "\" alone: " + unlike(before, now));
                if (now.signature != after.signature) {
                    saveTrap(next, before, now);
                    startAgain();
                    return std::nullopt;
                }
            }
            closeAlert(*after.alert);
            rest();
            Sight now = look();
            if (!closed(now)) {
                fail(next, "closing the alert, " + unlike(before, now));
                saveTrap(next, before, now);
                startAgain();
                return std::nullopt;
            }
            return now;
        }
        // The keyboard coming up for a field of the same screen is a change drawn, and so is the
        // keyboard going down when a tap on the same screen ends the editing.
        const bool typing = after.title == before.title && after.keyboard && !before.keyboard;
        const bool doneTyping =
            before.keyboard && !after.keyboard && after.signature == withoutKeyboard(before).signature;
        // A screen pushed or put in the place of the one before is another screen, also when its
        // class and title are the same (another item's detail).
        const bool restacked = !after.alert && !before.alert && after.stacked != before.stacked;
        const bool deeper = restacked && after.stacked.size() > before.stacked.size();
        // The screen went and one it was opened from shows (a chooser's row that picks a value and
        // closes it, its title now naming the value): a way back taken, not a screen opened.
        const bool closedItself =
            restacked && after.stacked.size() < before.stacked.size() &&
            std::equal(after.stacked.begin(), after.stacked.end(), before.stacked.begin());
        // The same screens stacked and the same screen drawn, its title reading otherwise: a value
        // chosen in place (a week picked from the list the screen lays under its title), not
        // another screen to go back from.
        const bool retitled = !restacked && !after.alert && !before.alert && after.screen == before.screen &&
                              after.page == before.page && after.root == before.root &&
                              after.keyboard == before.keyboard && after.title != before.title;
        if ((after.signature != before.signature && !typing && !doneTyping && !retitled) || restacked) {
            outcome_ = "screen " + after.signature;
            if ((passedBefore(after.signature) && !deeper) || closedItself) {
                return std::nullopt; // a way back to a screen of the road, taken
            }
            if (after.root) {
                visit(next, after, false);
                return std::nullopt; // another tab: nothing to go back from
            }
            // Which item or entry a row opens is judged with the servers answering: failing, the
            // screen it opens has nothing of its item to show.
            if (deeper && !item.empty() && !unnamed && !options_.serversFail) {
                after.heading = headingTexts();
                if (entry) {
                    checkEntry(next, item, after);
                } else if (row) {
                    checkItem(next, item, after);
                } else {
                    checkItem(next, item, after, "\"" + target.tap.words + "\" in its row", person);
                }
            }
            // What a tab's row opens is looked at and left: the screens of its kind are walked
            // where the screen's own rows open them.
            const bool first = visit(next, after, !inPlace_);
            auto back = leave(next, before, after, first);
            if (back && mark) {
                checkMarkRead(next, target, *mark, tabCount, road.front().words);
            }
            return back;
        }
        std::vector<kit::Rect> own;
        if (target.tap.kind == "row" || target.tap.kind == "cell") {
            own.push_back(target.frame); // its highlight
        }
        const bool sent = sentBefore != sentNow.size();
        const bool changed =
            sent || after.texts != before.texts || after.keyboard != before.keyboard || !toasts.empty() ||
            chooserAsks != asks || kit::Application::shared().openedURLs().size() != opened ||
            after.pageTexts != before.pageTexts || after.pageScripts > before.pageScripts ||
            changedPixels(before.picture, after.picture, turned(before, after, own)) >= kChangedPixels;
        outcome_ = !toasts.empty() ? "toast " + toasts.back() : changed ? "changed" : "nothing";
        if (changed && after.texts == before.texts && after.pageTexts.empty() &&
            plainShare(after.picture) > 0.97) {
            fail(next, "a blank screen over \"" + before.title + "\"");
        }
        if (overlaysShown() > laidOver && !after.keyboard && !before.keyboard) {
            // Something laid over the screen (a menu, a chooser, a picture shown alone): Escape
            // closes it, and it alone.
            outcome_ = "laid over";
            press(Key::Escape);
            rest();
            Sight now = look();
            if (!backToSame(before, now)) {
                fail(next, "Escape does not close what the tap laid over \"" + before.title +
                               "\" alone: " + unlike(before, now));
                saveTrap(next, before, now);
                startAgain();
                return std::nullopt;
            }
            return now;
        }
        if (!changed && !inert(before.title, target, options_.me)) {
            fail(next, "a dead tap: nothing happened on \"" + before.title + "\"");
            if (auto hit = hitViewAt(target.point)) {
                std::printf("crawler %s: the dead tap %s landed on %s (%.4f differs)\n", role_.c_str(),
                            describe(next).c_str(), hit->description().c_str(),
                            differing(before, after, own));
                saveQuickPng(*after.picture, folder_ / fileName("dead " + describe(next) + ".png"));
            }
        }
        // A control that told the servers and changed its own look (a like, a collection, a
        // setting's switch) is a toggle: it is tapped once more, so that the walk goes on over
        // the data as it found it, and a road named by what that data reads (a post's likers'
        // line, which the walk's own like would change) is walked again as it was found.
        const bool toggleKind = target.tap.kind == "button" || target.tap.kind == "item" ||
                                target.tap.kind == "switch" || target.tap.kind == "view";
        const bool toldServers = std::any_of(
            sentNow.begin() + static_cast<long>(std::min(sentBefore, sentNow.size())), sentNow.end(),
            [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
        if (toldServers && toggleKind && target.option.empty() &&
            changedPixelsIn(before.picture, after.picture, target.frame) >= kChangedPixels) {
            if (auto again = drawnAt(target)) {
                act(*again);
                rest();
                after = look();
            }
        }
        // A tab of the screen (a segment, a strip's button): the rows it shows in place of those
        // drawn before (a club's activities in place of its photos) are walked as the screen's own
        // are. A toggle tapped back shows the rows it found.
        if (mayShowRows && changed && !after.alert && !after.keyboard && after.stacked == before.stacked) {
            const auto rowsNow = rowsDrawn();
            if (std::any_of(rowsNow.begin(), rowsNow.end(),
                            [&](const std::string& shown) { return !rowsBefore.contains(shown); })) {
                if (before.root) {
                    rootsFound_.try_emplace(road.front().words, before);
                }
                walkInPlace(next, after, rowsBefore);
                return comeBack(road, before, target, placesBefore);
            }
        }
        return after;
    }

    // Where each control a finger can tap is drawn, by its kind and place.
    static std::set<std::string> controlPlaces() {
        std::set<std::string> out;
        for (const auto& target : targetsDrawn()) {
            char place[64];
            std::snprintf(place, sizeof place, " %.0f,%.0f", target.frame.x(), target.frame.y());
            out.insert(target.tap.kind + place);
        }
        return out;
    }

    // Back on the screen as it was before its tab was tapped, so the walk goes on from there: a
    // screen the road opens anew shows its first tab again, while a tab's own screen, which stays,
    // keeps the tab last shown, and the tab shown before (drawn as a control again where none
    // could be tapped) is tapped once more. Where that does not bring it back, the app starts anew.
    std::optional<Sight> comeBack(const Road& road, const Sight& before, const Target& tab,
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
            const bool inBand =
                std::abs(centre(target.frame).y - centre(tab.frame).y) < tab.frame.height() / 2;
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

    // The rows (and cells) drawn now, by their kind and words.
    static std::set<std::string> rowsDrawn() {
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
    void walkInPlace(const Road& road, const Sight& shown, const std::set<std::string>& rowsBefore) {
        checkShown(road, shown, " (" + road.back().words + ")");
        std::vector<Target> planned;
        std::map<std::string, std::size_t> kinds;
        for (auto& target : targetsDrawn()) {
            const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
            if (row && !rowsBefore.contains(target.tap.kind + " " + target.tap.words)) {
                plan(road, shown, std::move(target), kinds, planned);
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

    // The control of the target's kind drawn now where the target was, whatever it reads now.
    static std::optional<Target> drawnAt(const Target& target) {
        for (auto& drawn : targetsDrawn()) {
            if (drawn.tap.kind == target.tap.kind && std::abs(drawn.frame.x() - target.frame.x()) < 0.5 &&
                std::abs(drawn.frame.y() - target.frame.y()) < 0.5 &&
                std::abs(drawn.frame.width() - target.frame.width()) < 0.5 &&
                std::abs(drawn.frame.height() - target.frame.height()) < 0.5) {
                return drawn;
            }
        }
        return std::nullopt;
    }

    // Adds the target to the plan unless its words change data for good (its step, taken at the
    // walk's end with the servers refusing, if it is one of those) or it is one more of a kind
    // planned already: rows of one kind until two of them do alike (tapAll), a control inside a
    // row once.
    void plan(const Road& road, const Sight& here, Target target, std::map<std::string, std::size_t>& kinds,
              std::vector<Target>& planned) {
        noteLasting(road, here, target.tap, target.alike);
        if (lasting(target.tap.words)) {
            ++skipped_;
            return;
        }
        const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
        if (!target.alike.empty() && kinds[target.alike]++ >= (row ? kRowsOfAKind : 1)) {
            return;
        }
        if (planned.size() < kControlsPerScreen) {
            planned.push_back(std::move(target));
        }
    }

    // Where a control is drawn, by its kind, words and place: one drawn in the same place after
    // the screen scrolled stays put (a bar's, an input bar's).
    static std::string placeOf(const Target& target) {
        char place[64];
        std::snprintf(place, sizeof place, " %.0f,%.0f", target.frame.x(), target.frame.y());
        return target.tap.kind + " " + target.tap.words + place;
    }

    void expand(const Road& road) {
        if (!reach(road)) {
            return;
        }
        Sight here = look();
        visit(road, here, false);
        std::vector<Target> planned;
        std::map<std::string, std::size_t> kinds;
        std::set<std::string> drawnFirst;
        for (auto& target : targetsDrawn()) {
            drawnFirst.insert(placeOf(target));
            drawnFirst.insert(target.tap.kind + " " + target.tap.words);
            plan(road, here, std::move(target), kinds, planned);
        }
        // The page's links and buttons, as many again; of links alike (to one page or command with
        // other arguments) the first few stand for the rest.
        std::map<std::string, std::size_t> alike;
        std::size_t links = 0;
        for (auto& target : pageTargets()) {
            if (lasting(target.tap.words)) {
                ++skipped_;
                noteLasting(road, here, target.tap, "");
                continue;
            }
            if ((leadsToPage(target.address) && !target.address.empty() &&
                 alike[linkPath(target.address)]++ >= kLinksAlike) ||
                links >= kControlsPerScreen) {
                continue;
            }
            ++links;
            planned.push_back(std::move(target));
        }
        std::optional<Sight> current = here;
        // What each kind of row did when tapped: rows alike lead to screens alike, so once two
        // rows of a kind did the same, the first stands for the rest (further down too).
        std::map<std::string, std::vector<std::string>> did;
        if (!tapAll(road, here, planned, did, current)) {
            return;
        }
        trySwipes(road, here, current);
        pullLists(road, here, current);

        // One screenful further down: the rows and controls under the fold (a detail's comments),
        // those not drawn at first.
        if (!here.page.empty() || here.alert || here.keyboard) {
            return;
        }
        if (!current || !backTo(here, *current)) {
            if (!reach(road)) {
                return;
            }
        }
        if (!scrollDown()) {
            return;
        }
        rest();
        Road down = road;
        down.push_back(Tap{"scroll", "down", 0});
        Sight below = look();
        checkShown(down, below, " (further down)");
        planned.clear();
        for (auto& target : targetsDrawn()) {
            if (!drawnFirst.contains(placeOf(target)) &&
                !drawnFirst.contains(target.tap.kind + " " + target.tap.words)) {
                plan(down, below, std::move(target), kinds, planned);
            }
        }
        current = below;
        tapAll(down, below, planned, did, current);
    }

    // What the screen shows further down, or as one of its tabs shows it: the checks of a screen
    // seen, and its picture saved, named with the note.
    void checkShown(const Road& road, const Sight& shown, const std::string& note) {
        checkTexts(road, shown, {});
        for (const auto& problem : kit::render::lookProblems()) {
            if (!knownLookProblem(problem)) {
                fail(road, "\"" + shown.title + "\": " + problem);
            }
        }
        for (const auto& problem : settledProblems(shown)) {
            fail(road, "\"" + shown.title + "\": " + problem);
        }
        Sight named = shown;
        named.title += note;
        save(named);
    }

    // Taps each control planned on the screen as the road shows it; false when the road can no
    // longer be walked.
    bool tapAll(const Road& road, const Sight& here, std::vector<Target>& planned,
                std::map<std::string, std::vector<std::string>>& did, std::optional<Sight>& current) {
        for (std::size_t at = 0; at < planned.size(); ++at) {
            const Target plan = planned[at];
            if (const auto& done = did[plan.alike];
                !plan.alike.empty() && done.size() >= 2 && done[done.size() - 1] == done[done.size() - 2]) {
                continue;
            }
            // Each control is tried on the screen as the road shows it, not as the last tap left it.
            if (!current || !backTo(here, *current)) {
                if (!reach(road)) {
                    return false;
                }
                current = look();
            }
            auto target = findTarget(plan.tap);
            if (!target) {
                continue;
            }
            target->option = plan.option;
            outcome_ = "nothing";
            current = tryTap(road, *current, *target);
            if (!plan.alike.empty()) {
                did[plan.alike].push_back(outcome_);
            }
            // Each option of the alert or sheet it brought up, but those that close it or change
            // data for good, is taken next, from the screen as the road shows it.
            for (const auto& option : alertOptions_) {
                Target again = plan;
                again.option = option;
                again.alike.clear();
                planned.insert(planned.begin() + static_cast<long>(at) + 1, std::move(again));
            }
            alertOptions_.clear();
        }
        return true;
    }

    // The buttons drawn across the row's band of the screen (a row's own controls, or the
    // actions a swipe shows beside it).
    static std::vector<Target> buttonsBeside(const kit::Rect& row) {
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
    void trySwipes(const Road& road, const Sight& here, std::optional<Sight>& current) {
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
                stayed = stayed ||
                         (target.tap.kind == "row" && std::abs(target.frame.x() - row->frame.x()) < 0.5 &&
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

    // ---- Lists pulled down ----

    // The lists drawn that refresh when a finger pulls them down (their header shown), where a
    // finger reaches their top, in drawing order.
    static std::vector<std::shared_ptr<kit::RefreshTableView>> refreshingLists() {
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

    // A row a list draws: all its words, its name, and where it lies in the list.
    struct ListRow {
        std::string words;
        std::string name;
        double at = 0;
    };

    // The rows the list draws now, from its top down.
    static std::vector<ListRow> rowsOf(const std::shared_ptr<kit::RefreshTableView>& list) {
        std::vector<ListRow> out;
        for (const auto& drawn : drawnViews()) {
            if (drawn.list == list.get() && isCell(*drawn.view) && !isEmptyArea(drawn.visible)) {
                out.push_back({firstWords(drawn.view, true), rowName(drawn.view),
                               drawn.view->convertRectTo(drawn.view->bounds(), list).y()});
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const ListRow& a, const ListRow& b) { return a.at < b.at; });
        return out;
    }

    // Each list of the screen that refreshes when pulled down is pulled down, from the screen as the
    // road shows it, and checked (pullDown), unless one like it was.
    void pullLists(const Road& road, const Sight& here, std::optional<Sight>& current) {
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
    void pullDown(const Road& road, const std::shared_ptr<kit::RefreshTableView>& list) {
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
    static std::string rowShownTwice(const std::shared_ptr<kit::RefreshTableView>& list, double length) {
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
            const double room =
                std::min(length + list->bounds().height(), list->contentSize().height) - shown;
            const double step = std::min(area.height() - 60, room);
            if (step < 1) {
                break;
            }
            dragFrom({area.x() + area.width() / 2, area.y() + area.height() - 20}, 0, -step);
            rest();
        }
        return {};
    }

    // ---- Steps refused ----

    // A step whose words change data for good, met on the walk: the control on the screen the road
    // shows, or the option of the alert or sheet its tap brings up.
    struct RefusedStep {
        Road road;
        Tap tap;
        std::string option;
    };

    // Notes the step of a control whose words change data for good, when its words are among those
    // taken with the servers refusing; of controls alike (each row's 删除) the first stands for the
    // rest.
    void noteLasting(const Road& road, const Sight& here, const Tap& tap, const std::string& alike,
                     const std::string& option = {}) {
        if (!refusedStep(option.empty() ? tap.words : option)) {
            return;
        }
        const std::string key =
            here.signature + "\n" + (alike.empty() ? tap.kind + " " + tap.words : alike) + "\n" + option;
        if (refusedMet_.insert(key).second) {
            refusedSteps_.push_back({road, tap, option});
        }
    }

    // The steps noted, each taken from the screen its road shows with the servers refusing every
    // request, the deepest first: a step that takes something away for good where nothing refuses
    // it (a conversation deleted on the device) comes after those on the screens it leads to.
    void takeRefusedSteps() {
        // How many screens deep a step's road goes: a swipe, a screenful down and an option stay on
        // the screen.
        auto depth = [](const RefusedStep& step) {
            return std::count_if(step.road.begin(), step.road.end(), [](const Tap& tap) {
                return tap.kind != "swipe" && tap.kind != "scroll" && tap.kind != "option";
            });
        };
        std::stable_sort(refusedSteps_.begin(), refusedSteps_.end(),
                         [&](const RefusedStep& a, const RefusedStep& b) { return depth(a) > depth(b); });
        for (const auto& step : refusedSteps_) {
            takeRefused(step);
            servers_.refuse(options_.serversFail);
        }
    }

    // Types into each empty input drawn where a finger reaches it (a comment's, a chat's, a form's
    // fields), as a person does before sending; the characters a field refuses (letters in a
    // number's field) are left out. Answers the text typed, or nothing when no input was empty.
    std::string fillInputs() {
        static const std::string kTyped = "很好2026";
        bool typed = false;
        for (const auto& drawn : drawnViews()) {
            auto field = std::dynamic_pointer_cast<kit::TextField>(drawn.view);
            auto text = std::dynamic_pointer_cast<kit::TextView>(drawn.view);
            if ((!field && !text) || isEmptyArea(drawn.visible) || !drawn.view->userInteractionEnabled ||
                (field ? !field->displayText().empty() : !text->text().empty()) ||
                !landsOn(centre(drawn.visible), drawn.view)) {
                continue;
            }
            const std::size_t laidOver = overlaysShown();
            touch(centre(drawn.visible));
            if (!drawn.view->isFirstResponder()) {
                // A field that chooses rather than takes typing (a date's): its chooser closed.
                if (overlaysShown() > laidOver || visibleAlert()) {
                    press(Key::Escape);
                    rest();
                }
                continue;
            }
            for (const auto& character : kit::textediting::characters(kTyped)) {
                if (field) {
                    field->insertText(character);
                } else {
                    text->insertText(character);
                }
            }
            runUntilIdle();
            typed = true;
        }
        return typed ? kTyped : std::string();
    }

    // How many pictures that tell of a failure are drawn (Crawler.h).
    static std::size_t failurePicturesDrawn() {
        std::size_t count = 0;
        for (const auto& drawn : drawnViews()) {
            const bool own = dynamic_cast<const kit::ImageView*>(drawn.view.get()) ||
                             dynamic_cast<const kit::Button*>(drawn.view.get());
            if (own && !isEmptyArea(drawn.visible)) {
                const std::string picture = pictureOf(drawn.view);
                count += std::count(crawl::kFailurePictures.begin(), crawl::kFailurePictures.end(), picture);
            }
        }
        return count;
    }

    // Takes the step with the servers refusing, its inputs filled first, and a confirmation it asks
    // for before sending anything given. When it sent the servers anything: it sent each request
    // once, the screen says why it did not go through (a toast, an alert, a text drawn anew) and
    // shows nothing that tells of success, and nothing the servers keep changed.
    void takeRefused(const RefusedStep& step) {
        Road next = step.road;
        next.push_back(step.tap);
        if (!reach(step.road)) {
            return;
        }
        const std::string typed = fillInputs();
        auto target = findTarget(step.tap);
        if (!target) {
            std::printf("crawler %s: %s is no longer drawn for its step\n", role_.c_str(),
                        describe(next).c_str());
            return;
        }
        const Sight before = look(false);
        const std::size_t failuresDrawn = failurePicturesDrawn();
        const std::size_t toastsBefore = toastHistory().size();
        const std::size_t sentBefore = servers_.sent().size();
        const std::string kept = servers_.kept();
        ++taps_;
        servers_.refuse(true);
        act(*target);
        rest();
        const auto alert = visibleAlert();
        std::string option = step.option;
        if (option.empty() && alert && servers_.sent().size() == sentBefore) {
            // Asked to confirm before anything is sent: confirmed.
            for (const auto& title : alert->buttonTitles) {
                if (!closesAlert(title) && alert->buttonTitles.size() > 1) {
                    option = title;
                    break;
                }
            }
        }
        if (!option.empty()) {
            next.push_back(Tap{"option", option, 0});
            if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), option) ==
                              alert->buttonTitles.end()) {
                std::printf("crawler %s: %s is no longer offered for its step\n", role_.c_str(),
                            describe(next).c_str());
                return;
            }
            tapAlertButton(option);
            rest();
        }
        const Sight after = look(false);
        const auto sent = servers_.sent();
        servers_.refuse(options_.serversFail);
        checkSentOnce(next, sent, sentBefore);
        if (servers_.kept() != kept) {
            fail(next, "with the servers refusing, what they keep changed");
        }
        const bool refused = std::any_of(
            sent.begin() + static_cast<long>(std::min(sentBefore, sent.size())), sent.end(),
            [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
        if (!refused) {
            std::printf("crawler %s: %s sent the servers nothing to refuse\n", role_.c_str(),
                        describe(next).c_str());
            return;
        }
        // What the screen says now: the toasts since the step, the alert on top, the texts drawn anew
        // on the screen or its page (not those the person typed, nor a time or a count), a picture
        // that tells of a failure drawn anew.
        const auto history = toastHistory();
        std::vector<std::string> said(
            history.begin() + static_cast<long>(std::min(toastsBefore, history.size())), history.end());
        if (after.alert) {
            said.push_back(after.alert->title.value_or(""));
            said.push_back(after.alert->message.value_or(""));
        }
        static const std::regex figures(R"(^[\s0-9:.,/%+-]*$)");
        auto addNew = [&](const std::vector<std::string>& now, const std::vector<std::string>& was) {
            for (const auto& text : now) {
                if (std::find(was.begin(), was.end(), text) == was.end() &&
                    !std::regex_match(text, figures) &&
                    (typed.empty() || text.find(typed) == std::string::npos)) {
                    said.push_back(text);
                }
            }
        };
        addNew(after.texts, before.texts);
        addNew(after.pageTexts, before.pageTexts);
        if (failurePicturesDrawn() > failuresDrawn) {
            said.emplace_back("[a picture telling of a failure]");
        }
        said.erase(std::remove(said.begin(), said.end(), std::string()), said.end());
        for (const auto& text : said) {
            for (auto word : crawl::kSuccessWords) {
                if (text.find(word) != std::string::npos) {
                    fail(next, "with the servers refusing, the step shows \"" + text + "\"");
                }
            }
        }
        if (said.empty()) {
            fail(next, "with the servers refusing, the step says nothing of it on \"" + after.title + "\"");
        }
        std::printf("crawler %s: %s refused: %s\n", role_.c_str(), describe(next).c_str(),
                    said.empty() ? "" : said.front().c_str());
    }

    std::string role_;
    std::function<void()> startAnew_;
    Servers servers_;
    Options options_;
    std::filesystem::path folder_;
    std::deque<Road> queue_;
    std::vector<std::string> passed_; // the screens of the road walked last, in order
    std::set<std::string> seen_;
    std::set<std::string> queued_;            // the screens whose walk is queued
    std::map<std::string, Sight> rootsFound_; // tabs' own screens with tabs, as first walked
    std::set<std::string> screens_;           // the classes of the screens reached
    std::map<std::string, int> names_;
    std::map<std::string, std::string> pages_; // each address asked for, with what was wrong
    std::set<std::string> shownPages_;         // the pages shown, without their queries
    std::set<std::string> reported_;
    std::set<std::string> controlsRead_; // the screens whose controls' words were read, as they read
    // The screens each menu's entries opened (by the road to the menu, then the screen's
    // signature), with the entry that opened each.
    struct EntryOpened {
        Road road;
        std::vector<std::string> item;
        Sight opened;
        bool checked = false;
    };
    std::map<std::string, std::map<std::string, EntryOpened>> entriesOpened_;
    std::vector<Finding> findings_;
    std::vector<RefusedStep> refusedSteps_; // the steps to take with the servers refusing
    std::set<std::string> refusedMet_;      // those noted, by screen and control (or controls alike)
    int pulls_ = 0;                         // the lists pulled down that refreshed
    std::set<std::string> listsPulled_;     // the kinds of lists pulled down, by screen and place
    double seconds_ = 0;                    // the time the walk and its steps took
    std::string outcome_;                   // what the last tap did: the screen it opened, an alert, a change
    std::vector<std::string> alertOptions_; // the options of the alert the last tap brought up
    bool inPlace_ = false;                  // walking the rows a tab of a screen shows in place
    int taps_ = 0;
    int pageTaps_ = 0;
    int skipped_ = 0;
};

class Crawler : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        chooserAsks = 0;
        kit::PhotoPicker::setChooser([](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
            ++chooserAsks;
            answer(std::nullopt);
        });
    }

    // The requests the stand-in received so far, each by its server, method and route ("route
    // POST circle/main/info"), leaving out the push channel's asks, which the app makes by itself
    // as time passes.
    std::vector<std::string> requestsSent() const {
        std::vector<std::string> out;
        for (const auto& line : standInLog()) {
            const auto arrow = line.find(" -> ");
            if (arrow != std::string::npos && line.find("userMessage/push") == std::string::npos) {
                out.push_back(line.substr(0, arrow));
            }
        }
        return out;
    }

    // Walks as the role, then again, nearer the tabs, with every request refused with a server
    // error, and once more with the servers stopped. The steps that change data for good met by
    // the first two are taken with the servers refusing.
    void crawlAs(const std::string& role, const std::string& phone, const std::string& password,
                 const std::string& me) {
        ASSERT_NO_FATAL_FAILURE(launchAndSignIn(phone, password));
        rest();
        auto startAnew = [this] {
            delegate = relaunch();
            if (waitDrawn("发现新版本", 4)) {
                tapOn("以后再说");
            }
            rest();
        };
        const Crawl::Servers servers{[this] { return requestsSent(); },
                                     [this](bool refuse) { standIn.setFailingAll(refuse); },
                                     [this] { return keptMark(); }};
        // The steps the walk noted are taken after the walk with the servers failing, so that what
        // they leave on the device (a conversation deleted there) is not that walk's.
        Crawl answering(role, startAnew, servers, {kExpandedDepth, false, me});
        answering.walk(true);

        standIn.setFailingAll(true);
        startAnew();
        Crawl(role + " failing", startAnew, servers, {kFailingDepth, true, me}).walk();
        standIn.setFailingAll(false);
        startAnew();
        answering.takeRefused();

        cancelNetworkWork();
        standIn.stop();
        startAnew();
        Crawl(role + " offline", startAnew, servers, {kOfflineDepth, true, me, false}).walk();
    }

    // A mark of all the stand-in keeps: its state file with the changes written beside it (the
    // index of those changes is only read), and the uploaded files by name and size. Any write
    // changes it.
    std::string keptMark() const {
        std::string mark;
        for (const char* name : {"standin.sqlite", "standin.sqlite-wal"}) {
            std::ifstream file(standInState() / name, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            mark +=
                std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes)) + " ";
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(standInState() / "uploads", error)) {
            mark += entry.path().filename().string() + ":" + std::to_string(entry.file_size(error)) + " ";
        }
        return mark;
    }
};

TEST_F(Crawler, Student) {
    crawlAs("student", "13800000001", "xuesheng123", "小雨");
}

TEST_F(Crawler, Teacher) {
    crawlAs("teacher", "13800000002", "jiaoshi123", "王老师");
}

TEST_F(Crawler, Officer) {
    crawlAs("officer", "13800000003", "ganbu123", "思远");
}

} // namespace
} // namespace pellak::testing
