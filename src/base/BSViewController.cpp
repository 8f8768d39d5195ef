#include "base/BSViewController.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "base/Gates.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TextField.h"

namespace pellak {

namespace {

constexpr const char* kLoginScreen = "LoginCon";
constexpr const char* kEmptyText = "这位童鞋，你还没有跟其他童鞋联系过哟！快去发现怎么联系别人吧！";

std::shared_ptr<kit::ViewController> openByName(const std::string& name) {
    return kit::ScreenRegistry::shared().make(name);
}

void pushFrom(kit::ViewController& screen, const std::shared_ptr<kit::ViewController>& target) {
    if (!target) {
        return;
    }
    target->hidesBottomBarWhenPushed = true;
    if (auto stack = screen.navigationController()) {
        stack->pushViewController(target, true);
    }
}

} // namespace

BaseHooks& baseHooks() {
    static BaseHooks hooks;
    return hooks;
}

void BSViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    isShowPoint = false;
}

void BSViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    if (auto& hook = baseHooks().screenWillAppear) {
        hook(sharedAs<kit::ViewController>());
    }
}

bool BSViewController::isConnectNet(bool showToast) {
    auto& reachable = baseHooks().isReachable;
    if (!reachable || reachable()) {
        return true;
    }
    if (showToast) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoNetwork));
    }
    return false;
}

void BSViewController::removeViewMy() {
    if (auto old = view()->viewWithTag(kReloadViewTag)) {
        old->removeFromSuperview();
    }
}

std::shared_ptr<kit::View> BSViewController::makeReloadView(const kit::Rect& frame, const std::string& title,
                                                            std::shared_ptr<kit::Button>* button) {
    removeViewMy();
    auto container = kit::create<kit::View>(frame);
    container->tag = kReloadViewTag;
    view()->addSubview(container);
    const double screenWidth = kit::Screen::main().bounds().width();
    const double x = (screenWidth - 71) / 2;
    auto picture = kit::create<kit::ImageView>(kit::Rect(x, (frame.height() - 131.5) / 2, 71, 101.5));
    picture->setImage(kit::Image::named("changeschool_people"));
    container->addSubview(picture);
    auto action = kit::Button::buttonWithType(kit::ButtonType::Custom);
    action->setFrame(kit::Rect(x, picture->frame().maxY() + 5, 71, 25));
    action->setTitle(title);
    action->setTitleColor(kit::Color::darkGrayColor());
    action->titleLabel()->setFont(kit::Font::boldSystemFont(14));
    action->layer.masksToBounds = true;
    action->layer.cornerRadius = 10;
    action->layer.borderWidth = 0.5;
    action->layer.borderColor = kit::Color(210 / 255.0, 210 / 255.0, 210 / 255.0, 1);
    container->addSubview(action);
    if (button) {
        *button = action;
    }
    return container;
}

std::shared_ptr<kit::Button> BSViewController::reLoadRUL(const kit::Rect& frame) {
    std::shared_ptr<kit::Button> button;
    makeReloadView(frame, "重新加载", &button);
    return button;
}

void BSViewController::noThing(const kit::Rect& frame) {
    makeReloadView(frame, kEmptyText, nullptr);
}

bool BSViewController::isLogin2() {
    return !Formatter::isNullOrEmpty(kit::UserDefaults::standard().objectForKey("userIdNumber"));
}

bool BSViewController::isLogin() {
    if (isLogin2()) {
        return true;
    }
    std::weak_ptr<BSViewController> weak = sharedAs<BSViewController>();
    MessageAlert::alert()
        ->setMessage(kLoginPrompt)
        ->addButton("容我再看看", nullptr)
        ->addButton("黑喂狗!",
                    [weak](MessageAlert& alert) {
                        auto screen = weak.lock();
                        auto login = openByName(kLoginScreen);
                        if (screen && login) {
                            login->attach("isExti", kit::Value(true));
                            auto& wrap = gates::gateHooks().wrapInNavigation;
                            auto stack = wrap ? wrap(login) : kit::create<kit::NavigationController>(login);
                            screen->presentViewController(stack, true, [weak] {
                                if (auto asked = weak.lock()) {
                                    asked->isHiddenBorder = true;
                                }
                            });
                        }
                        alert.dismiss();
                    })
        ->showAlert(0);
    return false;
}

bool BSViewController::privillegateCheck(int moduleCode) {
    return gates::tell(sharedAs<kit::ViewController>(),
                       gates::screenGate(gates::UserState::fromDefaults(), moduleCode, false));
}

bool BSViewController::newPrivillegateCheck(int moduleCode) {
    auto user = gates::UserState::fromDefaults();
    user.storedAccount = judgeEduSystem();
    return gates::tell(sharedAs<kit::ViewController>(), gates::screenGate(user, moduleCode, true));
}

void BSViewController::showBingAlter() {
    gates::showBindingAlert(sharedAs<kit::ViewController>());
}

bool BSViewController::judgeEduSystem() const {
    return gates::hasStoredRecordsAccount();
}

void BSViewController::toConByMessage(std::int64_t type, const std::optional<std::string>& typeId) {
    const bool noId = Formatter::isNullOrEmpty(typeId ? kit::Value(*typeId) : kit::Value());
    auto self = sharedAs<kit::ViewController>();
    switch (type) {
    case 3: {
        auto address = kit::UserDefaults::standard().stringForKey("recommendAddress");
        if (address) {
            kit::Application::shared().openURL(*address);
        }
        break;
    }
    case 4:
        if (auto& open = baseHooks().openTypedPage) {
            open(self, noId ? 4 : 5, noId ? std::string() : *typeId);
        }
        break;
    case 6:
    case 7: {
        const bool market = type == 6;
        auto target = openByName(noId ? (market ? "MarketMainCon" : "FindLostMainCon")
                                      : (market ? "MarketDetailCon" : "FindLostDetailCon"));
        if (target && !noId) {
            target->attach("idNumber", kit::Value(*typeId));
        }
        pushFrom(*this, target);
        break;
    }
    default:
        break;
    }
}

void BSViewController::setDefaultPhone(const std::shared_ptr<kit::TextField>& field) {
    if (!field || !Formatter::isNullOrEmpty(kit::Value(field->text()))) {
        return;
    }
    if (auto tel = kit::UserDefaults::standard().stringForKey("tel")) {
        field->setText(*tel);
    }
}

bool BSViewController::isPhoneNumber(const std::optional<std::string>& text) {
    bool digits = text && text->size() == 11;
    if (digits) {
        for (char c : *text) {
            digits = digits && c >= '0' && c <= '9';
        }
    }
    if (!digits) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kBadPhone));
    }
    return digits;
}

} // namespace pellak
