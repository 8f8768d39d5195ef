// The paged-list engine across its member lists: the guards of list requests and state changes
// with replies delivered out of order, paging and its end, search, selection, and hostile replies.
// One table of members, one table of cases; every case runs on every member.

#include "activity/ActivityLists.h"
#include "activitymanage/ManagerLists.h"
#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"
#include "src/widgets/PagedListAnswers.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellak {
namespace {

// One row of the member table. `spec` is a factory rather than a stored value, so every harness
// builds its own spec and a case can't leave a change behind for the next one.
struct Member {
    const char* name;
    std::function<PagedListSpec()> spec;
};

// The table is built on the first call and then shared by all tests. Its order matters:
// `ANullFirstPageStartsTheParticipantsPagingAgain` takes `members().back()` and expects the
// participant list there, so new members go above that row.
const std::vector<Member>& members() {
    static const std::vector<Member> all{
        {"SignManager", [] { return managerListSpec(ManagerList::SignManager, "7"); }},
        {"CheckManager", [] { return managerListSpec(ManagerList::CheckManager, "7"); }},
        {"SignUpManager", [] { return managerListSpec(ManagerList::SignUpManager, "7"); }},
        {"ExceptionManager", [] { return managerListSpec(ManagerList::ExceptionManager, "7"); }},
        {"AdminSignManager", [] { return managerListSpec(ManagerList::AdminSignManager, "7"); }},
        {"ClubCheck", [] { return managerListSpec(ManagerList::ClubCheck, "7"); }},
        {"OrganiserList", [] { return organiserListSpec("10", SponsorTab::All); }},
        {"ParticipantList", [] { return participantListSpec("10", "3", ParticipantTab::Mine); }},
    };
    return all;
}

// A scripted server: requests wait until the test answers them, in any order.
struct Pending {
    // Requests are recorded in the order they were sent, and an answered one stays in place. A
    // test can therefore name a request by a fixed index: the first sent is 0, whatever gets
    // answered first.
    std::string url;
    kit::Value params;
    // The list's own callbacks, held until the test runs one of them through `answer` or `fail`.
    // Until then the request counts as still on its way.
    PagedListSuccess success;
    PagedListFailure failure;
};

// What the screen was asked to do.
struct Screen {
    // Shows and hides are counted rather than kept as a flag, so two shows need two hides before
    // the box counts as gone. That exposes a reply path which forgets to take down its own box.
    int waitShown = 0;
    int waitHidden = 0;
    int endLoading = 0;
    int reloads = 0;
    bool atEnd = false;
    // Unset until the list first reports whether it is empty, so a case can tell "never said" from
    // "said not empty".
    std::optional<bool> empty;
    std::vector<std::string> toasts;
    bool online = true;
    // The failed states drawn, and the retry of the last one.
    std::vector<std::string> failed;
    // Empty until a failed state has been drawn. Calling it earlier would throw
    // `std::bad_function_call`, so cases check `failed` or a failed load first.
    std::function<void()> retry;

    bool waitVisible() const { return waitShown > waitHidden; }
    int count(const std::string& toast) const {
        return static_cast<int>(std::count(toasts.begin(), toasts.end(), toast));
    }
};

// Sets `leaf` at a path of keys inside `into` and returns the result, creating the dictionaries in
// between. Each step copies the inner dictionary, recurses into it and stores it back, so
// neighbouring keys survive: setting data/num on a body that has data/enter keeps both. The path
// must hold at least one key, because an empty one never meets the stop condition and would index
// past its end.
kit::Value nested(const std::vector<std::string>& path, std::size_t from, const kit::Value& leaf,
                  kit::Dictionary into) {
    if (from + 1 == path.size()) {
        into.set(path[from], leaf);
        return kit::Value(into);
    }
    // Where the key holds no dictionary yet, the step starts from an empty one. Where it does, the
    // copy carries over what an earlier call put there.
    auto inner = into[path[from]].dictionary().value_or(kit::Dictionary()).mutableCopy();
    into.set(path[from], nested(path, from + 1, leaf, inner));
    return kit::Value(into);
}

class Harness {
public:
    // Wires a fresh list to the scripted server and the recording screen. The hooks capture
    // `this`, so a harness must stay where it was built; a copy would still have its list
    // reporting to the original.
    explicit Harness(const Member& member) : spec(member.spec()) {
        list = kit::create<PagedList>(spec);
        // Nothing is answered here. The list gets control back at once with its request open,
        // which is what lets a case send several requests and then choose the order of replies.
        list->send = [this](const std::string& url, const kit::Value& params, PagedListSuccess success,
                            PagedListFailure failure) {
            pending.push_back(Pending{url, params, std::move(success), std::move(failure)});
        };
        list->view.showWait = [this](const std::string&) { ++screen.waitShown; };
        list->view.hideWait = [this] {
            // A hide with no box showing isn't counted. Otherwise a spare hide would cancel the
            // next show: hidden 1 and shown 1 would read as not visible while the box is up.
            if (screen.waitVisible()) {
                ++screen.waitHidden;
            }
        };
        list->view.endLoading = [this] { ++screen.endLoading; };
        list->view.reload = [this] { ++screen.reloads; };
        list->view.setAtEnd = [this](bool end) { screen.atEnd = end; };
        list->view.showEmpty = [this](bool empty) { screen.empty = empty; };
        list->view.toast = [this](const std::string& text) { screen.toasts.push_back(text); };
        list->view.online = [this] { return screen.online; };
        list->view.failed = [this] {
            // The text is read at the moment the state is drawn, so each entry in `failed` is what
            // the user saw then, even if the list's state moves on.
            screen.failed.push_back(list->failedText().value_or(""));
            // Stored, not called: the case decides when the user taps, and `list->retry()` then
            // acts on the state the list has at that time.
            screen.retry = [this] { list->retry(); };
        };
    }

    // Rows named by their ids.
    kit::Value rows(const std::vector<std::string>& ids) const {
        // The id goes under the spec's own `idKey`, so the same ids work for members whose rows
        // name their id differently.
        kit::Array array;
        for (const auto& id : ids) {
            array.add(
                kit::Value(kit::Dictionary{{spec.idKey, kit::Value(id)}, {"name", kit::Value("n" + id)}}));
        }
        return kit::Value(array);
    }
    // A list reply holding the rows, and the bound that says "more pages follow" or "the end".
    // pageCount: the count of pages the list has (the page-count rule).
    kit::Value listReply(const std::vector<std::string>& ids, bool more = true, bool search = false,
                         int pageCount = 5) const {
        // Starts from an accepted reply, adds the rows at the member's path and then the bound.
        // The second `nested` call works on the result of the first, so rows and bound can share
        // the same parent dictionary.
        kit::Dictionary reply{{"error", kit::Value(0)}, {"message", kit::Value("")}};
        // A search reads its rows from its own path if the spec has one, otherwise from the list's
        // path.
        const auto& path = search && !spec.searchRowsPath.empty() ? spec.searchRowsPath : spec.rowsPath;
        kit::Value body = nested(path, 0, rows(ids), reply.mutableCopy());
        // Search replies carry no bound, so a case that searches also shows that the list's paging
        // doesn't depend on finding one there.
        if (!search && !spec.boundPath.empty()) {
            kit::Value bound;
            // The same `more` flag has to be said in each rule's own terms: a count of pages, a
            // status of 1 or 0, or a total of rows.
            switch (spec.endRule) {
            case PagedEnd::PageCount:
                // With `more` the bound is `pageCount`, so the caller picks the page on which the
                // list ends. Without it the count is 1, which any later page has already reached.
                bound = kit::Value(more ? pageCount : 1);
                break;
            case PagedEnd::PagerStatus:
                bound = kit::Value(more ? 1 : 0);
                break;
            default:
                // For the remaining rules the bound is a total of rows: 1000 is more than the
                // small pages hold, and 0 is reached at once.
                bound = kit::Value(more ? 1000 : 0);
            }
            body = nested(spec.boundPath, 0, bound, body.dictionary()->mutableCopy());
        }
        return body;
    }
    static kit::Value ok() { return kit::Value(kit::Dictionary{{"error", kit::Value(0)}}); }

    // Delivers a reply to the request with this index. A failed `ASSERT_LT` leaves only this
    // function, so the case goes on after it and may report further failures that follow from the
    // first.
    void answer(std::size_t index, const kit::Value& reply) {
        ASSERT_LT(index, pending.size());
        // The callback is copied before it runs. A reply can make the list send again, which grows
        // `pending` and may move its elements, destroying the function that is still being
        // executed.
        auto success = pending[index].success;
        success(reply);
    }
    void fail(std::size_t index) {
        ASSERT_LT(index, pending.size());
        // Copied for the same reason as in `answer`: the callback must not live in a vector that
        // it may cause to grow.
        auto failure = pending[index].failure;
        failure();
    }
    std::vector<std::string> shownIds() const { return testing::shownIds(*list); }
    // A plain change for one user id. The last member, a callback run when the change is applied,
    // stays empty here; the pin test at the end fills it.
    PagedList::Change change(bool batch = false) const {
        return PagedList::Change{
            ManagerRoutes::kOperate, kit::Dictionary{{"userId", kit::Value("1")}}, batch, {}};
    }
    // Consecutive numbers as ids: `page(10, 3)` gives "10", "11", "12". Pages with separate ranges
    // never share an id, so the row counts in the cases are plain sums.
    std::vector<std::string> page(int first, int count) const {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(std::to_string(first + i));
        }
        return ids;
    }

    // The harness keeps its own copy of the spec so that a case can work out what to expect from
    // the member's rules, such as its first page number or its toast texts.
    PagedListSpec spec;
    std::shared_ptr<PagedList> list;
    std::vector<Pending> pending;
    Screen screen;
};

// A case receives a new harness and must hold for all members; where members differ, it branches
// on the spec and not on the member's name.
struct Case {
    const char* name;
    std::function<void(Harness&)> run;
};

const std::vector<Case>& guardCases() {
    static const std::vector<Case> cases{
        {"list then list: the newer reply wins whatever the order",
         [](Harness& h) {
             h.list->loadFirst(true);
             h.list->loadFirst(false);
             h.answer(1, h.listReply({"b1", "b2"}));
             // The older reply arrives last. Its row must be dropped, yet it still has to end its
             // loading state and take down the wait box that the first request put up.
             h.answer(0, h.listReply({"a1"}));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"b1", "b2"}));
             EXPECT_FALSE(h.screen.waitVisible());
             EXPECT_TRUE(h.screen.toasts.empty());
             EXPECT_GE(h.screen.endLoading, 2);
         }},
        {"equal parameters are still different requests",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.list->loadFirst(false);
             // Two refreshes of the same list look alike on the wire, so comparing parameters
             // can't tell a stale reply from the current one. The list has to tell the requests
             // themselves apart.
             EXPECT_TRUE(h.pending[0].params.isEqual(h.pending[1].params));
             h.answer(0, h.listReply({"old"}));
             // The superseded reply must not even mark the list as loaded.
             EXPECT_FALSE(h.list->loaded());
             h.answer(1, h.listReply({"new"}));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"new"}));
         }},
        {"change then list: the change's late reply reloads instead of reporting failure",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.answer(0, h.listReply({"1", "2"}));
             h.list->change(h.change());
             h.list->loadFirst(false);
             // Three requests are open or done by now: list 0, change 1, list 2. The reload that
             // the late change causes therefore becomes index 3.
             const auto sent = h.pending.size();
             h.answer(1, Harness::ok());
             EXPECT_EQ(h.screen.count(h.spec.changeFailedText), 0);
             EXPECT_EQ(h.pending.size(), sent + 1) << "the stale change reloads the first page";
             EXPECT_FALSE(h.screen.waitVisible());
             h.answer(h.pending.size() - 1, h.listReply({"2"}));
             // Request 2 was overtaken by the reload, so its rows, which still include the changed
             // one, must not come back.
             h.answer(2, h.listReply({"1", "2"}));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"2"}));
         }},
        {"list then change: the list applies, the change reports success and reloads",
         [](Harness& h) {
             h.list->loadFirst(true);
             h.list->change(h.change());
             // The change was sent later but doesn't outdate the list request before it; its rows
             // are applied as usual.
             h.answer(0, h.listReply({"1", "2"}));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"1", "2"}));
             h.answer(1, Harness::ok());
             EXPECT_EQ(h.screen.count(h.spec.changeDoneText), 1);
             // List, change, and the reload that follows the successful change. That reload is
             // still open on the next line, so it must run without a wait box.
             EXPECT_EQ(h.pending.size(), 3U);
             EXPECT_FALSE(h.screen.waitVisible());
         }},
        {"offline first page then change: nothing hangs, the change applies",
         [](Harness& h) {
             h.screen.online = false;
             h.list->loadFirst(true);
             EXPECT_TRUE(h.pending.empty());
             // Offline, the load never reaches the server, yet the loading indicator still has to
             // be ended, or a pull to refresh would spin on.
             EXPECT_EQ(h.screen.endLoading, 1);
             EXPECT_FALSE(h.screen.waitVisible());
             h.list->change(h.change());
             EXPECT_EQ(h.screen.count(h.spec.offlineText), 1);
             h.screen.online = true;
             h.list->change(h.change());
             // Index 0, because neither the offline load nor the offline change was ever sent.
             h.answer(0, Harness::ok());
             EXPECT_EQ(h.screen.count(h.spec.changeDoneText), 1);
             EXPECT_FALSE(h.screen.waitVisible());
         }},
        {"two changes in quick succession: neither reports failure, the list shows the outcome",
         [](Harness& h) {
             h.list->change(h.change());
             h.list->change(h.change());
             h.answer(0, Harness::ok());
             // Changes are 0 and 1, the reload is 2. The first change is outdated by the second,
             // but it may have taken effect on the server, so it leads to a reload instead of an
             // error.
             EXPECT_EQ(h.pending.size(), 3U) << "the superseded change reloads";
             h.answer(1, Harness::ok());
             EXPECT_EQ(h.screen.count(h.spec.changeFailedText), 0);
             EXPECT_EQ(h.pending.size(), 4U);
             // The reloads are answered newest first, so the rows of request 3 stay and those of
             // request 2 are dropped.
             h.answer(3, h.listReply({"9"}));
             h.answer(2, h.listReply({"8"}));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"9"}));
             EXPECT_FALSE(h.screen.waitVisible());
         }},
        {"a change that fails in transport says so and hides the wait box",
         [](Harness& h) {
             h.list->change(h.change());
             h.fail(0);
             EXPECT_EQ(h.screen.count(h.spec.changeFailedText), 1);
             EXPECT_FALSE(h.screen.waitVisible());
         }},
        {"a refused list reply and a failed one leave the rows and take the indicators down",
         [](Harness& h) {
             h.list->loadFirst(true);
             h.answer(0, h.listReply({"1"}));
             h.list->loadFirst(true);
             h.answer(1, kit::Value(kit::Dictionary{{"error", kit::Value(3)}, {"data", kit::Value::null()}}));
             h.list->loadFirst(true);
             h.fail(2);
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"1"}));
             EXPECT_FALSE(h.screen.waitVisible());
             // One end of loading for each of the three requests: applied, refused by its error
             // number, and failed in transport.
             EXPECT_EQ(h.screen.endLoading, 3);
         }},
        {"a first page that fails with nothing shown draws the failed state, whose tap asks again",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.fail(0);
             ASSERT_EQ(h.screen.failed, (std::vector<std::string>{"加载数据失败，点击重新加载"}));
             // Stands for the user's tap. It sends a new first page as request 1, this time with a
             // wait box although the original load had none.
             h.screen.retry();
             ASSERT_EQ(h.pending.size(), 2U);
             EXPECT_TRUE(h.screen.waitVisible()) << "the retry shows the wait box";
             // A refused first page says the same.
             h.answer(1, kit::Value(kit::Dictionary{{"error", kit::Value(500)}}));
             EXPECT_EQ(h.screen.failed.size(), 2U);
             EXPECT_FALSE(h.screen.waitVisible());
             h.screen.retry();
             h.answer(2, h.listReply({"1"}));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"1"}));
             EXPECT_EQ(h.screen.empty, std::optional<bool>(false))
                 << "the rows take the failed state's place";
             // With rows shown, a failed refresh keeps them and draws no failed state; nor does
             // a failed search.
             h.list->loadFirst(false);
             // Request 3 is the refresh and request 4 the search below. Both fail while a row is
             // showing, so `failed` keeps its two earlier entries.
             h.fail(3);
             h.list->search("x");
             h.fail(4);
             EXPECT_EQ(h.screen.failed.size(), 2U);
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"1"}));
         }},
        {"a failed first page that a newer one replaced draws nothing",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.list->loadFirst(false);
             h.fail(0);
             EXPECT_TRUE(h.screen.failed.empty());
             // An empty answer is a valid one: the screen gets the empty state, not the failed
             // state.
             h.answer(1, h.listReply({}));
             EXPECT_TRUE(h.screen.failed.empty());
             EXPECT_EQ(h.screen.empty, std::optional<bool>(true));
         }},
    };
    return cases;
}

// The end of these lists is the server's word only: the status of a later page, or the page
// counter reaching the server's count. A page past the end adds none of its rows.
const std::vector<Case>& pagingCases() {
    static const std::vector<Case> cases{
        {"a short page goes on; the page past the end adds nothing and says so once",
         [](Harness& h) {
             // The two kinds of member learn of the end differently. Lists that count pages get a
             // count of 3 in every reply and end on the third page by their own counter; the
             // others need the third reply to say there is no more.
             const bool counted = h.spec.endRule == PagedEnd::PageCount;
             h.list->loadFirst(true);
             h.answer(0, h.listReply(h.page(0, 10), true, false, 3));
             EXPECT_FALSE(h.screen.atEnd);
             h.list->loadMore();
             ASSERT_EQ(h.pending.size(), 2U);
             EXPECT_EQ(h.pending[1].params[h.spec.pageKey].integerValue(), h.spec.firstPage + 1);
             h.answer(1, h.listReply(h.page(10, 3), true, false, 3));
             EXPECT_EQ(h.list->rows().size(), 13U) << "a short page is not the end";
             EXPECT_FALSE(h.screen.atEnd);
             h.list->loadMore();
             ASSERT_EQ(h.pending.size(), 3U);
             EXPECT_EQ(h.pending[2].params[h.spec.pageKey].integerValue(), h.spec.firstPage + 2);
             // Past the end: the status says no more, or the counter reached the server's count.
             h.answer(2, h.listReply(h.page(20, 5), counted, false, 3));
             // The third page brought five rows, but it is the page that ends the list, so 10 + 3
             // rows remain.
             EXPECT_EQ(h.list->rows().size(), 13U);
             EXPECT_TRUE(h.screen.atEnd);
             EXPECT_EQ(h.screen.count("到头啦~"), h.spec.endToast ? 1 : 0);
             h.list->loadMore();
             EXPECT_EQ(h.pending.size(), 3U) << "nothing is asked past the end";
         }},
        {"a first page never ends the list, however short: the next page's answer does",
         [](Harness& h) {
             h.list->loadFirst(false);
             // The reply already says the end in the member's own terms and has no rows. The mark
             // must still stay off, because a first page doesn't decide it.
             h.answer(0, h.listReply({}, false, false, 1));
             EXPECT_EQ(h.screen.empty, std::optional<bool>(true));
             EXPECT_FALSE(h.screen.atEnd);
             h.list->loadMore();
             ASSERT_EQ(h.pending.size(), 2U) << "the first load-more goes out";
             h.answer(1, h.listReply({"9"}, false, false, 1));
             // The row "9" came with the page that ended the list, so it isn't shown.
             EXPECT_TRUE(h.list->rows().empty());
             EXPECT_TRUE(h.screen.atEnd);
             EXPECT_EQ(h.screen.count("到头啦~"), h.spec.endToast ? 1 : 0);
         }},
        {"a refresh after the end: the status lists keep the mark until a tab is chosen",
         [](Harness& h) {
             // Only lists that go by the status keep the end mark over a refresh; for the others
             // the new first page lifts it.
             const bool status = h.spec.endRule == PagedEnd::PagerStatus;
             h.list->loadFirst(false);
             h.answer(0, h.listReply(h.page(0, 10), true, false, 2));
             h.list->loadMore();
             h.answer(1, h.listReply({}, false, false, 2));
             ASSERT_TRUE(h.screen.atEnd);
             h.list->loadFirst(false);
             h.answer(2, h.listReply(h.page(0, 10), true, false, 2));
             EXPECT_EQ(h.screen.atEnd, status);
             h.list->loadMore();
             // Three requests have gone out so far. A status list is still marked as ended and
             // asks nothing; the others send a fourth.
             EXPECT_EQ(h.pending.size(), status ? 3U : 4U);
             h.list->clearEnd();
             h.list->loadMore();
             // Clearing the mark lets a status list ask again. The others still have their last
             // page unanswered and nevertheless send another.
             EXPECT_EQ(h.pending.size(), status ? 4U : 5U);
         }},
        {"a next page superseded by a refresh only ends the loading state",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.answer(0, h.listReply(h.page(0, 10)));
             h.list->loadMore();
             h.list->loadFirst(false);
             h.answer(1, h.listReply(h.page(10, 10)));
             // The next page belonged to the list before the refresh. Appending it would mix rows
             // of two loads, so the ten rows stay as they were.
             EXPECT_EQ(h.list->rows().size(), 10U);
             h.answer(2, h.listReply(h.page(100, 10)));
             EXPECT_EQ(h.shownIds().front(), "100");
         }},
    };
    return cases;
}

const std::vector<Case>& searchAndSelectionCases() {
    static const std::vector<Case> cases{
        {"a search replaces the rows and resets paging; a refresh returns to the list",
         [](Harness& h) {
             if (h.spec.searchRoute.empty()) {
                 return; // a list without a search
             }
             h.list->loadFirst(false);
             h.answer(0, h.listReply(h.page(0, 10)));
             h.list->search("张", true);
             EXPECT_EQ(h.pending[1].params[h.spec.searchKey].stringValue(), "张");
             // A search isn't paged, so its request must not carry the list's page number.
             EXPECT_FALSE(h.pending[1].params.dictionary()->contains(h.spec.pageKey));
             h.answer(1, h.listReply({"s1"}, true, true));
             EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"s1"}));
             EXPECT_FALSE(h.screen.waitVisible());
             h.list->loadMore();
             if (h.spec.searchKeepsListPaging) {
                 // The list's own next page goes on below the results.
                 ASSERT_EQ(h.pending.size(), 3U);
                 EXPECT_EQ(h.pending[2].url, h.list->urlOf(h.spec.route));
                 EXPECT_EQ(h.pending[2].params[h.spec.pageKey].integerValue(), h.spec.firstPage + 1);
                 EXPECT_FALSE(h.pending[2].params.dictionary()->contains(h.spec.searchKey));
                 h.answer(2, h.listReply({"p2"}));
                 EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"s1", "p2"}));
                 // Forgets the extra request of this branch, so that in both branches the next one
                 // sent gets index 2.
                 h.pending.pop_back();
             } else {
                 EXPECT_EQ(h.pending.size(), 2U) << "a load-more never appends the full list to a search";
             }
             h.list->loadFirst(false);
             h.answer(2, h.listReply(h.page(0, 10)));
             // A refresh drops the keyword along with the results; otherwise the list would still
             // count as a search.
             EXPECT_FALSE(h.list->keyword());
             EXPECT_EQ(h.list->rows().size(), 10U);
         }},
        {"an offline search takes its wait box down",
         [](Harness& h) {
             h.screen.online = false;
             h.screen.waitShown = 1; // the screen showed "查询中..." before asking
             h.list->search("x", true);
             // The search never goes out, so no reply will come to hide the box. The list has to
             // take it down itself.
             EXPECT_FALSE(h.screen.waitVisible());
             EXPECT_TRUE(h.pending.empty());
         }},
        {"the selection is pruned by a reload and emptied by a batch",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.answer(0, h.listReply({"1", "2", "3"}));
             h.list->selectAll();
             EXPECT_EQ(h.list->joinedSelection(), "1,2,3");
             h.list->setSelected("2", false);
             EXPECT_EQ(h.list->joinedSelection(), "1,3");
             h.list->loadFirst(false);
             h.answer(1, h.listReply({"2", "3"}));
             // Row "1" is gone and takes its tick with it, row "3" keeps its own, and "2" stays
             // unticked as it was before the reload.
             EXPECT_EQ(h.list->joinedSelection(), "3");
             h.list->change(h.change(true));
             h.answer(2, Harness::ok());
             // Checked while the reload is still unanswered, so it is the batch change that
             // empties the selection, not the pruning by a new page.
             EXPECT_TRUE(h.list->selectedIds().empty());
         }},
    };
    return cases;
}

const std::vector<Case>& hostileCases() {
    static const std::vector<Case> cases{
        {"data null, an array for an object, text counts, rows that are not objects",
         [](Harness& h) {
             // Each body is broken in another place: the data, the rows, the bound, the error or
             // the whole reply. None holds a usable row, so after each one the list must be empty
             // with its wait box gone.
             const std::vector<std::string> bodies{
                 R"({"error":0,"data":null})",
                 R"({"error":0,"data":[1,2,3]})",
                 R"({"error":"0","data":{"enter":"many","data":{"x":1},"sign":7,"activities":null,"num":"9"}})",
                 R"({"error":0,"data":{"enter":[1,"a",null,[]],"data":[1,"a",null],"sign":[[]],"activities":[7]}})",
                 R"([])",
                 R"("error")",
                 R"({"error":{"a":1}})",
             };
             for (std::size_t i = 0; i < bodies.size(); ++i) {
                 h.list->loadFirst(true);
                 // The index equals the loop counter because every round sends exactly one
                 // request. A reply that made the list ask again by itself would shift the
                 // indexes.
                 h.answer(i, kit::json::parse(bodies[i]));
                 EXPECT_TRUE(h.list->rows().empty()) << bodies[i];
                 EXPECT_FALSE(h.screen.waitVisible()) << bodies[i];
             }
         }},
        {"a reply without `error` reads as the list reads it, a page and a change alike",
         [](Harness& h) {
             // Takes a good reply and removes only `error`, so that the missing key alone decides
             // the result.
             const auto withoutError = [](kit::Value reply) {
                 auto body = reply.dictionary()->mutableCopy();
                 body.remove("error");
                 return kit::Value(body);
             };
             const bool refused = h.spec.missingErrorRefuses;
             h.list->loadFirst(true);
             h.answer(0, withoutError(h.listReply({"1", "2"})));
             EXPECT_EQ(h.list->rows().size(), refused ? 0U : 2U);
             EXPECT_FALSE(h.screen.waitVisible());
             h.list->change(h.change());
             h.answer(1, kit::Value(kit::Dictionary{{"data", kit::Value(1)}}));
             EXPECT_EQ(h.screen.count(h.spec.changeDoneText), refused ? 0 : 1);
             // An accepted change sends its reload as a third request; a refused one sends nothing
             // more.
             EXPECT_EQ(h.pending.size(), refused ? 2U : 3U);
             EXPECT_FALSE(h.screen.waitVisible());
         }},
        {"20,000 rows show once each",
         [](Harness& h) {
             h.list->loadFirst(false);
             h.answer(0, h.listReply(h.page(0, 20000)));
             EXPECT_EQ(h.list->rows().size(), 20000U);
             // One reload for the whole page, not one for each row.
             EXPECT_EQ(h.screen.reloads, 1);
         }},
    };
    return cases;
}

class PagedListMembers : public kit::testing::Test {
protected:
    // Runs every case on every member. A fatal assertion leaves only the case's own function, so
    // the remaining pairs still run, and the trace names the member and case that failed.
    void runAll(const std::vector<Case>& cases) {
        for (const auto& member : members()) {
            for (const auto& testCase : cases) {
                SCOPED_TRACE(std::string(member.name) + ": " + testCase.name);
                // Built inside the inner loop, so rows, open requests and screen counters start
                // from nothing each time.
                Harness harness(member);
                testCase.run(harness);
            }
        }
    }
};

TEST_F(PagedListMembers, GuardsWithRepliesOutOfOrder) {
    runAll(guardCases());
}

TEST_F(PagedListMembers, PagingAndItsEnd) {
    runAll(pagingCases());
}

TEST_F(PagedListMembers, SearchAndSelection) {
    runAll(searchAndSelectionCases());
}

TEST_F(PagedListMembers, HostileReplies) {
    runAll(hostileCases());
}

// A list that counts a reply without `error` as a refusal keeps its rows and says the change was
// refused; an `error` that is neither a number nor a text is a refusal for every list.
TEST(PagedListSpecs, AMissingErrorIsARefusalWhereTheListSaysSo) {
    Member member{"refusing", [] {
                      auto spec = managerListSpec(ManagerList::SignManager, "7");
                      spec.missingErrorRefuses = true;
                      spec.changeRefusedText = "请重试";
                      return spec;
                  }};
    Harness h(member);
    h.list->loadFirst(false);
    h.answer(0, h.listReply({"1"}));
    ASSERT_EQ(h.shownIds(), std::vector<std::string>{"1"});
    // Both bodies offer a row "2" that would replace "1" if the reply were accepted. The second
    // has an `error` of null, which must count the same as none at all.
    const std::vector<std::string> bodies{R"({"data":{"enter":[{"userId":"2"}],"num":3}})",
                                          R"({"error":null,"data":{"enter":[{"userId":"2"}],"num":3}})"};
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        h.list->loadFirst(false);
        h.answer(h.pending.size() - 1, kit::json::parse(body));
        EXPECT_EQ(h.shownIds(), std::vector<std::string>{"1"});
    }
    h.list->change(h.change());
    h.answer(h.pending.size() - 1, kit::json::parse(R"({"data":1})"));
    EXPECT_EQ(h.screen.count("请重试"), 1);
    // Both values contain a 0, but inside an array or an object. They are refused even with the
    // lenient setting, which lets a missing `error` pass.
    for (const char* error : {R"([0])", R"({"code":0})"}) {
        EXPECT_TRUE(pagedReplyRefused(kit::json::parse(std::string(R"({"error":)") + error + "}"), false))
            << error;
    }
    // The text "0" counts as success even with the strict setting, since the key is there and
    // reads as zero.
    EXPECT_FALSE(pagedReplyRefused(kit::json::parse(R"({"error":"0"})"), true));
}

// A null `data` on the participant's first page is no list at all: the next pull asks for the
// first page again.
TEST(PagedListSpecs, ANullFirstPageStartsTheParticipantsPagingAgain) {
    Harness h(members().back());
    // Guards the use of `back()`: if a member is added at the end of the table, this line says why
    // the page number below no longer fits.
    ASSERT_EQ(std::string(members().back().name), "ParticipantList");
    h.list->loadFirst(false);
    h.answer(0, kit::json::parse(R"({"error":0,"data":null})"));
    EXPECT_TRUE(h.list->rows().empty());
    h.list->loadMore();
    ASSERT_EQ(h.pending.size(), 2U);
    EXPECT_EQ(h.pending[1].params["page"].integerValue(), 0);
}

// The club review presented from the clubs' area starts the list's pages again after a search:
// the next pull-up asks for the first page and appends it below the results.
TEST(PagedListSpecs, ASearchCanStartTheListsPagesAgain) {
    Member member{"ClubCheck", [] {
                      auto spec = managerListSpec(ManagerList::ClubCheck, "7");
                      // Sets the page that the list asks for after a search, instead of going on
                      // from where its own paging stood.
                      spec.searchNextPage = 1;
                      return spec;
                  }};
    Harness h(member);
    h.list->loadFirst(false);
    h.answer(0, h.listReply(h.page(0, 10), true, false, 3));
    h.list->loadMore();
    h.answer(1, h.listReply(h.page(10, 10), true, false, 3));
    h.list->search("张", true);
    h.answer(2, h.listReply({"s1"}, true, true));
    h.list->loadMore();
    ASSERT_EQ(h.pending.size(), 4U);
    // Pages 1 and 2 had been loaded before the search, yet the pull-up asks for page 1.
    EXPECT_EQ(h.pending[3].params["page"].integerValue(), 1);
    h.answer(3, h.listReply({"0", "1"}, true, false, 3));
    // "0" and "1" were shown before the search, but the results replaced them, so they are
    // appended as new rows.
    EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"s1", "0", "1"}));
}

// Every participant list goes on with its own pages after a search: a pull-up asks the list's next
// page and appends it below the results, the end mark is the list's, and only the ticks of people
// the results show stay.
TEST(PagedListSpecs, AfterASearchEveryManagerListPagesOnBelowTheResults) {
    for (const auto kind :
         {ManagerList::SignManager, ManagerList::CheckManager, ManagerList::SignUpManager,
          ManagerList::ExceptionManager, ManagerList::AdminSignManager, ManagerList::ClubCheck}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Member member{"manager", [kind] { return managerListSpec(kind, "7"); }};
        Harness h(member);
        h.list->loadFirst(false);
        h.answer(0, h.listReply({"1", "2", "3"}, true, false, 3));
        h.list->setSelected("1", true);
        h.list->setSelected("2", true);
        h.list->search("张", true);
        h.answer(1, h.listReply({"2", "s"}, true, true));
        EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"2", "s"}));
        // "1" and "2" were ticked and only "2" is among the results, so the tick on "1" is
        // dropped.
        EXPECT_EQ(h.list->joinedSelection(), "2");
        EXPECT_FALSE(h.screen.atEnd);
        h.list->loadMore();
        ASSERT_EQ(h.pending.size(), 3U) << "a pull-up after a search goes out";
        EXPECT_EQ(h.pending[2].url, h.list->urlOf(h.spec.route));
        // One page was loaded before the search and the search didn't move the counter, so the
        // list goes on with page 2.
        EXPECT_EQ(h.pending[2].params["page"].integerValue(), 2);
        EXPECT_FALSE(h.pending[2].params.dictionary()->contains("keyword"));
        h.answer(2, h.listReply({"4", "5"}, true, false, 3));
        EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"2", "s", "4", "5"}));
        EXPECT_FALSE(h.screen.atEnd);
        // The page that reaches the server's count ends the list, search or not.
        h.list->loadMore();
        ASSERT_EQ(h.pending.size(), 4U);
        h.answer(3, h.listReply({"6"}, true, false, 3));
        EXPECT_TRUE(h.screen.atEnd);
        // Page 3 reaches the count of 3 and ends the list, so its row "6" isn't added to the four
        // shown.
        EXPECT_EQ(h.shownIds().size(), 4U);
    }
}

// A list whose end is the server's total of rows, told on the pull-up that finds it held (the
// club's photo posts): nothing is asked then, and rows the server removed count off the total.
TEST(PagedListSpecs, APullUpThatFindsTheTotalHeldEndsWithoutAsking) {
    Member member{"total", [] {
                      PagedListSpec spec;
                      spec.route = "r=posts";
                      spec.rowsPath = {"data", "rows"};
                      spec.endRule = PagedEnd::RowsBelowTotal;
                      spec.boundPath = {"data", "total"};
                      // Neither a short page nor the first page may end this list. With
                      // `pullChecksBound` on, the pull-up compares the rows held with the total
                      // before it sends anything.
                      spec.shortPageEnds = false;
                      spec.firstPageEnds = false;
                      spec.pullChecksBound = true;
                      return spec;
                  }};
    Harness h(member);
    // `listReply` knows only the totals 1000 and 0 for this rule, and these steps need exact ones,
    // so the reply is built by hand.
    const auto reply = [&](const std::vector<std::string>& ids, int total) {
        return kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{{"rows", h.rows(ids)}, {"total", kit::Value(total)}})}});
    };
    h.list->loadFirst(false);
    h.answer(0, reply({"1", "2", "3"}, 3));
    EXPECT_FALSE(h.screen.atEnd) << "the first page leaves the mark to the pull-up";
    // Three rows are held and the total is 3, so the pull-up sets the mark itself and no request
    // goes out.
    h.list->loadMore();
    EXPECT_TRUE(h.screen.atEnd);
    EXPECT_EQ(h.pending.size(), 1U);

    h.list->loadFirst(false);
    h.answer(1, reply({"1", "2", "3"}, 4));
    // Leaves two rows of the three loaded. The removal must also lower the known total from 4 to
    // 3, or the end would never be found.
    EXPECT_EQ(h.list->removeWhere([&](const kit::Value& row) { return h.list->idOf(row) == "2"; }), 1U);
    h.list->loadMore();
    ASSERT_EQ(h.pending.size(), 3U) << "two held of three left";
    // The server still reports 4. With one row removed, that stands for 3, which is just what the
    // list holds after "4" is added.
    h.answer(2, reply({"4"}, 4));
    EXPECT_EQ(h.shownIds(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_TRUE(h.screen.atEnd) << "the total counted the removed row off";
}

// A change may leave a newer list request to show the list (a club activity's pin); a transport
// failure of the latest list request is told to the screen, a superseded one's is not.
TEST(PagedListSpecs, AStaleChangeMayBeDroppedAndOnlyTheLatestFailureIsTold) {
    Member member{"plain", [] {
                      PagedListSpec spec;
                      spec.route = "r=list";
                      spec.rowsPath = {"data"};
                      return spec;
                  }};
    Harness h(member);
    std::vector<bool> failed;
    // Collects the flag passed with each reported failure: true for a first page, false for a next
    // page, as the expectations below show.
    h.list->requestFailed = [&](bool first) { failed.push_back(first); };
    h.list->loadFirst(false);
    h.answer(0, h.listReply({"1"}));
    int applied = 0;
    // The callback counts how often the change is applied, so a dropped change can be told from
    // one that merely shows no toast.
    PagedList::Change pin{"r=pin", kit::Dictionary(), false, [&](const kit::Value&) { ++applied; }};
    pin.staleReloads = false;
    h.list->change(pin);
    // This newer list request is what makes the open pin change stale. It will show the outcome,
    // so with `staleReloads` off the late reply adds no fourth request.
    h.list->loadFirst(false);
    h.answer(1, Harness::ok());
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(h.pending.size(), 3U) << "no reload of its own";
    EXPECT_TRUE(h.screen.toasts.empty());

    h.fail(2);
    EXPECT_EQ(failed, (std::vector<bool>{true}));
    h.list->loadFirst(false);
    h.answer(3, h.listReply(h.page(0, 10)));
    h.list->loadMore();
    h.list->loadFirst(false);
    // Request 4 is the next page and request 5 the refresh that replaced it, so this failure isn't
    // reported.
    h.fail(4);
    EXPECT_EQ(failed, (std::vector<bool>{true})) << "a next page a refresh replaced failed unseen";
    h.answer(5, h.listReply(h.page(0, 10)));
    h.list->loadMore();
    h.fail(6);
    EXPECT_EQ(failed, (std::vector<bool>{true, false}));
}

// Spot checks of values that differ between members, read straight from the specs without a list
// or a server.
TEST(PagedListSpecs, MembersAskTheirOwnRoutes) {
    EXPECT_EQ(managerListSpec(ManagerList::SignUpManager, "7").rowsPath,
              (std::vector<std::string>{"data", "sign"}));
    EXPECT_EQ(managerListSpec(ManagerList::CheckManager, "7").searchParams["selected"].integerValue(), 0);
    EXPECT_EQ(managerListSpec(ManagerList::SignUpManager, "7").searchParams["selected"].integerValue(), 4);
    // The tab for all sponsors leaves the key out altogether instead of sending some neutral
    // value; the community tab sends 2.
    EXPECT_FALSE(organiserListSpec("10", SponsorTab::All).fixedParams.contains("sponsor"));
    EXPECT_EQ(organiserListSpec("10", SponsorTab::Community).fixedParams["sponsor"].integerValue(), 2);
    EXPECT_EQ(
        participantListSpec("10", "3", ParticipantTab::Collected).fixedParams["collectUserId"].stringValue(),
        "3");
}

} // namespace
} // namespace pellak
