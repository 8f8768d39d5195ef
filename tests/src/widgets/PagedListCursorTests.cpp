// The paged-list engine on a list that pages by a cursor: what a next page's request carries, a
// last row that cannot say where the list goes on, replies overtaken by newer requests, the end.

#include "PagedListAnswers.h"
#include "kit/testing/Fixture.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// Runs the paged-list engine with its send hook replaced, so each request is parked with its
// parameters and both callbacks until a test answers it by index. A test asks for a first or next
// page, calls the parked success or failure in whatever order it wants to try, then checks the
// rows, the end flag and how many requests were made. Building a new list empties the parked
// requests, so index 0 is again that list's first request. The last test needs no list and checks
// the removal of repeated rows directly.
struct Sent {
    kit::Value params;
    PagedListSuccess success;
    PagedListFailure failure;
};

class PagedListCursor : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        PagedListSpec spec;
        spec.route = "r=comment/list";
        // The request's count and pageSize below are separate settings that have to agree: the
        // list judges a full page by pageSize, while the server would only see count.
        spec.fixedParams = kit::Dictionary{{"count", kit::Value("3")}};
        spec.rowsPath = {"data"};
        spec.pageSize = 3;
        spec.idKey = "id";
        // Each entry is the request parameter, the row key it is read from, and the value for the
        // first page. gmtCreate starts at "0"; lastId has a nil first value, so it is left out
        // until a row can supply it.
        spec.cursor = {{"gmtCreate", "time", kit::Value("0")}, {"lastId", "id", kit::Value()}};
        make(std::move(spec));
    }

    // Resets only the parked requests. endLoading, atEnd and toasts carry over, so a test that
    // builds several lists clears the ones it counts.
    void make(PagedListSpec spec) {
        sent.clear();
        list = kit::create<PagedList>(std::move(spec));
        // The hooks reach the fixture through a plain this, so the list must not be used once its
        // test is over.
        list->send = [this](const std::string&, const kit::Value& params, PagedListSuccess ok,
                            PagedListFailure fail) {
            sent.push_back({params, std::move(ok), std::move(fail)});
        };
        list->view.endLoading = [this] { ++endLoading; };
        list->view.setAtEnd = [this](bool end) { atEnd = end; };
        list->view.toast = [this](const std::string& text) { toasts.push_back(text); };
    }

    // Rows whose cursor values are their id and a time made from it.
    static kit::Value row(int id) {
        // The id is pasted after a 0, so 3 gives a day of 03; ids 1 to 9 keep the times in the
        // same order as the ids.
        return kit::Value(kit::Dictionary{{"id", kit::Value(std::to_string(id))},
                                          {"time", kit::Value("2026-01-0" + std::to_string(id))}});
    }
    static kit::Value page(std::vector<kit::Value> rows) {
        kit::Array array;
        for (auto& value : rows) {
            array.add(std::move(value));
        }
        return kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", kit::Value(array)}});
    }
    // Ids run upward from the first: pageOf(4, 3) holds 4, 5 and 6. A count of 0 gives a
    // well-formed reply with no rows.
    static kit::Value pageOf(int from, int count) {
        std::vector<kit::Value> rows;
        for (int id = from; id < from + count; ++id) {
            rows.push_back(row(id));
        }
        return page(std::move(rows));
    }
    // The qualifier is needed: a bare shownIds would find this member, which takes no arguments.
    std::vector<std::string> shownIds() const { return testing::shownIds(*list); }

    std::shared_ptr<PagedList> list;
    std::vector<Sent> sent;
    int endLoading = 0;
    bool atEnd = false;
    std::vector<std::string> toasts;
};

TEST_F(PagedListCursor, ANextPageAsksForWhatFollowsTheLastRowShown) {
    list->loadFirst(false);
    ASSERT_EQ(sent.size(), 1U);
    // Compares the whole dictionary, so an extra parameter fails as surely as a missing one.
    EXPECT_TRUE(sent[0].params.isEqual(
        kit::Value(kit::Dictionary{{"count", kit::Value("3")}, {"gmtCreate", kit::Value("0")}})))
        << "the first page carries the first values, no page number, nothing for a value without one";
    sent[0].success(pageOf(1, 3));
    EXPECT_FALSE(atEnd);

    list->loadMore();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_TRUE(sent[1].params.isEqual(kit::Value(kit::Dictionary{
        {"count", kit::Value("3")}, {"gmtCreate", kit::Value("2026-01-03")}, {"lastId", kit::Value("3")}})));
    EXPECT_TRUE(sent[1].params["page"].isNil());
    sent[1].success(pageOf(4, 3));
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

    // A row the screen puts on top (a comment just written) does not move the cursor; a number
    // at the cursor's key goes out as the number it is.
    list->mutableRows().insert(list->mutableRows().begin(), row(9));
    // This row goes to the bottom, so the cursor must now come from it and not from row 6, the
    // last one a reply brought.
    list->mutableRows().push_back(
        kit::Value(kit::Dictionary{{"id", kit::Value(7)}, {"time", kit::Value(1700000000)}}));
    list->loadMore();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[2].params["gmtCreate"].integerValue(), 1700000000);
    EXPECT_TRUE(sent[2].params["lastId"].isInteger());
}

TEST_F(PagedListCursor, ALastRowWithoutAUsableCursorAsksNothing) {
    // Only the time is spoilt; the id stays a good "3". One unusable value out of the two is
    // enough to hold the request back.
    const std::vector<std::pair<const char*, kit::Value>> cursors{
        {"absent", kit::Value()},
        {"null", kit::Value::null()},
        {"a dictionary", kit::Value(kit::Dictionary{{"t", kit::Value("1")}})},
        {"an array", kit::Value(kit::Array{kit::Value("1")})},
        {"a bool", kit::Value(true)},
    };
    for (const auto& [name, value] : cursors) {
        SCOPED_TRACE(name);
        // make takes the spec by value, so the copy is complete before the list it came from is
        // replaced.
        make(list->spec());
        endLoading = 0;
        kit::Dictionary last{{"id", kit::Value("3")}};
        // Nil stands for a key that is not there at all, which keeps the absent case apart from
        // the explicit null.
        if (!value.isNil()) {
            last.set("time", value);
        }
        list->loadFirst(false);
        sent[0].success(page({row(1), row(2), kit::Value(last)}));
        EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "2", "3"}));
        // The first page's reply may already have raised the counter, so only the step made by
        // loadMore is compared.
        const int ended = endLoading;
        list->loadMore();
        EXPECT_EQ(sent.size(), 1U) << "asking without a cursor would bring the start of the list again";
        EXPECT_EQ(endLoading, ended + 1) << "the pull-up indicator stops";
        EXPECT_FALSE(atEnd);
        EXPECT_EQ(list->rows().size(), 3U);
    }
}

TEST_F(PagedListCursor, AReplyOvertakenByANewerRequestIsNotApplied) {
    list->loadFirst(false);
    sent[0].success(pageOf(1, 3));
    list->loadMore();       // sent[1]: after row 3
    list->loadFirst(false); // sent[2]: a pull-down meanwhile
    sent[1].success(pageOf(4, 3));
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "2", "3"})) << "the older next page is dropped";
    list->loadMore();
    EXPECT_EQ(sent.size(), 3U) << "no next page while the first page is on its way";
    sent[2].success(page({row(5), row(6), row(7)}));
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"5", "6", "7"}));
    list->loadMore();
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_EQ(sent[3].params["lastId"].stringValue(), "7");
    // A first page that fails while an older next page is still out: the next page's late answer
    // does not paint over what the failure left.
    list->loadFirst(false);
    // The newer request is now finished, so nothing newer is pending when sent[3] answers. Being
    // overtaken has to outlast the request that did it.
    sent[4].failure();
    sent[3].success(pageOf(8, 3));
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"5", "6", "7"}));
}

TEST_F(PagedListCursor, TheEndByThePageItsServerSends) {
    struct EndCase {
        const char* name;
        PagedEnd rule;
        int firstCount;
        int nextCount; // -1: no next page is asked for
        bool endsAfterFirst;
        bool endsAfterNext;
    };
    // All cases use a page size of 3. ShortPage ends below it: 2 ends, 4 goes on. UnevenPage ends
    // on any other count: 4 and 0 both end.
    const std::vector<EndCase> cases{
        {"short page: a full page goes on", PagedEnd::ShortPage, 3, 3, false, false},
        {"short page: a shorter one ends", PagedEnd::ShortPage, 3, 2, false, true},
        {"short page: a longer one goes on", PagedEnd::ShortPage, 3, 4, false, false},
        {"short page: a short first page ends at once", PagedEnd::ShortPage, 2, -1, true, true},
        {"uneven page: a full page goes on", PagedEnd::UnevenPage, 3, 3, false, false},
        {"uneven page: a longer next page ends", PagedEnd::UnevenPage, 3, 4, false, true},
        {"uneven page: a longer first page ends", PagedEnd::UnevenPage, 4, -1, true, true},
        {"uneven page: an empty next page ends", PagedEnd::UnevenPage, 3, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedListSpec spec = list->spec();
        spec.endRule = c.rule;
        spec.endToast = "到底了";
        make(std::move(spec));
        toasts.clear();
        list->loadFirst(false);
        sent[0].success(pageOf(1, c.firstCount));
        // The flag may still be true from the case before, so a list that goes on has to report
        // false itself.
        EXPECT_EQ(atEnd, c.endsAfterFirst);
        // Reaching the end on the first page shows no toast; only a next page that ends the list
        // does.
        EXPECT_TRUE(toasts.empty());
        list->loadMore();
        if (c.nextCount < 0) {
            EXPECT_EQ(sent.size(), 1U) << "a list at its end asks no more";
            continue;
        }
        ASSERT_EQ(sent.size(), 2U);
        // Ids carry on after the first page, so no row repeats and the total is the plain sum,
        // such as 3 + 4 = 7.
        sent[1].success(pageOf(1 + c.firstCount, c.nextCount));
        EXPECT_EQ(atEnd, c.endsAfterNext);
        EXPECT_EQ(toasts.size(), c.endsAfterNext ? 1U : 0U);
        EXPECT_EQ(list->rows().size(), static_cast<std::size_t>(c.firstCount + c.nextCount));
    }
}

TEST_F(PagedListCursor, PagesOfRecordsRideInRows) {
    auto record = kit::create<kit::Object>();
    list->loadFirst(false);
    sent[0].success(pagedRowsReply(
        kit::Array{pagedRecordRow(record, {{"time", kit::Value("t")}, {"id", kit::Value("1")}})}));
    ASSERT_EQ(list->rows().size(), 0U) << "these rows are under \"rows\", not this list's \"data\"";
    PagedListSpec spec = list->spec();
    spec.rowsPath = {"rows"};
    // With a size of 1 the single row is a full page. At 3 it would end the list under either rule
    // tested above, and the loadMore below would send nothing.
    spec.pageSize = 1;
    make(std::move(spec));
    list->loadFirst(false);
    sent[0].success(pagedRowsReply(
        kit::Array{pagedRecordRow(record, {{"time", kit::Value("t")}, {"id", kit::Value("1")}})}));
    ASSERT_EQ(list->rows().size(), 1U);
    // Compares pointers: the row hands back the same object, not an equal copy.
    EXPECT_EQ(pagedRecord<kit::Object>(list->rows()[0]), record);
    EXPECT_EQ(pagedRecord<kit::Object>(kit::Value(kit::Dictionary{{"record", kit::Value("text")}})), nullptr);
    // A refused page is no page: the list's failure roads run, nothing is added.
    list->loadMore();
    // The refusal arrives through the success callback, so the list has to recognise it from the
    // reply itself.
    sent[1].success(pagedRefusal("busy"));
    EXPECT_EQ(list->rows().size(), 1U);
}

// A server paging on equal times may send a row again: from where the new page starts, a row
// whose id an earlier row has goes; rows without an id stay.
TEST(DropRepeatedRows, ARowAgainGoesFromWhereTheNewPageStarts) {
    struct Case {
        std::vector<const char*> ids; // nullptr: a row without an id
        std::size_t from;
        std::vector<const char*> kept;
    };
    // In the second case rows 0 and 1 lie before the start and stay, though both are "a"; "b" is
    // new, and the last "a" goes. A start of 5 in a list of two changes nothing.
    const std::vector<Case> cases = {
        {{"a", "b", "a", "c", "b"}, 0, {"a", "b", "c"}},
        {{"a", "a", "b", "a"}, 2, {"a", "a", "b"}},
        {{"a", "b"}, 5, {"a", "b"}},
        {{nullptr, "a", nullptr, "a"}, 1, {nullptr, "a", nullptr}},
        {{}, 0, {}},
    };
    auto idOf = [](const kit::Value& row) -> std::optional<std::string> { return row["id"].optionalText(); };
    for (const auto& c : cases) {
        std::vector<kit::Value> rows;
        for (const char* id : c.ids) {
            rows.push_back(id ? kit::Value(kit::Dictionary{{"id", kit::Value(id)}})
                              : kit::Value(kit::Dictionary{}));
        }
        dropRepeatedRows(rows, c.from, idOf);
        // Must stop the test on a mismatch, since the loop uses the index into rows for kept as
        // well.
        ASSERT_EQ(rows.size(), c.kept.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(idOf(rows[i]), c.kept[i] ? std::optional<std::string>(c.kept[i]) : std::nullopt) << i;
        }
    }
}

} // namespace
} // namespace pellak
