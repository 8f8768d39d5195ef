/*
 * Lets a web page drive the app: a navigation request is either loaded or read as a command and
 * turned into calls of the handlers here. decideNavigation is the entry; it stops requests that
 * would take the session elsewhere, asks the command tables what the request means, and has
 * runHandler find the methods by name. The handlers change the navigation, store account data,
 * open pickers and share sheets or talk to the server, mostly through WebServices, and some answer
 * the page by running a script in it. Several work in two steps that share fields of the screen,
 * such as the kind of picture being uploaded or the link last shared, so the first step has to set
 * them before the second reads them.
 */
#include "web/WebBridgeScreen.h"

#include "CoreLib/Base64Tool.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/ClickIOSVO.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/net/RequestSerializer.h"
#include "kit/ui/Application.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "util/PellakUitlCommon.h"
#include "web/BridgeText.h"
#include "web/GoWebTool.h"
#include "web/VornWebViewController.h"
#include "web/WebAddress.h"
#include "web/WebServices.h"
#include "web/WebViewCon.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pellak {

namespace {

namespace text = kit::text;

// The paths are appended to this setting's value without a slash between, so the value has to end
// with one.
constexpr const char* kRestBaseSetting = "RestServer";
constexpr const char* kUserIdKey = "userIdNumber";
constexpr const char* kFeedbackName = "Quolmi校园";
constexpr const char* kFeedbackGreeting = "亲，遇到任何问题或有神马意见建议都可以给我说哦~";
constexpr const char* kRecommendation =
    "小伙伴，快来发现你的移动大校园！一个Quolmi，查成绩、查课表、查自习室、查图书馆、全部一键搞定！在线教育，"
    "走到哪里学到哪里，分分钟涨姿势！丰富的校内外活动，约上基友一起去参加！自从有了Quolmi校园，"
    "麻麻再也不用担心我的大学生活啦！快来点击下载，加入Quolmi！";
// The first size that is scaled down: a picture of 512000 bytes still goes out as it is.
constexpr std::size_t kServerScaleFromBytes = 512001;

kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

// A picture address a page hands over, as fetched: pages write it with its scheme or without
// one (then it is an http address). The browser engine hands a command's address over with the
// scheme's colon taken as the command's separator ("https//host/p.jpg"): its colon is put back.
std::string pictureAddress(const std::string& address) {
    for (const std::string scheme : {"http", "https"}) {
        if (text::hasPrefix(address, scheme + "://")) {
            return address;
        }
        if (text::hasPrefix(address, scheme + "//")) {
            return scheme + ":" + address.substr(scheme.size());
        }
    }
    return "http://" + address;
}

// A missing value and an empty one read the same here; appendingParam asks the defaults itself
// because it has to tell them apart.
std::string storedText(const char* key) {
    return defaults().stringForKey(key).value_or("");
}

void toastCentre(const std::string& message) {
    kit::ToastCenter::defaultCenter().addToast(message);
}

// The integer value of a text as the pages' numbers are read: leading spaces, a sign, digits;
// 0 when there are none.
long intValue(const std::string& s) {
    // Reading stops at the first character that is no digit, so "12abc" is 12, and a number too
    // large for a long ends at its limit.
    return std::strtol(s.c_str(), nullptr, 10);
}

void post(const char* name) {
    kit::NotificationCenter::defaultCenter().post(name);
}

} // namespace

WebBridgeScreen::~WebBridgeScreen() {
    kit::NotificationCenter::defaultCenter().removeObserver(weak_from_this());
    if (webView_) {
        // Others may still hold the web view after the screen is gone, so it is first cut off from
        // its delegate.
        webView_->setDelegate(nullptr);
        webView_->removeFromSuperview();
    }
}

std::shared_ptr<WebBridgeScreen> WebBridgeScreen::selfScreen() {
    return std::static_pointer_cast<WebBridgeScreen>(self());
}

// Replaces webView_ without taking an earlier one out of the view, so it is meant to be called
// once for a screen. The cast gives null when the screen's class does not implement the delegate.
void WebBridgeScreen::makeWebView(const kit::Rect& frame) {
    webView_ = kit::create<kit::WebView>();
    webView_->setFrame(frame);
    webView_->setDelegate(std::dynamic_pointer_cast<kit::WebViewDelegate>(self()));
    webView_->scalesPageToFit = true;
    view()->addSubview(webView_);
}

// Writes a text as a JSON string, which a script can take as a literal: quotes and backslashes
// come out escaped, so a value cannot end the literal early. The text a"b becomes "a\"b". A text
// that cannot be written becomes the empty literal, which keeps the script around it well formed.
std::string WebBridgeScreen::jsString(const std::string& value) {
    auto literal = kit::json::write(kit::Value(value));
    return literal ? *literal : std::string("\"\"");
}

// Takes one to twenty ASCII digits; a sign, a space or a twenty-first digit is refused.
// ensureUserId relies on this before it stores an id that a page gave.
bool WebBridgeScreen::isUserIdText(const std::string& value) {
    return !value.empty() && value.size() <= 20 &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Copies what the opener attached to the screen. A field that was not attached keeps the value it
// has, so defaults set earlier survive, and an id may come as a number or a text because its
// description is taken.
void WebBridgeScreen::applyAttachedFields() {
    if (auto v = attached("webUrl"); !v.isNil()) {
        webUrl = static_cast<long>(v.integerValue());
    }
    if (auto v = attached("isShowNav"); !v.isNil()) {
        isShowNav = v.boolValue();
    }
    if (auto v = attached("isExti"); !v.isNil()) {
        isExti = v.boolValue();
    }
    if (auto v = attached("otherId"); !v.isNil()) {
        otherId = v.description();
    }
}

// Moves the generation on once nothing is loading, which makes the timer still waiting find a
// number that is not its own. While a page still loads, the count stays and the timer remains in
// force.
void WebBridgeScreen::settleLoadTimeout() {
    if (!webView_ || !webView_->isLoading()) {
        ++loadGeneration_;
    }
}

// Timers are not cancelled but outdated: arming raises the generation, and a timer acts when its
// own number is still the current one. After three loads in a row the timers with numbers 1 and 2
// return without effect and number 3 can stop the page.
void WebBridgeScreen::armLoadTimeout() {
    timedOut_ = false;
    const std::uint64_t generation = ++loadGeneration_;
    kit::dispatch::after(
        kPageLoadTimeout, kit::weakly(sharedAs<WebBridgeScreen>(), [generation](WebBridgeScreen& me) {
            if (me.loadGeneration_ != generation || !me.webView_) {
                return;
            }
            std::fprintf(stderr, "web: a page did not finish loading within %.0f s and was stopped\n",
                         kPageLoadTimeout);
            // Set before the stop, so that a failure the web view reports because of it can
            // already be told from a real one through takeTimedOutFailure.
            me.timedOut_ = true;
            me.webView_->stopLoading();
            me.loadTimedOut();
        }));
}

// Reading clears the mark, so one timeout accounts for a single failure and the next one is
// treated as a failure of its own.
bool WebBridgeScreen::takeTimedOutFailure() {
    const bool was = timedOut_;
    timedOut_ = false;
    return was;
}

void WebBridgeScreen::setScreenTitle(const std::optional<std::string>& title) {
    setTitle(title);
}

bool WebBridgeScreen::trusted(const kit::WebRequest& request) const {
    // A command from a frame inside the page is not trusted, whatever document surrounds it.
    if (!request.mainFrame || !webView_) {
        return false;
    }
    // The document that sends the command, not an address a load has only started towards.
    auto shown = webView_->documentURL();
    return shown && WebAddress::isTrustedPage(*shown);
}

bool WebBridgeScreen::takesSessionAway(const kit::WebRequest& request) {
    if (!GoWebTool::takesSessionAway(request.url)) {
        return false;
    }
    std::fprintf(stderr,
                 "web: a page carrying the session was not opened: its server is not the operator's\n");
    return true;
}

// Returns true when the web view should load the request and false when it is refused or was a
// command, in which case the page stays where it is. The session check comes first, so that no
// entry of the command tables can let such a request through.
bool WebBridgeScreen::decideNavigation(const kit::WebRequest& request) {
    if (takesSessionAway(request)) {
        return false;
    }
    BridgeDecision decision = decideBridge(bridgeTable(), request.url, webUrl, trusted(request));
    if (decision.load) {
        // Remembers the address being loaded in its command text form, or as it came when it has
        // none.
        urlReturn_ = BridgeText::commandText(request.url).value_or(request.url);
        return true;
    }
    // A handler may close this screen and drop its last owner; this reference keeps it alive until
    // the remaining calls have run.
    auto keep = self();
    for (const auto& call : decision.calls) {
        if (!runHandler(call)) {
            std::fprintf(stderr, "bridge: no handler %s on this screen\n", call.handler.c_str());
        }
    }
    return false;
}

// The handlers by operation name, as the command tables name them.
bool WebBridgeScreen::runHandler(const BridgeCall& call) {
    using Run = void (*)(WebBridgeScreen&, const BridgeCall&);
    // Built at the first command and shared by the screens, which is why an entry captures nothing
    // and is handed the screen. The keys have to match the names in the command tables letter by
    // letter. Entries read args[0] and args[1] without asking for the size, so the tables must
    // supply as many arguments as the handler named here takes; a new handler needs its entry and
    // that count.
    static const std::map<std::string, Run> kHandlers = {
        {"cheekPicDetail",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.cheekPicDetail(c.list, intValue(c.args[0])); }},
        {"showOtherUser", [](WebBridgeScreen& s, const BridgeCall& c) { s.showOtherUser(c.args[0]); }},
        {"saveImageToLoacl", [](WebBridgeScreen& s, const BridgeCall& c) { s.saveImageToLoacl(c.args[0]); }},
        {"gobackWithNumber",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.gobackWithNumber(intValue(c.args[0])); }},
        {"zbarScan", [](WebBridgeScreen& s, const BridgeCall&) { s.zbarScan(); }},
        {"goBackAndRefresh", [](WebBridgeScreen& s, const BridgeCall&) { s.goBackAndRefresh(); }},
        {"openNewWebView", [](WebBridgeScreen& s, const BridgeCall& c) { s.openNewWebView(c.args[0]); }},
        {"openBrowser", [](WebBridgeScreen& s, const BridgeCall& c) { s.openBrowser(c.args[0]); }},
        {"openYuanShenPageWithTitle",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.openYuanShenPageWithTitle(c.list); }},
        {"openYuanShenPage", [](WebBridgeScreen& s, const BridgeCall& c) { s.openYuanShenPage(c.list); }},
        {"sendMessagePage",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.sendMessagePage(c.args[0], c.args[1]); }},
        {"outNetURL", [](WebBridgeScreen& s, const BridgeCall& c) { s.outNetURL(c.args[0]); }},
        {"shareIOS", [](WebBridgeScreen& s, const BridgeCall& c) { s.shareIOS(c.args[0]); }},
        {"AliPayIOS", [](WebBridgeScreen& s, const BridgeCall& c) { s.AliPayIOS(c.args[0]); }},
        {"alipyShare", [](WebBridgeScreen& s, const BridgeCall& c) { s.alipyShare(c.args[0]); }},
        {"alipyPayPassword", [](WebBridgeScreen& s, const BridgeCall&) { s.alipyPayPassword(); }},
        {"gotoLoginPage", [](WebBridgeScreen& s, const BridgeCall&) { s.gotoLoginPage(); }},
        {"updateUserInfo", [](WebBridgeScreen& s, const BridgeCall&) { s.updateUserInfo(); }},
        {"userRetrunMessage", [](WebBridgeScreen& s, const BridgeCall&) { s.userRetrunMessage(); }},
        {"showNav", [](WebBridgeScreen& s, const BridgeCall&) { s.showNav(); }},
        {"hiddenNav", [](WebBridgeScreen& s, const BridgeCall&) { s.hiddenNav(); }},
        {"leftButtonClick", [](WebBridgeScreen& s, const BridgeCall&) { s.leftButtonClick(); }},
        {"leftButtonClick2", [](WebBridgeScreen& s, const BridgeCall&) { s.leftButtonClick2(); }},
        {"gobackButton", [](WebBridgeScreen& s, const BridgeCall&) { s.gobackButton(); }},
        {"closeWebCon", [](WebBridgeScreen& s, const BridgeCall&) { s.closeWebCon(); }},
        {"closeContronller", [](WebBridgeScreen& s, const BridgeCall&) { s.closeContronller(); }},
        {"reloadWebView", [](WebBridgeScreen& s, const BridgeCall&) { s.reloadWebView(); }},
        {"selectPhotoImag", [](WebBridgeScreen& s, const BridgeCall&) { s.selectPhotoImag(); }},
        {"selectCameraImag", [](WebBridgeScreen& s, const BridgeCall&) { s.selectCameraImag(); }},
        {"getHeadImageURl", [](WebBridgeScreen& s, const BridgeCall&) { s.getHeadImageURl(); }},
        {"shareApp", [](WebBridgeScreen& s, const BridgeCall&) { s.shareApp(); }},
        {"telSucceed", [](WebBridgeScreen& s, const BridgeCall& c) { s.telSucceed(c.args[0]); }},
        {"passwordSucceed", [](WebBridgeScreen& s, const BridgeCall& c) { s.passwordSucceed(c.args[0]); }},
        {"nickNameSucceed", [](WebBridgeScreen& s, const BridgeCall& c) { s.nickNameSucceed(c.args[0]); }},
        {"updatePassword", [](WebBridgeScreen& s, const BridgeCall& c) { s.updatePassword(c.args[0]); }},
        {"updateTel", [](WebBridgeScreen& s, const BridgeCall& c) { s.updateTel(c.args[0]); }},
        {"updateTitleName", [](WebBridgeScreen& s, const BridgeCall& c) { s.updateTitleName(c.args[0]); }},
        {"updateNoSeeMessage",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.updateNoSeeMessage(c.args[0]); }},
        {"selectImag", [](WebBridgeScreen& s, const BridgeCall& c) { s.selectImag(c.args[0]); }},
        {"gotoMainPage",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.gotoMainPage(c.args[0], c.args[1]); }},
        {"saveNewStudyNumber",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.saveNewStudyNumber(c.args[0], c.args[1]); }},
        {"saveOldStudyNumber",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.saveOldStudyNumber(c.args[0], c.args[1]); }},
        {"saveTelAndName",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.saveTelAndName(c.args[0], c.args[1]); }},
        {"copyTelAndName",
         [](WebBridgeScreen& s, const BridgeCall& c) { s.copyTelAndName(c.args[0], c.args[1]); }},
        {"closeNav", [](WebBridgeScreen& s, const BridgeCall& c) { s.closeNav(c.args[0], c.args[1]); }},
    };
    auto it = kHandlers.find(call.handler);
    // An unknown name is reported to the caller, which logs it and goes on with the next call.
    if (it == kHandlers.end()) {
        return false;
    }
    it->second(*this, call);
    return true;
}

// ---- Account and session ----------------------------------------------------------------------

void WebBridgeScreen::gotoMainPage(const std::string& phone, const std::string& password) {
    // The login blocks hold the screen itself and not a weak reference, so it lives until the
    // login has been answered and the loading sign can be taken down.
    auto screen = self();
    HUD::showLoadingWithMessage(screen, std::nullopt);
    WebServices::shared().login(
        phone, password,
        [screen]() {
            auto me = std::static_pointer_cast<WebBridgeScreen>(screen);
            HUD::hideLoading(screen);
            WebServices::shared().setJPushTag();
            // A login shown on top of another screen closes itself and posts the notification once
            // it is gone. Otherwise a new main screen takes the place of the window's root, and
            // the screens below it go with the old one.
            if (me->isExti) {
                me->dismissViewController(true, [] { post("UpdateUserHeadImageNotification"); });
                return;
            }
            auto tabs = WebServices::shared().makeScreen("MainTabViewController", {});
            auto window = kit::Application::shared().keyWindow();
            // When either the screen or the window is missing the present screens stay, since an
            // empty root would leave nothing to show.
            if (tabs && window) {
                window->setRootViewController(kit::create<kit::NavigationController>(tabs));
            }
        },
        [screen](const std::optional<std::string>& message) {
            HUD::hideLoading(screen);
            // The server's own words are preferred; the fixed text stands in when it sent none.
            HUD::showToast(screen, message ? *message : std::string("登录失败！"));
        });
}

// Stores the number that the page reports; nothing is sent to the server from here.
void WebBridgeScreen::telSucceed(const std::string& tel) {
    setScreenTitle("个人信息");
    defaults().setObject(kit::Value(tel), "tel");
}

void WebBridgeScreen::passwordSucceed(const std::string& password) {
    setScreenTitle("个人信息");
    // The password is a secret: the secure store keeps it under the session's key.
    kit::SecureStore::standard().setObject(kit::Value(password), "password");
}

void WebBridgeScreen::nickNameSucceed(const std::string& nickName) {
    setScreenTitle("个人信息");
    defaults().setObject(kit::Value(nickName), "nickName");
}

void WebBridgeScreen::gotoLoginPage() {
    HUD::showToast(self(), std::string("密码重置成功，请用新密码重新登录"));
    // The flag travels on to the login screen, so that a login reached from here ends the same way
    // as one on this screen would: by closing, or by a new main screen.
    auto login =
        WebServices::shared().makeScreen("LoginCon", kit::Dictionary{{"isExti", kit::Value(isExti)}});
    if (auto navigation = navigationController(); navigation && login) {
        navigation->pushViewController(login, true);
    }
}

void WebBridgeScreen::updatePassword(const std::string& value) {
    HUD::showToast(self(), "修改密码后" + value);
}

void WebBridgeScreen::updateTel(const std::string& value) {
    HUD::showToast(self(), "修改手机后" + value);
}

// The account name goes to the user defaults, the password to the secure store. The user's data is
// then fetched again, and its arrival posts the notification that the study account is bound.
void WebBridgeScreen::saveNewStudyNumber(const std::string& account, const std::string& password) {
    defaults().setObject(kit::Value(account), "userNewStudyNumber");
    kit::SecureStore::standard().setObject(kit::Value(password), "userNewStudyPassword");
    updateUserInfo();
}

void WebBridgeScreen::saveOldStudyNumber(const std::string& account, const std::string& password) {
    defaults().setObject(kit::Value(account), "userOldStudyNumber");
    kit::SecureStore::standard().setObject(kit::Value(password), "userOldStudyPassword");
    updateUserInfo();
}

// The blocks keep the screen alive until the answer has come, even when it was closed meanwhile. A
// failure is passed over in silence: no notification is posted and no message shown.
void WebBridgeScreen::updateUserInfo() {
    auto keep = self();
    WebServices::shared().getUserInfoWithUserId(
        storedText(kUserIdKey), [keep] { post("BingEduSuccessNotify"); }, [keep](const auto&) {});
}

// The screen closes at once and does not wait for the fetch that saving starts; the blocks of
// updateUserInfo keep it alive for that.
void WebBridgeScreen::closeNav(const std::string& account, const std::string& password) {
    saveNewStudyNumber(account, password);
    dismissViewController(true);
}

// ---- Navigation, users and messages -----------------------------------------------------------

bool WebBridgeScreen::canStepBack() const {
    return webView_ && webView_->canGoBack() && !showsLoadFailure();
}

void WebBridgeScreen::stepBackOrClose() {
    if (canStepBack()) {
        webView_->goBack();
    } else {
        closeWebCon();
    }
}

// The first link of the page, in its order, that is drawn (it has a size) and whose address is a
// bridge command going back or closing the screen: clicked as a finger would, so the page's own
// handlers run and its navigation reaches the bridge like a tap's.
const char* const WebBridgeScreen::kTapPageBackScript =
    "(function(until){if(Date.now()>until){return '';}var "
    "backs=['gobackButton','leftButtonClick','leftButtonClick2','closeWebCon',"
    "'closeContronller','goBackAndRefresh','gobackWithNumber'];"
    "var links=document.querySelectorAll('a[href]');"
    "for(var i=0;i<links.length;i++){var a=links[i];var h=a.getAttribute('href')||'';"
    "if(h.indexOf('ios://')!==0){continue;}"
    "if(backs.indexOf(h.slice(6).split(/[\\/-]/)[0])<0){continue;}"
    "var r=a.getBoundingClientRect();if(r.width<=0||r.height<=0){continue;}"
    "a.click();return h;}return '';})";

// Answers whether the key was used. The ways back are tried in order: the floating button, a back
// link drawn by the page itself, then the app's own step. The key is left to others when there is
// neither a page to go back to nor a screen to close.
bool WebBridgeScreen::goBackByKey() {
    if (auto floating = floatingBackButton(); floating && kit::tapIfReachable(floating)) {
        return true;
    }
    if (!canStepBack() && !canClose()) {
        return false;
    }
    // With no page, or with a load failure in its place, there is no link to look for, so the step
    // is taken directly.
    if (!webView_ || showsLoadFailure()) {
        leftButtonClick2();
        return true;
    }
    // The moment after which the script no longer clicks, in milliseconds since 1970 as the page's
    // Date.now() counts them. A busy page may run the script late, when the app has already gone
    // back by itself; without this limit one press of the key could then make two steps.
    const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch() +
                           std::chrono::duration<double>(kPageBackAnswerSeconds))
                           .count();
    webView_->evaluateJavaScript(std::string(kTapPageBackScript) + "(" + std::to_string(until) + ")",
                                 kit::weakly(sharedAs<WebBridgeScreen>(),
                                             [](WebBridgeScreen& me, const std::string& tapped) {
                                                 // An empty answer means that no link was clicked, so
                                                 // the app takes the step itself; otherwise the
                                                 // click's own navigation comes in as a command.
                                                 if (tapped.empty()) {
                                                     me.leftButtonClick2();
                                                 }
                                             }),
                                 kPageBackAnswerSeconds);
    // The key is reported as used before the page has answered, since one of the two steps will
    // follow.
    return true;
}

void WebBridgeScreen::leftButtonClick2() {
    stepBackOrClose();
}

// A screen can close when it stands above the bottom of its navigation stack or was presented. The
// bottom screen is left out of the search because popping it would leave the stack empty; the
// start moves past it only when the stack has one, so an empty stack is not overrun.
bool WebBridgeScreen::canClose() const {
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        if (std::find_if(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
                         [this](const auto& screen) { return screen.get() == this; }) != stack.end()) {
            return true;
        }
    }
    return presentingViewController() != nullptr;
}

void WebBridgeScreen::closeWebCon() {
    // Popping may release the stack's reference to this screen, which is asked again below whether
    // it was presented.
    auto keep = self();
    if (!canClose()) {
        // Nothing to close to: the page's way out is back to the page it was opened from.
        if (canStepBack()) {
            webView_->goBack();
        }
        return;
    }
    auto navigation = navigationController();
    // The bar is shown again before the screen goes: the screen revealed sets the bar it wants as it
    // appears, which the kit's navigation does at once.
    if (navigation) {
        navigation->setNavigationBarHidden(false, false);
        const auto& stack = navigation->viewControllers();
        // Pops only when this screen is on the stack and not at its bottom, by the same rule as
        // canClose.
        if (stack.size() > 1 && std::find(stack.begin() + 1, stack.end(), keep) != stack.end()) {
            navigation->popViewController(true);
        }
    }
    if (presentingViewController()) {
        dismissViewController(true);
    }
}

// A count of zero or less does nothing, and that covers a command whose number could not be read,
// as intValue gives 0 for it. A larger count than an int holds is cut to its limit before the
// conversion.
void WebBridgeScreen::gobackWithNumber(long count) {
    // One move to the page that many back: a go-back asked while the last one has not landed yet
    // would be lost.
    if (count >= 1 && webView_) {
        webView_->goBackBy(static_cast<int>(std::min<long>(count, std::numeric_limits<int>::max())));
    }
}

// Closes this screen and has the one beneath load its page again. It needs a navigation stack with
// a screen below this one; at the bottom, or outside the stack, nothing happens.
void WebBridgeScreen::goBackAndRefresh() {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() <= 1) {
        return;
    }
    const auto& stack = navigation->viewControllers();
    auto it = std::find(stack.begin(), stack.end(), self());
    if (it == stack.begin() || it == stack.end()) {
        return;
    }
    // Copied out of the stack before the pop, which changes the list that the iterator points
    // into.
    auto below = *(it - 1);
    // A screen below that shows no web page is returned to without a reload.
    if (auto web = std::dynamic_pointer_cast<WebBridgeScreen>(below); web && web->webView()) {
        web->webView()->reload();
    }
    navigation->popToViewController(below, true);
}

void WebBridgeScreen::reloadWebView() {
    if (webView_) {
        webView_->reload();
    }
}

void WebBridgeScreen::showNav() {
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void WebBridgeScreen::hiddenNav() {
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

void WebBridgeScreen::updateTitleName(const std::string& title) {
    // The screen whose page number is 9 keeps its own title whatever the page asks for.
    if (webUrl != 9) {
        setScreenTitle(title);
    }
}

// Adds the user, the school and the app version to an address on the operator's servers and
// returns other addresses untouched. With user 7, school 3 and version 2.0, "host/a.html?type=1"
// becomes "host/a.html?type=1&userid=7&schoolid=3&version=2.0".
std::string WebBridgeScreen::appendingParam(const std::string& address) {
    const std::string absolute = text::contains(address, "://") ? address : "http://" + address;
    if (!WebAddress::isOperatorAddress(absolute)) {
        return address;
    }
    // Names are looked for in lower case, so an address that already carries "userId=" does not
    // get the pair twice.
    const std::string lowered = text::lowercase(address);
    std::string result = address;
    // The pairs join the address's query, or begin one: an address without a query would
    // otherwise name another page ("a.html&userid=1").
    auto append = [&result](const std::string& pair) {
        // Looks at the result as it has grown so far: the first pair may bring the "?", and those
        // after it then join with "&".
        result += (text::contains(result, "?") ? "&" : "?") + pair;
    };
    if (!text::contains(lowered, "userid=")) {
        // A value that was never stored goes out as the text "(null)", so the name is present in
        // the query even then.
        append("userid=" + defaults().stringForKey(kUserIdKey).value_or("(null)"));
    }
    if (!text::contains(lowered, "schoolid=")) {
        append("schoolid=" + defaults().stringForKey("userSchoolId").value_or("(null)"));
    }
    if (!text::contains(lowered, "version=")) {
        append("version=" + defaults().stringForKey("appVersion").value_or("(null)"));
    }
    return result;
}

namespace {

// The address a page wrote with "http//", as the app opens it; nothing when too short.
std::optional<std::string> pageWrittenAddress(const std::string& address) {
    // "http//" is six characters long, and they are cut by count and not compared: "http//host/a"
    // leaves "host/a". Callers must therefore hand over an address in that form.
    if (text::length16(address) < 6) {
        return std::nullopt;
    }
    const std::string rest = text::substringFrom16(address, 6);
    return OAURLEncodingAdditions::encodeUTF8("http://" + WebBridgeScreen::appendingParam(rest));
}

} // namespace

void WebBridgeScreen::openNewWebView(const std::string& address) {
    auto url = pageWrittenAddress(address);
    auto navigation = navigationController();
    // Without a usable address or a navigation stack the command is dropped without a message.
    if (!url || !navigation || !WebAddress::parse(*url)) {
        return;
    }
    auto web = VornWebViewController::initWithURLString(*url);
    web->isStaus = true;
    web->isShowMyTitle = false;
    web->isShowNav = false;
    web->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(web, true);
}

void WebBridgeScreen::openBrowser(const std::string& address) {
    // The address goes through pageWrittenAddress, so one on the operator's servers carries the
    // user's parameters into the browser as well; outNetURL adds none.
    if (auto url = pageWrittenAddress(address); url && WebAddress::parse(*url)) {
        WebServices::shared().openURL(*url);
    }
}

void WebBridgeScreen::outNetURL(const std::string& address) {
    std::string url = address;
    if (!text::hasPrefix(address, "http://")) {
        if (text::length16(address) < 4) {
            return;
        }
        url = "http:" + text::substringFrom16(address, 4);
    }
    if (WebAddress::parse(url)) {
        WebServices::shared().openURL(url);
    }
}

void WebBridgeScreen::openYuanShenPage(const std::vector<std::string>& list) {
    if (list.empty()) {
        return;
    }
    auto action = std::make_shared<ClickIOSVO>();
    action->type = "in";
    action->data = BridgeText::addressArgument(list[0]);
    // A second entry is the id of what to open. With one entry, or with more than two, the action
    // goes out without an id.
    if (list.size() == 2) {
        action->dataId = list[1];
    }
    WebServices::shared().dispatchTap(self(), action);
}

void WebBridgeScreen::openYuanShenPageWithTitle(const std::vector<std::string>& list) {
    // The titled form needs the address, the id and the title together; with another number of
    // entries the page opens as the untitled kind.
    if (list.size() != 3) {
        openYuanShenPage(list);
        return;
    }
    auto action = std::make_shared<ClickIOSVO>();
    action->type = "outtitle";
    action->data = BridgeText::addressArgument(list[0]);
    action->dataId = list[1];
    action->nameClick = list[2];
    WebServices::shared().dispatchTap(self(), action);
}

void WebBridgeScreen::showOtherUser(const std::string& userId) {
    auto navigation = navigationController();
    // Ids are compared as texts. Another user's page is pushed onto this stack, while one's own is
    // presented further down in a navigation of its own.
    if (userId != storedText(kUserIdKey)) {
        auto other = WebServices::shared().makeScreen(
            "OtherHomeCon",
            kit::Dictionary{
                {"userId", kit::Value(static_cast<std::int64_t>(std::strtoll(userId.c_str(), nullptr, 10)))},
                {"type", kit::Value(static_cast<std::int64_t>(1))}});
        if (other && navigation) {
            other->hidesBottomBarWhenPushed = true;
            navigation->pushViewController(other, true);
        }
        return;
    }
    if (storedText(kUserIdKey).empty()) {
        return; // nobody is signed in
    }
    // One's own page is a server page: offline it could only show its failure.
    if (!NetworkObject::isReachable()) {
        HUD::showToast(self(), std::string(NetworkObject::kNoNetworkMessage));
        return;
    }
    auto own = kit::create<WebViewCon>();
    own->webUrl = 2;
    own->isShowNav = false;
    own->hidesBottomBarWhenPushed = true;
    presentViewController(kit::create<kit::NavigationController>(own), true);
}

void WebBridgeScreen::sendMessagePage(const std::string& picture, const std::string& userName) {
    const std::string escapedPicture = OAURLEncodingAdditions::encodeUTF8(picture);
    std::string image;
    if (picture.empty()) {
        image = "http://123.png";
    } else if (text::hasPrefix(escapedPicture, "http://")) {
        image = escapedPicture;
    } else {
        image = "http:" + (escapedPicture.size() > 4 ? escapedPicture.substr(4) : std::string());
    }
    WebServices::shared().toSendMessage(self(), otherId.value_or(""), image, userName,
                                        blackNameId.value_or(""));
}

void WebBridgeScreen::userRetrunMessage() {
    // The greeting is stored the first time the feedback conversation is opened, and the flag
    // keeps later visits from storing it again. The conversation itself opens each time, with the
    // partner id 0 that the greeting also carries.
    if (!defaults().boolForKey("isFirstReturn")) {
        const std::string now = kit::DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(kit::Date::now());
        kit::Dictionary greeting{
            {"headType", kit::Value(static_cast<std::int64_t>(1))},
            {"userId", kit::Value(storedText(kUserIdKey))},
            {"otherId", kit::Value("0")},
            {"messageContent", kit::Value(kFeedbackGreeting)},
            {"isSelf", kit::Value(false)},
            {"messageTime", kit::Value(now)},
            {"messageDate", kit::Value(now.substr(0, 10))},
            {"isSendSuccess", kit::Value(true)},
            {"imgUrl", kit::Value("")},
            {"userName", kit::Value(kFeedbackName)},
            {"isSeeMessage", kit::Value(true)},
            {"isLast", kit::Value(true)},
            {"messageId", kit::Value("0")},
        };
        WebServices::shared().storeGreeting(greeting);
        defaults().setBool(true, "isFirstReturn");
    }
    WebServices::shared().toSendMessage(self(), "0", "", kFeedbackName, blackNameId.value_or(""));
}

void WebBridgeScreen::updateNoSeeMessage(const std::string& messageId) {
    // State 1 is the one that still counts as unread. Leaving here for other states keeps a notice
    // opened twice from lowering the count twice.
    if (WebServices::shared().schoolNoticeState(messageId) != 1) {
        return;
    }
    WebServices::shared().markSchoolNoticeSeen(messageId);
    const auto count = defaults().integerForKey("noSeeSchoolMessage");
    // Does not go below zero: 3 becomes 2, while 1, 0 or a negative count becomes 0.
    defaults().setInteger(count < 2 ? 0 : count - 1, "noSeeSchoolMessage");
    // The tool bar is told once nothing unread is left; a count that merely goes down posts
    // nothing.
    if (count < 2) {
        post("UpdateToolBarImageNotification");
    }
}

// ---- Pictures, scanning and contacts -----------------------------------------------------------

void WebBridgeScreen::selectImag(const std::string& type) {
    // Kept until the upload has ended, when postPicture hands it back to the page with the
    // picture's address. The "1" beside it marks the picture as a head image and decides where it
    // is sent.
    photoType_ = type;
    loadImageType_ = "1";
    // The order of the two choices matters: actionSheetClickedButtonAtIndex reads index 0 as the
    // camera, 1 as the album and 2 as cancel.
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::dynamic_pointer_cast<kit::ActionSheetDelegate>(self()), std::string("取消"),
        std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->actionSheetStyle = kit::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view());
}

void WebBridgeScreen::presentPicker(bool camera, bool editing) {
    // The first use settles whether pictures can be edited, and later calls keep that choice
    // whatever they ask for. When selectPhotoImag comes first with false, a head image chosen
    // afterwards is not edited either.
    if (!pickerMade_) {
        pickerMade_ = true;
        pickerEditing_ = editing;
    }
    WebServices::shared().pickPicture(
        self(), camera, pickerEditing_,
        kit::weakly(sharedAs<WebBridgeScreen>(), &WebBridgeScreen::pickerFinished));
}

void WebBridgeScreen::actionSheetClickedButtonAtIndex(long index) {
    if (index != 0 && index != 1) {
        // An index outside the three buttons opens nothing but still settles editing as on; cancel
        // leaves the choice open for the next use.
        if (index != 2 && !pickerMade_) {
            pickerMade_ = true;
            pickerEditing_ = true;
        }
        return;
    }
    presentPicker(index == 0, true);
}

void WebBridgeScreen::selectPhotoImag() {
    // Any value but "1" sends the picture to the notices. It is set before the picker opens
    // because the upload reads it when a picture comes back.
    loadImageType_ = "2";
    presentPicker(false, false);
}

void WebBridgeScreen::selectCameraImag() {
    loadImageType_ = "2";
    presentPicker(true, false);
}

void WebBridgeScreen::pickerFinished(const std::shared_ptr<kit::Image>& image) {
    // No picture means there is nothing to upload, so the screen stays as it was.
    if (image) {
        uploadImage(image);
    }
}

// Makes sure, as far as it can, that a user id is stored, and then goes on. The next step runs at
// once when an id is there or no page can be asked, and after the page's answer otherwise. It runs
// even when no id was found, so it must cope with an empty one.
void WebBridgeScreen::ensureUserId(std::function<void()> then) {
    if (!storedText(kUserIdKey).empty() || !webView_) {
        if (storedText(kUserIdKey).empty()) {
            HUD::showToast(self(), std::string("系统内部错误"));
        }
        if (then) {
            then();
        }
        return;
    }
    // Only the operator's pages may name the user, only as digits, and only the document asked.
    const auto asked = webView_->documentURL();
    webView_->evaluateJavaScript(
        "getRegUserId();",
        kit::weakly(sharedAs<WebBridgeScreen>(), [asked, then = std::move(then)](WebBridgeScreen& me,
                                                                                 const std::string& answer) {
            // The page may have changed between the question and the answer, so the document shown
            // now has to be the one asked, and is checked for trust again.
            const auto shown = me.webView_ ? me.webView_->documentURL() : std::nullopt;
            if (shown && shown == asked && WebAddress::isTrustedPage(*shown) && isUserIdText(answer)) {
                defaults().setObject(kit::Value(answer), kUserIdKey);
            } else {
                // An empty answer is a page that knows no user and is not logged; a refused one
                // is. The message to the user is the same for both.
                if (!answer.empty()) {
                    std::fprintf(stderr, "bridge: a user id the page gave was refused\n");
                }
                HUD::showToast(me.self(), std::string("系统内部错误"));
            }
            if (then) {
                then();
            }
        }));
}

void WebBridgeScreen::uploadImage(const std::shared_ptr<kit::Image>& image) {
    // The upload goes out with whatever is stored.
    ensureUserId(kit::weakly(sharedAs<WebBridgeScreen>(), [image](WebBridgeScreen& me) {
        me.uploadNoticePicture(image, kServerScaleFromBytes);
    }));
}

void WebBridgeScreen::uploadNoticePicture(const std::shared_ptr<kit::Image>& image,
                                          std::size_t scaleFromBytes) {
    kit::Data jpeg = image->jpegData(1.0);
    // Judged by the encoded size, not by the picture's dimensions. Both sides are divided by four,
    // so 1600 by 1200 becomes 400 by 300, a sixteenth of the pixels, and is encoded again.
    if (jpeg.size() >= scaleFromBytes) {
        auto size = image->size();
        jpeg = PellakUitlCommon::updateSizeImage(image, {size.width / 4, size.height / 4})->jpegData(1.0);
    }
    HUD::showLoadingWithMessage(self(), std::string("图片上传中..."));
    const std::string base = kit::Settings::shared().text(kRestBaseSetting);
    const bool head = loadImageType_ == "1";
    if (head) {
        // The id becomes a part of the path here, so characters such as a slash have to be escaped
        // or they would change the address.
        const std::string user = text::addingURLComponentEscapes(storedText(kUserIdKey));
        postPicture(base + "rest/user/" + user + "/updateHead", kit::Value(), jpeg, true);
    } else {
        // A notice picture names its user and school in the form's fields, not in the path.
        kit::Dictionary fields{{"userId", kit::Value(storedText(kUserIdKey))},
                               {"schoolId", kit::Value(storedText("userSchoolId"))}};
        postPicture(base + "rest/notice/upload", kit::Value(fields.mutableCopy()), jpeg, false);
    }
}

void WebBridgeScreen::postPicture(const std::string& url, const kit::Value& fields, const kit::Data& jpeg,
                                  bool head) {
    // The HTTP layer keeps the screen alive until the blocks have run; they hold it weakly so
    // that a request cancelled on the way leaves no cycle.
    auto done = kit::weakly(sharedAs<WebBridgeScreen>(), [head](const std::shared_ptr<WebBridgeScreen>& me,
                                                                const kit::Value& reply) {
        HUD::hideLoading(me);
        const kit::Value result = reply.isDictionary() ? reply["result"] : kit::Value();
        const kit::Value file = reply.isDictionary() ? reply["fileAddress"] : kit::Value();
        // Only a text names the stored picture: a reply without one (none, empty, another type)
        // failed whatever its result says, and so did one with an address the user defaults would
        // not keep.
        const std::string address = file.isText() ? file.stringValue() : std::string();
        // The result is compared as a text, so 1 sent as a number or as a text both pass. Storing
        // the head image stands last in the condition: it is reached after the other checks have
        // passed, so a failed reply does not replace the stored address.
        if (result.isNone() || result.description() != "1" || address.empty() ||
            !kit::ValueStore::withinBounds(kit::Value(address)) ||
            (head && !defaults().setObject(kit::Value(address), "headImg"))) {
            toastCentre("上传失败,请重新上传！");
            return;
        }
        toastCentre("上传成功");
        // A new head image concerns other screens too, so they are notified, and the page gets the
        // address with the type it asked for. A notice picture is told to the page alone.
        if (head) {
            post("UpdateUserHeadImageNotification");
            if (me->webView_) {
                me->webView_->evaluateJavaScript("callUploadImg(" + jsString(address) + "," +
                                                 jsString(me->photoType_) + ")");
            }
        } else if (me->webView_) {
            me->webView_->evaluateJavaScript("addNoticeImg(" + jsString(address) + ")");
        }
    });
    HTTP::POST(
        *self(), url, fields, 7,
        [jpeg](kit::net::MultipartFormData& form) {
            // The file name and the type are the same for both kinds of picture, as the data has
            // been encoded as JPEG before.
            form.appendPartWithFileData(jpeg, "filename", "login_zhuche.jpg", "image/jpeg");
        },
        [done](const HTTP::OperationPtr&, const kit::Value& reply) { done(reply); },
        kit::weakly(self(), [](const std::shared_ptr<kit::ViewController>& me, const HTTP::OperationPtr&,
                               const kit::Error&) {
            HUD::hideLoading(me);
            toastCentre("上传失败,请重新上传！");
        }));
}

void WebBridgeScreen::cheekPicDetail(const std::vector<std::string>& pictures, long index) {
    std::vector<std::string> urls;
    for (const auto& picture : pictures) {
        if (!picture.empty()) {
            urls.push_back(pictureAddress(picture));
        }
    }
    WebServices::shared().showPictures(self(), urls, static_cast<int>(index));
}

void WebBridgeScreen::saveImageToLoacl(const std::string& address) {
    auto screen = self();
    HUD::showLoadingWithMessage(screen, std::string("Save..."));
    WebServices::shared().downloadPicture(
        pictureAddress(address), [screen](std::shared_ptr<kit::Image> image) {
            // A failed download arrives without a picture and then skips the saving, so both kinds
            // of failure end in the same message.
            const bool saved = image && WebServices::shared().saveToPhotos(image);
            HUD::hideLoading(screen);
            HUD::showToast(screen, std::string(saved ? "保存图片成功" : "保存图片失败"));
        });
}

void WebBridgeScreen::zbarScan() {
    WebServices::shared().scanCode(self(),
                                   kit::weakly(sharedAs<WebBridgeScreen>(), &WebBridgeScreen::scanned));
}

void WebBridgeScreen::scanned(const std::optional<std::string>& code) {
    if (!code) {
        return;
    }
    auto screen = self();
    // A quick look at the text before it is parsed: a code that lacks either name cannot be an
    // activity code, whatever its format.
    if (!text::contains(*code, "activityId") || !text::contains(*code, "qrcodeId")) {
        HUD::showToast(screen, std::string("无效二维码"));
        return;
    }
    kit::Value payload = kit::json::parse(*code);
    // The names may have stood in the text without being keys of an object, so they are looked up
    // again in the parsed value. The ids are passed on by their description, so
    // {"activityId":12,"qrcodeId":"a7"} gives "12" and "a7".
    if (!payload.isDictionary() || payload["activityId"].isNil() || payload["qrcodeId"].isNil()) {
        HUD::showToast(screen, std::string("无效二维码"));
        return;
    }
    WebServices::shared().QianDaoBarCode(
        payload["activityId"].description(), payload["qrcodeId"].description(),
        [screen] {
            auto me = std::static_pointer_cast<WebBridgeScreen>(screen);
            // The page is loaded again after the sign-in so that it can show the new state.
            me->reloadWebView();
        },
        [screen](const std::optional<std::string>& message) {
            // A failure without a message from the server is passed over in silence.
            if (message) {
                HUD::showToast(screen, *message);
            }
        });
}

void WebBridgeScreen::copyTelAndName(const std::string& a, const std::string& b) {
    WebServices::shared().setPasteboardString(a + " " + b);
    HUD::showToast(self(), std::string("复制成功"));
}

void WebBridgeScreen::saveTelAndName(const std::string& firstName, const std::string& phone) {
    auto screen = self();
    HUD::showLoadingWithMessage(screen, std::nullopt);
    const bool saved = WebServices::shared().saveContact(firstName, phone);
    HUD::hideLoading(screen);
    HUD::showToast(screen, std::string(saved ? "保存通讯录到本地成功" : "保存通讯录到本地失败"));
}

void WebBridgeScreen::getHeadImageURl() {
    if (webView_) {
        // The answer to the page's question is a call of its own function, with an empty text when
        // no head image is stored.
        webView_->evaluateJavaScript("updateScoreHeadImg(" + jsString(storedText("headImg")) + ")");
    }
}

// ---- Sharing and payment ------------------------------------------------------------------------

void WebBridgeScreen::getQRCodeImageUrl() {
    // Fetches the picture for later shares in two steps, first its address and then the picture
    // itself. A failure of either leaves shareImage empty, and shareIOS then falls back to the
    // app's icon.
    WebServices::shared().getSingleCenterSetting(
        kit::weakly(sharedAs<WebBridgeScreen>(),
                    [](WebBridgeScreen& screen, const std::string& address) {
                        if (screen.shareImage) {
                            return;
                        }
                        WebServices::shared().downloadPicture(
                            address, kit::weakly(screen.sharedAs<WebBridgeScreen>(),
                                                 [](WebBridgeScreen& me, std::shared_ptr<kit::Image> image) {
                                                     // Asked again because another download may have
                                                     // finished while this one was under way; the first
                                                     // picture is kept.
                                                     if (image && !me.shareImage) {
                                                         me.shareImage = image;
                                                     }
                                                 }));
                    }),
        [](const std::optional<std::string>&) {});
}

void WebBridgeScreen::shareApp() {
    // The address is fetched once and kept in the user defaults, so later shares open the sheet
    // without a request or a loading sign.
    const std::string stored = storedText("recommendAddress");
    if (!stored.empty()) {
        fengXiangClick(stored);
        return;
    }
    HUD::showLoadingWithMessage(self(), std::nullopt);
    kit::Dictionary fields{{"plateform", kit::Value("ios")}};
    HTTP::GET(
        *self(), kit::Settings::shared().text(kRestBaseSetting) + "rest/system/getRecommendAddress",
        kit::Value(fields.mutableCopy()), 4,
        kit::weakly(sharedAs<WebBridgeScreen>(),
                    [](const std::shared_ptr<WebBridgeScreen>& me, const HTTP::OperationPtr&,
                       const kit::Value& reply) {
                        HUD::hideLoading(me);
                        // The loading sign is already gone here; a reply that reports no success
                        // ends without a message and stores nothing, so the next attempt asks the
                        // server again.
                        if (!reply.isDictionary() || reply["result"].integerValue() != 1) {
                            return;
                        }
                        const kit::Value address = reply["recommendAddress"];
                        if (address.isNil()) {
                            return;
                        }
                        // One the user defaults do not keep is no address to share.
                        if (!defaults().setObject(kit::Value(address.description()), "recommendAddress")) {
                            return;
                        }
                        me->fengXiangClick(address.description());
                    }),
        kit::weakly(self(), [](const std::shared_ptr<kit::ViewController>& me, const HTTP::OperationPtr&,
                               const kit::Error&) { HUD::hideLoading(me); }));
}

void WebBridgeScreen::fengXiangClick(const std::string& address) {
    ShareContent content;
    // The address is appended to the recommendation text itself and not set as the content's link.
    content.imageName = address.empty() ? "" : "icon_120x120";
    content.text = std::string(kRecommendation) + address;
    content.title = storedText("userSchoolName") + storedText("appVersion");
    content.momentsTitle = content.title;
    WebServices::shared().showShareSheet(self(), content);
}

void WebBridgeScreen::shareIOS(const std::string& base64) {
    auto decoded = Base64Tool::textFromBase64String(base64);
    if (!decoded) {
        std::fprintf(stderr, "bridge: a page share whose text is not Base64 was ignored\n");
        return;
    }
    // The decoded text has the form "title--description--link". The separator may not occur inside
    // the title or the description, or the parts shift; what follows the third part is ignored.
    auto parts = text::componentsSeparatedBy(*decoded, "--");
    if (parts.size() < 3) {
        std::fprintf(stderr, "bridge: a page share without title, description and link was ignored\n");
        return;
    }
    const std::string title = BridgeText::replaceUnicode(text::replaceAll(parts[0], "%u", "\\u"));
    const std::string description = BridgeText::replaceUnicode(text::replaceAll(parts[1], "%u", "\\u"));
    const std::string link = BridgeText::URLDecodedString(parts[2]);
    ShareContent content;
    content.title = title;
    content.momentsTitle = title + description;
    content.link = link;
    content.weiboText = description + link;
    content.text = description;
    content.image = shareImage;
    // The name of the icon is given only when no picture was fetched, so that the content carries
    // one of the two.
    content.imageName = shareImage ? "" : "icon_120x120";
    WebServices::shared().showShareSheet(self(), content);
    // Keeps the link's id and module on the screen, where shareFinished looks for them when the
    // share has gone through.
    recordSharedLink(link);
}

// Takes the values by cutting the name's length from the front: in "x=1&id=15&module=news" the
// part "id=15" loses three characters and gives "15", and "module=news" loses seven and gives
// "news".
void WebBridgeScreen::recordSharedLink(const std::string& link) {
    for (const auto& component : text::componentsSeparatedBy(link, "&")) {
        if (text::contains(component, "id=")) {
            shareIDMy = text::substringFrom16(component, 3);
        } else if (text::contains(component, "module=")) {
            shareModule = text::substringFrom16(component, 7);
        }
    }
}

void WebBridgeScreen::shareFinished(int responseCode) {
    // A share that was cancelled or failed comes with another code and is not reported to the
    // server.
    if (responseCode != 200) {
        return;
    }
    HUD::hideLoading(self());
    // The report needs both values, so a link that carried only one of them is shared without
    // being reported.
    if (!shareIDMy || !shareModule) {
        return;
    }
    WebServices::shared().html5ShangBaoModule(*shareModule, *shareIDMy,
                                              kit::weakly(sharedAs<WebBridgeScreen>(),
                                                          [](WebBridgeScreen& me) {
                                                              // Cleared when the server has taken the report.
                                                              // After a failed report the values stay, and the
                                                              // next successful share sends them again unless a
                                                              // new link has replaced them.
                                                              me.shareIDMy.reset();
                                                              me.shareModule.reset();
                                                          }),
                                              [](const std::optional<std::string>&) {});
}

void WebBridgeScreen::AliPayIOS(const std::string& argument) {
    // The argument reads "total||order||type||result page", in the order in which the fields are
    // filled below. Fewer than four parts open nothing, and further ones are ignored.
    auto parts = text::componentsSeparatedBy(argument, "||");
    auto navigation = navigationController();
    if (parts.size() < 4 || !navigation) {
        return;
    }
    auto pay = WebServices::shared().makeScreen("PayMainCon",
                                                kit::Dictionary{{"totalPay", kit::Value(parts[0])},
                                                                {"orderID", kit::Value(parts[1])},
                                                                {"orderType", kit::Value(parts[2])},
                                                                {"goToResultUrl", kit::Value(parts[3])}});
    if (pay) {
        navigation->pushViewController(pay, true);
    }
}

void WebBridgeScreen::alipyShare(const std::string& argument) {
    // Works as AliPayIOS does, with three parts: the goods, the circle and the address, in this
    // order.
    auto parts = text::componentsSeparatedBy(argument, "||");
    auto navigation = navigationController();
    if (parts.size() < 3 || !navigation) {
        return;
    }
    auto order =
        WebServices::shared().makeScreen("PublicOrderCon", kit::Dictionary{{"goodsId", kit::Value(parts[0])},
                                                                           {"circleId", kit::Value(parts[1])},
                                                                           {"url", kit::Value(parts[2])}});
    if (order) {
        navigation->pushViewController(order, true);
    }
}

void WebBridgeScreen::alipyPayPassword() {
    WebServices::shared().showPayPassword(self());
}

} // namespace pellak
