#pragma once
// The app's own WebServices: what the web pages' bridge asks of the rest of the app, reached
// through the screens' class names (kit::ScreenRegistry), so the web screens never include the
// account, chat or payment subsystems. Installed once at start-up, after every subsystem has
// registered its screens.

#include "web/WebServices.h"

namespace pellak {

class AppWebServices : public WebServices {
public:
    // The screens the bridge opens by name.
    static constexpr const char* kChatScreen = "ZBChatViewController";
    static constexpr const char* kPayPasswordSheet = "PayPasswordWithBackForWebView";
    static constexpr const char* kOwnChatMessage = "不能给自己发小纸条哟！";

    // The screen of that class with the fields attached for it to read (the shell's placeholder
    // for a class not built yet).
    Screen makeScreen(const std::string& className, const kit::Dictionary& fields) override;
    // The private chat with the peer, in a navigation stack of its own presented from the screen.
    // The chat and the pay-password sheet open only when their subsystems registered them.
    void toSendMessage(const Screen& from, const std::string& peer, const std::string& picture,
                       const std::string& name, const std::string& blackId) override;
    // The pay-password sheet over the screen; it receives the screen as "fatherCon".
    void showPayPassword(const Screen& father) override;
    void openURL(const std::string& url) override;
};

// Installs AppWebServices as the shared WebServices.
void installWebServices();

} // namespace pellak
