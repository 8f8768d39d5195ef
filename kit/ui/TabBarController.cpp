/*
 * Holds a list of screens and shows the selected one's view beneath a tab bar. A tap reported by
 * the bar and an index set in code both end in select, which puts the appearance calls around the
 * view swap. Replacing the list does its own swap, since it also adopts and releases children.
 * controllers_ and selected_ are the shared state, updated before the bar and the layout are
 * refreshed from them. layoutContent sets the frames and reads the hidden flag that
 * updateTabBarVisibility works out.
 */
#include "kit/ui/TabBarController.h"

#include "kit/foundation/MainThread.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/internal/ControllerLists.h"

#include <algorithm>

namespace kit {

using detail::contains;

TabBarController::TabBarController() {
    // The bar exists from construction, so items can be set on it before the view is loaded.
    tabBar_ = kit::create<TabBar>();
}

TabBarController::~TabBarController() = default;

void TabBarController::didCreate() {
    ViewController::didCreate();
    // The delegate link needs a shared pointer to this object, which a constructor cannot obtain
    // yet.
    tabBar_->delegate = std::static_pointer_cast<TabBarController>(self());
}

void TabBarController::loadView() {
    auto root = kit::create<LayoutView>(Screen::main().bounds());
    root->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    const auto me = sharedAs<TabBarController>();
    root->onLayout = kit::weakly(me, [](TabBarController& s) { s.layoutContent(); });
    root->addSubview(tabBar_);
    tabBar_->delegate = me;
    setView(root);
    // Screens may have been set before the view existed; the selected one is mounted now, under
    // the bar in the stacking order.
    if (auto selected = selectedViewController()) {
        root->insertSubviewBelow(selected->view(), tabBar_);
    }
    updateTabBarVisibility();
}

ViewControllerPtr TabBarController::selectedViewController() const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= controllers_.size()) {
        return nullptr;
    }
    return controllers_[static_cast<std::size_t>(selected_)];
}

std::vector<ViewControllerPtr> TabBarController::childViewControllersForAppearance() const {
    if (auto selected = selectedViewController()) {
        return {selected};
    }
    return {};
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool) {
    KIT_DCHECK_MAIN_THREAD();
    auto me = self();
    if (!me) {
        return;
    }
    std::vector<ViewControllerPtr> list = detail::adoptable(me, controllers);
    auto oldSelected = selectedViewController();
    long oldIndex = selected_;
    bool shown = appearState() == AppearState::Appearing || appearState() == AppearState::Appeared;

    // A kept screen wins over its old index. With C selected at 2 in [A, B, C], the list [C, D]
    // gives 0, [D, E, F] gives 2, and [D, E] falls back to 0 because 2 is past its end.
    long newIndex = -1;
    if (!list.empty()) {
        auto it = std::find(list.begin(), list.end(), oldSelected);
        if (it != list.end()) {
            newIndex = static_cast<long>(it - list.begin());
        } else if (oldIndex >= 0 && static_cast<std::size_t>(oldIndex) < list.size()) {
            newIndex = oldIndex;
        } else {
            newIndex = 0;
        }
    }
    auto newSelected = newIndex >= 0 ? list[static_cast<std::size_t>(newIndex)] : nullptr;
    // Compares screens, not indexes: a selected screen that just moved within the list gets no
    // appearance calls and its view stays mounted.
    bool changes = newSelected != oldSelected;

    std::vector<ViewControllerPtr> removed = detail::minus(controllers_, list);
    if (shown && changes && oldSelected) {
        oldSelected->beginAppearanceTransition(false, false);
    }
    // Removal comes in two halves: the notice and the view removal happen here, and
    // removeFromParentViewController waits until the new list is in place and the transitions have
    // begun.
    for (const auto& c : removed) {
        c->willMoveToParentViewController(nullptr);
        if (auto v = c->viewIfLoaded(); v && view_ && v->superview() == view_) {
            v->removeFromSuperview();
        }
    }
    for (const auto& c : list) {
        if (c->parentViewController() != me) {
            addChildViewController(c);
            c->didMoveToParentViewController(me);
        }
    }
    // refreshTabBar and updateTabBarVisibility below read these two, so they change first.
    controllers_ = list;
    selected_ = newIndex;
    if (view_ && changes) {
        if (oldSelected && oldSelected->viewIfLoaded() && oldSelected->viewIfLoaded()->superview() == view_) {
            oldSelected->viewIfLoaded()->removeFromSuperview();
        }
        if (newSelected) {
            view_->insertSubviewBelow(newSelected->view(), tabBar_);
        }
    }
    refreshTabBar();
    updateTabBarVisibility();
    if (shown && changes && newSelected) {
        newSelected->beginAppearanceTransition(true, false);
    }
    for (const auto& c : removed) {
        c->removeFromParentViewController();
    }
    // The begin calls above are closed here, old screen first, after the views have been swapped.
    if (shown && changes) {
        if (oldSelected) {
            oldSelected->endAppearanceTransition();
        }
        if (newSelected) {
            newSelected->endAppearanceTransition();
        }
        setNeedsStatusBarAppearanceUpdate();
    }
}

void TabBarController::setSelectedIndex(long index) {
    KIT_DCHECK_MAIN_THREAD();
    if (index < 0 || static_cast<std::size_t>(index) >= controllers_.size() || index == selected_) {
        return;
    }
    select(index);
}

// Indexes controllers_ unchecked, so the caller must pass a valid index. The strong references
// hold the controller and both screens through callbacks that may replace the list.
void TabBarController::select(long index) {
    auto keep = self();
    auto from = selectedViewController();
    auto to = controllers_[static_cast<std::size_t>(index)];
    to->loadViewIfNeeded();
    bool shown = appearState() == AppearState::Appearing || appearState() == AppearState::Appeared;
    if (shown) {
        if (from) {
            from->beginAppearanceTransition(false, false);
        }
        to->beginAppearanceTransition(true, false);
    }
    selected_ = index;
    // Selecting in code does not call the bar's delegate, so this cannot loop back into
    // didSelectItem.
    tabBar_->setSelectedItem(to->tabBarItem());
    if (view_) {
        if (from && from->viewIfLoaded() && from->viewIfLoaded()->superview() == view_) {
            from->viewIfLoaded()->removeFromSuperview();
        }
        view_->insertSubviewBelow(to->view(), tabBar_);
    }
    updateTabBarVisibility();
    if (shown) {
        if (from) {
            from->endAppearanceTransition();
        }
        to->endAppearanceTransition();
        setNeedsStatusBarAppearanceUpdate();
    }
}

void TabBarController::didSelectItem(TabBar&, TabBarItem& item) {
    auto keep = self();
    ViewControllerPtr tapped;
    long index = -1;
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (controllers_[i]->tabBarItem_.get() == &item) {
            tapped = controllers_[i];
            index = static_cast<long>(i);
            break;
        }
    }
    if (!tapped) {
        return;
    }
    auto d = delegate.lock();
    // The bar has already selected the tapped item by the time it reports the tap, so a refusal
    // has to restore the old one.
    if (d && !d->shouldSelectViewController(*this, tapped)) {
        // Put the bar's selection back.
        if (auto current = selectedViewController()) {
            tabBar_->setSelectedItem(current->tabBarItem());
        }
        return;
    }
    if (index == selected_) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(tapped)) {
            nav->popToRootViewController(true);
        }
    } else {
        select(index);
    }
    if (d) {
        d->didSelectViewController(*this, tapped);
    }
}

void TabBarController::refreshTabBar() {
    std::vector<TabBarItemPtr> items;
    items.reserve(controllers_.size());
    for (const auto& c : controllers_) {
        items.push_back(c->tabBarItem());
    }
    // Items go in first, since setSelectedItem ignores one that is not on the bar.
    tabBar_->setItems(std::move(items));
    if (auto selected = selectedViewController()) {
        tabBar_->setSelectedItem(selected->tabBarItem());
    } else {
        tabBar_->setSelectedItem(nullptr);
    }
}

void TabBarController::updateTabBarVisibility() {
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        const auto& stack = nav->viewControllers();
        // Starts above the root. In [root, list, detail], a flag on list hides the bar even while
        // detail is on top.
        for (std::size_t i = 1; i < stack.size(); ++i) {
            if (stack[i]->hidesBottomBarWhenPushed) {
                hide = true;
            }
        }
    }
    hiddenForPushedScreen_ = hide;
    layoutContent();
}

Rect TabBarController::frameForSelectedView() const {
    Rect bounds = view_ ? view_->bounds() : Screen::main().bounds();
    double height = bounds.height() - (hiddenForPushedScreen_ ? 0 : TabBar::defaultHeight);
    // A 667-point-high view gives 618 with the bar and 667 without; a view shorter than the bar
    // gives 0, not a negative height.
    return {0, 0, bounds.width(), std::max(0.0, height)};
}

void TabBarController::layoutContent() {
    if (!view_) {
        return;
    }
    Rect bounds = view_->bounds();
    tabBar_->setFrame({0, bounds.height() - TabBar::defaultHeight, bounds.width(), TabBar::defaultHeight});
    tabBar_->setHidden(hiddenForPushedScreen_);
    auto selected = selectedViewController();
    // A view that is not loaded, or is mounted elsewhere, is left alone.
    if (selected && selected->viewIfLoaded() && selected->viewIfLoaded()->superview() == view_) {
        selected->viewIfLoaded()->setFrame(frameForSelectedView());
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(selected)) {
            nav->layoutContent();
        }
    }
}

} // namespace kit
