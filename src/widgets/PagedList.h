#pragma once
// PagedList: the engine behind the paged, searchable lists of the activity, activity-manager and
// organisation screens. A screen describes its list as data (PagedListSpec), gives the engine
// what it must do on screen (PagedListView), and keeps its own cells, bars and texts.
//
// What the engine does for every member screen:
// - First page, next page, search: GET requests of the route API (the session token travels as a
//   header), the rows read from the reply at `rowsPath` (rows that are not objects are skipped;
//   anything else than an array is no rows).
// - Guards. Every list request (first page, next page, search) is given a fresh handle; a reply is
//   applied only while its handle is still the latest list request's. Two requests with equal
//   parameters are different requests. A superseded list reply ends the loading state and hides
//   the wait box, nothing more.
//   State changes (pass, refuse, cancel, credit, removal) have their own guard: a change whose
//   reply arrives after a newer list request or a newer change was sent does not report failure
//   for what the server may have done; it reloads the first page instead, so the list shows the
//   server's state.
// - Paging. After a first page the next page is `firstPage + 1`, or, for a list that pages by a
//   cursor, what follows its last row (values read from that row, see PagedCursor). The list is
//   marked at its end (and `endToast` shown, when set, on a next page) by the settings' end rule,
//   and, where the settings let a short page end it, when a page is empty or shorter than the
//   page size (the one the settings give, else the first page's). The settings say whether a
//   first page may end the list, whether it takes an earlier end mark off, and whether the rows
//   of the page that ends the list are shown (a page the server sends as past the end adds
//   nothing). A search starts its own paging (searchPages) or is the whole result.
// - Selection: ids of ticked rows (by `idKey`), in ticking order. After every reload (first page,
//   search) the selection is pruned to the ids of the rows shown; after a successful batch change
//   it is emptied.
// - Every road out hides the wait box and ends the loading state: error replies, transport
//   failures, offline. A first page of the list that fails (either way) while no rows are shown
//   sets the failed state, drawn over the list's screen (view.screen) with `failedStateText`; a
//   tap on it loads the first page again. Every list has it from here; a screen only says where.
// - Pages of a key list (keyList): the first request brings the list's keys and the rows shown
//   above them; each next page asks for the rows of the next pageSize keys still pending. A
//   page's keys leave the pending list once it is answered, whether or not the server sent their
//   rows; a failed page leaves them pending, so the next load-more asks for the same page. The
//   list is at its end once no key is pending. The first page of keys follows the keys at once,
//   and fails as a first page does while no row is shown.
//
// The table of member screens lives with the screens; the organisation screens (the clubs' lists
// and a club's photo, activity and information tabs), the market and circle lists and the
// activity module's lists, the comment lists and feeds that page by a cursor, and the circle's
// feed, paged through its key list, use this engine the same way.

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Error;
class RefreshTableView;
class View;
class ViewController;
} // namespace kit

namespace pellak {

// How the end of the list is known, besides an empty or short page.
enum class PagedEnd {
    // The number at `boundPath` of the first page is the count of pages: the page numbered
    // firstPage + count - 1 is the last.
    PageCount,
    // The number at `boundPath` of every page is 1 while more pages follow.
    PagerStatus,
    // The number at `boundPath` of the first page is the count of rows in the whole list.
    RowsBelowTotal,
    // Only an empty or short page ends the list.
    ShortPage,
    // A page whose count of rows is not the page size, fewer or more, ends the list.
    UnevenPage,
};

// One value of a cursor: a next page's request carries at `param` the value at `rowKey` of the
// last row shown (a text or a number, sent as it stands); a first page carries `firstValue` there
// (none: the key is left out).
struct PagedCursor {
    std::string param;
    std::string rowKey;
    kit::Value firstValue;
};

// A list paged through a list of keys. The first request (the list's own route and fixedParams
// in PagedListSpec) brings the keys at `keysPath` (the entries that are dictionaries, each the
// values that name a row; anything else is skipped) and the rows shown above the pages at the
// list's rowsPath. Each next page asks `route` with `params` and, at `param`, the next keys: as
// their JSON text, or, where not `asText`, as the list itself (for a sending that writes it out).
// Its rows are at `rowsPath`.
struct PagedKeyList {
    std::vector<std::string> keysPath;
    std::string route;
    kit::Dictionary params;
    std::string param = "keys";
    std::vector<std::string> rowsPath;
    bool asText = true;
};

struct PagedListSpec {
    // The route after the route API server's base address, e.g. "r=activity/ActManage/Rx3dGl".
    std::string route;
    // Parameters every list request carries (the activity, the school, the tab...).
    kit::Dictionary fixedParams;
    // Keys from the reply to the rows, e.g. {"data", "enter"}.
    std::vector<std::string> rowsPath;
    // Paging.
    PagedEnd endRule = PagedEnd::ShortPage;
    // Paging by a cursor in place of page numbers, where not empty. A last row without a text or
    // number at a cursor's key cannot say what follows it: no next page goes out, and the load
    // ends with the list as it is.
    std::vector<PagedCursor> cursor;
    // Paging through a key list in place of page numbers, where present (pageSize keys a page, at
    // least one). Its end is the key list's: the end rule and the first-page settings do not apply.
    std::optional<PagedKeyList> keyList;
    std::vector<std::string> boundPath;
    std::string pageKey = "page";
    std::int64_t firstPage = 1;
    // Whether the first page's request carries its number.
    bool sendFirstPage = false;
    // Rows of a full page; 0: the first page's count.
    std::size_t pageSize = 0;
    // Whether an empty or short page ends the list (besides the end rule).
    bool shortPageEnds = true;
    // Whether a first page may end the list; where it may not, the first next page always goes
    // out and its answer decides.
    bool firstPageEnds = true;
    // Whether a first page takes the end mark off; where it does not, the mark stays until
    // clearEnd (a tab chosen anew) or a next page that continues the list.
    bool firstPageClearsEnd = true;
    // Whether the rows of the next page that ends the list are shown.
    bool endingPageShown = true;
    // Whether a next page shows the wait box as a first page does.
    bool nextPageWaits = false;
    // Whether a pull-up first holds what is shown against the end rule's bound (the page count or
    // the total) and, where it is reached, marks the end without asking the server.
    bool pullChecksBound = false;
    // Whether a next page the server refuses ends the list.
    bool refusedNextPageEnds = false;
    // Whether a reply without `error` (or with a null one) is a refusal; else it reads as 0, an
    // answer, for the list's pages and its changes alike. An `error` that is neither a number nor
    // a text is a refusal either way, and so is a reply that is no object.
    bool missingErrorRefuses = false;
    // Whether a first page whose `data` is null starts paging again at the first page.
    bool nullDataRestartsPaging = false;
    // A next page asked of another route than the first page's, with these parameters in place of
    // the fixed ones (the page number is added).
    std::optional<std::string> nextPageRoute;
    std::optional<kit::Dictionary> nextPageParams;
    // The search: its route and parameters, the keyword's name, the rows of its reply.
    std::string searchRoute;
    kit::Dictionary searchParams;
    std::string searchKey = "keyword";
    std::vector<std::string> searchRowsPath;
    // Whether search results page (with pageKey from firstPage); else a search is the whole result.
    bool searchPages = false;
    // Whether a search only replaces the rows shown and leaves the list's paging as it was: the
    // next load-more asks for the list's next page and appends it below the results, and the end
    // mark stays. (Not with searchPages.)
    bool searchKeepsListPaging = false;
    // With searchKeepsListPaging: the page the next load-more asks for once a search went out.
    std::optional<std::int64_t> searchNextPage;
    // The key that identifies a row for the selection.
    std::string idKey = "userId";
    // Texts.
    std::string waitText = "请稍等";
    std::string searchWaitText = "查询中...";
    std::optional<std::string> endToast;
    std::string changeDoneText = "操作成功";
    std::string changeFailedText = "修改失败！请重试";
    // Shown when the server refuses a change (nothing when absent).
    std::optional<std::string> changeRefusedText;
    // Said when a first page of the list fails in transport (nothing when absent).
    std::optional<std::string> listFailedText;
    // Drawn in place of the rows when a first page of the list fails (in transport or refused)
    // while no rows are shown.
    std::string failedStateText = "加载数据失败，点击重新加载";
    std::string offlineText = "当前网络不可用，请检查你的网络设置";

    // The REST server's paging: its rows under "rows", pages counted from 0 in "currentPageNo",
    // pageSize rows a full page.
    static PagedListSpec restPages(std::size_t pageSize) {
        PagedListSpec spec;
        spec.rowsPath = {"rows"};
        spec.pageKey = "currentPageNo";
        spec.firstPage = 0;
        spec.pageSize = pageSize;
        return spec;
    }
};

// What the engine asks of the screen. Every member may be left empty.
struct PagedListView {
    // The screen the failed state is drawn over (the error picture and the text), or the view
    // it is drawn in, for a list inside a page (the text, grey, centred a third of the way
    // down); neither: the state is kept, not drawn.
    std::weak_ptr<kit::ViewController> screen;
    std::weak_ptr<kit::View> host;
    // Called once the failed state is set (and drawn), for what the screen adds to it.
    std::function<void()> failed;
    std::function<void()> reload;                     // the rows changed
    std::function<void()> endLoading;                 // end the pull indicators
    std::function<void(bool atEnd)> setAtEnd;         // the table's reached-the-end flag
    std::function<void(const std::string&)> showWait; // the wait box
    std::function<void()> hideWait;
    std::function<void(const std::string&)> toast;
    std::function<void(bool empty)> showEmpty; // the empty state after a reload
    std::function<bool()> online;              // empty: always online
    std::function<void()> scrollToTop;         // after a first page with rows
};

// The sending of one GET: the address, the parameters, and the two blocks. The default goes to
// the route API server through the app's request wrapper.
using PagedListSuccess = std::function<void(const kit::Value& reply)>;
using PagedListFailure = std::function<void()>;
using PagedListSend =
    std::function<void(const std::string& url, const kit::Value& params, PagedListSuccess, PagedListFailure)>;
// A request wrapper of the app (the route API's, the organisation servers'), as a sending.
using PagedListGet = void (*)(const std::string& url, const kit::Value& params,
                              std::function<void(const kit::Value&)> success,
                              std::function<void(const kit::Error&)> failure);
PagedListSend pagedSendThrough(PagedListGet get);

// Lists whose pages arrive as records the app's request wrappers have read: each record rides in
// a row of its own (under "record"), beside the values the cursor reads; the page is handed to
// the engine as a reply of rows.
kit::Value pagedRecordRow(const std::shared_ptr<kit::Object>& record, kit::Dictionary keys);
template <class T> std::shared_ptr<T> pagedRecord(const kit::Value& row) {
    return row["record"].objectAs<T>();
}
kit::Value pagedRowsReply(kit::Array rows);
// For lists whose server may send a row again on the next page (paging on equal times): the rows
// from `from` on whose id (read by `idOf`; a row without one stays) a row before them has go.
void dropRepeatedRows(std::vector<kit::Value>& rows, std::size_t from,
                      const std::function<std::optional<std::string>(const kit::Value&)>& idOf);
// The reply a refused page is handed to the engine as, with the server's message under "msg".
kit::Value pagedRefusal(const std::string& message);
// Whether a list reply is a refusal, as the engine reads it (PagedListSpec::missingErrorRefuses).
bool pagedReplyRefused(const kit::Value& reply, bool missingErrorRefuses);

// The failed state the engine draws over a screen, for a list that pages by hand: the error
// picture and `text` in the screen's state container; a tap on it runs `retry`.
void showPagedListFailed(const std::shared_ptr<kit::ViewController>& screen, const std::string& text,
                         std::function<void()> retry);

// The ends of a pull-to-refresh table, as the engine asks for them: reload, end the pulls, the
// footer's end mark.
void bindPagedTable(PagedListView& view, const std::weak_ptr<kit::RefreshTableView>& table);

class PagedList : public kit::Object {
public:
    explicit PagedList(PagedListSpec spec);

    const PagedListSpec& spec() const { return spec_; }
    PagedListSpec& mutableSpec() { return spec_; }
    PagedListView view;
    // How a page is asked for: the route API's request wrapper unless the screen sends it through
    // the server its list lives on (the organisation servers, the REST boards and comments).
    PagedListSend send;
    // Lets a screen add parameters of its own to each list request just before it goes (first:
    // whether it is a first page).
    std::function<void(kit::Dictionary& params, bool first)> decorate;
    // Called after a reply replaced or extended the rows (before view.reload), with the reply.
    std::function<void(const kit::Value& reply, bool first)> replyApplied;
    // Called when the answer to the latest list request is a refusal (an error code or no
    // dictionary), with the reply.
    std::function<void(const kit::Value& reply, bool first)> replyRefused;
    // Reads the end rule's bound from a reply in place of boundPath.
    std::function<std::int64_t(const kit::Value& reply)> boundOf;
    // Called when the latest list request fails in transport (first: whether a first page).
    std::function<void(bool first)> requestFailed;

    // The rows shown.
    const std::vector<kit::Value>& rows() const { return rows_; }
    std::vector<kit::Value>& mutableRows() { return rows_; }
    std::string idOf(const kit::Value& row) const;
    bool atEnd() const { return atEnd_; }
    // Whether the latest first page (or search) is in.
    bool loaded() const { return loaded_ && !waitingFirst_; }
    std::int64_t nextPage() const { return nextPage_; }
    // The keyword of the search on display; absent for the full list.
    const std::optional<std::string>& keyword() const { return keyword_; }
    // Filters that the next first pages and next pages keep (a time window); cleared by clearFilter.
    void setFilter(kit::Dictionary filter) { filter_ = std::move(filter); }
    void clearFilter() { filter_ = kit::Dictionary(); }
    // Takes the end mark off, so that the next load-more goes out.
    void clearEnd();
    // Drops the rows the server removed (the total of the end rule counts them off); the count.
    std::size_t removeWhere(const std::function<bool(const kit::Value&)>& removed);
    // The failed state's text while it is on display (a first page failed with no rows shown).
    const std::optional<std::string>& failedText() const { return failed_; }
    // The failed state's tap: the first page again, with the wait box.
    void retry() { loadFirst(true); }
    // Whether rows are held (a first page came in, or rows were restored), whether or not a
    // newer first page is on its way; false again after reset.
    bool hasList() const { return loaded_; }
    // Whether a first page is on its way.
    bool firstPending() const { return waitingFirst_; }
    // The keys of a key list still pending, in list order.
    const std::vector<kit::Value>& keys() const { return keys_; }
    // Holds rows and pending keys kept elsewhere (a cache) as a first page would, without asking;
    // rows and keys that are not dictionaries are skipped. Replies on their way are dropped; the
    // end mark is left as it is, and the next load-more asks for the next keys.
    void restore(std::vector<kit::Value> rows, std::vector<kit::Value> keys);
    // Forgets everything held (rows, keys, selection, search, the end and failed states) and
    // drops every reply on its way, of list requests and changes alike (another person's, another
    // school's). Nothing is drawn: the screen redraws what it shows.
    void reset();

    // The first page (clears the search); the wait box when asked for.
    void loadFirst(bool wait);
    // The next page of the list or search on display; nothing when at the end.
    void loadMore();
    // A search for the keyword (one request per call); an empty keyword is refused by the caller.
    void search(const std::string& keyword, bool wait = true);

    // A state change: the route and its parameters. `batch` empties the selection after success;
    // `applied` replaces the default follow-up (reload the first page without the wait box).
    struct Change {
        std::string route;
        kit::Dictionary params;
        bool batch = false;
        std::function<void(const kit::Value& reply)> applied;
        // Whether a reply that a newer request overtook reloads the first page (else it is
        // dropped, the newer request's answer showing the list).
        bool staleReloads = true;
        // Replaces the default answer to a refusal (changeRefusedText), with the reply.
        std::function<void(const kit::Value& reply)> refused = nullptr;
    };
    void change(Change change);

    // Selection.
    bool isSelected(const std::string& id) const;
    void setSelected(const std::string& id, bool selected);
    void clearSelection() { selected_.clear(); }
    // Ticks every row the filter accepts (all without one), in list order.
    void selectAll(const std::function<bool(const kit::Value&)>& accept = nullptr);
    const std::vector<std::string>& selectedIds() const { return selected_; }
    // The ticked ids joined by ",".
    std::string joinedSelection() const;

    // The route API address of a route.
    std::string urlOf(const std::string& route) const;

private:
    struct Handle {};
    using HandlePtr = std::shared_ptr<Handle>;

    bool isOnline() const;
    bool refuses(const kit::Value& reply) const {
        return pagedReplyRefused(reply, spec_.missingErrorRefuses);
    }
    void hideAndEnd();
    void sendList(kit::Dictionary params, bool first, bool isSearch, bool wait);
    // The next page of a key list: the rows of the next keys pending.
    void loadNextKeys();
    void applyKeyPage(const kit::Value& reply, bool first);
    // The next page of a list that pages by a cursor.
    void loadAfterLastRow();
    void applyList(const kit::Value& reply, bool first, bool isSearch);
    std::vector<kit::Value> rowsIn(const kit::Value& reply, bool isSearch, bool first) const;
    void markEnd(bool atEnd, bool announce);
    // Whether the end rule ends the list at a next page with `count` rows.
    bool nextPageEnds(const kit::Value& bound, std::size_t count) const;
    // Whether what is shown reaches the first page's bound (page count or total).
    bool boundReached() const;
    void pruneSelection();
    // The failed state, when a first page of the list fails with no rows shown.
    void firstPageFailed(bool first, bool isSearch);
    // Whether a failure of this request leaves the list without its first page: the first page,
    // or, of a key list, a page asked while no page of its keys came in yet.
    bool failsFirstPage(bool first) const { return first || (spec_.keyList && keysOnly_); }
    void removeFailedHint();

    PagedListSpec spec_;
    std::vector<kit::Value> rows_;
    // Of a key list: the keys pending, and those the latest next page asked for.
    std::vector<kit::Value> keys_;
    std::vector<kit::Value> keysAsked_;
    // Of a key list: its keys are in and no page of them yet.
    bool keysOnly_ = false;
    // Moves on at every reset: a change's reply sent before is dropped.
    std::uint64_t epoch_ = 0;
    std::vector<std::string> selected_;
    std::optional<std::string> keyword_;
    kit::Dictionary filter_;
    std::int64_t nextPage_ = 0;
    std::int64_t bound_ = 0;
    std::size_t firstPageSize_ = 0;
    bool atEnd_ = false;
    bool loaded_ = false;
    // A first page (or search) is on its way: a next page waits for it.
    bool waitingFirst_ = false;
    HandlePtr listHandle_;
    HandlePtr changeHandle_;
    std::optional<std::string> failed_;
    std::weak_ptr<kit::View> failedHint_;
};

} // namespace pellak
