/*
 * Lets tests act on the app as a person would: find something by what is drawn, check that a
 * finger could reach it, then send touches or keys. The view trees of the windows are walked into
 * a back-to-front list of views with their visible parts, and from that come the drawn texts and
 * pictures. A candidate is tested by asking which view a touch at its centre hits, and the touch
 * then goes through the shared Application. Nothing is kept between calls: a touch may change the
 * screen, so each lookup walks the windows again. Because the list runs back to front, the last
 * match is the topmost one.
 */
#include "kit/testing/Drawn.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ShownScreen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kit::testing {

namespace {

// Looks at the view's own flags alone. A hidden ancestor is dealt with by walk(), which does not
// go below a view that fails this.
bool isShown(const View& view) {
    return !view.isHidden() && view.alpha() >= 0.01;
}

// A view drawn now, with the part of it that shows on screen.
struct DrawnView {
    // Shared ownership, so the view stays alive for the caller even if it leaves the screen
    // meanwhile.
    std::shared_ptr<View> view;
    // Already cut to the screen and to the clipping ancestors. It may be empty, so users of the
    // list test it with isEmptyRect() first.
    Rect visible; // screen points
};

// Rectangles that are apart or only share an edge give a zero size, never a negative one: x ranges
// 0 to 10 and 10 to 20 make x0 = x1 = 10, hence width 0.
Rect intersect(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.x(), b.x());
    const double y0 = std::max(a.y(), b.y());
    const double x1 = std::min(a.x() + a.width(), b.x() + b.width());
    const double y1 = std::min(a.y() + a.height(), b.y() + b.height());
    if (x1 <= x0 || y1 <= y0) {
        return Rect(x0, y0, 0, 0);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool isEmptyRect(const Rect& r) {
    return r.width() <= 0 || r.height() <= 0;
}

// toParentRoot: the transform from the superview's bounds to the root (identity for a window).
void walk(const std::shared_ptr<View>& view, const AffineTransform& toParentRoot, const Rect& clip,
          std::vector<DrawnView>& out) {
    // Ends the whole branch: subviews of a hidden or transparent view are not drawn either,
    // whatever their own flags say.
    if (!view || !isShown(*view)) {
        return;
    }
    // The view's own step comes first, then the way from its superview up to the root. The result
    // is handed down as the subviews' toParentRoot.
    const AffineTransform toRoot = view->transformToSuperview().concat(toParentRoot);
    const Rect onScreen = toRoot.apply(view->bounds());
    const Rect visible = intersect(onScreen, clip);
    // Added even when nothing of it is visible, since subviews may stick out of a view that does
    // not clip. Adding it before its subviews is what makes the list run back to front.
    out.push_back({view, visible});
    // Only a clipping view narrows what its subviews may show. If it covers x 0 to 50, a subview
    // at 40 to 80 shows 40 to 50; without clipping the subview keeps the outer clip and can show
    // whole.
    const Rect inner = view->clipsToBounds() ? visible : clip;
    if (view->clipsToBounds() && isEmptyRect(inner)) {
        return;
    }
    // Walks a copy of the list, so the loop does not depend on the view's own list staying as it
    // was.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view->subviews())) {
        walk(sub, toRoot, inner, out);
    }
}

// Every view drawn now, windows lowest first, each back to front.
std::vector<DrawnView> drawnViews() {
    std::vector<DrawnView> out;
    const Rect screen = Screen::main().bounds();
    for (const auto& window : Application::shared().windows()) {
        if (!window || window->isHidden()) {
            continue;
        }
        // Pending layout is done first; otherwise the walk would read frames from before the last
        // change.
        window->layoutIfNeeded();
        walk(window, AffineTransform(), screen, out);
    }
    return out;
}

// The texts one drawn view shows itself.
std::vector<std::string> ownTexts(const View& view) {
    // Empty strings are dropped, so a blank label yields no entry. Texts of subviews are left out
    // because walk() lists those views on their own.
    std::vector<std::string> texts;
    auto push = [&](const std::string& s) {
        if (!s.empty()) {
            texts.push_back(s);
        }
    };
    if (auto* label = dynamic_cast<const Label*>(&view)) {
        push(label->displayText());
    } else if (auto* field = dynamic_cast<const TextField*>(&view)) {
        // The placeholder is dereferenced unchecked: this relies on showsPlaceholder() being true
        // only when there is one.
        push(field->showsPlaceholder() ? *field->placeholder() : field->displayText());
    } else if (auto* textView = dynamic_cast<const TextView*>(&view)) {
        push(textView->text());
    } else if (auto* tab = dynamic_cast<const TabBarButton*>(&view)) {
        // A tab can give two texts, title then badge. Both get the tab's frame, so a tap on either
        // lands on the same point.
        if (auto item = tab->item()) {
            push(item->title().value_or(std::string()));
            push(item->badgeValue().value_or(std::string()));
        }
    }
    return texts;
}

std::string describeDrawn(const std::shared_ptr<View>& view) {
    return view ? view->description() : std::string("no view");
}

// Whether a view leaves what lies under it to be seen: no background colour (or a clear one), no
// picture, no text and no drawing of its own. A person sees through it, so a touch that it takes
// over what it covers still lands on what the person aimed at (a clear tap area over a title).
bool seeThrough(const View& view) {
    // A background at or below 0.01 alpha counts as clear, much as isShown() treats a view's
    // alpha.
    if (auto background = view.backgroundColor(); background && background->alpha() > 0.01) {
        return false;
    }
    // These kinds count as covering even while their text is empty.
    if (view.drawsContent() || dynamic_cast<const Label*>(&view) || dynamic_cast<const TextField*>(&view) ||
        dynamic_cast<const TextView*>(&view)) {
        return false;
    }
    // An image view without a picture covers nothing here, so it falls through to the remaining
    // tests.
    if (auto* imageView = dynamic_cast<const ImageView*>(&view); imageView && imageView->image()) {
        return false;
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        const bool titled =
            button->currentTitle().value_or("").size() > 0 ||
            (button->currentAttributedTitle() && !button->currentAttributedTitle()->string().empty());
        if (titled || button->currentImage() || button->currentBackgroundImage()) {
            return false;
        }
    }
    return true;
}

// Whether a finger touching the point, aiming at the view, touches the view: the touch starts in
// the view or one of its subviews, or in the nearest ancestor that takes touches for it (a label
// or picture passes the touch to what holds it), or in views drawn over it that the person sees
// through, in the same window.
bool reaches(Point point, const std::shared_ptr<View>& view) {
    auto hit = hitViewAt(point);
    if (!hit) {
        return false;
    }
    // The last test covers a label or picture that leaves the touch to the view holding it: the
    // hit is then an ancestor of the target.
    if (hit == view || hit->isDescendantOf(view) || view->isDescendantOf(hit)) {
        return true;
    }
    // Climbs from the hit view until an ancestor also holds the target. With a clear tap area and
    // a title side by side in one cell, the hit is the tap area; it is see-through, and its
    // superview, the cell, holds the title, so the answer is true. Give the tap area a background
    // colour and the climb stops with false.
    for (auto covering = hit; covering; covering = covering->superview()) {
        // Tested before seeThrough(): the common ancestor lies behind the target, so its own
        // background hides nothing.
        if (view->isDescendantOf(covering)) {
            return true; // up to what holds both: everything on the way was seen through
        }
        if (!seeThrough(*covering)) {
            return false;
        }
    }
    return false;
}

Point centre(const Rect& r) {
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

// Sends the touch without asking what it hits; callers check that first where it matters. Running
// until idle lets the effects settle before the test looks at the screen again.
void touchDrawn(Point p) {
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, p);
    app.sendTouch(TouchPhase::Ended, p);
    runUntilIdle();
}

bool tapDrawn(const DrawnText& drawn, const char* what) {
    const Point p = centre(drawn.frame);
    if (!reaches(p, drawn.view)) {
        ADD_FAILURE() << what << " \"" << drawn.text << "\" is drawn at (" << p.x << ", " << p.y
                      << ") but a touch there reaches " << describeDrawn(hitViewAt(p))
                      << "\nOn screen: " << describeScreen();
        return false;
    }
    touchDrawn(p);
    return true;
}

// The matching texts a finger reaches, in drawing order.
std::vector<DrawnText> reachable(const std::function<bool(const DrawnText&)>& matches) {
    // Drawing order is kept, so back() of the result is the topmost match. The point tested is the
    // centre of the visible part, the same one the tap uses.
    std::vector<DrawnText> out;
    for (auto& drawn : drawnTexts()) {
        if (matches(drawn) && reaches(centre(drawn.frame), drawn.view)) {
            out.push_back(std::move(drawn));
        }
    }
    return out;
}

bool tapMatching(const std::function<bool(const DrawnText&)>& matches, const std::string& text,
                 const char* what) {
    auto found = reachable(matches);
    if (found.empty()) {
        // Nothing reachable matched, so look again without the reach test to tell "covered" from
        // "not drawn" in the failure. tapDrawn() repeats the reach test and names the view that
        // takes the touch.
        for (const auto& drawn : drawnTexts()) {
            if (matches(drawn)) {
                return tapDrawn(drawn, what); // drawn but covered: says what is in the way
            }
        }
        ADD_FAILURE() << what << " \"" << text << "\" is not drawn.\nOn screen: " << describeScreen();
        return false;
    }
    touchDrawn(centre(found.back().frame));
    return true;
}

// The navigation bar drawn on top, if any.
std::shared_ptr<NavigationBar> topBar() {
    std::shared_ptr<NavigationBar> bar;
    for (const auto& drawn : drawnViews()) {
        // No break on a match: a later bar is drawn over an earlier one, so the last with a
        // visible part wins.
        if (auto b = std::dynamic_pointer_cast<NavigationBar>(drawn.view); b && !isEmptyRect(drawn.visible)) {
            bar = b;
        }
    }
    return bar;
}

// The back control the bar shows: its back button, else the first control of its left items
// (only on a pushed screen when pushedOnly, as the desktop window's Escape key).
std::shared_ptr<View> backControl(const NavigationBar& bar, bool pushedOnly = false) {
    if (bar.showsBackButton() && bar.backButton() && isVisible(*bar.backButton())) {
        return bar.backButton();
    }
    // With fewer than two items there is no screen to go back to, so a left item is not taken for
    // a back control. The bar's own back button has been tried before this.
    if (pushedOnly && bar.items().size() < 2) {
        return nullptr;
    }
    for (const auto& view : bar.leftItemViews()) {
        if (auto control = std::dynamic_pointer_cast<Control>(view); control && isVisible(*control)) {
            return control;
        }
        // A custom view holding the control.
        if (auto inner = findView<Control>(view, [](const Control& c) { return isVisible(c); })) {
            return inner;
        }
    }
    return nullptr;
}

// The text input being edited, if any.
std::shared_ptr<TextField> editingField() {
    // Being first responder is not enough; the field must also say that it is editing. Otherwise
    // null, which makes type() and press() try the text view.
    auto field = std::dynamic_pointer_cast<TextField>(Responder::currentFirstResponder());
    return field && field->isEditing() ? field : nullptr;
}

std::shared_ptr<TextView> editingTextView() {
    auto view = std::dynamic_pointer_cast<TextView>(Responder::currentFirstResponder());
    return view && view->isEditing() ? view : nullptr;
}

void sendFinger(TouchPhase phase, Point p) {
    Application::shared().sendTouch(phase, p);
}

// The way the finger moves, with y growing downwards: Up by 100 is (0, -100).
Point offset(SwipeDirection direction, double distance) {
    switch (direction) {
    case SwipeDirection::Left:
        return {-distance, 0};
    case SwipeDirection::Right:
        return {distance, 0};
    case SwipeDirection::Up:
        return {0, -distance};
    case SwipeDirection::Down:
        return {0, distance};
    }
    return {};
}

} // namespace

// ---- What is drawn -----------------------------------------------------------------------------

std::vector<DrawnText> drawnTexts() {
    // The frame kept is the visible part, not the whole view: a row 40 high with 10 showing is
    // later touched in the middle of those 10.
    std::vector<DrawnText> out;
    for (const auto& drawn : drawnViews()) {
        if (isEmptyRect(drawn.visible)) {
            continue;
        }
        for (auto& text : ownTexts(*drawn.view)) {
            out.push_back({std::move(text), drawn.visible, drawn.view});
        }
    }
    return out;
}

std::vector<std::string> drawnStrings() {
    std::vector<std::string> out;
    for (auto& drawn : drawnTexts()) {
        out.push_back(std::move(drawn.text));
    }
    return out;
}

// Matches the whole text exactly. Hiding, alpha and clipping are taken into account, but not views
// drawn on top: a text under an opaque view still counts as drawn.
bool isDrawn(const std::string& text) {
    const auto texts = drawnStrings();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// An empty part is found in any text, so it is true as soon as something is drawn.
bool isDrawnPart(const std::string& part) {
    for (const auto& text : drawnStrings()) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string describeScreen() {
    std::string out;
    for (const auto& text : drawnStrings()) {
        out += (out.empty() ? "" : " | ") + text;
    }
    return out;
}

// Nothing means no bar is drawn; an empty string means there is a bar without a title. A title
// label in use comes first, then the texts of the top item's title view joined with spaces.
std::optional<std::string> topTitle() {
    auto bar = topBar();
    if (!bar) {
        return std::nullopt;
    }
    bar->layoutIfNeeded();
    auto title = bar->titleLabel();
    // The label may exist without being in the bar, hence the superview test before its text is
    // believed.
    if (title && title->superview() && isVisible(*title) && !title->displayText().empty()) {
        return title->displayText();
    }
    if (auto item = bar->topItem(); item && item->titleView()) {
        std::string joined;
        for (const auto& text : allTexts(item->titleView())) {
            joined += (joined.empty() ? "" : " ") + text;
        }
        return joined;
    }
    return std::string();
}

// The same conditions under which tapBack() sends its touch, but without recording a failure.
bool backIsDrawn() {
    auto bar = topBar();
    if (!bar) {
        return false;
    }
    auto back = backControl(*bar, true);
    return back && reaches(screenCenter(back), back);
}

// ---- Touches -----------------------------------------------------------------------------------

bool tapText(const std::string& text) {
    return tapMatching([&](const DrawnText& d) { return d.text == text; }, text, "text");
}

// Occurrences count from 0 in reading order, top to bottom and then left to right, rather than in
// drawing order. Only those a finger reaches are counted.
bool tapText(const std::string& text, int occurrence) {
    auto found = reachable([&](const DrawnText& d) { return d.text == text; });
    std::stable_sort(found.begin(), found.end(), [](const DrawnText& a, const DrawnText& b) {
        // Half a point of tolerance keeps one line together: frames at y 100.0 and 100.3 are
        // ordered by x.
        if (std::abs(a.frame.y() - b.frame.y()) > 0.5) {
            return a.frame.y() < b.frame.y();
        }
        return a.frame.x() < b.frame.x();
    });
    // The negative test comes first, as a negative number cast to size_t would turn into a huge
    // index.
    if (occurrence < 0 || static_cast<std::size_t>(occurrence) >= found.size()) {
        ADD_FAILURE() << "text \"" << text << "\" is drawn where a finger reaches it " << found.size()
                      << " times, not " << occurrence + 1 << ".\nOn screen: " << describeScreen();
        return false;
    }
    touchDrawn(centre(found[static_cast<std::size_t>(occurrence)].frame));
    return true;
}

bool tapTextPart(const std::string& part) {
    return tapMatching([&](const DrawnText& d) { return d.text.find(part) != std::string::npos; }, part,
                       "text containing");
}

bool tapTab(const std::string& title) {
    return tapMatching(
        [&](const DrawnText& d) {
            // Matches by the tab's item, not by the drawn text, so a label elsewhere with the same
            // title is passed over.
            auto tab = std::dynamic_pointer_cast<TabBarButton>(d.view);
            return tab && tab->item() && tab->item()->title() == title;
        },
        title, "tab");
}

bool tapBack() {
    auto bar = topBar();
    if (!bar) {
        ADD_FAILURE() << "tapBack: no navigation bar is drawn.\nOn screen: " << describeScreen();
        return false;
    }
    auto back = backControl(*bar, true);
    if (!back) {
        ADD_FAILURE() << "tapBack: the navigation bar on top shows no back control (title "
                      << topTitle().value_or("") << ").\nOn screen: " << describeScreen();
        return false;
    }
    if (!reaches(screenCenter(back), back)) {
        ADD_FAILURE() << "tapBack: the back control is covered: a touch there reaches "
                      << describeDrawn(hitViewAt(screenCenter(back)));
        return false;
    }
    touchDrawn(screenCenter(back));
    return true;
}

bool tapField(const std::string& placeholderOrText) {
    std::shared_ptr<TextField> field;
    for (const auto& drawn : drawnTexts()) {
        // Other views drawn with the same text are ignored, and the last matching field, the
        // topmost, is kept.
        if (auto f = std::dynamic_pointer_cast<TextField>(drawn.view); f && drawn.text == placeholderOrText) {
            field = f;
        }
    }
    if (!field) {
        ADD_FAILURE() << "no text field is drawn with \"" << placeholderOrText
                      << "\".\nOn screen: " << describeScreen();
        return false;
    }
    if (!tap(field)) {
        return false;
    }
    // A delivered tap does not prove that the field accepted it, so the editing state is checked
    // as well.
    if (!field->isEditing()) {
        ADD_FAILURE() << "the field drawn with \"" << placeholderOrText
                      << "\" did not begin editing on a tap";
        return false;
    }
    return true;
}

bool tapEmptyInput() {
    std::shared_ptr<View> input;
    for (const auto& drawn : drawnViews()) {
        // Covered inputs are skipped here, so an empty box behind another screen is not chosen.
        if (isEmptyRect(drawn.visible) || !reaches(centre(drawn.visible), drawn.view)) {
            continue;
        }
        if (auto view = std::dynamic_pointer_cast<TextView>(drawn.view); view && view->text().empty()) {
            input = view;
        } else if (auto field = std::dynamic_pointer_cast<TextField>(drawn.view);
                   field && field->displayText().empty()) {
            input = field;
        }
    }
    if (!input) {
        ADD_FAILURE() << "no empty input box is drawn.\nOn screen: " << describeScreen();
        return false;
    }
    if (!tap(input)) {
        return false;
    }
    // The input may be a field or a text view, so this asks what both have as a View.
    if (!input->isFirstResponder()) {
        ADD_FAILURE() << "the empty input box did not begin editing on a tap";
        return false;
    }
    return true;
}

namespace {

// The topmost view drawing the picture where a finger reaches it.
std::shared_ptr<View> pictureView(const ImagePtr& image) {
    // The image must not be null: a button without a picture would then compare equal and be taken
    // for a match. Both callers check this first.
    std::shared_ptr<View> found;
    for (const auto& drawn : drawnViews()) {
        if (isEmptyRect(drawn.visible)) {
            continue;
        }
        bool shows = false;
        if (auto imageView = std::dynamic_pointer_cast<ImageView>(drawn.view)) {
            // Compares the ImagePtr held by the view, not the picture's content, so it relies on
            // Image::named() giving one equal to that used by the screen.
            shows = imageView->image() == image;
        } else if (auto button = std::dynamic_pointer_cast<Button>(drawn.view)) {
            shows = button->currentImage() == image || button->currentBackgroundImage() == image;
        }
        if (shows && reaches(centre(drawn.visible), drawn.view)) {
            found = drawn.view;
        }
    }
    return found;
}

} // namespace

// An unknown name is simply false here, while tapImage() records it as a failure.
bool isPictureDrawn(const std::string& name) {
    const ImagePtr image = Image::named(name);
    return image && pictureView(image);
}

bool tapImage(const std::string& name) {
    const ImagePtr image = Image::named(name);
    if (!image) {
        ADD_FAILURE() << "tapImage: the bundle has no picture \"" << name << "\"";
        return false;
    }
    auto found = pictureView(image);
    if (!found) {
        ADD_FAILURE() << "tapImage: no picture \"" << name
                      << "\" is drawn where a finger reaches it.\nOn screen: " << describeScreen();
        return false;
    }
    touchDrawn(screenCenter(found));
    return true;
}

// The text itself must be reachable, but the point actually touched is not checked. With the text
// centred at (100, 50), dx 40 and dy 0 touch (140, 50), whatever is there.
bool tapNear(const std::string& text, double dx, double dy) {
    auto found = reachable([&](const DrawnText& d) { return d.text == text; });
    if (found.empty()) {
        ADD_FAILURE() << "tapNear: \"" << text
                      << "\" is not drawn where a finger reaches it.\nOn screen: " << describeScreen();
        return false;
    }
    const Point p = centre(found.back().frame);
    touchDrawn({p.x + dx, p.y + dy});
    return true;
}

// A quick movement: the finger lifts right after the last move, without the pause dragFrom()
// makes. Nothing checks what lies under the start point.
void swipeFrom(Point start, SwipeDirection direction, double distance) {
    const Point by = offset(direction, distance);
    sendFinger(TouchPhase::Began, start);
    constexpr int steps = 5;
    Point at = start;
    for (int i = 1; i <= steps; ++i) {
        advance(0.01);
        // Multiplying before dividing keeps this in doubles; i / steps alone would be an integer
        // division giving 0 until the last step. For 100 to the left the moves are at -20, -40,
        // -60, -80 and -100.
        at = {start.x + by.x * i / steps, start.y + by.y * i / steps};
        sendFinger(TouchPhase::Moved, at);
    }
    sendFinger(TouchPhase::Ended, at);
    runUntilIdle();
}

bool swipeText(const std::string& text, SwipeDirection direction, double distance) {
    auto found = reachable([&](const DrawnText& d) { return d.text == text; });
    if (found.empty()) {
        ADD_FAILURE() << "swipeText: \"" << text
                      << "\" is not drawn where a finger reaches it.\nOn screen: " << describeScreen();
        return false;
    }
    swipeFrom(centre(found.back().frame), direction, distance);
    return true;
}

void dragFrom(Point start, double dx, double dy) {
    sendFinger(TouchPhase::Began, start);
    constexpr int steps = 10;
    Point at = start;
    for (int i = 1; i <= steps; ++i) {
        advance(0.02);
        at = {start.x + dx * i / steps, start.y + dy * i / steps};
        sendFinger(TouchPhase::Moved, at);
    }
    // Held still before letting go: the content stops where the finger left it.
    advance(0.3);
    sendFinger(TouchPhase::Moved, at);
    advance(0.3);
    sendFinger(TouchPhase::Ended, at);
    runUntilIdle();
    // Lets time pass after the finger lifts, so that what the release started can play out before
    // the next look at the screen.
    advance(1);
}

bool scrollUntilDrawn(const std::string& text, SwipeDirection direction, int maxDrags) {
    // Whole inside the scroll view that holds it, and where a finger reaches it.
    auto whole = [&] {
        for (const auto& drawn : drawnTexts()) {
            if (drawn.text != text) {
                continue;
            }
            // The whole view, unclipped, to set against the visible part. A row 44 high with 30
            // showing differs by 14 and needs more scrolling; a difference under 1 is accepted as
            // rounding. Only heights are compared.
            const Rect full = drawn.view->convertRectTo(drawn.view->bounds(), nullptr);
            if (std::abs(full.height() - drawn.frame.height()) < 1 &&
                reaches(centre(drawn.frame), drawn.view)) {
                return true;
            }
        }
        return false;
    };
    // One look more than there are drags, so the result of the last drag is seen too: maxDrags 3
    // means up to four looks, and 0 only looks.
    for (int i = 0; i <= maxDrags; ++i) {
        if (whole()) {
            return true;
        }
        if (i == maxDrags) {
            break;
        }
        // The scroll view drawn on top with the largest visible part.
        std::shared_ptr<ScrollView> scroll;
        Rect area;
        for (const auto& drawn : drawnViews()) {
            auto s = std::dynamic_pointer_cast<ScrollView>(drawn.view);
            if (!s || isEmptyRect(drawn.visible) || !s->scrollEnabled) {
                continue;
            }
            if (!reaches(centre(drawn.visible), s)) {
                continue;
            }
            // The >= lets a later view win a tie, so of two scroll views with equal visible parts
            // the one drawn on top is dragged.
            if (!scroll || drawn.visible.width() * drawn.visible.height() >= area.width() * area.height()) {
                scroll = s;
                area = drawn.visible;
            }
        }
        if (!scroll) {
            break;
        }
        const bool vertical = direction == SwipeDirection::Up || direction == SwipeDirection::Down;
        // Half the visible side, starting from the centre, takes the finger just to the edge: 300
        // points in an area 600 high. The direction is the finger's, so Up brings in what lies
        // below.
        const double distance = (vertical ? area.height() : area.width()) * 0.5;
        const Point by = offset(direction, distance);
        dragFrom(centre(area), by.x, by.y);
    }
    ADD_FAILURE() << "scrollUntilDrawn: \"" << text << "\" was not drawn after " << maxDrags
                  << " drags.\nOn screen: " << describeScreen();
    return false;
}

// ---- Keyboard ----------------------------------------------------------------------------------

bool type(const std::string& text) {
    // The input is looked up once: all characters go to it, even if one of them moves the editing
    // elsewhere.
    auto field = editingField();
    auto textView = field ? nullptr : editingTextView();
    if (!field && !textView) {
        ADD_FAILURE() << "type(\"" << text
                      << "\"): nothing is being edited.\nOn screen: " << describeScreen();
        return false;
    }
    bool all = true;
    for (const std::string& character : textediting::characters(text)) {
        // The insertion stands left of && so that it still runs after a refusal; the other way
        // round, the first refused character would stop the rest from being typed.
        all = (field ? field->insertText(character) : textView->insertText(character)) && all;
    }
    runUntilIdle();
    if (!all) {
        ADD_FAILURE() << "type(\"" << text << "\"): a character was refused";
    }
    return all;
}

// True when at least one of the presses did something, so one that had no effect among several is
// not noticed. Unlike type(), it records no failure; zero times gives false.
bool press(Key key, int times) {
    bool did = false;
    for (int i = 0; i < times; ++i) {
        // Looked up again for each press, because the one before may have ended the editing or
        // moved it to another input.
        auto field = editingField();
        auto textView = field ? nullptr : editingTextView();
        // Each action stands left of || did, so it runs even after an earlier press succeeded.
        // Backspace and Return do nothing without an edited input; Return inserts a line break in
        // a text view, while a field decides for itself in pressReturn().
        switch (key) {
        case Key::Backspace:
            did = (field ? field->deleteBackward() : (textView && textView->deleteBackward())) || did;
            break;
        case Key::Return:
            did = (field ? field->pressReturn() : (textView && textView->insertText("\n"))) || did;
            break;
        case Key::Escape:
            // As the desktop window does.
            did = pressEscape() || did;
            break;
        }
        // Inside the loop, so that the next press finds the state this one led to.
        runUntilIdle();
    }
    return did;
}

} // namespace kit::testing
