// A participant list's state without a window: the records it reads from first pages, later pages
// and searches, its page counters, the applicants not refused and the ticks a refusal takes off.

#include "src/widgets/PagedListAnswers.h"

#include "activitymanage/ManagerRecords.h"
#include "activitymanage/ParticipantListState.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

struct Scripted {
    explicit Scripted(ManagerList kind) : state(kit::create<ParticipantListState>(kind, "101")) {
        state->list()->send = [this](const std::string&, const kit::Value& params, PagedListSuccess success,
                                     PagedListFailure) {
            sent.push_back(params);
            answers.push_back(std::move(success));
        };
    }
    void answer(const kit::Value& reply) { testing::answerLatest(answers, reply); }
    std::vector<std::string> recordIds() const {
        std::vector<std::string> ids;
        if (state->values().records == ReplyRecords::Applicants) {
            if (!state->checkModel() || !state->checkModel()->data) {
                return ids;
            }
            for (const auto& row : state->checkModel()->data->data) {
                ids.push_back(row->userId.value_or(""));
            }
        } else {
            if (!state->model() || !state->model()->data) {
                return ids;
            }
            for (const auto& row : state->model()->data->enter) {
                ids.push_back(row->userId.value_or(""));
            }
        }
        return ids;
    }

    std::shared_ptr<ParticipantListState> state;
    std::vector<kit::Value> sent;
    std::vector<PagedListSuccess> answers;
};

// A page of participants under the list's rows key; "2" is a refused applicant.
kit::Value participantPage(const char* rowsKey, const std::vector<const char*>& ids, int num) {
    kit::Array rows;
    for (const char* id : ids) {
        rows.add(kit::Value(kit::Dictionary{{"userId", kit::Value(id)},
                                            {"selected", kit::Value(std::string(id) == "2" ? 2 : 0)}}));
    }
    return kit::Value(kit::Dictionary{
        {"error", kit::Value(0)},
        {"data", kit::Value(kit::Dictionary{{rowsKey, kit::Value(rows)}, {"num", kit::Value(num)}})}});
}

TEST(ParticipantListState, ReadsEachKindsRepliesIntoItsRecords) {
    const struct {
        ManagerList kind;
        const char* rowsKey;
    } kinds[] = {
        {ManagerList::SignManager, "enter"},      {ManagerList::CheckManager, "data"},
        {ManagerList::SignUpManager, "sign"},     {ManagerList::ExceptionManager, "enter"},
        {ManagerList::AdminSignManager, "enter"}, {ManagerList::ClubCheck, "data"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind.kind));
        Scripted h(kind.kind);
        const bool review = h.state->values().rowKind == RowKind::Review;
        h.state->list()->loadFirst(false);
        ASSERT_EQ(h.sent.size(), 1U);
        EXPECT_TRUE(h.state->savedParams().sameObject(*h.sent.back().dictionary()));
        h.state->list()->setSelected("2", true);
        h.answer(participantPage(kind.rowsKey, {"1", "2"}, 3));
        EXPECT_EQ(h.recordIds(), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(h.state->pages(), 2);
        EXPECT_EQ(h.state->maxPages(), 3);
        EXPECT_EQ(h.state->notRefusedCount(), review ? 1 : 0);
        EXPECT_EQ(h.state->list()->isSelected("2"), !review) << "a refused applicant cannot stay ticked";

        h.state->list()->loadMore();
        h.answer(participantPage(kind.rowsKey, {"3"}, 3));
        EXPECT_EQ(h.recordIds(), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(h.state->pages(), 3);
        h.state->list()->loadMore();
        h.answer(participantPage(kind.rowsKey, {"4"}, 3));
        EXPECT_EQ(h.recordIds().size(), 3U) << "the page that reaches num adds nothing";

        // A search shows its rows in the records and leaves the list request's parameters.
        const kit::Dictionary listParams = h.state->savedParams();
        h.state->list()->search("张", false);
        EXPECT_TRUE(h.state->savedParams().sameObject(listParams));
        h.answer(participantPage("data", {"8"}, 0));
        EXPECT_EQ(h.recordIds(), (std::vector<std::string>{"8"}));
        EXPECT_EQ(h.state->maxPages(), 3);

        h.state->list()->setSelected("8", true);
        const auto records = h.state->selectedInfo();
        ASSERT_EQ(records.size(), 1U);
        EXPECT_TRUE(records.at("8")->selected);
    }
}

// Replies of the wrong shape take nothing that is not a row, and the list goes on: rows that
// are not a list, rows that are not records, a count of the wrong type, ids with a NUL byte or of
// the wrong type, a thousand rows where ten were asked, a record nested far down.
TEST(ParticipantListState, ReadsHostileRepliesWithoutTakingWhatIsNotARow) {
    kit::Value deep(kit::Dictionary{{"userId", kit::Value("9")}});
    for (int depth = 0; depth < 2000; ++depth) {
        deep = kit::Value(kit::Dictionary{{"data", deep}});
    }
    kit::Array many;
    for (int i = 0; i < 1000; ++i) {
        many.add(kit::Value(kit::Dictionary{{"userId", kit::Value(std::to_string(i))}}));
    }
    const auto page = [](kit::Value rows, kit::Value num) {
        return kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{{"enter", std::move(rows)}, {"num", std::move(num)}})}});
    };
    const struct {
        const char* name;
        kit::Value reply;
        std::size_t rows;
    } cases[] = {
        {"rows as text", page(kit::Value("1,2"), kit::Value(1)), 0},
        {"data as a list",
         kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", kit::Value(kit::Array{})}}), 0},
        {"rows that are not records",
         page(kit::Value(kit::Array{kit::Value(1), kit::Value("x")}), kit::Value(1)), 0},
        {"num as text",
         page(kit::Value(kit::Array{kit::Value(kit::Dictionary{{"userId", kit::Value("1")}})}),
              kit::Value("three")),
         1},
        {"an id with a NUL byte",
         page(kit::Value(
                  kit::Array{kit::Value(kit::Dictionary{{"userId", kit::Value(std::string("1\0\x01", 3))}})}),
              kit::Value(1)),
         1},
        {"a thousand rows", page(kit::Value(many), kit::Value(1)), 1000},
        {"nested far down", deep, 0},
        {"not a record", kit::Value("<html>"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted h(ManagerList::SignManager);
        h.state->list()->loadFirst(false);
        h.answer(c.reply);
        EXPECT_EQ(h.recordIds().size(), c.rows);
        // The list reads the next good first page as if nothing had come before.
        h.state->list()->loadFirst(false);
        h.answer(participantPage("enter", {"1", "2"}, 1));
        EXPECT_EQ(h.recordIds(), (std::vector<std::string>{"1", "2"}));
    }
}

} // namespace
} // namespace pellak
