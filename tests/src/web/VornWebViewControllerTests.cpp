#include "CoreLib/Base64Codec.h"
#include "WebScreenFixture.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/render/Renderer.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/NetworkObject.h"
#include "web/FileTool.h"
#include "web/VornWebViewController.h"
#include "web/WebScreens.h"
#include "web/WebViewCon.h"

#include <gtest/gtest.h>

using namespace pellak;
using namespace webtest;

namespace {

class VornWebViewControllerTest : public WebScreenTest {
protected:
    void posts(const char* name) {
        observers.push_back(kit::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const kit::Notification& n) { posted.push_back(n.name); }));
    }
    std::vector<kit::ObserverToken> observers;
    std::vector<std::string> posted;
};

TEST_F(VornWebViewControllerTest, CommandsFromOwnPagesReachTheirHandlers) {
    posts("BingEduSuccessNotify");
    posts("UpdateToolBarImageNotification");
    auto screen = open(kOwnPage);
    auto& d = kit::UserDefaults::standard();

    send(screen, "ios://telSucceed/13900000000");
    EXPECT_EQ(d.stringForKey("tel"), "13900000000");
    EXPECT_EQ(screen->title(), "个人信息");

    send(screen, "ios://passwordSucceed/p%40ss");
    EXPECT_EQ(kit::SecureStore::standard().stringForKey("password"), "p@ss");
    EXPECT_FALSE(d.stringForKey("password"));

    send(screen, "ios://nickNameSucceed/%E5%B0%8F%E6%98%8E");
    EXPECT_EQ(d.stringForKey("nickName"), "小明");

    send(screen, "ios://updateTitleName/%E6%A0%87%E9%A2%98");
    EXPECT_EQ(screen->title(), "标题");

    send(screen, "ios://updatePassword/OK");
    EXPECT_EQ(kit::testing::lastToast(), "修改密码后OK");
    send(screen, "ios://updateTel/OK");
    EXPECT_EQ(kit::testing::lastToast(), "修改手机后OK");

    send(screen, "ios://saveNewStudyNumber/2019/secret");
    EXPECT_EQ(d.stringForKey("userNewStudyNumber"), "2019");
    EXPECT_EQ(kit::SecureStore::standard().stringForKey("userNewStudyPassword"), "secret");
    EXPECT_EQ(services->calls.back(), "getUserInfo 7");
    EXPECT_EQ(posted, std::vector<std::string>{"BingEduSuccessNotify"});

    services->succeed = false;
    send(screen, "ios://saveOldStudyNumber/2018/old");
    EXPECT_EQ(d.stringForKey("userOldStudyNumber"), "2018");
    EXPECT_EQ(posted.size(), 1u); // a failed refresh posts nothing

    send(screen, "ios://gotoMainPage/13900000000/pw");
    EXPECT_EQ(services->calls.back(), "login 13900000000 pw");
    EXPECT_EQ(kit::testing::lastToast(), "登录失败！");
    services->succeed = true;

    send(screen, "ios://copyTelAndName/a/b");
    EXPECT_EQ(services->pasteboard, "a b");
    EXPECT_EQ(kit::testing::lastToast(), "复制成功");

    send(screen, "ios://saveTelAndName/Li/139");
    EXPECT_EQ(services->calls.back(), "contact Li 139");
    EXPECT_EQ(kit::testing::lastToast(), "保存通讯录到本地成功");

    send(screen, "ios://CheekPicDetail--a.jpg||b.jpg--1");
    EXPECT_EQ(services->calls.back(), "pictures http://a.jpg http://b.jpg @1");

    send(screen, "ios://iosPayPassword");
    EXPECT_EQ(services->calls.back(), "payPassword");

    send(screen, "iosouturl://x-http//www.example.com/a");
    EXPECT_EQ(services->opened.back(), "http://www.example.com/a");

    send(screen, "ios://openBrowser--http//pages.own.example:83/a?x=1");
    EXPECT_EQ(services->opened.back(),
              "http://pages.own.example:83/a?x=1&userid=7&schoolid=10&version=1.4.1");
    send(screen, "ios://openBrowser--http//elsewhere.example/a?UserId=3");
    EXPECT_EQ(services->opened.back(), "http://elsewhere.example/a?UserId=3");

    send(screen, "ios://openYuanShenPageWithTitle--d--1--t");
    ASSERT_EQ(services->taps.size(), 1u);
    EXPECT_EQ(services->taps[0]->type, "outtitle");
    EXPECT_EQ(services->taps[0]->nameClick, "t");
    send(screen, "ios://openYuanShenPageWithTitle--d--1");
    EXPECT_EQ(services->taps[1]->type, "in");
    EXPECT_EQ(services->taps[1]->dataId, "1");
    // An address as the browser engine hands it (the colon after its scheme dropped), percent
    // escapes included, and as the headless engine does.
    for (const std::string& address :
         {std::string(
              "ios://openYuanShenPageWithTitle--http//pages.own.example:83/personage/aboutus.html--0--"
              "%E5%85%B3%E4%BA%8E%E6%88%91%E4%BB%AC"),
          std::string(
              "ios://openYuanShenPageWithTitle--http://pages.own.example:83/personage/aboutus.html--0--"
              "关于我们")}) {
        SCOPED_TRACE(address);
        const auto before = services->taps.size();
        send(screen, address);
        ASSERT_EQ(services->taps.size(), before + 1);
        EXPECT_EQ(services->taps.back()->type, "outtitle");
        EXPECT_EQ(services->taps.back()->data, "http://pages.own.example:83/personage/aboutus.html");
        EXPECT_EQ(services->taps.back()->nameClick, "关于我们");
    }
    send(screen, "ios://openYuanShenPage--https//pages.own.example:83/a.html--3");
    EXPECT_EQ(services->taps.back()->type, "in");
    EXPECT_EQ(services->taps.back()->data, "https://pages.own.example:83/a.html");

    d.setInteger(5, "noSeeSchoolMessage");
    services->noticeState = 1;
    send(screen, "ios://updateNoSeeMessage/12");
    EXPECT_EQ(d.integerForKey("noSeeSchoolMessage"), 4);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "UpdateToolBarImageNotification"), 0);
    d.setInteger(1, "noSeeSchoolMessage");
    send(screen, "ios://updateNoSeeMessage/12");
    EXPECT_EQ(d.integerForKey("noSeeSchoolMessage"), 0);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "UpdateToolBarImageNotification"), 1);
    services->noticeState = 0;
    send(screen, "ios://updateNoSeeMessage/12");
    EXPECT_EQ(d.integerForKey("noSeeSchoolMessage"), 0);
}

TEST_F(VornWebViewControllerTest, ScreensOfOtherSubsystemsOpenByClassName) {
    auto screen = open(kOwnPage);
    send(screen, "ios://showOtherUser--42");
    ASSERT_EQ(services->screens.size(), 1u);
    EXPECT_EQ(services->screens[0].first, "OtherHomeCon");
    EXPECT_EQ(services->screens[0].second.get("userId").integerValue(), 42);
    EXPECT_EQ(navigation->topViewController()->title(), "OtherHomeCon");
    navigation->popViewController(false);
    kit::testing::runUntilIdle();

    send(screen, "ios://AliPayIOS--1.00||9||2||http://pages.own.example:83/r");
    EXPECT_EQ(services->screens.back().first, "PayMainCon");
    EXPECT_EQ(services->screens.back().second.get("orderID").stringValue(), "9");
    EXPECT_EQ(services->screens.back().second.get("goToResultUrl").stringValue(),
              "http://pages.own.example:83/r");
    navigation->popViewController(false);
    kit::testing::runUntilIdle();

    const auto before = services->screens.size();
    send(screen, "ios://AliPayIOS--1.00||9");
    send(screen, "ios://iosAlipyShare--3||4");
    EXPECT_EQ(services->screens.size(), before);
    send(screen, "ios://iosAlipyShare--3||4||u");
    EXPECT_EQ(services->screens.back().first, "PublicOrderCon");
}

// One's own page opens only where it can load: offline the person is told and nothing opens.
TEST_F(VornWebViewControllerTest, OnesOwnPageOpensOnlyOnline) {
    kit::UserDefaults::standard().setObject(kit::Value("7"), "userIdNumber");
    auto screen = open(kOwnPage);
    NetworkObject::setReachable(false);
    send(screen, "ios://showOtherUser--7");
    NetworkObject::setReachable(true);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(kit::testing::lastToast(), NetworkObject::kNoNetworkMessage);
    send(screen, "ios://showOtherUser--7");
    kit::testing::advance(1);
    EXPECT_TRUE(screen->presentedViewController());
    EXPECT_TRUE(services->screens.empty()); // not another user's page
}

TEST_F(VornWebViewControllerTest, OutsidePagesAndSubFramesRunNoCommand) {
    auto outside = open(kOtherPage);
    send(outside, "ios://telSucceed/1");
    send(outside, "ios://iosPayPassword");
    EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("tel"));
    EXPECT_TRUE(services->calls.empty() || services->calls.back().rfind("visit", 0) == 0);
    EXPECT_EQ(outside->webView()->request(), kOtherPage); // refused: nothing loaded

    auto own = open(kOwnPage);
    engine(own).pageNavigates("ios://telSucceed/2", false);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("tel"));

    // While an operator page only loads, the outside page is still the one that speaks.
    auto leaving = open(kOtherPage);
    leaving->webView()->loadRequest(kOwnPage);
    engine(leaving).pageNavigates("ios://telSucceed/3");
    EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("tel"));
    kit::testing::runUntilIdle();
    engine(leaving).pageNavigates("ios://telSucceed/4");
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("tel"), "4");
}

TEST_F(VornWebViewControllerTest, ScriptValuesAreJSONStringLiterals) {
    kit::UserDefaults::standard().setObject(kit::Value("x');alert(1);//\"\n"), "headImg");
    auto screen = open(kOwnPage);
    send(screen, "ios://getHeadImageURl");
    EXPECT_EQ(engine(screen).evaluatedScripts().back(), "updateScoreHeadImg(\"x');alert(1);//\\\"\\n\")");
}

TEST_F(VornWebViewControllerTest, FeedbackGreetingIsStoredOnce) {
    auto screen = open(kOwnPage);
    send(screen, "ios://userRetrunMessage");
    send(screen, "ios://userRetrunMessage");
    ASSERT_EQ(services->greetings.size(), 1u);
    EXPECT_EQ(services->greetings[0].get("otherId").stringValue(), "0");
    EXPECT_EQ(services->greetings[0].get("messageTime").stringValue().substr(0, 16), "2025-12-12 10:00");
    EXPECT_EQ(services->greetings[0].get("messageDate").stringValue(), "2025-12-12");
    EXPECT_EQ(std::count_if(services->calls.begin(), services->calls.end(),
                            [](const std::string& c) { return c.rfind("chat 0 ", 0) == 0; }),
              2);
}

TEST_F(VornWebViewControllerTest, ScannedCodes) {
    auto screen = open(kOwnPage);
    struct Case {
        std::string code;
        std::string call;
        std::string toast;
    };
    const Case cases[] = {
        {"hello", "", "无效二维码"},
        {"activityId qrcodeId", "", "无效二维码"},
        {"{\"activityId\":1}", "", "无效二维码"},
        {"[\"activityId\",\"qrcodeId\"]", "", "无效二维码"},
        {"{\"activityId\":5,\"qrcodeId\":\"q9\"}", "signIn 5 q9", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        services->calls.clear();
        screen->scanned(c.code);
        kit::testing::runUntilIdle();
        if (!c.call.empty()) {
            EXPECT_EQ(services->calls.front(), c.call);
        } else {
            EXPECT_EQ(kit::testing::lastToast(), c.toast);
        }
    }
}

TEST_F(VornWebViewControllerTest, PageShareAndItsReport) {
    auto screen = open(kOwnPage);
    const std::string text = "t%u6d3b--desc--http%3A%2F%2Fx.example%2Fa%3Fa%3D1&module=act&id=12";
    const std::string base64 =
        Base64Codec::encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    send(screen, "ios://shareIOS/" + base64);
    ASSERT_EQ(services->shares.size(), 1u);
    EXPECT_EQ(services->shares[0].title, "t活");
    EXPECT_EQ(services->shares[0].momentsTitle, "t活desc");
    EXPECT_EQ(services->shares[0].link, "http://x.example/a?a=1&module=act&id=12");
    EXPECT_EQ(services->shares[0].imageName, "icon_120x120");
    EXPECT_EQ(screen->shareModule, "act");
    EXPECT_EQ(screen->shareIDMy, "12");
    screen->shareFinished(500);
    EXPECT_TRUE(services->calls.empty() || services->calls.back().rfind("shareReport", 0) != 0);
    screen->shareFinished(200);
    EXPECT_EQ(services->calls.back(), "shareReport act 12");
    EXPECT_FALSE(screen->shareIDMy);
    send(screen, "ios://shareIOS/%%%");
    send(screen, "ios://shareIOS/" + Base64Codec::encode(reinterpret_cast<const std::uint8_t*>("only"), 4));
    EXPECT_EQ(services->shares.size(), 1u);
}

// The session's pairs join the address's query, or begin one; a pair the address names already
// stays as it is.
TEST_F(VornWebViewControllerTest, OpenNewWebViewPushesTheAddressWithTheSession) {
    struct Case {
        const char* written;
        const char* opened;
    } const cases[] = {
        {"http//pages.own.example:83/n.html?q=%E4%B8%AD",
         "http://pages.own.example:83/n.html?q=%E4%B8%AD&userid=7&schoolid=10&version=1.4.1"},
        {"http//pages.own.example:83/n.html",
         "http://pages.own.example:83/n.html?userid=7&schoolid=10&version=1.4.1"},
        {"http//pages.own.example:83/n.html?",
         "http://pages.own.example:83/n.html?&userid=7&schoolid=10&version=1.4.1"},
        {"http//pages.own.example:83/n.html?userId=3",
         "http://pages.own.example:83/n.html?userId=3&schoolid=10&version=1.4.1"},
        {"http//pages.own.example:83/", "http://pages.own.example:83/?userid=7&schoolid=10&version=1.4.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        auto screen = open(kOwnPage);
        send(screen, std::string("ios://openNewWebView--") + c.written);
        auto pushed = std::dynamic_pointer_cast<VornWebViewController>(navigation->topViewController());
        ASSERT_TRUE(pushed && pushed != screen);
        EXPECT_EQ(pushed->url(), c.opened);
        EXPECT_TRUE(pushed->isStaus);
        EXPECT_TRUE(pushed->hidesBottomBarWhenPushed);
    }
}

// Whatever built an address that carries the session's token to a server not the operator's (a page
// of the operator's, an address opened straight), the screen lets no navigation go there; the token
// goes to the operator's pages as before, and another server's pages open without it.
TEST_F(VornWebViewControllerTest, NoNavigationTakesTheTokenToAnotherServer) {
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value("tk-4711")}}),
                                           "kCookieSession");
    const std::string own = std::string(kOwnPage) + "?verify=tk-4711";
    auto screen = open(own);
    ASSERT_EQ(screen->webView()->documentURL(), own);
    for (const std::string away :
         {"http://elsewhere.example/p.html?verify=tk-4711",
          "http://pages.own.example:83%5C@elsewhere.example/p?a=1&verify=tk%2D4711"}) {
        SCOPED_TRACE(away);
        kit::HeadlessWebEngine::setPage(away, {});
        engine(screen).pageNavigates(away);
        kit::testing::runUntilIdle();
        EXPECT_EQ(screen->webView()->documentURL(), own);
    }
    const std::string away = std::string(kOtherPage) + "?verify=tk-4711";
    kit::HeadlessWebEngine::setPage(away, {});
    auto opened = VornWebViewController::initWithURL(away);
    show(opened);
    EXPECT_FALSE(opened->webView()->documentURL());
    EXPECT_EQ(open(std::string(kOtherPage) + "?verify=other")->webView()->documentURL(),
              std::string(kOtherPage) + "?verify=other");
}

TEST_F(VornWebViewControllerTest, FloatingButtonsOnOutsidePagesOnly) {
    auto screen = open(kOtherPage);
    auto root = screen->view();
    EXPECT_TRUE(root->viewWithTag(VornWebViewController::kBackButtonTag));
    EXPECT_TRUE(root->viewWithTag(VornWebViewController::kCloseLabelTag));
    kit::HeadlessWebEngine::setPage(kOwnPage, {});
    screen->webView()->loadRequest(kOwnPage);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(root->viewWithTag(VornWebViewController::kBackButtonTag));
    EXPECT_TRUE(root->viewWithTag(VornWebViewController::kCloseButtonTag));
    screen->webView()->reload();
    kit::testing::runUntilIdle();
    EXPECT_FALSE(root->viewWithTag(VornWebViewController::kCloseButtonTag));
    // Visits are logged, commands are not.
    EXPECT_NE(std::find(services->calls.begin(), services->calls.end(), std::string("visit ") + kOwnPage),
              services->calls.end());
}

TEST_F(VornWebViewControllerTest, LoadProgressOnTheManualClock) {
    kit::ScriptedPage page;
    page.readyState = "loading";
    page.frames = {"http://pages.own.example:83/f1.html", "http://pages.own.example:83/f2.html"};
    kit::HeadlessWebEngine::setPage(kOwnPage, page);
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    navigation->pushViewController(screen, false);
    const auto& state = screen->loadingProgressState();
    auto bar = screen->loadingBarView();
    const double width = screen->view()->bounds().size.width;
    EXPECT_FLOAT_EQ(state.loadingProgress, 0.1f);
    EXPECT_EQ(state.loadingCount, 1);
    EXPECT_NEAR(bar->frame().origin.x, width * static_cast<double>(0.1f) - width, 1e-6);
    kit::testing::runUntilIdle();
    // Three starts before the document is interactive: 0.1 + 0.4 x 2/3, then + 1/3 of the rest.
    EXPECT_EQ(state.maxLoadCount, 2);
    EXPECT_FALSE(state.interactive);
    EXPECT_LT(state.loadingProgress, 0.5);
    EXPECT_GT(state.loadingProgress, 0.1);
    const double before = state.loadingProgress;
    // The completion signal finishes the bar, which then fades.
    kit::HeadlessWebEngine::of(*screen->webView())->pageNavigates(kProgressCompleteURL, false);
    EXPECT_EQ(state.loadingProgress, 1.0);
    EXPECT_GT(state.loadingProgress, before);
    kit::testing::advance(0.2);
    EXPECT_NEAR(bar->frame().origin.x, 0, 1e-6);
    kit::testing::advance(0.3);
    EXPECT_EQ(bar->alpha(), 0);
    // Smaller values are ignored, 0 resets.
    screen->setLoadingProgress(0.5);
    EXPECT_EQ(state.loadingProgress, 1.0);
    screen->setLoadingProgress(0);
    EXPECT_EQ(state.loadingProgress, 0);
    screen->setLoadingProgress(0.99);
    kit::testing::advance(1);
    EXPECT_EQ(bar->alpha(), 0); // 0.99 does not fade; the bar stays as the fade left it
}

TEST_F(VornWebViewControllerTest, IncrementFollowsTheLoadCounts) {
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    screen->loadViewIfNeeded();
    auto& state = const_cast<VornWebViewController::LoadingProgressState&>(screen->loadingProgressState());
    state = {3, 3, false, 0};
    screen->setLoadingProgress(static_cast<double>(0.1f));
    state.loadingCount = 2;
    screen->incrementLoadProgress();
    EXPECT_NEAR(state.loadingProgress, 0.3667, 1e-4);
    state.loadingCount = 1;
    screen->incrementLoadProgress();
    EXPECT_NEAR(state.loadingProgress, 0.4111, 1e-4);
    state.loadingCount = 0;
    screen->incrementLoadProgress();
    EXPECT_NEAR(state.loadingProgress, 0.4111, 1e-4);
    state = {-1, 0, false, 0.2};
    screen->incrementLoadProgress();
    EXPECT_NEAR(state.loadingProgress, 0.2, 1e-9);
    state = {0, 0, false, 0.2};
    screen->incrementLoadProgress(); // 0 / 0
    EXPECT_NEAR(state.loadingProgress, 0.2, 1e-9);
}

TEST_F(VornWebViewControllerTest, PageProbes) {
    EXPECT_TRUE(VornWebViewController::webViewPageWidthIsDynamic("Width = Device-Width"));
    EXPECT_FALSE(VornWebViewController::webViewPageWidthIsDynamic(""));
    EXPECT_FALSE(VornWebViewController::webViewPageWidthIsDynamic("width=320"));
    using RGBA = VornWebViewController::RGBA;
    EXPECT_EQ(VornWebViewController::webViewPageBackgroundColor("rgba(0, 0, 0, 0)"), RGBA{});
    EXPECT_EQ(VornWebViewController::webViewPageBackgroundColor("rgb(255, 0, 0)"), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(VornWebViewController::webViewPageBackgroundColor("transparent"), RGBA{});
    EXPECT_EQ(VornWebViewController::webViewPageBackgroundColor("rgb(1,2)"), RGBA{});
    EXPECT_EQ(VornWebViewController::webViewPageBackgroundColor("rgb(99999, -5, 255)"), (RGBA{1, 0, 1, 1}));
    EXPECT_EQ(VornWebViewController::webViewPageBackgroundColor(std::string("rgb(255,\0 0, 0)", 15)),
              (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(VornWebViewController::chromeAddress("https://a.example/x?y#z"),
              "googlechromes://a.example/x?y#z");
    EXPECT_EQ(VornWebViewController::chromeAddress("http://a.example/"), "googlechrome://a.example/");
    EXPECT_FALSE(VornWebViewController::chromeAddress("ftp://a.example/"));
    EXPECT_FALSE(VornWebViewController::chromeAddress("https//a.example/"));
}

// The back button of a screen opened from a page closes it at once, even when its own pages
// could go back: the page it came from is the screen below.
TEST_F(VornWebViewControllerTest, BackButtonOfAPageOpenedFromAPageClosesItAtOnce) {
    kit::ScriptedPage second;
    second.scripts["callBack();"] = "第一页";
    kit::HeadlessWebEngine::setPage(kOwnPage, second);
    kit::HeadlessWebEngine::setPage("http://pages.own.example:83/2.html", {});
    auto screen = open(kOwnPage, true);
    engine(screen).pageNavigates("http://pages.own.example:83/2.html");
    kit::testing::runUntilIdle();
    ASSERT_TRUE(screen->webView()->canGoBack());
    screen->leftButtonClick();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

// A page that cannot load says so in the app's words and no longer shows network activity; the
// page before stays, and a first page keeps the temporary bar with its back button.
TEST_F(VornWebViewControllerTest, AFailedLoadShowsTheAppsMessageAndKeepsAWayBack) {
    kit::ScriptedPage failing;
    failing.fails = true;
    kit::HeadlessWebEngine::setPage("http://pages.own.example:83/gone.html", failing);
    auto first = VornWebViewController::initWithURL("http://pages.own.example:83/gone.html");
    show(first);
    kit::testing::advance(2);
    EXPECT_EQ(kit::testing::lastToast(), "加载出错，请重试");
    EXPECT_TRUE(first->view()->viewWithTag(VornWebViewController::kTempNavBarTag));
    EXPECT_FALSE(kit::Application::shared().networkActivityIndicatorVisible());

    auto screen = open(kOwnPage);
    engine(screen).pageNavigates("http://pages.own.example:83/gone.html");
    kit::testing::runUntilIdle();
    kit::testing::advance(2);
    EXPECT_EQ(kit::testing::lastToast(), "加载出错，请重试");
    screen->leftButtonClick();
    kit::testing::runUntilIdle();
    EXPECT_EQ(screen->webView()->request(), kOwnPage);
}

// A first page that cannot load (its host stopped, or it never finishes) is not left blank: the
// web view shows why and a link that asks for the page again, which shows it once it answers; a
// way back from the failure page leaves the screen. A later page that fails keeps the page before.
TEST_F(VornWebViewControllerTest, AFirstPageThatCannotLoadSaysWhyAndLoadsAgainOnItsLink) {
    const std::string gone = "http://pages.own.example:83/wallet.html?a=1&b=\"2\"";
    struct Case {
        const char* name;
        bool neverFinishes;
    };
    for (const Case c : {Case{"fails", false}, Case{"never finishes", true}}) {
        kit::ScriptedPage failing;
        failing.fails = !c.neverFinishes;
        failing.neverFinishes = c.neverFinishes;
        kit::HeadlessWebEngine::setPage(gone, failing);
        auto screen = VornWebViewController::initWithURL(gone);
        show(screen);
        kit::testing::advance(VornWebViewController::kPageLoadTimeout + 2);
        kit::testing::runUntilIdle();
        const std::string document = engine(screen).documentText();
        EXPECT_NE(document.find("页面加载失败，请检查网络后重试"), std::string::npos) << c.name;
        // The address is written into the link escaped.
        EXPECT_NE(document.find("href=\"http://pages.own.example:83/wallet.html?a=1&amp;b=&quot;2&quot;\""),
                  std::string::npos)
            << c.name << document;
        EXPECT_EQ(screen->title(), "加载失败") << c.name;
        EXPECT_TRUE(screen->showsLoadFailure()) << c.name;

        kit::ScriptedPage wallet;
        wallet.title = "钱包";
        kit::HeadlessWebEngine::setPage(gone, wallet);
        engine(screen).pageNavigates(gone, true, kit::WebViewNavigationType::LinkClicked);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        EXPECT_FALSE(screen->showsLoadFailure()) << c.name;
        EXPECT_EQ(engine(screen).documentText().find("页面加载失败"), std::string::npos) << c.name;
        EXPECT_EQ(screen->title(), "钱包") << c.name;
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }

    kit::ScriptedPage failing;
    failing.fails = true;
    kit::HeadlessWebEngine::setPage(gone, failing);
    auto screen = VornWebViewController::initWithURL(gone);
    show(screen);
    kit::testing::advance(2);
    ASSERT_TRUE(screen->showsLoadFailure());
    screen->leftButtonClick();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);

    // A script address never becomes the retry link.
    const std::string scripted = VornWebViewController::loadFailurePage("javascript:alert(1)");
    EXPECT_NE(scripted.find("页面加载失败"), std::string::npos);
    EXPECT_EQ(scripted.find("href"), std::string::npos);
    EXPECT_EQ(scripted.find("javascript"), std::string::npos);

    auto later = open(kOwnPage, true);
    engine(later).pageNavigates(gone);
    kit::testing::runUntilIdle();
    kit::testing::advance(2);
    EXPECT_FALSE(later->showsLoadFailure());
    EXPECT_EQ(later->webView()->documentURL(), kOwnPage);
}

// A page screen that is its stack's root (a tab's) has nothing to close to: the page's ways out
// step back one page, and on the first page do nothing; Escape does the same, and says that it did
// nothing there. Pushed, the same screen closes.
TEST_F(VornWebViewControllerTest, OnAStacksRootThePagesWaysOutStepBackAndEscapeSaysWhenNothingIsLeft) {
    const std::string next = "http://pages.own.example:83/next.html";
    kit::HeadlessWebEngine::setPage(kOwnPage, {});
    kit::HeadlessWebEngine::setPage(next, {});
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    screen->isShowMyTitle = true;
    screen->isShowFindNav = true;
    navigation->setViewControllers({screen}, false);
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    ASSERT_EQ(screen->webView()->request(), kOwnPage);
    for (const char* command : {"ios://closeWebCon", "ios://gobackButton", "ios://closeContronller"}) {
        SCOPED_TRACE(command);
        send(screen, next);
        ASSERT_EQ(screen->webView()->request(), next);
        send(screen, command);
        EXPECT_EQ(screen->webView()->request(), kOwnPage);
        send(screen, command);
        EXPECT_EQ(screen->webView()->request(), kOwnPage);
        EXPECT_EQ(navigation->viewControllers(), std::vector<kit::ViewControllerPtr>{screen});
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
    EXPECT_FALSE(kit::testing::press(kit::testing::Key::Escape));
    send(screen, next);
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_EQ(screen->webView()->request(), kOwnPage);
    EXPECT_EQ(navigation->topViewController(), screen);

    auto pushed = open(kOwnPage);
    send(pushed, "ios://closeWebCon");
    EXPECT_EQ(navigation->topViewController(), screen);
}

// A page whose engine went away (its process ended) did not fail for the network: the failure
// page says the page stopped, and its link loads it again.
TEST_F(VornWebViewControllerTest, APageWhoseEngineEndedSaysItStoppedNotThatTheNetworkFailed) {
    auto screen = open(kOwnPage);
    screen->webViewDidFailLoad(*screen->webView(),
                               kit::Error::withDescription(kit::WebEngine::kEndedErrorDomain,
                                                           kit::WebEngine::kEndedCode, "the engine ended"));
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    ASSERT_TRUE(screen->showsLoadFailure());
    const std::string document = engine(screen).documentText();
    EXPECT_NE(document.find(VornWebViewController::kPageEndedText), std::string::npos) << document;
    EXPECT_EQ(document.find(VornWebViewController::kLoadFailedText), std::string::npos) << document;
    EXPECT_NE(document.find(std::string("href=\"") + kOwnPage + "\""), std::string::npos) << document;
}

// An engine that takes loads and never tells of them (its process has yet to come), spent once
// told so.
class LateEngine : public kit::HeadlessWebEngine {
public:
    using HeadlessWebEngine::HeadlessWebEngine;
    void loadURL(const std::string& url) override { asked.push_back(url); }
    void loadHTMLString(const std::string&, const std::string& baseURL) override { asked.push_back(baseURL); }
    bool spent() override { return gone; }
    std::vector<std::string> asked;
    bool gone = false;
};

// A launch's first page waits for its engine: the bar tells of the load from the screen's first
// frame, also on a page laid right under the status strip (whose bar shows only while the page
// itself has yet to show), and the engine's first word of that load leaves it where it was. The
// engine never comes and is given up: the failure page shows in the engine made next, saying the
// page stopped, with no toast, and its 重新加载 loads the page there.
TEST_F(VornWebViewControllerTest, APageWhoseEngineNeverComesShowsItsBarThenTheFailurePage) {
    kit::HeadlessWebEngine::setPage(kOwnPage, {});
    bool first = true;
    kit::WebEngine::setFactory(
        [&first](kit::WebView& v, kit::WebEngine::Client& client) -> std::unique_ptr<kit::WebEngine> {
            if (!std::exchange(first, false)) {
                return nullptr;
            }
            return std::make_unique<LateEngine>(v, client);
        });
    struct Uninstall {
        ~Uninstall() { kit::WebEngine::setFactory(nullptr); }
    } uninstall;
    // The bar's blue along the foot of the bar laid over the page, as drawn.
    const auto barDrawn = [] {
        auto drawn = kit::render::snapshotScreen(1);
        int blue = 0;
        for (int x = 0; drawn && x < 30; ++x) {
            const kit::Color c = drawn->colorAt(x, 63);
            blue += c.blue() > 0.9 && c.red() < 0.15 ? 1 : 0;
        }
        return blue > 25;
    };
    for (const bool underStrip : {false, true}) {
        SCOPED_TRACE(underStrip ? "under the status strip" : "plain");
        first = true;
        auto screen = VornWebViewController::initWithURL(kOwnPage);
        screen->isStaus = underStrip;
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        auto* late = dynamic_cast<LateEngine*>(&screen->webView()->engine());
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->asked, std::vector<std::string>{kOwnPage});
        EXPECT_FLOAT_EQ(screen->loadingProgressState().loadingProgress, 0.1f);
        auto bar = screen->loadingBarView();
        EXPECT_EQ(bar->superview(), screen->view());
        EXPECT_GT(bar->frame().maxX(), 0);
        EXPECT_EQ(bar->alpha(), 1);
        kit::testing::advance(1);
        EXPECT_TRUE(barDrawn()) << bar->frame().origin.x << "," << bar->frame().origin.y;
        // The engine, late, decides on the load the screen asked for: the bar stays.
        EXPECT_TRUE(screen->webViewShouldStartLoad(*screen->webView(), {kOwnPage, kOwnPage, true},
                                                   kit::WebViewNavigationType::Other));
        kit::testing::advance(1);
        EXPECT_FLOAT_EQ(screen->loadingProgressState().loadingProgress, 0.1f);
        EXPECT_TRUE(barDrawn()) << bar->frame().origin.x << "," << bar->frame().origin.y;

        const auto toasts = kit::testing::toastHistory().size();
        late->gone = true;
        screen->webViewDidFailLoad(*screen->webView(),
                                   kit::Error::withDescription(kit::WebEngine::kEndedErrorDomain,
                                                               kit::WebEngine::kEndedCode,
                                                               "it did not start in time"));
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        ASSERT_TRUE(screen->showsLoadFailure());
        auto* next = kit::HeadlessWebEngine::of(*screen->webView());
        ASSERT_NE(next, nullptr);
        ASSERT_EQ(dynamic_cast<LateEngine*>(next), nullptr);
        EXPECT_NE(next->documentText().find(VornWebViewController::kPageEndedText), std::string::npos);
        EXPECT_EQ(kit::testing::toastHistory().size(), toasts) << kit::testing::lastToast().value_or("");

        next->pageNavigates(kOwnPage, true, kit::WebViewNavigationType::LinkClicked);
        kit::testing::runUntilIdle();
        EXPECT_FALSE(screen->showsLoadFailure());
        EXPECT_EQ(screen->webView()->documentURL(), kOwnPage);
        EXPECT_FALSE(screen->webView()->isLoading());
        // Once the page shows, one right under the strip has no bar over its own header.
        EXPECT_EQ(bar->isHidden(), underStrip);
    }
}

TEST_F(VornWebViewControllerTest, GobackWithNumberIgnoresNothingToGo) {
    auto screen = open(kOwnPage);
    for (const char* command :
         {"ios://gobackWithNumber-0", "ios://gobackWithNumber--3", "ios://gobackWithNumber-x"}) {
        send(screen, command);
        EXPECT_EQ(screen->webView()->request(), kOwnPage) << command;
    }
}

} // namespace

namespace {

TEST_F(VornWebViewControllerTest, SetUrlLoadsOnlyANewAddress) {
    EXPECT_EQ(VornWebViewController::cleanURL("http://a.example/x"), "http://a.example/x");
    EXPECT_EQ(VornWebViewController::cleanURL("a.example/x"), "a.example/x");
    auto screen = open(kOwnPage);
    const auto before = engine(screen).history().size();
    screen->setUrl(kOwnPage);
    EXPECT_EQ(engine(screen).history().size(), before);
    kit::HeadlessWebEngine::setPage("http://pages.own.example:83/2.html", {});
    screen->setUrl("http://pages.own.example:83/2.html");
    kit::testing::runUntilIdle();
    EXPECT_EQ(screen->webView()->request(), "http://pages.own.example:83/2.html");
}

TEST_F(VornWebViewControllerTest, NoNetworkNoLoadAndAToast) {
    NetworkObject::setReachable(false);
    kit::HeadlessWebEngine::setPage(kOwnPage, {});
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    show(screen);
    NetworkObject::setReachable(true);
    EXPECT_FALSE(screen->webView()->request());
    EXPECT_EQ(kit::testing::lastToast(), NetworkObject::kNoNetworkMessage);
}

TEST_F(VornWebViewControllerTest, APageThatNeverFinishesEndsTheBarWithAMessage) {
    kit::ScriptedPage endless;
    endless.neverFinishes = true;
    kit::HeadlessWebEngine::setPage(kOwnPage, endless);
    auto screen = VornWebViewController::initWithURL(kOwnPage);
    navigation->pushViewController(screen, false);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(screen->webView()->isLoading());
    kit::testing::advance(VornWebViewController::kPageLoadTimeout);
    EXPECT_FALSE(screen->webView()->isLoading());
    EXPECT_EQ(screen->loadingProgressState().loadingProgress, 1.0);
    kit::testing::advance(2);
    EXPECT_EQ(kit::testing::lastToast(), "加载出错，请重试");
}

} // namespace

namespace {

TEST_F(VornWebViewControllerTest, ScreensMadeByNameTakeTheirAttachedFields) {
    registerWebScreens();
    auto made = kit::ScreenRegistry::shared().make("VornWebViewController");
    auto screen = std::dynamic_pointer_cast<VornWebViewController>(made);
    ASSERT_TRUE(screen);
    kit::HeadlessWebEngine::setPage(kOwnPage, {});
    screen->attach("urlString", kit::Value(kOwnPage));
    screen->attach("titleName", kit::Value("发现"));
    screen->attach("isShowMyTitle", kit::Value(true));
    screen->attach("isShowFindNav", kit::Value(true));
    show(screen);
    EXPECT_EQ(screen->url(), kOwnPage);
    EXPECT_EQ(screen->title(), "发现");
    EXPECT_TRUE(screen->isShowFindNav);
    EXPECT_EQ(screen->webView()->request(), kOwnPage);
    auto local = std::dynamic_pointer_cast<WebViewCon>(kit::ScreenRegistry::shared().make("WebViewCon"));
    ASSERT_TRUE(local);
    local->attach("webUrl", kit::Value(13));
    local->attach("noticeId", kit::Value("42"));
    local->loadViewIfNeeded();
    EXPECT_EQ(local->webUrl, 13);
    EXPECT_EQ(local->noticeId, "42");
}

// The binding alert names the binding page by its code alone: the screen shows the package's
// page, and nothing (with its bar's way back) when the package lacks it.
TEST_F(VornWebViewControllerTest, ABindingScreenByCodeShowsThePackagesPage) {
    const std::string folder = FileTool::getDocumentPathWith(FileTool::kPackageFolder);
    std::filesystem::create_directories(folder);
    kit::FileManager::writeAtomically(folder + "/BindEdu.html", "<title>绑定教务账号</title>");
    registerWebScreens();
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        if (!present) {
            std::filesystem::remove_all(folder);
        }
        auto screen = std::dynamic_pointer_cast<VornWebViewController>(
            kit::ScreenRegistry::shared().make("VornWebViewController"));
        ASSERT_TRUE(screen);
        screen->attach("webUrl", kit::Value(14));
        screen->attach("isShowNav", kit::Value(false));
        show(screen);
        if (present) {
            EXPECT_EQ(screen->webView()->request(), "file://" + folder + "/BindEdu.html");
            EXPECT_EQ(screen->title(), "绑定教务账号");
        } else {
            EXPECT_FALSE(screen->webView()->request());
            EXPECT_TRUE(screen->view()->viewWithTag(VornWebViewController::kTempNavBarTag));
        }
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

} // namespace
