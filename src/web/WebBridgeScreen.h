#pragma once
// WebBridgeScreen: what the two web screens share: one web view whose navigations go through
// the page-to-app bridge, and the bridge's handler operations (account and session, navigation,
// users and messages, pictures and contacts, sharing and payment). VornWebViewController (server
// pages) and WebViewCon (local pages) derive from it, take their commands from their own table
// and replace the handlers that behave differently on them.
//
// The bridge takes commands only from main-frame documents of the operator's own pages and of the
// installed page package; every value the app puts into a page's script is a JSON string literal.

#include "kit/graphics/Color.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ViewController.h"
#include "kit/web/WebView.h"
#include "web/BridgeCommands.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Image;
}

namespace pellak {

class WebBridgeScreen : public kit::ViewController,
                        public kit::WebViewDelegate,
                        public kit::ActionSheetDelegate {
public:
    // Page code (see the screens for what each code changes).
    long webUrl = 0;
    bool isShowNav = false;
    bool isExti = false;
    std::optional<std::string> otherId;
    std::optional<std::string> blackNameId;
    std::shared_ptr<kit::Image> shareImage;
    // Content id and module of the last shared page link, kept until a share is reported.
    std::optional<std::string> shareIDMy;
    std::optional<std::string> shareModule;

    std::shared_ptr<kit::WebView> webView() const { return webView_; }
    const std::string& urlFirst() const { return urlFirst_; }
    const std::string& urlReturn() const { return urlReturn_; }
    const std::string& loadImageType() const { return loadImageType_; }
    const std::string& photoType() const { return photoType_; }

    // ---- Account and session ------------------------------------------------------------------
    void gotoMainPage(const std::string& phone, const std::string& password);
    void telSucceed(const std::string& tel);
    void passwordSucceed(const std::string& password);
    void nickNameSucceed(const std::string& nickName);
    void gotoLoginPage();
    void updatePassword(const std::string& text);
    void updateTel(const std::string& text);
    void saveNewStudyNumber(const std::string& account, const std::string& password);
    void saveOldStudyNumber(const std::string& account, const std::string& password);
    void updateUserInfo();
    void closeNav(const std::string& account, const std::string& password);

    // ---- Navigation, users and messages --------------------------------------------------------
    virtual void leftButtonClick() = 0;
    void leftButtonClick2();
    void gobackButton() { leftButtonClick2(); }
    // Escape does what the way back drawn over the page does, as a tap on it would: the app's own
    // floating 返回 where it draws one, else the page's own back link (one page back, or the screen
    // closed, whichever that link asks for). A page that shows none (or cannot be asked) steps back
    // through its history, then closes. With no page behind the one shown and no screen to close
    // (a tab's first page), nothing goes back and the key is not taken. The page is not waited on:
    // one that has not answered within kPageBackAnswerSeconds (busy, or its engine stopped) is left
    // the screen's own way, and taps nothing once that time has passed. The bound is long enough
    // for an engine slowed by a busy machine to answer: left earlier, a page that went forward
    // (a sign-up that brought it again) would be stepped back through instead of closed as its link
    // asks.
    bool goBackByKey() override;
    // The function that finds the page's drawn back link (a bridge command that goes back or
    // closes), taps it and answers its address; "" when the page draws none, or when it runs after
    // the time given (milliseconds since 1970, the page's clock).
    static const char* const kTapPageBackScript;
    static constexpr double kPageBackAnswerSeconds = 5;
    // Closes the screen; a screen that cannot close (a tab's root) steps back one page instead,
    // which is the way out of a page opened inside it.
    void closeWebCon();
    // Whether the screen can be closed: above another screen on its stack, or presented.
    bool canClose() const;
    virtual void closeContronller() = 0;
    void gobackWithNumber(long count);
    virtual void goBackAndRefresh();
    void reloadWebView();
    void showNav();
    void hiddenNav();
    void updateTitleName(const std::string& title);
    void openNewWebView(const std::string& address);
    void openBrowser(const std::string& address);
    // The user's id, school and version appended where the address lacks them (operator pages
    // only; any other address comes back unchanged).
    static std::string appendingParam(const std::string& address);
    void outNetURL(const std::string& address);
    void openYuanShenPage(const std::vector<std::string>& list);
    void openYuanShenPageWithTitle(const std::vector<std::string>& list);
    void showOtherUser(const std::string& userId);
    void sendMessagePage(const std::string& picture, const std::string& userName);
    virtual void userRetrunMessage();
    void updateNoSeeMessage(const std::string& messageId);

    // ---- Pictures, scanning and contacts -------------------------------------------------------
    void selectImag(const std::string& photoType);
    // The picture-source sheet: 0 camera, 1 library, 2 cancel.
    void actionSheetClickedButtonAtIndex(long index);
    void clickedButtonAtIndex(kit::ActionSheet&, long index) override {
        actionSheetClickedButtonAtIndex(index);
    }
    void selectPhotoImag();
    void selectCameraImag();
    virtual void uploadImage(const std::shared_ptr<kit::Image>& image);
    void cheekPicDetail(const std::vector<std::string>& pictures, long index);
    void saveImageToLoacl(const std::string& address);
    void zbarScan();
    // A scanned code's text (none: nothing was read).
    void scanned(const std::optional<std::string>& code);
    void copyTelAndName(const std::string& a, const std::string& b);
    void saveTelAndName(const std::string& firstName, const std::string& phone);
    void getHeadImageURl();

    // ---- Sharing and payment -------------------------------------------------------------------
    void getQRCodeImageUrl();
    virtual void shareApp();
    void fengXiangClick(const std::string& address);
    virtual void shareIOS(const std::string& base64);
    // The share hub's answer to a share.
    virtual void shareFinished(int responseCode);
    void AliPayIOS(const std::string& argument);
    void alipyShare(const std::string& argument);
    void alipyPayPassword();
    // Reads the content id and module pairs of a shared link.
    void recordSharedLink(const std::string& link);

    // How long a page may load before the screen gives up on it, in seconds.
    static constexpr double kPageLoadTimeout = 30;

    // The JSON string literal of a text, for scripts.
    static std::string jsString(const std::string& text);
    // Fields that a screen made by class name received as attached values ("webUrl",
    // "isShowNav", "isExti", "otherId"), applied before its view is made.
    virtual void applyAttachedFields();

    // Whether the web view shows the screen's own page saying its first page could not load: a
    // way back then leaves the screen.
    virtual bool showsLoadFailure() const { return false; }
    // The way back the app draws over the page itself, when it shows one.
    virtual std::shared_ptr<kit::View> floatingBackButton() const { return nullptr; }
    // The minimum user id the pages may hand over: digits only.
    static bool isUserIdText(const std::string& text);

protected:
    WebBridgeScreen() = default;
    ~WebBridgeScreen() override;

    // The status bar's height, and the colour of the strip it lies on where a page shows without
    // the app's bar: the page starts below it.
    static constexpr double kStatusStrip = 20;
    static kit::Color statusStripColor() { return kit::Color(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0); }

    void makeWebView(const kit::Rect& frame);
    virtual BridgeTable bridgeTable() const = 0;
    // Runs a handler by its operation name; false when this screen has no such handler.
    virtual bool runHandler(const BridgeCall& call);
    // The bridge's decision for a navigation, with its handlers run; true to load.
    bool decideNavigation(const kit::WebRequest& request);
    // True (and said on the standard error) for a navigation that would take the session's token to
    // a server not the operator's, as the engine reads the address it goes to: it is refused first.
    static bool takesSessionAway(const kit::WebRequest& request);
    bool trusted(const kit::WebRequest& request) const;
    void setScreenTitle(const std::optional<std::string>& title);
    std::shared_ptr<WebBridgeScreen> selfScreen();
    // Whether the page history holds a page behind the one shown (the failure page has none).
    bool canStepBack() const;
    // Steps back when the page history can, else closes the screen.
    void stepBackOrClose();
    // Hands the picked picture on: head or notice picture, by loadImageType.
    void pickerFinished(const std::shared_ptr<kit::Image>& image);
    void presentPicker(bool camera, bool editing);
    // The head-picture upload (server pages: the REST address; local pages: the cloud store).
    void uploadNoticePicture(const std::shared_ptr<kit::Image>& image, std::size_t scaleFromBytes);
    void postPicture(const std::string& url, const kit::Value& fields, const kit::Data& jpeg, bool head);
    // The user id, asked of the page when none is stored (a toast says so when there is none);
    // then runs once it is settled.
    void ensureUserId(std::function<void()> then = nullptr);
    // A page that never finishes loading is stopped after kPageLoadTimeout: each load start
    // arms the bound, each finish or failure disarms it.
    void armLoadTimeout();
    // After a finish or failure: disarmed once nothing loads any more.
    void settleLoadTimeout();
    // Whether the failure being reported is the stop of a load that ran out of time (reported
    // already).
    bool takeTimedOutFailure();
    // What the screen does when a load ran out of time (after the load was stopped).
    virtual void loadTimedOut() = 0;

    std::shared_ptr<kit::WebView> webView_;
    std::string urlFirst_;
    std::string urlReturn_;
    std::string loadImageType_;
    std::string photoType_;
    std::uint64_t loadGeneration_ = 0;
    bool timedOut_ = false;
    bool pickerMade_ = false;
    bool pickerEditing_ = false;
};

} // namespace pellak
