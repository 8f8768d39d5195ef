// Circle records: the post builder's normalised ids and counters, the type number, the lazily
// parsed attachments (hostile info texts included), and the group's archive and copy.

#include "Entity/CircleListVO.h"
#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"
#include "net/PortAPI+Circle.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Owns the sender for the length of a test, because the post builder takes it by reference. post()
// parses a JSON text and runs the builder on it, and returns null when the text holds something
// other than a dictionary.
class CircleRecordsTest : public kit::testing::Test {
protected:
    std::shared_ptr<CircleListVO> post(std::string_view json) {
        return PortAPI::createCircleVOWithDic(*sender_, kit::json::parse(json));
    }
    std::shared_ptr<kit::Object> sender_ = kit::create<kit::Object>();
};

// The builder settles on one type per field: ids, sex and type become texts and thumbs, collected
// and commented become numbers, while the comments counter is kept as a text.
TEST_F(CircleRecordsTest, BuilderNormalisesIdsAndCounters) {
    const auto full = post(R"({"circleId":1234,"userId":"7","sex":2,"type":2,"thumbs":"7","collected":1,
        "comments":3,"nickname":"甲","settop":true,"thumbsUser":"甲、乙","commentText":"好","commented":1,
        "info":"[]","gmtCreate":"2025-12-12 09:00:00"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->circleId, "1234");
    EXPECT_EQ(full->userId, "7");
    EXPECT_EQ(full->sex, "2");
    EXPECT_EQ(full->type, "2");
    // The reply has no groupId or schoolId. The builder gives empty texts for them, so these ids
    // need no check for a missing value.
    EXPECT_EQ(full->groupId, "");
    EXPECT_EQ(full->schoolId, "");
    EXPECT_EQ(full->thumbs, 7);
    EXPECT_EQ(full->thumbed, 0);
    EXPECT_EQ(full->collected, 1);
    EXPECT_EQ(full->comments, "3");
    EXPECT_TRUE(full->settop);
    EXPECT_EQ(full->thumbsUser, "甲、乙");
    EXPECT_EQ(full->commented, 1);
    EXPECT_EQ(full->nickname, "甲");

    // Wrong kinds, nulls and a value that is no dictionary.
    const auto odd = post(R"({"circleId":[1],"userId":null,"thumbs":{"a":1},"comments":"x","type":{}})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->circleId, "");
    EXPECT_EQ(odd->userId, "");
    EXPECT_EQ(odd->thumbs, 0);
    // A counter text without digits counts as zero, and as this counter is a text the result is
    // "0", not an empty text.
    EXPECT_EQ(odd->comments, "0");
    EXPECT_EQ(odd->getType(), 0);
    EXPECT_FALSE(post("[1]"));
    EXPECT_FALSE(post("\"x\""));
}

// The texts "1", "2" and "4" give their own number. Zero is the answer for the rest of the table:
// "5", a negative number, a word, an empty text and no type at all.
TEST_F(CircleRecordsTest, TypeNumber) {
    const std::pair<std::optional<std::string>, int> cases[] = {
        {"1", 1}, {"2", 2}, {"4", 4}, {"5", 0}, {"0", 0}, {"", 0}, {std::nullopt, 0}, {"-2", 0}, {"x", 0}};
    for (const auto& [type, number] : cases) {
        CircleListVO record;
        record.type = type;
        EXPECT_EQ(record.getType(), number) << type.value_or("(none)");
    }
}

// infoArray() parses the info text on its first call and keeps the resulting list. Each case
// therefore changes info afterwards to see whether the kept list or the new text is used.
TEST_F(CircleRecordsTest, AttachmentsParsedOnFirstUse) {
    struct Case {
        const char* name;
        std::optional<std::string> info;
        std::optional<std::size_t> count; // none: no list
    };
    // The nul byte case needs the explicit length 15, which is the 14 characters of the array plus
    // the NUL. Without it the string would end before the NUL and hold a valid array with one
    // picture.
    const Case cases[] = {
        {"two pictures", R"([{"id":5,"path":"http://p/1.jpg","size":"1.5K"},{"path":"http://p/2.jpg"}])", 2},
        {"empty array", "[]", 0},
        {"not json", "{oops", 0},
        {"not an array", R"({"path":"x"})", 0},
        {"wrong elements", R"([1,"a",null,[]])", 0},
        {"nul byte", std::string("[{\"path\":\"a\"}]\0", 15), 0},
        {"cut off", R"([{"path":"a")", 0},
        {"deep nesting", std::string(2000, '[') + std::string(2000, ']'), 0},
        {"no info", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = CircleListVO::create();
        record->info = c.info;
        const auto* list = record->infoArray();
        // No info text gives a null pointer, while an unreadable one gives an empty list. Callers
        // must therefore check the pointer before using the list.
        ASSERT_EQ(list != nullptr, c.count.has_value());
        if (!list) {
            // Nothing kept: a later info text is still read.
            record->info = "[]";
            ASSERT_TRUE(record->infoArray());
            continue;
        }
        EXPECT_EQ(list->size(), *c.count);
        // Kept after the first call.
        record->info = R"([{"path":"other"},{},{}])";
        // The new info holds three elements and no case expects three, so a second parse would
        // show up here.
        EXPECT_EQ(record->infoArray()->size(), *c.count);
    }
    auto record = CircleListVO::create();
    record->info = R"([{"id":5,"path":"http://p/1.jpg","size":"1.5K"}])";
    // This is a reference into the list the record keeps, so it must not be used after
    // setInfoArray replaces that list.
    const auto& first = record->infoArray()->front();
    EXPECT_EQ(first->idNumber, "5");
    EXPECT_EQ(first->path, "http://p/1.jpg");
    EXPECT_EQ(first->size, "1.5K");
    record->setInfoArray({});
    // The info text still describes one picture. A list that was set, even an empty one, takes
    // precedence over parsing it.
    EXPECT_TRUE(record->infoArray()->empty());
}

TEST_F(CircleRecordsTest, GroupArchiveAndCopy) {
    const auto group = CircleGroupVO::fromDictionary(kit::json::parse(
        R"({"id":3,"name":"失物","icon":"http://i/3.png","upload":"2","guide":"说点什么"})"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->strGroupID, "3");
    // A failed ASSERT_TRUE returns from this lambda only, which protects the reads below it but
    // lets the test go on with the next comparison.
    const auto expectSame = [&](const std::shared_ptr<CircleGroupVO>& other) {
        ASSERT_TRUE(other);
        EXPECT_NE(other.get(), group.get());
        EXPECT_EQ(other->strGroupID, group->strGroupID);
        EXPECT_EQ(other->name, group->name);
        EXPECT_EQ(other->icon, group->icon);
        EXPECT_EQ(other->upload, group->upload);
        EXPECT_EQ(other->guide, group->guide);
    };
    // The group passes through archived bytes and must come back as a separate object with the
    // same five fields.
    expectSame(CircleGroupVO::unarchive(model::archive(kit::Value(group))));
    expectSame(group->copy());
    EXPECT_FALSE(CircleGroupVO::unarchive(kit::Data()));
}

} // namespace
} // namespace pellak::testing
