#pragma once
// How both engines' runners of the bridge table (tests/support/BridgeEffectCases.h) prepare the
// app's state before a case and read what the command did, so the two read the same way.

#include "WebScreenFixture.h"
#include "support/BridgeEffectCases.h"

#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "web/VornWebViewController.h"

#include <functional>
#include <string>
#include <vector>

namespace webtest {

// The recording double, with the device's picker, scanner and picture download answering as a
// person who backs out and a server that sends nothing.
class BridgeServices : public RecordingServices {
public:
    void pickPicture(const Screen&, bool camera, bool editing,
                     std::function<void(std::shared_ptr<kit::Image>)>) override {
        calls.push_back(std::string("pick ") + (camera ? "camera" : "album") + (editing ? " edited" : ""));
    }
    void scanCode(const Screen&, std::function<void(std::optional<std::string>)>) override {
        calls.push_back("scan");
    }
    void downloadPicture(const std::string& url,
                         std::function<void(std::shared_ptr<kit::Image>)> done) override {
        calls.push_back("download " + url);
        done(nullptr);
    }
};

// The address the app recommends itself by, kept before every case.
inline constexpr const char* kBridgeRecommendAddress = "http://a.example/app";

// The stored values a command may leave, as "key=value" in this order.
inline const std::vector<const char*>& bridgeStoredKeys() {
    static const std::vector<const char*> keys = {"tel", "nickName", "userNewStudyNumber",
                                                  "userOldStudyNumber", "isFirstReturn"};
    return keys;
}
inline const std::vector<const char*>& bridgeSecureKeys() {
    static const std::vector<const char*> keys = {"password", "userNewStudyPassword", "userOldStudyPassword"};
    return keys;
}

// The action sheets on screen, in any of the app's windows.
inline std::vector<std::shared_ptr<kit::ActionSheet>> visibleSheets() {
    std::vector<std::shared_ptr<kit::ActionSheet>> found;
    std::function<void(const std::shared_ptr<kit::View>&)> walk =
        [&](const std::shared_ptr<kit::View>& view) {
            if (auto sheet = std::dynamic_pointer_cast<kit::ActionSheet>(view); sheet && sheet->isVisible()) {
                found.push_back(sheet);
            }
            for (const auto& sub : view->subviews()) {
                walk(sub);
            }
        };
    for (const auto& window : kit::Application::shared().windows()) {
        walk(window);
    }
    return found;
}

inline void clearBridgeEffects() {
    for (const auto& sheet : visibleSheets()) {
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    for (const char* key : bridgeStoredKeys()) {
        kit::UserDefaults::standard().removeObjectForKey(key);
    }
    for (const char* key : bridgeSecureKeys()) {
        kit::SecureStore::standard().removeObjectForKey(key);
    }
    kit::ToastCenter::resetDefaultCenter();
    // The app's recommendation address, as kept from an earlier fetch: sharing the app needs no
    // server then, on either engine.
    kit::UserDefaults::standard().setObject(kit::Value(kBridgeRecommendAddress), "recommendAddress");
}

inline bridgecases::Effect readBridgeEffect(const pellak::VornWebViewController& screen,
                                            const kit::NavigationController& navigation,
                                            const RecordingServices& services) {
    bridgecases::Effect seen;
    const std::string shown = screen.webView()->documentURL().value_or("");
    seen.page = shown.substr(shown.rfind('/') + 1);
    seen.title = screen.title().value_or("");
    seen.barHidden = navigation.isNavigationBarHidden();
    seen.screens = static_cast<int>(navigation.viewControllers().size());
    seen.opened = services.opened.empty() ? "" : services.opened.back();
    seen.tapped = services.taps.empty() ? "" : services.taps.back()->data.value_or("");
    auto add = [&seen](const char* key, const std::optional<std::string>& value) {
        if (value) {
            seen.stored += (seen.stored.empty() ? "" : " ") + std::string(key) + "=" + *value;
        }
    };
    for (const char* key : bridgeStoredKeys()) {
        const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
        add(key, value.isNil() ? std::nullopt : std::optional<std::string>(value.description()));
    }
    for (const char* key : bridgeSecureKeys()) {
        add(key, kit::SecureStore::standard().stringForKey(key));
    }
    const auto& toasts = kit::ToastCenter::defaultCenter();
    const auto pending = toasts.pendingTexts();
    seen.toast = !pending.empty()            ? pending.back()
                 : toasts.visibleText()      ? *toasts.visibleText()
                 : !toasts.history().empty() ? toasts.history().back()
                                             : "";
    // A page's load reports its visit; the command's own asks come after it.
    for (auto it = services.calls.rbegin(); it != services.calls.rend() && seen.call.empty(); ++it) {
        if (it->rfind("visit ", 0) != 0) {
            seen.call = *it;
        }
    }
    seen.made = services.screens.empty() ? "" : services.screens.back().first;
    seen.pasteboard = services.pasteboard;
    if (!services.shares.empty()) {
        // The share's title and link, and the address its text ends on (the app's own share
        // writes its recommendation there).
        const auto& share = services.shares.back();
        const auto address = share.text.find("http");
        seen.shared = share.title + "|" + share.link + "|" +
                      (address == std::string::npos ? "" : share.text.substr(address));
    }
    seen.presented = navigation.presentedViewController() != nullptr;
    for (const auto& sheet : visibleSheets()) {
        for (long i = 0; i < sheet->numberOfButtons(); ++i) {
            seen.sheet += (i > 0 ? "|" : "") + sheet->buttonTitleAtIndex(i).value_or("");
        }
    }
    return seen;
}

} // namespace webtest
