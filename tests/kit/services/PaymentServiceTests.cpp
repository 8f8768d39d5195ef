// The payment service stand-in: orders recorded with their return scheme, the automatic answer,
// a test's answer straight or through the return URL, and return URLs that are not the pay app's.

#include "kit/services/PaymentService.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// The service is shared between tests, so it is reset on both sides. Resetting in TearDown also
// drops orders still waiting, whose callbacks point into this fixture.
class PaymentServiceTest : public testing::Test {
protected:
    void SetUp() override {
        testing::Test::SetUp();
        PaymentService::reset();
    }
    void TearDown() override {
        PaymentService::reset();
        testing::Test::TearDown();
    }
    // Makes a completion that adds the status of its result to statuses. Orders that use it share
    // one list, so the list shows how many answers came and in which order. The callback holds
    // this and must not be called after the fixture is gone.
    PaymentService::Completion record() {
        return [this](const Dictionary& result) {
            statuses.push_back(result.get("ResultStatus").description());
        };
    }
    std::vector<std::string> statuses;
};

TEST_F(PaymentServiceTest, AnswersByItselfOnTheNextTurnAsGivenUp) {
    auto& service = PaymentService::shared();
    service.payOrder("partner=\"a\"", "ostrel10", record());
    // The answer may not arrive inside payOrder; a caller has to be able to finish its own work
    // first.
    EXPECT_TRUE(statuses.empty());
    testing::runUntilIdle();
    EXPECT_EQ(statuses, std::vector<std::string>{"6001"});
    // An answered order stays in orders() but no longer counts as waiting: one is a record, the
    // other a queue.
    ASSERT_EQ(service.orders().size(), 1u);
    EXPECT_EQ(service.orders()[0].order, "partner=\"a\"");
    EXPECT_EQ(service.orders()[0].scheme, "ostrel10");
    EXPECT_EQ(service.waitingCount(), 0u);
}

TEST_F(PaymentServiceTest, ReturnRoadAnswersTheWaitingOrderOnce) {
    auto& service = PaymentService::shared();
    service.autoAnswer = false;
    service.payOrder("one", "ostrel10", record());
    service.payOrder("two", "ostrel10", record());
    // Turning the loop shows that both orders really wait when automatic answers are off.
    testing::runUntilIdle();
    EXPECT_TRUE(statuses.empty());
    // The memo holds spaces, an ampersand and text outside ASCII, which would break the query if
    // they were not escaped.
    auto url = service.returnURL("8000", "处理中 & 等待");
    ASSERT_TRUE(url);
    // Searching backwards from position 0 can only match at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(url->rfind("ostrel10://safepay/?", 0), 0u);
    int standby = 0;
    auto standbyHandler = [&](const Dictionary&) { ++standby; };
    // While an order waits, its own completion gets the result and the standby handler stays
    // unused. One result settles one order: waitingCount goes from 2 to 1.
    EXPECT_TRUE(service.processOrderWithPaymentResult(*url, standbyHandler));
    EXPECT_EQ(statuses, std::vector<std::string>{"8000"});
    EXPECT_EQ(service.waitingCount(), 1u);
    auto second = service.returnURL("9000");
    ASSERT_TRUE(second);
    EXPECT_TRUE(service.processOrderWithPaymentResult(*second, standbyHandler));
    EXPECT_EQ(statuses, (std::vector<std::string>{"8000", "9000"}));
    EXPECT_EQ(service.waitingCount(), 0u);
    // A return URL is made for a waiting order; with none left there is nothing to build it for.
    EXPECT_FALSE(service.returnURL("9000"));
    // A late return with nothing waiting goes to the standby handler.
    EXPECT_TRUE(service.processOrderWithPaymentResult(*url, standbyHandler));
    EXPECT_EQ(standby, 1);
    EXPECT_EQ(statuses.size(), 2u);
}

TEST_F(PaymentServiceTest, MemoSurvivesTheReturnURL) {
    auto& service = PaymentService::shared();
    service.autoAnswer = false;
    Dictionary seen;
    service.payOrder("o", "ostrel7", [&](const Dictionary& result) { seen = result; });
    // The URL is used without a check, which holds only because the order above is still waiting.
    // For the same reason no standby handler is needed.
    EXPECT_TRUE(
        service.processOrderWithPaymentResult(*service.returnURL("4000", "订单 支付失败&=%"), nullptr));
    EXPECT_EQ(seen.get("ResultStatus").description(), "4000");
    // The characters &, = and % have a meaning of their own in a query, so the memo comes back
    // whole only if both directions agree on the escaping.
    EXPECT_EQ(seen.get("memo").description(), "订单 支付失败&=%");
}

TEST_F(PaymentServiceTest, OtherURLsAreNotPaymentResults) {
    auto& service = PaymentService::shared();
    service.autoAnswer = false;
    service.payOrder("o", "ostrel10", record());
    int standby = 0;
    auto standbyHandler = [&](const Dictionary&) { ++standby; };
    // Each URL breaks one thing: scheme, host, a missing, empty or doubled status, a bad escape,
    // bytes that are not UTF-8, a null byte or the length. The explicit 38 is 37 visible
    // characters plus the null. In the last URL the memo alone is as long as the limit, so the 43
    // characters before it push the whole past it.
    const std::vector<std::string> urls = {
        "",
        "ostrel10",
        "://safepay/?ResultStatus=9000",
        "ostrel10://share/?ResultStatus=9000",
        "ostrel10://safepay/",
        "ostrel10://safepay/?memo=x",
        "ostrel10://safepay/?ResultStatus=",
        "ostrel10://safepay/?ResultStatus=9000&ResultStatus=6001",
        "ostrel10://safepay/?ResultStatus=%zz",
        "ostrel10://safepay/?ResultStatus=%FF%FE",
        std::string("ostrel10://safepay/?ResultStatus=9000\0", 38),
        "ostrel10://safepay/?ResultStatus=9000&memo=" + std::string(PaymentService::kMaxReturnURLLength, 'a'),
    };
    for (const auto& url : urls) {
        EXPECT_FALSE(service.processOrderWithPaymentResult(url, standbyHandler)) << url.substr(0, 60);
    }
    // A refused URL must change nothing: no callback runs and the order still waits.
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(standby, 0);
    EXPECT_EQ(service.waitingCount(), 1u);
    // Another scheme's return is not this order's.
    EXPECT_TRUE(
        service.processOrderWithPaymentResult("ostrel11://safepay/?ResultStatus=9000", standbyHandler));
    // This URL is well formed, so it is taken, but the waiting order was placed with ostrel10. The
    // result goes to the standby handler and the order gets no answer.
    EXPECT_EQ(standby, 1);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(PaymentServiceTest, ResetDropsWaitingAnswers) {
    auto& service = PaymentService::shared();
    service.payOrder("o", "ostrel10", record());
    // The automatic answer is pending here, so the reset has to drop it along with the recorded
    // order.
    PaymentService::reset();
    testing::runUntilIdle();
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(service.orders().empty());
}

} // namespace
} // namespace kit
