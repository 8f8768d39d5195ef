// Local notifications on the run loop's clock; the push service's tag and alias answers; the share
// service's return URLs.

#include "kit/foundation/Calendar.h"
#include "kit/services/LocalNotifications.h"
#include "kit/services/PushService.h"
#include "kit/services/ShareHub.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// The three services are reached through shared(), so what one test leaves behind would be seen by
// the next. They are reset before each test and again before the base fixture is torn down.
class NotificationServicesTest : public testing::Test {
protected:
    void SetUp() override {
        testing::Test::SetUp();
        LocalNotifications::reset();
        PushService::reset();
        ShareHub::reset();
    }
    void TearDown() override {
        LocalNotifications::reset();
        PushService::reset();
        ShareHub::reset();
        testing::Test::TearDown();
    }
    // The body doubles as the label the tests compare. A negative offset gives a fire date that
    // has already passed.
    static LocalNotification at(double secondsFromNow, const char* body) {
        LocalNotification n;
        n.fireDate = Date::now().addingTimeInterval(secondsFromNow);
        n.alertBody = body;
        return n;
    }
};

TEST_F(NotificationServicesTest, NotificationsFireInOrderAndOnlyOnceUnlessRepeating) {
    auto& center = LocalNotifications::shared();
    std::vector<std::string> delivered;
    center.setDeliveryHandler([&](const LocalNotification& n) { delivered.push_back(n.alertBody); });
    center.scheduleLocalNotification(at(60, "b"));
    center.scheduleLocalNotification(at(30, "a"));
    auto daily = at(90, "daily");
    daily.repeatInterval = CalendarUnit::Day;
    center.scheduleLocalNotification(daily);
    center.scheduleLocalNotification(at(-5, "late")); // already past: right away
    // Even a late notification waits for the clock to move. This step and the next add up to 100
    // seconds, which passes the fire times at 30, 60 and 90.
    testing::advance(0.001);
    EXPECT_EQ(delivered, std::vector<std::string>{"late"});
    testing::advance(99.999);
    EXPECT_EQ(delivered, (std::vector<std::string>{"late", "a", "b", "daily"}));
    // Those that fire once leave the schedule. The daily one stays, moved on by 86400 seconds to
    // 86490 after the start.
    ASSERT_EQ(center.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(center.scheduledLocalNotifications()[0].fireDate, daily.fireDate.addingTimeInterval(86400));
    // The clock now stands at 86500, just past 86490, so the daily one fires a second time and
    // makes five.
    testing::advance(86400);
    EXPECT_EQ(delivered.size(), 5u);
}

TEST_F(NotificationServicesTest, CancelledNotificationsNeverFire) {
    auto& center = LocalNotifications::shared();
    int delivered = 0;
    center.setDeliveryHandler([&](const LocalNotification&) { ++delivered; });
    auto a = at(10, "a");
    center.scheduleLocalNotification(a);
    center.scheduleLocalNotification(at(20, "b"));
    center.cancelLocalNotification(a);
    // Cancelling something that was never scheduled must leave "b" alone: one remains, not none.
    center.cancelLocalNotification(at(999, "not scheduled"));
    EXPECT_EQ(center.scheduledLocalNotifications().size(), 1u);
    center.cancelAllLocalNotifications();
    // Thirty seconds pass both fire times, 10 and 20, so silence here comes from the cancelling
    // and not from waiting too briefly.
    testing::advance(30);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(center.delivered().empty());
}

TEST_F(NotificationServicesTest, TagsAndAliasAreAnsweredOnTheNextTurnOrByTheTest) {
    auto& push = PushService::shared();
    std::vector<int> codes;
    push.setTagsAndAlias({"a"}, "138",
                         [&](int code, const std::set<std::string>& tags, const std::string& alias) {
                             codes.push_back(code);
                             EXPECT_EQ(tags, std::set<std::string>{"a"});
                             EXPECT_EQ(alias, "138");
                         });
    EXPECT_TRUE(codes.empty());
    testing::runUntilIdle();
    EXPECT_EQ(codes, std::vector<int>{0});

    // With automatic answers off, a request waits until the test gives it a code. The call returns
    // true for the waiting request and false once nothing waits.
    push.autoAnswer = false;
    push.setTagsAndAlias({"b"}, "", [&](int code, const std::set<std::string>&, const std::string&) {
        codes.push_back(code);
    });
    testing::runUntilIdle();
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_TRUE(push.answerTagsAndAlias(6002));
    EXPECT_EQ(codes.back(), 6002);
    EXPECT_FALSE(push.answerTagsAndAlias(0));

    // An answer queued before a reset never reaches the new requests.
    push.autoAnswer = true;
    push.setTagsAndAlias({"c"}, "", [&](int code, const std::set<std::string>&, const std::string&) {
        // The added 100 would set a stray answer apart from the codes 0 and 6002 already in the
        // list.
        codes.push_back(code + 100);
    });
    // The automatic answer is already queued at this point, since the loop has not turned since
    // the request.
    PushService::reset();
    testing::runUntilIdle();
    EXPECT_EQ(codes.size(), 2u);
}

TEST_F(NotificationServicesTest, OnlyConfiguredReturnSchemesAreTaken) {
    auto& hub = ShareHub::shared();
    hub.setPlatform("wechat", {"wx0123456789abcdef", "secret", "http://web/", "wx0123456789abcdef"});
    // The last field is empty here. The URLs "" and ":nothing" below have an empty scheme and must
    // still be refused, so an empty field may not match an empty scheme.
    hub.setPlatform("qq", {"1104", "key", "http://web/", ""});
    struct Case {
        std::string url;
        bool taken;
    };
    // The scheme and its colon are enough for a match. The case with an explicit length keeps its
    // null byte: 18 characters of scheme, the null, then ":/". Code that stopped at the null would
    // see only the matching scheme.
    const Case cases[] = {
        {"wx0123456789abcdef://oauth?code=1", true},
        {"wx0123456789abcdef:", true},
        {"other://x", false},
        {"", false},
        {":nothing", false},
        {"no scheme at all", false},
        {std::string("wx0123456789abcdef\0://", 21), false},
        {std::string(100000, 'w'), false},
    };
    for (const auto& c : cases) {
        // The message is cut to 40 characters because one case is 100000 long.
        EXPECT_EQ(hub.handleOpenURL(c.url), c.taken) << c.url.substr(0, 40);
    }
    // Refused URLs are recorded as well as taken ones, so all eight cases are in the list.
    EXPECT_EQ(hub.handledURLs().size(), std::size(cases));
}

} // namespace
} // namespace kit
