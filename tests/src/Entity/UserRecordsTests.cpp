/*
 * Checks how user, comment and blacklist records are filled from server replies, mainly where a
 * member's name, type or nesting differs from the reply's. Identifiers become text in the user and
 * blacklist records but numbers in comments, and nested objects are either kept as records or
 * flattened to single names. Fields that are missing stay empty or fall back to a default,
 * depending on the member. One test sends a user through the archive to see what is left out.
 */
#include "Entity/BlackUserEntity.h"
#include "Entity/CommentEntity.h"
#include "Entity/OtherUserEntity.h"
#include "Entity/UserInfoEntity.h"
#include "support/Helpers.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"

namespace pellak {
namespace {

using kit::testing::json;

class UserRecordsTest : public kit::testing::Test {};

TEST_F(UserRecordsTest, UserInfoReadsIdAndHeadImgPathThroughItsKeyMap) {
    // The mapped keys and the members' own names both appear, so the choice shows: "id" and
    // "headImgPath" are read, "userId" and "headImg" are passed over. The number 42 arrives as the
    // text "42".
    auto user = UserInfoEntity::fromDictionary(
        json(R"({"id": 42, "userId": "ignored", "headImgPath": "h.png", "headImg": "ignored", "name": "Lin",
                 "schoolEntity": {"idNumber": "1", "name": "North"}, "organizationEntity": {"name": "Arts"},
                 "isVoiceRemind": 1})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, "42");
    EXPECT_EQ(user->headImg, "h.png");
    EXPECT_EQ(user->name, "Lin");
    ASSERT_TRUE(user->schoolEntity);
    EXPECT_EQ(user->schoolEntity->name, "North");
    ASSERT_TRUE(user->organizationEntity);
    EXPECT_EQ(user->organizationEntity->name, "Arts");
    EXPECT_TRUE(user->isVoiceRemind);
    // The map runs from member to reply key: looking up "userId" gives "id".
    EXPECT_EQ(UserInfoEntity::map(), (kit::Dictionary{{"userId", "id"}, {"headImg", "headImgPath"}}));
}

TEST_F(UserRecordsTest, EmbeddedUserFromUserDTO) {
    // In this form the organization is a plain text that becomes the name of an
    // organizationEntity. The reply has no school, yet schoolEntity exists without a name, and
    // "nickName" is skipped although it is present.
    auto user = UserInfoEntity::fromUserDTO(json(
        R"({"id": 7, "headImgPath": "h", "name": "n", "year": 2014, "organization": "College", "nickName": "x"})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, "7");
    EXPECT_EQ(user->headImg, "h");
    EXPECT_EQ(user->name, "n");
    EXPECT_EQ(user->year, "2014");
    EXPECT_FALSE(user->nickName);
    ASSERT_TRUE(user->schoolEntity);
    EXPECT_FALSE(user->schoolEntity->name);
    ASSERT_TRUE(user->organizationEntity);
    EXPECT_EQ(user->organizationEntity->name, "College");

    // A null organization still leaves its entity in place, only without a name.
    auto bare = UserInfoEntity::fromUserDTO(json(R"({"organization": null})"));
    ASSERT_TRUE(bare);
    ASSERT_TRUE(bare->organizationEntity);
    EXPECT_FALSE(bare->organizationEntity->name);

    // An array gives no user, even when its one element would be a valid one.
    EXPECT_FALSE(UserInfoEntity::fromUserDTO(json(R"([{"id": 7}])")));
}

TEST_F(UserRecordsTest, PasswordNeverGoesIntoAnArchive) {
    auto user = UserInfoEntity::create();
    user->password = "secret";
    user->name = "n";
    auto back = UserInfoEntity::unarchive(model::archive(kit::Value(user)));
    ASSERT_TRUE(back);
    // The name coming back shows that the archive itself worked, so an empty password means that
    // this field was left out and not that the record was lost.
    EXPECT_EQ(back->name, "n");
    EXPECT_FALSE(back->password);
}

TEST_F(UserRecordsTest, OtherUserProfileFromTheQueryObject) {
    // Nested objects are flattened: "name" of schoolDTO goes to schoolName, "team" of
    // classGradeDTO to className. The top-level "name" is not copied, and the text "2" becomes the
    // number 2 for sex.
    auto profile = OtherUserEntity::fromDictionary(json(R"({
        "schoolDTO": {"name": "North"}, "blackUserId": 15, "nickName": "nick", "name": "not filled",
        "classGradeDTO": {"team": "3", "grade": 2014}, "organizationDTO": {"name": "Arts"},
        "professionalDTO": {"name": "Maths"}, "sex": "2", "headImg": "h.png"})"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->schoolName, "North");
    EXPECT_EQ(profile->blackUserId, "15");
    EXPECT_EQ(profile->nickName, "nick");
    EXPECT_FALSE(profile->name);
    EXPECT_EQ(profile->className, "3");
    EXPECT_EQ(profile->grade, "2014");
    EXPECT_EQ(profile->organizationName, "Arts");
    EXPECT_EQ(profile->professionalName, "Maths");
    EXPECT_EQ(profile->sex, 2);
    EXPECT_EQ(profile->headImageUrl, "h.png");
}

TEST_F(UserRecordsTest, MissingBlacklistFieldReadsAsNotBlacklisted) {
    // An absent key, a null and an array all give the text "0" and not an empty field, while the
    // absent school leaves schoolName empty.
    for (const char* reply :
         {R"({"nickName": "n"})", R"({"blackUserId": null})", R"({"blackUserId": [1]})"}) {
        auto profile = OtherUserEntity::fromDictionary(json(reply));
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->blackUserId, "0") << reply;
        EXPECT_FALSE(profile->schoolName) << reply;
    }
    auto user = UserInfoEntity::fromDictionary(json(R"({"id": 1})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->blackUserId, "0");
}

TEST_F(UserRecordsTest, CommentUserIdReadsNumbersAndNumericTexts) {
    // Text that is no number, a null and a missing key all read as 0, so a userId of 0 does not
    // tell which of them occurred.
    struct Case {
        const char* reply;
        std::int64_t userId;
    } cases[] = {{R"({"userId": 123})", 123},
                 {R"({"userId": "123"})", 123},
                 {R"({"userId": "abc"})", 0},
                 {R"({"userId": null})", 0},
                 {R"({})", 0}};
    for (const Case& c : cases) {
        auto comment = CommentEntity::fromDictionary(json(c.reply));
        ASSERT_TRUE(comment);
        EXPECT_EQ(comment->userId, c.userId) << c.reply;
    }
    // Conversion runs both ways within one record: the text "9" becomes the number 9 for
    // commentId, while the number 1400000000 becomes text for createTime.
    auto comment =
        CommentEntity::fromDictionary(json(R"({"id": "9", "content": "hi", "createTime": 1400000000})"));
    EXPECT_EQ(comment->commentId, 9);
    EXPECT_EQ(comment->content, "hi");
    EXPECT_EQ(comment->createTime, "1400000000");
}

TEST_F(UserRecordsTest, BlacklistEntriesWriteIdentifiersAsText) {
    auto list = BlackUserEntity::listFromArray(json(R"({"blackUserDTOList": [
        {"userId": 1, "blackUserId": 2, "id": 3, "blackUserName": "Wu", "blackUserHeadImg": "w.png"}]})")
                                                   ["blackUserDTOList"]);
    // This has to stop the test on failure, since the lines below index the first element.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->userId, "1");
    EXPECT_EQ(list[0]->blackUserId, "2");
    // The entry's own "id" goes to idNumber, apart from the identifiers of the two users it links.
    EXPECT_EQ(list[0]->idNumber, "3");
    EXPECT_EQ(list[0]->name, "Wu");
    EXPECT_EQ(list[0]->headImg, "w.png");
}

} // namespace
} // namespace pellak
