#pragma once
// Lists of screens as the screen containers keep them (children, stacks, tabs). Included by the
// containers' sources only.

#include "kit/ui/ViewController.h"

#include <algorithm>
#include <vector>

namespace kit::detail {

inline bool contains(const std::vector<ViewControllerPtr>& list, const ViewControllerPtr& controller) {
    return std::find(list.begin(), list.end(), controller) != list.end();
}

// The screens of a that are not in b, in a's order.
inline std::vector<ViewControllerPtr> minus(const std::vector<ViewControllerPtr>& a,
                                            const std::vector<ViewControllerPtr>& b) {
    std::vector<ViewControllerPtr> out;
    for (const auto& c : a) {
        if (!contains(b, c)) {
            out.push_back(c);
        }
    }
    return out;
}

// Whether controller may become a child of container: something, not the container itself, and
// not a screen that belongs elsewhere (another container's child, a presented screen, a window's
// root).
inline bool canAdopt(const ViewControllerPtr& container, const ViewControllerPtr& controller) {
    if (!controller || controller == container) {
        return false;
    }
    auto parent = controller->parentViewController();
    if (parent && parent != container) {
        return false;
    }
    return !controller->presentingViewController() && !controller->rootWindow();
}

// The screens of controllers that container may adopt, in order, each once.
inline std::vector<ViewControllerPtr> adoptable(const ViewControllerPtr& container,
                                                const std::vector<ViewControllerPtr>& controllers) {
    std::vector<ViewControllerPtr> list;
    for (const auto& c : controllers) {
        if (canAdopt(container, c) && !contains(list, c)) {
            list.push_back(c);
        }
    }
    return list;
}

} // namespace kit::detail
