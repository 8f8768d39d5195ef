#include "app/MainTabViewController.h"

#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/ScreenNames.h"
#include "app/ShellHooks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/ui/TabBar.h"
#include "net/LoginSession.h"
#include "net/Object+HttpWithSession.h"
#include "net/PortPramaTool.h"

namespace pellak {

namespace {

std::weak_ptr<MainTabViewController>& mainSlot() {
    static std::weak_ptr<MainTabViewController> main;
    return main;
}

kit::UserDefaults& tabDefaults() {
    return kit::UserDefaults::standard();
}

kit::ImagePtr tabImage(const char* name) {
    auto image = kit::Image::named(name);
    return image ? image->withRenderingMode(kit::ImageRenderingMode::AlwaysOriginal) : nullptr;
}

} // namespace

const MainTabViewController::Tab MainTabViewController::kTabs[5] = {
    {"首页", "tab_home_nor", "tab_home_click", screens::AppMainController},
    {"发现", "tab_find_nor", "tab_find_click", screens::VornWebViewController},
    {"校园圈", "tab_school_circle_nor", "tab_school_circle", screens::AlumniCircleController},
    {"消息", "tab_message_nor", "tab_message_click", screens::MessageMainController},
    {"我的", "ic_main_mine_f", "ic_main_mine_t", screens::NewSingleCenterCon},
};

std::shared_ptr<MainTabViewController> MainTabViewController::getMain() {
    return mainSlot().lock();
}

void MainTabViewController::didCreate() {
    kit::ViewController::didCreate();
    mainSlot() = sharedAs<MainTabViewController>();
}

void MainTabViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    AppDelegate::recordNowCon(sharedAs<kit::ViewController>());
}

std::string MainTabViewController::discoverURL() {
    const std::string page = kit::Settings::shared().text(kWebServerSetting) + kDiscoverPath;
    std::string address = PortPramaTool::apendingParam(page);
    // The tab's pages come from the operator's own page host and hand their query on to the pages
    // they open (an activity's, whose sign-up acts for the viewer), so they carry the session
    // token as the activity pages' addresses do. A guest's address carries none.
    const kit::Value session = HttpWithSession::cookieSession();
    if (session["token"].isText()) {
        address += "&verify=" + *session["token"].text();
    }
    return kit::text::addingPercentEscapes(address);
}

void MainTabViewController::viewDidLoad() {
    getNoSeeMessage();

    _tabC = kit::create<kit::TabBarController>();
    _tabC->tabBar()->setBackgroundColor(kit::Color::clearColor());
    addChildViewController(_tabC);
    _tabC->view()->setFrame(view()->frame());
    _tabC->delegate =
        std::static_pointer_cast<kit::TabBarControllerDelegate>(sharedAs<MainTabViewController>());
    view()->addSubview(_tabC->view());
    _tabC->didMoveToParentViewController(sharedAs<kit::ViewController>());

    std::vector<kit::ViewControllerPtr> stacks;
    for (const auto& tab : kTabs) {
        auto root = makeScreen(tab.rootScreen);
        if (tab.rootScreen == std::string(screens::VornWebViewController)) {
            root->attach(screens::kWebURLString, kit::Value(discoverURL()));
            root->attach(screens::kWebTitleName, kit::Value(kDiscoverTitle));
            root->attach(screens::kWebIsStaus, kit::Value(false));
            root->attach(screens::kWebIsShowNav, kit::Value(false));
            root->attach(screens::kWebIsShowMyTitle, kit::Value(true));
            root->attach(screens::kWebIsShowFindNav, kit::Value(true));
        }
        stacks.push_back(kit::create<BSNavigationController>(root));
    }
    _tabC->setViewControllers(stacks);

    reloadImage();

    kit::TextAttributes selected;
    selected.foregroundColor = kit::Color(94 / 255.0, 210 / 255.0, 233 / 255.0, 1);
    for (const auto& item : _tabC->tabBar()->items()) {
        item->setTitleTextAttributes(selected, kit::ControlStateSelected);
    }

    _tabC->setSelectedIndex(static_cast<long>(tabDefaults().integerForKey(kDefaultTableIndex)));
    tabDefaults().removeObjectForKey(kDefaultTableIndex);

    const auto owner = sharedAs<MainTabViewController>();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(owner, kUpdateToolBarImageNotification, nullptr,
                       kit::weakly(owner, [](MainTabViewController& self, const kit::Notification&) {
                           self.reloadImage();
                       }));
    center.addObserver(
        owner, LoginSession::kLoginOutNotify, nullptr,
        kit::weakly(owner, [](MainTabViewController& self, const kit::Notification&) { self.dropCounts(); }));
    center.addObserver(
        owner, kTabBarSelectNotify, nullptr,
        kit::weakly(owner, [](MainTabViewController& self, const kit::Notification& notification) {
            self.selecteChanged(notification);
        }));
}

void MainTabViewController::getNoSeeMessage() {
    const auto& hooks = shellHooks();
    noSeeSchoolMessage = hooks.countUnseenSchoolMessages ? hooks.countUnseenSchoolMessages() : 0;
    noSeeMyMessage = hooks.countUnseenMyMessages ? hooks.countUnseenMyMessages() : 0;
    tabDefaults().setInteger(noSeeSchoolMessage, kNoSeeSchoolMessage);
    tabDefaults().setInteger(noSeeMyMessage, kNoSeeMyMessage);
}

void MainTabViewController::reloadImage() {
    noSeeSchoolMessage = tabDefaults().integerForKey(kNoSeeSchoolMessage);
    noSeeMyMessage = tabDefaults().integerForKey(kNoSeeMyMessage);
    showTabItems();
}

void MainTabViewController::dropCounts() {
    // The leaving user's counts are still stored while the logout is announced: the bar shows
    // none from now on, whoever comes next.
    noSeeSchoolMessage = 0;
    noSeeMyMessage = 0;
    showTabItems();
}

void MainTabViewController::showTabItems() {
    if (!_tabC) {
        return;
    }
    const auto controllers = _tabC->viewControllers();
    for (std::size_t i = 0; i < controllers.size() && i < std::size(kTabs); ++i) {
        auto item = kit::create<kit::TabBarItem>(std::optional<std::string>(kTabs[i].title),
                                                 tabImage(kTabs[i].image), tabImage(kTabs[i].selectedImage));
        if (i == 3 && noSeeMyMessage >= 1) {
            item->setBadgeValue(std::to_string(noSeeMyMessage));
        }
        if (auto old = controllers[i]->tabBarItem()) {
            if (auto attributes = old->titleTextAttributesForState(kit::ControlStateSelected)) {
                item->setTitleTextAttributes(*attributes, kit::ControlStateSelected);
            }
        }
        controllers[i]->setTabBarItem(item);
    }
    _tabC->setViewControllers(controllers);
}

void MainTabViewController::didSelectViewController(kit::TabBarController&,
                                                    const kit::ViewControllerPtr& selected) {
    auto stack = std::dynamic_pointer_cast<kit::NavigationController>(selected);
    if (!stack || stack->viewControllers().size() != 1) {
        return;
    }
    const auto item = stack->tabBarItem();
    const std::string title = item && item->title() ? *item->title() : "";
    auto& center = kit::NotificationCenter::defaultCenter();
    if (title == kDiscoverTitle) {
        center.post(kUpdateFindMain, nullptr,
                    kit::Value(kit::Dictionary{{"newurl", kit::Value(discoverURL())}}));
    } else if (title == kMineTitle) {
        center.post(kUpdateMineCon);
    }
}

void MainTabViewController::selecteChanged(const kit::Notification& notification) {
    if (_tabC) {
        _tabC->setSelectedIndex(static_cast<long>(notification.userInfo["tag"].integerValue()));
    }
    tabDefaults().removeObjectForKey(kDefaultTableIndex);
}

} // namespace pellak
