#pragma once
// The steps journeys are made of, as a person takes them: wait until the app is still (every
// request answered and what the answers started done), tap what is drawn and let the screen
// settle, log in through the login screen, walk the tabs, the home tiles and the user centre,
// log out through the settings. Waiting is for the app to be still, never for a time: the
// real-time bounds only stop a hang. Each step checks what is drawn; the screens passed are saved
// as pictures named after the journey and the step.

#include "JourneyFixture.h"
#include "Pages.h"

#include "kit/foundation/BlocksUnderWay.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/net/Session.h"
#include "kit/services/ImageLoader.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Drawn.h"
#include "kit/ui/AnimationClock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "net/NetworkObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellak::testing {

// The seeded student's account.
inline constexpr const char* kStudentPhone = "13800000001";
inline constexpr const char* kStudentPassword = "xuesheng123";

// The code the stand-in's captcha picture shows.
inline constexpr const char* kCaptcha = "7k3m";

// Monday 14 December 2026, 09:00 in the school's zone: week 15 of the seeded term.
inline constexpr const char* kWeek15Monday = "2026-12-14 09:00";

// A real-time bound that only a hang reaches (the fixture stretches it for a busy machine).
inline constexpr double kHangSeconds = 20;

// Runs the app until no request is in flight, no block on another thread is under way (a file read
// or a large reply parsed off the main loop, which a busy machine draws out) and nothing is due on
// the run loop, then moves the clock on by `seconds` (transitions, toasts, timers of the screen)
// and does it again, until nothing moves. The push channel's ask, held by the stand-in until it has news, is
// the app waiting: it counts as in flight only while it goes out or its answer comes back. The stand-in
// counts an ask until it answers it, also one whose sender went away (the process before a
// relaunch, with the same session): only the app's own asks may stand for requests in flight, so
// any other request of the app is waited for.
inline void settle(double seconds = 1) {
    auto& session = kit::net::Session::shared();
    auto still = [&] {
        const std::size_t held = heldByServers() ? heldByServers()() : 0;
        return session.workingTransferCount() == 0 && session.activeTransferCount() <= held &&
               kit::dispatch::blocksUnderWay() == 0;
    };
    for (int round = 0; round < 16; ++round) {
        EXPECT_TRUE(kit::testing::runUntil(still, kHangSeconds)) << "requests still unanswered";
        kit::testing::runUntilIdle();
        if (still()) {
            break;
        }
    }
    if (seconds > 0) {
        kit::testing::advance(seconds);
        settle(0);
    }
}

// Waits until the text is drawn, settling meanwhile (requests answered, the clock moved on a
// little at a time so that what waits on it can run); false, without a failure, if it never is.
inline bool waitDrawn(const std::string& text, int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        if (kit::testing::isDrawn(text)) {
            return true;
        }
        settle(0.5);
    }
    return kit::testing::isDrawn(text);
}

// Waits until a drawn text holds the part, settling meanwhile; false, without a failure, if none
// ever does.
inline bool waitDrawnPart(const std::string& part, int rounds = 10) {
    for (int i = 0; i < rounds && !kit::testing::isDrawnPart(part); ++i) {
        settle(0.5);
    }
    return kit::testing::isDrawnPart(part);
}

// Waits, settling, until `done` holds; false if it never does.
inline bool waitFor(const std::function<bool()>& done, int rounds = 10) {
    for (int i = 0; i < rounds && !done(); ++i) {
        settle(0.5);
    }
    return done();
}

// The frame of the drawn text, the first in reading order; nothing when it is not drawn.
inline std::optional<kit::Rect> frameOf(const std::string& text) {
    std::optional<kit::Rect> found;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text == text && (!found || drawn.frame.y() < found->y() ||
                                   (drawn.frame.y() == found->y() && drawn.frame.x() < found->x()))) {
            found = drawn.frame;
        }
    }
    return found;
}

// Whether the text was toasted: shown, or waiting its turn behind the toast on screen.
inline bool toasted(const std::string& text) {
    const auto& center = kit::ToastCenter::defaultCenter();
    const auto shown = center.history();
    const auto waiting = center.pendingTexts();
    return std::find(shown.begin(), shown.end(), text) != shown.end() ||
           std::find(waiting.begin(), waiting.end(), text) != waiting.end();
}

// Whether the home header's teaching week is drawn ("第N教学周", or "放假中" out of term).
inline bool homeWeekDrawn() {
    return kit::testing::isDrawn("放假中") || kit::testing::isDrawnPart("教学周");
}

// Taps and lets the screen settle.
inline bool tapOn(const std::string& text) {
    const bool tapped = kit::testing::tapText(text);
    settle();
    return tapped;
}

// The app's back arrow picture, drawn by screens that draw their own bar (web pages).
inline constexpr const char* kBackArrow = "common_navbar_back_nor";

// Whether a back arrow is drawn where a finger reaches it: the navigation bar's, else the app's
// arrow picture, else the back control of the page shown (see Pages.h).
inline bool backArrowDrawn() {
    return kit::testing::backIsDrawn() || kit::testing::isPictureDrawn(kBackArrow) ||
           page::backLink().has_value();
}

// Taps the back arrow drawn on top and lets the screen settle: the app's, else the page's own; a
// screen without either is left with Escape, as at the desktop.
inline bool goBack() {
    bool tapped = false;
    if (kit::testing::backIsDrawn()) {
        tapped = kit::testing::tapBack();
    } else if (kit::testing::isPictureDrawn(kBackArrow)) {
        tapped = kit::testing::tapImage(kBackArrow);
    } else if (auto back = page::backLink()) {
        tapped = page::tap(*back);
    } else {
        tapped = kit::testing::press(kit::testing::Key::Escape);
    }
    settle();
    return tapped;
}

// The stand-in's log lines of a route ("user/identification/login").
inline std::vector<std::string> linesOf(const std::vector<std::string>& log, const std::string& route) {
    std::vector<std::string> out;
    for (const auto& line : log) {
        if (line.find(" " + route + " ") != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

// The cards of the person's address book on this desktop (the folder the app saves contacts to),
// each card's text.
inline std::vector<std::string> savedContactCards() {
    std::vector<std::string> cards;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(kit::Sandbox::home() / "Library" / "AddressBook", error)) {
        cards.push_back(kit::FileManager::readText(entry.path()).value_or(""));
    }
    return cards;
}

// What a screen of a part of the app not built yet draws: a clear message, never a blank page.
inline bool notAvailableDrawn() {
    return kit::testing::isDrawnPart("此处将是") || kit::testing::isDrawnPart("暂未开放") ||
           kit::testing::isDrawnPart("敬请期待");
}

// The tab bar's titles, left to right.
inline const std::vector<std::string>& tabTitles() {
    static const std::vector<std::string> titles = {"首页", "发现", "校园圈", "消息", "我的"};
    return titles;
}

// The home tiles of the seeded school, in their order.
inline const std::vector<std::string>& homeTiles() {
    static const std::vector<std::string> tiles = {"校园通知", "课程表", "成绩查询",   "社团组织", "二手市场",
                                                   "失物招领", "倒计时", "班级通讯录", "校园活动"};
    return tiles;
}

// Faults known and waiting for their fix, kept as the look check keeps its own: remove an entry
// with its fix, add none for a fault that can be fixed now.
// Home tiles whose page the seed names as a bare file, so that a tap opens nothing.
inline const std::vector<std::string> kTilesWaitingForTheirPage = {};

inline bool waitingForItsPage(const std::string& tile) {
    for (const auto& waiting : kTilesWaitingForTheirPage) {
        if (waiting == tile) {
            return true;
        }
    }
    return false;
}

// From the home screen: the timetable, on week 15 of the seeded term, then its settings from the
// picture at the right of its bar.
inline void openTimetableSettings() {
    ASSERT_TRUE(tapOn("课程表"));
    ASSERT_TRUE(waitDrawnPart("第15周")) << kit::testing::describeScreen();
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
}

// Types the phone (unless the login screen already shows it) and the password into the login
// screen drawn now, then taps "登录" and waits until the login screen is gone. `typed` runs with
// both filled in, before the tap (a journey saves the screen there).
inline void signInOnLoginScreen(const std::string& phone, const std::string& password,
                                const std::function<void()>& typed = {}) {
    ASSERT_TRUE(kit::testing::isDrawn("欢迎登录")) << kit::testing::describeScreen();
    if (!kit::testing::isDrawn(phone)) {
        ASSERT_TRUE(kit::testing::tapField("请输入手机号"));
        ASSERT_TRUE(kit::testing::type(phone));
    }
    ASSERT_TRUE(kit::testing::tapField("请输入密码"));
    ASSERT_TRUE(kit::testing::type(password));
    if (typed) {
        typed();
    }
    ASSERT_TRUE(tapOn("登录"));
    for (int i = 0; i < 10 && kit::testing::isDrawn("欢迎登录"); ++i) {
        settle(0.5);
    }
    ASSERT_FALSE(kit::testing::isDrawn("欢迎登录")) << kit::testing::describeScreen();
}

// The first-use tips the home screen walks a person through once the newer version is put off:
// each bubble closed with its cross until none is left (a device shows each tip once).
inline void passCoachMarks() {
    for (int i = 0;
         i < 8 && waitFor([] { return kit::testing::isPictureDrawn("tipsCancle"); }, i == 0 ? 4 : 2); ++i) {
        ASSERT_TRUE(kit::testing::tapImage("tipsCancle"));
        settle();
    }
}

// The app started as from the desktop and signed in on its drawn screens: the guide skipped
// when it shows, the phone and password typed into the login screen's fields, the newer version
// the home screen offers put off, the first-use tips passed. Ends on the tab bar.
inline void launchAndSignIn(const std::string& phone, const std::string& password) {
    kit::Application::shared().launch();
    kit::Application::shared().becomeActive();
    settle();
    if (waitDrawn("跳过", 4)) {
        kit::testing::swipeFrom({280, 300}, kit::testing::SwipeDirection::Left, 200);
        settle();
        ASSERT_TRUE(tapOn("跳过"));
    }
    ASSERT_TRUE(waitDrawn("欢迎登录")) << kit::testing::describeScreen();
    ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(phone, password));
    if (waitDrawn("发现新版本", 4)) {
        ASSERT_TRUE(tapOn("以后再说"));
    }
    ASSERT_NO_FATAL_FAILURE(passCoachMarks());
    ASSERT_TRUE(waitDrawn("首页")) << kit::testing::describeScreen();
}

// The person ends the app (as the desktop does when its window closes) and starts it again: a new
// process. What lives on disk stays (user defaults, the secure store, the object store, the
// sandbox's files, the settings) and so does the device (its network); what only the old process
// held goes (windows and screens, observers, work due on the run loop, requests in flight, the
// in-memory caches). The app is assembled as main assembles it and launched; the remembered
// account signs in by itself, so it opens on the tab bar. Answers the new application delegate.
inline std::shared_ptr<AppDelegate> relaunch() {
    kit::Application::shared().resignActive();
    kit::Application::shared().enterBackground();
    kit::Application::shared().terminate();
    kit::UserDefaults::standard().synchronize();
    // Nothing the old process sent may answer into the new one.
    kit::testing::cancelNetworkWork();
    // The device's push service keeps how it answers; the app's hold on it goes.
    const bool pushAnswers = kit::PushService::shared().autoAnswer;
    resetShellState();
    kit::PushService::shared().autoAnswer = pushAnswers;
    NetworkObject::reset();
    kit::Application::reset();
    kit::ToastCenter::resetDefaultCenter();
    kit::Keyboard::reset();
    kit::KeyboardManager::resetSharedManager();
    kit::AnimationClock::reset();
    kit::ImageLoader::resetShared();
    kit::NotificationCenter::resetDefaultCenter();
    kit::RunLoop::resetMain();
    kit::UserDefaults::resetStandard();
    kit::SecureStore::resetStandard();
    auto delegate = assembleApp();
    kit::Application::shared().launch();
    kit::Application::shared().becomeActive();
    settle();
    return delegate;
}

class WalkJourney : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        settle();
        kit::PhotoPicker::setChooser(nullptr);
        JourneyTest::TearDown();
    }

    // Saves the screen as <journey>-<number>-<step>.png; fails the journey on a blank screen.
    void pass(const std::string& step) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++shots_);
        EXPECT_TRUE(saveScreen(journey + "-" + number + "-" + step)) << step;
    }

    // The app started as from the desktop: launched and in front.
    void launch() {
        kit::Application::shared().launch();
        kit::Application::shared().becomeActive();
        settle();
    }

    // The kit's clock at a time of the school's zone, written "yyyy-MM-dd HH:mm".
    void setClockTo(const std::string& local) {
        kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
        const auto date = formatter.dateFromString(local);
        ASSERT_TRUE(date) << local;
        clock().set(date->timeIntervalSince1970());
    }

    // A first launch from the desktop: the guide skipped, the person signed in on the login
    // screen, the newer version put off. Ends on the tab bar.
    void start(const std::string& phone = kStudentPhone, const std::string& password = kStudentPassword) {
        launch();
        ASSERT_NO_FATAL_FAILURE(skipGuide());
        ASSERT_NO_FATAL_FAILURE(logIn(phone, password));
    }

    // The guide pages of a first launch: a swipe to the second, then its skip control; the login
    // screen follows.
    void skipGuide() {
        ASSERT_TRUE(waitDrawn("跳过")) << kit::testing::describeScreen();
        pass("guide-1");
        kit::testing::swipeFrom({280, 300}, kit::testing::SwipeDirection::Left, 200);
        settle();
        pass("guide-2");
        ASSERT_TRUE(tapOn("跳过"));
        ASSERT_TRUE(waitDrawn("欢迎登录")) << kit::testing::describeScreen();
    }

    // Logs in on the login screen drawn now, with the fields found by their placeholders, and
    // puts off the newer version the home screen offers. Ends on the tab bar.
    void logIn(const std::string& phone, const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(phone, password, [this] { pass("login"); }));
        putOffUpdate();
        // Logged in again from the settings, the person is back there: back to the tab bar.
        for (int i = 0; i < 3 && !kit::testing::isDrawn("首页") && backArrowDrawn(); ++i) {
            goBack();
        }
        ASSERT_TRUE(waitDrawn("首页")) << kit::testing::describeScreen();
    }

    // The home screen offers the stand-in's newer version over the window: "以后再说"; the
    // first-use tips that follow are passed.
    void putOffUpdate() {
        if (waitDrawn("发现新版本", 4)) {
            pass("version-offered");
            ASSERT_TRUE(tapOn("以后再说"));
        }
        EXPECT_FALSE(kit::testing::isDrawn("发现新版本"));
        ASSERT_NO_FATAL_FAILURE(passCoachMarks());
    }

    // Every tab: its title drawn; the screens of later parts say they are not available yet.
    void walkTabs() {
        for (const auto& tab : tabTitles()) {
            SCOPED_TRACE(tab);
            ASSERT_TRUE(kit::testing::tapTab(tab));
            settle();
            if (tab == "校园圈") {
                EXPECT_TRUE(waitDrawn("全部")) << kit::testing::describeScreen();
            } else if (tab == "我的") {
                EXPECT_TRUE(kit::testing::isDrawn("钱包")) << kit::testing::describeScreen();
            } else {
                EXPECT_TRUE(kit::testing::topTitle()) << kit::testing::describeScreen();
            }
            pass("tab-" + tab);
        }
        ASSERT_TRUE(kit::testing::tapTab("首页"));
        settle();
    }

    // Every home tile opens a screen with a way back (a tile of a later part: its "not available
    // yet" screen), or says why it cannot; back on the home screen, the next.
    void walkTiles(const std::vector<std::string>& tiles) {
        for (const auto& tile : tiles) {
            SCOPED_TRACE(tile);
            ASSERT_TRUE(kit::testing::tapTab("首页"));
            settle();
            ASSERT_TRUE(waitDrawn(tile)) << kit::testing::describeScreen();
            const auto toasts = kit::testing::toastHistory().size();
            ASSERT_TRUE(kit::testing::tapText(tile));
            settle();
            if (homeWeekDrawn()) {
                // Still home: the tile must have said why (a tile this person may not use).
                if (!waitingForItsPage(tile)) {
                    EXPECT_GT(kit::testing::toastHistory().size(), toasts) << "the tile did nothing";
                }
                pass("tile-" + tile);
                settle(3);
                continue;
            }
            pass("tile-" + tile);
            // A dialog over the page (the records system asking its code): put off.
            if (kit::testing::isDrawn("取消")) {
                ASSERT_TRUE(tapOn("取消"));
            }
            ASSERT_TRUE(goBack()) << kit::testing::describeScreen();
            // Lost-and-found belongs to the Discover side: back from it, the 发现 tab shows.
            if (tile == "失物招领") {
                EXPECT_EQ(kit::testing::topTitle(), "发现");
            }
        }
        ASSERT_TRUE(kit::testing::tapTab("首页"));
        settle();
    }

    // Opens the user centre's row (or tile) and comes back to the user centre.
    void openAndComeBack(const std::string& row, const std::string& step) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(kit::testing::tapTab("我的"));
        settle();
        ASSERT_TRUE(waitDrawn(row)) << kit::testing::describeScreen();
        ASSERT_TRUE(tapOn(row));
        EXPECT_TRUE(backArrowDrawn()) << kit::testing::describeScreen();
        pass(step);
        ASSERT_TRUE(goBack());
        EXPECT_TRUE(waitDrawn("钱包")) << kit::testing::describeScreen();
    }

    // The settings screen from the user centre's gear.
    void openSettings() {
        ASSERT_TRUE(kit::testing::tapTab("我的"));
        settle();
        ASSERT_TRUE(kit::testing::tapImage("setting"));
        settle();
        ASSERT_EQ(kit::testing::topTitle(), "设置") << kit::testing::describeScreen();
    }

    // Logs out through the settings: "退出登录", confirmed; the login screen shows.
    void logOut() {
        openSettings();
        ASSERT_TRUE(kit::testing::scrollUntilDrawn("退出登录"));
        ASSERT_TRUE(tapOn("退出登录"));
        ASSERT_TRUE(waitDrawn("确认")) << kit::testing::describeScreen();
        pass("log-out-asked");
        ASSERT_TRUE(tapOn("确认"));
        ASSERT_TRUE(waitDrawn("欢迎登录")) << kit::testing::describeScreen();
        pass("logged-out");
    }

    // Taps the first of the six boxes under the tip (or, with middle, one in the middle of the
    // screen); answers whether the wallet's pad is drawn then.
    bool showPad(const std::string& tip, bool middle = false) {
        EXPECT_TRUE(waitDrawn(tip)) << kit::testing::describeScreen();
        // The first of the boxes, under the tip's first characters.
        double left = 0;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (drawn.text == tip) {
                left = middle ? kit::Screen::main().bounds().width() / 2 - drawn.frame.midX()
                              : 20 - drawn.frame.width() / 2;
            }
        }
        EXPECT_TRUE(kit::testing::tapNear(tip, left, 40));
        settle();
        return kit::testing::isDrawn("删除");
    }
    // The six digits on the wallet's pad, the boxes under the tip tapped first (at the first one,
    // or with middle at one in the middle: the digits still fill them from the first).
    void enterPayPassword(const std::string& tip, const std::string& digits, bool middle = false) {
        ASSERT_TRUE(showPad(tip, middle)) << "the pad is not drawn: " << kit::testing::describeScreen();
        for (char digit : digits) {
            ASSERT_TRUE(kit::testing::tapText(std::string(1, digit)));
        }
        settle();
    }

    // The person's picture files, answered by the desktop's file chooser when a screen asks for
    // pictures from the albums (or the camera for a picture).
    void choosePicturesFrom(const std::filesystem::path& file) {
        kit::PhotoPicker::setChooser([file](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
            answer(std::vector<std::filesystem::path>{file});
        });
    }

    // A picture of a QR code among the person's files, as a desktop user holds a code up to the
    // app's camera (a screenshot of it, or a photo of a phone's screen).
    std::filesystem::path codePicture(const std::string& text) {
        const auto file = home() / "Pictures" / ("code-" + std::to_string(++codes_) + ".png");
        std::filesystem::create_directories(file.parent_path());
        const auto code = kit::qr::generateWithSide(text, 400);
        EXPECT_TRUE(code) << text;
        const auto png = code ? code->pngData() : kit::Data();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return file;
    }

    // The requests of the route the stand-in received, in order.
    std::vector<standin::RecordedRequest> requestsTo(const std::string& route) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                out.push_back(request);
            }
        }
        return out;
    }

    // How many requests of the route the stand-in received.
    std::size_t requestCount(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            n += request.route == route ? 1 : 0;
        }
        return n;
    }

    // Whether the stand-in received a request of the route whose field held the value.
    bool received(const std::string& route, const std::string& field, const std::string& value) const {
        for (const auto& request : standIn.requests()) {
            if (request.route == route && request.field(field) == value) {
                return true;
            }
        }
        return false;
    }

    std::string journey = "journey";

private:
    int shots_ = 0;
    int codes_ = 0;
};

} // namespace pellak::testing
