/*
 * Puts a screen behind each class name the app may open, so that navigation by name still shows
 * something when no real screen is registered. registerAppScreens fills the shared kit registry:
 * two real screens first, then a PlaceholderScreen for each listed name that is still free.
 * makeScreen asks that registry and falls back to a placeholder made on the spot. The placeholder
 * takes its title from the pending list, which is empty now, so it shows kDefaultTitle.
 */
#include "app/AppScreens.h"

#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "app/AdverController.h"
#include "app/AppDelegate.h"
#include "app/BSNavigationController.h"
#include "app/MainTabViewController.h"
#include "app/ScreenNames.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"

#include <array>

namespace pellak {

namespace {

using K = PendingEntry::Kind;

// clang-format off
// Every screen and hook named in the app is built; the list stays for what a later part adds.
const std::array<PendingEntry, 0> kPending{};
// clang-format on

} // namespace

std::span<const PendingEntry> pendingEntries() {
    return kPending;
}

// Compares kind and text and returns the first match. The pointer leads into the static list, so
// it stays valid and the caller must not free it.
const PendingEntry* pendingEntry(PendingEntry::Kind kind, const std::string& name) {
    for (const auto& entry : kPending) {
        if (entry.kind == kind && name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

PlaceholderScreen::PlaceholderScreen(std::string screenName) : screenName_(std::move(screenName)) {}

std::string PlaceholderScreen::placeholderText(const std::string&) {
    return kNotAvailableText;
}

// An entry's title may be "" but not null, since its first character is read; "" and a name
// without an entry both give kDefaultTitle.
std::string PlaceholderScreen::placeholderTitle(const std::string& screenName) {
    const auto* entry = pendingEntry(PendingEntry::Kind::Screen, screenName);
    return entry && *entry->title ? entry->title : kDefaultTitle;
}

void PlaceholderScreen::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(placeholderTitle(screenName_));
    view()->setBackgroundColor(kit::Color::whiteColor());
    const double width = view()->bounds().width();
    auto label = kit::create<kit::Label>(kit::Rect(20, 160, width - 40, 60));
    label->setText(placeholderText(screenName_));
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(17));
    label->setTextColor(kit::Color::grayColor());
    // The label starts with 20 points free on both sides (a view 320 wide gives it 280); the
    // flexible width keeps those margins when the view is resized.
    label->autoresizingMask = kit::AutoresizingFlexibleWidth;
    view()->addSubview(label);
}

void PlaceholderScreen::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // The navigation controller's return swipe asks the recorded screen for its className. A
    // placeholder answers with the name it stands for, so the swipe rules for that name hold here
    // too.
    AppDelegate::recordNowCon(sharedAs<kit::ViewController>());
    // Presented as the root of a stack of its own (the chat from a page), it closes itself; a
    // pushed one has the stack's back arrow.
    auto navigation = navigationController();
    // All three must hold: the stack is not empty, this screen is its first, and the stack itself
    // was presented. The root of a tab's stack fails the last one and gets no button, as there is
    // nothing to dismiss.
    const bool presentedRoot = navigation && !navigation->viewControllers().empty() &&
                               navigation->viewControllers().front().get() == this &&
                               navigation->presentingViewController();
    if (presentedRoot) {
        NavBar::setLeftButtonWithImage(
            sharedAs<kit::ViewController>(), kit::Image::named(BSNavigationController::kBackImage),
            kit::Image::named(BSNavigationController::kBackHighlightedImage), std::nullopt,
            kit::weakly(sharedAs<kit::ViewController>(),
                        [](kit::ViewController& screen) { screen.dismissViewController(true); }));
    }
}

const std::vector<std::string>& shellScreenNames() {
    static const std::vector<std::string> names = {
        // The shell's roots and tabs.
        screens::AdverController, screens::MainTabViewController, screens::LoginCon,
        screens::AppMainController, screens::VornWebViewController, screens::AlumniCircleController,
        screens::MessageMainController, screens::NewSingleCenterCon, screens::WebViewCon,
        screens::CulumScheduleViewController,
        // The click router's native targets, the side menu's and the page openers' screens.
        "ScoreMainViewController", "EnglishDetailViewController", "EnglishViewController",
        "ComputerDetailCon", "ComputerViewController", "UserTimeCon", "SchoolOrgController", "MarketMainCon",
        "MarketDetailCon", "MarketMyCon", "FindLostMainCon", "FindLostDetailCon", "FindLostMyCon",
        "CollectController", "CircleDetailViewController", "SetNewsCon", "BlackNameCon",
        "AddresslistMainController", "RegisterFirstCon", "OtherHomeCon"};
    return names;
}

// Must run after any registration it should respect: setUpApplication calls registerHomeScreens
// first. The two shell screens are registered before the loops, so their names in shellScreenNames
// are skipped there.
void registerAppScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<AdverController>(screens::AdverController);
    registry.registerClass<MainTabViewController>(screens::MainTabViewController);
    auto placeholder = [&registry](const std::string& name) {
        if (!registry.contains(name)) {
            // The factory copies the name because it runs long after the loop variable is gone.
            registry.registerScreen(name, [name] { return kit::create<PlaceholderScreen>(name); });
        }
    };
    for (const auto& name : shellScreenNames()) {
        placeholder(name);
    }
    for (const auto& entry : kPending) {
        if (entry.kind == PendingEntry::Kind::Screen) {
            placeholder(entry.name);
        }
    }
}

// Callers such as the click router use the result without a null check, so the fallback has to
// stay.
std::shared_ptr<kit::ViewController> makeScreen(const std::string& className) {
    if (auto screen = kit::ScreenRegistry::shared().make(className)) {
        return screen;
    }
    return kit::create<PlaceholderScreen>(className);
}

void tellNotAvailable(const std::shared_ptr<kit::ViewController>& screen) {
    HUD::showToast(screen, std::string(PlaceholderScreen::kNotAvailableText));
}

} // namespace pellak
