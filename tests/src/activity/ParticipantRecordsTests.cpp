// The participant's activity rows as records: the body's keys mapped to its own field names (the
// capitalised time keys apart), texts from numbers, integers from numeric texts, and a row drawn
// from them with its tags hidden only by an empty name.

#include "activity/ActivityRecords.h"
#include "activity/UserActivityController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

kit::Value parsed(const char* json) {
    const kit::Value value = kit::json::parse(json);
    EXPECT_TRUE(value.isDictionary()) << json;
    return value;
}

TEST(ParticipantRecords, BodyKeysMapToTheirFieldsAndValuesAreCoerced) {
    auto record = UserHotActivityInfoModel::fromDictionary(parsed(R"({
        "activityId": 101, "signin": 1, "auditedStatus": "-2", "recommend": "2", "typeName": "",
        "activityInfo": {"id": 7, "title": "冬日志愿服务日", "startTime": "08:00", "StartTime": "8点",
                         "endTime": "17:00", "EndTime": "17点", "peopleCount": 128, "place": ""}})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->activityId, "101");
    EXPECT_EQ(record->signin, "1");
    EXPECT_EQ(record->auditedStatus, -2);
    EXPECT_EQ(record->recommend, 2);
    EXPECT_EQ(record->typeName, "");
    EXPECT_FALSE(record->sponsorName);
    ASSERT_TRUE(record->activityInfo);
    const auto& body = *record->activityInfo;
    EXPECT_EQ(body.userActivityId, "7");
    EXPECT_EQ(body.userTitle, "冬日志愿服务日");
    EXPECT_EQ(body.userStartTime, "08:00");
    EXPECT_EQ(body.userUStartTime, "8点");
    EXPECT_EQ(body.userEndTime, "17:00");
    EXPECT_EQ(body.userUEndTime, "17点");
    EXPECT_EQ(body.userPeopleCount, "128");

    // Wrong kinds and no body leave the fields as they were.
    auto odd = UserHotActivityInfoModel::fromDictionary(
        parsed(R"({"activityId": [1], "auditedStatus": "x", "activityInfo": "none"})"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->activityId);
    EXPECT_EQ(odd->auditedStatus, 0);
    EXPECT_FALSE(odd->activityInfo);
}

TEST(ParticipantRecords, TheRowShowsTheRecord) {
    auto cell = kit::create<UserHotActivityCell>();
    cell->setUserModel(UserHotActivityInfoModel::fromDictionary(parsed(R"({
        "typeName": "", "voteName": "投票", "recommend": 1,
        "activityInfo": {"title": "读书分享会", "startTime": "a", "endTime": "b", "place": "",
                         "peopleCount": "44", "commentCount": 2}})")));
    EXPECT_EQ(cell->describeLabel->text(), "读书分享会");
    EXPECT_TRUE(cell->activityTypeLabel->isHidden()) << "an empty name hides its tag";
    EXPECT_FALSE(cell->activityOriginzerLabel->isHidden()) << "a missing name shows the tag empty";
    EXPECT_EQ(cell->activityVoteNameLabel->text(), "投票");
    EXPECT_EQ(cell->activityTime->text(), "a至b");
    EXPECT_EQ(cell->activityAddrLabel->text(), "无");
    EXPECT_EQ(cell->activityWatchNumLabel->text(), "44人浏览");
    EXPECT_EQ(cell->activityCommentLabel->text(), "2");
    EXPECT_FALSE(cell->cornerImage->isHidden());

    // A row without a body: no title, no place line, the badge off.
    cell->setUserModel(UserHotActivityInfoModel::fromDictionary(parsed(R"({"recommend": 0})")));
    EXPECT_EQ(cell->describeLabel->text().value_or(""), "");
    EXPECT_EQ(cell->activityAddrLabel->text().value_or(""), "");
    EXPECT_TRUE(cell->cornerImage->isHidden());
}

} // namespace
} // namespace pellak
