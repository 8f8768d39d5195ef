// The paged-list engine on a list paged through a key list: the keys and the rows above them
// first, then pages of rows for successive slices of the keys; the end, failures of either
// request, replies overtaken by newer ones or by a reset, and hostile replies.

#include "PagedListAnswers.h"
#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// One captured call of the list's send. It keeps both callbacks, so a test plays the server by
// hand and can answer late, out of order or not at all.
struct KeyRequest {
    std::string url;
    kit::Value params;
    PagedListSuccess success;
    PagedListFailure failure;
};

// The id travels as text: key(7) is {"postId": "7"}. rowsFor copies that text into a row's "id",
// which lets shown ids be compared with the keys asked for.
kit::Value key(int id) {
    return kit::Value(kit::Dictionary{{"postId", kit::Value(std::to_string(id))}});
}

// The second argument is a count, not an end: keysOf(100, 3) gives the keys 100, 101 and 102.
kit::Value keysOf(int from, int count) {
    kit::Array keys;
    for (int id = from; id < from + count; ++id) {
        keys.add(key(id));
    }
    return kit::Value(keys);
}

kit::Value keyedRow(const std::string& id) {
    return kit::Value(kit::Dictionary{{"id", kit::Value(id)}});
}

class PagedListKeys : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        PagedListSpec spec;
        spec.route = "r=feed/keys";
        spec.fixedParams = kit::Dictionary{{"group", kit::Value(3)}};
        // Where the key reply carries the rows shown above the keyed ones. The rows of later pages
        // are read from keyList.rowsPath instead, as each request has its own reply shape.
        spec.rowsPath = {"data", "pinned"};
        // Also the length of a slice of keys: 45 keys go out as 20, 20 and 5.
        spec.pageSize = 20;
        spec.idKey = "id";
        PagedKeyList keyList;
        keyList.keysPath = {"data", "keys"};
        keyList.route = "r=feed/rows";
        keyList.params = kit::Dictionary{{"user", kit::Value("u1")}};
        keyList.param = "keys";
        keyList.rowsPath = {"data"};
        spec.keyList = std::move(keyList);
        make(std::move(spec));
    }

    // Starts a case afresh with a new list and cleared records, so sent[0] is again the first
    // request. The spec comes in by value, so make(list->spec()) has its own copy before the
    // assignment releases the old list. atEnd keeps its value: after a case that ended, it turns
    // false only when the new list says so.
    void make(PagedListSpec spec) {
        sent.clear();
        failedDrawn = 0;
        empties.clear();
        list = kit::create<PagedList>(std::move(spec));
        // Nothing is answered here. The request is stored in the order of sending, and the list
        // waits until a test calls one of its callbacks.
        list->send = [this](const std::string& url, const kit::Value& params, PagedListSuccess ok,
                            PagedListFailure fail) {
            sent.push_back({url, params, std::move(ok), std::move(fail)});
        };
        list->view.setAtEnd = [this](bool end) { atEnd = end; };
        list->view.failed = [this] { ++failedDrawn; };
        list->view.showEmpty = [this](bool empty) { empties.push_back(empty); };
    }

    // Builds the reply to the key request with both parts where SetUp's paths look for them,
    // data.keys and data.pinned, and error 0 for success. keys is any value, not just an array, so
    // that tests can pass a malformed one.
    static kit::Value keysReply(const kit::Value& keys, std::vector<std::string> pinned = {}) {
        kit::Array rows;
        for (const auto& id : pinned) {
            rows.add(keyedRow(id));
        }
        return kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{{"keys", keys}, {"pinned", kit::Value(rows)}})}});
    }
    // The rows of the keys a slice asked for, one each.
    static kit::Value rowsFor(const KeyRequest& slice) {
        kit::Array rows;
        // The slice went out as JSON text, so it is parsed back here. Text that holds no list
        // falls back to an empty array and gives no rows.
        for (const auto& asked :
             kit::json::parse(slice.params["keys"].stringValue()).array().value_or(kit::Array())) {
            rows.add(keyedRow(asked["postId"].stringValue()));
        }
        return kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", kit::Value(rows)}});
    }
    // Fits lists that send their keys as text, the setting SetUp leaves in place. The test that
    // turns asText off compares the parameter directly.
    static kit::Array askedIn(const KeyRequest& slice) {
        return kit::json::parse(slice.params["keys"].stringValue()).array().value_or(kit::Array());
    }
    std::vector<std::string> shownIds() const { return testing::shownIds(*list); }

    std::shared_ptr<PagedList> list;
    std::vector<KeyRequest> sent;
    bool atEnd = false;
    int failedDrawn = 0;
    // Keeps the whole sequence of showEmpty calls, not the last value, so a test also notices a
    // repeated or a missing call.
    std::vector<bool> empties;
};

TEST_F(PagedListKeys, TheKeysComeFirstThenPagesOfTheirRowsUntilNoneIsPending) {
    // Each case plays a list to its end. The counts cover a short last page, a last page that is
    // exactly full, and a single key.
    struct Case {
        const char* name;
        int keys;
        std::vector<std::size_t> slices; // the keys each page asks for
    };
    const std::vector<Case> cases{
        {"45 keys: pages of 20, 20 and 5", 45, {20, 20, 5}},
        {"exactly 20: one page, and the end at once", 20, {20}},
        {"one key", 1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(list->spec());
        list->loadFirst(false);
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(sent[0].url, list->urlOf("r=feed/keys"));
        EXPECT_TRUE(sent[0].params.isEqual(kit::Value(kit::Dictionary{{"group", kit::Value(3)}})));
        sent[0].success(keysReply(keysOf(1, c.keys), {"p1", "p2"}));
        EXPECT_EQ(shownIds(), (std::vector<std::string>{"p1", "p2"})) << "the pinned rows show at once";
        EXPECT_EQ(empties, std::vector<bool>{false});
        for (std::size_t page = 0; page < c.slices.size(); ++page) {
            // One key request plus page + 1 slices: at page 0 two requests are out, at page 2
            // four.
            ASSERT_EQ(sent.size(), page + 2)
                << "the first page follows the keys at once, the next a load-more";
            // Holds until loadMore below, which may append to sent and move its elements; nothing
            // reads slice after that.
            const KeyRequest& slice = sent.back();
            EXPECT_EQ(slice.url, list->urlOf("r=feed/rows"));
            EXPECT_EQ(slice.params["user"].stringValue(), "u1");
            const auto asked = askedIn(slice);
            ASSERT_EQ(asked.count(), c.slices[page]);
            // Slices follow the order of the keys without gap or overlap. With 45 keys they start
            // at 1, 21 and 41.
            EXPECT_TRUE(asked.begin()->isEqual(key(static_cast<int>(page * 20 + 1))));
            // Even the last slice is not the end while its reply is awaited.
            EXPECT_FALSE(atEnd);
            slice.success(rowsFor(slice));
            // After the last slice this call must send nothing, which the count below the loop
            // checks.
            list->loadMore();
        }
        EXPECT_TRUE(atEnd);
        EXPECT_TRUE(list->keys().empty());
        EXPECT_EQ(sent.size(), c.slices.size() + 1) << "a list at its end asks no more";
        // The two pinned rows stay above the pages and count as rows: 45 keys end with 47.
        EXPECT_EQ(list->rows().size(), 2U + static_cast<std::size_t>(c.keys));
    }
}

TEST_F(PagedListKeys, AnEmptyKeyListEndsAtOnceWithNoPageAsked) {
    list->loadFirst(false);
    sent[0].success(keysReply(kit::Value(kit::Array())));
    EXPECT_EQ(sent.size(), 1U);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(empties, std::vector<bool>{true}) << "no row and no key: the empty state";
    // A list at its end ignores load-more, so the count stays at one and the next key request is
    // sent[1].
    list->loadMore();
    EXPECT_EQ(sent.size(), 1U);

    // Pinned rows alone are a list, at its end.
    list->loadFirst(false);
    sent[1].success(keysReply(kit::Value(kit::Array()), {"p1"}));
    EXPECT_EQ(sent.size(), 2U);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(empties, (std::vector<bool>{true, false}));
    EXPECT_EQ(shownIds(), std::vector<std::string>{"p1"});
    EXPECT_EQ(failedDrawn, 0);
}

TEST_F(PagedListKeys, TheKeyListFailingIsTheFirstPageFailing) {
    // Both ways of failing must look alike to the list's user: a refusal comes through success
    // with an error body, a transport fault through failure.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "in transport");
        make(list->spec());
        list->loadFirst(false);
        refused ? sent[0].success(pagedRefusal("busy")) : sent[0].failure();
        EXPECT_EQ(failedDrawn, 1);
        ASSERT_TRUE(list->failedText());
        EXPECT_FALSE(list->hasList());
        EXPECT_EQ(sent.size(), 1U) << "no page without keys";
        // Without a key list there is nothing to page through, so load-more sends nothing; retry
        // is the way on.
        list->loadMore();
        EXPECT_EQ(sent.size(), 1U);

        // The failed state's tap asks for the keys again; their answer takes the state off.
        list->retry();
        ASSERT_EQ(sent.size(), 2U);
        EXPECT_EQ(sent[1].url, list->urlOf("r=feed/keys"));
        sent[1].success(keysReply(keysOf(1, 3), {"p1"}));
        EXPECT_FALSE(list->failedText());
        ASSERT_EQ(sent.size(), 3U);
        sent[2].success(rowsFor(sent[2]));

        // Once rows are shown, a failed refresh leaves them and the keys as they were.
        list->loadFirst(false);
        refused ? sent[3].success(pagedRefusal("busy")) : sent[3].failure();
        // Still the 1 from the first failure, as make is not called in between: the failed refresh
        // drew nothing.
        EXPECT_EQ(failedDrawn, 1);
        EXPECT_EQ(shownIds(), (std::vector<std::string>{"p1", "1", "2", "3"}));
        EXPECT_TRUE(list->hasList());
    }
}

TEST_F(PagedListKeys, AFailedPageLeavesItsKeysPendingForTheNextLoadMore) {
    list->loadFirst(false);
    sent[0].success(keysReply(keysOf(1, 30), {"p1"}));
    ASSERT_EQ(sent.size(), 2U);
    sent[1].failure();
    EXPECT_EQ(failedDrawn, 0) << "the pinned row is shown: no failed state";
    // Keys leave the pending list when their page is answered, not when it is sent. All 30 are
    // still there, so the next load-more builds the same slice 1 to 20.
    EXPECT_EQ(list->keys().size(), 30U);
    list->loadMore();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_TRUE(sent[2].params.isEqual(sent[1].params)) << "the same page is asked again";
    // A refusal keeps the keys just as a transport failure does.
    sent[2].success(pagedRefusal("busy"));
    EXPECT_EQ(list->keys().size(), 30U);
    EXPECT_FALSE(atEnd);
    list->loadMore();
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_TRUE(sent[3].params.isEqual(sent[1].params));

    // A server that sends fewer rows than keys asked answers them all the same.
    sent[3].success(kit::Value(kit::Dictionary{
        {"error", kit::Value(0)}, {"data", kit::Value(kit::Array{keyedRow("1"), keyedRow("5")})}}));
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"p1", "1", "5"}));
    // The whole slice of 20 counts as answered although two rows came: 30 - 20 leaves 10, starting
    // at key 21. Otherwise keys without a row would be asked for again and again.
    ASSERT_EQ(list->keys().size(), 10U);
    EXPECT_TRUE(list->keys().front().isEqual(key(21)));
}

TEST_F(PagedListKeys, TheFirstPageOfKeysFailingWithNothingShownIsTheFailedState) {
    list->loadFirst(false);
    sent[0].success(keysReply(keysOf(1, 5)));
    ASSERT_EQ(sent.size(), 2U);
    // The keys did arrive, but no row is on screen, so this failure has to draw the failed state.
    sent[1].failure();
    EXPECT_EQ(failedDrawn, 1);
    EXPECT_TRUE(list->failedText());
    EXPECT_EQ(list->keys().size(), 5U);
    // A later page that fails once rows are shown does not.
    list->retry();
    sent[2].success(keysReply(keysOf(1, 25)));
    sent[3].success(rowsFor(sent[3]));
    list->loadMore();
    // This was the slice for keys 21 to 25; the 20 rows of the first page stay.
    sent[4].failure();
    EXPECT_EQ(failedDrawn, 1);
    EXPECT_EQ(list->rows().size(), 20U);
}

TEST_F(PagedListKeys, RepliesOvertakenOrSentBeforeAResetAreDropped) {
    list->loadFirst(false);
    sent[0].success(keysReply(keysOf(1, 50)));
    ASSERT_EQ(sent.size(), 2U);
    sent[1].success(rowsFor(sent[1]));
    list->loadMore();       // sent[2]: keys 21..40
    list->loadFirst(false); // sent[3]: a pull-down meanwhile
    sent[2].success(rowsFor(sent[2]));
    EXPECT_EQ(list->rows().size(), 20U) << "the older page is dropped";
    // A dropped page must not use up its keys either: 50 less the first 20 stays 30, not 10.
    EXPECT_EQ(list->keys().size(), 30U);
    sent[3].success(keysReply(keysOf(100, 3)));
    ASSERT_EQ(sent.size(), 5U);
    EXPECT_TRUE(askedIn(sent[4]).begin()->isEqual(key(100)));

    // An older key reply does not replace a newer one's keys.
    list->loadFirst(false); // sent[5]
    list->loadFirst(false); // sent[6]
    sent[5].success(keysReply(keysOf(200, 4)));
    EXPECT_EQ(sent.size(), 7U) << "no page follows a dropped key list";
    sent[6].success(keysReply(keysOf(300, 2))); // sent[7]: its first page
    EXPECT_TRUE(list->keys().front().isEqual(key(300)));
    ASSERT_EQ(sent.size(), 8U);

    // After a reset (another person signed in) nothing sent before is applied, and a failure
    // sent before draws nothing.
    list->loadFirst(false); // sent[8]
    // Leaves two requests open on purpose, the page sent[7] and the key request sent[8], so that a
    // late success and a late failure are both tried below.
    list->reset();
    EXPECT_FALSE(list->hasList());
    EXPECT_TRUE(list->rows().empty());
    EXPECT_TRUE(list->keys().empty());
    sent[7].success(rowsFor(sent[7]));
    sent[8].failure();
    EXPECT_TRUE(list->rows().empty());
    EXPECT_FALSE(list->hasList());
    EXPECT_EQ(failedDrawn, 0);
    // A change sent before a reset neither reloads nor says anything once answered.
    std::vector<std::string> toasts;
    list->view.toast = [&](const std::string& text) { toasts.push_back(text); };
    PagedList::Change hide;
    hide.route = "r=feed/hide";
    list->change(hide);
    list->reset();
    sent.back().success(kit::Value(kit::Dictionary{{"error", kit::Value(0)}}));
    // The change went out as sent[9], so a count of ten shows that its answer triggered no further
    // request.
    EXPECT_EQ(sent.size(), 10U) << "no first page asked for what was forgotten";
    list->change(hide);
    list->reset();
    sent.back().failure();
    EXPECT_TRUE(toasts.empty());
}

TEST_F(PagedListKeys, RestoredRowsAndKeysPageOnAndDropWhatWasOnItsWay) {
    list->loadFirst(false); // sent[0], never answered before the restore
    // Saved data is filtered on the way in: of three rows two are kept, and of four keys two, as
    // the entries that are no dictionaries drop out.
    list->restore({keyedRow("c1"), kit::Value("not a row"), keyedRow("c2")},
                  {key(1), kit::Value("not a key"), key(2), kit::Value::null()});
    EXPECT_TRUE(list->hasList());
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(list->keys().size(), 2U);
    sent[0].success(keysReply(keysOf(9, 1)));
    EXPECT_EQ(list->keys().size(), 2U) << "the reply sent before the restore is dropped";
    // Paging goes on from the restored keys with no first load answered.
    list->loadMore();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(askedIn(sent[1]).count(), 2U);
    sent[1].success(rowsFor(sent[1]));
    EXPECT_TRUE(atEnd);
}

TEST_F(PagedListKeys, HostileKeyListsAndPages) {
    // Keys that are not a list are no keys; entries that cannot name a row are skipped.
    const std::vector<std::pair<const char*, kit::Value>> notLists{
        {"absent", kit::Value()},
        {"null", kit::Value::null()},
        {"a text", kit::Value("[{\"postId\":\"1\"}]")},
        {"a number", kit::Value(7)},
        {"a dictionary", key(1)},
    };
    for (const auto& [name, keys] : notLists) {
        SCOPED_TRACE(name);
        make(list->spec());
        list->loadFirst(false);
        sent[0].success(keysReply(keys, {"p1"}));
        EXPECT_TRUE(list->keys().empty());
        EXPECT_EQ(sent.size(), 1U);
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(shownIds(), std::vector<std::string>{"p1"});
    }

    make(list->spec());
    list->loadFirst(false);
    // The length is given because a plain C string would end at the NUL and leave just "a".
    const std::string withNul("a\0b", 3);
    // Seven entries, of which two are kept: the dictionary with the NUL in its id, and key 3. The
    // array that wraps a good key is not unpacked.
    sent[0].success(keysReply(kit::Value(kit::Array{
        kit::Value("1"), kit::Value(2), kit::Value(true), kit::Value::null(), kit::Value(kit::Array{key(1)}),
        kit::Value(kit::Dictionary{{"postId", kit::Value(withNul)}}), key(3)})));
    ASSERT_EQ(list->keys().size(), 2U);
    ASSERT_EQ(sent.size(), 2U);
    const auto asked = askedIn(sent[1]);
    ASSERT_EQ(asked.count(), 2U) << sent[1].params["keys"].stringValue();
    EXPECT_EQ(asked.begin()->operator[]("postId").stringValue(), withNul) << "a NUL byte goes out as it came";

    // A page whose rows are not a list brings no rows, and answers its keys.
    const std::vector<std::pair<const char*, kit::Value>> notRows{
        {"data a text", kit::Value("rows")},
        {"data a dictionary", kit::Value(kit::Dictionary{{"0", keyedRow("x")}})},
        {"rows of wrong types", kit::Value(kit::Array{kit::Value("x"), kit::Value(3), kit::Value::null()})},
    };
    for (const auto& [name, data] : notRows) {
        SCOPED_TRACE(name);
        make(list->spec());
        list->loadFirst(false);
        sent[0].success(keysReply(keysOf(1, 2), {"p1"}));
        sent[1].success(kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", data}}));
        EXPECT_EQ(shownIds(), std::vector<std::string>{"p1"});
        // Both keys are used up although no row came, so the list reaches its end instead of
        // asking for the same page again.
        EXPECT_TRUE(list->keys().empty());
        EXPECT_TRUE(atEnd);
    }
    // Replies that are not dictionaries are refusals.
    for (const auto& reply : {kit::Value("ok"), kit::Value(kit::Array{}), kit::Value::null()}) {
        // make sets failedDrawn back to zero, so each of these replies has to draw the failed
        // state itself.
        make(list->spec());
        list->loadFirst(false);
        sent[0].success(reply);
        EXPECT_FALSE(list->hasList());
        EXPECT_EQ(failedDrawn, 1);
    }
}

TEST_F(PagedListKeys, AHugeKeyListIsAskedTwentyAtATime) {
    list->loadFirst(false);
    sent[0].success(keysReply(keysOf(1, 10000)));
    EXPECT_EQ(list->keys().size(), 10000U);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(askedIn(sent[1]).count(), 20U);
    sent[1].success(rowsFor(sent[1]));
    // The list holds all the keys but puts one page of them in a request; the answered 20 come off
    // 10000.
    EXPECT_EQ(list->keys().size(), 9980U);
    EXPECT_FALSE(atEnd);
}

TEST_F(PagedListKeys, KeysGoAsTheListItselfWhereTheSendingWritesThemOut) {
    PagedListSpec spec = list->spec();
    // The parameter then holds the array value itself, not JSON text, so it is compared without
    // parsing. With a page size of 2, the first of the three keys' slices is 1 and 2.
    spec.keyList->asText = false;
    spec.pageSize = 2;
    make(std::move(spec));
    list->loadFirst(false);
    sent[0].success(keysReply(keysOf(1, 3)));
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_TRUE(sent[1].params["keys"].isEqual(keysOf(1, 2)));
}

} // namespace
} // namespace pellak
