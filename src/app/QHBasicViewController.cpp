#include "app/QHBasicViewController.h"

#include "CoreLib/Color+Custom.h"
#include "app/SliderViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace pellak {

std::shared_ptr<QHBasicViewController> QHBasicViewController::initWithFrame(const kit::Rect& frame,
                                                                            const kit::Array& params) {
    auto screen = kit::create<QHBasicViewController>();
    screen->arParams = params;
    screen->view()->setFrame(frame);
    return screen;
}

void QHBasicViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));
    // The bar starts under the status bar, whose strip is drawn by the screen itself.
    statusBarView = kit::create<kit::ImageView>(kit::Rect(0, 0, 320, 20));
    statusBarView->setBackgroundColor(kit::Color::clearColor());
    view()->addSubview(statusBarView);
    kit::Application::shared().statusBarStyle = kit::StatusBarStyle::LightContent;
    nSpaceNavY_ = 0;
    setLeftButton(
        kit::Image::named("common_navbar_back_nor"), nullptr, title(),
        kit::weakly(sharedAs<QHBasicViewController>(), [](QHBasicViewController& self) { self.backPop(); }));
}

void QHBasicViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    if (auto stack = navigationController()) {
        stack->setNavigationBarHidden(true);
    }
}

void QHBasicViewController::createNavWithTitle(const std::optional<std::string>& title,
                                               const MenuItemBlock& createMenuItem) {
    auto background =
        kit::create<kit::ImageView>(kit::Rect(0, nSpaceNavY_, view()->bounds().width(), 64 - nSpaceNavY_));
    background->tag = kBarBackgroundTag;
    view()->addSubview(background);
    reloadImage();
    navView = kit::create<kit::View>(kit::Rect(0, 20, 320, 44));
    navView->setBackgroundColor(kit::Color::clearColor());
    navView->userInteractionEnabled = true;
    view()->addSubview(navView);
    if (title) {
        auto label = kit::create<kit::Label>(kit::Rect((320 - 200) / 2.0, (44 - 40) / 2.0, 200, 40));
        label->setText(*title);
        label->setTextColor(kit::Color::whiteColor());
        label->setFont(kit::Font::boldSystemFont(17));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::clearColor());
        navView->addSubview(label);
    }
    if (!createMenuItem) {
        return;
    }
    if (auto left = createMenuItem(0)) {
        navView->addSubview(left);
    }
    if (auto right = createMenuItem(1)) {
        rightV = right;
        navView->addSubview(right);
    }
}

void QHBasicViewController::setLeftButton(const std::shared_ptr<kit::Image>& image,
                                          const std::shared_ptr<kit::Image>& hImage,
                                          const std::optional<std::string>& title,
                                          std::function<void()> action) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    const double width = image && image->size().width >= 44 ? 40 : 44;
    button->setFrame(kit::Rect(15, 0, width, 40));
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    button->setImage(image, kit::ControlStateNormal);
    button->setImage(hImage, kit::ControlStateHighlighted);
    if (action) {
        button->addTarget(kit::ControlEventTouchUpInside, [action](kit::Control&) { action(); });
    }
    createNavWithTitle(
        title, [button](int index) -> std::shared_ptr<kit::View> { return index == 1 ? button : nullptr; });
}

void QHBasicViewController::backPop() {
    if (auto stack = SliderViewController::sharedSliderController()->navigationController()) {
        stack->popViewController(true);
    }
}

void QHBasicViewController::addObserver() {
    const auto owner = sharedAs<QHBasicViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, "reloadImage", nullptr,
        kit::weakly(owner,
                    [](QHBasicViewController& self, const kit::Notification&) { self.reloadImage(); }));
}

void QHBasicViewController::reloadImage() {
    if (auto background = view()->viewWithTag(kBarBackgroundTag)) {
        background->setBackgroundColor(
            Custom::colorWithHexString(kit::UserDefaults::standard().objectForKey("navDefaultColor")));
    }
}

} // namespace pellak
