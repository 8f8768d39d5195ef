// The seeded student's wallet as she meets it, acting only on what is drawn: a pay password set
// from the profile (the pad staying up from the new password to its confirmation), then her unpaid
// order paid from her cash on its payment screen, the pay password typed on the sheet's pad; the
// stand-in takes the money once and the order shows paid; then the paid order is shown in the
// campus circle from its page. The wallet page's 输入支付密码, which names no order, asks for no
// pay password.

#include "Steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::topTitle;

class WalletJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "wallet";
    }
    // The stand-in's row of the kind with the id, as JSON.
    nlohmann::json rowOf(const std::string& kind, int id) const {
        for (const auto& text : standIn.rowsOf(kind)) {
            auto row = nlohmann::json::parse(text);
            if (row.value("id", 0) == id) {
                return row;
            }
        }
        return {};
    }
    // From the user centre: the profile's pay password management, a password set with the
    // login password and six digits twice; back on the user centre.
    void setPayPassword(const std::string& digits) {
        ASSERT_TRUE(kit::testing::tapTab("我的"));
        settle();
        ASSERT_TRUE(kit::testing::tapNear("小雨", 0, -40));
        settle();
        ASSERT_EQ(topTitle(), "个人资料") << describeScreen();
        ASSERT_TRUE(tapOn("支付密码管理"));
        ASSERT_TRUE(tapOn("设置支付密码"));
        ASSERT_TRUE(kit::testing::tapField("请输入登录密码"));
        ASSERT_TRUE(kit::testing::type(kStudentPassword));
        ASSERT_TRUE(tapOn("下一步"));
        ASSERT_NO_FATAL_FAILURE(enterPayPassword("请输入6位数字作为支付密码", digits));
        // The sixth digit brings the confirmation with the pad still up: the digits go on into it,
        // its boxes not tapped first.
        ASSERT_TRUE(waitDrawn("请重复刚才设置的6位数字支付密码")) << describeScreen();
        ASSERT_TRUE(isDrawn("删除")) << "the pad went down: " << describeScreen();
        pass("pay-password-confirm");
        for (char digit : digits) {
            ASSERT_TRUE(kit::testing::tapText(std::string(1, digit))) << describeScreen();
        }
        settle();
        ASSERT_TRUE(tapOn("确定"));
        EXPECT_FALSE(toasted("密码不一致~~~"));
        ASSERT_TRUE(waitDrawn("修改支付密码")) << describeScreen();
        for (int i = 0; i < 3 && !isDrawn("钱包"); ++i) {
            ASSERT_TRUE(goBack());
        }
        ASSERT_TRUE(waitDrawn("钱包")) << describeScreen();
    }
};

TEST_F(WalletJourney, TheStudentPaysHerOrderFromHerCashWithHerPayPassword) {
    start();
    ASSERT_NO_FATAL_FAILURE(setPayPassword("258036"));
    EXPECT_TRUE(isDrawn("86.50")) << describeScreen();

    ASSERT_TRUE(tapOn("订单"));
    ASSERT_TRUE(waitFor([] { return page::shows("校园文创帆布袋 · ¥29.90"); })) << page::html();
    pass("orders");
    ASSERT_TRUE(page::tap("去支付"));
    settle();
    ASSERT_EQ(topTitle(), "支付") << describeScreen();
    EXPECT_TRUE(isDrawn("￥29.90")) << describeScreen();
    pass("pay-screen");

    // Put off three times, with the pad's 取消, with Escape and with 完成 after five digits: the
    // sheet goes with its pad, the payment screen stays, nothing is said and nothing is paid.
    for (const std::string way : {"取消", "Escape", "完成"}) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(tapOn("余额支付"));
        ASSERT_TRUE(waitDrawn("请输入支付密码")) << describeScreen();
        ASSERT_TRUE(isDrawn("删除")) << describeScreen();
        if (way == "取消") {
            pass("pay-sheet");
            ASSERT_TRUE(tapOn("取消"));
        } else if (way == "Escape") {
            EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
            settle();
        } else {
            for (char digit : std::string("25803")) {
                ASSERT_TRUE(kit::testing::tapText(std::string(1, digit))) << describeScreen();
            }
            ASSERT_TRUE(tapOn("完成"));
        }
        EXPECT_FALSE(isDrawn("请输入支付密码")) << describeScreen();
        EXPECT_FALSE(isDrawn("删除")) << describeScreen();
        EXPECT_EQ(topTitle(), "支付") << describeScreen();
        EXPECT_FALSE(toasted("请输入6位数字支付密码")) << describeScreen();
        EXPECT_EQ(requestCount("cbuy/order/UGF5"), 0u);
    }

    ASSERT_TRUE(tapOn("余额支付"));
    ASSERT_TRUE(waitDrawn("请输入支付密码")) << describeScreen();
    for (char digit : std::string("258036")) {
        ASSERT_TRUE(kit::testing::tapText(std::string(1, digit))) << describeScreen();
    }
    settle();
    pass("pay-typed");
    ASSERT_TRUE(tapOn("完成"));
    ASSERT_TRUE(waitFor([&] { return requestCount("cbuy/order/UGF5") >= 1; })) << describeScreen();
    settle();
    EXPECT_EQ(requestCount("cbuy/order/UGF5"), 1u);
    EXPECT_EQ(rowOf("orders", 1001).value("status", ""), "paid");
    EXPECT_EQ(rowOf("users", 1).value("wallet", nlohmann::json::object()).value("balance", ""), "56.60");
    // The order's page again, the order among the paid ones and none left to pay.
    ASSERT_TRUE(waitFor([] { return page::shows("已付款 校园文创帆布袋"); })) << page::html();
    EXPECT_TRUE(page::shows("待付款 暂无订单")) << page::html();
    pass("paid");

    // The paid order shown in the campus circle from its page: one post, with its words.
    const auto shared = [&] {
        std::size_t n = 0;
        for (const auto& text : standIn.rowsOf("circlePosts")) {
            n += text.find("帆布袋很能装") != std::string::npos ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(page::tap("晒单到校园圈")) << page::html();
    settle();
    ASSERT_EQ(topTitle(), "我要晒单") << describeScreen();
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    ASSERT_TRUE(kit::testing::type("帆布袋很能装"));
    pass("share-order");
    ASSERT_TRUE(tapOn("发布"));
    ASSERT_TRUE(waitFor([&] { return requestCount("cbuy/circle/QWRk") >= 1; })) << describeScreen();
    settle();
    EXPECT_EQ(requestCount("cbuy/circle/QWRk"), 1u);
    EXPECT_EQ(shared(), 1u);
    // Back on the order's page.
    EXPECT_TRUE(page::shows("已付款 校园文创帆布袋")) << describeScreen();
    pass("order-shared");
}

// The wallet page's 输入支付密码 names no order: nothing could be paid, so the person is told so at
// once and asked for no pay password; the page stays as it was, and Escape then leaves it.
TEST_F(WalletJourney, TheWalletPagesPayPasswordButtonAsksForNoSecretWithoutAnOrder) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(tapOn("钱包"));
    ASSERT_TRUE(waitFor([] { return page::shows("输入支付密码"); })) << page::html();
    ASSERT_TRUE(page::tap("输入支付密码")) << page::html();
    settle(0.5);
    EXPECT_TRUE(toasted("订单信息不完整")) << describeScreen();
    EXPECT_FALSE(isDrawn("请输入支付密码")) << describeScreen();
    EXPECT_FALSE(isDrawn("删除")) << describeScreen(); // no pad
    EXPECT_FALSE(isDrawn("完成")) << describeScreen();
    EXPECT_TRUE(page::shows("输入支付密码")) << page::html();
    EXPECT_EQ(requestCount("cbuy/order/UGF5"), 0u);
    pass("no-order");
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_TRUE(isDrawn("钱包") && isDrawn("现金：")) << describeScreen();
}

} // namespace
} // namespace pellak::testing
