/*
 * Gives the web tests a running app without a network or real subsystems. SetUp installs a
 * RecordingServices object as the shared WebServices, so what a screen asks for lands in that
 * object's lists, and a test reads them after show or send has let pending work finish. Pages come
 * from the headless engine and have to be registered before a screen loads them. Settings, pages
 * and services are shared by the whole process, so TearDown clears them again.
 */
#pragma once
// A window with a navigation stack, operator hosts in the settings, a signed-in user, and a
// WebServices double that records what the web screens ask of the other subsystems.

#include "Entity/ClickIOSVO.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "kit/web/HeadlessWebEngine.h"
#include "kit/web/WebFileAccess.h"
#include "web/FileTool.h"
#include "web/VornWebViewController.h"
#include "web/WebServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webtest {

// Remembers every request; answers as the test says.
class RecordingServices : public pellak::WebServices {
public:
    // One line per request, in the order made: a word for the request, then its arguments split by
    // spaces. Tests compare whole lines, such as "getUserInfo 7", so a change of wording here
    // breaks them.
    std::vector<std::string> calls;
    // Class name and fields of the screens asked for; an empty list shows that a command opened
    // nothing through makeScreen.
    std::vector<std::pair<std::string, kit::Dictionary>> screens;
    std::vector<std::shared_ptr<pellak::ClickIOSVO>> taps;
    std::vector<pellak::ShareContent> shares;
    std::vector<kit::Dictionary> greetings;
    std::vector<std::string> opened;
    std::string pasteboard;
    // Read at the moment of a request, so a test can switch it halfway to make later requests
    // fail. It is also the answer of saveContact.
    bool succeed = true;
    // Returned for whatever notice id is asked about.
    int noticeState = -1;

    void updateHtml() override { calls.push_back("updateHtml"); }
    void login(const std::string& phone, const std::string& password, Done success, Failed failure) override {
        calls.push_back("login " + phone + " " + password);
        // The callback runs inside the request, before it returns, so a screen must cope with an
        // answer that comes at once. A failure without a value carries no message.
        succeed ? success() : failure(std::nullopt);
    }
    void getUserInfoWithUserId(const std::string& userId, Done success, Failed failure) override {
        calls.push_back("getUserInfo " + userId);
        succeed ? success() : failure(std::nullopt);
    }
    void upLoadUrl(const std::string& url) override { calls.push_back("visit " + url); }
    void html5ShangBaoModule(const std::string& module, const std::string& id, Done success,
                             Failed failure) override {
        calls.push_back("shareReport " + module + " " + id);
        succeed ? success() : failure(std::nullopt);
    }
    void QianDaoBarCode(const std::string& activityId, const std::string& qrcodeId, Done success,
                        Failed failure) override {
        calls.push_back("signIn " + activityId + " " + qrcodeId);
        // Unlike the other failures this one carries a message, so a screen has a text to pass on.
        succeed ? success() : failure(std::string("已签到"));
    }
    // Neither callback is run and nothing is recorded; a caller that waits for the answer stays
    // waiting.
    void getSingleCenterSetting(std::function<void(const std::string&)>, Failed) override {}
    Screen makeScreen(const std::string& className, const kit::Dictionary& fields) override {
        screens.emplace_back(className, fields);
        // A plain screen titled with the class name stands in for the real one, so a test can
        // recognise it on the stack without building it.
        auto screen = kit::create<kit::ViewController>();
        screen->setTitle(className);
        return screen;
    }
    void dispatchTap(const Screen&, const std::shared_ptr<pellak::ClickIOSVO>& action) override {
        // The tapped action is kept but the screen it came from is not.
        taps.push_back(action);
    }
    void toSendMessage(const Screen&, const std::string& peer, const std::string& picture,
                       const std::string& name, const std::string& blackId) override {
        calls.push_back("chat " + peer + " " + picture + " " + name + " " + blackId);
    }
    void storeGreeting(const kit::Dictionary& message) override { greetings.push_back(message); }
    int schoolNoticeState(const std::string&) override { return noticeState; }
    void markSchoolNoticeSeen(const std::string& id) override { calls.push_back("seen " + id); }
    void showPayPassword(const Screen&) override { calls.push_back("payPassword"); }
    void addBlack(const std::string& otherId, std::function<void(const std::string&)> success,
                  Failed failure) override {
        calls.push_back("addBlack " + otherId);
        // The new record's id is fixed at 901, so a test can follow it from here into a later
        // "deleteBlack 901".
        succeed ? success("901") : failure(std::nullopt);
    }
    void deleteBlack(const std::string& record, Done success, Failed failure) override {
        calls.push_back("deleteBlack " + record);
        succeed ? success() : failure(std::nullopt);
    }
    void openURL(const std::string& url) override { opened.push_back(url); }
    void setPasteboardString(const std::string& text) override { pasteboard = text; }
    void showShareSheet(const Screen&, const pellak::ShareContent& content) override {
        shares.push_back(content);
    }
    bool saveContact(const std::string& name, const std::string& phone) override {
        calls.push_back("contact " + name + " " + phone);
        return succeed;
    }
    void showPictures(const Screen&, const std::vector<std::string>& urls, int index) override {
        // Addresses come first and the index last: two pictures a and b with index 1 give
        // "pictures a b @1".
        std::string line = "pictures";
        for (const auto& u : urls) {
            line += " " + u;
        }
        calls.push_back(line + " @" + std::to_string(index));
    }
};

class WebScreenTest : public kit::testing::Test {
protected:
    // Begins with the WebServer address that SetUp puts in the settings, while kOtherPage is on
    // another host.
    static constexpr const char* kOwnPage = "http://pages.own.example:83/p.html";
    static constexpr const char* kOtherPage = "http://elsewhere.example/p.html";

    void SetUp() override {
        // The base fixture is set up first and torn down last, so the kit is ready for what is
        // done between.
        kit::testing::Test::SetUp();
        kit::HeadlessWebEngine::clearPages();
        pellak::FileTool::limitWebViewsToPackage();
        kit::Settings::override("WebServer", kit::Value("http://pages.own.example:83/"));
        kit::Settings::override("RestServer", kit::Value("http://rest.own.example/pellak/"));
        auto& d = kit::UserDefaults::standard();
        // These values come back in page addresses and requests, for example userId=7, schoolId=10
        // and version=1.4.1.
        d.setObject(kit::Value("7"), "userIdNumber");
        d.setObject(kit::Value("10"), "userSchoolId");
        d.setObject(kit::Value("1.4.1"), "appVersion");
        services = std::make_shared<RecordingServices>();
        // Installed before the window and its screens exist, so no request from them can reach an
        // earlier object.
        pellak::WebServices::setShared(services);
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        // The window goes before the services are taken away. The pages, the web file folder and
        // the settings outlive a test, so whatever is left here would show up in the next one.
        window.reset();
        kit::Application::reset();
        pellak::WebServices::setShared(nullptr);
        kit::HeadlessWebEngine::clearPages();
        kit::WebFileAccess::setFolder(nullptr);
        kit::Settings::reset();
        kit::testing::Test::TearDown();
    }
    // Pushes the screen and lets the push and the first load finish.
    void show(const std::shared_ptr<kit::ViewController>& screen) {
        // Pushed without animation; the second that is advanced afterwards gives timed work its
        // turn.
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
    }
    // A server page screen on a plain page at the address, shown.
    std::shared_ptr<pellak::VornWebViewController> open(const std::string& url, bool staus = false) {
        kit::HeadlessWebEngine::setPage(url, {});
        auto screen = pellak::VornWebViewController::initWithURL(url);
        // Set before the push, so the value is already in force when the view loads.
        screen->isStaus = staus;
        show(screen);
        return screen;
    }
    static kit::HeadlessWebEngine& engine(const std::shared_ptr<pellak::WebBridgeScreen>& screen) {
        // Both the web view and its engine are used without a check, so the screen must already
        // have its web view.
        return *kit::HeadlessWebEngine::of(*screen->webView());
    }
    // The page sends the command; the toasts it shows have their turn (one at a time).
    static void send(const std::shared_ptr<pellak::WebBridgeScreen>& screen, const std::string& command) {
        engine(screen).pageNavigates(command);
        kit::testing::runUntilIdle();
        // Two seconds pass here, which matters to a test that counts time after sending a command.
        kit::testing::advance(2);
    }

    // The same object that the screens reach through WebServices, so changing succeed here affects
    // their next request.
    std::shared_ptr<RecordingServices> services;
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

} // namespace webtest
