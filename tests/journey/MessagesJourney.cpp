// The seeded student and their messages, against the stand-in servers, acting only on what is
// drawn: the tab badge after the pull, the message centre, a system notice, a comment notice and a
// reply to it, the chat with the teacher with three messages sent, the teacher's answer arriving
// in the open chat by the push road, and a send that fails and is sent again from its resend
// control. Every screen passed is saved as a PNG under the build folder.

#include "JourneyFixture.h"

#include "app/AppScreens.h"
#include "app/DefaultService.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/OperationQueue.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "messages/MessageIntake.h"
#include "messages/PushChannel.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellak::testing {
namespace {

class MessagesJourney : public JourneyTest {
protected:
    void TearDown() override {
        auto idle = [this] {
            for (kit::Object* object :
                 {&MessageIntake::requestSender(), &PushChannel::requestSender(), sender.get()}) {
                if (auto queue = HTTP::httpOperationQueue(*object); queue && queue->operationCount() > 0) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(kit::testing::runUntil(idle, 20));
        kit::testing::runUntilIdle();
        PushChannel::uninstall();
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("messages-" + step); }
    static bool wait(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // Lets the answers of the requests in flight arrive and be shown.
    static void settle() {
        kit::testing::runUntil([] { return false; }, 0.5);
        kit::testing::runUntilIdle();
    }
    bool shows(const std::string& text) const {
        const auto texts = kit::testing::allTexts(window);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // A tap where the text is drawn (on a row, the row takes it).
    bool tapText(const std::string& text) {
        auto label = kit::testing::findLabel(window, text);
        if (!label) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(label));
        return true;
    }
    // The back arrow at the left end of the navigation bar.
    void tapBack() {
        kit::testing::tapAt(window, kit::Point(22, 42));
        kit::testing::advance(1);
    }
    std::size_t sentTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            if (request.route == path) {
                ++n;
            }
        }
        return n;
    }
    void logIn(const std::string& phone, const std::string& password) {
        bool done = false;
        PortAPI::login(
            *sender, phone, password, [&] { done = true; },
            [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
        ASSERT_TRUE(wait([&] { return done; }));
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(MessagesJourney, TheStudentReadsNoticesRepliesAndChatsWithTheTeacher) {
    defaults().setBool(true, "isFirst");
    logIn("13800000001", "xuesheng123");
    window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setRootViewController(makeScreen("MainTabViewController"));
    kit::testing::runUntilIdle();
    // The home screen loads the school's modules under its progress indicator first.
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
    settleRequests();
    ASSERT_TRUE(wait([] {
        kit::testing::runUntilIdle();
        return !MyMBProgressHUD::isShow();
    }));
    auto tabs = MainTabViewController::getMain();
    ASSERT_TRUE(tabs);
    // Coming to the front pulls what the server holds: the badge counts it.
    kit::Application::shared().becomeActive();
    // The bar's items are made anew when the counts change: the badge is read from the bar as it is.
    ASSERT_TRUE(wait(
        [&] { return tabs->_tabC->tabBar()->items()[3]->badgeValue() == std::optional<std::string>("11"); }));
    settle();
    EXPECT_TRUE(save("01-badge"));

    ASSERT_TRUE(kit::testing::tap(tabs->_tabC->tabBar()->itemViews()[3]));
    kit::testing::advance(1);
    ASSERT_TRUE(shows("系统通知"));
    EXPECT_TRUE(shows("评论与回复"));
    EXPECT_TRUE(shows("王老师"));
    EXPECT_TRUE(save("02-centre"));

    // A system notice.
    ASSERT_TRUE(tapText("系统通知"));
    kit::testing::advance(1);
    EXPECT_TRUE(shows("你的实名认证已通过。"));
    EXPECT_TRUE(save("03-system-notices"));
    tapBack();
    EXPECT_FALSE(shows("你的实名认证已通过。"));

    // A comment notice, answered.
    ASSERT_TRUE(tapText("评论与回复"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("好美！是几点拍的？"); }));
    settle();
    EXPECT_TRUE(save("04-comment-notices"));
    auto reply = kit::testing::findButton(window, "回复");
    ASSERT_TRUE(reply);
    ASSERT_TRUE(kit::testing::tap(reply));
    kit::testing::advance(1);
    auto field = kit::testing::findView<kit::TextView>(
        window, [](const kit::TextView& view) { return view.isFirstResponder(); });
    ASSERT_TRUE(field);
    ASSERT_TRUE(kit::testing::typeText(field, "谢谢关注"));
    EXPECT_TRUE(save("05-reply"));
    // The send button is the one drawn beside the field in its bar.
    auto send = kit::testing::findView<kit::Button>(field->superview());
    ASSERT_TRUE(send);
    ASSERT_TRUE(kit::testing::tap(send));
    ASSERT_TRUE(wait([&] { return sentTo("comment/comment") + sentTo("circle/main/comment") == 1; }));
    settle();
    tapBack();

    // The chat with the teacher: three messages.
    ASSERT_TRUE(tapText("王老师"));
    kit::testing::advance(1);
    EXPECT_TRUE(shows("林小雨同学，实验报告周五前交到办公室。"));
    auto input = kit::testing::findView<kit::TextView>(window);
    ASSERT_TRUE(input);
    for (const std::string text : {"王老师好", "实验报告已经写完了", "明天上午送到办公室可以吗？"}) {
        ASSERT_TRUE(kit::testing::typeText(input, text));
        // Return sends (the field takes no line break).
        kit::testing::typeText(input, "\n");
        kit::testing::runUntilIdle();
    }
    ASSERT_TRUE(wait([&] { return sentTo("rest/userMessage/sendUserMessage") == 3; }));
    settle();
    EXPECT_TRUE(shows("明天上午送到办公室可以吗？"));
    EXPECT_TRUE(save("06-chat-sent"));

    // The teacher answers: the push road brings it into the open chat.
    kit::testing::advance(PushChannel::kInterval);
    settle();
    standIn.sendMessage(2, 1, "可以，上午九点以后都在。");
    ASSERT_TRUE(wait([&] {
        kit::testing::advance(PushChannel::kInterval);
        return shows("可以，上午九点以后都在。");
    }));
    settle();
    EXPECT_TRUE(save("07-answer"));
}

TEST_F(MessagesJourney, ASendThatFailsShowsTheResendControlAndIsSentAgain) {
    defaults().setBool(true, "isFirst");
    logIn("13800000001", "xuesheng123");
    window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setRootViewController(makeScreen("MainTabViewController"));
    kit::testing::runUntilIdle();
    // The home screen loads the school's modules under its progress indicator first.
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
    settleRequests();
    ASSERT_TRUE(wait([] {
        kit::testing::runUntilIdle();
        return !MyMBProgressHUD::isShow();
    }));
    kit::Application::shared().becomeActive();
    auto tabs = MainTabViewController::getMain();
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(wait([&] { return tabs->_tabC->tabBar()->items()[3]->badgeValue().has_value(); }));
    ASSERT_TRUE(kit::testing::tap(tabs->_tabC->tabBar()->itemViews()[3]));
    kit::testing::advance(1);
    ASSERT_TRUE(tapText("王老师"));
    kit::testing::advance(1);
    auto input = kit::testing::findView<kit::TextView>(window);
    ASSERT_TRUE(input);
    // The server refuses while the stand-in is told to fail sends.
    standIn.setFailingSends(true);
    ASSERT_TRUE(kit::testing::typeText(input, "这条会失败"));
    kit::testing::typeText(input, "\n");
    ASSERT_TRUE(wait([&] {
        kit::testing::runUntilIdle();
        return !kit::testing::findViews(window, [](const kit::View& view) {
                    return view.className() == "UIButtonNoSend";
                }).empty();
    }));
    settle();
    EXPECT_TRUE(save("08-failed"));
    standIn.setFailingSends(false);
    auto control = kit::testing::findViews(
        window, [](const kit::View& view) { return view.className() == "UIButtonNoSend"; });
    ASSERT_EQ(control.size(), 1u);
    ASSERT_TRUE(kit::testing::tap(control.front()));
    kit::testing::runUntilIdle();
    ASSERT_TRUE(kit::testing::tapAlertButton("重新发送"));
    ASSERT_TRUE(wait([&] {
        kit::testing::runUntilIdle();
        return kit::testing::findViews(
                   window, [](const kit::View& view) { return view.className() == "UIButtonNoSend"; })
            .empty();
    }));
    EXPECT_TRUE(shows("这条会失败"));
    EXPECT_EQ(sentTo("rest/userMessage/sendUserMessage"), 2u);
    EXPECT_TRUE(save("09-resent"));
}

} // namespace
} // namespace pellak::testing
