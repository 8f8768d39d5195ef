// The one-field editors against the stand-in: nickname, phone number with its SMS countdown, and
// login password; the checks before anything is sent, the server's refusals and a failing server.

#include "UserCentreFixture.h"

#include "account/AccountNotifications.h"
#include "account/NickNameCon.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "net/LoginSession.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

class EditorTest : public UserCentreTest {
protected:
    void SetUp() override {
        UserCentreTest::SetUp();
        signIn();
        // Added after signIn(), so a notice posted while signing in would not be counted and a
        // test starts from zero.
        kit::NotificationCenter::defaultCenter().addObserver(
            account::kUpdateNickNameStringNotification, nullptr,
            [this](const kit::Notification&) { ++changeNotices; });
    }
    // Compares the pointers, so another screen of the same class on top does not count as this
    // one.
    bool onTop(const std::shared_ptr<kit::ViewController>& screen) const {
        return navigation->topViewController() == screen;
    }
    // The code the stand-in sent to the phone for the type, from its log.
    std::string smsCode(const std::string& tel, const std::string& type) const {
        // The head ends with the blank before the code, so at + head.size() is the code's first
        // character: "SMS to 13900000009 (UPDATE_TEL): 123456" gives "123456".
        const std::string head = "SMS to " + tel + " (" + type + "): ";
        std::string code;
        // There is no break on a match, so the last matching line in the log wins when a phone was
        // sent several codes. Without a match the result is empty, which is why a caller checks
        // the length before using it.
        for (const auto& line : standInLog()) {
            if (auto at = line.find(head); at != std::string::npos) {
                code = line.substr(at + head.size(), 6);
            }
        }
        return code;
    }
    int changeNotices = 0;
};

TEST_F(EditorTest, NicknameChangeIsStoredAnnouncedAndClosesTheEditor) {
    auto editor = push(kit::create<NickNameCon>());
    EXPECT_EQ(editor->title(), "昵称");
    // The editor opens with the stored name already in the field.
    EXPECT_EQ(editor->nickTextfiled->text(), "小雨");
    editor->nickTextfiled->setText("  雨后 🌈");
    ASSERT_TRUE(kit::testing::tap(editor->saveButton));
    // Has to be read before settle(), while the request is still running; afterwards the indicator
    // is gone.
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    settle();
    // Sent and kept as typed: leading blanks and emoji included.
    EXPECT_EQ(stored("nickName"), "  雨后 🌈");
    EXPECT_EQ(changeNotices, 1);
    EXPECT_EQ(latestToast(), "保存成功");
    EXPECT_FALSE(onTop(editor));
    EXPECT_EQ(logLines("rest/user/updateNickName").size(), 1u);
}

TEST_F(EditorTest, NicknameWithoutVisibleTextIsRefusedBeforeSending) {
    auto editor = push(kit::create<NickNameCon>());
    // Blanks and line breaks count as empty, and so does the literal text "(null)", although it
    // has visible characters.
    for (const char* text : {"", "   ", "(null)", "\n \n"}) {
        SCOPED_TRACE(text);
        editor->nickTextfiled->setText(text);
        editor->saveButtonClick();
        EXPECT_EQ(latestToast(), "昵称不能为空~~");
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
    // Checked once after the loop, so it covers all four texts.
    EXPECT_TRUE(logLines("rest/user/updateNickName").empty());
    EXPECT_EQ(stored("nickName"), "小雨");
}

TEST_F(EditorTest, RefusedNicknameKeepsTheTextAndTheStoredName) {
    auto editor = push(kit::create<NickNameCon>());
    const std::string huge(1000, 'x');
    editor->nickTextfiled->setText(huge);
    editor->saveButtonClick();
    // A second tap while the first change runs sends nothing more.
    editor->saveButtonClick();
    settle();
    EXPECT_EQ(latestToast(), "昵称过长");
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    // The full 1000 characters must still be there for the user to shorten, which is also why the
    // editor stays on top.
    EXPECT_EQ(editor->nickTextfiled->text(), huge);
    EXPECT_EQ(stored("nickName"), "小雨");
    EXPECT_EQ(changeNotices, 0);
    EXPECT_TRUE(onTop(editor));
    // A name over the server's limit is refused before it is sent.
    EXPECT_TRUE(logLines("rest/user/updateNickName").empty());
}

TEST_F(EditorTest, ServerErrorOrSlowServerLeavesNothingHalfWritten) {
    kit::testing::TestServer server;
    ASSERT_TRUE(server.start());
    // The body is not JSON and carries no message, so the toast expected below has to come from
    // the app itself.
    server.route("POST", "/pellak/rest/user/updateNickName",
                 kit::testing::ServerReply::text("oops", "text/html", 500));
    server.route("POST", "/pellak/rest/user/updateTel",
                 kit::testing::ServerReply::json(R"({"result":1})").withDelay(0.3));
    kit::Settings::override("RestServer", kit::Value(server.url("/pellak/")));

    auto nick = push(kit::create<NickNameCon>());
    nick->nickTextfiled->setText("新名字");
    nick->saveButtonClick();
    settle();
    EXPECT_EQ(latestToast(), "服务器错误");
    EXPECT_EQ(nick->nickTextfiled->text(), "新名字");
    EXPECT_EQ(stored("nickName"), "小雨");
    EXPECT_TRUE(onTop(nick));

    // A slow answer: the indicator stays up and nothing is stored until it arrives.
    auto tel = push(kit::create<UserTelPhoneCon>());
    tel->telTextfiled->setText("13900000009");
    tel->codeTextfiled->setText("123456");
    // All three fields need text here, since a blank one would be refused on the device and no
    // request would reach the slow route.
    tel->passwordTextfiled->setText(kStudentPassword);
    tel->saveButtonClick();
    // Runs the work that is ready without waiting out the 0.3 second delay, so the next two checks
    // see the state between request and answer.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    EXPECT_EQ(stored("tel"), kStudentPhone);
    settle();
    EXPECT_EQ(stored("tel"), "13900000009");
}

TEST_F(EditorTest, PhoneChecksRunInOrder) {
    auto editor = push(kit::create<UserTelPhoneCon>());
    struct Case {
        const char* tel;
        const char* code;
        const char* password;
        const char* toast;
    };
    // Each row fills in what the row before was refused for. The first row has all three fields
    // empty and still reports the phone, which shows that check comes first; the blanks in the
    // other two rows show that spaces do not count as a code or a password.
    const Case cases[] = {
        {"", "", "", "手机号不能为空~~"},
        {"13900000009", " ", "", "验证码为空"},
        {"13900000009", "123456", "  ", "密码为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        editor->telTextfiled->setText(c.tel);
        editor->codeTextfiled->setText(c.code);
        editor->passwordTextfiled->setText(c.password);
        editor->saveButtonClick();
        EXPECT_EQ(latestToast(), c.toast);
    }
    // The first check's message has gone: the same text shows anew.
    kit::testing::advance(kit::ToastCenter::defaultCenter().secondsUntilShown());
    // Asking for a code has a phone check of its own, separate from the one made on saving.
    editor->telTextfiled->setText("");
    editor->codeButtonClick();
    EXPECT_EQ(latestToast(), "手机号不能为空~~");
    EXPECT_TRUE(logLines("rest/user/").empty());
}

TEST_F(EditorTest, CodeCountdownRunsSixtySecondsAndRestartsOnASecondCode) {
    auto editor = push(kit::create<UserTelPhoneCon>());
    EXPECT_EQ(editor->codeButton->currentTitle(), "获取验证码");
    editor->telTextfiled->setText("13900000009");
    editor->codeButtonClick();
    // The timer is not there right after the click, so the test waits for it, up to 20 seconds.
    // From then on advance() moves the countdown, without real waiting.
    ASSERT_TRUE(kit::testing::runUntil([&] { return editor->timer != nullptr; }, 20));
    EXPECT_EQ(editor->codeButton->currentTitle(), "60");
    kit::testing::advance(1);
    EXPECT_EQ(editor->codeButton->currentTitle(), "59");
    EXPECT_FALSE(editor->codeButton->userInteractionEnabled);
    kit::testing::advance(30);
    // 60 less the 31 seconds advanced so far.
    EXPECT_EQ(editor->codeButton->currentTitle(), "29");

    // A second code (to another number: a phone gets one code a minute) restarts at 60 with one
    // timer.
    auto first = editor->timer;
    editor->telTextfiled->setText("13900000008");
    // The handler is called directly because the button ignores touches during the countdown; a
    // tap could not ask for the second code.
    editor->codeButtonClick();
    ASSERT_TRUE(kit::testing::runUntil([&] { return editor->timer != first; }, 20));
    // The old timer must be stopped when the new one starts. If both ran, each second would take
    // two off the title, and the 59 seconds below would not end at "1".
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(editor->codeButton->currentTitle(), "60");
    kit::testing::advance(59);
    EXPECT_EQ(editor->codeButton->currentTitle(), "1");
    kit::testing::advance(1);
    EXPECT_EQ(editor->codeButton->currentTitle(), "获取验证码");
    EXPECT_TRUE(editor->codeButton->userInteractionEnabled);
    EXPECT_FALSE(editor->timer);
    // The counter is back at its starting value, ready for another countdown.
    EXPECT_EQ(editor->times, 60);
}

TEST_F(EditorTest, PhoneChangeWithTheSentCodeStoresTheNewNumber) {
    auto editor = push(kit::create<UserTelPhoneCon>());
    editor->telTextfiled->setText("13900000009");
    editor->codeButtonClick();
    ASSERT_TRUE(kit::testing::runUntil([&] { return editor->timer != nullptr; }, 20));
    const std::string code = smsCode("13900000009", "UPDATE_TEL");
    // smsCode() returns an empty string when the log has no such message; stopping here keeps the
    // later steps from failing for that reason.
    ASSERT_EQ(code.size(), 6u);

    // A wrong password first: the server's text, nothing stored.
    editor->codeTextfiled->setText(code);
    editor->passwordTextfiled->setText("wrong!@#$%^&*()_+-=[]{};':\",./<>?");
    editor->saveButtonClick();
    settle();
    EXPECT_EQ(stored("tel"), kStudentPhone);
    EXPECT_EQ(changeNotices, 0);
    EXPECT_TRUE(onTop(editor));

    // Just the password is replaced. The same code is sent again, so the refused attempt must not
    // have used it up.
    editor->passwordTextfiled->setText(kStudentPassword);
    editor->saveButtonClick();
    settle();
    EXPECT_EQ(stored("tel"), "13900000009");
    // One notice over both attempts, so it belongs to the accepted one.
    EXPECT_EQ(changeNotices, 1);
    EXPECT_EQ(latestToast(), "保存成功");
    EXPECT_FALSE(onTop(editor));
    // The countdown outlives the screen and then lets it go.
    std::weak_ptr<UserTelPhoneCon> gone = editor;
    // Drops the test's own reference, so that gone shows whether anything else still holds the
    // screen. Sixty seconds are enough for whatever was left of the countdown.
    editor.reset();
    kit::testing::advance(60);
    EXPECT_TRUE(gone.expired());
}

TEST_F(EditorTest, PasswordChecksRunInOrder) {
    auto editor = push(kit::create<UserPasswordCon>());
    struct Case {
        const char* old;
        const char* fresh;
        const char* repeated;
        const char* toast;
    };
    // A new password of one space counts as empty. The last two rows give the same message for a
    // missing and for a differing repetition.
    const Case cases[] = {
        {"", "", "", "旧密码为空~~"},
        {"a", " ", "", "新密码为空~~"},
        {"a", "abc123", "", "密码不一致~~"},
        {"a", "abc123", "abc124", "密码不一致~~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        editor->oldPtextfiled->setText(c.old);
        editor->nowPtextfiled->setText(c.fresh);
        editor->rePtextfiled->setText(c.repeated);
        editor->saveButtobClick();
        EXPECT_EQ(latestToast(), c.toast);
    }
    EXPECT_TRUE(logLines("rest/user/updatePassword").empty());
}

TEST_F(EditorTest, PasswordChangeKeepsTheNewPasswordOnlyWhenAccepted) {
    auto editor = push(kit::create<UserPasswordCon>());
    // Characters such as &, +, % and = have a meaning of their own in form encoding, and the quote
    // has one in JSON, so a password sent without escaping would arrive changed.
    const std::string punctuation = "p@ss!#$%^&*()_+-=[]{}|;':\",./<>?`~";
    editor->oldPtextfiled->setText("not-the-password");
    editor->nowPtextfiled->setText(punctuation);
    editor->rePtextfiled->setText(punctuation);
    editor->saveButtobClick();
    settle();
    EXPECT_EQ(latestToast(), "保存失败");
    EXPECT_EQ(LoginSession::password(), kStudentPassword);
    EXPECT_TRUE(onTop(editor));

    // The new password and its repetition are left in their fields from the refused attempt, so
    // this save also relies on the refusal not clearing them.
    editor->oldPtextfiled->setText(kStudentPassword);
    editor->saveButtobClick();
    settle();
    EXPECT_EQ(LoginSession::password(), punctuation);
    // The password is read back through LoginSession; it must not lie as text in the user
    // defaults.
    EXPECT_FALSE(defaults().objectForKey("password").isText());
    EXPECT_FALSE(onTop(editor));
    // The server takes the new password at the next login.
    signIn(kStudentPhone, punctuation.c_str());
    EXPECT_EQ(stored("userIdNumber"), "1");
}

} // namespace
} // namespace pellak::testing
