// Pay-password management against the stand-in: the list by what the server reports, and the set,
// change and reset chains through the six-box steps down to the server's answer; the reset's SMS
// code countdown on the manual clock; the steps' button and back behaviour.

#include "src/account/PaymentFixture.h"

#include "account/KeyBoardView.h"
#include "account/PayPasswordScreens.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "net/PortAPI+UserCentre.h"

namespace pellak::payment_testing {

// Runs the pay-password screens in a navigation stack as a logged-in user. The helpers prepare the
// server's state, open the list and work the rows and pad keys; top() then tells which step was
// reached. Requests are waited for with settle(), while screen changes and countdowns move on with
// advance(), so a test must use the right one before it looks at the result.
class PayPasswordManageTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        login();
    }
    // The stand-in's answer to a pay-password check with the digits.
    bool verifies(const std::string& digits) {
        std::optional<bool> answer;
        PortAPI::yanzhenOldPayPassword(
            *sender, digits, [&](const kit::Value&) { answer = true; },
            [&](const PortAPI::Failure&) { answer = false; });
        EXPECT_TRUE(settle([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }
    // Either answer ends the wait, so a refusal is not reported here; it would show later in the
    // list's rows or in verifies(). The assertion leaves only this helper, not the calling test.
    void setPayPassword(const std::string& digits) {
        bool done = false;
        PortAPI::settingPayPasswordLoginPayPassword(
            *sender, std::string(kStudentPassword), digits, [&](const kit::Value&) { done = true; },
            [&](const PortAPI::Failure&) { done = true; });
        ASSERT_TRUE(settle([&] { return done; }));
    }
    // Builds a new list and a new stack at every call, so a second call asks the server again and
    // shows its current state. It returns once the rows have come, which rowTitles() and choose()
    // rely on.
    std::shared_ptr<ManagePayCon> openList() {
        list = kit::create<ManagePayCon>();
        navigation = showInStack(list);
        EXPECT_TRUE(settle([&] { return !list->array.empty(); }));
        return list;
    }
    // Reads the cells on screen rather than the list's data, so it also proves that the table was
    // reloaded.
    std::vector<std::string> rowTitles() {
        std::vector<std::string> out;
        for (const auto& cell : list->tableview->visibleCells()) {
            out.push_back(
                std::static_pointer_cast<UserInfoCell>(cell)->userInfoCell1NameLable->text().value_or(""));
        }
        return out;
    }
    void choose(const std::string& title) {
        for (const auto& cell : list->tableview->visibleCells()) {
            if (std::static_pointer_cast<UserInfoCell>(cell)->userInfoCell1NameLable->text() ==
                std::optional<std::string>(title)) {
                ASSERT_TRUE(kit::testing::tap(cell));
                // Lets the push finish, so that top() finds the new screen when the caller asks.
                kit::testing::advance(1);
                return;
            }
        }
        ADD_FAILURE() << "no row " << title;
    }
    // Null when the top screen is of another class, so a comparison with nullptr doubles as a wait
    // for arrival.
    template <class T> std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }
    // Types on the step's pad, with 'x' standing for the delete key: "xxxxxx246802" walks back
    // over a full entry and then types six new digits. A title that matches no key is passed over
    // silently.
    static void keys(const std::shared_ptr<ModifyPayPasswordCon>& step, const std::string& digits) {
        ASSERT_TRUE(step);
        // With six digits entered the index is 6, one past the last box, so it is held at 5 to
        // stay inside the array.
        step->array()[step->index() < 6 ? step->index() : 5]->becomeFirstResponder();
        for (char c : digits) {
            const std::string title = c == 'x' ? KeyBoardView::kDeleteTitle : std::string(1, c);
            for (const auto& key : step->keyView()->keys()) {
                if (key->currentTitle().value_or("") == title) {
                    key->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                }
            }
        }
        // The sixth digit of a new password opens the next step by itself; this gives that push
        // time to finish.
        kit::testing::advance(1);
    }
    // The SMS code the stand-in logged for the phone, or nothing.
    std::string loggedCode() const {
        std::string code;
        for (const auto& line : standInLog()) {
            const auto at = line.find("(RESET_PASSWORD): ");
            if (at != std::string::npos) {
                // 18 is the length of the marker searched for, its closing space included, so what
                // remains is the rest of the line after it.
                code = line.substr(at + 18);
            }
        }
        return code;
    }
    std::shared_ptr<ManagePayCon> list;
    std::shared_ptr<kit::NavigationController> navigation;
};

TEST_F(PayPasswordManageTest, ListOffersWhatTheServerReports) {
    openList();
    EXPECT_EQ(list->title(), std::optional<std::string>("支付密码管理"));
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"设置支付密码"});
    setPayPassword("135790");
    // Opened afresh because the list on screen was filled before the password was set.
    openList();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"修改支付密码", "找回支付密码"}));
}

TEST_F(PayPasswordManageTest, ListWithoutAnAnswerOffersSetting) {
    defaults().setObject(kit::Value("999999"), "userIdNumber"); // a user the server does not know
    openList();
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"设置支付密码"});
    EXPECT_FALSE(list->havePayPassword);
}

TEST_F(PayPasswordManageTest, SettingChecksTheLoginPasswordThenAsksTwice) {
    openList();
    choose("设置支付密码");
    // The chosen row leaves its mode under this key, and the confirmation step picks its server
    // call by it. A wrong value here would surface only at the end of the chain.
    EXPECT_EQ(defaults().stringForKey("LYPayMangeZuoYong"), "setting");
    auto set = top<SetPayPasswordCon>();
    ASSERT_TRUE(set);
    set->loginTextFiled->setText("wrong-password");
    set->doneClick();
    kit::testing::advance(1);
    // A wrong login password leads nowhere and says nothing.
    EXPECT_EQ(top<SetPayPasswordCon>(), set);
    EXPECT_EQ(latestToast(), std::nullopt);

    set->loginTextFiled->setText(kStudentPassword);
    set->doneClick();
    kit::testing::advance(1);
    auto fresh = top<ModifyPayPasswordCon>();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->type, 1);
    EXPECT_FALSE(fresh->nextBtn->superview()); // the new-password step has no button
    EXPECT_EQ(fresh->tipsLable->text(), std::optional<std::string>("请输入6位数字作为支付密码"));
    // Five digits must not move on; only the sixth, pressed next, opens the confirmation.
    keys(fresh, "24680");
    EXPECT_EQ(top<ModifyPayPasswordCon>(), fresh);
    keys(fresh, "2");
    auto confirm = top<ModifyPayPasswordCon>();
    ASSERT_NE(confirm, fresh);
    EXPECT_EQ(confirm->type, 2);
    // The first entry travels with the confirmation step, which compares the second entry against
    // it.
    EXPECT_EQ(confirm->TempPassStr, "246802");
    EXPECT_EQ(confirm->title(), std::optional<std::string>("设置支付密码"));
    // The entry goes on: the pad is back, on the confirmation's first box.
    EXPECT_TRUE(confirm->array()[0]->isFirstResponder());
    EXPECT_EQ(confirm->index(), 0);
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());
    for (const auto& box : fresh->array()) {
        EXPECT_FALSE(box->isFirstResponder());
    }

    keys(confirm, "111111");
    confirm->clickQueDing();
    EXPECT_EQ(latestToast(), std::optional<std::string>("密码不一致~~~"));
    // The mismatch leaves the confirmation open with its boxes full, so the old digits are deleted
    // before the right ones go in.
    keys(confirm, "xxxxxx246802");
    confirm->clickQueDing();
    // Success takes the stack back past the steps to the list, so the list becoming the top screen
    // is the sign to wait for.
    ASSERT_TRUE(settle([&] { return top<ManagePayCon>() != nullptr; }));
    kit::testing::advance(1);
    EXPECT_EQ(latestToast(), std::optional<std::string>("支付密码设置成功"));
    // Back on the list, the rows follow: the password is there to change or find.
    EXPECT_TRUE(settle([&] {
        return rowTitles() == std::vector<std::string>{"修改支付密码", "找回支付密码"};
    }));
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_TRUE(verifies("246802"));
    // The digits went out as their digest only.
    for (const auto& line : requestsTo("user/password/U2V0")) {
        EXPECT_EQ(line.find("246802"), std::string::npos) << line;
    }
}

TEST_F(PayPasswordManageTest, ChangingVerifiesTheOldPasswordFirst) {
    setPayPassword("135790");
    openList();
    choose("修改支付密码");
    EXPECT_EQ(defaults().stringForKey("LYPayMangeZuoYong"), "modify");
    auto old = top<ModifyPayPasswordCon>();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->type, 0);
    EXPECT_EQ(old->nextBtn->currentTitle(), std::optional<std::string>("下一步"));
    keys(old, "111111");
    old->clickNext();
    // The progress display going away marks the server's answer. The queue is then drained before
    // the toast is read.
    ASSERT_TRUE(settle([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(latestToast(), std::optional<std::string>("支付密码错误"));
    EXPECT_EQ(top<ModifyPayPasswordCon>(), old);

    keys(old, "xxxxxx135790");
    old->clickNext();
    // The old step stays on top until the server accepts the digits, so unlike the later steps
    // this one needs a wait and not just a moment for the push.
    ASSERT_TRUE(settle([&] { return top<ModifyPayPasswordCon>() != old; }));
    kit::testing::advance(1);
    auto fresh = top<ModifyPayPasswordCon>();
    EXPECT_EQ(fresh->type, 1);
    keys(fresh, "975310");
    auto confirm = top<ModifyPayPasswordCon>();
    ASSERT_EQ(confirm->type, 2);
    keys(confirm, "975310");
    confirm->clickQueDing();
    ASSERT_TRUE(settle([&] { return top<ManagePayCon>() != nullptr; }));
    EXPECT_TRUE(settle([&] {
        return rowTitles() == std::vector<std::string>{"修改支付密码", "找回支付密码"};
    }));
    EXPECT_TRUE(verifies("975310"));
    // Checked as well as the new one, to show that the password was replaced and not added.
    EXPECT_FALSE(verifies("135790"));
}

TEST_F(PayPasswordManageTest, ResetNeedsTheLoginPasswordAndTheSmsCode) {
    setPayPassword("135790");
    openList();
    choose("找回支付密码");
    EXPECT_EQ(defaults().stringForKey("LYPayMangeZuoYong"), "find");
    auto find = top<FindPayPasswordCon>();
    ASSERT_TRUE(find);

    // One row per refusal: the two field texts, which of the two buttons is pressed, and the toast
    // expected. An empty login password gives a different toast for each button, so the button
    // belongs to the case.
    struct Check {
        const char* login;
        const char* code;
        bool codeButton;
        const char* toast;
    };
    const Check checks[] = {
        {"", "", true, "登录密码不能为空~~"},
        {"wrong", "", true, "登录密码不正确"},
        {"", "1234", false, "登录密码为空~~~"},
        {kStudentPassword, "", false, "验证码为空~~~"},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.toast);
        find->loginBtnTextFiled->setText(c.login);
        find->codeTextFiled->setText(c.code);
        c.codeButton ? find->codeBtnClick() : find->doneBtnClick();
        // Read straight after the click with no wait, so these refusals have to be shown at once.
        EXPECT_EQ(latestToast(), std::optional<std::string>(c.toast));
    }
    // None of the refused clicks above may have caused a code to be sent.
    EXPECT_TRUE(loggedCode().empty());

    find->loginBtnTextFiled->setText(kStudentPassword);
    find->codeBtnClick();
    // The countdown starts only when the request for the code has succeeded, so the timer's
    // appearance is what to wait for.
    ASSERT_TRUE(settle([&] { return find->timer != nullptr; }));
    ASSERT_FALSE(loggedCode().empty());
    EXPECT_EQ(find->codeBtn->currentTitle(), std::optional<std::string>("60"));
    EXPECT_TRUE(find->codeBtn->userInteractionEnabled); // until the first tick
    // A second tap within that second asks for another code: a phone gets one a minute, so the
    // server refuses it and the screen says why; the one countdown runs on.
    auto firstTimer = find->timer;
    const std::string firstCode = loggedCode();
    find->codeBtnClick();
    ASSERT_TRUE(settle([] { return latestToast().value_or("") == "验证码发送过于频繁，请1分钟后再试"; }));
    EXPECT_EQ(find->timer, firstTimer);
    EXPECT_TRUE(firstTimer->isValid());
    EXPECT_EQ(loggedCode(), firstCode);
    kit::testing::advance(1);
    EXPECT_EQ(find->codeBtn->currentTitle(), std::optional<std::string>("59"));
    EXPECT_FALSE(find->codeBtn->userInteractionEnabled);
    // The title went from 60 to 59 with the first second, so 58 more bring it to 1. The sixtieth
    // tick then restores the title and the button, drops the timer and sets the count back to 60
    // for the next request.
    kit::testing::advance(58);
    EXPECT_EQ(find->codeBtn->currentTitle(), std::optional<std::string>("1"));
    kit::testing::advance(1);
    EXPECT_EQ(find->codeBtn->currentTitle(), std::optional<std::string>("获取验证码"));
    EXPECT_TRUE(find->codeBtn->userInteractionEnabled);
    EXPECT_FALSE(find->timer);
    EXPECT_EQ(find->times, 60);
    const std::string code = loggedCode(); // the latest code counts

    find->codeTextFiled->setText("000000");
    find->doneBtnClick();
    ASSERT_TRUE(settle([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    // A refused code keeps the user on this screen with some message. Its wording comes with the
    // answer, so only its presence is checked.
    EXPECT_EQ(top<FindPayPasswordCon>(), find);
    EXPECT_FALSE(latestToast().value_or("").empty());

    find->codeTextFiled->setText(code);
    find->doneBtnClick();
    ASSERT_TRUE(settle([&] { return top<ModifyPayPasswordCon>() != nullptr; }));
    kit::testing::advance(1);
    auto fresh = top<ModifyPayPasswordCon>();
    // The code is used once more with the final call, so it has to pass through both password
    // steps unchanged.
    EXPECT_EQ(fresh->code, code);
    keys(fresh, "864200");
    auto confirm = top<ModifyPayPasswordCon>();
    EXPECT_EQ(confirm->code, code); // handed on to the final call
    keys(confirm, "864200");
    confirm->clickQueDing();
    ASSERT_TRUE(settle([&] { return top<ManagePayCon>() != nullptr; }));
    EXPECT_TRUE(verifies("864200"));

    // Leaving while a countdown runs stops it.
    navigation->popToViewController(list, false);
    auto again = kit::create<FindPayPasswordCon>();
    navigation->pushViewController(again, false);
    kit::testing::runUntilIdle();
    again->loginBtnTextFiled->setText(kStudentPassword);
    again->codeBtnClick();
    ASSERT_TRUE(settle([&] { return again->timer != nullptr; }));
    // A weak reference, so that the test itself does not keep the timer alive and hide whether the
    // screen let it go.
    std::weak_ptr<kit::Timer> timer = again->timer;
    navigation->popViewController(false);
    kit::testing::runUntilIdle();
    // Gives up the test's own hold on the popped screen, so that it can be destroyed.
    again.reset();
    kit::testing::runUntilIdle();
    // A destroyed timer and an invalidated one both count as stopped. The expired() test comes
    // first, since lock() would give null for a destroyed timer.
    EXPECT_TRUE(timer.expired() || !timer.lock()->isValid());
}

TEST_F(PayPasswordManageTest, StepButtonFollowsTheBoxesAndBackGoesWhereItShould) {
    setPayPassword("135790");
    openList();
    choose("修改支付密码");
    auto old = top<ModifyPayPasswordCon>();
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->nextBtn->isEnabled());
    // The strip keeps 8 points free on both sides, hence the screen's width less 16.
    EXPECT_EQ(old->inputView->frame(), kit::Rect(8, 45, kit::Screen::main().bounds().width() - 16, 40));
    keys(old, "123456");
    EXPECT_TRUE(old->nextBtn->isEnabled());
    keys(old, "x"); // a delete does not check again
    // The button stays enabled at five digits, so it cannot be relied on to mean a full entry;
    // clickNext has to count for itself.
    EXPECT_TRUE(old->nextBtn->isEnabled());
    old->clickNext(); // five digits: nothing
    kit::testing::advance(1);
    // Both signs of a call are looked for: a request in the log and the progress display.
    EXPECT_TRUE(requestsTo("user/password/VmVyaWZ5").empty());
    EXPECT_FALSE(MyMBProgressHUD::isShow());

    // Back from a step pops one screen; from the confirmation, straight to the list.
    auto fresh = kit::create<ModifyPayPasswordCon>();
    fresh->setType(1);
    navigation->pushViewController(fresh, false);
    auto confirm = kit::create<ModifyPayPasswordCon>();
    confirm->setType(2);
    navigation->pushViewController(confirm, false);
    kit::testing::advance(1);
    EXPECT_TRUE(confirm->respondsToAction("bsBackAction"));
    // The stack is list, old, fresh, confirm. Called on fresh, the action still removes confirm,
    // so fresh ends up on top.
    fresh->bsBackAction(); // not on top: pops the top one
    kit::testing::advance(1);
    EXPECT_EQ(top<ModifyPayPasswordCon>(), fresh);
    navigation->pushViewController(confirm, false);
    kit::testing::advance(1);
    // Run by name this time, the way a bar button would reach it. From the confirmation it skips
    // both fresh and old and lands on the list.
    confirm->performAction("bsBackAction", nullptr);
    kit::testing::advance(1);
    EXPECT_EQ(top<ManagePayCon>(), list);
}

TEST_F(PayPasswordManageTest, UnknownModeMakesNoCall) {
    auto confirm = kit::create<ModifyPayPasswordCon>();
    confirm->setType(2);
    // Matches the digits typed below, so a mismatch cannot be the reason that no call is made.
    confirm->setTempPassStr("123456");
    showInStack(confirm);
    // Near misses of the known modes: empty, another case, a trailing line break and an unrelated
    // word. Only an exact match may lead to a call.
    for (const char* mode : {"", "Setting", "modify\n", "删除"}) {
        defaults().setObject(kit::Value(mode), "LYPayMangeZuoYong");
        // The deletes remove the digits of the round before. In the first round the boxes are
        // empty and the deletes change nothing.
        keys(confirm, "xxxxxx123456");
        confirm->clickQueDing();
        EXPECT_FALSE(MyMBProgressHUD::isShow()) << mode;
    }
    // Leaves time for a late request to reach the log before its absence is checked.
    kit::testing::advance(1);
    EXPECT_TRUE(requestsTo("user/password/U2V0").empty());
}

} // namespace pellak::payment_testing
