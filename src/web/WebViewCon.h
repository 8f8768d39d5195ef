#pragma once
// WebViewCon: the local page screen. Shows one page of the installed page package, chosen by its
// page code, and whatever that page navigates to: a plain web view under the app's navigation
// bar, a progress indicator while a page loads and a toast when a load fails. Pages call the app
// through the bridge's local-page table; the screen adds the blacklist buttons for the user a
// page shows.

#include "web/WebBridgeScreen.h"

#include <optional>
#include <string>

namespace pellak {

class WebViewCon : public WebBridgeScreen {
public:
    static constexpr int kTempNavBarTag = -100;

    WebViewCon();
    ~WebViewCon() override;

    std::optional<std::string> noticeId;
    bool isUpdateMessageRead = false;

    // YES for every page code of the package (0 to 15).
    bool isLoaclHtml() const { return webUrl >= 0 && webUrl <= 15; }

    void applyAttachedFields() override;
    void viewDidLoad() override;
    // As every screen of the app: recorded as the screen on display and counted in the page
    // statistics while it shows.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    bool webViewShouldStartLoad(kit::WebView& view, const kit::WebRequest& request,
                                kit::WebViewNavigationType type) override;
    void webViewDidStartLoad(kit::WebView& view) override;
    void webViewDidFinishLoad(kit::WebView& view) override;
    void webViewDidFailLoad(kit::WebView& view, const kit::Error& error) override;

    void loadUrl(const std::string& address);
    void leftButtonClick() override;
    void closeContronller() override;
    void goBackAndRefresh() override;
    void userRetrunMessage() override;
    void uploadImage(const std::shared_ptr<kit::Image>& image) override;
    void shareApp() override;
    void shareIOS(const std::string& base64) override;
    void shareFinished(int responseCode) override;

    // Blacklist buttons.
    void showOrHiddenNavRight(const std::string& mode, const std::string& blackId);
    void checkBlackName();
    void delteBlackName();
    void rightButtonClick();

    // The first page's address as the screen builds it.
    std::string firstPageAddress() const;

protected:
    BridgeTable bridgeTable() const override { return BridgeTable::LocalPages; }
    bool runHandler(const BridgeCall& call) override;
    void loadTimedOut() override;

private:
    void addTempNavBar();
    void removeTempNavBar();
    // Asks the person whether the user of the record goes on or off the blacklist.
    void askBlacklist(const std::string& record);
    void blacklistConfirmed(const std::string& record, bool blacklisted);
};

} // namespace pellak
