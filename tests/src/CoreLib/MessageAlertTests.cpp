/*
 * Builds alerts through chained calls, then checks their frames, their button actions and how they
 * leave the screen. Tests that only measure force a layout on an alert that is never shown. Tests
 * that tap, type or press keys show the alert first, and most then advance the test clock before
 * they go on. The expected frames are sums from the top down (margin, title, gap, message or
 * fields, buttons), so a change to one spacing moves the numbers in several tests.
 */
#include "CoreLib/MessageAlert.h"

#include "CoreLib/Color+Custom.h"

#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pellak;

// Compares the four parts one by one within 1e-9, because a sum such as 20 + 20.4 + 10 need not
// equal 50.4 exactly in floating point. A failure shows which part is off, followed by the text in
// what.
void expectNear(const kit::Rect& actual, const kit::Rect& expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

// Appends the whole string each time, so a multi-byte character stays intact; a count of zero or
// less gives an empty string.
std::string repeated(const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Texts under the fixed measurer: bold 17 lines are 20.4 high, system 15 lines 18 (a one-line
// title or message still takes 20); CJK characters are one em wide.
class MessageAlertTest : public kit::testing::UITest {
protected:
    // Looks for the alert in the view tree of each window and does not ask isShow, so a test can
    // check the flag and the view tree separately.
    static bool onScreen(const std::shared_ptr<MessageAlert>& alert) {
        for (const auto& w : kit::Application::shared().windows()) {
            if (alert->isDescendantOf(w)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(MessageAlertTest, AButtonWithoutAnActionDismissesTheAlert) {
    // Only this weak pointer leaves the block below, so a successful lock later proves that
    // something other than the test keeps a shown alert alive.
    std::weak_ptr<MessageAlert> weak;
    {
        auto alert = MessageAlert::alert()->setTitle("系统提示")->addButton("知道了", nullptr);
        alert->show();
        weak = alert;
    }
    // Gives the alert time to finish appearing before its frame is read and its button tapped.
    kit::testing::advance(0.3);
    auto alert = weak.lock();
    ASSERT_TRUE(alert);
    // 20 + 20.4 + 10, then the one button across the content width.
    expectNear(alert->buttonAtIndex(0)->frame(), {20, 50.4, 230, 35});
    // 50.4 down to the button, 40 for its row (35 high and 5 of spacing) and 15 at the bottom make
    // 105.4.
    EXPECT_NEAR(alert->bounds().height(), 50.4 + 40 + 15, 1e-9);
    // The middle of a 320 by 568 screen.
    EXPECT_EQ(alert->center(), kit::Point(160, 284));
    ASSERT_TRUE(kit::testing::tap(alert->buttonAtIndex(0)));
    EXPECT_FALSE(alert->isShow);
    // The pointer taken from lock is a strong one. Unless it goes first, it keeps the alert alive
    // and the expired check below fails.
    alert.reset();
    kit::testing::advance(0.3);
    EXPECT_EQ(weak.lock(), nullptr);
    // The alert must not keep key status after it has gone; the test's own window has it again.
    EXPECT_TRUE(window()->isKeyWindow());
}

TEST_F(MessageAlertTest, ActionsRunWithTheAlertAndLeaveItUpUnlessTheyDismissIt) {
    std::vector<std::string> ran;
    // The action receives the alert as its argument, so it need not capture the shared pointer,
    // which could make the alert own itself through its stored action.
    auto alert = MessageAlert::alert()
                     ->setTitle("温馨提示")
                     ->setMessage("确认放弃当前填写的信息吗？")
                     ->addButton("取消", nullptr)
                     ->addButton("确认", [&ran](MessageAlert& a) { ran.push_back(*a.titleLabel()->text()); });
    alert->show();
    kit::testing::advance(0.3);
    ASSERT_TRUE(kit::testing::tap(alert->buttonAtIndex(1)));
    // The second tap can only land because the first action ran without dismissing the alert.
    ASSERT_TRUE(kit::testing::tap(alert->buttonAtIndex(1)));
    EXPECT_EQ(ran, (std::vector<std::string>{"温馨提示", "温馨提示"}));
    EXPECT_TRUE(alert->isShow);
    ASSERT_TRUE(kit::testing::tap(alert->buttonAtIndex(0)));
    kit::testing::advance(0.3);
    EXPECT_FALSE(onScreen(alert));
    // The cancel button has a null action, so its tap closes the alert without running the other
    // button's action: the count stays at 2.
    EXPECT_EQ(ran.size(), 2u);
}

// Escape takes the button added as the alert's cancel, whichever side it stands on and whatever it
// reads; an alert without one takes the key and stays, whatever its buttons read.
TEST_F(MessageAlertTest, EscapeTakesTheCancelButtonOrNothing) {
    struct Case {
        std::vector<std::string> titles;
        int cancel; // the button added as the cancel, -1 for none
    };
    // The last row has a button that reads 取消 but was not added as the cancel, and the third and
    // fourth rows have cancels with other words. A rule that went by the text would fail on these
    // rows; the second row does the same for a rule that went by the first place.
    const Case cases[] = {
        {{"取消", "确认"}, 0},          {{"确认", "取消"}, 1}, {{"看看再说", "去认证"}, 0},
        {{"容我再看看", "黑喂狗!"}, 0}, {{"确定"}, -1},        {{"取消", "确认"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titles.front() + " " + std::to_string(c.cancel));
        std::vector<int> ran;
        auto alert = MessageAlert::alert()->setTitle("温馨提示");
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            // The index is captured by value because the action runs after the loop has ended. ran
            // can be captured by reference, as it lives until the end of the case and the alert is
            // dismissed before that.
            alert->addButton(
                c.titles[i],
                [&ran, i](MessageAlert& a) {
                    ran.push_back(static_cast<int>(i));
                    // A button with an action does not close the alert by itself, so the action
                    // has to do it.
                    a.dismiss();
                },
                static_cast<int>(i) == c.cancel ? MessageAlert::ButtonRole::Cancel
                                                : MessageAlert::ButtonRole::Default);
        }
        alert->show();
        kit::testing::advance(0.3);
        ASSERT_TRUE(onScreen(alert));
        // For the second row (cancel 1) the press returns true and ran becomes {1}. For a row with
        // -1 it returns false, ran stays empty and the alert stays up.
        EXPECT_EQ(kit::testing::press(kit::testing::Key::Escape), c.cancel >= 0);
        kit::testing::advance(0.3);
        EXPECT_EQ(ran, c.cancel >= 0 ? std::vector<int>{c.cancel} : std::vector<int>{});
        EXPECT_EQ(onScreen(alert), c.cancel < 0);
        // An alert without a cancel is still up here. It is closed by hand so that it does not
        // stay on screen into the next case.
        if (onScreen(alert)) {
            alert->dismiss();
            kit::testing::advance(0.3);
        }
    }
}

TEST_F(MessageAlertTest, ButtonRowsAndColumns) {
    auto two = MessageAlert::alert()
                   ->setTitle("温馨提示")
                   ->setMessage("退出登录")
                   ->addButton("取消", nullptr)
                   ->addButton("确认", nullptr);
    // This alert is never shown, so the layout is forced before frames are read.
    two->layoutIfNeeded();
    // 20 + 20.4 + 10 + 20 + 15 = 85.4: side by side, 111 wide and 8 apart; 85.4 + 55 high.
    expectNear(two->buttonAtIndex(0)->frame(), {20, 85.4, 111, 35});
    // 139 is 20 + 111 + 8, and the button ends at 250, the same right edge as the content column
    // of 230 that starts at 20.
    expectNear(two->buttonAtIndex(1)->frame(), {139, 85.4, 111, 35});
    EXPECT_NEAR(two->bounds().height(), 140.4, 1e-9);
    // An index past the last button gives null, so callers can probe without knowing the count.
    EXPECT_EQ(two->buttonAtIndex(2), nullptr);

    auto three = MessageAlert::alert()->setTitle("温馨提示")->setMessage("退出登录");
    for (const char* title : {"拍照", "从相册选择", "取消"}) {
        three->addButton(title, nullptr);
    }
    three->layoutIfNeeded();
    for (std::size_t i = 0; i < 3; ++i) {
        // Three buttons no longer share a row: each takes the full 230 and starts 40 below the one
        // before, at 85.4, 125.4 and 165.4.
        expectNear(three->buttonAtIndex(i)->frame(), {20, 85.4 + 40.0 * i, 230, 35});
    }
    // 85.4 + 120 + 15 = 220.4. Each stacked button adds 40 to the height, whereas two side by side
    // add 40 together.
    EXPECT_NEAR(three->bounds().height(), 85.4 + 40 * 3 + 15, 1e-9);
    // The two lists run in step, so a button with a null action must still take a place in
    // actions.
    EXPECT_EQ(three->buttons.size(), three->actions.size());
}

TEST_F(MessageAlertTest, ALongMessageScrollsAndCountsOnly120Points) {
    // 10 lines of 15 characters (225 points each) at 18 points a line.
    std::string message;
    for (int i = 0; i < 10; ++i) {
        // The last line gets no line break, which could otherwise count as an eleventh line and
        // add 18 points.
        message += repeated("字", 15) + (i < 9 ? "\n" : "");
    }
    auto alert =
        MessageAlert::alert()->setTitle("温馨提示")->setMessage("%@", message)->addButton("知道了", nullptr);
    alert->layoutIfNeeded();
    ASSERT_TRUE(alert->messageView);
    // The view starts below the title at 20 + 20.4 + 10 and stops growing at 120, although the
    // text needs 180.
    expectNear(alert->messageView->frame(), {20, 50.4, 230, 120});
    // 10 lines of 18 points. The content keeps its full height, and the 60 points beyond the view
    // are what makes it scroll.
    EXPECT_NEAR(alert->messageView->contentSize().height, 180, 1e-9);
    expectNear(alert->messageLabel->frame(), {0, 0, 230, 180});
    EXPECT_TRUE(alert->messageView->canScrollVertically());
    // Only the visible 120 points count: 50.4 + 120 + 15 + 55 = 240.4, where 55 is the button row
    // of 40 and the bottom 15.
    EXPECT_NEAR(alert->bounds().height(), 50.4 + 120 + 15 + 55, 1e-9);
}

TEST_F(MessageAlertTest, RemovingTheTitleClosesTheGap) {
    auto alert =
        MessageAlert::alert()->setTitle("温馨提示")->setMessage("退出登录")->addButton("确认", nullptr);
    alert->layoutIfNeeded();
    // Held here so that the label can still be asked for its superview after the alert has let go
    // of it.
    auto title = alert->titleLabel();
    // An empty optional removes the label; it does not leave one with empty text that would still
    // take up height.
    alert->setTitle(std::nullopt);
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->titleLabel(), nullptr);
    EXPECT_EQ(title->superview(), nullptr);
    // The title's 20.4 and the gap of 10 below it go together, so the message moves up from 50.4
    // to 20.
    expectNear(alert->messageView->frame(), {20, 20, 230, 20});
    EXPECT_NEAR(alert->bounds().height(), 20 + 20 + 15 + 55, 1e-9);

    alert->setMessage(std::nullopt);
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->messageView, nullptr);
    EXPECT_EQ(alert->messageLabel, nullptr);
    // The message takes its 20 points and the 15 below it away, so the height falls from 110 to
    // 75.
    EXPECT_NEAR(alert->bounds().height(), 20 + 55, 1e-9);
}

TEST_F(MessageAlertTest, TitlesAndMessagesAreFormattedAndReplaced) {
    auto alert = MessageAlert::alert()->setMessage("模块有更新,总计%@,是否更新?", "2.5M");
    EXPECT_EQ(alert->messageLabel->text(), "模块有更新,总计2.5M,是否更新?");
    auto label = alert->messageLabel;
    alert->setMessage("第%d页", 3);
    // A second setMessage must reuse the label and only replace its text, so that a reference
    // taken earlier still shows the current message.
    EXPECT_EQ(alert->messageLabel, label);
    EXPECT_EQ(label->text(), "第3页");
    EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(label->font(), kit::Font::systemFont(15));
    EXPECT_EQ(label->numberOfLines(), 99);

    alert->setTitle("温馨提示")->setTitle("系统提示");
    EXPECT_EQ(alert->titleLabel()->text(), "系统提示");
    EXPECT_EQ(alert->titleLabel()->font(), kit::Font::boldSystemFont(17));
    EXPECT_EQ(alert->titleLabel()->textAlignment(), kit::TextAlignment::Center);
    std::size_t labels = 0;
    // Counts direct subviews only. The message label sits inside messageView, so the title is the
    // one label found; a second would mean that the first setTitle had left its label behind.
    for (const auto& v : alert->subviews()) {
        labels += std::dynamic_pointer_cast<kit::Label>(v) ? 1 : 0;
    }
    EXPECT_EQ(labels, 1u);
}

TEST_F(MessageAlertTest, ATitleBesideThePicture) {
    auto alert = MessageAlert::alert()
                     ->newSetTitle("需要通过教务账号认证")
                     ->setMessageWithImage("需要通过教务账号认证您是本校学生后才能使用哦!")
                     ->addButton("看看再说", nullptr)
                     ->addButton("去认证", nullptr);
    alert->layoutIfNeeded();
    auto title = alert->titleLabel();
    // newSetTitle makes a left-aligned label in system 15, whereas setTitle makes a centred one in
    // bold 17.
    EXPECT_EQ(title->textAlignment(), kit::TextAlignment::Left);
    EXPECT_EQ(title->font(), kit::Font::systemFont(15));
    EXPECT_DOUBLE_EQ(title->frame().x(), 65);
    EXPECT_DOUBLE_EQ(title->frame().y(), 20);
    ASSERT_TRUE(alert->imageView);
    EXPECT_EQ(alert->imageView->frame(), kit::Rect(10, 20, 60, 60));
    EXPECT_EQ(alert->imageView->image(), kit::Image::named("zhucheImage"));
    EXPECT_EQ(alert->messageLabel->textAlignment(), kit::TextAlignment::Left);
    // Measured in its own column of 170, not the alert's 230, so that no line is cut: 22
    // characters of 15 and one of 7.5 make three lines of 18.
    EXPECT_EQ(alert->messageLabel->frame(), kit::Rect(45, 0, 170, 54));

    // Removing the message leaves the picture.
    alert->setMessageWithImage(std::nullopt);
    EXPECT_EQ(alert->imageView->superview(), alert);
}

TEST_F(MessageAlertTest, ButtonLooks) {
    const kit::Color green = Custom::colorWithHexString("32cbbb");
    auto alert = MessageAlert::alert()
                     ->addButton("取消", nullptr)
                     ->addButton("确认", nullptr)
                     ->addButton("看看再说", nullptr);
    // With three buttons the first and last are outlined and the middle one is filled. The test
    // fixes the result for these titles and places, not the rule that chooses it.
    for (std::size_t i : {0u, 2u}) {
        auto outlined = alert->buttonAtIndex(i);
        EXPECT_EQ(outlined->backgroundColor(), kit::Color::whiteColor()) << i;
        EXPECT_DOUBLE_EQ(outlined->layer.borderWidth, 2) << i;
        EXPECT_EQ(outlined->layer.borderColor, green) << i;
        EXPECT_EQ(outlined->titleColorForState(kit::ControlStateNormal), green) << i;
        EXPECT_DOUBLE_EQ(outlined->layer.cornerRadius, 5) << i;
        EXPECT_EQ(outlined->backgroundImageForState(kit::ControlStateNormal), nullptr) << i;
    }
    auto filled = alert->buttonAtIndex(1);
    EXPECT_EQ(filled->backgroundColor(), green);
    EXPECT_EQ(filled->titleColorForState(kit::ControlStateNormal), kit::Color::whiteColor());
    EXPECT_TRUE(filled->backgroundImageForState(kit::ControlStateNormal));
    EXPECT_DOUBLE_EQ(filled->layer.cornerRadius, 5);
    EXPECT_EQ(filled->titleLabel()->font(), kit::Font::boldSystemFont(15));
    EXPECT_EQ(filled->titleForState(kit::ControlStateNormal), "确认");
}

TEST_F(MessageAlertTest, TextFieldsStackAndTheReturnKeyBringsTheAlertBack) {
    auto alert = MessageAlert::alert()
                     ->setTitle("修改昵称")
                     ->addTextField("请输入昵称", "小明")
                     ->addTextFieldTwo("金额", std::nullopt, "元")
                     ->addButton("取消", nullptr)
                     ->addButton("确认", nullptr);
    alert->show();
    kit::testing::advance(0.3);
    // 20 + 20.4 + 10, two fields 35 apart, 10 more, the buttons.
    expectNear(alert->textFieldAtIndex(0)->frame(), {20, 50.4, 230, 30});
    expectNear(alert->textFieldAtIndex(1)->frame(), {20, 85.4, 230, 30});
    // 50.4 + 2 * 35 + 10 = 130.4: each field takes its 30 points and 5 of spacing.
    expectNear(alert->buttonAtIndex(0)->frame(), {20, 130.4, 111, 35});
    // 55 is the button row of 40 and the bottom 15, which gives 185.4; half of it is used again
    // for the raised position below.
    const double height = 130.4 + 55;
    EXPECT_NEAR(alert->bounds().height(), height, 1e-9);
    EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);

    auto first = alert->textFieldAtIndex(0);
    EXPECT_EQ(first->text(), "小明");
    EXPECT_EQ(first->placeholder(), "请输入昵称");
    EXPECT_EQ(first->backgroundColor(), Custom::colorWithRGB(237, 237, 237));
    EXPECT_EQ(first->font(), kit::Font::systemFont(15));
    // The unit text is wrapped in a label and set as the field's right view, so it has to be cast
    // back before its text can be read.
    auto unit = std::dynamic_pointer_cast<kit::Label>(alert->textFieldAtIndex(1)->rightView());
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->text(), "元");
    EXPECT_EQ(unit->textColor(), kit::Color::darkGrayColor());
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isRightViewVisible());

    // Typing puts the field into editing, which raises the keyboard and moves the alert. The new
    // text goes after the default text and does not replace it.
    ASSERT_TRUE(kit::testing::typeText(first, "同学"));
    EXPECT_EQ(first->text(), "小明同学");
    // 568 - (92.7 + 255) = 220.3, so the alert's lower edge stands at 313, 255 points above the
    // bottom of the screen.
    EXPECT_NEAR(alert->center().y, 568 - (height / 2 + 255), 1e-9);
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());

    EXPECT_TRUE(kit::testing::pressReturn(first));
    EXPECT_FALSE(first->isFirstResponder());
    // Read before the clock moves: the centre already has its final value when editing ends, while
    // the keyboard needs the 0.3 seconds below to go.
    EXPECT_EQ(alert->center(), kit::Point(160, 284));
    kit::testing::advance(0.3);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());

    // A typed line break ends editing too.
    ASSERT_TRUE(first->becomeFirstResponder());
    // Calls the delegate method directly, as a field would for a typed character. The break is
    // answered with true, yet the field has lost focus by the time the call returns.
    EXPECT_TRUE(alert->shouldChangeCharactersInRange(*first, {0, 0}, "\n"));
    EXPECT_FALSE(first->isFirstResponder());
}

TEST_F(MessageAlertTest, DismissingEndsEditing) {
    auto alert = MessageAlert::alert()->addTextField("请输入", std::nullopt)->addButton("确认", nullptr);
    alert->show();
    ASSERT_TRUE(alert->textFieldAtIndex(0)->becomeFirstResponder());
    ASSERT_TRUE(kit::testing::tap(alert->buttonAtIndex(0)));
    // Checked before the clock moves, so the dismissal itself must end editing and not wait for
    // its animation.
    EXPECT_FALSE(alert->textFieldAtIndex(0)->isFirstResponder());
    // Long enough for both the alert and the keyboard to leave.
    kit::testing::advance(0.5);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_FALSE(onScreen(alert));
}

TEST_F(MessageAlertTest, ChainedShowAndDismissWithAStyle) {
    auto alert = MessageAlert::alert()
                     ->setTitle("温馨提示")
                     ->addButton("知道了", nullptr)
                     ->showAlert(BSAlertAnimationNone);
    // No time is advanced here: with BSAlertAnimationNone the alert is in a window when the call
    // returns, and out of it again right after dismissAlert.
    EXPECT_TRUE(onScreen(alert));
    // Returns the same alert, so the call can stand in a chain. The test's own pointer keeps the
    // alert valid afterwards.
    EXPECT_EQ(alert->dismissAlert(BSAlertAnimationNone), alert);
    EXPECT_FALSE(onScreen(alert));
}

} // namespace
