/*
 * Makes the web screens available by class name and lets the layers below reach them through
 * function hooks. registerWebScreens first has FileTool limit the web views, then fills the shared
 * screen registry, then sets the hooks for taps, package pages, typed pages and questions about
 * the local page on display. The hooks capture nothing and work on the screens handed to them, so
 * they hold no screen alive.
 */
#include "web/WebScreens.h"

#include "app/CanBeConfigureTool.h"
#include "app/ShellHooks.h"
#include "base/BSViewController.h"
#include "kit/ui/ScreenRegistry.h"
#include "web/FileTool.h"
#include "web/GoWebTool.h"
#include "web/VornWebViewController.h"
#include "web/WebTwoController.h"
#include "web/WebViewCon.h"

namespace pellak {

// Built on the first call and kept until the program ends, so a caller may hold the reference.
// This is not the list of what registerWebScreens registers: of these names it registers only
// VornWebViewController and WebViewCon, while WebTwoController is registered there but not listed
// here.
const std::vector<std::string>& pageScreenNames() {
    static const std::vector<std::string> names = {"LoginCon",
                                                   "MainTabViewController",
                                                   "OtherHomeCon",
                                                   "PayMainCon",
                                                   "PublicOrderCon",
                                                   "AddresslistMainController",
                                                   "AdminActivityController",
                                                   "UserActivityController",
                                                   "ZBChatViewController",
                                                   "PayPasswordWithBackForWebView",
                                                   "VornWebViewController",
                                                   "WebViewCon"};
    return names;
}

void registerWebScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    FileTool::limitWebViewsToPackage();
    // Made as initWithURL makes it; the address and flags come as attached values.
    registry.registerScreen("VornWebViewController", [] { return VornWebViewController::initWithURL(""); });
    registry.registerClass<WebViewCon>("WebViewCon");
    registry.registerClass<WebTwoController>("WebTwoController");
    // The pages the click router and the base screen open.
    clickRouterHooks().openTapTarget = [](const std::shared_ptr<kit::ViewController>& father,
                                          const std::shared_ptr<ClickIOSVO>& vo,
                                          long kind) { GoWebTool::goToWebOther(father, vo, kind); };
    clickRouterHooks().openLocalPage = [](const std::shared_ptr<kit::ViewController>& father,
                                          const std::string& fileName) {
        // fileName is taken relative to the package folder: "a.html" becomes the folder's path, a
        // slash and "a.html".
        GoWebTool::goToWebOther(father, std::string(FileTool::kPackageFolder) + "/" + fileName, "", 2);
    };
    baseHooks().openTypedPage = [](const std::shared_ptr<kit::ViewController>& father, long type,
                                   const std::string& id) { GoWebTool::goToWebWithFather(father, type, id); };
    // The start-up's course reminder asks what the local page on display is, and has it drop its
    // own bar for the dialog.
    shellHooks().localPageCode = [](const kit::ViewController& screen) -> std::optional<std::int64_t> {
        // The pointer cast gives null for a screen of another type, which then answers nullopt.
        // That differs from a page code of 0, the value webUrl starts with.
        if (const auto* local = dynamic_cast<const WebViewCon*>(&screen)) {
            return static_cast<std::int64_t>(local->webUrl);
        }
        return std::nullopt;
    };
    shellHooks().hideLocalPageBar = [](kit::ViewController& screen) {
        if (auto* local = dynamic_cast<WebViewCon*>(&screen)) {
            // Only the flag changes here; no redraw is asked for. Screens of other types are left
            // as they are.
            local->isShowNav = false;
        }
    };
}

} // namespace pellak
