// What is drawn where a finger reaches it, and the taps and roads that reach it: the controls of the
// screen and the page's links, a road's taps walked again, the words and marks of a row.

#include "Reading.h"

#include "messages/SystemNotifyController.h"

#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

bool isEmptyArea(const kit::Rect& r) {
    return r.width() <= 0 || r.height() <= 0;
}

static kit::Rect intersect(const kit::Rect& a, const kit::Rect& b) {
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

bool isCell(const kit::View& view) {
    return dynamic_cast<const kit::TableViewCell*>(&view) ||
           dynamic_cast<const kit::CollectionViewCell*>(&view);
}

// toParentRoot: the transform from the superview's bounds to the root (identity for a window).
static void walkViews(const std::shared_ptr<kit::View>& view, const kit::AffineTransform& toParentRoot,
                      const kit::Rect& clip, bool inBar, const kit::View* list,
                      std::shared_ptr<kit::View> cell, std::vector<DrawnView>& out) {
    if (!view || view->isHidden() || view->alpha() < 0.01) {
        return;
    }
    const kit::AffineTransform toRoot = view->transformToSuperview().concat(toParentRoot);
    const kit::Rect visible = intersect(toRoot.apply(view->bounds()), clip);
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
        walkViews(sub, toRoot, inner, inBar, list, cell, out);
    }
}

std::vector<DrawnView> drawnViews() {
    std::vector<DrawnView> out;
    const kit::Rect screen = kit::Screen::main().bounds();
    for (const auto& window : kit::Application::shared().windows()) {
        if (window && !window->isHidden()) {
            window->layoutIfNeeded();
            walkViews(window, kit::AffineTransform(), screen, false, nullptr, nullptr, out);
        }
    }
    return out;
}

static bool takesTaps(const kit::View& view) {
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

std::string describe(const Road& road) {
    std::string out;
    for (const auto& tap : road) {
        out += (out.empty() ? "" : " › ") + tap.name();
    }
    return out;
}

// The section of the list a row or cell is in.
static std::size_t sectionOf(const std::shared_ptr<kit::View>& cell) {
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

static std::string alikeKey(const DrawnView& drawn, const std::string& picture) {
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
        // A view reads by its first words, but by all of them where they name a payment (its row
        // reads its logo's character first): the walk leaves that step for its end.
        std::string words = firstWords(view, allWords);
        if (const std::string all = firstWords(view, true);
            !allWords &&
            std::any_of(crawl::kPaymentWords.begin(), crawl::kPaymentWords.end(),
                        [&](std::string_view word) { return all.find(word) != std::string::npos; })) {
            words = all;
        }
        add(kind, std::move(words), drawn.visible, drawn);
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
static std::string handlerAddress(const std::string& handler, const std::string& document) {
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
static void swipeRow(const Target& row) {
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
// (Crawler.h): a payment's, or one of those words and no other that keeps a step untaken.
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
    return holds(crawl::kPaymentWords) || (holds(crawl::kRefusedWords) && !holds(crawl::kNeverRefused));
}

bool paysBehindPassword(const std::string& words) {
    return std::any_of(crawl::kPasswordPayments.begin(), crawl::kPasswordPayments.end(),
                       [&](std::string_view word) { return words.find(word) != std::string::npos; });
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
static bool matches(std::string_view field, const std::string& text) {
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
static std::string rowWords(const Target& target) {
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
static std::optional<long> badgeCount(const std::string& text) {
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
static std::shared_ptr<kit::View> controlAt(const Target& target) {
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
static bool onScreen(std::string_view field, const std::string& title) {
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

// The kind of notice a system notice's row holds, as "SystemNotifyCell kind N"; empty for any other
// row.
static std::string noticeKind(const Target& target) {
    auto row = std::dynamic_pointer_cast<SystemNotifyCell>(cellOf(target));
    return row ? "SystemNotifyCell kind " + std::to_string(row->type) : std::string();
}

// `me` is the signed-in person's name as the app draws it, for the entries written "{me}".
bool inert(const std::string& screen, const Target& target, const std::string& me) {
    const Tap& tap = target.tap;
    const bool inRow = tap.kind == "row" || tap.kind == "cell";
    for (const auto& entry : crawl::kInertControls) {
        // A kind "row Class" is a row (or a control inside one) of that class alone.
        const bool ofKind =
            matches(entry.kind, tap.kind) ||
            (!target.cellClass.empty() && entry.kind == tap.kind + " " + target.cellClass) ||
            (inRow && !entry.kind.empty() && entry.kind == tap.kind + " " + noticeKind(target));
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

Chooser chooser;

} // namespace pellak::testing::crawl
