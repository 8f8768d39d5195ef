/*
 * Checks the records behind the discovery page, the lost-and-found notices and the market goods.
 * Replies go through createWithDic, fromDictionary, fromDetail or listFromArray, and the tests
 * read back the converted fields, the nested users and the photo lists. createWithDic also stores
 * the raw reply in the standard user defaults, from which createWithDefultCache rebuilds the page
 * until clearFindMainEntity removes it. Detail builders take fewer keys than a reply may hold, so
 * several tests check that a field stays unset.
 */
#include "Entity/FindLostEntity.h"
#include "Entity/FindMainEntity.h"
#include "Entity/MarketEntity.h"
#include "support/Helpers.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

namespace pellak {
namespace {

using kit::testing::json;

class BoardRecordsTest : public kit::testing::Test {};

// Two tests share this reply. The field test depends on the order and number of entries, on the
// "junk" element, on the null startTime and on the keys missing from the second top and activity
// entries, so a change here must be matched there.
const char* kDiscoveryReply = R"({
    "result": true,
    "discoverTopDTOList": [
        {"id": 1, "topOrder": 2, "type": "web", "imgPath": "t1.png", "guide": "g"},
        {"id": "2", "topOrder": "1", "type": 3, "imgPath": "t2.png"}
    ],
    "activityDTOList": [
        {"id": 11, "listImage": "a.png", "name": "Run", "guide": "go", "startTime": "2026-01-01", "place": "Hall"},
        {"id": 12, "name": "Swim", "startTime": null},
        "junk"
    ],
    "interestClassDTOList": [{"id": 21, "keyWord": "chess", "color": "#ff0000"}],
    "lostFundDTOList": null,
    "schoolMarketDTOList": [{"id": 31, "order": 1, "imgPath": "m.png", "price": 12.5, "name": "Lamp"}]
})";

TEST_F(BoardRecordsTest, DiscoveryPageFromReply) {
    auto page = FindMainEntity::createWithDic(json(kDiscoveryReply));
    ASSERT_TRUE(page);

    ASSERT_EQ(page->discoverTopDTOList.size(), 2u);
    EXPECT_EQ(page->discoverTopDTOList[0]->idNumber, "1");
    EXPECT_EQ(page->discoverTopDTOList[0]->topOrder, "2");
    EXPECT_EQ(page->discoverTopDTOList[0]->guide, "g");
    EXPECT_EQ(page->discoverTopDTOList[1]->type, "3");
    // The second top entry has no "guide" and reads as an empty text, whereas an activity without
    // one, further down, has no value at all.
    EXPECT_EQ(page->discoverTopDTOList[1]->guide, "");

    // The reply lists three activities, but the text "junk" is no dictionary and is skipped, which
    // leaves two.
    ASSERT_EQ(page->activityDTOList.size(), 2u);
    const auto& run = page->activityDTOList[0];
    EXPECT_EQ(run->idNumber, "11");
    EXPECT_EQ(run->listImage, "a.png");
    EXPECT_EQ(run->guide, "go");
    EXPECT_EQ(run->startTime, "2026-01-01");
    EXPECT_FALSE(run->place); // the page shows only its own few fields
    // A null start time comes out as an empty text, so a reader of this field cannot tell null
    // from "".
    EXPECT_EQ(page->activityDTOList[1]->startTime, "");
    EXPECT_FALSE(page->activityDTOList[1]->guide);

    ASSERT_EQ(page->interestClassDTOList.size(), 1u);
    EXPECT_EQ(page->interestClassDTOList[0]->keyWord, "chess");
    EXPECT_EQ(page->interestClassDTOList[0]->color, "#ff0000");
    EXPECT_TRUE(page->lostFundDTOList.empty());
    ASSERT_EQ(page->schoolMarketDTOList.size(), 1u);
    EXPECT_EQ(page->schoolMarketDTOList[0]->price, "12.5");
    EXPECT_EQ(page->schoolMarketDTOList[0]->order, "1");
}

// Building a page has a side effect: createWithDic puts the unconverted reply under
// kFindMainInfoKey, so a cached page goes through the same conversion as a fresh one.
TEST_F(BoardRecordsTest, DiscoveryReplyIsKeptWholeAndRebuilt) {
    kit::Value reply = json(kDiscoveryReply);
    ASSERT_TRUE(FindMainEntity::createWithDic(reply));
    kit::Value kept = kit::UserDefaults::standard().objectForKey(kFindMainInfoKey);
    EXPECT_EQ(kept, reply);
    EXPECT_TRUE(kept["lostFundDTOList"].isNull());

    kit::UserDefaults::resetStandard(); // as after a restart
    auto cached = FindMainEntity::createWithDefultCache();
    ASSERT_TRUE(cached);
    // The cached page already exists when this line calls createWithDic again, so the second call
    // cannot influence what is compared.
    EXPECT_EQ(cached->toDictionary(), FindMainEntity::createWithDic(reply)->toDictionary());

    FindMainEntity::clearFindMainEntity();
    EXPECT_FALSE(FindMainEntity::createWithDefultCache());
}

// A reply that is an array, or no value at all, gives no page and leaves the stored reply alone.
// The one top entry from the first call is therefore still there afterwards.
TEST_F(BoardRecordsTest, DiscoveryReplyOfTheWrongShapeKeepsNothing) {
    ASSERT_TRUE(FindMainEntity::createWithDic(json(R"({"discoverTopDTOList": [{"id": 1}]})")));
    EXPECT_FALSE(FindMainEntity::createWithDic(json(R"([{"discoverTopDTOList": []}])")));
    EXPECT_FALSE(FindMainEntity::createWithDic(kit::Value()));
    auto cached = FindMainEntity::createWithDefultCache();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->discoverTopDTOList.size(), 1u);

    // The reply itself is a dictionary here, so a page is built. Only the lists of the wrong kind
    // come out empty.
    auto empty =
        FindMainEntity::createWithDic(json(R"({"discoverTopDTOList": {"id": 1}, "activityDTOList": 3})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->discoverTopDTOList.empty());
    EXPECT_TRUE(empty->activityDTOList.empty());
}

// The match is on the exact text "found". Another letter case, the number 1, null and a missing
// key all give 0, the same as "lost".
TEST_F(BoardRecordsTest, LostAndFoundTypeIsOneOnlyForFound) {
    struct Case {
        const char* reply;
        std::int64_t type;
    } cases[] = {{R"({"type": "found"})", 1}, {R"({"type": "lost"})", 0}, {R"({"type": "FOUND"})", 0},
                 {R"({"type": 1})", 0},       {R"({"type": null})", 0},   {R"({})", 0}};
    for (const Case& c : cases) {
        auto notice = FindLostEntity::fromDictionary(json(c.reply));
        ASSERT_TRUE(notice);
        // The reply is printed on failure because the loop would otherwise not show which case
        // went wrong.
        EXPECT_EQ(notice->type, c.type) << c.reply;
    }
}

TEST_F(BoardRecordsTest, LostAndFoundDetailFromObj) {
    auto notice = FindLostDatailEntity::fromDetail(json(R"({
        "id": 5, "type": "found", "name": "Key", "detail": "d", "gmtCreate": "2026-01-01 10:00:00",
        "location": "Gate", "tel": "138", "status": "ongoing", "time": "t", "collectId": "8",
        "commentNumber": 3, "schoolId": 9, "commendList": [1],
        "userDTO": {"id": 2, "name": "Wu", "organization": "Arts"},
        "imgDTOList": [{"id": 1, "imgPath": "p.png"}]})"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->idNumber, "5");
    EXPECT_EQ(notice->type, 1);
    EXPECT_EQ(notice->location, "Gate");
    EXPECT_EQ(notice->collectId, 8);
    EXPECT_EQ(notice->commentNumber, 3);
    // The reply does hold schoolId 9 and a commendList with one element, but fromDetail leaves
    // both fields unset.
    EXPECT_FALSE(notice->schoolId);
    EXPECT_TRUE(notice->commendList.empty());
    ASSERT_TRUE(notice->userInfo);
    EXPECT_EQ(notice->userInfo->userId, "2");
    // The organization arrives as the plain text "Arts" and is wrapped in a record, where it
    // becomes the name.
    EXPECT_EQ(notice->userInfo->organizationEntity->name, "Arts");
    ASSERT_EQ(notice->photos.size(), 1u);
    EXPECT_EQ(notice->photos[0]->imgPath, "p.png");
    EXPECT_FALSE(FindLostDatailEntity::fromDetail(json("[]")));
}

TEST_F(BoardRecordsTest, GoodsDetailFromObj) {
    auto goods = MarketDatailEntity::fromDetail(json(R"({
        "id": 4, "name": "Lamp", "price": 12.5, "status": "在售", "recommend": true, "location": "x",
        "seeNumber": 10, "userDTO": {"id": 3, "headImgPath": "h"},
        "imgDTOList": [{"id": 1, "imgPath": "a.png"}, {"id": 2, "imgPath": "b.png"}]})"));
    ASSERT_TRUE(goods);
    EXPECT_EQ(goods->idNumber, "4");
    EXPECT_EQ(goods->price, "12.5");
    EXPECT_EQ(goods->seeNumber, "10");
    // The reply has no collectId, and 0 stands for that.
    EXPECT_EQ(goods->collectId, 0); // not collected
    EXPECT_EQ(goods->photos.size(), 2u);
    // In a detail the pictures go to photos and imgDTOList stays empty. List entries built by
    // listFromArray fill imgDTOList instead, so code that handles both must look in the right one.
    EXPECT_TRUE(goods->imgDTOList.empty());
    // "recommend" is true and "location" is "x" in the reply, yet the detail record takes neither.
    // List entries do read "recommend".
    EXPECT_FALSE(goods->recommend);
    EXPECT_FALSE(goods->location);
    ASSERT_TRUE(goods->userInfo);
    EXPECT_EQ(goods->userInfo->headImg, "h");
}

TEST_F(BoardRecordsTest, GoodsListEntries) {
    auto list = MarketEntity::listFromArray(json(R"([
        {"id": 1, "name": "a", "recommend": true, "imgDTOList": [{"id": 9}]},
        {"id": 2, "name": "b", "recommend": "0"}])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0]->recommend);
    // The text "0" counts as false, so a flag sent as a text is read by its content and not by
    // being present.
    EXPECT_FALSE(list[1]->recommend);
    ASSERT_EQ(list[0]->imgDTOList.size(), 1u);
    EXPECT_EQ(list[0]->imgDTOList[0]->idNumber, "9");
}

} // namespace
} // namespace pellak
