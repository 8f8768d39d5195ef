#pragma once
// VornWebViewController: the web page screen for pages of the operator's servers (the Discover
// tab, activity, school, wallet and order pages, payment results, pages other pages open). One
// web view whose navigations go through the bridge (server pages' command table), a thin loading
// bar driven by an estimate of the load's progress, the floating "返回" and "关闭" buttons on
// outside pages, the visit log and the floating refresh button.

#include "kit/graphics/Color.h"
#include "web/Image+VornWebViewControllerIcons.h"
#include "web/WebBridgeScreen.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kit {
class ActivityViewController;
class Button;
class ImageView;
class NavigationBar;
class Toolbar;
class View;
} // namespace kit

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

    // ---- Browser buttons: back, forward, reload/stop and share in one container, on the
    // toolbar (a tablet: the navigation bar's right item). The first appearance hides them for
    // good and releases them; the loading bar is the part of the chrome a user sees.
    std::shared_ptr<kit::Button> backButton;
    std::shared_ptr<kit::Button> forwardButton;
    std::shared_ptr<kit::Button> reloadStopButton;
    std::shared_ptr<kit::Button> actionButton;
    kit::ImagePtr reloadIcon;
    kit::ImagePtr stopIcon;
    double buttonWidth = 31;
    double buttonSpacing = 40;
    bool showActionButton = true;
    // Starting a load never changes the title, whatever this says.
    bool showUrlWhileLoading = true;
    // The navigation controller's toolbar and bar states found when the screen was about to
    // appear, put back when it goes.
    bool hideToolbarOnClose = false;
    bool hideNavBarOnClose = false;

    void setUpNavigationButtons();
    std::shared_ptr<kit::View> containerViewWithNavigationButtons();
    bool navigationButtonsHidden() const { return navigationButtonsHidden_; }
    void setNavigationButtonsHidden(bool hidden);
    const std::optional<kit::Color>& buttonTintColor() const { return buttonTintColor_; }
    void setButtonTintColor(const kit::Color& color);
    double buttonBevelOpacity() const { return buttonBevelOpacity_; }
    void setButtonBevelOpacity(double opacity);
    // None until one of the two setters above makes it.
    const std::optional<VornWebViewControllerIcons::ButtonThemeAttributes>& buttonThemeAttributes() const {
        return buttonThemeAttributes_;
    }
    const std::optional<kit::Color>& loadingBarTintColor() const { return loadingBarTintColor_; }
    void setLoadingBarTintColor(const kit::Color& color);
    // The navigation controller's bar, or none without one.
    std::shared_ptr<kit::NavigationBar> navigationBar() const;
    // The navigation controller's toolbar; none on a tablet or without a navigation controller.
    std::shared_ptr<kit::Toolbar> toolbar() const;
    void backButtonTapped();
    void forwardButtonTapped();
    void reloadStopButtonTapped();
    void actionButtonTapped();
    // Back enabled exactly when the page can go back, forward when it can go forward.
    void refreshButtonsState();
    bool beingPresentedModally() const;

    // ---- Sharing the page's address -----------------------------------------------------------
    // The share sheet on a tablet, while it shows.
    std::shared_ptr<kit::ActivityViewController> sharingPopoverController;
    void popoverControllerDidDismissPopover();
    void copyURLToClipboard();
    // The shown page in Chrome when the system has it and the address is http(s), else as it is.
    void openInBrowser();
    bool onTopOfNavigationControllerStack() const;

    const LoadingProgressState& loadingProgressState() const { return progress_; }
    std::shared_ptr<kit::View> loadingBarView() const { return loadingBar_; }

    void applyAttachedFields() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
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

    // ---- Rotation: a still picture of the page stands in while the web view re-lays itself
    // out underneath, then zoom and scroll position are put back. The app's windows admit
    // portrait only, so these run only when a window admits other orientations.
    enum class InterfaceOrientation {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4
    };
    static bool isLandscape(InterfaceOrientation orientation) {
        return orientation == InterfaceOrientation::LandscapeLeft ||
               orientation == InterfaceOrientation::LandscapeRight;
    }
    // The web view as a rotation found it.
    struct WebViewState {
        kit::Size frameSize;
        kit::Size contentSize;
        kit::Point contentOffset;
        double zoomScale = 1;
        double minimumZoomScale = 1;
        double maximumZoomScale = 1;
        double topEdgeInset = 0;
        double bottomEdgeInset = 0;
    };
    const WebViewState& webViewState() const { return webViewState_; }
    // The still picture shown during a rotation; null otherwise.
    std::shared_ptr<kit::ImageView> webViewRotationSnapshot() const { return webViewRotationSnapshot_; }
    // No second rotation while one runs.
    bool shouldAutorotate() const override { return !webViewRotationSnapshot_; }
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const { return shouldAutorotate(); }
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    // Runs inside the rotation's animation, after the views took their new size.
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    void didRotateFromInterfaceOrientation(InterfaceOrientation orientation);
    // The view that holds the page's drawing inside the scroll view, or null.
    std::shared_ptr<kit::View> webViewContentView() const;
    kit::Rect rectForVisibleRegionOfWebViewAnimatingToOrientation(InterfaceOrientation orientation) const;
    void setUpWebViewForRotationToOrientation(InterfaceOrientation orientation, double duration);
    void animateWebViewRotationToOrientation(InterfaceOrientation orientation, double duration);
    void restoreWebViewFromRotationFromOrientation(InterfaceOrientation orientation);
    void animationDidStop(bool finished);

    // The page probes: the viewport rule's content, the body's computed background colour.
    static constexpr const char* kViewportScript =
        "(function() {var metaTags = document.getElementsByTagName('meta');for (i=0; i<metaTags.length; i++) "
        "{if (metaTags[i].name=='viewport') {return metaTags[i].getAttribute('content');}}})()";
    static constexpr const char* kBackgroundScript =
        "window.getComputedStyle(document.body,null).getPropertyValue('background-color');";
    // The page's viewport makes its width follow the screen (the viewport rule's text).
    static bool webViewPageWidthIsDynamic(const std::string& viewportContent);
    // The same, as the shown page last answered (probePage): a rotation cannot wait for the page.
    bool webViewPageWidthIsDynamic() const;
    // The page background colour from the computed style's text; white when it cannot be read or
    // is transparent. Components 0 to 1: red, green, blue, alpha.
    struct RGBA {
        double red = 1, green = 1, blue = 1, alpha = 1;
        bool operator==(const RGBA&) const = default;
    };
    static RGBA webViewPageBackgroundColor(const std::string& computedStyle);
    // The same, as the shown page last answered (probePage).
    RGBA webViewPageBackgroundColor() const;
    // The address as the Chrome browser opens it ("googlechrome" or "googlechromes" in place of
    // "http" or "https"); nothing for any other scheme.
    static std::optional<std::string> chromeAddress(const std::string& url);

    // What the web view shows when the screen's first page cannot load: why, and a link that
    // loads the address again. Why is the network, or the page's own end (what ran it went away).
    static constexpr const char* kLoadFailedTitle = "加载失败";
    static constexpr const char* kLoadFailedText = "页面加载失败，请检查网络后重试";
    static constexpr const char* kPageEndedText = "页面已停止运行，请重新加载";
    static constexpr const char* kRetryText = "重新加载";
    static std::string loadFailurePage(const std::string& address, bool pageEnded = false);
    bool showsLoadFailure() const override { return failedAddress_.has_value(); }
    std::shared_ptr<kit::View> floatingBackButton() const override;

protected:
    BridgeTable bridgeTable() const override { return BridgeTable::ServerPages; }
    bool runHandler(const BridgeCall& call) override;
    void loadTimedOut() override;

private:
    void addTempNavBar();
    void removeTempNavBar();
    void updateFloatingButtons(const std::string& address);
    void setPageTitle();
    // Asks the shown page for its viewport and background (kViewportScript, kBackgroundScript);
    // the answers are kept for the rotation, and done (if any) runs once both came.
    void probePage(std::function<void()> done = nullptr);
    // After a failed or stopped load: the failure page, when no page has been shown yet.
    void showLoadFailure(bool pageEnded = false);
    void placeNavigationButtons(const std::shared_ptr<kit::View>& container);
    void buttonThemeChanged();
    kit::Color loadingBarColor();

    std::string url_;
    // A page of the screen finished loading (the failure page aside).
    bool pageShown_ = false;
    // The address the failure page stands for, while it is shown.
    std::optional<std::string> failedAddress_;
    LoadingProgressState progress_;
    std::shared_ptr<kit::View> loadingBar_;
    bool navigationButtonsHidden_ = false;
    std::optional<kit::Color> buttonTintColor_;
    double buttonBevelOpacity_ = 0;
    std::optional<VornWebViewControllerIcons::ButtonThemeAttributes> buttonThemeAttributes_;
    std::optional<kit::Color> loadingBarTintColor_;
    WebViewState webViewState_;
    std::shared_ptr<kit::ImageView> webViewRotationSnapshot_;
    InterfaceOrientation rotatingTo_ = InterfaceOrientation::Portrait;
    // What the shown page last answered to the probes.
    std::string pageViewport_;
    std::string pageBackground_;
};

} // namespace pellak
