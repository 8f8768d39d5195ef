// Comment records: filling from replies (the comment's own id under "id"), the sex number, and
// the relative creation time on the fixture's clock.

#include "Entity/CircleUserVO.h"
#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

class CommentRecordsTest : public kit::testing::Test {};

TEST_F(CommentRecordsTest, FilledFromReplies) {
    const auto comment = CommentVO::fromDictionary(kit::json::parse(
        R"({"id":12,"userId":7,"nickname":"甲","sex":2,"commentId":"3","commentNickname":"乙","circleId":9,
            "gmtCreate":"2025-12-12 09:00:00","unknown":[1]})"));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->idNumber, "12");
    EXPECT_EQ(comment->userId, "7");
    EXPECT_EQ(comment->sex, "2");
    EXPECT_EQ(comment->commentNickname, "乙");
    EXPECT_EQ(comment->circleId, "9");
    EXPECT_EQ(CommentVO::map()["idNumber"].textOr(), "id");

    // Wrong kinds leave fields empty.
    const auto odd =
        CommentVO::fromDictionary(kit::json::parse(R"({"id":[1],"nickname":{"a":1},"sex":null})"));
    EXPECT_FALSE(odd->idNumber);
    EXPECT_FALSE(odd->nickname);
    EXPECT_FALSE(CommentVO::fromDictionary(kit::json::parse("[1]")));
}

TEST_F(CommentRecordsTest, SexType) {
    const std::pair<std::optional<std::string>, int> cases[] = {{"2", 2}, {"1", 1},          {"0", 0},
                                                                {"", 0},  {std::nullopt, 0}, {"男", 0}};
    for (const auto& [sex, type] : cases) {
        CircleUserVO user;
        user.sex = sex;
        EXPECT_EQ(user.sexType(), type) << sex.value_or("(none)");
    }
}

TEST_F(CommentRecordsTest, RelativeCreationTimes) {
    // The fixture's now: 2025-12-12 10:00:00 in Asia/Shanghai; each case moves the clock to its own now.
    struct Case {
        const char* created;
        double nowOffset; // seconds after 10:00:00
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"2025-12-12 10:05:20", 321, "刚刚"},
        {"2025-12-12 10:05:20", 350, "30秒前"},
        {"2025-12-12 10:05:59", 361, "1分前"},
        {"2025-12-12 09:59:00", 60, "9:59"},
        {"2025-12-12 08:05:00", 0, "8:05"},
        {"2025-12-11 23:59:00", 0, "12/11 23:59"},
        {"2024-12-12 10:00:00", 0, "2024/12/12 10:00"},
        // The server's clock ahead of ours, within the hour and the minute.
        {"2025-12-12 10:30:00", 0, "刚刚"},
        {"2025-12-12 10:00:40", 0, "刚刚"},
        {"2025-12-13 10:00:00", 0, "刚刚"},
        {"2025-12-12", 0, std::nullopt},
        {"昨天", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        clock().set(kit::testing::kFixtureNow + c.nowOffset);
        CircleUserVO user;
        user.gmtCreate = c.created;
        EXPECT_EQ(user.date(), c.text) << c.created;
    }
    CircleUserVO none;
    EXPECT_FALSE(none.date());
    EXPECT_FALSE(none.createInterval());
}

TEST_F(CommentRecordsTest, StampedCreationTimeReadsBack) {
    CircleUserVO user;
    user.setGmtWithDate(kit::Date::now());
    EXPECT_EQ(user.gmtCreate, "2025-12-12 10:00:00");
    EXPECT_EQ(user.createInterval(), kit::testing::kFixtureNow);
    EXPECT_EQ(user.date(), "刚刚");
}

} // namespace
} // namespace pellak::testing
