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
    void storeGreeting(const kit::Dictionary& message) override;
    int schoolNoticeState(const std::string& messageId) override;
    void markSchoolNoticeSeen(const std::string& messageId) override;
    std::vector<std::string> unseenSchoolNoticeIds(const std::string& userId) override;
    // The pay-password sheet over the screen; it receives the screen as "fatherCon".
    void showPayPassword(const Screen& father) override;
    void openURL(const std::string& url) override;
    void setPasteboardString(const std::string& text) override;

    // The app's styled picker (camera or library) presented from the screen; the edited picture
    // when editing is allowed, else the chosen one. The picker's cancel answers none.
    void pickPicture(const Screen& screen, bool camera, bool editing,
                     std::function<void(std::shared_ptr<kit::Image>)> done) override;
    // The share sheet over the screen with the five share platforms; a completed share is
    // reported to the page screen as the hub's success (200).
    void showShareSheet(const Screen& screen, const ShareContent& content) override;
    // The camera as a code reader: a shot without a QR code leaves it open; the first code's
    // text, or none when cancelled or the device has no camera.
    void scanCode(const Screen& screen, std::function<void(std::optional<std::string>)> done) override;
    // Writes the picture into the saved-photos album; true once the written file reads back.
    bool saveToPhotos(const std::shared_ptr<kit::Image>& image) override;
    // The full-screen viewer over the key window from the index (clamped into the list); the
    // screen keeps it under "imageViewController" until it closes.
    void showPictures(const Screen& screen, const std::vector<std::string>& urls, int index) override;
    void setJPushTag() override;
    bool updateLocation() override;
    std::vector<EduEntry> eduEntries() override;

    // The share platforms' sheet titles, in sheet order.
    static const std::vector<std::string>& sharePlatformTitles();
    static constexpr const char* kViewerKey = "imageViewController";
};

// Installs AppWebServices as the shared WebServices.
void installWebServices();

} // namespace pellak
