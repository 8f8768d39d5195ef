#pragma once
// The screens the shell and its routers name, made by class name, and the one list of what waits
// for a subsystem not built yet.
//
// registerAppScreens registers the shell's own screens and, for every other name the shell, the
// tab bar, the menus, the click router or the pages may open, the placeholder screen, unless a
// real one is registered already (a later registration replaces the placeholder). makeScreen
// makes any name: the registered screen, else the placeholder.
//
// The placeholder is what a person meets where a feature is not there yet: a titled screen that
// says the feature is not available yet, with the bar and, when it was pushed or presented, the
// way back.

#include "base/BSViewController.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pellak {

// What waits for a subsystem not built yet: a screen by class name, a page service of the web
// pages, or a hook of the layers below. The list only shrinks: a subsystem that lands registers
// its screens and fills its services and hooks, and takes its entries off.
struct PendingEntry {
    enum class Kind { Screen, Service, Hook };
    Kind kind;
    const char* name;  // class name, service name or "hooks.member"
    int subsystem;     // the subsystem that fills it
    const char* title; // screens: the title the placeholder shows
};
std::span<const PendingEntry> pendingEntries();
// The entry of that kind and name, if it is waiting.
const PendingEntry* pendingEntry(PendingEntry::Kind kind, const std::string& name);

class PlaceholderScreen : public BSViewController {
public:
    static constexpr const char* kNotAvailableText = "该功能暂未开放，敬请期待";
    static constexpr const char* kDefaultTitle = "暂未开放";

    explicit PlaceholderScreen(std::string screenName);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const std::string& screenName() const { return screenName_; }
    // The name of the screen it stands for, so that rules by class name see that screen.
    std::string className() const override { return screenName_; }
    // What the screen says, whichever screen it stands for.
    static std::string placeholderText(const std::string& screenName);
    // The title shown for the screen: the pending list's title, else kDefaultTitle.
    static std::string placeholderTitle(const std::string& screenName);

private:
    std::string screenName_;
};

// Every class name the shell, the tab bar, the side menu and the click router open.
const std::vector<std::string>& shellScreenNames();
void registerAppScreens();
std::shared_ptr<kit::ViewController> makeScreen(const std::string& className);
// Tells the person in the app that a feature is not available yet (a toast over the screen).
void tellNotAvailable(const std::shared_ptr<kit::ViewController>& screen);

} // namespace pellak
