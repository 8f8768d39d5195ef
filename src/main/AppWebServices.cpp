#include "main/AppWebServices.h"

#include "CoreLib/ViewController+HUD.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"

namespace pellak {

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
    auto chat = makeScreen(kChatScreen, kit::Dictionary{{"otherId", kit::Value(peer)},
                                                        {"userName", kit::Value(name)},
                                                        {"imageURL", kit::Value(picture)},
                                                        {"type", kit::Value("chat")},
                                                        {"isShowRigthButton", kit::Value(true)},
                                                        {"isDisMiss", kit::Value(true)}});
    if (!chat) {
        return;
    }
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
    auto sheet = makeScreen(kPayPasswordSheet, kit::Dictionary{{"fatherCon", kit::Value(father)}});
    if (!sheet) {
        return;
    }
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
