#pragma once
// kit::testing UI helpers: drive screens the way a finger and a keyboard would, and read what a
// screen shows.
//
// Touches go through kit::Application::sendTouch in screen coordinates, so hit testing, gesture
// recognizers and controls all take part. tap(view) fails the running test (ADD_FAILURE) when the
// view cannot be hit at its centre (hidden, transparent, interaction off, disabled, covered by
// another view or window, or not on screen). After each gesture or typed text the main run loop
// runs until idle, as the next run-loop turn would (layout, posted blocks, completions); the clock
// is not moved except by longPress.
//
// Finders lay the tree out first (as the next display would: buttons place their title labels
// then) and walk it depth first, a view before its subviews and subviews back to front (in
// drawing order). findLabel, findButton and allTexts only see what is visible: views not
// hidden, with alpha of at least 0.01, up to the window.

#include "kit/graphics/Geometry.h"
#include "kit/testing/Fixture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
class TextField;
class TextView;
class View;
class ViewController;
class Window;
} // namespace kit

namespace kit::testing {

// ---- Touches -----------------------------------------------------------------------------------

// A tap at the view's centre; false (and a test failure) when a touch there would not reach the
// view (or one of its subviews).
bool tap(const std::shared_ptr<View>& view);
// A tap at a point in screen coordinates, or in a window's coordinates (no check of what is hit).
void tapAt(Point screenPoint);
void tapAt(const std::shared_ptr<Window>& window, Point point);
// Touch down at the view's centre, the clock moved by seconds, touch up.
bool longPress(const std::shared_ptr<View>& view, double seconds = 1);

enum class SwipeDirection { Left, Right, Up, Down };
// A finger moving 100 points from the view's centre in the direction, in steps.
bool swipe(const std::shared_ptr<View>& view, SwipeDirection direction);
// Drags the scroll view's content by dy points (positive: the finger moves down, pulling the
// content down), with the scroll view's own drag, then lets go.
void drag(const std::shared_ptr<ScrollView>& scrollView, double dy);

// The view's centre in screen coordinates.
Point screenCenter(const std::shared_ptr<View>& view);
// The view a touch at the screen point would start in (topmost visible window first), or nothing.
std::shared_ptr<View> hitViewAt(Point screenPoint);

// ---- Typing ------------------------------------------------------------------------------------

// Makes the field first responder when it is not (as a tap would), then types text one
// user-perceived character at a time through the field's insertText (each asked of its delegate
// with its UTF-16 range). Answers whether every character was taken; a field that refuses to
// begin editing fails the test.
bool typeText(const std::shared_ptr<TextField>& field, const std::string& text);
// Deletes count characters before the insertion point, one at a time.
bool deleteBackward(const std::shared_ptr<TextField>& field, int count = 1);
// The return key; answers whether the delegate allowed it.
bool pressReturn(const std::shared_ptr<TextField>& field);
// The same for a text view (a return is typed as "\n").
bool typeText(const std::shared_ptr<TextView>& textView, const std::string& text);

// ---- Finding views -----------------------------------------------------------------------------

// Every view under root (root included) for which the predicate holds.
std::vector<std::shared_ptr<View>> findViews(const std::shared_ptr<View>& root,
                                             const std::function<bool(const View&)>& predicate);

template <class T>
std::vector<std::shared_ptr<T>> findViews(const std::shared_ptr<View>& root,
                                          const std::function<bool(const T&)>& predicate = nullptr) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& view : findViews(root, [&](const View& v) {
             const T* t = dynamic_cast<const T*>(&v);
             return t && (!predicate || predicate(*t));
         })) {
        out.push_back(std::dynamic_pointer_cast<T>(view));
    }
    return out;
}

// The first view of type T under root (root included) for which the predicate holds, or nothing.
template <class T>
std::shared_ptr<T> findView(const std::shared_ptr<View>& root,
                            const std::function<bool(const T&)>& predicate = nullptr) {
    auto all = findViews<T>(root, predicate);
    return all.empty() ? nullptr : all.front();
}

// Whether the view and all its ancestors are shown (not hidden, alpha at least 0.01).
bool isVisible(const View& view);
// The first visible label showing exactly text.
std::shared_ptr<Label> findLabel(const std::shared_ptr<View>& root, const std::string& text);
// The first visible button whose current title is exactly title.
std::shared_ptr<Button> findButton(const std::shared_ptr<View>& root, const std::string& title);
// The texts the visible views show, in drawing order: labels, text fields (their text, else the
// placeholder), text views, tab bar items' titles and badges.
std::vector<std::string> allTexts(const std::shared_ptr<View>& root);
// allTexts of every visible window, lowest first.
std::vector<std::string> screenTexts();

// ---- Screens -----------------------------------------------------------------------------------

std::shared_ptr<Window> keyWindow();
// The key window's root screen.
std::shared_ptr<ViewController> rootViewController();
// The screen on top: from the key window's root, through what is presented, the top of
// navigation stacks and the selected tab, down to a plain screen.
std::shared_ptr<ViewController> topViewController();
// The screen presented last over the key window's root (the top of the presentation chain), or
// nothing when nothing is presented.
std::shared_ptr<ViewController> presentedViewController();
// The stack of the innermost navigation controller showing now (empty when none).
std::vector<std::shared_ptr<ViewController>> navigationStack();

// ---- Toasts ------------------------------------------------------------------------------------

// The toast texts on screen now (kit::ToastCenter shows one at a time, also while it fades out).
std::vector<std::string> visibleToasts();
// The text of the latest toast shown (on screen or gone), or nothing.
std::optional<std::string> lastToast();
// Every toast text shown so far, in order.
std::vector<std::string> toastHistory();

// ---- Alerts ------------------------------------------------------------------------------------

// An alert or action sheet on screen (AlertView, ActionSheet or AlertController).
struct VisibleAlert {
    std::string kind; // "AlertView", "ActionSheet" or "AlertController"
    std::optional<std::string> title;
    std::optional<std::string> message;
    // The buttons' titles, top to bottom and left to right as shown.
    std::vector<std::string> buttonTitles;
    std::shared_ptr<View> view;     // the alert's own view
    std::shared_ptr<Window> window; // the window it is shown in
};

// The topmost alert or sheet on screen, if any (one being dismissed no longer counts).
std::optional<VisibleAlert> visibleAlert();
// Taps the button titled title on the topmost alert (a real tap on its button); false, with a
// test failure, when there is no alert or no such button.
bool tapAlertButton(const std::string& title);

// ---- Fixture -----------------------------------------------------------------------------------

// kit::testing::Test plus a key window of the screen's size, made and shown in SetUp; the toast
// centre and the keyboard start empty and are emptied again in TearDown.
class UITest : public Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::shared_ptr<Window>& window() const { return window_; }
    // Installs controller as the window's root screen and runs the run loop until idle (the view
    // is loaded, laid out, and the screen has appeared).
    void show(const std::shared_ptr<ViewController>& controller);

private:
    std::shared_ptr<Window> window_;
};

} // namespace kit::testing
