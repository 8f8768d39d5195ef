// The seeded teacher (13800000002, jiaoshi123), through the screens only: a first launch and a
// login, the next launch that remembers the account and opens on the tab bar at once, every tab
// and home tile, the Discover page and the home header's page, every row of the user centre and
// the teacher's certification page, and logging out through the settings.

#include "Pages.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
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
    // The count the user centre's order panel draws above "待支付", or nothing.
    static std::optional<std::string> toPayCount() {
        const auto caption = frameOf("待支付");
        if (!caption) {
            return std::nullopt;
        }
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (std::abs(drawn.frame.midX() - caption->midX()) < 4 &&
                drawn.frame.maxY() <= caption->minY() + 1 && drawn.frame.maxY() > caption->minY() - 30) {
                return drawn.text;
            }
        }
        return std::nullopt;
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
// 订单, 去支付 on the page, 余额支付, the six digits on the pad and 完成. Coming back, she sees what
// the payment changed: the order page lists it paid, with nothing left to pay, and 我的 gives the
// new balance and no order to pay.
TEST_F(TeacherJourney, PaysAnOrderFromTheWalletWithTheSeededPayPassword) {
    launch();
    skipGuide();
    logIn("13800000002", "jiaoshi123");
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(waitDrawn("100.00")) << describeScreen();
    EXPECT_EQ(toPayCount(), std::optional<std::string>("1")) << describeScreen();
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
    // The result: the order among the paid ones.
    ASSERT_TRUE(waitFor([] { return page::shows("已付款 运动会纪念T恤"); })) << page::html();
    pass("paid");

    // Back on the payment screen, then on the order page she paid from: it shows the order paid.
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("余额支付")) << describeScreen();
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitFor([] { return page::shows("待付款 暂无订单"); })) << page::html();
    EXPECT_TRUE(page::shows("已付款 运动会纪念T恤")) << page::html();
    EXPECT_FALSE(page::shows("去支付")) << page::html();
    pass("orders-after-paying");
    // Back on 我的: the balance less the order's 49.00, and no order to pay.
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("51.00")) << describeScreen();
    EXPECT_FALSE(isDrawn("100.00")) << describeScreen();
    EXPECT_EQ(toPayCount(), std::optional<std::string>("0")) << describeScreen();
    pass("centre-after-paying");
}

} // namespace
} // namespace pellak::testing
