#pragma once
// MainTabViewController: the root screen of a signed-in (or remembered) user. Five tabs, each a
// navigation stack: home, Discover (a page of the web server), campus circle, messages and the
// user centre, with the count of unread private and system messages as the messages tab's badge.
// Unread school notices are counted and stored but never shown on the bar.

#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
struct Notification;
}

namespace pellak {

class MainTabViewController : public kit::ViewController, public kit::TabBarControllerDelegate {
public:
    static constexpr const char* kNoSeeSchoolMessage = "noSeeSchoolMessage";
    static constexpr const char* kNoSeeMyMessage = "noSeeMyMessage";
    static constexpr const char* kDefaultTableIndex = "kDefaultTableIndex";
    static constexpr const char* kUpdateToolBarImageNotification = "UpdateToolBarImageNotification";
    static constexpr const char* kTabBarSelectNotify = "TabBarSelectNotify";
    static constexpr const char* kUpdateFindMain = "UpdateFindMain";
    static constexpr const char* kUpdateMineCon = "UpdateMineCon";
    static constexpr const char* kDiscoverTitle = "发现";
    static constexpr const char* kMineTitle = "我的";
    static constexpr const char* kDiscoverPath = "find/findhome.html?";
    // The web page server's base address.
    static constexpr const char* kWebServerSetting = "WebServer";

    struct Tab {
        const char* title;
        const char* image;
        const char* selectedImage;
        const char* rootScreen;
    };
    static const Tab kTabs[5];

    // The most recently made tab bar screen.
    static std::shared_ptr<MainTabViewController> getMain();

    void didCreate() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The status bar follows the screen shown in the tab bar.
    kit::ViewControllerPtr childViewControllerForStatusBarStyle() const override { return _tabC; }

    void getNoSeeMessage();
    // Reads the unread counts stored and shows the tab items with them.
    void reloadImage();
    // At logout: no count on the bar.
    void dropCounts();
    void showTabItems();
    void didSelectViewController(kit::TabBarController&, const kit::ViewControllerPtr&) override;
    void selecteChanged(const kit::Notification& notification);

    // The Discover page with the user query, escaped.
    static std::string discoverURL();

    std::shared_ptr<kit::TabBarController> _tabC;
    std::int64_t noSeeSchoolMessage = 0;
    std::int64_t noSeeMyMessage = 0;
};

} // namespace pellak
