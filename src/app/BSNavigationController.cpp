#include "app/BSNavigationController.h"

#include "CoreLib/ViewController+NavBar.h"
#include "app/AppDelegate.h"
#include "app/ScreenNames.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Gestures.h"

#include <algorithm>
#include <string>

namespace pellak {

namespace {

// A transparent picture: as the bar's background and shadow it takes away the bar's own
// background and the line under it.
kit::ImagePtr emptyImage() {
    return kit::Image::imageWithColor(kit::Color::clearColor(), {1, 1});
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

} // namespace

BSNavigationController::BSNavigationController() {
    setUpLayout();
}

BSNavigationController::BSNavigationController(kit::ViewControllerPtr rootViewController)
    : kit::NavigationController(std::move(rootViewController)) {
    setUpLayout();
}

void BSNavigationController::setUpLayout() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    extendedLayoutIncludesOpaqueBars = false;
    automaticallyAdjustsScrollViewInsets = false;
}

void BSNavigationController::viewDidLoad() {
    kit::NavigationController::viewDidLoad();
    navigationBar()->setTranslucent(false);
    // Only ever hides: a stack whose bar was hidden before its view loaded keeps it hidden.
    if (barShouldHidden_) {
        setNavigationBarHidden(true);
    }
    navigationBar()->setBackgroundImage(emptyImage());
    navigationBar()->setShadowImage(emptyImage());
    addSwipeRecognizer();
}

void BSNavigationController::addSwipeRecognizer() {
    swipe_ = kit::create<kit::SwipeGestureRecognizer>(
        kit::weakly(sharedAs<BSNavigationController>(),
                    [](BSNavigationController& self, kit::GestureRecognizer&) { self.return_(); }),
        "return");
    swipe_->direction = kit::SwipeDirectionRight;
    swipe_->numberOfTouchesRequired = 1;
    view()->addGestureRecognizer(swipe_);
}

void BSNavigationController::return_() {
    auto delegate = AppDelegate::shared();
    auto current = delegate ? delegate->nowCon() : nullptr;
    const std::string name = current ? current->className() : std::string();
    if (viewControllers().size() == 1 &&
        isOneOf(name, {screens::AppMainController, screens::FindMainController,
                       screens::AlumniCircleController, screens::MessageMainController})) {
        return;
    }
    // These screens swipe through their own content.
    if (isOneOf(name, {screens::WebViewCon, screens::VornWebViewController,
                       screens::CulumScheduleViewController})) {
        return;
    }
    popViewController(true);
}

void BSNavigationController::pushViewController(const kit::ViewControllerPtr& controller, bool animated,
                                                std::function<void()> completion) {
    // The back button goes in before the push: a screen that loads its view on the way in and sets
    // left items of its own there keeps them (my circle's "我的发布" beside its back arrow), while
    // whatever was set before the push is replaced. Only a screen the stack takes, above its root.
    const auto& stack = viewControllers();
    const auto parent = controller ? controller->parentViewController() : nullptr;
    const bool taken = controller && controller.get() != this && (!parent || parent.get() == this) &&
                       !controller->presentingViewController() && !controller->rootWindow() &&
                       std::find(stack.begin(), stack.end(), controller) == stack.end();
    if (taken && !stack.empty()) {
        NavBar::setLeftButtonWithImage(controller, kit::Image::named(kBackImage),
                                       kit::Image::named(kBackHighlightedImage), std::nullopt,
                                       kit::weakly(controller, [](kit::ViewController& screen) {
                                           if (screen.respondsToAction(kBackAction)) {
                                               screen.performAction(kBackAction, nullptr);
                                           } else if (auto navigation = screen.navigationController()) {
                                               navigation->popViewController(true);
                                           }
                                       }));
    }
    kit::NavigationController::pushViewController(controller, animated, std::move(completion));
}

void BSNavigationController::showLeftMenu() {
    kit::NotificationCenter::defaultCenter().post(kUpdateLeftTabelNotification);
}

} // namespace pellak
