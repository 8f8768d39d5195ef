// The rules every applicant screen shares: what a done change is, how ids travel, which rows are
// refused, which sex mark a row shows, and how a reply's applicant becomes a record.

#include "orgadmin/ApplicantRecords.h"

#include "kit/foundation/Json.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

// Cases below are written as the JSON text a server would send, so they pass through the same
// value types as a real reply.
kit::Value parsed(const char* text) {
    return kit::json::parse(text);
}

// A missing `error` reads as 0; one that is neither a number nor a text is no 0.
TEST(ApplicantRecords, ChangeCountsAsDoneOnlyWithErrorZeroAndDataAtLeastOne) {
    struct Case {
        const char* reply;
        bool done;
    };
    // Each row breaks or bends one condition. Data "2" is done because a text is read as a number,
    // while data [1] is not, since a list gives no number. A null error counts like a missing one.
    // The last two rows have no dictionary at the top, so there is neither error nor data to read.
    const Case cases[] = {
        {R"({"error":0,"data":1})", true},    {R"({"error":0,"data":"2"})", true},
        {R"({"error":0,"data":0})", false},   {R"({"error":0})", false},
        {R"({"error":1,"data":1})", false},   {R"({"data":1})", true},
        {R"({"error":null,"data":1})", true}, {R"({"error":[0],"data":1})", false},
        {R"({"error":"0","data":1})", true},  {R"({"error":0,"data":[1]})", false},
        {R"([{"error":0,"data":1}])", false}, {R"("ok")", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(applyChangeDone(parsed(c.reply)), c.done) << c.reply;
    }
}

TEST(ApplicantRecords, IdsJoinWithOneCommaBetweenAndNoneAfter) {
    EXPECT_EQ(joinIds({"3001", "3002"}), "3001,3002");
    // An empty id is dropped together with its comma, so the result is 3001,3003 and not
    // 3001,,3003.
    EXPECT_EQ(joinIds({"3001", "", "3003"}), "3001,3003");
    EXPECT_EQ(joinIds({}), "");
}

TEST(ApplicantRecords, RefusedRowsAndSexMarksReadNumbersAsText) {
    // State 3 comes once as a number and once as a text, and both rows must go. The row with no
    // state at all is kept.
    const auto rows = parsed(R"([{"userId":1,"selected":3},{"userId":"2","selected":"0"},{"userId":"3"},
                                 {"userId":"4","selected":"3"}])");
    const auto array = *rows.array();
    std::vector<kit::Value> list(array.begin(), array.end());
    EXPECT_TRUE(isRefusedRow(list[0]));
    const auto kept = notRefusedRows(list);
    // Stops here on a wrong count, because the next lines index the list.
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(kept[0]["userId"].stringValue(), "2");
    EXPECT_EQ(kept[1]["userId"].stringValue(), "3");

    EXPECT_EQ(sexImageName(std::string("2")), "male_circle");
    EXPECT_EQ(sexImageName(std::string("1")), "female_circle");
    for (const auto& other :
         {std::optional<std::string>("0"), std::optional<std::string>(""), std::optional<std::string>()}) {
        EXPECT_FALSE(sexImageName(other));
    }
}

TEST(ApplicantRecords, ApplicantsFillFromRepliesOfAnyShape) {
    // Numbers turn into texts, while a null or a dictionary in a text field leaves it empty. An
    // unknown key is ignored.
    const auto record = OrgDetailOrgApplyModel::fromDictionary(
        parsed(R"({"userId":3001,"selected":1,"name":"王浩然","header":null,"sex":{"x":1},"classes":"软工",
                   "unknown":"x"})"));
    EXPECT_EQ(record->userId, "3001");
    EXPECT_EQ(record->selected, "1");
    EXPECT_EQ(record->name, "王浩然");
    EXPECT_FALSE(record->header);
    EXPECT_FALSE(record->sex);
    EXPECT_FALSE(record->department);
}

TEST(ApplicantRecords, ChangeParametersKeepTheServersOrderAndLeaveOutAnAbsentPush) {
    const auto pass = applyChangeParams("501", "3001", 1, std::nullopt);
    // The keys are compared as a list, so their order counts as well as their presence.
    EXPECT_EQ(pass.keys(), (std::vector<std::string>{"schoolId", "clubId", "userId", "selected"}));
    const auto refuse = applyChangeParams("501", "3001,3002", 3, 2);
    EXPECT_EQ(refuse.keys(), (std::vector<std::string>{"schoolId", "clubId", "userId", "selected", "push"}));
    EXPECT_EQ(refuse.get("push").integerValue(), 2);
}

} // namespace
} // namespace pellak
