// The seeded teacher (13800000002, jiaoshi123), through the screens only: a first launch and a
// login, the next launch that remembers the account and opens on the tab bar at once, every tab
// and home tile, the Discover page and the home header's page, every row of the user centre and
// the teacher's certification page, and logging out through the settings.

#include "Pages.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::topTitle;

class TeacherJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "teacher";
    }
};

TEST_F(TeacherJourney, EverythingTheBuiltAppOffers) {
    launch();
    skipGuide();
    logIn("13800000002", "jiaoshi123");
    ASSERT_EQ(linesOf(standInLog(), "user/identification/login").size(), 1u);

    // The next launch, a new process, remembers the account from what the first one kept on disk:
    // the tab bar at once, and a login in the background.
    settle();
    delegate = relaunch();
    ASSERT_TRUE(waitDrawn("首页")) << describeScreen();
    EXPECT_FALSE(isDrawn("欢迎登录"));
    putOffUpdate();
    pass("second-launch");
    // The launch's login may go out before the session cookie is answered, whichever request is
    // faster; refused for it, it is sent once more. Either way the last one is accepted.
    const auto logins = linesOf(standInLog(), "user/identification/login");
    ASSERT_GE(logins.size(), 2u);
    EXPECT_LE(logins.size(), 3u);
    EXPECT_NE(logins.back().find("error=0"), std::string::npos) << logins.back();

    walkTabs();
    walkTiles(homeTiles());

    // The Discover tab shows its page.
    ASSERT_TRUE(kit::testing::tapTab("发现"));
    settle();
    EXPECT_EQ(topTitle(), "发现");
    pass("discover");
    ASSERT_TRUE(kit::testing::tapTab("首页"));
    settle();

    // The user centre of the teacher, each row's page and back.
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    for (const char* shown : {"王老师", "王建国", "已认证", "100.00"}) {
        EXPECT_TRUE(isDrawn(shown)) << shown << ": " << describeScreen();
    }
    pass("user-centre");
    openAndComeBack("钱包", "wallet-page");
    openAndComeBack("订单", "orders-page");
    openAndComeBack("倒计时", "countdowns");
    openAndComeBack("黑名单", "blacklist");

    // The profile shows the teacher's identity; the certification row opens the teacher's page.
    ASSERT_TRUE(kit::testing::tapNear("王老师", 0, -40));
    settle();
    ASSERT_EQ(topTitle(), "个人资料") << describeScreen();
    EXPECT_TRUE(isDrawn("教师")) << describeScreen();
    pass("profile");
    ASSERT_TRUE(tapOn("身份认证"));
    EXPECT_TRUE(backArrowDrawn()) << describeScreen();
    pass("certification-page");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(goBack());

    logOut();
}

// The teacher's seeded pay password (369258) pays the teacher's unpaid order from the wallet:
// 订单, 去支付 on the page, 余额支付, the six digits on the pad and 完成.
TEST_F(TeacherJourney, PaysAnOrderFromTheWalletWithTheSeededPayPassword) {
    launch();
    skipGuide();
    logIn("13800000002", "jiaoshi123");
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(waitDrawn("100.00")) << describeScreen();
    ASSERT_TRUE(tapOn("订单"));
    settle();
    ASSERT_TRUE(waitFor([] { return page::shows("运动会纪念T恤"); })) << page::html();
    ASSERT_TRUE(page::tap("去支付")) << page::html();
    settle();
    ASSERT_TRUE(waitDrawn("余额支付")) << describeScreen();
    pass("pay-order");
    ASSERT_TRUE(tapOn("余额支付"));
    settle();
    ASSERT_TRUE(waitDrawn("请输入支付密码")) << describeScreen();
    for (char digit : std::string("369258")) {
        ASSERT_TRUE(kit::testing::tapText(std::string(1, digit))) << describeScreen();
    }
    pass("pay-password");
    ASSERT_TRUE(tapOn("完成"));
    settle();
    // The stand-in took the payment: the order is paid from the wallet.
    const auto payments = linesOf(standInLog(), "cbuy/order/UGF5");
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_NE(payments.back().find("error=0"), std::string::npos) << payments.back();
    EXPECT_TRUE(received("cbuy/order/UGF5", "orderId", "1004"));
    const auto said = kit::testing::toastHistory();
    EXPECT_TRUE(std::find(said.begin(), said.end(), std::string("支付密码错误")) == said.end());
    pass("paid");
}

} // namespace
} // namespace pellak::testing
