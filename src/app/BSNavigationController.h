#pragma once
// BSNavigationController: the navigation controller of every screen stack of the app (the tabs,
// the guide and login roots, screens presented modally). One flat bar (no background picture, no
// hairline under it), the app's back button on every pushed screen, and going back by a rightward
// swipe anywhere on the stack, except where the screen on display handles its own gestures or
// must not be left that way (see return_).

#include "kit/ui/NavigationController.h"

#include <memory>

namespace kit {
class SwipeGestureRecognizer;
}

namespace pellak {

class BSNavigationController : public kit::NavigationController {
public:
    static constexpr const char* kBackImage = "common_navbar_back_nor";
    static constexpr const char* kBackHighlightedImage = "common_navbar_back_hl";
    // The action the back button sends to the pushed screen; a screen that takes it does its own
    // leaving, any other is popped.
    static constexpr const char* kBackAction = "bsBackAction";
    static constexpr const char* kUpdateLeftTabelNotification = "UpdateLeftTabelNotification";

    BSNavigationController();
    explicit BSNavigationController(kit::ViewControllerPtr rootViewController);

    void viewDidLoad() override;
    void pushViewController(const kit::ViewControllerPtr& controller, bool animated,
                            std::function<void()> completion = nullptr) override;

    void addSwipeRecognizer();
    // The swipe's action ("return" is taken by the language).
    void return_();
    void showLeftMenu();

    kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return false; }

    bool barShouldHidden() const { return barShouldHidden_; }
    void setBarShouldHidden(bool hidden) { barShouldHidden_ = hidden; }

    const std::shared_ptr<kit::SwipeGestureRecognizer>& swipeRecognizer() const { return swipe_; }

private:
    void setUpLayout();
    bool barShouldHidden_ = false;
    std::shared_ptr<kit::SwipeGestureRecognizer> swipe_;
};

} // namespace pellak
