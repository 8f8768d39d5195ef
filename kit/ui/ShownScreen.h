#pragma once

#include <memory>

namespace kit {

class NavigationController;
class ViewController;

// What the key window shows on top: the screen (through presented screens, the selected tab, the
// top of each stack and the shown child of other containers) and the navigation controller whose
// bar shows above it (none when a presented screen without a stack covers the bars below).
struct ShownScreen {
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<NavigationController> navigation;
};

ShownScreen shownScreen();

} // namespace kit
