#pragma once
// What the Escape key does, wherever it comes from (the desktop window, tests): it closes the
// overlay on top, else goes back the way the screen on top draws, as a finger on that control
// would. One level, never past what is open. In order:
//  - an overlay shown (see markOverlay) that nothing covers, the topmost one: its cancel, or
//    nothing when it has none;
//  - the key window's topmost screen (presented, or a screen's view put on the window directly):
//    through its stacks, presented screens and selected tabs to the screen on display; there
//  - a navigation bar that shows a way back: its back button, else the first control of the left
//    items of a pushed screen or of a presented stack's root (the root of a stack that was not
//    presented keeps its left item to itself: a menu, a city);
//  - otherwise the screen itself (ViewController::goBackByKey): a screen that draws its way back
//    in its own content, or on a root's bar, or a sheet of its own, takes the key there.
// A control covered by something else is not reached, and nothing happens while a stack moves.
// Answers whether something was done. Main thread only.

#include <functional>
#include <memory>

namespace kit {

class Image;
class View;
class ViewController;

bool pressEscape();

// Marks a view as an overlay: something shown over what is open (a sheet, an alert, a picker and
// its bar, a menu, a pop-over, a panel) that Escape closes before anything under it. The overlay
// knows its own cancel: cancel closes it the way its own cancel control (or a tap beside it)
// does. An overlay without one (an alert with a single button) is marked with an empty cancel:
// Escape then does nothing while it shows. Marking a view again replaces its cancel; the mark
// lives as long as the view and counts only while the view shows with its centre uncovered.
void markOverlay(View& overlay, std::function<void()> cancel);
// The overlay's cancel is a finger on its cancel control (held weakly; nothing when it is gone or
// covered).
void markOverlay(View& overlay, const std::shared_ptr<View>& cancelControl);
void unmarkOverlay(View& overlay);
// The topmost overlay shown, or nothing.
std::shared_ptr<View> shownOverlay();

// Taps the view at its centre, with a finger that goes down and up there, when a finger reaches
// it (nothing covers that point); answers whether it did.
bool tapIfReachable(const std::shared_ptr<View>& view);

// Taps the topmost place under root (a screen's view, a bar) where the picture is drawn (an image
// view's image, a button's image or background), when nothing outside root covers it: a finger
// on a back arrow the screen draws itself. Answers whether it did.
bool tapDrawnPicture(const std::shared_ptr<View>& root, const std::shared_ptr<Image>& picture);

} // namespace kit
