// The app as main assembles it: every hook filled, every page service the app's own, every screen
// the app names registered, unless the one list of what waits for a subsystem not built yet names
// it; a feature that waits says so in the app. Then the wiring that used to be missing, each
// through the assembled app against the stand-in servers.

#include "src/app/AppFixture.h"
#include "support/SignIn.h"
#include "support/StandIn.h"

#include "Entity/ClickIOSVO.h"
#include "account/AccountHooks.h"
#include "account/UserCentreScreens.h"
#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/CanBeConfigureTool.h"
#include "app/LeftViewController.h"
#include "app/MainTabViewController.h"
#include "app/ShellHooks.h"
#include "base/BSViewController.h"
#include "base/Gates.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/Settings.h"
#include "kit/net/Reachability.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "kit/web/HeadlessWebEngine.h"
#include "main/AppWebServices.h"
#include "main/Assembly.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"
#include "web/FileTool.h"
#include "web/VornWebViewController.h"
#include "web/WebScreens.h"
#include "web/WebViewCon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <type_traits>

namespace pellak::testing {
namespace {

using Kind = PendingEntry::Kind;

// Each test runs against a freshly assembled app. The fixture holds the delegate, the window on
// display and the object that owns the sign-in requests, and its helpers separate giving a command
// from waiting for its effects.
class AssemblyTest : public kit::testing::StandInTest {
protected:
    // The resets come before assembleApp, so they cannot undo anything the assembly puts in place.
    // Moving either of them below it would test a half-cleared app.
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        resetShellState();
        // Set before assembleApp runs, so the setting already holds for whatever the assembly asks
        // of the shared push service.
        kit::PushService::shared().autoAnswer = false;
        delegate = assembleApp();
    }
    // Outstanding requests are answered first, while the delegate, the window and the servers
    // still exist to receive the replies. The shell is cleared next, and the base class is torn
    // down last.
    void TearDown() override {
        settleRequests();
        // The page services' own requests are answered before the servers stop.
        expectAnswered(HTTP::httpOperationQueue(AppWebServices::requestSender()));
        // An answered request may still have left blocks on the main loop. They run here, before
        // the window that their screens live in is released.
        kit::testing::runUntilIdle();
        window.reset();
        resetShellState();
        kit::testing::StandInTest::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    // The screen as the root of the app's navigation stack in a key window.
    std::shared_ptr<BSNavigationController> show(const std::shared_ptr<kit::ViewController>& root) {
        // The window is kept in a member because the returned stack does not own it. It stays on
        // display until TearDown, or until a second call to show replaces it.
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        auto stack = kit::create<BSNavigationController>(root);
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        // Moves the test clock on by a second after the loop has gone idle, so that timed work
        // started by the first appearance is over before the test looks at the screen.
        kit::testing::advance(1);
        return stack;
    }
    // Signs the seeded student in through the API client.
    void logIn() {
        settleRequests();
        // An ASSERT returns from the function it stands in, so a failed sign-in ends this helper
        // and is recorded, but the calling test goes on to its next line.
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, testing::kStudent));
    }
    // How many requests of the route the stand-in received.
    std::size_t received(const std::string& route) const {
        std::size_t count = 0;
        for (const auto& line : standInLog()) {
            // The spaces on both sides make the whole route match: "share/share" does not count a
            // line for "share/shareList". The comparison yields true or false and so adds 1 or 0,
            // which means a line counts once at most.
            count += line.find(" " + route + " ") != std::string::npos;
        }
        return count;
    }
    // A page of the operator's own web host, shown in the server-page screen.
    std::shared_ptr<VornWebViewController> openOwnPage(const std::shared_ptr<BSNavigationController>& stack) {
        // The address is built from the WebServer setting, so the page's host is the configured
        // one. The setting must end in a slash, as the file name is appended directly.
        const std::string url = kit::Settings::shared().text("WebServer") + "own.html";
        // The engine has to know the page before the screen is made and pushed, because pushing
        // starts the load.
        kit::HeadlessWebEngine::setPage(url, {});
        auto page = VornWebViewController::initWithURL(url);
        stack->pushViewController(page, false);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        return page;
    }
    // Hands the command to the page's engine without running the main loop afterwards. Tests use
    // this form when they must read a value before a server reply can change it, and call settle
    // themselves.
    static void navigate(const std::shared_ptr<WebBridgeScreen>& page, const std::string& command) {
        kit::HeadlessWebEngine::of(*page->webView())->pageNavigates(command);
    }
    // Runs what the command queued, then gives delayed work two seconds of test time. It does not
    // wait for a server's answer; tests that need one use runUntil with a condition.
    static void settle() {
        kit::testing::runUntilIdle();
        kit::testing::advance(2);
    }
    static void send(const std::shared_ptr<WebBridgeScreen>& page, const std::string& command) {
        navigate(page, command);
        settle();
    }

    // Held for the whole test, so the assembled app outlives the screens that the test opens.
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<kit::Window> window;
    // A plain object that stands as the caller of the sign-in, so that its requests belong to no
    // screen.
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
};

// ---- Nothing left a stub ------------------------------------------------------------------------

struct Hook {
    // The name must be spelled exactly as in the pending list, since pendingEntry looks it up by
    // this text.
    const char* name;
    bool filled;
};

// Every hook of the layers below the assembly. A struct that grows a hook fails the size check
// until the hook is listed here.
TEST_F(AssemblyTest, EveryHookIsFilledUnlessItWaitsForItsSubsystem) {
    // This relies on std::function having one size whatever its signature, as in the usual
    // standard libraries, and on the structs holding nothing else. BaseHooks with six hooks
    // measures 6 * function; a seventh makes it 7 * function and the check fails.
    const auto function = sizeof(std::function<void()>);
    EXPECT_EQ(sizeof(BaseHooks), 6 * function);
    EXPECT_EQ(sizeof(ShellHooks), 9 * function);
    EXPECT_EQ(sizeof(HomeHooks), 3 * function);
    EXPECT_EQ(sizeof(LeftMenuHooks), 1 * function);
    EXPECT_EQ(sizeof(ClickRouterHooks), 2 * function);
    EXPECT_EQ(sizeof(account::AccountHooks), 6 * function);
    EXPECT_EQ(sizeof(gates::GateHooks), 2 * function);
    EXPECT_EQ(sizeof(PortAPI::AppServices), 2 * function);

    const auto& base = baseHooks();
    const auto& shell = shellHooks();
    const auto& home = homeHooks();
    const auto& account = account::accountHooks();
    const auto& gate = gates::gateHooks();
    const auto& services = PortAPI::appServices();
    // Converting a std::function to bool tells whether it holds a target without calling it, so no
    // hook runs here. The entries per struct add up to the sizes above: 6 + 9 + 3 + 1 + 2 + 6 + 2
    // + 2 = 31.
    const Hook hooks[] = {
        {"baseHooks.isReachable", bool(base.isReachable)},
        {"baseHooks.screenWillAppear", bool(base.screenWillAppear)},
        {"baseHooks.openTypedPage", bool(base.openTypedPage)},
        {"baseHooks.screenWillDisappear", bool(base.screenWillDisappear)},
        {"baseHooks.prepareChat", bool(base.prepareChat)},
        {"baseHooks.markMessagesSeen", bool(base.markMessagesSeen)},
        {"shellHooks.routeTapAction", bool(shell.routeTapAction)},
        {"shellHooks.extiLogin", bool(shell.extiLogin)},
        {"shellHooks.selectCourceTimeByWeek", bool(shell.selectCourceTimeByWeek)},
        {"shellHooks.countUnseenSchoolMessages", bool(shell.countUnseenSchoolMessages)},
        {"shellHooks.countUnseenMyMessages", bool(shell.countUnseenMyMessages)},
        {"shellHooks.getUserMessage", bool(shell.getUserMessage)},
        {"shellHooks.networkDidReceiveMessage", bool(shell.networkDidReceiveMessage)},
        {"shellHooks.localPageCode", bool(shell.localPageCode)},
        {"shellHooks.hideLocalPageBar", bool(shell.hideLocalPageBar)},
        {"homeHooks.selectLastNotification", bool(home.selectLastNotification)},
        {"homeHooks.selectMessage", bool(home.selectMessage)},
        {"homeHooks.updateSchoolMessages", bool(home.updateSchoolMessages)},
        {"leftMenuHooks.deleteAllCircle", bool(leftMenuHooks().deleteAllCircle)},
        {"clickRouterHooks.openTapTarget", bool(clickRouterHooks().openTapTarget)},
        {"clickRouterHooks.openLocalPage", bool(clickRouterHooks().openLocalPage)},
        {"accountHooks.uploadImage", bool(account.uploadImage)},
        {"accountHooks.storeMessage", bool(account.storeMessage)},
        {"accountHooks.toSendMessage", bool(account.toSendMessage)},
        {"accountHooks.share", bool(account.share)},
        {"accountHooks.extiLogin", bool(account.extiLogin)},
        {"accountHooks.deleteAllCircle", bool(account.deleteAllCircle)},
        {"gateHooks.authenticationPageURL", bool(gate.authenticationPageURL)},
        {"gateHooks.wrapInNavigation", bool(gate.wrapInNavigation)},
        {"appServices.hideProgressIndicator", bool(services.hideProgressIndicator)},
        {"appServices.setPushTags", bool(services.setPushTags)},
    };
    std::set<std::string> listed;
    for (const auto& hook : hooks) {
        listed.insert(hook.name);
        // Exactly one of filled and waiting may hold. An empty hook that is not on the list fails
        // the first check, and a filled hook still on the list fails the second, so the list
        // cannot go stale in either direction.
        const bool waits = pendingEntry(Kind::Hook, hook.name) != nullptr;
        EXPECT_TRUE(hook.filled || waits) << hook.name << " is left empty";
        EXPECT_FALSE(hook.filled && waits) << hook.name << " is filled: take it off the pending list";
    }
    // The reverse direction: a pending entry whose name matches no row above, through a typing
    // error or a renamed hook, would otherwise excuse nothing and go unnoticed.
    for (const auto& entry : pendingEntries()) {
        if (entry.kind == Kind::Hook) {
            EXPECT_TRUE(listed.count(entry.name)) << entry.name << " is pending but is no hook";
        }
    }
}

// Who declares a member function: the class itself, or a base it inherits the function from.
template <class M> struct OwnerOf;
// Taking the address of an inherited member through the derived class gives a pointer to a member
// of the base, so C is deduced as the class that declares the function. A const member function
// matches no specialization and stops the compilation instead of giving a wrong answer.
template <class C, class R, class... A> struct OwnerOf<R (C::*)(A...)> { using type = C; };

// Builds one table row: the name as text, and whether AppWebServices declares the function itself.
// If it merely inherits openURL, the owner is the base and the row reads false. The comparison is
// made at compile time, and an overloaded name would not compile, since its address is ambiguous.
#define PELLAK_SERVICE(name)                                                                                 \
    { #name, std::is_same_v < OwnerOf < decltype(&AppWebServices::name)> ::type, AppWebServices> }

// The flag says who declares the function, not what the function does; an override with an empty
// body would count as the app's own.
struct Service {
    const char* name;
    bool appsOwn;
};

// The page services whose base version is only a stand-by (nothing done, a failure, or a
// logging line); the base's login, visit log and picture download are the real ones.
TEST_F(AssemblyTest, EveryPageServiceIsTheAppsOwnUnlessItWaitsForItsSubsystem) {
    // The table below examines the class, not the object in use. This line ties the two together:
    // the shared services that pages call must really be an AppWebServices.
    EXPECT_TRUE(dynamic_cast<AppWebServices*>(&WebServices::shared()));
    // A service missing from this table is not noticed by the test unless it is on the pending
    // list, for there is no size check here as there is for the hooks. A new page service has to
    // be added by hand.
    const Service services[] = {
        PELLAK_SERVICE(updateHtml),
        PELLAK_SERVICE(updateLocation),
        PELLAK_SERVICE(eduEntries),
        PELLAK_SERVICE(unseenSchoolNoticeIds),
        PELLAK_SERVICE(getUserInfoWithUserId),
        PELLAK_SERVICE(html5ShangBaoModule),
        PELLAK_SERVICE(QianDaoBarCode),
        PELLAK_SERVICE(getSingleCenterSetting),
        PELLAK_SERVICE(getRecommendAddress),
        PELLAK_SERVICE(uploadHeadPicture),
        PELLAK_SERVICE(setJPushTag),
        PELLAK_SERVICE(makeScreen),
        PELLAK_SERVICE(dispatchTap),
        PELLAK_SERVICE(toSendMessage),
        PELLAK_SERVICE(storeGreeting),
        PELLAK_SERVICE(schoolNoticeState),
        PELLAK_SERVICE(markSchoolNoticeSeen),
        PELLAK_SERVICE(showPayPassword),
        PELLAK_SERVICE(addBlack),
        PELLAK_SERVICE(deleteBlack),
        PELLAK_SERVICE(openURL),
        PELLAK_SERVICE(setPasteboardString),
        PELLAK_SERVICE(showShareSheet),
        PELLAK_SERVICE(pickPicture),
        PELLAK_SERVICE(scanCode),
        PELLAK_SERVICE(saveToPhotos),
        PELLAK_SERVICE(saveContact),
        PELLAK_SERVICE(showPictures),
    };
    std::set<std::string> listed;
    for (const auto& service : services) {
        listed.insert(service.name);
        // The same either-or rule as for the hooks: a service is overridden or it waits, and being
        // both is as much a failure as being neither.
        const bool waits = pendingEntry(Kind::Service, service.name) != nullptr;
        EXPECT_TRUE(service.appsOwn || waits) << service.name << " is still the stand-by version";
        EXPECT_FALSE(service.appsOwn && waits)
            << service.name << " is the app's: take it off the pending list";
    }
    // Catches pending services that have no row in the table, for example after a service was
    // renamed in one place and not in the other.
    for (const auto& entry : pendingEntries()) {
        if (entry.kind == Kind::Service) {
            EXPECT_TRUE(listed.count(entry.name)) << entry.name << " is pending but is no page service";
        }
    }
}

#undef PELLAK_SERVICE

// Every class name the router table, the tab bar, the side menu, the home tiles (through the
// router), the user centre and the pages open.
std::set<std::string> namedScreens() {
    // A set, because several sources may name the same screen; each name is then checked once, and
    // in sorted order, which keeps failure output stable.
    std::set<std::string> names;
    for (const auto& row : clickEventRows()) {
        // A row can name two screens. An empty string means that the column names none, and since
        // its first character is read directly, neither column may be a null pointer.
        for (const char* name : {row.opens, row.storedOpens}) {
            if (*name) {
                names.insert(name);
            }
        }
    }
    for (const auto& tab : MainTabViewController::kTabs) {
        names.insert(tab.rootScreen);
    }
    // The braced list deduces one element type, so the three functions must return the same
    // container type. The list holds copies of their results, which live until the loop ends.
    for (const auto& list : {shellScreenNames(), userCentreScreenNames(), pageScreenNames()}) {
        names.insert(list.begin(), list.end());
    }
    return names;
}

// Makes every named screen through the registry and demands that it is a placeholder exactly when
// the pending list says so. It then walks the list itself to find entries that nothing refers to.
TEST_F(AssemblyTest, EveryNamedScreenIsRegisteredAndRealUnlessItWaitsForItsSubsystem) {
    auto& registry = kit::ScreenRegistry::shared();
    for (const auto& name : namedScreens()) {
        SCOPED_TRACE(name);
        // Being fatal, this ends the test at the first unregistered name, because making such a
        // screen would leave nothing to examine. SCOPED_TRACE adds the name to the message.
        ASSERT_TRUE(registry.contains(name)) << "nobody registered it";
        auto screen = registry.make(name);
        ASSERT_TRUE(screen);
        // Guards against a factory registered under the wrong name: the screen made must report
        // the very name it was asked for.
        EXPECT_EQ(screen->className(), name);
        const bool placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(screen) != nullptr;
        const bool waits = pendingEntry(Kind::Screen, name) != nullptr;
        // One comparison covers both mistakes. A real screen that is still listed gives false
        // against true, and an unlisted placeholder gives true against false; the message is
        // chosen by which of the two it is.
        EXPECT_EQ(placeholder, waits) << (waits ? "registered by its subsystem: take it off the pending list"
                                                : "still the placeholder, and on no pending list");
    }
    // What waits is named somewhere, and by a subsystem that is not built yet.
    const auto named = namedScreens();
    for (const auto& entry : pendingEntries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_GE(entry.subsystem, 7);
        EXPECT_LE(entry.subsystem, 14);
        if (entry.kind == Kind::Screen) {
            EXPECT_TRUE(named.count(entry.name)) << "named by nobody";
            // STRNE compares the characters. A plain comparison of the pointers could pass even
            // for an empty title.
            EXPECT_STRNE(entry.title, "");
        }
    }
}

// ---- What waits says so ---------------------------------------------------------------------------

TEST_F(AssemblyTest, AScreenNotBuiltYetShowsItsTitleWhyAndTheWayBack) {
    auto home = kit::create<BSViewController>();
    auto stack = show(home);
    // A name that nobody registered falls back to the placeholder with its default title, which is
    // what the texts below are compared with.
    auto market = makeScreen("NoSuchController");
    stack->pushViewController(market, false);
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    const auto texts = kit::testing::screenTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), PlaceholderScreen::kDefaultTitle), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), PlaceholderScreen::kNotAvailableText), texts.end());
    auto items = market->navigationItem()->leftBarButtonItems();
    // The count is checked first because the next line reaches for element 0. The only item on the
    // left must be the way back.
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(kit::testing::tap(items[0]->customView()));
    kit::testing::advance(1);
    EXPECT_EQ(stack->topViewController(), home);
}

TEST_F(AssemblyTest, TheFeedbackRowOpensTheChatThatClosesItself) {
    logIn();
    auto settings = makeScreen("UserSettingCon");
    show(settings);
    std::shared_ptr<kit::View> row = kit::testing::findLabel(window, "反馈问题");
    // The label is found by its text, but the tap has to land on the table cell around it, so the
    // loop climbs the superviews. Without a label or an enclosing cell, row ends up null and the
    // assertion below stops the test.
    while (row && !std::dynamic_pointer_cast<kit::TableViewCell>(row)) {
        row = row->superview();
    }
    ASSERT_TRUE(row);
    ASSERT_TRUE(kit::testing::tap(row));
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    // The chat is presented by the navigation controller around the settings screen, inside a
    // navigation controller of its own. That is why the stack has to be unwrapped to reach the
    // chat.
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(
        settings->navigationController()->presentedViewController());
    ASSERT_TRUE(presented);
    auto chat = presented->topViewController();
    ASSERT_TRUE(chat);
    EXPECT_FALSE(std::dynamic_pointer_cast<PlaceholderScreen>(chat));
    // Presented on its own, it closes itself.
    auto items = chat->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(kit::testing::tap(items[0]->customView()));
    kit::testing::advance(1);
    EXPECT_FALSE(settings->navigationController()->presentedViewController());
}

// ---- The wiring -----------------------------------------------------------------------------------

TEST_F(AssemblyTest, OfflineTheOpenersSayTheNetworkIsGone) {
    // Must be set before launch, whose outcome the test pins down as LoginCon a few lines further
    // on.
    defaults().setBool(true, "isFirst");
    kit::Application::shared().launch();
    kit::testing::runUntilIdle();
    // The requests of the launch are answered while the device still counts as online. Otherwise
    // their failures could raise messages of their own and blur which toast came from the tap.
    settleRequests();
    ASSERT_EQ(rootScreenName(), "LoginCon");
    kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::NotReachable);
    kit::testing::runUntilIdle();
    kit::testing::advance(2);
    auto forgot = kit::testing::findButton(kit::testing::keyWindow(), "忘记密码?");
    ASSERT_TRUE(forgot);
    // The depth is taken just before the tap, so an unchanged number afterwards proves that the
    // opener stopped at the toast and pushed nothing.
    const auto before = kit::testing::navigationStack().size();
    ASSERT_TRUE(kit::testing::tap(forgot));
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::lastToast(), BSViewController::kNoNetwork);
    EXPECT_EQ(kit::testing::navigationStack().size(), before);
    // The status is set through a static function and so outlives this test's objects; it is put
    // back to let the clean-up and later tests start online.
    kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::ReachableViaWiFi);
    kit::testing::runUntilIdle();
}

TEST_F(AssemblyTest, GoingToAuthenticateOpensTheSchoolsAuthenticationPage) {
    // Three entries, two of them for identity 2. With userType 2 below, the entry for 3 must be
    // passed over, and of the two that fit the later one counts: bind.html is expected, not
    // old.html.
    ConfigureServiceTool::createOrUpdateConfigureData(
        kit::Value(std::string(R"({"edu":[{"identity":"2","info":{"url":"http://edu.example/old.html"}},)"
                               R"({"identity":"3","info":{"url":"http://edu.example/grad.html"}},)"
                               R"({"identity":"2","info":{"url":"http://edu.example/bind.html"}}]})")),
        ObjectStore::context());
    defaults().setObject(kit::Value(std::int64_t(2)), "userType");
    auto home = kit::create<BSViewController>();
    auto stack = show(home);
    gates::showAuthenticationAlert(home);
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(alert, "去认证")));
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(presented);
    auto page = std::dynamic_pointer_cast<VornWebViewController>(presented->topViewController());
    ASSERT_TRUE(page);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The question mark in it shows that parameters were appended to the configured address.
    EXPECT_EQ(page->url().rfind("http://edu.example/bind.html?", 0), 0u) << page->url();
    EXPECT_NE(page->url().find("schoolId="), std::string::npos) << page->url();
    // The page fetches its share picture as it loads; it is in before the page goes.
    EXPECT_TRUE(kit::testing::runUntil([&] { return page->shareImage != nullptr; }, 20));
    stack->dismissViewController(false);
    kit::testing::runUntilIdle();
}

TEST_F(AssemblyTest, PageCommandsReachTheServersAndTheRouter) {
    logIn();
    auto stack = show(kit::create<BSViewController>());
    auto page = openOwnPage(stack);
    // The share picture is asked for as the page loads, and downloaded.
    EXPECT_TRUE(kit::testing::runUntil([&] { return page->shareImage != nullptr; }, 20));
    // Exactly one request is expected, so a page that asked again for its picture would fail here.
    EXPECT_EQ(received("rest/system/getQRCode"), 1u);

    // The observer writes to this local variable through a reference, so it is removed below once
    // the three reloads have been counted.
    int bound = 0;
    auto observer = kit::NotificationCenter::defaultCenter().addObserver(
        "BingEduSuccessNotify", nullptr, [&](const kit::Notification&) { ++bound; });
    // Each reloads the user from the server, whose record then holds what the session keeps.
    send(page, "ios://updateUserInfo");
    ASSERT_TRUE(kit::testing::runUntil([&] { return bound == 1; }, 20));
    // The number is kept as the command is read; the reload's reply may change it after.
    navigate(page, "ios://saveNewStudyNumber/2019001/secret");
    // The first part after the command is the study number. It is read between navigate and
    // settle, with no turn of the loop in between, so the value seen is the command's own.
    EXPECT_EQ(defaults().stringForKey("userNewStudyNumber"), "2019001");
    settle();
    ASSERT_TRUE(kit::testing::runUntil([&] { return bound == 2; }, 20));
    send(page, "ios://saveOldStudyNumber/2015001/old");
    EXPECT_EQ(defaults().stringForKey("userOldStudyNumber"), "2015001");
    ASSERT_TRUE(kit::testing::runUntil([&] { return bound == 3; }, 20));
    // Three commands and three requests. The exact number also shows that signing in and opening
    // the page did not use this route.
    EXPECT_EQ(received("user/identification/UserInfo"), 3u);
    kit::NotificationCenter::defaultCenter().removeObserver(observer);

    // A native page through the click router.
    send(page, "ios://openYuanShenPage--107");
    // Code 107 has to travel from the page command through the router to a native screen on the
    // same stack, above the page; popping it brings the page back for the next step.
    EXPECT_EQ(stack->topViewController()->className(), "UserTimeCon");
    stack->popViewController(false);
    kit::testing::runUntilIdle();

    // A finished share is reported.
    page->shareIDMy = "31";
    // The id and the module are set by hand to stand for a share in progress, and 200 is passed as
    // its result. The id is emptied when the report is done, which is the sign the test waits for.
    page->shareModule = "activity";
    page->shareFinished(200);
    ASSERT_TRUE(kit::testing::runUntil([&] { return !page->shareIDMy; }, 20));
    EXPECT_EQ(received("share/share"), 1u);
}

TEST_F(AssemblyTest, ClosingTheRecordsPageKeepsTheAccountAndReloadsTheUser) {
    logIn();
    auto home = kit::create<BSViewController>();
    auto stack = show(home);
    const std::string url = kit::Settings::shared().text("WebServer") + "bind.html";
    kit::HeadlessWebEngine::setPage(url, {});
    auto page = VornWebViewController::initWithURL(url);
    // Presented instead of pushed, because the command under test closes a presented navigation
    // controller; the last check expects none to be left.
    home->presentViewController(kit::create<BSNavigationController>(page), false);
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_TRUE(kit::testing::runUntil([&] { return page->shareImage != nullptr; }, 20));
    navigate(page, "ios://closeNav/2019002/pw");
    EXPECT_EQ(defaults().stringForKey("userNewStudyNumber"), "2019002");
    settle();
    // An exact count works as the condition because nothing earlier in the test uses the route. A
    // second reload before the check would let the wait run into its limit.
    ASSERT_TRUE(kit::testing::runUntil([&] { return received("user/identification/UserInfo") == 1; }, 20));
    EXPECT_FALSE(stack->presentedViewController());
}

TEST_F(AssemblyTest, ALocalPageWithoutThePackageAsksForTheUpdate) {
    auto stack = show(kit::create<BSViewController>());
    // Counted first, since the app may already have asked for updates before the page opens; only
    // a further request proves that the page asked.
    const auto before = received("rest/system/isUpdateNew");
    auto local = makeScreen("WebViewCon");
    // The page is named by a number rather than an address, which is how this screen is told to
    // show a local page.
    local->attach("webUrl", kit::Value(std::int64_t(5)));
    stack->pushViewController(local, false);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(kit::testing::runUntil([&] { return received("rest/system/isUpdateNew") > before; }, 20));
    settleRequests();
    // The page fetches its share picture as it loads; it is in before the page goes.
    auto page = std::dynamic_pointer_cast<WebBridgeScreen>(local);
    ASSERT_TRUE(page);
    EXPECT_TRUE(kit::testing::runUntil([&] { return page->shareImage != nullptr; }, 20));
    // Off Wi-Fi the person is asked first; not now.
    kit::testing::advance(1);
    // The question is optional here: a test run that meets no alert goes on. When there is one it
    // must be answered, or it would stay above the page that is about to be popped.
    if (auto alert = shownMessageAlert()) {
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(alert, "取消")));
        kit::testing::advance(1);
    }
    stack->popViewController(false);
    kit::testing::runUntilIdle();
}

TEST_F(AssemblyTest, TheCourseReminderSeesTheLocalPageOnDisplay) {
    auto& hooks = shellHooks();
    auto timetable = kit::create<WebViewCon>();
    // The code is set directly on the screen without loading anything, because the hook reads it
    // from the object it is given.
    timetable->webUrl = 11;
    timetable->isShowNav = true;
    EXPECT_EQ(hooks.localPageCode(*timetable), 11);
    // A controller of another kind has no page code, and the hook says so with an empty optional
    // instead of some number that could be mistaken for a page.
    EXPECT_EQ(hooks.localPageCode(kit::ViewController()), std::nullopt);
    hooks.hideLocalPageBar(*timetable);
    EXPECT_FALSE(timetable->isShowNav);
}

TEST_F(AssemblyTest, APageSavesAContactAsACardOfItsOwn) {
    auto& services = WebServices::shared();
    // Both fields carry characters that have a meaning in a contact card: a semicolon separates
    // parts of a value, and a line break ends a property.
    EXPECT_TRUE(services.saveContact("小红;\nTEL:1", "138\r\n00000001"));
    const auto folder = kit::Sandbox::home() / AppWebServices::kAddressBookFolder;
    std::vector<std::filesystem::path> cards;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        cards.push_back(entry.path());
    }
    // One call must leave exactly one file. The count is also needed before cards[0] is read.
    ASSERT_EQ(cards.size(), 1u);
    std::ifstream in(cards[0]);
    const std::string card((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The semicolon is written with a backslash before it, and the line break as a backslash and
    // the letter n, so the whole name stays on a single FN line.
    EXPECT_NE(card.find("FN:小红\\;\\nTEL:1\r\n"), std::string::npos) << card;
    // The carriage return and line feed in the number count as one break, hence a single escaped n
    // between 138 and the rest.
    EXPECT_NE(card.find("item1.TEL:138\\n00000001\r\n"), std::string::npos) << card;
    // No line may begin with TEL:, so the text after the break in the name has not become a
    // property of its own. The real number does not match because its line begins with item1.
    EXPECT_EQ(card.find("\nTEL:"), std::string::npos) << card;
}

} // namespace
} // namespace pellak::testing
