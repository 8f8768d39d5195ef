// What the screen shows, looked at once: its title, the screens stacked, its texts and picture, and
// what a settled screen shows that a person takes for a fault.

#include "Reading.h"

#include "kit/graphics/Canvas.h"
#include "kit/net/Session.h"
#include "kit/render/Renderer.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ShownScreen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/web/WebView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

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
std::vector<kit::Rect> turned(const Sight& a, const Sight& b, std::vector<kit::Rect> leaveOut) {
    for (const auto& [area, page] : a.carousels) {
        for (const auto& [other, otherPage] : b.carousels) {
            if (area == other && page != otherPage) {
                leaveOut.push_back(area);
            }
        }
    }
    return leaveOut;
}

double differing(const Sight& a, const Sight& b, std::vector<kit::Rect> leaveOut) {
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
static void stackOf(std::shared_ptr<kit::ViewController> screen, std::vector<ScreenRef>& out) {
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
static std::vector<ScreenRef> screensStacked() {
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
static kit::Canvas& scratchCanvas() {
    static std::unique_ptr<kit::Canvas> canvas;
    if (!canvas || canvas->size() != kit::Screen::main().size()) {
        canvas = std::make_unique<kit::Canvas>(kit::Screen::main().size(), 1);
    }
    return *canvas;
}

// What the screen shows now; its picture too (at a pixel a point) unless only its name is wanted.
Sight look(bool picture) {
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

// The area a screen's content shows in: under the navigation bar drawn on top (else the status
// bar) and over the tab bar, if one is drawn.
static kit::Rect contentArea() {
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
static double plainShareIn(const kit::ImagePtr& picture, const kit::Rect& area) {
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

static bool textDrawnIn(const kit::Rect& area) {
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

} // namespace pellak::testing::crawl
