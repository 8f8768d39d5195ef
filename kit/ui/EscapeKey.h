#pragma once
// What the Escape key does, wherever it comes from (the desktop window, tests): it closes the
// sheet on top, else goes back the way the screen on top draws, as a finger on that control
// would. In order:
//  - an action sheet shown: its cancel button;
//  - the key window's topmost screen (presented, or a screen's view put on the window directly):
//    through its stacks, presented screens and selected tabs to the screen on display; there
//  - a navigation bar that shows a way back: its back button, else the first control of the left
//    items of a pushed screen (a stack's root keeps its left item to itself: a menu, a city);
//  - otherwise the screen itself (ViewController::goBackByKey): a screen that draws its way back
//    in its own content, or on a root's bar, or a sheet of its own, takes the key there.
// A control covered by something else is not reached, and nothing happens while a stack moves.
// Answers whether something was done. Main thread only.

#include <memory>

namespace kit {

class Image;
class View;
class ViewController;

bool pressEscape();

// Taps the view at its centre, with a finger that goes down and up there, when a finger reaches
// it (nothing covers that point); answers whether it did.
bool tapIfReachable(const std::shared_ptr<View>& view);

// Taps the topmost place under root (a screen's view, a bar) where the picture is drawn (an image
// view's image, a button's image or background), when nothing outside root covers it: a finger
// on a back arrow the screen draws itself. Answers whether it did.
bool tapDrawnPicture(const std::shared_ptr<View>& root, const std::shared_ptr<Image>& picture);

} // namespace kit
