/*
 * Picks a packaged page by its code, loads it in a web view and steers what happens until the
 * screen is left. viewDidLoad takes over the attached fields, builds the web view and starts the
 * first load, so it must run before the methods that use webView_. The load callbacks then show
 * and hide the progress. Calls from the page arrive in runHandler and go to the blacklist methods,
 * loadUrl or the base screen. Going back depends on urlFirst_ and urlReturn_, while the blacklist
 * methods share blackNameId, the latest known record.
 */
#include "web/WebViewCon.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "base/BSViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ToastCenter.h"
#include "net/PortPramaTool.h"
#include "util/Common.h"
#include "web/FileTool.h"
#include "web/VornWebViewController.h"
#include "web/WebServices.h"

#include <cstdlib>

namespace pellak {

namespace {

constexpr std::size_t kLocalScaleFromBytes = 51201;

// A key that was never stored and one stored as empty text both come back empty, so callers test
// empty() alone.
std::string localText(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

void localToast(const std::string& message) {
    kit::ToastCenter::defaultCenter().addToast(message);
}

} // namespace

WebViewCon::WebViewCon() = default;
WebViewCon::~WebViewCon() = default;

// The base takes its fields first. A field that was not attached is nil and leaves the member as
// it was, so by default noticeId stays unset and isUpdateMessageRead stays false.
void WebViewCon::applyAttachedFields() {
    WebBridgeScreen::applyAttachedFields();
    if (auto v = attached("noticeId"); !v.isNil()) {
        noticeId = v.description();
    }
    if (auto v = attached("isUpdateMessageRead"); !v.isNil()) {
        isUpdateMessageRead = v.boolValue();
    }
}

std::string WebViewCon::firstPageAddress() const {
    std::string address = PortPramaTool::apendingParamForWeb(FileTool::findHtmlFilePath(webUrl));
    // Page code 13 alone carries the message fields. They start with &, so the address must
    // already have a query. With isUpdateMessageRead true and noticeId 7 the tail is
    // &isUpdateMessage=1&noticeId=7; an unset noticeId is sent as the text (null).
    if (webUrl == 13) {
        address += std::string("&isUpdateMessage=") + (isUpdateMessageRead ? "1" : "0") +
                   "&noticeId=" + noticeId.value_or("(null)");
    }
    return address;
}

void WebViewCon::viewDidLoad() {
    // The fields come before everything else, because the first address below is worked out from
    // them.
    applyAttachedFields();
    WebBridgeScreen::viewDidLoad();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        // The app's bar, as over its other screens: the gradient under a white title, with the
        // back arrow that leaves the page.
        BSViewController::paintNavigationBar(*this);
        kit::TextAttributes title;
        title.font = kit::Font::boldSystemFont(17);
        title.foregroundColor = kit::Color::whiteColor();
        navigation->navigationBar()->setTitleTextAttributes(title);
    }
    auto backArrow = kit::Image::named(BSViewController::kBackImage);
    NavBar::setLeftButtonWithImage(self(), backArrow, backArrow, std::nullopt,
                                   kit::weakly(std::static_pointer_cast<WebViewCon>(self()),
                                               [](WebViewCon& me) { me.leftButtonClick(); }));
    // Without the app's bar the page starts below the status bar, whose strip shows the app's
    // colour as the bar would: a page's own header is not drawn under the status bar's text.
    kit::Rect frame = view()->bounds();
    if (!isShowNav) {
        frame.origin.y += kStatusStrip;
        frame.size.height -= kStatusStrip;
        auto strip = kit::create<kit::View>();
        strip->setFrame({{0, 0}, {view()->bounds().size.width, kStatusStrip}});
        strip->autoresizingMask = kit::AutoresizingFlexibleWidth;
        strip->setBackgroundColor(statusStripColor());
        view()->addSubview(strip);
    }
    makeWebView(frame);
    webView_->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    webView_->scrollView()->bounces = false;
    // A page not loaded (or missing) shows a white page, as the platform's web view does.
    view()->setBackgroundColor(kit::Color::whiteColor());
    webView_->setBackgroundColor(kit::Color::whiteColor());
    getQRCodeImageUrl();
    // Kept unencoded for leftButtonClick, which compares it with urlReturn_ to tell whether the
    // first page is on show.
    urlFirst_ = firstPageAddress();
    // This bar gives a way back while the page loads. webViewDidFinishLoad takes it away, and it
    // stays if nothing is loaded below.
    if (!isShowNav) {
        addTempNavBar();
    }
    if (FileTool::isNoPage(urlFirst_)) {
        // The package lacks the page: nothing is loaded (an address without a file would name
        // the root folder), the load failure is told and the bar keeps the way back.
        localToast("加载出错，请重试");
        return;
    }
    webView_->loadRequest(OAURLEncodingAdditions::encodeUTF8(urlFirst_));
}

void WebViewCon::viewWillAppear(bool animated) {
    WebBridgeScreen::viewWillAppear(animated);
    BSViewController::baseWillAppear(*this);
    // The navigation bar is shared by the screens of the stack, so its state is set on each
    // appearance, not just at load.
    isShowNav ? showNav() : hiddenNav();
}

void WebViewCon::viewWillDisappear(bool animated) {
    WebBridgeScreen::viewWillDisappear(animated);
    BSViewController::baseWillDisappear(*this);
}

void WebViewCon::didReceiveMemoryWarning() {
    // Responses are not cached by the HTTP client here: there is no shared cache to empty.
    WebBridgeScreen::didReceiveMemoryWarning();
}

void WebViewCon::addTempNavBar() {
    // viewDidLoad and a failed load can both ask for the bar; the tag lookup keeps a second one
    // from being stacked on the first.
    if (view()->viewWithTag(kTempNavBarTag)) {
        return;
    }
    // The base screen's temporary bar: the app's gradient under the back arrow.
    view()->addSubview(BSViewController::tempNavBar(kit::weakly(
        std::static_pointer_cast<WebViewCon>(self()), [](WebViewCon& me) { me.leftButtonClick(); })));
}

void WebViewCon::removeTempNavBar() {
    if (auto bar = view()->viewWithTag(kTempNavBarTag)) {
        bar->removeFromSuperview();
    }
}

bool WebViewCon::webViewShouldStartLoad(kit::WebView&, const kit::WebRequest& request,
                                        kit::WebViewNavigationType) {
    return decideNavigation(request);
}

void WebViewCon::webViewDidStartLoad(kit::WebView&) {
    HUD::showLoadingWithMessage(self(), std::nullopt);
    armLoadTimeout();
}

void WebViewCon::loadTimedOut() {
    HUD::hideLoading(self());
    localToast("加载出错，请重试");
}

void WebViewCon::webViewDidFinishLoad(kit::WebView& view) {
    settleLoadTimeout();
    if (!isShowNav) {
        removeTempNavBar();
    }
    // The document's title, cut in the page: a page may name itself with millions of characters,
    // which no bar shows. The page answers when it can.
    view.documentTitle(kit::weakly(
        sharedAs<WebViewCon>(), [](WebViewCon& me, const std::string& title) { me.updateTitleName(title); }));
    HUD::hideLoading(self());
    kit::UserDefaults::standard().setInteger(0, "WebKitCacheModelPreferenceKey");
}

void WebViewCon::webViewDidFailLoad(kit::WebView&, const kit::Error&) {
    settleLoadTimeout();
    // When this answers true nothing more is done: loadTimedOut hides the progress and shows the
    // same toast, so a load that timed out would otherwise be reported twice.
    if (takeTimedOutFailure()) {
        return;
    }
    HUD::hideLoading(self());
    localToast("加载出错，请重试");
    // Without a bar of its own, the screen's way back was the page's: a page that failed (its
    // engine gone, say) may show nothing, so the temporary bar comes back.
    if (!isShowNav) {
        addTempNavBar();
    }
}

void WebViewCon::loadUrl(const std::string& address) {
    webView_->loadRequest(address);
}

// Leaves the screen when the web view has no history, or when urlReturn_ equals or contains the
// first address: with urlFirst_ p.html?a=1, a urlReturn_ of p.html?a=1&b=2 still closes. On other
// pages it steps back and takes the answer of callBack() as the title.
void WebViewCon::leftButtonClick() {
    if (!webView_->canGoBack()) {
        closeContronller();
        return;
    }
    if (urlFirst_ == urlReturn_ || kit::text::contains(urlReturn_, urlFirst_)) {
        closeContronller();
        return;
    }
    webView_->goBack();
    webView_->evaluateJavaScript(
        "callBack();", kit::weakly(sharedAs<WebViewCon>(),
                                   [](WebViewCon& me, const std::string& title) { me.setTitle(title); }));
}

void WebViewCon::closeContronller() {
    // Dismissing or popping may release the last other reference to this screen; this one keeps it
    // alive until the method returns.
    auto keep = self();
    // The delegate goes first, otherwise the blank page loaded next would be reported as a new
    // load, showing progress and arming the timeout.
    webView_->setDelegate(nullptr);
    webView_->loadHTMLString("", "about:blank");
    webView_->stopLoading();
    webView_->removeFromSuperview();
    if (webUrl == 2 || webUrl == 4 || webUrl == 5) {
        dismissViewController(true);
        return;
    }
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    // The first argument means hidden: code 8 lies in 6 to 13 and gives false, so the bar shows
    // for the screen below, while code 1 gives true and hides it.
    navigation->setNavigationBarHidden(!(webUrl >= 6 && webUrl <= 13), false);
    navigation->popViewController(true);
}

void WebViewCon::goBackAndRefresh() {
    if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1) {
        const auto& stack = navigation->viewControllers();
        auto it = std::find(stack.begin(), stack.end(), self());
        // A screen below exists only when this one is found and is not the root. In a stack of A,
        // B and this screen the iterator stands at index 2, so B is the one checked and marked.
        if (it != stack.begin() && it != stack.end()) {
            if (auto below = std::dynamic_pointer_cast<VornWebViewController>(*(it - 1))) {
                below->isStaus = true;
            }
        }
    }
    WebBridgeScreen::goBackAndRefresh();
}

void WebViewCon::userRetrunMessage() {
    if (localText("userIdNumber").empty()) {
        WebServices::shared().makeScreen("LoginCon", kit::Dictionary{{"isExti", kit::Value(true)}});
        return;
    }
    WebBridgeScreen::userRetrunMessage();
}

void WebViewCon::uploadImage(const std::shared_ptr<kit::Image>& image) {
    if (localText("userIdNumber").empty()) {
        ensureUserId(); // nothing is uploaded this time
        return;
    }
    if (loadImageType_ != "1") {
        uploadNoticePicture(image, kLocalScaleFromBytes);
        return;
    }
    // Both answers hold the screen strongly, so it lives until the upload ends even if the person
    // has left, and the new address can still be stored.
    auto screen = self();
    HUD::showLoadingWithMessage(screen, std::string("图片上传中..."));
    WebServices::shared().uploadHeadPicture(
        image->jpegData(1.0),
        [screen](const std::string& address) {
            auto me = std::static_pointer_cast<WebViewCon>(screen);
            HUD::hideLoading(screen);
            // An address the user defaults do not keep fails the upload.
            if (me->loadImageType_ == "1" &&
                !kit::UserDefaults::standard().setObject(kit::Value(address), "headImg")) {
                localToast("上传失败,请重新上传！");
                return;
            }
            localToast("上传成功");
            // The type is read again because it may have changed during the upload. If so, success
            // is told but the address is neither stored nor handed to the page.
            if (me->loadImageType_ != "1") {
                return;
            }
            // No quotes are written around the arguments, so jsString has to turn each value into
            // a complete script string.
            const std::string script =
                "callUploadImg(" + jsString(address) + "," + jsString(me->photoType_) + ")";
            // Posted after headImg is stored, so an observer reading the defaults finds the new
            // address.
            kit::NotificationCenter::defaultCenter().post("UpdateUserHeadImageNotification");
            if (me->webView_) {
                me->webView_->evaluateJavaScript(script);
            }
        },
        [screen](const std::optional<std::string>&) {
            HUD::hideLoading(screen);
            localToast("上传失败,请重新上传！");
        });
}

void WebViewCon::shareApp() {
    const std::string stored = localText("recommendAddress");
    if (!stored.empty()) {
        fengXiangClick(stored);
        return;
    }
    auto screen = self();
    HUD::showLoadingWithMessage(screen, std::nullopt);
    WebServices::shared().getRecommendAddress(
        [screen](const std::string&) {
            HUD::hideLoading(screen);
            // The address passed in is ignored and the stored one is read, so getRecommendAddress
            // must have stored it before this runs.
            std::static_pointer_cast<WebViewCon>(screen)->fengXiangClick(localText("recommendAddress"));
        },
        [screen](const std::optional<std::string>&) {
            HUD::hideLoading(screen);
            HUD::showToast(screen, std::string("获取分享地址失败，请重试"));
        });
}

void WebViewCon::shareIOS(const std::string& base64) {
    // Local pages report no shares: the link's content id and module are not kept.
    auto id = shareIDMy;
    auto module = shareModule;
    WebBridgeScreen::shareIOS(base64);
    shareIDMy = id;
    shareModule = module;
}

void WebViewCon::shareFinished(int responseCode) {
    if (responseCode == 200) {
        HUD::hideLoading(self());
    }
}

// Mode 0 sets a title alone, mode 1 is for a user on the blacklist and mode 2 for one who is not;
// other modes change nothing. Mode 1 with id 57 keeps 57 for delteBlackName, which its button
// runs. Mode 2 ignores the id, and its button runs checkBlackName.
void WebViewCon::showOrHiddenNavRight(const std::string& mode, const std::string& blackId) {
    auto rightButton = [this](bool blacklisted) {
        auto image = kit::Image::named("right_image");
        NavBar::setRightButtonWithImage(self(), image, image,
                                        kit::weakly(sharedAs<WebViewCon>(), [blacklisted](WebViewCon& me) {
                                            blacklisted ? me.delteBlackName() : me.checkBlackName();
                                        }));
    };
    if (mode == "0") {
        setTitle(std::string("黑名单"));
    } else if (mode == "1") {
        blackNameId = blackId;
        setTitle(std::string("TA的主页"));
        rightButton(true);
    } else if (mode == "2") {
        setTitle(std::string("TA的主页"));
        rightButton(false);
    }
}

void WebViewCon::delteBlackName() {
    webView_->evaluateJavaScript("deleteBlackUser(" + jsString(blackNameId.value_or("")) + ")");
}

// The record is the one kept, else the page's answer.
void WebViewCon::checkBlackName() {
    // A kept 0 counts as a record too: it is passed on without asking the page, and askBlacklist
    // reads it as not blacklisted.
    if (blackNameId) {
        askBlacklist(*blackNameId);
        return;
    }
    webView_->evaluateJavaScript(
        "iosIsBlackUser()",
        kit::weakly(sharedAs<WebViewCon>(),
                    [](WebViewCon& me, const std::string& record) { me.askBlacklist(record); }));
}

void WebViewCon::askBlacklist(const std::string& record) {
    // The record doubles as the flag: 57 is not zero and means blacklisted, while 0, empty text or
    // text that does not start with a number parses to 0 and offers adding.
    const bool blacklisted = std::strtol(record.c_str(), nullptr, 10) != 0;
    std::weak_ptr<WebViewCon> weak = std::static_pointer_cast<WebViewCon>(self());
    MessageAlert::alert()
        ->setTitle(std::string(blacklisted ? "移除黑名单" : "加入黑名单"))
        ->setMessage(std::string(blacklisted ? "您是否把%@从黑名单中移除？" : "您是否把%@加入黑名单？"),
                     std::string("TA"))
        ->addButton(
            std::string("取消"), [](MessageAlert& alert) { alert.dismissAlert(0); },
            MessageAlert::ButtonRole::Cancel)
        ->addButton(std::string("确认"),
                    [weak, record, blacklisted](MessageAlert& alert) {
                        if (auto me = weak.lock()) {
                            me->blacklistConfirmed(record, blacklisted);
                        }
                        alert.dismissAlert(0);
                    })
        ->showAlert(0);
}

void WebViewCon::blacklistConfirmed(const std::string& record, bool blacklisted) {
    HUD::showLoadingWithMessage(self(), std::nullopt);
    // The loading shown above goes with the answer, and the answer is kept, while the screen lives.
    const auto me = sharedAs<WebViewCon>();
    using Screen = std::shared_ptr<WebViewCon>;
    // The answer decides what the next checkBlackName goes by. Removing record 57 leaves 0, so the
    // next check offers adding; a failed removal puts 57 back.
    if (blacklisted) {
        WebServices::shared().deleteBlack(
            record,
            kit::weakly(me,
                        [](const Screen& screen) {
                            HUD::hideLoading(screen);
                            screen->blackNameId = "0";
                        }),
            kit::weakly(me, [record](const Screen& screen, const std::optional<std::string>&) {
                HUD::hideLoading(screen);
                screen->blackNameId = record;
            }));
        return;
    }
    // Adding names the user by otherId, while removing names the record. The new record id is kept
    // so that the next check offers removal with it.
    WebServices::shared().addBlack(
        otherId.value_or(""),
        kit::weakly(me,
                    [](const Screen& screen, const std::string& recordId) {
                        HUD::hideLoading(screen);
                        screen->blackNameId = recordId;
                    }),
        kit::weakly(me, [](const Screen& screen, const std::optional<std::string>&) {
            HUD::hideLoading(screen);
            // After a failed addition no record is kept, so checkBlackName asks the page again.
            screen->blackNameId.reset();
        }));
}

void WebViewCon::rightButtonClick() {
    webView_->evaluateJavaScript(
        "toUserIndex(70)", kit::weakly(sharedAs<WebViewCon>(),
                                       [](WebViewCon& me, const std::string& title) { me.setTitle(title); }));
}

// The screen's own handlers are tried first and other names fall to the base. showOrHiddenNavRight
// needs two entries in call.args and loadUrl one, since they are read by index.
bool WebViewCon::runHandler(const BridgeCall& call) {
    if (call.handler == "showOrHiddenNavRight") {
        showOrHiddenNavRight(call.args[0], call.args[1]);
    } else if (call.handler == "checkBlackName") {
        checkBlackName();
    } else if (call.handler == "delteBlackName") {
        delteBlackName();
    } else if (call.handler == "rightButtonClick") {
        rightButtonClick();
    } else if (call.handler == "loadUrl") {
        loadUrl(call.args[0]);
    } else {
        return WebBridgeScreen::runHandler(call);
    }
    return true;
}

} // namespace pellak
