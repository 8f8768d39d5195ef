#include "main/AppWebServices.h"

#include "CoreLib/ViewController+HUD.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScreenRegistry.h"

#include <cstdio>

namespace pellak {

namespace {

// A screen shown over the page must be the real one: a placeholder there would have no way back.
bool presentable(const char* className) {
    if (kit::ScreenRegistry::shared().contains(className)) {
        return true;
    }
    std::fprintf(stderr, "web: %s is not available in this build\n", className);
    return false;
}

} // namespace

WebServices::Screen AppWebServices::makeScreen(const std::string& className, const kit::Dictionary& fields) {
    // A screen whose subsystem is not there yet shows as the shell's placeholder.
    auto screen = pellak::makeScreen(className);
    for (const auto& [key, value] : fields) {
        screen->attach(key, value);
    }
    return screen;
}

void AppWebServices::toSendMessage(const Screen& from, const std::string& peer, const std::string& picture,
                                   const std::string& name, const std::string&) {
    if (!from) {
        return;
    }
    if (peer == kit::UserDefaults::standard().stringForKey("userIdNumber").value_or("")) {
        HUD::showToast(from, std::string(kOwnChatMessage));
        return;
    }
    if (!presentable(kChatScreen)) {
        return;
    }
    auto chat = makeScreen(kChatScreen, kit::Dictionary{{"otherId", kit::Value(peer)},
                                                        {"userName", kit::Value(name)},
                                                        {"imageURL", kit::Value(picture)},
                                                        {"type", kit::Value("chat")},
                                                        {"isShowRigthButton", kit::Value(true)},
                                                        {"isDisMiss", kit::Value(true)}});
    chat->hidesBottomBarWhenPushed = true;
    auto navigation = kit::create<BSNavigationController>(chat);
    std::weak_ptr<kit::ViewController> weakFrom = from;
    kit::dispatch::main([weakFrom, navigation] {
        if (auto screen = weakFrom.lock()) {
            screen->presentViewController(navigation, true);
        }
    });
}

void AppWebServices::showPayPassword(const Screen& father) {
    if (!father) {
        return;
    }
    if (!presentable(kPayPasswordSheet)) {
        return;
    }
    auto sheet = makeScreen(kPayPasswordSheet, kit::Dictionary{{"fatherCon", kit::Value(father)}});
    // The sheet dims the page and slides in by itself; the page stays shown under it.
    sheet->modalPresentationStyle = kit::ModalPresentationStyle::OverFullScreen;
    father->presentViewController(sheet, false);
}

void AppWebServices::openURL(const std::string& url) {
    kit::Application::shared().openURL(url);
}

void installWebServices() {
    WebServices::setShared(std::make_shared<AppWebServices>());
}

} // namespace pellak
