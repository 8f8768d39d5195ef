// Registration: the phone and SMS code step (the 60-second code button on the manual clock, fast
// registration, the checks in their order with their focus, server refusals and failures) and
// the profile step (its checks, the confirmation, the head picture upload and the account made on
// the stand-in, the later button).

#include "LoginFixture.h"

#include "account/PickData.h"
#include "account/RegisterFirstCon.h"
#include "account/RegisterThreeCon.h"
#include "kit/foundation/Timer.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "support/ServedReplies.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// The number that the tests here register as new. The refusal of an existing account uses
// 13800000001 instead.
constexpr const char* kNewPhone = "13912345678";

template <class Base> class RegisterFixture : public Base {
protected:
    // School 10 is the starting point because its first step asks for an SMS code. A test about
    // another school calls useSchool again before it creates its screen.
    void SetUp() override {
        Base::SetUp();
        useSchool("10", "青澜大学");
    }
    // The registration screens take the school from these two defaults, so a change has to come
    // before the screen is created; writing them later would test the earlier school.
    static void useSchool(const char* id, const char* name) {
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(kit::Value(id), "userSchoolId");
        defaults.setObject(kit::Value(name), "userSchoolName");
    }
    // The screen is placed in a navigation stack, which topOfStack needs later to tell whether the
    // next step was pushed.
    std::shared_ptr<RegisterFirstCon> showFirst() {
        auto first = this->showInStack(kit::create<RegisterFirstCon>());
        this->settle(*first);
        return first;
    }
    // All four fields are set on every call, so nothing of an earlier table row stays behind. The
    // school field is not touched.
    static void fill(const std::shared_ptr<RegisterFirstCon>& first, const std::string& phone,
                     const std::string& code, const std::string& password, const std::string& again) {
        first->telTextField->setText(phone);
        first->codeTextField->setText(code);
        first->passwordTextField->setText(password);
        first->rePasswordTextField->setText(again);
    }
    // Opens the second step directly. The three values that the first step would hand over are set
    // before the screen is shown, and the punctuation in the password lets the sign-in test see it
    // arrive unaltered.
    std::shared_ptr<RegisterThreeCon> showProfile(const std::string& phone, const std::string& code) {
        auto profile = kit::create<RegisterThreeCon>();
        profile->userPhone = phone;
        profile->smsCode = code;
        profile->password = "abc!@#123";
        return this->showInStack(profile);
    }
    // Fills the profile as a person would: nickname, sex, a picture.
    static void complete(const std::shared_ptr<RegisterThreeCon>& profile, const std::string& nick) {
        profile->nickTextField->setText(nick);
        // A failing ASSERT leaves only this helper, not the test that called it, and it compiles
        // only while the helper returns void.
        ASSERT_TRUE(kit::testing::tap(profile->femaleButton));
        // Delivers the picture through the picker's callback, so no picker has to be opened;
        // hasAvatar is true afterwards.
        profile->didPickImage(kit::Image::imageWithColor(kit::Color::redColor(), {400, 300}));
    }
    // As long as nothing was pushed, the result is the screen itself. The screen must be inside a
    // navigation controller, since that pointer is used without a check.
    static std::shared_ptr<kit::ViewController>
    topOfStack(const std::shared_ptr<kit::ViewController>& screen) {
        return screen->navigationController()->topViewController();
    }
};

using RegisterOnStandIn = RegisterFixture<StandInScreens>;
// Here each test scripts the replies it needs, which makes refusals, broken answers and delays
// possible, and it can look at what was sent.
class RegisterOnScript : public RegisterFixture<ScriptedScreens> {
protected:
    void SetUp() override {
        RegisterFixture<ScriptedScreens>::SetUp();
        // Scripted before any screen exists, so that a request made while the first step is being
        // shown already finds its answer.
        script("config/fastregister", kit::testing::served::kFastRegister);
    }
};

TEST_F(RegisterOnStandIn, TheCodeButtonCountsDownSixtySeconds) {
    auto first = showFirst();
    EXPECT_EQ(first->schoolTextfiled->text(), "青澜大学");
    EXPECT_FALSE(first->isFasterRegister);
    EXPECT_FALSE(first->codeButton->isHidden());
    first->telTextField->setText(kNewPhone);
    ASSERT_TRUE(kit::testing::tap(first->codeButton));
    // The timer is set only after the server has accepted the request; a refusal leaves it null.
    // That makes it the signal that the reply has arrived, and the toast and the HUD can be
    // checked after it.
    ASSERT_TRUE(waitFor([&] { return first->myTimer != nullptr; }));
    EXPECT_EQ(kit::testing::lastToast(), "短信已发送，请注意查看");
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_TRUE(standIn.smsCode(kNewPhone).has_value());

    // The title is 60 minus the seconds gone: 59 after one second, and 1 after 1 + 58 = 59
    // seconds. The sixtieth tick shows no 0 but restores the title, enables the button and drops
    // the timer.
    kit::testing::advance(1);
    EXPECT_EQ(first->codeButton->currentTitle(), "59");
    EXPECT_FALSE(first->codeButton->isEnabled());
    kit::testing::advance(58);
    EXPECT_EQ(first->codeButton->currentTitle(), "1");
    kit::testing::advance(1);
    EXPECT_EQ(first->codeButton->currentTitle(), "重新获取验证码");
    EXPECT_TRUE(first->codeButton->isEnabled());
    EXPECT_FALSE(first->myTimer);
    // The counter is back at its start value, so the next countdown begins at 60 and not where
    // this one ended.
    EXPECT_EQ(first->times, 60);

    // A second code while a countdown runs (to another number: a phone gets one code a minute)
    // starts it again at 60, with one timer only.
    ASSERT_TRUE(kit::testing::tap(first->codeButton));
    // myTimer was null after the first countdown, so a non-null value is enough here. The wait
    // further down has to compare with the old pointer, because a timer is still set at that
    // moment.
    ASSERT_TRUE(waitFor([&] { return first->myTimer != nullptr; }));
    kit::testing::advance(10);
    const auto running = first->myTimer;
    first->telTextField->setText("13912345679");
    // The button is disabled during the countdown, so the action is called directly instead of
    // through a tap.
    first->codeButtonAction();
    ASSERT_TRUE(waitFor([&] { return first->myTimer != running; }));
    // The old timer must be invalidated and not merely replaced: a run loop timer goes on firing
    // after its pointer is overwritten, and two of them would take two steps a second.
    EXPECT_FALSE(running->isValid());
    // Ten seconds of the first countdown had gone, so without the restart the title would now be
    // 60 - 11 = 49.
    kit::testing::advance(1);
    EXPECT_EQ(first->codeButton->currentTitle(), "59");
    // 1 + 59 = 60 seconds after the restart the button is back, at the same point as in a first
    // countdown.
    kit::testing::advance(59);
    EXPECT_EQ(first->codeButton->currentTitle(), "重新获取验证码");
    EXPECT_FALSE(first->myTimer);
}

TEST_F(RegisterOnStandIn, TheTimerKeepsTheScreenUntilTheCountdownEnds) {
    std::weak_ptr<RegisterFirstCon> weak;
    {
        // The inner block ends the test's own strong reference. With it alive, the weak pointer
        // could not expire, whatever the timer did.
        auto first = showFirst();
        weak = first;
        first->telTextField->setText(kNewPhone);
        first->codeButtonAction();
        ASSERT_TRUE(waitFor([&] { return first->myTimer != nullptr; }));
        // Takes the screen out of the window, so from here the running timer is what keeps it
        // alive.
        window->setRootViewController(nullptr);
    }
    // Half of the 60 seconds: the countdown still runs and the screen must exist. The second half
    // ends the countdown and with it the timer's hold.
    kit::testing::advance(30);
    ASSERT_FALSE(weak.expired());
    kit::testing::advance(30);
    // Work still queued may hold a last reference to the screen, so the queue is emptied before
    // the weak pointer is checked.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RegisterOnStandIn, AWrongCodeIsRefusedAndTheRightOneLeadsOn) {
    auto first = showFirst();
    first->telTextField->setText(kNewPhone);
    first->codeButtonAction();
    ASSERT_TRUE(waitFor([&] { return first->myTimer != nullptr; }));
    const std::string code = standIn.smsCode(kNewPhone).value_or("");
    ASSERT_FALSE(code.empty());

    // The wrong code has to differ from the one issued, whatever that is: "000000" normally, and
    // "111111" if "000000" happens to be the real code.
    fill(first, kNewPhone, code == "000000" ? "111111" : "000000", "secret1", "secret1");
    ASSERT_TRUE(kit::testing::tap(first->nextButton));
    ASSERT_TRUE(waitFor([&] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(lastToast(), "验证码错误或已过期");
    // The refusal leaves the first step on top with the passwords still filled in, so only the
    // code has to be typed again, as the next lines do.
    EXPECT_EQ(topOfStack(first), first);
    EXPECT_EQ(first->passwordTextField->text(), "secret1");

    first->codeTextField->setText(code);
    ASSERT_TRUE(kit::testing::tap(first->nextButton));
    ASSERT_TRUE(waitFor([&] { return topOfStack(first) != first; }));
    kit::testing::advance(1);
    auto profile = std::dynamic_pointer_cast<RegisterThreeCon>(topOfStack(first));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userPhone, kNewPhone);
    EXPECT_EQ(profile->smsCode, code);
    EXPECT_EQ(profile->password, "secret1");
    // The countdown started above holds the first screen until it ends, so it is run out here and
    // the screen can go before the next test.
    kit::testing::advance(60);
}

TEST_F(RegisterOnStandIn, FastRegistrationSkipsTheCode) {
    // School 11 registers without a code, school 10 does not. The defaults are changed before
    // showFirst because the screen decides its form from them.
    useSchool("11", "东湖理工学院");
    auto first = showFirst();
    EXPECT_TRUE(first->isFasterRegister);
    EXPECT_TRUE(first->codeButton->isHidden());
    EXPECT_TRUE(first->codeTextField->isHidden());
    // With both distances at zero the hidden code row takes up no height, and the password field
    // moves up to one point below the phone field.
    EXPECT_EQ(first->codeCnstraint, 0);
    EXPECT_EQ(first->mimaTopConstat, 0);
    EXPECT_EQ(first->passwordTextField->frame().minY(), first->telTextField->frame().maxY() + 1);

    // The empty code would be refused for school 10; here it passes and is handed on to the
    // profile as an empty string.
    fill(first, kNewPhone, "", "123456", "123456");
    ASSERT_TRUE(kit::testing::tap(first->nextButton));
    kit::testing::advance(1);
    auto profile = std::dynamic_pointer_cast<RegisterThreeCon>(topOfStack(first));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->smsCode, "");
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

TEST_F(RegisterOnStandIn, TheProfileMakesTheAccountAndSignsIn) {
    // The profile below carries no SMS code, which goes with this school's registration without
    // one.
    useSchool("11", "东湖理工学院");
    auto profile = showProfile(kNewPhone, "");
    EXPECT_EQ(profile->professionField->text(), "大学生");
    // Identity 2 is the student, the choice a new form starts with. It sits in row 1 of the
    // picker, and the teacher in row 0 is sent as 1.
    EXPECT_EQ(profile->selextIdentity, 2);
    // The emoji takes four bytes in UTF-8 and lies outside the basic plane, so the nickname
    // compared at the end shows that such characters survive the way to the server and back.
    complete(profile, "小明😀");
    // The teacher's identity, chosen in the picker.
    profile->pickViewSelected(kit::IndexPath(0, 0), profile->profArray[0]);
    EXPECT_EQ(profile->professionField->text(), "教师");

    ASSERT_TRUE(kit::testing::tap(profile->doneButton));
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageLabel->text(), "您选择的身份是[教师]\n注册之后将不能修改，确定注册?");
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(alert, "确定")));
    // The upload, the registration and the sign-in run one after another without blocking. The
    // change of the root screen comes at their end, so it is what the test waits for.
    ASSERT_TRUE(waitFor([] { return rootScreenName() == "MainTabViewController"; }));
    kit::testing::runUntilIdle();

    EXPECT_TRUE(LoginSession::isSignedIn());
    EXPECT_EQ(defaults().stringForKey("tel"), kNewPhone);
    EXPECT_EQ(defaults().objectForKey("nickName").textOr(), "小明😀");
    EXPECT_EQ(LoginSession::password(), "abc!@#123");
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    // An address under the image server shows that the picture went to the store first and that
    // its resulting address became part of the account.
    const std::string head = defaults().objectForKey("headImg").textOr();
    EXPECT_TRUE(head.starts_with(kit::Settings::shared().text("ImageServer"))) << head;
    // Both strings stay empty if no registration was sent, so the comparisons after the loop also
    // prove that the request was made. With several requests the last one would count.
    std::string identity, sex;
    for (const auto& request : standIn.requests()) {
        if (request.route == "user/identification/regist") {
            identity = request.field("identity");
            sex = request.field("sex");
        }
    }
    // The values follow from the choices above: the teacher in row 0 gives identity 1, and the
    // female button gives sex 2.
    EXPECT_EQ(identity, "1");
    EXPECT_EQ(sex, "2");
}

TEST_F(RegisterOnStandIn, AnAccountThatExistsIsRefusedAndTheFormStays) {
    useSchool("11", "东湖理工学院");
    auto profile = showProfile("13800000001", "");
    complete(profile, "重复");
    // Starts the upload and registration directly, without the form checks and the confirmation
    // alert, which other tests cover.
    profile->dealRegisterRequest();
    ASSERT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(lastToast(), "该手机号已注册，请直接登录");
    EXPECT_FALSE(LoginSession::isSignedIn());
    EXPECT_EQ(profile->nickTextField->text(), "重复");
    // The picture and the nickname stay in the form after the refusal, so another attempt does not
    // start from an empty one.
    EXPECT_TRUE(profile->hasAvatar);
    EXPECT_EQ(rootScreenName(), "RegisterThreeCon");
}

TEST_F(RegisterOnScript, TheFirstStepChecksInOrderWithTheirFocus) {
    auto first = showFirst();
    // One row is one press of the next button: the four inputs, the single message expected and
    // the field that should then have the focus.
    struct Case {
        const char* phone;
        const char* code;
        const char* password;
        const char* again;
        const char* toast;
        const char* focus; // "phone", "code", "password", "again" or ""
    };
    // A phone of blanks counts as empty. 5 and 17 characters miss the range of 6 to 16. The five
    // Chinese characters are 15 bytes, which would pass if bytes were counted. A badly formed
    // phone moves the focus to no field.
    const Case cases[] = {
        {"", "", "", "", "手机号码不能为空！", "phone"},
        {" \t", "1234", "123456", "123456", "手机号码不能为空！", "phone"},
        {"13912345678", "", "123456", "123456", "手机验证码不能为空", "code"},
        {"13912345678", "1234", "", "", "密码不能为空", "password"},
        {"13912345678", "1234", "123456", "", "重复密码不能为空", "password"},
        {"13912345678", "1234", "123456", "1234567", "密码和重复密码不匹配", "again"},
        {"13912345678", "1234", "12345", "12345", "密码必须是6-16位", "password"},
        {"13912345678", "1234", "12345678901234567", "12345678901234567", "密码必须是6-16位", "password"},
        {"13912345678", "1234", "密码密码密", "密码密码密", "密码必须是6-16位", "password"},
        {"139 1234 5678", "1234", "123456", "123456", "请输入正确的手机号", ""},
        {"1391234567x", "1234", "!@#$%^&*()", "!@#$%^&*()", "请输入正确的手机号", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast + std::string(" ") + c.phone);
        // The history is cleared so that toasts() holds this row's messages only. One exact entry
        // then also shows that the checks stop at the first failure.
        kit::ToastCenter::resetDefaultCenter();
        // Takes away the focus left by the row before. Otherwise a row expecting the same field
        // would pass without any change of focus, and the last rows, which expect none, would
        // fail.
        window->endEditing(true);
        fill(first, c.phone, c.code, c.password, c.again);
        ASSERT_TRUE(kit::testing::tap(first->nextButton));
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        const std::map<std::string, std::shared_ptr<kit::TextField>> fields = {
            {"phone", first->telTextField},
            {"code", first->codeTextField},
            {"password", first->passwordTextField},
            {"again", first->rePasswordTextField}};
        for (const auto& [name, field] : fields) {
            // All four fields are compared, so a second field with focus would be noticed as well.
            // An empty focus matches no name and therefore expects every field to be without it.
            EXPECT_EQ(field->isFirstResponder(), name == c.focus) << name;
        }
        EXPECT_EQ(first->passwordTextField->text(), c.password);
    }
    // None of the rows may have reached the server; each was stopped inside the form.
    EXPECT_TRUE(sent("/pellak/rest/user/validSmsCode").empty());

    // 6 and 16 characters pass, counted as characters, not bytes.
    for (const char* password : {"123456", "1234567890123456", "密码密码密码"}) {
        kit::ToastCenter::resetDefaultCenter();
        // The scripted refusal serves as the marker: its message can appear only if the password
        // passed the form. Six Chinese characters are 18 bytes, which a count of bytes would turn
        // away.
        script("/pellak/rest/user/validSmsCode", R"({"result":0,"msg":"验证码错误"})");
        fill(first, "13912345678", "1234", password, password);
        ASSERT_TRUE(kit::testing::tap(first->nextButton));
        ASSERT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
        kit::testing::runUntilIdle();
        EXPECT_EQ(toasts(), std::vector<std::string>{"验证码错误"}) << password;
    }
}

TEST_F(RegisterOnScript, CodeRequestChecksAndFailures) {
    auto first = showFirst();
    // No school: refused before anything else.
    first->schoolTextfiled->setText("");
    ASSERT_TRUE(kit::testing::tap(first->codeButton));
    EXPECT_EQ(lastToast(), "学校不能为空！");
    first->schoolTextfiled->setText("青澜大学");
    ASSERT_TRUE(kit::testing::tap(first->codeButton));
    EXPECT_EQ(lastToast(), "手机号码不能为空！");
    // The last digit is a full-width 8, so the number has eleven characters but only ten ASCII
    // digits and is refused.
    first->telTextField->setText("1391234567８");
    ASSERT_TRUE(kit::testing::tap(first->codeButton));
    EXPECT_EQ(lastToast(), "请输入正确的手机号");
    EXPECT_TRUE(sent("/pellak/rest/user/sendSmsShortCode").empty());

    // A server that fails, slowly or at once: the message, no countdown, the input kept.
    for (auto reply :
         {ServerReply::json("{}", 500), ServerReply::text("<html>", "text/html", 502).withDelay(0.3),
          ServerReply::json(R"({"result":0,"msg":"发送过于频繁"})")}) {
        kit::ToastCenter::resetDefaultCenter();
        script("/pellak/rest/user/sendSmsShortCode", reply);
        first->telTextField->setText(kNewPhone);
        ASSERT_TRUE(kit::testing::tap(first->codeButton));
        // Covers the delayed reply too: the HUD stays up for the 0.3 seconds, and only then are
        // the message and the timer looked at.
        ASSERT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
        kit::testing::runUntilIdle();
        ASSERT_FALSE(toasts().empty());
        EXPECT_NE(toasts().back(), "短信已发送，请注意查看");
        EXPECT_FALSE(first->myTimer);
        // The button must stay usable after a failure; the next round of the loop presses it
        // again.
        EXPECT_TRUE(first->codeButton->isEnabled());
        EXPECT_EQ(first->telTextField->text(), kNewPhone);
    }
    // Three replies and three requests: a failed request is not repeated by the app itself.
    EXPECT_EQ(sent("/pellak/rest/user/sendSmsShortCode").size(), 3u);
    EXPECT_EQ(sent("/pellak/rest/user/sendSmsShortCode")[0].param("smsType"), "REGIST");
}

TEST_F(RegisterOnScript, TheProfileChecksAndTheConfirmation) {
    auto profile = showProfile(kNewPhone, "1234");
    // A step makes one change to the form and names the message that the next press must give.
    struct Step {
        std::function<void()> change;
        const char* toast;
    };
    // The steps build on each other and must stay in this order. Each change satisfies the check
    // that stopped the step before, or trips the next one: 1000 letters are too long, 60 are
    // accepted, and the form then asks for the sex.
    const Step steps[] = {
        {[] {}, "昵称不能为空"},
        // Longer than the server takes: refused before anything goes up.
        {[&] { profile->nickTextField->setText(std::string(1000, 'n')); }, "昵称过长"},
        {[&] { profile->nickTextField->setText(std::string(60, 'n')); }, "请选择你的性别"},
        {[&] { ASSERT_TRUE(kit::testing::tap(profile->maleCheckButton)); }, "请设置你的头像"},
    };
    for (const auto& step : steps) {
        kit::ToastCenter::resetDefaultCenter();
        step.change();
        ASSERT_TRUE(kit::testing::tap(profile->doneButton));
        EXPECT_EQ(toasts(), std::vector<std::string>{step.toast});
        // The confirmation may appear only when all checks have passed, so no step in this table
        // may bring it up.
        EXPECT_FALSE(shownMessageAlert());
    }
    EXPECT_EQ(profile->selextSex, 1);

    // "修改" reopens the identity picker on the current choice; nothing is sent.
    profile->didPickImage(kit::Image::imageWithColor(kit::Color::blueColor(), {100, 100}));
    ASSERT_TRUE(kit::testing::tap(profile->doneButton));
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(alert, "修改")));
    kit::testing::advance(1);
    auto picker = CustomPickView::current();
    ASSERT_TRUE(picker);
    // Row 1 is the student, the identity that was never changed in this test, so the picker opens
    // on it and not on its first row.
    EXPECT_EQ(picker->currentSelectIndex, kit::IndexPath(0, 1));
    EXPECT_TRUE(sent("user/identification/regist").empty());
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

TEST_F(RegisterOnScript, AFailedUploadSendsNoRegistration) {
    // Sends the upload to the test's own server; the override has to be in place before the upload
    // starts.
    kit::Settings::override("UploadServer", kit::Value(server.url("/upload/")));
    script("user/identification/getqiniutoken", kit::testing::served::kUploadToken);
    // The token is granted and the store then fails with 500, so the failure comes from the upload
    // itself and not from a refused token.
    script("/upload/", ServerReply::json(R"({"error":"broken"})", 500));
    auto profile = showProfile(kNewPhone, "1234");
    complete(profile, "小红");
    profile->dealRegisterRequest();
    ASSERT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(lastToast(), "上传失败,请重新上传！");
    // The registration waits for the picture's address, so a failed upload must end the chain
    // before the account is requested.
    EXPECT_TRUE(sent("user/identification/regist").empty());
    EXPECT_FALSE(LoginSession::isSignedIn());
    EXPECT_EQ(profile->nickTextField->text(), "小红");
}

TEST_F(RegisterOnScript, SchoolTwentyThreeAsksForTheNameAndLaterSkipsTheAccount) {
    useSchool("23", "某大学");
    auto profile = showProfile(kNewPhone, "");
    kit::testing::advance(1);
    EXPECT_EQ(profile->nickLabel->text(), "姓名");
    EXPECT_TRUE(profile->schoolBack->isHidden());
    // The later button goes straight to the main screen. The form is still empty at this point, so
    // none of the profile checks stand in its way.
    ASSERT_TRUE(kit::testing::tap(profile->afterDone));
    EXPECT_EQ(rootScreenName(), "MainTabViewController");
    EXPECT_FALSE(LoginSession::isSignedIn());
    EXPECT_TRUE(sent("user/identification/regist").empty());
}

} // namespace
} // namespace pellak::testing
