#include "web/VornWebViewController.h"

#include "CoreLib/ViewController+HUD.h"
#include "base/BSViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NetworkActivity.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "kit/web/ActivityViewController.h"
#include "net/NetworkObject.h"
#include "util/PellakUitlCommon.h"
#include "web/FileTool.h"
#include "web/VornActivities.h"
#include "web/WebAddress.h"
#include "web/WebServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pellak {

namespace {

namespace text = kit::text;

constexpr double kBarHeight = 2;
constexpr double kBarAnimation = 0.2;
constexpr float kStartProgress = 0.1f;
// The last value below 1 in single precision: a bar this full fades out.
constexpr double kFinishedProgress = 1.0 - 1.0 / (1 << 23);

const kit::Color kGradientStart = kit::Color(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
const kit::Color kLoadingBarColor = kit::Color(0, 110.0 / 255, 1, 1);
constexpr double kButtonSide = 31;

bool onTablet() {
    return kit::Device::userInterfaceIdiom() == kit::InterfaceIdiom::Pad;
}

// A browser button as the bars show it: system type, 31 points square, a touch highlight.
std::shared_ptr<kit::Button> browserButton() {
    auto button = kit::Button::buttonWithType(kit::ButtonType::System);
    button->setFrame({{0, 0}, {kButtonSide, kButtonSide}});
    button->showsTouchWhenHighlighted = true;
    return button;
}

} // namespace

VornWebViewController::VornWebViewController() {
    buttonSpacing = onTablet() ? 20 : 40;
}
VornWebViewController::~VornWebViewController() = default;

std::string VornWebViewController::cleanURL(const std::string& url) {
    return url;
}

std::shared_ptr<VornWebViewController> VornWebViewController::initWithURL(const std::string& url) {
    auto screen = kit::create<VornWebViewController>();
    screen->url_ = cleanURL(url);
    kit::NotificationCenter::defaultCenter().addObserver(
        screen, "UserActivityDetailNotify", nullptr,
        kit::weakly(screen,
                    [](VornWebViewController& me, const kit::Notification&) { me.needRefreshData(); }));
    return screen;
}

std::shared_ptr<VornWebViewController> VornWebViewController::initWithURLString(const std::string& url) {
    return initWithURL(url);
}

void VornWebViewController::setUrl(const std::string& url) {
    if (url == url_) {
        return;
    }
    url_ = cleanURL(url);
    if (webView_) {
        if (webView_->isLoading()) {
            webView_->stopLoading();
        }
        webView_->loadRequest(url_);
    }
}

void VornWebViewController::applyAttachedFields() {
    WebBridgeScreen::applyAttachedFields();
    if (auto v = attached("urlString"); !v.isNil()) {
        url_ = cleanURL(v.description());
    }
    if (auto v = attached("titleName"); !v.isNil()) {
        titleName = v.description();
    }
    const std::pair<const char*, bool*> flags[] = {
        {"isStaus", &isStaus}, {"isShowMyTitle", &isShowMyTitle}, {"isShowFindNav", &isShowFindNav}};
    for (const auto& [key, flag] : flags) {
        if (auto v = attached(key); !v.isNil()) {
            *flag = v.boolValue();
        }
    }
    // The score and binding pages are local pages shown here: a screen named by their code alone
    // shows the package's page (a package without it shows nothing, as any missing page).
    if (url_.empty() && (webUrl == 10 || webUrl == 14)) {
        const std::string page = FileTool::findHtmlFilePath(webUrl);
        if (!FileTool::isNoPage(page)) {
            url_ = page;
        }
    }
}

void VornWebViewController::loadView() {
    applyAttachedFields();
    auto root = kit::create<kit::View>();
    root->setFrame({{0, 0}, kit::Screen::main().bounds().size});
    root->setBackgroundColor(hideWebViewBoundaries ? kit::Color::whiteColor()
                                                   : kit::Color(0.741, 0.741, 0.76, 1));
    root->setClipsToBounds(true);
    setView(root);
    kit::Rect frame = root->bounds();
    if (isStaus) {
        frame.origin.y += kStatusStrip;
        frame.size.height -= kStatusStrip;
        root->setBackgroundColor(kGradientStart);
        urlFirst_ = url_;
    } else if (!isShowNav && !isShowFindNav) {
        // Without a bar of the app's the page starts below the status bar too, on the same strip:
        // a page's own header is never drawn under the status bar's text.
        frame.origin.y += kStatusStrip;
        frame.size.height -= kStatusStrip;
        auto strip = kit::create<kit::View>();
        strip->setFrame({{0, 0}, {root->bounds().size.width, kStatusStrip}});
        strip->autoresizingMask = kit::AutoresizingFlexibleWidth;
        strip->setBackgroundColor(statusStripColor());
        root->addSubview(strip);
    }
    // The Discover tab's page ends above the tab bar: the stack already ends its screens there,
    // so the page fills the root view (taking the tab bar's height off again left a bare band).
    makeWebView(frame);
    webView_->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    loadingBar_ = kit::create<kit::View>();
    loadingBar_->setFrame({{0, 0}, {root->bounds().size.width, kBarHeight}});
    loadingBar_->setBackgroundColor(loadingBarColor());
    setUpNavigationButtons();
}

kit::Color VornWebViewController::loadingBarColor() {
    if (loadingBarTintColor_) {
        return *loadingBarTintColor_;
    }
    // The tint of the window the screen shows in, when it has one.
    auto navigation = navigationController();
    auto window = navigation && navigation->isViewLoaded() ? navigation->view()->window() : nullptr;
    if (!window && isViewLoaded()) {
        window = view()->window();
    }
    return window ? window->tintColor : kLoadingBarColor;
}

void VornWebViewController::viewDidLoad() {
    WebBridgeScreen::viewDidLoad();
    kit::NotificationCenter::defaultCenter().addObserver(
        self(), "UpdateFindMain", nullptr,
        kit::weakly(std::static_pointer_cast<VornWebViewController>(self()),
                    [](VornWebViewController& me, const kit::Notification& note) {
                        if (!note.userInfo.isDictionary()) {
                            return;
                        }
                        auto value = note.userInfo["newurl"];
                        if (!value.isNil()) {
                            me.updataFindMain(value.description());
                        }
                    }));
    getQRCodeImageUrl();
    if (isShowMyTitle) {
        setTitle(titleName);
    }
    setFirstUrl();
    placeNavigationButtons(containerViewWithNavigationButtons());
    const std::pair<std::shared_ptr<kit::Button>, void (VornWebViewController::*)()> actions[] = {
        {backButton, &VornWebViewController::backButtonTapped},
        {forwardButton, &VornWebViewController::forwardButtonTapped},
        {reloadStopButton, &VornWebViewController::reloadStopButtonTapped},
        {actionButton, &VornWebViewController::actionButtonTapped}};
    for (const auto& [button, action] : actions) {
        if (button) {
            button->addTarget(kit::ControlEventTouchUpInside,
                              kit::weakly(std::static_pointer_cast<VornWebViewController>(self()),
                                          [action = action](VornWebViewController& screen, kit::Control&) {
                                              ((screen).*action)();
                                          }));
        }
    }
    if (!isShowNav && !isShowFindNav) {
        addTempNavBar();
    }
}

void VornWebViewController::viewWillAppear(bool animated) {
    WebBridgeScreen::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        hideToolbarOnClose = navigation->isToolbarHidden();
        hideNavBarOnClose = navigation->isNavigationBarHidden();
        if (onTablet()) {
            navigation->setNavigationBarHidden(false, animated);
            navigation->setToolbarHidden(true, animated);
        } else if (beingPresentedModally()) {
            navigation->setToolbarHidden(true, false);
        } else {
            navigation->setToolbarHidden(true, animated);
            navigation->setNavigationBarHidden(false, animated);
        }
    }
    if (!NetworkObject::isReachable()) {
        HUD::showToast(self(), std::string(NetworkObject::kNoNetworkMessage));
    } else if (!url_.empty() && !webView_->request() && !webView_->isLoading()) {
        webView_->loadRequest(url_);
        // The bar tells of the load from the screen's first frame: the engine tells of its start
        // only once it runs, seconds later on a launch's first page.
        startLoadProgress();
    }
    setNavigationButtonsHidden(true);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(!isShowNav, false);
        if (isShowFindNav) {
            navigation->setNavigationBarHidden(false, false);
            // The tab's own bar: the app's gradient under white text, as on the other tabs,
            // where the status bar's white text stays readable.
            BSViewController::paintNavigationBar(*this);
            kit::TextAttributes title;
            title.font = kit::Font::boldSystemFont(17);
            title.foregroundColor = kit::Color::whiteColor();
            navigation->navigationBar()->setTitleTextAttributes(title);
        }
    }
}

void VornWebViewController::viewWillDisappear(bool animated) {
    WebBridgeScreen::viewWillDisappear(animated);
    if (beingPresentedModally()) {
        return;
    }
    if (auto navigation = navigationController()) {
        navigation->setToolbarHidden(hideToolbarOnClose, animated);
        navigation->setNavigationBarHidden(hideNavBarOnClose, animated);
    }
}

bool VornWebViewController::beingPresentedModally() const {
    if (auto navigation = navigationController()) {
        return navigation->presentingViewController() != nullptr;
    }
    return presentingViewController() != nullptr;
}

bool VornWebViewController::onTopOfNavigationControllerStack() const {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) {
        return false;
    }
    const auto& stack = navigation->viewControllers();
    auto me = self();
    return stack.front() != me;
}

void VornWebViewController::viewDidDisappear(bool animated) {
    WebBridgeScreen::viewDidDisappear(animated);
    kit::NetworkActivity::setVisible(false);
}

void VornWebViewController::addTempNavBar() {
    if (view()->viewWithTag(kTempNavBarTag)) {
        return;
    }
    auto bar = kit::create<kit::View>();
    bar->tag = kTempNavBarTag;
    bar->setFrame({{0, 0}, {view()->bounds().size.width, 64}});
    bar->setBackgroundColor(kGradientStart);
    auto back = kit::Button::buttonWithType(kit::ButtonType::Custom);
    back->setFrame({{0, 20}, {44, 44}});
    back->setImage(kit::Image::named("common_navbar_back_nor"));
    back->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(std::static_pointer_cast<VornWebViewController>(self()),
                                [](VornWebViewController& me, kit::Control&) { me.leftButtonClick(); }));
    bar->addSubview(back);
    view()->addSubview(bar);
}

void VornWebViewController::removeTempNavBar() {
    if (auto bar = view()->viewWithTag(kTempNavBarTag)) {
        bar->removeFromSuperview();
    }
    // A page right under the status strip shows no bar over its own header.
    if (isStaus && loadingBar_) {
        loadingBar_->setHidden(true);
    }
}

// ---- Navigation decisions and loads -----------------------------------------------------------

bool VornWebViewController::webViewShouldStartLoad(kit::WebView&, const kit::WebRequest& request,
                                                   kit::WebViewNavigationType type) {
    if (takesSessionAway(request)) {
        return false;
    }
    if (request.url == kProgressCompleteURL) {
        finishLoadProgress();
        return false;
    }
    if (failedAddress_ && type == kit::WebViewNavigationType::LinkClicked && request.url == *failedAddress_) {
        // The failure page's retry: the address is asked for anew, in place of the failure page,
        // once the engine has had the link's refusal (a load begun inside its question may go with
        // the answer).
        failedAddress_.reset();
        kit::dispatch::main(kit::weakly(std::static_pointer_cast<VornWebViewController>(self()),
                                        [url = request.url](VornWebViewController& me) {
                                            me.webView_->loadRequest(url);
                                            me.resetLoadProgress();
                                            me.startLoadProgress();
                                        }));
        return false;
    }
    auto parts = WebAddress::parse(request.url);
    if (type != kit::WebViewNavigationType::BackForward && request.mainFrame &&
        request.mainDocumentURL == request.url && parts &&
        (parts->scheme == "http" || parts->scheme == "https")) {
        bool samePageJump = false;
        if (parts->hasFragment) {
            std::string withoutFragment =
                request.url.substr(0, request.url.size() - parts->fragment.size() - 1);
            samePageJump = webView_->request() && withoutFragment == *webView_->request();
        }
        // The engine's first word of the load the screen asked for (or of where it leads) goes on
        // with the bar shown since the screen's first frame, rather than taking it away until the
        // load starts.
        const bool askedLoadUnstarted = progress_.maxLoadCount == 0 && progress_.loadingProgress > 0;
        if (!samePageJump) {
            url_ = request.url;
            if (!askedLoadUnstarted) {
                resetLoadProgress();
            }
        }
    }
    return decideNavigation(request);
}

void VornWebViewController::webViewDidStartLoad(kit::WebView&) {
    progress_.loadingCount += 1;
    progress_.maxLoadCount = std::max(progress_.maxLoadCount, progress_.loadingCount);
    startLoadProgress();
    refreshButtonsState();
    armLoadTimeout();
}

void VornWebViewController::loadTimedOut() {
    finishLoadProgress();
    HUD::showToast(self(), std::string("加载出错，请重试"));
    showLoadFailure();
}

std::string VornWebViewController::loadFailurePage(const std::string& address, bool pageEnded) {
    // Only an address of the web or of the page package becomes a link: a page's words never
    // carry a script address.
    const std::string lower = kit::text::lowercase(address);
    const bool linkable =
        lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("file://");
    std::string escaped;
    for (const char c : address) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '\0':
            break;
        default:
            escaped += c;
        }
    }
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width\"><title>") +
           kLoadFailedTitle +
           "</title></head><body style=\"text-align:center;padding-top:120px;color:#999;font-size:15px\">"
           "<p>" +
           (pageEnded ? kPageEndedText : kLoadFailedText) + "</p>" +
           (linkable ? std::string("<p><a href=\"") + escaped +
                           "\" style=\"display:inline-block;padding:8px 24px;color:#fff;background:#32cbbb;"
                           "border-radius:5px;text-decoration:none\">" +
                           kRetryText + "</a></p>"
                     : std::string()) +
           "</body></html>";
}

void VornWebViewController::showLoadFailure(bool pageEnded) {
    if (pageShown_ || failedAddress_ || url_.empty()) {
        return;
    }
    failedAddress_ = url_;
    webView_->loadHTMLString(loadFailurePage(url_, pageEnded), url_);
}

void VornWebViewController::setPageTitle() {
    if (isShowMyTitle) {
        setTitle(titleName);
    } else {
        // The document's title, cut in the page: a page may name itself with millions of
        // characters, which would hold the window while they were carried to the app. The page
        // answers when it can; the bar keeps what it showed until then.
        webView_->documentTitle(kit::weakly(sharedAs<VornWebViewController>(),
                                            [](VornWebViewController& me, const std::string& title) {
                                                if (!me.isShowMyTitle) {
                                                    me.setTitle(title);
                                                }
                                            }));
    }
}

void VornWebViewController::webViewDidFinishLoad(kit::WebView& view) {
    auto keep = self();
    settleLoadTimeout();
    handleLoadRequestCompletion();
    refreshButtonsState();
    if (failedAddress_) {
        // The failure page is the app's own: no visit to log, and the bar stays the way back. A
        // screen with a title of its own (the Discover tab's, a named page's) keeps it.
        if (!isShowMyTitle && !isShowFindNav) {
            setTitle(std::string(kLoadFailedTitle));
        }
        return;
    }
    pageShown_ = true;
    removeTempNavBar();
    setPageTitle();
    probePage();
    // The address of the document as the engine committed it: a page's scripts cannot change
    // what it answers, nor keep the window waiting for it.
    const std::string address = view.documentURL().value_or("");
    updateFloatingButtons(address);
    if (!isBridgeAddress(address)) {
        WebServices::shared().upLoadUrl(address);
    }
}

void VornWebViewController::webViewDidFailLoad(kit::WebView&, const kit::Error& error) {
    settleLoadTimeout();
    // What ran the page went away (or never came): the page shows nothing any longer, so the failure
    // page takes its place at once, and its retry loads it again in a new engine. It is no stop of
    // a load that ran out of time, even when it follows one; and a failure page that was still to
    // show in that engine shows in the next.
    const bool ended = error.domain() == kit::WebEngine::kEndedErrorDomain;
    if (takeTimedOutFailure() && !ended) {
        return;
    }
    if (ended) {
        pageShown_ = false;
        failedAddress_.reset();
    }
    handleLoadRequestCompletion();
    // Nothing loads any more: the status bar stops telling of network activity.
    if (progress_.loadingCount <= 0) {
        kit::NetworkActivity::setVisible(false);
    }
    refreshButtonsState();
    // The app's own message, not the engine's: the page shown before (or the bar's back button
    // on a first page) stays the way back. An engine's end says it on the failure page alone.
    if (!ended) {
        HUD::showToast(self(), std::string("加载出错，请重试"));
    }
    // Without a bar of its own, the screen's way back was the page's: a page that failed (its
    // engine gone, say) may show nothing, so the temporary bar comes back.
    if (!isShowNav && !isShowFindNav) {
        addTempNavBar();
    }
    showLoadFailure(ended);
}

void VornWebViewController::updateFloatingButtons(const std::string& address) {
    auto root = view();
    if (WebAddress::isOperatorAddress(address) || isShowMyTitle || isShowNav) {
        if (root->viewWithTag(kBackButtonTag) && root->viewWithTag(kBackLabelTag)) {
            root->viewWithTag(kBackButtonTag)->removeFromSuperview();
            root->viewWithTag(kBackLabelTag)->removeFromSuperview();
        } else if (root->viewWithTag(kCloseButtonTag) && root->viewWithTag(kCloseLabelTag)) {
            root->viewWithTag(kCloseButtonTag)->removeFromSuperview();
            root->viewWithTag(kCloseLabelTag)->removeFromSuperview();
        }
        return;
    }
    const double h = kit::Application::shared().statusBarHidden ? 0 : 20;
    const auto me = std::static_pointer_cast<VornWebViewController>(self());
    auto addPair = [&](int labelTag, int buttonTag, kit::Rect labelFrame, kit::Rect buttonFrame,
                       const char* caption, bool back) {
        if (root->viewWithTag(labelTag) || root->viewWithTag(buttonTag)) {
            return;
        }
        auto label = kit::create<kit::Label>();
        label->setFrame(labelFrame);
        label->setText(std::string(caption));
        label->setBackgroundColor(kit::Color(0, 0, 0, 0.71));
        label->setAlpha(0.71);
        label->setFont(kit::Font::systemFont(14));
        label->setTextColor(kit::Color::whiteColor());
        label->setTextAlignment(kit::TextAlignment::Center);
        label->tag = labelTag;
        PellakUitlCommon::setFlat(label, 4);
        root->addSubview(label);
        auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
        button->setFrame(buttonFrame);
        button->tag = buttonTag;
        button->setBackgroundColor(kit::Color::clearColor());
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(me, [back](VornWebViewController& screen, kit::Control&) {
                              back ? screen.gobackButton() : screen.closeWebCon();
                          }));
        root->addSubview(button);
    };
    addPair(kBackLabelTag, kBackButtonTag, {{24, h + 12.5}, {35, 20}}, {{0, h}, {65, 45}}, "返回", true);
    addPair(kCloseLabelTag, kCloseButtonTag, {{64.5, h + 12.5}, {35, 20}}, {{60, h}, {50, 45}}, "关闭",
            false);
}

// ---- Back, close and refresh --------------------------------------------------------------------

std::shared_ptr<kit::View> VornWebViewController::floatingBackButton() const {
    auto root = viewIfLoaded();
    return root ? root->viewWithTag(kBackButtonTag) : nullptr;
}

void VornWebViewController::leftButtonClick() {
    if (failedAddress_) {
        closeContronller();
        return;
    }
    if (isStaus) {
        // A page opened from another page is left at once: the page it came from is the screen
        // below.
        closeWebCon();
        return;
    }
    if (!webView_->canGoBack()) {
        closeContronller();
        return;
    }
    if (urlFirst_ == urlReturn_) {
        closeContronller();
    }
    webView_->goBack();
    webView_->evaluateJavaScript(
        "callBack();",
        kit::weakly(sharedAs<VornWebViewController>(),
                    [](VornWebViewController& me, const std::string& title) { me.setTitle(title); }));
}

void VornWebViewController::closeContronller() {
    stepBackOrClose();
}

void VornWebViewController::needRefreshData() {
    if (webView_) {
        webView_->evaluateJavaScript("javascript:reloaded()");
    }
}

void VornWebViewController::createRefrechButton() {
    auto image = kit::Image::named("Web_refresh");
    const double side = image ? image->size().height / 10 : 0;
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->tag = kRefreshButtonTag;
    button->setImage(image);
    const auto screen = kit::Screen::main().bounds().size;
    button->setFrame(
        {{screen.width - side - 10, screen.height - 3 - side - (isShowNav ? 64 : 0)}, {side, side}});
    button->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(std::static_pointer_cast<VornWebViewController>(self()),
                                  [](VornWebViewController& me, kit::Control&) { me.refrechButtonClick(); }));
    view()->addSubview(button);
}

void VornWebViewController::refrechButtonClick() {
    reloadStopButtonTapped();
}

// ---- Browser buttons ----------------------------------------------------------------------------

void VornWebViewController::setUpNavigationButtons() {
    namespace icons = VornWebViewControllerIcons;
    const icons::ButtonThemeAttributes attributes =
        buttonThemeAttributes_.value_or(icons::ButtonThemeAttributes{});
    if (!backButton) {
        backButton = browserButton();
    }
    backButton->setImage(icons::backButtonWithAttributes(attributes));
    if (!forwardButton) {
        forwardButton = browserButton();
    }
    forwardButton->setImage(icons::forwardButtonWithAttributes(attributes));
    if (!reloadStopButton) {
        reloadStopButton = browserButton();
    }
    reloadIcon = icons::refreshButtonWithAttributes(attributes);
    stopIcon = icons::stopButtonWithAttributes(attributes);
    reloadStopButton->setImage(reloadIcon);
    if (showActionButton) {
        if (!actionButton) {
            actionButton = browserButton();
        }
        actionButton->setImage(icons::actionButtonWithAttributes(attributes));
    }
}

std::shared_ptr<kit::View> VornWebViewController::containerViewWithNavigationButtons() {
    const int count = showActionButton ? 4 : 3;
    auto container = kit::create<kit::View>();
    container->setBackgroundColor(kit::Color::clearColor());
    container->setFrame({{0, 0}, {count * buttonWidth + (count - 1) * buttonSpacing, buttonWidth}});
    const std::shared_ptr<kit::Button> buttons[] = {backButton, forwardButton, reloadStopButton,
                                                    actionButton};
    for (int k = 0; k < count; ++k) {
        if (buttons[k]) {
            buttons[k]->setFrame({{k * (buttonWidth + buttonSpacing), 0}, {kButtonSide, kButtonSide}});
            container->addSubview(buttons[k]);
        }
    }
    return container;
}

void VornWebViewController::placeNavigationButtons(const std::shared_ptr<kit::View>& container) {
    auto item = kit::create<kit::BarButtonItem>(container);
    if (onTablet()) {
        navigationItem()->setRightBarButtonItem(item);
    } else {
        setToolbarItems({kit::create<kit::BarButtonItem>(kit::BarButtonSystemItem::FlexibleSpace), item,
                         kit::create<kit::BarButtonItem>(kit::BarButtonSystemItem::FlexibleSpace)});
    }
}

void VornWebViewController::setNavigationButtonsHidden(bool hidden) {
    if (hidden == navigationButtonsHidden_) {
        return;
    }
    navigationButtonsHidden_ = hidden;
    if (!hidden) {
        setUpNavigationButtons();
        placeNavigationButtons(containerViewWithNavigationButtons());
        return;
    }
    if (onTablet()) {
        navigationItem()->setRightBarButtonItem(nullptr);
    } else if (auto navigation = navigationController()) {
        navigation->setToolbarItems({});
        navigation->setToolbarHidden(true, false);
    }
    backButton.reset();
    forwardButton.reset();
    reloadIcon.reset();
    stopIcon.reset();
    reloadStopButton.reset();
    actionButton.reset();
}

void VornWebViewController::buttonThemeChanged() {
    if (!buttonThemeAttributes_) {
        buttonThemeAttributes_.emplace();
    }
}

void VornWebViewController::setButtonTintColor(const kit::Color& color) {
    if (buttonTintColor_ && *buttonTintColor_ == color) {
        return;
    }
    buttonTintColor_ = color;
    buttonThemeChanged();
    buttonThemeAttributes_->fillColor = color;
    setUpNavigationButtons();
}

void VornWebViewController::setButtonBevelOpacity(double opacity) {
    if (opacity == buttonBevelOpacity_) {
        return;
    }
    buttonBevelOpacity_ = opacity;
    buttonThemeChanged();
    buttonThemeAttributes_->bevelOpacity = opacity;
    setUpNavigationButtons();
}

void VornWebViewController::setLoadingBarTintColor(const kit::Color& color) {
    if (loadingBarTintColor_ && *loadingBarTintColor_ == color) {
        return;
    }
    loadingBarTintColor_ = color;
    if (loadingBar_) {
        loadingBar_->setBackgroundColor(color);
    }
}

std::shared_ptr<kit::NavigationBar> VornWebViewController::navigationBar() const {
    auto navigation = navigationController();
    return navigation ? navigation->navigationBar() : nullptr;
}

std::shared_ptr<kit::Toolbar> VornWebViewController::toolbar() const {
    auto navigation = navigationController();
    return navigation && !onTablet() ? navigation->toolbar() : nullptr;
}

void VornWebViewController::backButtonTapped() {
    webView_->goBack();
    refreshButtonsState();
}

void VornWebViewController::forwardButtonTapped() {
    webView_->goForward();
    refreshButtonsState();
}

void VornWebViewController::reloadStopButtonTapped() {
    if (webView_->isLoading()) {
        webView_->stopLoading();
    } else {
        webView_->reload();
    }
    refreshButtonsState();
}

void VornWebViewController::actionButtonTapped() {
    std::vector<kit::ActivityItem> items;
    if (!url_.empty()) {
        items.push_back(kit::ActivityItem::url(url_));
    }
    auto sheet = kit::create<kit::ActivityViewController>(
        std::move(items), std::vector<std::shared_ptr<kit::Activity>>{kit::create<VornActivitySafari>(),
                                                                      kit::create<VornActivityChrome>()});
    if (!onTablet()) {
        presentViewController(sheet, true);
        return;
    }
    if (sharingPopoverController) {
        sharingPopoverController->dismissViewController(false);
        sharingPopoverController.reset();
    }
    sheet->modalPresentationStyle = kit::ModalPresentationStyle::Popover;
    std::weak_ptr<kit::ActivityViewController> shown = sheet;
    sheet->completionHandler = kit::weakly(std::static_pointer_cast<VornWebViewController>(self()),
                                           [shown](VornWebViewController& me, const std::string&, bool) {
                                               if (me.sharingPopoverController == shown.lock()) {
                                                   me.popoverControllerDidDismissPopover();
                                               }
                                           });
    sharingPopoverController = sheet;
    presentViewController(sheet, true);
}

void VornWebViewController::popoverControllerDidDismissPopover() {
    sharingPopoverController.reset();
}

void VornWebViewController::copyURLToClipboard() {
    WebServices::shared().setPasteboardString(url_);
}

void VornWebViewController::openInBrowser() {
    const std::string address = webView_ ? webView_->request().value_or("") : "";
    auto& application = kit::Application::shared();
    std::optional<std::string> chrome;
    if (application.canOpenURL("googlechrome://")) {
        chrome = chromeAddress(address);
    }
    application.openURL(chrome.value_or(address));
}

void VornWebViewController::refreshButtonsState() {
    if (!webView_) {
        return;
    }
    if (backButton) {
        backButton->setEnabled(webView_->canGoBack());
    }
    if (forwardButton) {
        forwardButton->setEnabled(webView_->canGoForward());
    }
}

void VornWebViewController::zhuru() {
    auto path = kit::Bundle::main().pathForResource("back", "js");
    auto script = path ? kit::FileManager::readText(*path) : std::nullopt;
    if (script) {
        webView_->evaluateJavaScript(*script);
    }
}

void VornWebViewController::updataFindMain(const std::string& newURL) {
    setUrl(newURL);
}

void VornWebViewController::setFirstUrl() {
    if (webUrl == 2) {
        urlFirst_ = FileTool::findHtmlFilePath(2);
    }
}

bool VornWebViewController::runHandler(const BridgeCall& call) {
    if (call.handler == "zhuru") {
        zhuru();
        return true;
    }
    if (call.handler == "createRefrechButton") {
        createRefrechButton();
        return true;
    }
    return WebBridgeScreen::runHandler(call);
}

// ---- Load progress --------------------------------------------------------------------------------

void VornWebViewController::resetLoadProgress() {
    progress_ = LoadingProgressState{};
    setLoadingProgress(0);
}

void VornWebViewController::startLoadProgress() {
    if (!(progress_.loadingProgress < static_cast<double>(kStartProgress))) {
        return;
    }
    const double width = view()->bounds().size.width;
    // Along the page's top, or along the foot of the bar laid over it when there is one (above
    // it: the bar comes back over a page that failed). A page right under the status strip shows
    // it only there, while the page itself has yet to show: a person sees the load from the
    // screen's first frame, however late the engine is.
    double top = webView_ ? webView_->frame().minY() : 0;
    const auto tempBar = view()->viewWithTag(kTempNavBarTag);
    if (tempBar) {
        top = std::max(top, tempBar->frame().maxY() - loadingBar_->frame().size.height);
    }
    // At its first value at once, not grown from nothing: the screen's first frame may come late
    // (the engine made on the way), its push over by then.
    loadingBar_->setFrame({{width * static_cast<double>(kStartProgress) - width, top},
                           {width, loadingBar_->frame().size.height}});
    loadingBar_->setAlpha(1);
    loadingBar_->setHidden(isStaus && !tempBar);
    if (showLoadingBar && tempBar) {
        view()->insertSubviewAbove(loadingBar_, tempBar);
    } else if (showLoadingBar && !loadingBar_->superview()) {
        view()->addSubview(loadingBar_);
    }
    setLoadingProgress(static_cast<double>(kStartProgress));
    kit::NetworkActivity::setVisible(true);
    if (reloadStopButton) {
        reloadStopButton->setImage(stopIcon);
    }
}

void VornWebViewController::incrementLoadProgress() {
    const float cap = progress_.interactive ? 0.9f : 0.5f;
    const float p = static_cast<float>(progress_.loadingProgress);
    const float fraction =
        static_cast<float>(progress_.loadingCount) / static_cast<float>(progress_.maxLoadCount);
    const float next = std::min(p + (cap - p) * fraction, cap);
    setLoadingProgress(static_cast<double>(next));
}

void VornWebViewController::finishLoadProgress() {
    kit::NetworkActivity::setVisible(false);
    refreshButtonsState();
    setLoadingProgress(1.0);
    setPageTitle();
    if (reloadStopButton) {
        reloadStopButton->setImage(reloadIcon);
    }
}

void VornWebViewController::setLoadingProgress(double progress) {
    // A quotient of counts that went wrong (a completion after a reset) changes nothing.
    if (!std::isfinite(progress) || (progress != 0 && progress <= progress_.loadingProgress)) {
        return;
    }
    progress_.loadingProgress = progress;
    if (!showLoadingBar || !loadingBar_) {
        return;
    }
    const kit::Rect frame = loadingBar_->frame();
    const double width = view()->bounds().size.width;
    auto bar = loadingBar_;
    kit::View::animate(
        kBarAnimation, 0, kit::AnimationOptionCurveEaseOut,
        [bar, frame, width, progress] {
            bar->setFrame({{width * progress - frame.size.width, frame.origin.y}, frame.size});
        },
        [bar, progress](bool) {
            if (progress >= kFinishedProgress) {
                kit::View::animate(kBarAnimation, [bar] { bar->setAlpha(0); });
            }
        });
}

void VornWebViewController::handleLoadRequestCompletion() {
    progress_.loadingCount -= 1;
    incrementLoadProgress();
    // The engine's own account of the load: a page may redefine what its document answers for
    // readyState, or run as long as it likes when asked.
    const std::string state = webView_->documentReadyState();
    if (state == "interactive") {
        progress_.interactive = true;
        webView_->evaluateJavaScript(
            std::string(
                "window.addEventListener('load',function() { var iframe = document.createElement('iframe');"
                "iframe.style.display = 'none';iframe.src = '") +
            kProgressCompleteURL + "';document.body.appendChild(iframe);}, false);");
        setPageTitle();
        if (hideWebViewBoundaries) {
            probePage(kit::weakly(sharedAs<VornWebViewController>(), [](VornWebViewController& me) {
                const RGBA page = me.webViewPageBackgroundColor();
                me.view()->setBackgroundColor(kit::Color(page.red, page.green, page.blue, page.alpha));
            }));
        }
        if (disableContextualPopupMenu) {
            webView_->evaluateJavaScript("document.body.style.webkitTouchCallout='none';");
        }
    }
    if (state == "complete" && !url_.empty() && webView_->request() && url_ == *webView_->request()) {
        finishLoadProgress();
    }
}

// ---- Page probes --------------------------------------------------------------------------------

bool VornWebViewController::webViewPageWidthIsDynamic(const std::string& viewportContent) {
    if (viewportContent.empty()) {
        return false;
    }
    const std::string content = text::lowercase(text::replaceAll(viewportContent, " ", ""));
    for (const char* rule :
         {"maximum-scale=1", "user-scalable=no", "width=device-width", "initial-scale=1"}) {
        if (text::contains(content, rule)) {
            return true;
        }
    }
    return false;
}

VornWebViewController::RGBA
VornWebViewController::webViewPageBackgroundColor(const std::string& computedStyle) {
    if (computedStyle.empty() || !text::contains(computedStyle, "rgb")) {
        return {};
    }
    std::string digits = computedStyle;
    for (const char* cut : {"rgba", "rgb", "(", ")", " "}) {
        digits = text::replaceAll(digits, cut, "");
    }
    auto parts = text::componentsSeparatedBy(digits, ",");
    auto intValue = [](const std::string& s) {
        return static_cast<double>(std::strtol(s.c_str(), nullptr, 10));
    };
    // A page's own text: channels outside 0 to 255 are held to the range.
    auto channel = [&](const std::string& s) { return std::clamp(intValue(s), 0.0, 255.0) / 255; };
    if (parts.size() < 3 || (parts.size() >= 4 && intValue(parts[3]) == 0)) {
        return {};
    }
    RGBA colour{channel(parts[0]), channel(parts[1]), channel(parts[2]), 1};
    if (parts.size() >= 4) {
        // The page reports alpha as a fraction.
        colour.alpha = std::clamp(std::strtod(parts[3].c_str(), nullptr), 0.0, 1.0);
    }
    return colour;
}

std::optional<std::string> VornWebViewController::chromeAddress(const std::string& url) {
    auto parts = WebAddress::parse(url);
    if (!parts) {
        return std::nullopt;
    }
    const char* prefix = parts->scheme == "http"    ? "googlechrome"
                         : parts->scheme == "https" ? "googlechromes"
                                                    : nullptr;
    if (!prefix) {
        return std::nullopt;
    }
    return prefix + url.substr(url.find(':'));
}

} // namespace pellak
