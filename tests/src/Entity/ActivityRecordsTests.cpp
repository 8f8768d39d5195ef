/*
 * Checks that JSON replies turn into activity, category and lesson records with the right fields.
 * Each test parses a literal reply, passes it to a static builder such as fromDictionary,
 * listFromReply or fromDetail, and reads the record that comes back. A field's own type decides
 * how a value is stored, whatever kind the JSON used, and renamed keys are followed into nested
 * records too. The tests share no state.
 */
#include "Entity/CategoryEntity.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/VideoEntity.h"

#include "kit/foundation/Format.h"
#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"

namespace pellak {
namespace {

kit::Value json(const std::string& text) {
    return kit::json::parse(text);
}

class ActivityRecordsTest : public kit::testing::Test {};

TEST_F(ActivityRecordsTest, ActivityDetailFromTheWholeReply) {
    auto activity = SchoolActivityEntity::fromDictionary(json(R"({
        "result": true, "id": 77, "userId": 5, "description": "about", "name": "Run", "schoolId": "3",
        "isSchool": 1, "partNumber": "4", "collectId": 0,
        "sendUserDTO": {"id": 9, "headImgPath": "h.png", "name": "Wu"},
        "partUserList": [{"id": 1}, {"id": 2}], "imgList": ["a.png", "b.png"]})"));
    ASSERT_TRUE(activity);
    EXPECT_TRUE(activity->result);
    // Conversion goes both ways: the number 77 becomes the text "77" here, while the text "3"
    // under schoolId becomes the number 3 below.
    EXPECT_EQ(activity->idNumber, "77");
    EXPECT_EQ(activity->userId, "5");
    EXPECT_EQ(activity->descriptionMy, "about");
    EXPECT_EQ(activity->schoolId, 3);
    EXPECT_EQ(activity->partNumber, 4);
    ASSERT_TRUE(activity->userInfo);
    // The nested user has renamed keys of its own: its "id" lands in userId and its "headImgPath"
    // in headImg.
    EXPECT_EQ(activity->userInfo->userId, "9");
    EXPECT_EQ(activity->userInfo->headImg, "h.png");
    ASSERT_EQ(activity->partUserList.size(), 2u);
    EXPECT_EQ(activity->partUserList[1]->userId, "2");
    EXPECT_EQ(activity->imgList.count(), 2u);
}

TEST_F(ActivityRecordsTest, ActivityKeyMap) {
    EXPECT_EQ(SchoolActivityEntity::map(), (kit::Dictionary{{"idNumber", "id"},
                                                            {"descriptionMy", "description"},
                                                            {"userInfo", "sendUserDTO"},
                                                            {"categoryId", "id"}}));
    // The categoryId pair names no property: "id" still goes to idNumber only.
    auto activity = SchoolActivityEntity::fromDictionary(json(R"({"id": 6})"));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->idNumber, "6");
    // Comparing whole dictionaries, not just idNumber, shows that the reply changed no other field
    // that toDictionary writes.
    auto expected = SchoolActivityEntity::create();
    expected->idNumber = "6";
    EXPECT_EQ(activity->toDictionary(), expected->toDictionary());
}

TEST_F(ActivityRecordsTest, ListPageRecordsCarryThePageTotals) {
    std::string entries;
    for (int i = 0; i < 10; ++i) {
        // The comma is left out for i = 0, which keeps the joined text a valid JSON array. joinNum
        // is quoted and id is not, so both forms of a number are read.
        entries += kit::format(R"(%s{"id": %d, "joinNum": "%d", "place": "P", "sendUserDTO": {"id": 1}})",
                               i ? "," : "", i, i);
    }
    auto list = SchoolActivityEntity::listFromReply(json(kit::format(
        R"({"totalNumber": "57", "myJoinActivityNum": 2, "myCollectActivityNum": 3, "activityDTO": [%s]})",
        entries)));
    ASSERT_EQ(list.size(), 10u);
    // The totals stand once at the top of the reply, beside activityDTO, and are copied into each
    // of the ten records.
    for (const auto& activity : list) {
        EXPECT_EQ(activity->totalNumber, 57);
        EXPECT_EQ(activity->myJoinActivityNum, 2);
        EXPECT_EQ(activity->myCollectActivityNum, 3);
        EXPECT_EQ(activity->place, "P");
        EXPECT_FALSE(activity->userInfo); // list entries carry no publisher
    }
    EXPECT_EQ(list[9]->idNumber, "9");
    EXPECT_EQ(list[9]->joinNum, 9);

    // A dictionary where the array belongs, or a reply that is itself an array, gives an empty
    // list and not an error.
    EXPECT_TRUE(SchoolActivityEntity::listFromReply(json(R"({"activityDTO": {"id": 1}})")).empty());
    EXPECT_TRUE(SchoolActivityEntity::listFromReply(json("[]")).empty());
}

TEST_F(ActivityRecordsTest, CategoryFromEntry) {
    auto category = CategoryEntity::fromDictionary(
        json(R"({"id": 3, "name": "Sport", "description": "d", "sequence": 2, "image": "i.png"})"));
    ASSERT_TRUE(category);
    EXPECT_EQ(category->categoryId, 3);
    EXPECT_EQ(category->name, "Sport");
    EXPECT_EQ(category->descriptionMy, "d");
    EXPECT_EQ(category->sequence, "2");
}

TEST_F(ActivityRecordsTest, LessonDetailFromVideoDTO) {
    auto lesson = VideoDetailEntity::fromDetail(json(R"({
        "id": 8, "userVideoId": "4", "name": "Lesson", "description": "d", "vu": "v", "uu": "u", "pu": "p",
        "sequence": 2, "browserCount": 100, "topOrder": 5})"));
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->videoId, 8);
    EXPECT_EQ(lesson->userVideoId, 4);
    EXPECT_EQ(lesson->descriptionMy, "d");
    EXPECT_EQ(lesson->pu, "p");
    EXPECT_EQ(lesson->sequence, 2);
    // The reply holds 100 and 5 for these two keys, but fromDetail does not take them over, so
    // both stay 0.
    EXPECT_EQ(lesson->browserCount, 0);
    EXPECT_EQ(lesson->topOrder, 0);
}

} // namespace
} // namespace pellak
