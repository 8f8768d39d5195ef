// The countdown reminder operations: routes and fields ("conten" when changing), records from the
// list, and the failure roads (only adding shows a network failure).

#include "Entity/SingleRemindVO.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+Reminder.h"

namespace pellak::testing {
namespace {

// Runs the four reminder operations through the shared table checker, then two extra replies of
// the list route by hand. A row pairs a scripted reply with the fields expected in the request,
// the call to make and a check of what the call delivered through the Outcome. The hand-written
// part follows the same path: script the reply, make the call, finish, then read the Outcome.
class ReminderOperationsTest : public PortAPITest {};

TEST_F(ReminderOperationsTest, ByTheTable) {
    std::vector<OperationCase> cases = {
        {"list",
         "course/remind/TGlzdA",
         "GET",
         true,
         R"({"error":0,"data":[{"id":1,"content":"四级","time":"2025-12-20 09:00:00","label":"考"},"x"]})",
         {{"schoolId", "10"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::querySingleRemind(
                 s, [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             // The reply's second entry is the text "x", not a dictionary, and is dropped without
             // failing the list.
             ASSERT_EQ(o.value.count(), 1u);
             const auto remind = o.value.at(0).objectAs<SingleRemindVO>();
             // The clock time is cut off: "2025-12-20 09:00:00" becomes the bare date.
             EXPECT_EQ(remind->time, "2025-12-20");
             // No such field is in the reply; the record derives it.
             EXPECT_EQ(remind->day, "8");
             EXPECT_EQ(remind->lable, "考");
         }},
        {"add",
         "course/remind/YWRk",
         "POST",
         true,
         R"({"error":0,"data":{"id":5}})",
         {{"content", "四级"}, {"userId", "42"}, {"time", "2025-12-20"}},
         {"place", "conten"},
         [](auto& s, auto& o) {
             // Without a place the field is missing from the request, not sent empty.
             PortAPI::addSingleRemind(s, "2025-12-20", "四级", std::nullopt, o.received(), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value["id"].integerValue(), 5); },
         {},
         {},
         {"*"}},
        {"change",
         "course/remind/ZWRpdA",
         "POST",
         true,
         R"({"error":0,"data":{}})",
         {{"id", "5"}, {"conten", "六级"}, {"time", "2026-06-01"}, {"place", "A楼"}},
         {"content"},
         [](auto& s, auto& o) {
             PortAPI::modifySingleRemind(s, "5", "2026-06-01", "六级", "A楼", o.received(), o.failed());
         }},
        {"delete",
         "course/remind/ZGVsZXRl",
         "POST",
         true,
         R"({"error":0})",
         {{"id", "5"}},
         {},
         [](auto& s, auto& o) { PortAPI::deleteSingleRemind(s, "5", o.success(), o.failed()); }},
    };
    for (auto& c : cases) {
        c.refusalToasts = {};
        // The row marked "*" keeps its mark; the other rows are set to expect no toast on a
        // network failure.
        if (c.networkToasts != std::vector<std::string>{"*"}) {
            c.networkToasts = {};
        }
    }
    checkOperations(cases);

    // A refusal hands on "msg"; an empty list is a success.
    script("course/remind/TGlzdA", R"({"error":2,"msg":"未登录"})");
    Outcome refused;
    // A null result block is enough here, since a refusal goes to the failed block.
    PortAPI::querySingleRemind(*sender, nullptr, refused.failed());
    finish(refused);
    EXPECT_EQ(refused.failure->value.textOr(), "未登录");
    script("course/remind/TGlzdA", R"({"error":0})");
    // Starts with one record, so the final check proves that the block really replaced the list.
    std::vector<std::shared_ptr<SingleRemindVO>> list{SingleRemindVO::create()};
    Outcome empty;
    PortAPI::querySingleRemind(*sender, empty.result(list), empty.failed());
    finish(empty);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace pellak::testing
