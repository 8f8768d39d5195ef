// The club records read from replies as the club routes send them, and from replies that are not.

#include "org/OrgModels.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak {
namespace {

using OrgModels = kit::testing::Test;

kit::Value json(const std::string& text) {
    return kit::json::parse(text);
}

// Ids sent as numbers or as strings both end up as text, so 12 and "12" name the same club.
TEST_F(OrgModels, ListEntriesTakeTheirIdsFromTheirOwnKeys) {
    auto top = SchoolOrgsModel::listFromArray(json(R"([{"id": 12, "name": "Chess"}])"));
    ASSERT_EQ(top.size(), 1U);
    EXPECT_EQ(top[0]->clubId, "12");
    EXPECT_EQ(top[0]->name, "Chess");
    EXPECT_FALSE(top[0]->headPic);

    // A count of 0 is kept as "0" while a missing one stays unset, so the two can be told apart.
    auto mine = SchoolMyOrgsModel::listFromArray(json(R"([{"id": "3", "newMes": 0}, {"id": "4"}])"));
    ASSERT_EQ(mine.size(), 2U);
    EXPECT_EQ(mine[0]->msgCount, "0");
    EXPECT_FALSE(mine[1]->msgCount);

    // The quick-search entry reads "clubId", never "id".
    auto entries = SchoolSearchDataModel::listFromArray(json(R"([{"id": 7, "name": "A"}])"));
    // The entry is kept even though its club id is unset, so code that uses these entries has to
    // check the id first.
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_FALSE(entries[0]->clubId);

    auto rows =
        SchoolOrgSearchResultModel::listFromArray(json(R"([{"id": 5, "sum": 35, "introduce": "hello"}])"));
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0]->resultOrgId, "5");
    EXPECT_EQ(rows[0]->sum, "35");
}

TEST_F(OrgModels, HostileListsGiveNoRecords) {
    // The first four texts are not lists at all; the last is a list whose elements are a number, a
    // string, null and a list. Elements that are not objects are skipped, not turned into blank
    // records.
    for (const char* text : {R"({"id": 1})", "\"text\"", "42", "null", R"([1, "x", null, [2]])"}) {
        EXPECT_TRUE(SchoolOrgsModel::listFromArray(json(text)).empty()) << text;
    }
    // Deep nesting and a NUL byte inside a name neither crash nor leak into other fields.
    std::string deep(5000, '[');
    // The brackets balance, and the outermost list holds only another list, so no record can come
    // of it however deep the parser goes.
    deep += std::string(5000, ']');
    EXPECT_TRUE(SchoolOrgsModel::listFromArray(json(deep)).empty());
    kit::Dictionary row;
    // The length 3 is passed because a string built from the bare literal would stop at the NUL
    // and hold just "9".
    row.set("id", kit::Value(std::string("9\0x", 3)));
    row.set("name", kit::Value(kit::Array{kit::Value(1)}));
    auto record = SchoolOrgsModel::fromDictionary(kit::Value(row));
    EXPECT_EQ(record->clubId->size(), 3U);
    EXPECT_FALSE(record->name);
}

TEST_F(OrgModels, AClubsRoleIsReadFromItsOwnRecordAndUnknownRolesAreOutsiders) {
    struct Case {
        const char* reply;
        OrgRole role;
        const char* text;
    };
    // Numbers and strings are read alike, and spaces around the number are dropped. Roles 1 and 2
    // are both Officer, but roleText keeps them apart. A value outside the known roles falls back
    // in both results: 7 gives Outsider and "0", not "7".
    const Case cases[] = {
        {R"({"role": "0"})", OrgRole::Outsider, "0"},
        {R"({"role": "3"})", OrgRole::Member, "3"},
        {R"({"role": 1})", OrgRole::Officer, "1"},
        {R"({"role": "2"})", OrgRole::Officer, "2"},
        {R"({"role": -1})", OrgRole::Head, "-1"},
        {R"({"role": " -1 "})", OrgRole::Head, "-1"},
        {R"({})", OrgRole::Outsider, "0"},
        {R"({"role": null})", OrgRole::Outsider, "0"},
        {R"({"role": "admin"})", OrgRole::Outsider, "0"},
        {R"({"role": 7})", OrgRole::Outsider, "0"},
        {R"({"role": ["1"]})", OrgRole::Outsider, "0"},
        {R"({"role": 1.5})", OrgRole::Outsider, "0"},
    };
    for (const auto& c : cases) {
        auto record = OrgDetailVCModel::fromDictionary(json(c.reply));
        EXPECT_EQ(record->orgRole(), c.role) << c.reply;
        EXPECT_EQ(record->roleText(), c.text) << c.reply;
    }
    // A null record counts as an outsider, so callers may ask before the club has loaded.
    EXPECT_EQ(orgRoleOf(nullptr), OrgRole::Outsider);
    EXPECT_FALSE(orgRoleIsOfficer(OrgRole::Member));
    EXPECT_TRUE(orgRoleIsOfficer(OrgRole::Head));
}

TEST_F(OrgModels, ADetailRecordMapsItsIdAndKeepsTheIntroductionHeight) {
    auto record = OrgDetailVCModel::fromDictionary(
        json(R"({"id": 501, "number": 10501, "category": 2, "pending": "3", "introduce": "hello"})"));
    EXPECT_EQ(record->clubId, "501");
    EXPECT_EQ(record->number, "10501");
    EXPECT_EQ(record->category, "2");
    // The first call measures the text and the record keeps the result, which is why the much
    // longer introduction set next still gives the same height.
    const double height = record->introduceHeight();
    EXPECT_GT(height, 20);
    record->introduce = std::string(2000, 'x');
    EXPECT_EQ(record->introduceHeight(), height);
    // Setting 0 drops the kept height, so the next call measures the 2000 characters. Code that
    // changes the introduction has to do this to get a new height.
    record->setIntroduceHeight(0);
    EXPECT_GT(record->introduceHeight(), height);

    auto row = SchoolOrgSearchResultModel::fromDictionary(json(R"({"introduce": ""})"));
    EXPECT_EQ(row->introduceHeight(), 0);
}

TEST_F(OrgModels, APhotoPostReadsItsPicturesAndYearGroup) {
    auto posts = OrgDetailDisplayModel::listFromArray(json(R"([
        {"id": 7, "crsyear": "2", "img": ["a", 3, "b"], "day": 25, "month": 5},
        {"id": 8, "img": "not a list"}])"));
    ASSERT_EQ(posts.size(), 2U);
    EXPECT_EQ(posts[0]->cellId, "7");
    EXPECT_EQ(posts[0]->crsyear, 2);
    // The number 3 among the pictures becomes "3" in its place; it is not dropped.
    EXPECT_EQ(posts[0]->img, (std::vector<std::string>{"a", "3", "b"}));
    EXPECT_EQ(posts[0]->day, "25");
    // A missing year group reads as 0, and an "img" that is no list gives no pictures; the post
    // itself is kept.
    EXPECT_EQ(posts[1]->crsyear, 0);
    EXPECT_TRUE(posts[1]->img.empty());

    auto labels = OrgDetailApplyLabelModel::listFromArray(json(R"([{"id": 3, "name": "会编程"}])"));
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_EQ(labels[0]->labelId, "3");

    auto activity = OrgActivityModel::listFromArray(json(R"([{"activityId": 9, "comments": "4"}])"));
    ASSERT_EQ(activity.size(), 1U);
    EXPECT_EQ(activity[0]->activityId, "9");
    // Conversion follows the field's type: here the text "4" becomes a number, while the day 25
    // above became text.
    EXPECT_EQ(activity[0]->comments, 4);
}

} // namespace
} // namespace pellak
