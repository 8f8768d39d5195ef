#pragma once
// The crawler's reading of the screen: what is drawn where a finger reaches it, the taps and roads
// that reach it, the texts and pictures it shows and what the screen shows as a whole (a sight).
// The crawl (Crawl.h) and each of its passes read the screen through these alone.

#include "../Crawler.h"
#include "../Steps.h"

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/testing/UI.h"
#include "kit/ui/Forward.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

using namespace kit::testing;

struct DrawnView {
    std::shared_ptr<kit::View> view;
    kit::Rect visible; // screen points
    bool inBar = false;
    const kit::View* list = nullptr; // the table or collection holding it
    std::shared_ptr<kit::View> cell; // the row or cell holding it (itself, for a row or cell)
};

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

// The desktop's file chooser, as the person answers it when a screen asks for pictures from the
// albums: on the walk they close it (each ask counted); taking a step that needs a picture, they
// choose one of their own.
struct Chooser {
    int asks = 0;
    std::filesystem::path picture; // the person's picture
    bool choosing = false;         // whether the chooser answers with it
};
extern Chooser chooser;

// What is drawn, and the taps and roads that reach it (Drawn.cpp).
bool isEmptyArea(const kit::Rect& r);
kit::Point centre(const kit::Rect& r);
bool isCell(const kit::View& view);
std::vector<DrawnView> drawnViews();
std::string pictureOf(const std::shared_ptr<kit::View>& view);
std::string describe(const Road& road);
bool landsOn(kit::Point point, const std::shared_ptr<kit::View>& view);
std::string firstWords(const std::shared_ptr<kit::View>& view, bool all);
std::vector<Target> targetsDrawn();
bool leadsToPage(const std::string& href);
std::string linkPath(const std::string& href);
std::vector<Target> pageTargets();
std::optional<Target> findTarget(const Tap& tap);
void touch(kit::Point point);
bool scrollDown();
void act(const Target& target);
bool lasting(std::string words);
bool refusedStep(std::string words);
bool paysBehindPassword(const std::string& words);
std::size_t characters(const std::string& text);
std::size_t overlaysShown();
std::shared_ptr<kit::View> cellOf(const Target& target);
bool menuRow(const Target& target);
std::vector<std::string> headingTexts();
std::string rowName(const std::shared_ptr<kit::View>& cell);
std::vector<std::string> ownTexts(const Target& target);
std::optional<long> unreadMark(const Target& target);
std::optional<long> tabBadge(const std::string& tab);
bool oneOfAStrip(const Target& target);
std::vector<std::string> tileTexts(const Target& target);
bool opensUnnamed(const std::string& screen, const Target& target, const std::vector<std::string>& item);
bool inert(const std::string& screen, const Target& target, const std::string& me);

// The texts (Texts.cpp).
bool holdsEnglish(const std::string& text, std::size_t letters = 3);
bool saysNotFound(const std::string& text);

// The pictures (Pictures.cpp).
double differingShare(const kit::ImagePtr& a, const kit::ImagePtr& b,
                      const std::vector<kit::Rect>& leaveOut = {});
std::size_t changedPixels(const kit::ImagePtr& a, const kit::ImagePtr& b,
                          const std::vector<kit::Rect>& leaveOut);
std::size_t changedPixelsIn(const kit::ImagePtr& a, const kit::ImagePtr& b, const kit::Rect& area);
double majorityShare(const kit::Image& picture, int first, int last, int left, int right);
double plainShare(const kit::ImagePtr& picture);
std::string fileName(std::string title);

// What the screen shows (Sight.cpp).
std::vector<std::string> pageTexts();
std::vector<kit::Rect> turned(const Sight& a, const Sight& b, std::vector<kit::Rect> leaveOut = {});
double differing(const Sight& a, const Sight& b, std::vector<kit::Rect> leaveOut = {});
bool tabBarDrawn();
bool ownBackDrawn();
Sight look(bool picture = true);
void rest();
std::vector<std::string> settledProblems(const Sight& sight);

} // namespace pellak::testing::crawl
