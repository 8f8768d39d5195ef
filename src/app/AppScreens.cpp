#include "app/AppScreens.h"

#include "app/AdverController.h"
#include "app/AppDelegate.h"
#include "app/MainTabViewController.h"
#include "app/ScreenNames.h"
#include "kit/foundation/Format.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

std::string PlaceholderScreen::placeholderText(const std::string& screenName) {
    return kit::format("此处将是 %@ 页面", screenName);
}

void PlaceholderScreen::viewDidLoad() {
    setTitle(screenName_);
    view()->setBackgroundColor(kit::Color::whiteColor());
    const double width = view()->bounds().width();
    auto label = kit::create<kit::Label>(kit::Rect(20, 120, width - 40, 60));
    label->setText(placeholderText(screenName_));
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(17));
    label->autoresizingMask = kit::AutoresizingFlexibleWidth;
    view()->addSubview(label);
}

void PlaceholderScreen::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    AppDelegate::recordNowCon(sharedAs<kit::ViewController>());
}

const std::vector<std::string>& shellScreenNames() {
    static const std::vector<std::string> names = {
        // The shell's roots and tabs.
        screens::AdverController, screens::MainTabViewController, screens::LoginCon,
        screens::AppMainController, screens::VornWebViewController, screens::AlumniCircleController,
        screens::MessageMainController, screens::NewSingleCenterCon, screens::WebViewCon,
        screens::CulumScheduleViewController,
        // The click router's native targets and the page openers' screens.
        "ScoreMainViewController", "EnglishDetailViewController", "EnglishViewController",
        "ComputerDetailCon", "ComputerViewController", "UserTimeCon", "SchoolOrgController", "MarketMainCon",
        "MarketDetailCon", "MarketMyCon", "FindLostMainCon", "FindLostDetailCon", "FindLostMyCon",
        "CollectController", "CircleDetailViewController", "SetNewsCon", "BlackNameCon",
        "AddresslistMainController", "RegisterFirstCon", "OtherHomeCon"};
    return names;
}

void registerAppScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<AdverController>(screens::AdverController);
    registry.registerClass<MainTabViewController>(screens::MainTabViewController);
    for (const auto& name : shellScreenNames()) {
        if (!registry.contains(name)) {
            registry.registerScreen(name, [name] { return kit::create<PlaceholderScreen>(name); });
        }
    }
}

std::shared_ptr<kit::ViewController> makeScreen(const std::string& className) {
    if (auto screen = kit::ScreenRegistry::shared().make(className)) {
        return screen;
    }
    return kit::create<PlaceholderScreen>(className);
}

} // namespace pellak
