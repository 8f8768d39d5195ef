/*
 * Drives kit screens from a test and reads back what they show, working on Application::shared()
 * and its key window. tap, longPress and swipe first check through touchPoint that a touch at the
 * view's centre reaches it, then send touch phases and run the loop until idle, so the caller sees
 * a settled screen. Finders lay out a tree and walk it depth first, screen lookups follow
 * presentations and containers down from the key window's root, and tapAlertButton finds the
 * topmost alert and goes through tap. Problems are reported with ADD_FAILURE, which does not stop
 * the test, so callers must expect false or null. The application, toast centre and keyboard are
 * shared between tests, and UITest resets them.
 */
#include "kit/testing/UI.h"

#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kit::testing {

namespace {

// Accepts null so that a failure message can also report a touch that reached nothing.
std::string describe(const std::shared_ptr<View>& view) {
    return view ? view->description() : std::string("no view");
}

// Touch down and up at a point, then a run-loop turn.
void touch(Point p) {
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, p);
    app.sendTouch(TouchPhase::Ended, p);
    runUntilIdle();
}

// The point a touch on the view should land at, or nothing (with a test failure) when a touch
// there would not reach the view.
std::optional<Point> touchPoint(const std::shared_ptr<View>& view, const char* gesture) {
    if (!view) {
        ADD_FAILURE() << gesture << ": no view";
        return std::nullopt;
    }
    // A view outside a window has no place on the screen, so this must be settled before
    // screenCenter converts its centre.
    if (!view->window()) {
        ADD_FAILURE() << gesture << ": " << describe(view) << " is in no window";
        return std::nullopt;
    }
    Point p = screenCenter(view);
    auto hit = hitViewAt(p);
    // A hit on a subview counts, since touching the label inside a button still reaches the
    // button. A covering sibling or another window does not descend from view and fails here.
    if (!hit || !hit->isDescendantOf(view)) {
        ADD_FAILURE() << gesture << ": " << describe(view) << " cannot be touched at its centre (" << p.x
                      << ", " << p.y << "); a touch there reaches " << describe(hit);
        return std::nullopt;
    }
    return p;
}

void collect(const std::shared_ptr<View>& view, const std::function<bool(const View&)>& predicate,
             std::vector<std::shared_ptr<View>>& out) {
    if (!view) {
        return;
    }
    if (predicate(*view)) {
        out.push_back(view);
    }
    // Walks a copy of the list, so a predicate that changes the subviews cannot invalidate the
    // iteration, and the copied pointers keep the views alive meanwhile.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view->subviews())) {
        collect(sub, predicate, out);
    }
}

// Judges the view alone, without its ancestors; isVisible adds those. An alpha of 0.02 counts as
// shown and 0.005 does not.
bool shown(const View& view) {
    return !view.isHidden() && view.alpha() >= 0.01;
}

// Returning at a view that is not shown prunes its whole subtree, so nothing below needs to look
// back up at its ancestors.
void gatherTexts(const std::shared_ptr<View>& view, std::vector<std::string>& out) {
    if (!view || !shown(*view)) {
        return;
    }
    auto push = [&](const std::string& s) {
        if (!s.empty()) {
            out.push_back(s);
        }
    };
    if (auto* label = dynamic_cast<Label*>(view.get())) {
        push(label->displayText());
    } else if (auto* field = dynamic_cast<TextField*>(view.get())) {
        // placeholder() is dereferenced only when showsPlaceholder() says one is on display;
        // otherwise the field's own text is taken.
        push(field->showsPlaceholder() ? *field->placeholder() : field->displayText());
    } else if (auto* tab = dynamic_cast<TabBarButton*>(view.get())) {
        if (auto item = tab->item()) {
            // Title and badge become separate entries, and push drops whichever is empty: a tab
            // titled "Inbox" with badge "3" adds "Inbox" and then "3".
            push(item->title().value_or(std::string()));
            push(item->badgeValue().value_or(std::string()));
        }
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view->subviews())) {
        gatherTexts(sub, out);
    }
}

// The screen shown on top inside controller: its presented screens, then containers.
std::shared_ptr<ViewController> topOf(std::shared_ptr<ViewController> controller) {
    // Presentation is tested before the container types because a presented screen covers the
    // container under it. A container with no child to show is itself the answer. The guard ends
    // the walk after 256 steps, should the controllers ever form a loop.
    for (int guard = 0; controller && guard < 256; ++guard) {
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller)) {
            auto top = nav->topViewController();
            if (!top) {
                return nav;
            }
            controller = top;
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
            auto selected = tabs->selectedViewController();
            if (!selected) {
                return tabs;
            }
            controller = selected;
        } else {
            return controller;
        }
    }
    return controller;
}

} // namespace

// ---- Touches -----------------------------------------------------------------------------------

Point screenCenter(const std::shared_ptr<View>& view) {
    // Null yields a default Point and no test failure, so a caller that needs a real position has
    // to check the view first, as touchPoint does.
    if (!view) {
        return {};
    }
    Rect b = view->bounds();
    // A null target in the conversion calls stands for screen coordinates.
    return view->convertPointTo(b.center(), nullptr);
}

std::shared_ptr<View> hitViewAt(Point screenPoint) {
    auto windows = Application::shared().windows();
    // Windows are listed lowest first, so the reverse walk asks the topmost one first. A window
    // whose hitTest finds nothing lets the search fall through to the one below.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!*it || (*it)->isHidden()) {
            continue;
        }
        if (auto hit = (*it)->hitTest((*it)->convertPointFrom(screenPoint, nullptr))) {
            return hit;
        }
    }
    return nullptr;
}

bool tap(const std::shared_ptr<View>& view) {
    auto p = touchPoint(view, "tap");
    if (!p) {
        return false;
    }
    touch(*p);
    return true;
}

void tapAt(Point screenPoint) {
    touch(screenPoint);
}

void tapAt(const std::shared_ptr<Window>& window, Point point) {
    // Without a window the point is used as it is, as screen coordinates.
    touch(window ? window->convertPointTo(point, nullptr) : point);
}

bool longPress(const std::shared_ptr<View>& view, double seconds) {
    auto p = touchPoint(view, "longPress");
    if (!p) {
        return false;
    }
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, *p);
    // The clock moves while the finger is still down, so whatever times the hold sees it last for
    // the given seconds before Ended arrives.
    advance(seconds);
    app.sendTouch(TouchPhase::Ended, *p);
    runUntilIdle();
    return true;
}

bool swipe(const std::shared_ptr<View>& view, SwipeDirection direction) {
    auto p = touchPoint(view, "swipe");
    if (!p) {
        return false;
    }
    // A unit direction, scaled by distance below. Screen y grows downwards, so Up is negative.
    double dx = 0, dy = 0;
    switch (direction) {
    case SwipeDirection::Left:
        dx = -1;
        break;
    case SwipeDirection::Right:
        dx = 1;
        break;
    case SwipeDirection::Up:
        dy = -1;
        break;
    case SwipeDirection::Down:
        dy = 1;
        break;
    }
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, *p);
    // Five samples 0.01 seconds apart cover the 100 points in 0.05 seconds. The clock therefore
    // moves during a swipe, and a test that counts time has to allow for it.
    constexpr int steps = 5;
    constexpr double distance = 100;
    Point at = *p;
    for (int i = 1; i <= steps; ++i) {
        // A swipe is quick: a few hundredths of a second between samples.
        advance(0.01);
        // Each sample is worked out from the starting point, so no rounding error builds up. A
        // left swipe from x = 200 sends 180, 160, 140, 120 and 100, and Ended is then sent at that
        // last point.
        at = {p->x + dx * distance * i / steps, p->y + dy * distance * i / steps};
        app.sendTouch(TouchPhase::Moved, at);
    }
    app.sendTouch(TouchPhase::Ended, at);
    runUntilIdle();
    return true;
}

void drag(const std::shared_ptr<ScrollView>& scrollView, double dy) {
    if (!scrollView) {
        ADD_FAILURE() << "drag: no scroll view";
        return;
    }
    // Goes straight to the scroll view and not through sendTouch, so touchPoint's check for
    // covering views is not made here.
    scrollView->drag(0, dy);
    runUntilIdle();
}

// ---- Typing ------------------------------------------------------------------------------------

bool typeText(const std::shared_ptr<TextField>& field, const std::string& text) {
    if (!field) {
        ADD_FAILURE() << "typeText: no field";
        return false;
    }
    if (!field->isEditing()) {
        field->becomeFirstResponder();
        runUntilIdle();
        // Becoming first responder can be refused, so the editing state is read again once the run
        // loop has settled.
        if (!field->isEditing()) {
            ADD_FAILURE() << "typeText: " << describe(field) << " does not begin editing";
            return false;
        }
    }
    bool all = true;
    for (const std::string& character : textediting::characters(text)) {
        // insertText stands to the left of && so that it runs even after an earlier refusal; with
        // the operands swapped, typing would stop at the first refused character. If a field
        // refuses digits, "a1b" still offers "b" after "1", and the result is false.
        all = field->insertText(character) && all;
    }
    runUntilIdle();
    return all;
}

bool typeText(const std::shared_ptr<TextView>& textView, const std::string& text) {
    if (!textView) {
        ADD_FAILURE() << "typeText: no text view";
        return false;
    }
    if (!textView->isEditing()) {
        textView->becomeFirstResponder();
        runUntilIdle();
        if (!textView->isEditing()) {
            ADD_FAILURE() << "typeText: " << describe(textView) << " does not begin editing";
            return false;
        }
    }
    bool all = true;
    for (const std::string& character : textediting::characters(text)) {
        // The operand order matters as in the field version: later characters are still typed
        // after one is refused.
        all = textView->insertText(character) && all;
    }
    runUntilIdle();
    return all;
}

bool deleteBackward(const std::shared_ptr<TextField>& field, int count) {
    if (!field) {
        ADD_FAILURE() << "deleteBackward: no field";
        return false;
    }
    // Unlike typeText, this does not make the field first responder; it works on the field in its
    // present state. A count of zero or less deletes nothing and answers true.
    bool all = true;
    for (int i = 0; i < count; ++i) {
        all = field->deleteBackward() && all;
    }
    runUntilIdle();
    return all;
}

bool pressReturn(const std::shared_ptr<TextField>& field) {
    if (!field) {
        ADD_FAILURE() << "pressReturn: no field";
        return false;
    }
    // The answer is kept while the loop runs, so the caller gets it together with the settled
    // effects of the key.
    bool allowed = field->pressReturn();
    runUntilIdle();
    return allowed;
}

// ---- Finding views -----------------------------------------------------------------------------

std::vector<std::shared_ptr<View>> findViews(const std::shared_ptr<View>& root,
                                             const std::function<bool(const View&)>& predicate) {
    std::vector<std::shared_ptr<View>> out;
    if (!root) {
        return out;
    }
    root->layoutIfNeeded();
    // Stands in for an empty predicate, which would throw std::bad_function_call when called.
    const std::function<bool(const View&)> all = [](const View&) { return true; };
    collect(root, predicate ? predicate : all, out);
    return out;
}

bool isVisible(const View& view) {
    if (!shown(view)) {
        return false;
    }
    // One ancestor that is not shown hides everything beneath it, so the walk goes all the way up.
    // Membership of a window is not tested: a detached view with shown ancestors still counts as
    // visible.
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        if (!shown(*parent)) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<Label> findLabel(const std::shared_ptr<View>& root, const std::string& text) {
    // findView collects every match and takes the front one, so among labels with the same text
    // the first in depth-first order wins.
    return findView<Label>(
        root, [&](const Label& label) { return label.displayText() == text && isVisible(label); });
}

std::shared_ptr<Button> findButton(const std::shared_ptr<View>& root, const std::string& title) {
    return findView<Button>(root, [&](const Button& button) {
        if (!isVisible(button)) {
            return false;
        }
        // An attributed title takes precedence and is the only one compared. A button whose
        // attributed title reads "Go" is not found by its plain title "Send".
        if (auto attributed = button.currentAttributedTitle()) {
            return attributed->string() == title;
        }
        // A missing title is an empty optional, which equals no string, so a search for "" does
        // not match a button without a title.
        return button.currentTitle() == title;
    });
}

std::vector<std::string> allTexts(const std::shared_ptr<View>& root) {
    std::vector<std::string> out;
    if (root) {
        root->layoutIfNeeded();
    }
    // gatherTexts looks only from root downwards, so root's ancestors are checked here; a root
    // inside a hidden parent gives no texts.
    if (root && isVisible(*root)) {
        gatherTexts(root, out);
    }
    return out;
}

std::vector<std::string> screenTexts() {
    std::vector<std::string> out;
    for (const auto& window : Application::shared().windows()) {
        // Hidden windows need no separate test, as allTexts returns nothing for them.
        auto texts = allTexts(window);
        out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
}

// ---- Screens -----------------------------------------------------------------------------------

std::shared_ptr<Window> keyWindow() {
    return Application::shared().keyWindow();
}

std::shared_ptr<ViewController> rootViewController() {
    auto window = keyWindow();
    return window ? window->rootViewController() : nullptr;
}

std::shared_ptr<ViewController> topViewController() {
    return topOf(rootViewController());
}

std::shared_ptr<ViewController> presentedViewController() {
    // Holds the latest presented screen met on the way down. If the root presents a navigation
    // controller whose top screen presents a form, the navigation controller is stored first and
    // then replaced by the form.
    std::shared_ptr<ViewController> presented;
    auto controller = rootViewController();
    for (int guard = 0; controller && guard < 256; ++guard) {
        if (auto p = controller->presentedViewController()) {
            presented = p;
            controller = p;
            continue;
        }
        // A container's children may present too (the selected tab, the top of a stack).
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller)) {
            controller = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return presented;
}

std::vector<std::shared_ptr<ViewController>> navigationStack() {
    // Overwritten at each navigation controller passed, so the deepest one remains. A controller
    // that is itself presenting is left for its presented screen before it can be recorded.
    std::shared_ptr<NavigationController> innermost;
    auto controller = rootViewController();
    for (int guard = 0; controller && guard < 256; ++guard) {
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller)) {
            innermost = nav;
            controller = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return innermost ? innermost->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
}

// ---- Toasts ------------------------------------------------------------------------------------

std::vector<std::string> visibleToasts() {
    const auto& text = ToastCenter::defaultCenter().visibleText();
    return text ? std::vector<std::string>{*text} : std::vector<std::string>{};
}

std::optional<std::string> lastToast() {
    const auto& history = ToastCenter::defaultCenter().history();
    // back() on an empty vector is undefined, so emptiness is tested first.
    return history.empty() ? std::nullopt : std::optional<std::string>(history.back());
}

std::vector<std::string> toastHistory() {
    return ToastCenter::defaultCenter().history();
}

// ---- Alerts ------------------------------------------------------------------------------------

namespace {

// The buttons in the order they are shown: top to bottom, then left to right.
std::vector<std::string> shownTitles(const std::vector<std::shared_ptr<Button>>& buttons) {
    std::vector<std::pair<Point, std::string>> placed;
    for (const auto& button : buttons) {
        if (button && isVisible(*button)) {
            placed.emplace_back(screenCenter(button), button->currentTitle().value_or(std::string()));
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        // Centres within half a point of each other in y count as one row, and x then decides.
        // With "OK" at (200, 100.3) and "Cancel" at (80, 100), "Cancel" comes first although both
        // are nearly level.
        if (std::abs(a.first.y - b.first.y) > 0.5) {
            return a.first.y < b.first.y;
        }
        return a.first.x < b.first.x;
    });
    std::vector<std::string> titles;
    for (auto& entry : placed) {
        titles.push_back(std::move(entry.second));
    }
    return titles;
}

// The alert shown in a window, if the window holds one.
std::optional<VisibleAlert> alertIn(const std::shared_ptr<Window>& window) {
    // Later subviews are drawn on top, so the search runs backwards to meet the topmost alert
    // first.
    for (auto it = window->subviews().rbegin(); it != window->subviews().rend(); ++it) {
        const auto& view = *it;
        if (!view || !shown(*view)) {
            continue;
        }
        VisibleAlert alert;
        alert.view = view;
        alert.window = window;
        if (auto a = std::dynamic_pointer_cast<AlertView>(view)) {
            // This is the alert's own state, separate from shown(): its view can still be in the
            // window when it no longer counts as visible, and the search then continues below it.
            if (!a->isVisible()) {
                continue;
            }
            alert.kind = "AlertView";
            alert.title = a->title();
            alert.message = a->message();
            alert.buttonTitles = shownTitles(a->buttons());
            return alert;
        }
        if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(view)) {
            if (!sheet->isVisible()) {
                continue;
            }
            alert.kind = "ActionSheet";
            // message stays empty here, since only a title is read from an action sheet.
            alert.title = sheet->title();
            alert.buttonTitles = shownTitles(sheet->buttons());
            return alert;
        }
        // An AlertController is a view controller and not a view, so it is recognised through the
        // controller of the view found in the window.
        if (auto controller = std::dynamic_pointer_cast<AlertController>(view->viewController())) {
            alert.kind = "AlertController";
            alert.title = controller->title();
            alert.message = controller->message();
            alert.buttonTitles = shownTitles(controller->buttons());
            return alert;
        }
    }
    return std::nullopt;
}

// Fetches the live buttons again from the alert's view, because VisibleAlert carries only their
// titles. alert.view must not be null, which alertIn ensures.
std::vector<std::shared_ptr<Button>> alertButtons(const VisibleAlert& alert) {
    if (auto a = std::dynamic_pointer_cast<AlertView>(alert.view)) {
        return a->buttons();
    }
    if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(alert.view)) {
        return sheet->buttons();
    }
    if (auto controller = std::dynamic_pointer_cast<AlertController>(alert.view->viewController())) {
        return controller->buttons();
    }
    return {};
}

} // namespace

std::optional<VisibleAlert> visibleAlert() {
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it && !(*it)->isHidden()) {
            if (auto alert = alertIn(*it)) {
                return alert;
            }
        }
    }
    return std::nullopt;
}

bool tapAlertButton(const std::string& title) {
    auto alert = visibleAlert();
    if (!alert) {
        ADD_FAILURE() << "tapAlertButton(\"" << title << "\"): no alert is shown";
        return false;
    }
    for (const auto& button : alertButtons(*alert)) {
        if (button && isVisible(*button) && button->currentTitle() == title) {
            // With duplicate titles the first visible button is tapped. The tap can still fail,
            // for example when another view covers the button's centre.
            return tap(button);
        }
    }
    std::string titles;
    for (const auto& t : alert->buttonTitles) {
        titles += (titles.empty() ? "" : ", ") + t;
    }
    ADD_FAILURE() << "tapAlertButton(\"" << title << "\"): the " << alert->kind
                  << " shows no such button (it has: " << titles << ")";
    return false;
}

// ---- Fixture -----------------------------------------------------------------------------------

void UITest::SetUp() {
    Test::SetUp();
    // Shared state is emptied before the window exists, so toasts or keyboard state left by an
    // earlier test cannot show up in this one.
    ToastCenter::resetDefaultCenter();
    Keyboard::reset();
    window_ = kit::create<Window>(Screen::main().bounds());
    // The window has to be key, because rootViewController and the lookups built on it start from
    // keyWindow().
    window_->makeKeyAndVisible();
}

void UITest::TearDown() {
    if (window_) {
        // The screen is removed and the window hidden while the application still exists; only
        // then are the window and the shared objects released, with the base class last.
        window_->setRootViewController(nullptr);
        window_->setHidden(true);
    }
    window_.reset();
    ToastCenter::resetDefaultCenter();
    Keyboard::reset();
    Application::reset();
    Test::TearDown();
}

void UITest::show(const std::shared_ptr<ViewController>& controller) {
    window_->setRootViewController(controller);
    runUntilIdle();
    // Layout follows the run loop so that changes made during that turn are in place before the
    // test reads positions or texts.
    Application::shared().layoutWindows();
}

} // namespace kit::testing
