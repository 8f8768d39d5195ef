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

    // The start-up service's check for a new page package.
    void updateHtml() override;
    // The server operations the pages use, sent on behalf of the services' own object.
    void getUserInfoWithUserId(const std::string& userId, Done success, Failed failure) override;
    void html5ShangBaoModule(const std::string& module, const std::string& id, Done success,
                             Failed failure) override;
    void QianDaoBarCode(const std::string& activityId, const std::string& qrcodeId, Done success,
                        Failed failure) override;
    void getSingleCenterSetting(std::function<void(const std::string& qrImageURL)> success,
                                Failed failure) override;
    // Asks the server for the app's download address for the stored school and stores it under
    // "recommendAddress"; success gets it.
    void getRecommendAddress(std::function<void(const std::string& address)> success,
                             Failed failure) override;
    // The picture into the cloud store as a head picture, then saved as the signed-in user's head.
    void uploadHeadPicture(const kit::Data& jpeg, std::function<void(const std::string& address)> success,
                           Failed failure) override;
    void addBlack(const std::string& otherId, std::function<void(const std::string& recordId)> success,
                  Failed failure) override;
    void deleteBlack(const std::string& recordId, Done success, Failed failure) override;
    // The tap action through the click router, with the screen as father.
    void dispatchTap(const Screen& father, const std::shared_ptr<ClickIOSVO>& action) override;
    // Adds a person with the first name and one phone number, labelled with the app's name, to
    // the address book (a vCard file of its own in the sandbox's address-book folder).
    bool saveContact(const std::string& firstName, const std::string& phone) override;

    // The screen of that class with the fields attached for it to read (the shell's placeholder,
    // saying the feature is not available yet, for a class not built yet).
    Screen makeScreen(const std::string& className, const kit::Dictionary& fields) override;
    // The private chat with the peer, in a navigation stack of its own presented from the screen.
    // A screen that is not there at all is told in the app as not available yet.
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
    // The address book's folder under the sandbox.
    static constexpr const char* kAddressBookFolder = "Library/AddressBook";
    // The label of a saved phone number.
    static constexpr const char* kContactLabel = "Quolmi学院";

    // The object the services' server calls are sent on behalf of (their operation queue), one
    // for the process: an answer due after the services were installed again still has its queue.
    static kit::Object& requestSender();
};

// Installs AppWebServices as the shared WebServices.
void installWebServices();

} // namespace pellak
