#pragma once
// kit::TabBarController: screens side by side, one shown at a time, chosen on a tab bar.
//
// The bar shows the screens' tabBarItems, in order, with the selected screen's item selected.
// Selecting in code (setSelectedIndex / setSelectedViewController) asks nobody; a tap on an item
// asks the delegate's shouldSelectViewController first and tells didSelectViewController after
// (also for the tab already selected; tapping the selected tab of a navigation controller pops
// it to its root, animated, before didSelectViewController). A tab switch moves the views at
// once: the old screen's viewWillDisappear, the new one's viewWillAppear, then viewDidDisappear
// and viewDidAppear, while the controller is on screen.
//
// Frames: the bar is (0, height - 49, width, 49); the selected screen's view fills the rest
// above it. While the selected screen is a navigation controller with a screen above its root
// that has hidesBottomBarWhenPushed, the bar is hidden and the selected view takes the full
// height.

#include "kit/ui/TabBar.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <vector>

namespace kit {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const ViewControllerPtr&) { return true; }
    virtual void didSelectViewController(TabBarController&, const ViewControllerPtr&) {}
};

class TabBarController : public ViewController, public TabBarDelegate {
public:
    TabBarController();
    ~TabBarController() override;
    void didCreate() override;
    void loadView() override;

    const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
    // Keeps the selected screen when it is still in the list, else the same index (or the
    // first screen).
    void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);
    ViewControllerPtr selectedViewController() const;
    // -1 while there are no screens; an index out of range is ignored.
    long selectedIndex() const { return selected_; }
    void setSelectedIndex(long index);

    const TabBarPtr& tabBar() const { return tabBar_; }
    std::weak_ptr<TabBarControllerDelegate> delegate;

    // The frame of the selected screen's view (rule above).
    Rect frameForSelectedView() const;
    void layoutContent();

    // A tap on the bar.
    void didSelectItem(TabBar&, TabBarItem&) override;

    ViewControllerPtr childViewControllerForStatusBarStyle() const override {
        return selectedViewController();
    }

protected:
    std::vector<ViewControllerPtr> childViewControllersForAppearance() const override;

private:
    friend class ViewController;
    friend class NavigationController;
    void refreshTabBar();
    void updateTabBarVisibility();
    void select(long index);

    std::vector<ViewControllerPtr> controllers_;
    long selected_ = -1;
    TabBarPtr tabBar_;
    bool hiddenForPushedScreen_ = false;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

} // namespace kit
