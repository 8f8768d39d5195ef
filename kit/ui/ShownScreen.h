#pragma once

#include <memory>

namespace kit {

class NavigationController;
class View;
class ViewController;

// Whether the view shows: in a window, and neither it nor a superview hidden or transparent.
bool isShowing(const View& view);

// What the key window shows on top: the screen (through presented screens, the selected tab, the
// top of each stack and the shown child of other containers) and the navigation controller whose
// bar shows above it (none when a presented screen without a stack covers the bars below).
struct ShownScreen {
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<NavigationController> navigation;
};

ShownScreen shownScreen();
// The same, from a screen on top of the window rather than the key window's root.
ShownScreen shownFrom(std::shared_ptr<ViewController> controller);

} // namespace kit
