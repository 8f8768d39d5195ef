#pragma once
// VornWebViewController: the web page screen for pages of the operator's servers (the Discover
// tab, activity, school, wallet and order pages, payment results, pages other pages open). One
// web view whose navigations go through the bridge (server pages' command table), a thin loading
// bar driven by an estimate of the load's progress, the floating "返回" and "关闭" buttons on
// outside pages, the visit log and the floating refresh button.

#include "web/WebBridgeScreen.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kit {
class View;
}

namespace pellak {

class VornWebViewController : public WebBridgeScreen {
public:
    // The progress estimate of the page loads.
    struct LoadingProgressState {
        std::int64_t loadingCount = 0;
        std::int64_t maxLoadCount = 0;
        bool interactive = false;
        double loadingProgress = 0;
    };

    // Tags of the floating buttons and labels, and of the refresh button.
    static constexpr int kBackButtonTag = -20151028;
    static constexpr int kBackLabelTag = -1511051700;
    static constexpr int kCloseButtonTag = -20151029;
    static constexpr int kCloseLabelTag = -1511051704;
    static constexpr int kRefreshButtonTag = 123456;
    static constexpr int kTempNavBarTag = -100;

    VornWebViewController();
    ~VornWebViewController() override;

    static std::shared_ptr<VornWebViewController> initWithURL(const std::string& url);
    static std::shared_ptr<VornWebViewController> initWithURLString(const std::string& url);
    // An address with a scheme unchanged; one without is read again from its own text.
    static std::string cleanURL(const std::string& url);

    const std::string& url() const { return url_; }
    // Stores the address and loads it (stopping a running load) when it differs.
    void setUrl(const std::string& url);

    std::optional<std::string> titleName;
    bool isShowMyTitle = false;
    bool isStaus = false;
    bool isShowFindNav = false;
    bool showLoadingBar = true;
    bool hideWebViewBoundaries = false;
    bool disableContextualPopupMenu = false;

    const LoadingProgressState& loadingProgressState() const { return progress_; }
    std::shared_ptr<kit::View> loadingBarView() const { return loadingBar_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool webViewShouldStartLoad(kit::WebView& view, const kit::WebRequest& request,
                                kit::WebViewNavigationType type) override;
    void webViewDidStartLoad(kit::WebView& view) override;
    void webViewDidFinishLoad(kit::WebView& view) override;
    void webViewDidFailLoad(kit::WebView& view, const kit::Error& error) override;

    void leftButtonClick() override;
    void closeContronller() override;
    void needRefreshData();
    void createRefrechButton();
    void refrechButtonClick();
    void zhuru();
    void updataFindMain(const std::string& newURL);
    void setFirstUrl();

    // Load progress.
    void resetLoadProgress();
    void startLoadProgress();
    void incrementLoadProgress();
    void finishLoadProgress();
    void setLoadingProgress(double progress);
    void handleLoadRequestCompletion();

    // The page's viewport makes its width follow the screen (the viewport rule's text).
    static bool webViewPageWidthIsDynamic(const std::string& viewportContent);
    // The page background colour from the computed style's text; white when it cannot be read or
    // is transparent. Components 0 to 1: red, green, blue, alpha.
    struct RGBA {
        double red = 1, green = 1, blue = 1, alpha = 1;
        bool operator==(const RGBA&) const = default;
    };
    static RGBA webViewPageBackgroundColor(const std::string& computedStyle);
    // The address as the Chrome browser opens it ("googlechrome" or "googlechromes" in place of
    // "http" or "https"); nothing for any other scheme.
    static std::optional<std::string> chromeAddress(const std::string& url);

protected:
    BridgeTable bridgeTable() const override { return BridgeTable::ServerPages; }
    bool runHandler(const BridgeCall& call) override;
    void loadTimedOut() override;

private:
    void addTempNavBar();
    void removeTempNavBar();
    void updateFloatingButtons(const std::string& address);
    void setPageTitle();

    std::string url_;
    LoadingProgressState progress_;
    std::shared_ptr<kit::View> loadingBar_;
};

} // namespace pellak
