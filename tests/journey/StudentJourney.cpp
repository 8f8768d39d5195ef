// The seeded student (13800000001, xuesheng123) on a new device, through the screens only: the
// guide pages, the forgotten-password page and back, the login, every tab and home tile, every
// row of the user centre and of the profile, a countdown added, the nickname changed, a pay
// password set and then used to change it, every settings row with its pages, and logging out.

#include "Steps.h"

#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::tapField;
using kit::testing::topTitle;
using kit::testing::type;

class StudentJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "student";
    }
    // A pay password set, then used to change it; ends on the profile.
    void payPassword();
    // Every settings row, then logging out.
    void settings();
};

TEST_F(StudentJourney, EverythingTheBuiltAppOffers) {
    launch();
    skipGuide();
    pass("login-screen");
    EXPECT_TRUE(linesOf(standInLog(), "user/identification/login").empty());

    // The forgotten-password page opens over the login screen, with a way back.
    ASSERT_TRUE(tapOn("忘记密码?"));
    EXPECT_TRUE(backArrowDrawn()) << describeScreen();
    pass("forgotten-password");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("欢迎登录")) << describeScreen();

    logIn("13800000001", "xuesheng123");
    const auto logins = linesOf(standInLog(), "user/identification/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].find("error=0"), std::string::npos) << logins[0];
    EXPECT_FALSE(linesOf(standInLog(), "config/advert").empty());
    // The home header: the date, the teaching week, the countdown nearest.
    EXPECT_TRUE(isDrawn("放假中")) << describeScreen();
    EXPECT_TRUE(isDrawn("离英语四级还有372天")) << describeScreen();
    // Every tile's picture came from the picture server.
    for (const char* icon :
         {"notice", "timetable", "score", "org", "market", "lost", "countdown", "contacts"}) {
        const auto served = linesOf(standInLog(), "/seed/icon_" + std::string(icon) + "@2x.png");
        ASSERT_FALSE(served.empty()) << icon;
        EXPECT_NE(served.front().find("-> 200"), std::string::npos) << served.front();
    }
    pass("home");

    walkTabs();
    walkTiles(homeTiles());

    // The user centre: the wallet's cash, and each row's page.
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    for (const char* shown : {"小雨", "林小雨", "已认证", "86.50", "全校活跃排名:第128名"}) {
        EXPECT_TRUE(isDrawn(shown)) << shown << ": " << describeScreen();
    }
    pass("user-centre");
    openAndComeBack("钱包", "wallet-page");
    openAndComeBack("订单", "orders-page");
    openAndComeBack("全校活跃排名:第128名", "rank-page");
    openAndComeBack("黑名单", "blacklist");
    ASSERT_TRUE(tapOn("我的圈子"));
    EXPECT_TRUE(waitDrawn("我的收藏")) << describeScreen();
    pass("my-circles");
    ASSERT_TRUE(goBack());

    // A countdown added from the user centre's list.
    ASSERT_TRUE(tapOn("倒计时"));
    EXPECT_EQ(topTitle(), "倒计时");
    EXPECT_TRUE(isDrawn("高数期末")) << describeScreen();
    pass("countdowns");
    ASSERT_TRUE(kit::testing::tapImage("userTime_add"));
    settle();
    EXPECT_EQ(topTitle(), "新增倒计时");
    ASSERT_TRUE(tapField("最多10个字"));
    ASSERT_TRUE(type("毕业答辩"));
    pass("new-countdown");
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("毕业答辩")) << describeScreen();
    EXPECT_EQ(topTitle(), "倒计时");
    pass("countdowns-after");
    EXPECT_TRUE(received("course/remind/YWRk", "content", "毕业答辩"));
    EXPECT_EQ(requestCount("course/remind/YWRk"), 1u);
    // ... and deleted again from the actions its row shows when swiped.
    auto kept = [&] {
        for (const auto& row : standIn.rowsOf("reminders")) {
            if (row.find("毕业答辩") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(kept());
    ASSERT_TRUE(kit::testing::swipeText("毕业答辩", kit::testing::SwipeDirection::Left));
    settle();
    pass("countdown-actions");
    ASSERT_TRUE(tapOn("删除"));
    ASSERT_TRUE(waitFor([] { return !isDrawn("毕业答辩"); })) << describeScreen();
    EXPECT_EQ(requestCount("course/remind/ZGVsZXRl"), 1u);
    EXPECT_FALSE(kept());
    EXPECT_TRUE(isDrawn("高数期末")) << describeScreen();
    ASSERT_TRUE(goBack());

    // The profile, from the picture above the nickname.
    ASSERT_TRUE(kit::testing::tapNear("小雨", 0, -40));
    settle();
    ASSERT_EQ(topTitle(), "个人资料") << describeScreen();
    for (const char* row : {"头像", "昵称", "性别", "更换手机", "修改密码", "支付密码管理", "身份认证"}) {
        EXPECT_TRUE(isDrawn(row)) << row << ": " << describeScreen();
    }
    pass("profile");

    // The nickname changed; the profile and the server have it.
    ASSERT_TRUE(tapOn("昵称"));
    EXPECT_EQ(topTitle(), "昵称");
    ASSERT_TRUE(tapField("小雨"));
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Backspace, 2));
    ASSERT_TRUE(type("雨后彩虹"));
    pass("nickname-editor");
    ASSERT_TRUE(tapOn("保存"));
    ASSERT_EQ(topTitle(), "个人资料") << describeScreen();
    EXPECT_TRUE(isDrawn("雨后彩虹")) << describeScreen();
    pass("profile-renamed");
    EXPECT_TRUE(received("rest/user/updateNickName", "nickName", "雨后彩虹"));
    EXPECT_EQ(requestCount("rest/user/updateNickName"), 1u);

    // The phone and password screens open and go back unchanged.
    for (const char* row : {"更换手机", "修改密码"}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(tapOn(row));
        EXPECT_EQ(topTitle(), row);
        pass(std::string("profile-") + row);
        ASSERT_TRUE(goBack());
        EXPECT_EQ(topTitle(), "个人资料");
    }
    // The certification page of an authenticated student, and back.
    ASSERT_TRUE(tapOn("身份认证"));
    EXPECT_TRUE(backArrowDrawn()) << describeScreen();
    pass("certification-page");
    ASSERT_TRUE(goBack());
    ASSERT_EQ(topTitle(), "个人资料") << describeScreen();

    // A pay password set: the login password, then six digits twice on the pad.
    ASSERT_TRUE(tapOn("支付密码管理"));
    ASSERT_TRUE(waitDrawn("设置支付密码")) << describeScreen();
    pass("pay-password-list");
    ASSERT_TRUE(tapOn("设置支付密码"));
    ASSERT_TRUE(tapField("请输入登录密码"));
    ASSERT_TRUE(type("xuesheng123"));
    pass("pay-password-login");
    ASSERT_TRUE(tapOn("下一步"));
    payPassword();
    ASSERT_TRUE(goBack());
    settings();
}

// The password changed from the profile goes to the server once; after logging out, the new
// password signs her in.
TEST_F(StudentJourney, TheChangedPasswordIsTheOneThatSignsHerIn) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(kit::testing::tapNear("小雨", 0, -40));
    settle();
    ASSERT_TRUE(tapOn("修改密码"));
    ASSERT_EQ(topTitle(), "修改密码") << describeScreen();
    for (const auto& [placeholder, typed] :
         {std::pair<const char*, const char*>{"请输入旧密码", kStudentPassword},
          {"请输入新密码", "huanle2027"},
          {"请再次输入新密码", "huanle2027"}}) {
        ASSERT_TRUE(tapField(placeholder));
        ASSERT_TRUE(type(typed));
    }
    pass("password-typed");
    ASSERT_TRUE(tapOn("保存"));
    ASSERT_TRUE(waitFor([] { return topTitle() == std::optional<std::string>("个人资料"); }))
        << describeScreen();
    EXPECT_EQ(requestCount("rest/user/updatePassword"), 1u);
    pass("password-saved");

    ASSERT_TRUE(goBack());
    logOut();
    ASSERT_NO_FATAL_FAILURE(logIn(kStudentPhone, "huanle2027"));
    // The login the button sent last went through, with the new password.
    std::optional<standin::RecordedRequest> last;
    for (const auto& request : standIn.requests()) {
        if (request.route == "user/identification/login") {
            last = request;
        }
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->field("password"), "b876cd065a9f463619d9e846c46784c0"); // the new password's digest
    const auto logins = linesOf(standInLog(), "user/identification/login");
    EXPECT_NE(logins.back().find("error=0"), std::string::npos) << logins.back();
}

void StudentJourney::payPassword() {
    enterPayPassword("请输入6位数字作为支付密码", "258036", true);
    enterPayPassword("请重复刚才设置的6位数字支付密码", "258036", true);
    pass("pay-password-confirm");
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("修改支付密码")) << describeScreen();
    EXPECT_EQ(kit::testing::toastHistory().back(), "支付密码设置成功");
    EXPECT_TRUE(isDrawn("找回支付密码"));
    pass("pay-password-set");

    // ... and used: changing it asks for it first, and the server checks it.
    ASSERT_TRUE(tapOn("修改支付密码"));
    enterPayPassword("请输入旧的支付密码", "258036");
    ASSERT_TRUE(tapOn("下一步"));
    enterPayPassword("请输入6位数字作为支付密码", "147025");
    enterPayPassword("请重复刚才设置的6位数字支付密码", "147025");
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("修改支付密码")) << describeScreen();
    pass("pay-password-changed");
    ASSERT_TRUE(goBack());
}

void StudentJourney::settings() {
    // Every settings row: its screen, its page or its question, and back.
    openSettings();
    pass("settings");
    ASSERT_TRUE(tapOn("通知设置"));
    EXPECT_EQ(topTitle(), "通知设置");
    pass("settings-notices");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(tapOn("清理缓存"));
    EXPECT_TRUE(isDrawn("确定要清理本地的缓存数据？")) << describeScreen();
    pass("settings-clear-cache");
    // Escape closes the question alone: the settings stay, nothing cleared.
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(isDrawn("确定要清理本地的缓存数据？")) << describeScreen();
    EXPECT_EQ(topTitle(), "设置") << describeScreen();
    EXPECT_FALSE(isDrawn("0.00K")) << describeScreen();
    ASSERT_TRUE(tapOn("清理缓存"));
    ASSERT_TRUE(tapOn("取消"));
    EXPECT_FALSE(isDrawn("确定要清理本地的缓存数据？"));
    // Confirmed, the pictures the walk kept are gone: the row's size drops to nothing.
    EXPECT_FALSE(isDrawn("0.00K")) << describeScreen();
    ASSERT_TRUE(tapOn("清理缓存"));
    ASSERT_TRUE(tapOn("确认"));
    EXPECT_TRUE(waitDrawn("0.00K")) << describeScreen();
    pass("settings-cache-cleared");
    ASSERT_TRUE(tapOn("黑名单"));
    EXPECT_EQ(topTitle(), "黑名单");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(tapOn("反馈问题"));
    // The feedback chat opens with the service's greeting.
    EXPECT_TRUE(kit::testing::isDrawnPart("遇到任何问题")) << describeScreen();
    pass("settings-feedback");
    if (backArrowDrawn()) {
        ASSERT_TRUE(goBack());
    }
    for (const char* page : {"用户协议", "关于我们"}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(topTitle(), "设置") << describeScreen();
        ASSERT_TRUE(tapOn(page));
        EXPECT_TRUE(backArrowDrawn()) << describeScreen();
        pass(std::string("settings-") + page);
        ASSERT_TRUE(goBack());
    }
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();

    logOut();
    // The phone number stays for the next login.
    EXPECT_TRUE(isDrawn("13800000001")) << describeScreen();
}

} // namespace
} // namespace pellak::testing
