#include "kit/ui/ShownScreen.h"

#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

bool isShowing(const View& view) {
    if (!view.window()) {
        return false;
    }
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01) {
            return false;
        }
    }
    return true;
}

namespace {

// The last added child screen whose view shows, or nothing.
std::shared_ptr<ViewController> shownChild(const ViewController& container) {
    const auto& children = container.childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto view = (*it)->viewIfLoaded();
        if (view && isShowing(*view)) {
            return *it;
        }
    }
    return nullptr;
}

} // namespace

ShownScreen shownScreen() {
    auto window = Application::shared().keyWindow();
    return shownFrom(window ? window->rootViewController() : nullptr);
}

ShownScreen shownFrom(std::shared_ptr<ViewController> controller) {
    ShownScreen shown;
    for (int depth = 0; controller && depth < 64; ++depth) {
        shown.screen = controller;
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
            shown.navigation.reset(); // a presented screen covers the bars below it
            continue;
        }
        if (auto stack = std::dynamic_pointer_cast<NavigationController>(controller)) {
            shown.navigation = stack;
            controller = stack->topViewController();
            continue;
        }
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
            controller = tabs->selectedViewController();
            continue;
        }
        // Any other container (a screen holding the tab bar, a side menu): its child on top.
        controller = shownChild(*controller);
    }
    return shown;
}

} // namespace kit
