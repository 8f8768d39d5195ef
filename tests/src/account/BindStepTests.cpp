// The academic-account binding step: the captcha row by school, the captcha picture and its
// renewal, the checks in their order with their focus, and the move on once they pass.

#include "LoginFixture.h"

#include "account/RegisterTwoCon.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "support/Helpers.h"
#include "support/ServedReplies.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// Runs the account binding step against a scripted server, once per kind of school: two ids that
// need no captcha and one that does. The school id in the user defaults decides which form
// appears, so showStep stores it before it builds the screen. For the captcha the server gives a
// JSON reply whose url leads to a picture, and the tests follow that chain through the button's
// image, title and enabled state. The last test leaves the captcha unloaded and checks only the
// input rules, reading the toast and the focused field after each tap.
constexpr const char* kCaptcha = "/records/pellak/rest/user/getValidCode";

class BindStep : public ScriptedScreens {
protected:
    // The school is written before the controller is created, so the screen finds this value
    // whenever it reads it. The settle call lets the opening requests end before a test looks at
    // the form.
    std::shared_ptr<RegisterTwoCon> showStep(const char* school) {
        defaults().setObject(kit::Value(school), "userSchoolId");
        auto step = showInStack(kit::create<RegisterTwoCon>());
        settle(*step);
        return step;
    }
    // Two answers are needed, because the JSON reply only names the picture's address and the
    // picture is fetched separately. The address comes from the running server, so the reply is
    // put together here and cannot be a fixed text.
    void scriptCaptcha() {
        server.route("GET", "/captcha.png",
                     ServerReply::text(kit::testing::pngBytes(kit::Color::redColor()), "image/png"));
        const std::string reply = R"({"result":1,"obj":{"url":")" + server.url("/captcha.png") +
                                  R"(","state":"s1","eventNotification":"e1"}})";
        kit::testing::served::expectServedShape("/pellak/rest/user/getValidCode?schoolId=10", reply);
        script(kCaptcha, reply);
    }
};

TEST_F(BindStep, SchoolsOneAndFourAskNoCaptcha) {
    for (const char* school : {"1", "4"}) {
        auto step = showStep(school);
        EXPECT_EQ(step->title(), "绑定教务系统账号");
        EXPECT_FALSE(step->showsCaptcha());
        EXPECT_FALSE(step->codeButton->superview());
        EXPECT_EQ(step->nextButton->frame().minY(), 190 - 38);
        // Fifteen is the longest account accepted; the sixteen-character ones are refused in
        // ChecksInOrderWithTheirFocus.
        step->accountTextField->setText("123456789012345"); // 15 characters pass
        step->passwordTextField->setText("p");
        ASSERT_TRUE(kit::testing::tap(step->nextButton));
        kit::testing::advance(2);
        EXPECT_TRUE(toasts().empty());
        EXPECT_EQ(step->navigationController()->topViewController()->className(), "RegisterFourCon");
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
    // Checked after the loop, so it covers both schools and their move to the next screen.
    EXPECT_TRUE(sent(kCaptcha).empty());
}

TEST_F(BindStep, TheCaptchaPictureAndItsRenewal) {
    scriptCaptcha();
    auto step = showStep("10");
    // The wait is for the image itself, since it arrives by a second request after the JSON reply.
    ASSERT_TRUE(waitFor([&] { return step->codeButton->imageForState(kit::ControlStateNormal) != nullptr; }));
    EXPECT_TRUE(step->codeButton->isEnabled());
    EXPECT_EQ(step->state, "s1");
    EXPECT_EQ(step->eventNotification, "e1");
    EXPECT_FALSE(step->codeButton->currentTitle());

    // A failing renewal offers another try. The reply waits a little, so that the tap's own turn
    // cannot already have ended the renewal before the button's waiting state is looked at.
    script(kCaptcha, ServerReply::json("{}", 500).withDelay(0.5));
    ASSERT_TRUE(kit::testing::tap(step->codeButton));
    // These two checks must come right after the tap and before settle, while the delayed reply is
    // still on its way.
    EXPECT_FALSE(step->codeButton->isEnabled());
    EXPECT_EQ(step->codeButton->currentTitle(), "获取验证码中...");
    settle(*step);
    EXPECT_TRUE(step->codeButton->isEnabled());
    EXPECT_EQ(step->codeButton->currentTitle(), "重新获取验证码");
    // One request came from opening the screen and one from the renewal; the failed one counts
    // too.
    EXPECT_EQ(sent(kCaptcha).size(), 2u);
    EXPECT_EQ(sent(kCaptcha)[0].param("schoolId"), "10");
}

TEST_F(BindStep, ChecksInOrderWithTheirFocus) {
    // The refused captcha leaves the button without a picture. The checks look at what was typed
    // in the fields, so they can still be tested.
    script(kCaptcha, R"({"result":0,"msg":"x"})");
    auto step = showStep("10");
    struct Case {
        const char* account;
        const char* password;
        const char* captcha;
        const char* toast;
        // A pointer to member lets each row name the field that must receive the focus; it is
        // applied to the current step inside the loop.
        std::shared_ptr<kit::TextField> RegisterTwoCon::*focus;
    };
    // Each row breaks one rule and fills the other fields properly, so the toast tells which check
    // stopped the step. The Chinese account is eight pairs long, which makes 16 characters, one
    // over the limit.
    const Case cases[] = {
        {"", "p", "c", "教务系统账号不能为空", &RegisterTwoCon::accountTextField},
        {"1234567890123456", "p", "c", "教务系统账号不能超过15位", &RegisterTwoCon::accountTextField},
        {"学号学号学号学号学号学号学号学号", "p", "c", "教务系统账号不能超过15位",
         &RegisterTwoCon::accountTextField},
        {"2020", "", "c", "教务系统密码不能为空", &RegisterTwoCon::passwordTextField},
        {"2020", "p", "", "验证码不能为空", &RegisterTwoCon::codeTextField},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Without the reset the toasts of earlier rows would still be counted, and the comparison
        // below expects exactly one.
        kit::ToastCenter::resetDefaultCenter();
        step->accountTextField->setText(c.account);
        step->passwordTextField->setText(c.password);
        step->codeTextField->setText(c.captcha);
        ASSERT_TRUE(kit::testing::tap(step->nextButton));
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_TRUE(((*step).*(c.focus))->isFirstResponder());
        // Still a single screen in the stack, so a refused input pushed nothing.
        EXPECT_EQ(step->navigationController()->viewControllers().size(), 1u);
    }
}

} // namespace
} // namespace pellak::testing
