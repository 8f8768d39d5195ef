// The organiser's list reply as records: every key into its field (the body's three renamed keys
// included), numbers as texts and numeric texts as integers, and hostile replies giving sane
// records or none, never a crash.

#include "activity/AdminActivityRecords.h"
#include "kit/foundation/Json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellak {
namespace {

// The reply mixes plain numbers with numeric strings, so most checks below also test a conversion:
// 10 arrives as the text "10", and the pager's "1" as the integer 1. The "unknown" list has to be
// passed over without spoiling the record.
TEST(OrganiserRecords, EveryKeyFillsItsField) {
    const auto page = AdminActivitiesInfoModel::fromDictionary(kit::json::parse(R"({
        "currentSchoolId": 10, "pager": {"status": "1", "erro": "ok"}, "unknown": [1, 2],
        "activities": [{
            "sponsor_name": "学校", "type_name": "讲座", "online_name": "线下", "vote_name": "",
            "evaluate_name": "志愿", "activity_id": 5, "school_id": "10", "sponsor": 1, "type_id": "3",
            "online": "0", "vote": "0", "people": 30, "signin": "1", "attend": "1",
            "attend_start_time": "a", "attend_end_time": "b", "audit": "1", "comment_type": "0",
            "evaluate": "0", "volunteer": "1", "status": "2", "browse": 7, "user_id": 3,
            "activity_info": {
                "id": 101, "title": "新年晚会", "list_image": "l.png", "start_time": "12-31 19:00",
                "end_time": "12-31 22:00", "place": "大礼堂", "image": "i.png", "text": "t",
                "gmt_create": "g", "_start_time": "2026-12-31 19:00", "_end_time": "2026-12-31 22:00",
                "start_time_full": "ignored", "comment_count": 4, "people_count": "128",
                "activitymethodtype": "2", "recommend": 1,
                "sponsor_name": "s", "type_name": "t", "online_name": "o", "vote_name": "v",
                "evaluate_name": "e",
                "zt": {"type": -1, "isbegin": "1", "sum": 15}}}]})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentSchoolId, "10");
    ASSERT_TRUE(page->pager);
    EXPECT_EQ(page->pager->status, 1);
    EXPECT_EQ(page->pager->erro, "ok");
    ASSERT_EQ(page->activities.size(), 1U);
    const Acitivities& row = *page->activities[0];
    EXPECT_EQ(row.sponsor_name, "学校");
    EXPECT_EQ(row.vote_name, "");
    EXPECT_EQ(row.activity_id, "5");
    EXPECT_EQ(row.sponsor, "1");
    EXPECT_EQ(row.people, "30");
    EXPECT_EQ(row.attend_end_time, "b");
    EXPECT_EQ(row.browse, "7");
    EXPECT_EQ(row.user_id, "3");
    ASSERT_TRUE(row.activity_info);
    const ActivityInfo& body = *row.activity_info;
    // Row and body each have a field named activity_id. The row's comes from its own key (5), the
    // body's from "id" (101), and the different numbers would show a mix-up.
    EXPECT_EQ(body.activity_id, "101");
    EXPECT_EQ(body.title, "新年晚会");
    // The full times are read from "_start_time" and "_end_time". The similar key
    // "start_time_full" is a decoy: if it were read, the text "ignored" would turn up here.
    EXPECT_EQ(body.full_start_time, "2026-12-31 19:00");
    EXPECT_EQ(body.full_end_time, "2026-12-31 22:00");
    EXPECT_EQ(body.comment_count, "4");
    EXPECT_EQ(body.people_count, "128");
    EXPECT_EQ(body.activitymethodtype, 2);
    EXPECT_EQ(body.recommend, "1");
    EXPECT_EQ(body.evaluate_name, "e");
    ASSERT_TRUE(body.zt);
    EXPECT_EQ(body.zt->type, -1);
    EXPECT_EQ(body.zt->isbegin, 1);
    EXPECT_EQ(body.zt->sum, "15");
}

// Wraps the inner text in that many list brackets: nested(2, "1") gives [[1]], and an empty inner
// text leaves the innermost list empty. The depth must not be negative, as the cast would turn it
// into an enormous length.
std::string nested(int depth, const char* inner) {
    return std::string(static_cast<std::size_t>(depth), '[') + inner +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(OrganiserRecords, HostileRepliesGiveSaneRecords) {
    struct Case {
        const char* name;
        std::string data; // the reply's `data`, as JSON
        bool record;      // a page record at all
        std::size_t rows;
        std::int64_t status;
        std::int64_t type;
        // Stays empty when there is no first row, when that row has no body, and when the title is
        // of the wrong kind.
        std::optional<std::string> title; // of the first row's body
    };
    std::string huge = R"({"pager": {"status": 1}, "activities": [)";
    for (int i = 0; i < 20000; ++i) {
        // The comma goes before each row except the first, which keeps the list valid JSON. The
        // std::string is needed because two bare literals can't be joined with +.
        huge += (i ? "," : "") + std::string(R"({"activity_info": {"id": )") + std::to_string(i) + "}}";
    }
    huge += "]}";
    const Case cases[] = {
        {"null data", "null", false, 0, 0, 0, std::nullopt},
        {"a list for data", "[1, 2]", false, 0, 0, 0, std::nullopt},
        {"a text for data", R"("data")", false, 0, 0, 0, std::nullopt},
        {"cut off", R"({"activities": [{"activity_info": {"title": "半)", false, 0, 0, 0, std::nullopt},
        {"no activities, no pager", "{}", true, 0, 0, 0, std::nullopt},
        {"activities of the wrong kind", R"({"activities": "many", "pager": [1]})", true, 0, 0, 0,
         std::nullopt},
        {"rows that are no objects are skipped",
         R"({"activities": [1, "x", null, [], {"activity_info": {"title": "留下"}}]})", true, 1, 0, 0,
         "留下"},
        {"wrong kinds inside a row",
         R"({"pager": {"status": "end"}, "activities": [{"user_id": {"a": 1}, "activity_info": {"title": [1],
             "activitymethodtype": "abc", "zt": {"type": "x", "isbegin": [], "sum": {}}}}]})",
         true, 1, 0, 0, std::nullopt},
        {"a body and a state that are no objects",
         R"({"activities": [{"activity_info": "none"}, {"activity_info": {"zt": 3}}]})", true, 2, 0, 0,
         std::nullopt},
        {"a NUL inside a text",
         R"({"activities": [{"activity_info": {"title": "a\u0000b", "zt": {"type": 1}}}]})", true, 1, 0, 1,
         std::string("a\0b", 3)},
        {"deep nesting inside a field",
         R"({"activities": [{"activity_info": {"title": )" + nested(500, "1") + R"(, "zt": {"type": 2}}}]})",
         true, 1, 0, 2, std::nullopt},
        {"nesting past what is read", R"({"activities": )" + nested(5000, "") + "}", false, 0, 0, 0,
         std::nullopt},
        {"a huge page", huge, true, 20000, 1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = AdminActivitiesInfoModel::fromDictionary(kit::json::parse(c.data));
        // A mismatch here ends the whole test, so the cases after it don't run. The softer checks
        // below let the loop go on, and the trace names the case that failed.
        ASSERT_EQ(page != nullptr, c.record);
        if (!page) {
            continue;
        }
        EXPECT_EQ(page->activities.size(), c.rows);
        // Zero stands for both a missing pager and a status that could not be read, so the table
        // needs just one value for the two.
        EXPECT_EQ(page->pager ? page->pager->status : 0, c.status);
        // front() on an empty vector is undefined, so pages without rows stop here.
        if (page->activities.empty()) {
            continue;
        }
        const auto& body = page->activities.front()->activity_info;
        EXPECT_EQ(body && body->zt ? body->zt->type : 0, c.type);
        // Both sides are optionals, so a missing title differs from an empty one. The comparison
        // goes by length, which is why the NUL case builds its expected text with an explicit
        // length of 3: from a bare literal it would end after "a".
        EXPECT_EQ(body ? body->title : std::nullopt, c.title);
    }
}

} // namespace
} // namespace pellak
