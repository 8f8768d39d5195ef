#pragma once
// WebServices: what the web screens use of the other subsystems (the API client, the start-up
// service, the school configuration, the message store, the screens of the account, chat and
// circle subsystems, the device's browser, pickers and share hub). The app registers its
// implementation at start-up; the web screens never include those subsystems. The default
// implementation opens screens by class name through kit::ScreenRegistry where a screen needs no
// arguments, and reports every server call as failed, so a build without those subsystems still
// runs and says what is missing in the log.

#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Image;
class ViewController;
} // namespace kit

namespace pellak {

struct ClickIOSVO;

// One school-records configuration entry of the stored school configuration, as the package
// pages read it.
struct EduEntry {
    std::string identity;
    bool info = false;
    // The score source's type ("1": the picture variant).
    std::string scoreType;
};

// One share through the share hub.
struct ShareContent {
    std::string text;
    std::string title;        // WeChat friends, Qzone and QQ
    std::string momentsTitle; // WeChat moments
    std::string link;         // WeChat friends, moments, Qzone and QQ
    std::string weiboText;
    std::string imageName; // an app image, when no picture is given
    std::shared_ptr<kit::Image> image;
    // Called with the hub's response code when a share went through (200); not on a cancel.
    std::function<void(int responseCode)> finished;
};

class WebServices {
public:
    using Screen = std::shared_ptr<kit::ViewController>;
    using Done = std::function<void()>;
    // The failure's message when the server sent one.
    using Failed = std::function<void(const std::optional<std::string>& message)>;

    virtual ~WebServices() = default;

    static WebServices& shared();
    // Installs the app's implementation (none puts the default back).
    static void setShared(std::shared_ptr<WebServices> services);

    // ---- Page package -------------------------------------------------------------------------
    // The start-up service's check for a new page package.
    virtual void updateHtml();
    // Asks for a fresh location; answers false when location access is restricted or denied.
    virtual bool updateLocation() { return true; }
    // The stored school configuration's school-records entries (type 2).
    virtual std::vector<EduEntry> eduEntries() { return {}; }
    // Ids of the user's unseen school notices.
    virtual std::vector<std::string> unseenSchoolNoticeIds(const std::string& /*userId*/) { return {}; }

    // ---- Server -------------------------------------------------------------------------------
    // Logs in and writes the session.
    virtual void login(const std::string& phone, const std::string& password, Done success, Failed failure);
    // Rewrites the session from the server's user record.
    virtual void getUserInfoWithUserId(const std::string& userId, Done success, Failed failure);
    // The visit log (fire and forget).
    virtual void upLoadUrl(const std::string& url);
    // Reports a page share.
    virtual void html5ShangBaoModule(const std::string& module, const std::string& id, Done success,
                                     Failed failure);
    // Activity sign-in with a scanned code.
    virtual void QianDaoBarCode(const std::string& activityId, const std::string& qrcodeId, Done success,
                                Failed failure);
    // The address of the app's QR-code picture.
    virtual void getSingleCenterSetting(std::function<void(const std::string& qrImageURL)> success,
                                        Failed failure);
    // The app's download address for sharing ("recommendAddress").
    virtual void getRecommendAddress(std::function<void(const std::string& address)> success, Failed failure);
    // Puts a head picture into the cloud store and saves it as the user's head; answers its
    // address.
    virtual void uploadHeadPicture(const kit::Data& jpeg,
                                   std::function<void(const std::string& address)> success, Failed failure);
    // Downloads a picture off the main thread with a size bound; answers on the main thread.
    virtual void downloadPicture(const std::string& url,
                                 std::function<void(std::shared_ptr<kit::Image>)> done);
    // Sets the push tags after a login.
    virtual void setJPushTag() {}

    // ---- Screens and stores of other subsystems -------------------------------------------------
    // A screen of another subsystem by class name (placeholder screens included); nothing when
    // unknown. Fields are handed as a dictionary the screen reads.
    virtual Screen makeScreen(const std::string& className, const kit::Dictionary& fields);
    // Runs a tap action through the click dispatcher with the father screen.
    virtual void dispatchTap(const Screen& father, const std::shared_ptr<ClickIOSVO>& action);
    // Opens the private chat (the base screen's toSendMessage).
    virtual void toSendMessage(const Screen& from, const std::string& peer, const std::string& picture,
                               const std::string& name, const std::string& blackId);
    // The feedback chat's greeting, stored once in the message store.
    virtual void storeGreeting(const kit::Dictionary& /*message*/) {}
    // A stored school notice: 1 unseen, 0 seen, -1 not stored.
    virtual int schoolNoticeState(const std::string& /*messageId*/) { return -1; }
    virtual void markSchoolNoticeSeen(const std::string& /*messageId*/) {}
    // Shows the pay-password sheet over the window for the screen.
    virtual void showPayPassword(const Screen& /*father*/) {}
    // Blacklist operations of the API client.
    virtual void addBlack(const std::string& otherId,
                          std::function<void(const std::string& recordId)> success, Failed failure);
    virtual void deleteBlack(const std::string& recordId, Done success, Failed failure);

    // ---- Device --------------------------------------------------------------------------------
    virtual void openURL(const std::string& /*url*/) {}
    virtual void setPasteboardString(const std::string& /*text*/) {}
    virtual void showShareSheet(const Screen& /*screen*/, const ShareContent& /*content*/) {}
    // The picture picker (camera or library); the picked picture, or none when cancelled.
    virtual void pickPicture(const Screen& /*screen*/, bool /*camera*/, bool /*editing*/,
                             std::function<void(std::shared_ptr<kit::Image>)> /*done*/) {}
    // The QR scanner; the code's text, or none.
    virtual void scanCode(const Screen& /*screen*/,
                          std::function<void(std::optional<std::string>)> /*done*/) {}
    // Saves a picture into the photo album.
    virtual bool saveToPhotos(const std::shared_ptr<kit::Image>& /*image*/) { return false; }
    // Saves a contact; false when refused or failed.
    virtual bool saveContact(const std::string& /*firstName*/, const std::string& /*phone*/) { return false; }
    // Shows pictures full screen from the index.
    virtual void showPictures(const Screen& /*screen*/, const std::vector<std::string>& /*urls*/,
                              int /*index*/) {}
};

} // namespace pellak
