/*
 * Loads a server list piece by piece and drives its screen through the callbacks in view. The next
 * piece is found by page number, by values of the last row, or by a list of pending keys. Each
 * list request goes through sendList, which gives it a new handle; a reply whose handle is no
 * longer current is dropped. applyList or applyKeyPage then settles rows, ticks and end mark
 * before the view reloads. change sends a single edit under its own handle and reloads the first
 * page unless told otherwise. The object must be owned by a shared pointer, since pending requests
 * hold it.
 */
#include "widgets/PagedList.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"

#include <algorithm>

namespace pellak {

namespace {

// Walks one key per step, so the path data, rows reads reply["data"]["rows"]; an empty path gives
// the whole reply.
kit::Value pagedAt(const kit::Value& reply, const std::vector<std::string>& path) {
    kit::Value value = reply;
    for (const auto& key : path) {
        value = value[key];
    }
    return value;
}

// An unset callback is skipped, so a screen fills in only those it needs.
template <class F, class... Args> void pagedCall(const F& function, Args&&... args) {
    if (function) {
        function(std::forward<Args>(args)...);
    }
}

// The failed state inside a view: the text as a grey label a third of the way down; a tap on it
// runs `retry`.
std::shared_ptr<kit::View> drawFailedIn(const std::shared_ptr<kit::View>& host, const std::string& text,
                                        std::function<void()> retry) {
    if (!host) {
        return nullptr;
    }
    const kit::Rect bounds = host->bounds();
    // A host 440 high puts the label at (440 - 44) / 3 = 132; one lower than 44 would give a
    // negative offset, which max turns into 0.
    auto hint = kit::create<kit::Label>(
        kit::Rect(20, std::max(0.0, (bounds.height() - 44) / 3), bounds.width() - 40, 44));
    hint->setText(text);
    hint->setTextAlignment(kit::TextAlignment::Center);
    hint->setNumberOfLines(0);
    hint->setFont(kit::Font::systemFont(15));
    hint->setTextColor(Custom::colorWithHexString(kit::Value("#999999")));
    hint->userInteractionEnabled = true;
    hint->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        [retry = std::move(retry)](kit::GestureRecognizer&) { retry(); }));
    host->addSubview(hint);
    return hint;
}

} // namespace

// The failed state over the screen's view: the state container with the error picture and the
// text; a tap on it runs `retry`.
void showPagedListFailed(const std::shared_ptr<kit::ViewController>& screen, const std::string& text,
                         std::function<void()> retry) {
    if (!screen || !screen->isViewLoaded()) {
        return;
    }
    // A fresh container: the empty state reuses the tagged one and must not keep the tap.
    HUD::hideBGLoading(screen);
    HUD::showBGLoadFailedWithMessage(screen, text);
    auto container = screen->view()->viewWithTag(HUD::kStateContainerTag);
    if (!container) {
        return;
    }
    container->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        [retry = std::move(retry)](kit::GestureRecognizer&) { retry(); }));
}

kit::Value pagedRecordRow(const std::shared_ptr<kit::Object>& record, kit::Dictionary keys) {
    // Set last, so the record replaces an entry of that name already in keys.
    keys.set("record", kit::Value(record));
    return kit::Value(std::move(keys));
}

kit::Value pagedRowsReply(kit::Array rows) {
    // Has the form of a server reply with error 0, so pagedReplyRefused accepts it and rowsIn
    // finds the rows under a path of just "rows".
    return kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"rows", kit::Value(std::move(rows))}});
}

// Keeps the first row of each id and checks only rows at or after from; a row without an id stays.
// With ids a, b, b, c and from = 2, the second b goes and c moves into its place, which is why the
// index advances only when nothing was erased. Each check compares with all rows before it, so the
// cost grows with the square of the length.
void dropRepeatedRows(std::vector<kit::Value>& rows, std::size_t from,
                      const std::function<std::optional<std::string>(const kit::Value&)>& idOf) {
    for (std::size_t index = from; index < rows.size();) {
        const auto id = idOf(rows[index]);
        const auto at = rows.begin() + static_cast<std::ptrdiff_t>(index);
        if (id && std::any_of(rows.begin(), at, [&](const kit::Value& shown) { return idOf(shown) == id; })) {
            rows.erase(at);
        } else {
            ++index;
        }
    }
}

kit::Value pagedRefusal(const std::string& message) {
    return kit::Value(kit::Dictionary{{"error", kit::Value(1)}, {"msg", kit::Value(message)}});
}

bool pagedReplyRefused(const kit::Value& reply, bool missingErrorRefuses) {
    if (!reply.isDictionary()) {
        return true;
    }
    const kit::Value error = reply["error"];
    if (error.isNil()) {
        return missingErrorRefuses;
    }
    // A number or text counts by its integer value, so 0 passes and 5 refuses; an array or
    // dictionary under "error" refuses whatever it holds.
    return !(error.isNumber() || error.isText()) || error.integerValue() != 0;
}

// Adapts a getter to the list's own callback form: the error's details are dropped, and either
// callback may be empty.
PagedListSend pagedSendThrough(PagedListGet get) {
    return [get](const std::string& url, const kit::Value& params, PagedListSuccess success,
                 PagedListFailure failure) {
        get(
            url, params,
            [success = std::move(success)](const kit::Value& reply) {
                if (success) {
                    success(reply);
                }
            },
            [failure = std::move(failure)](const kit::Error&) {
                if (failure) {
                    failure();
                }
            });
    };
}

// The callbacks hold the table weakly, so the list does not keep it alive and a reply that comes
// after it is gone does nothing here.
void bindPagedTable(PagedListView& view, const std::weak_ptr<kit::RefreshTableView>& weakTable) {
    view.reload = [weakTable] {
        if (auto table = weakTable.lock()) {
            table->reloadData();
        }
    };
    view.endLoading = [weakTable] {
        if (auto table = weakTable.lock()) {
            table->endRefreshing();
        }
    };
    view.setAtEnd = [weakTable](bool end) {
        if (auto table = weakTable.lock()) {
            end ? table->noticeNoMoreData() : table->resetNoMoreData();
        }
    };
}

PagedList::PagedList(PagedListSpec spec)
    : send(pagedSendThrough(&WebTools::webTools_GetRequest)), spec_(std::move(spec)) {
    // Read from spec_ because the parameter has already been moved from.
    nextPage_ = spec_.firstPage;
}

std::string PagedList::urlOf(const std::string& route) const {
    return HttpWithSession::routeServer() + route;
}

bool PagedList::isOnline() const {
    return !view.online || view.online();
}

std::string PagedList::idOf(const kit::Value& row) const {
    return row[spec_.idKey].stringValue();
}

// Takes down both signs of waiting, since a request may have begun with the wait notice, with a
// pull on the table, or with both.
void PagedList::hideAndEnd() {
    pagedCall(view.hideWait);
    pagedCall(view.endLoading);
}

void PagedList::loadFirst(bool wait) {
    if (!isOnline()) {
        pagedCall(view.endLoading);
        return;
    }
    kit::Dictionary params = spec_.fixedParams.mutableCopy();
    params.addEntries(filter_);
    // A list with cursors sends their first values in place of a page number; a cursor whose first
    // value is nil is left out of the first request.
    if (spec_.sendFirstPage && spec_.cursor.empty()) {
        params.set(spec_.pageKey, kit::Value(spec_.firstPage));
    }
    for (const auto& cursor : spec_.cursor) {
        if (!cursor.firstValue.isNil()) {
            params.set(cursor.param, cursor.firstValue);
        }
    }
    sendList(std::move(params), true, false, wait);
}

void PagedList::loadMore() {
    // Even a pull that asks for nothing has to end the loading sign, or it would keep turning. A
    // pull while another next page is pending is let through: it asks for the same page, and its
    // newer handle makes the earlier reply stale, so the rows are not added twice.
    if (!loaded_ || waitingFirst_ || atEnd_ || !isOnline()) {
        pagedCall(view.endLoading);
        return;
    }
    if (spec_.keyList) {
        loadNextKeys();
        return;
    }
    if (spec_.pullChecksBound && !keyword_ && boundReached()) {
        markEnd(true, false);
        pagedCall(view.endLoading);
        return;
    }
    // With searchKeepsListPaging a pull goes on with the list itself, even while search results
    // are shown.
    const bool isSearch = keyword_.has_value() && !spec_.searchKeepsListPaging;
    if (!isSearch && !spec_.cursor.empty()) {
        loadAfterLastRow();
        return;
    }
    if (!isSearch && spec_.nextPageParams) {
        // These parameters take the place of both fixedParams and filter_.
        kit::Dictionary params = spec_.nextPageParams->mutableCopy();
        params.set(spec_.pageKey, kit::Value(nextPage_));
        sendList(std::move(params), false, false, spec_.nextPageWaits);
        return;
    }
    kit::Dictionary params = (isSearch ? spec_.searchParams : spec_.fixedParams).mutableCopy();
    if (isSearch) {
        params.set(spec_.searchKey, kit::Value(*keyword_));
    } else {
        params.addEntries(filter_);
    }
    params.set(spec_.pageKey, kit::Value(nextPage_));
    sendList(std::move(params), false, isSearch, spec_.nextPageWaits);
}

void PagedList::loadAfterLastRow() {
    kit::Dictionary params = spec_.fixedParams.mutableCopy();
    params.addEntries(filter_);
    for (const auto& cursor : spec_.cursor) {
        // With no rows the value is nil, fails the test below and ends the pull. Booleans are
        // turned away explicitly because they can also pass as numbers.
        const kit::Value value = rows_.empty() ? kit::Value() : rows_.back()[cursor.rowKey];
        if (!value.isText() && !(value.isNumber() && !value.isBool())) {
            // Nothing says where the list goes on: asking would only bring its start again.
            pagedCall(view.endLoading);
            return;
        }
        params.set(cursor.param, value);
    }
    sendList(std::move(params), false, false, spec_.nextPageWaits);
}

void PagedList::loadNextKeys() {
    if (keys_.empty()) {
        // Every key's rows came in: nothing is left to ask for.
        markEnd(true, false);
        pagedCall(view.endLoading);
        return;
    }
    const auto& keyList = *spec_.keyList;
    // At least one key is taken, so a page size of 0 still moves forward. With 25 keys and a page
    // size of 10 the batches are 10, 10 and 5. keys_ itself is shortened only when the reply is
    // applied, so a failed batch is asked for again.
    const std::size_t take = std::min(keys_.size(), std::max<std::size_t>(spec_.pageSize, 1));
    keysAsked_.assign(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(take));
    kit::Dictionary params = keyList.params.mutableCopy();
    kit::Value asked{kit::Array(keysAsked_)};
    params.set(keyList.param,
               keyList.asText ? kit::Value(kit::json::write(asked).value_or("[]")) : std::move(asked));
    sendList(std::move(params), false, false, spec_.nextPageWaits);
}

void PagedList::search(const std::string& keyword, bool wait) {
    if (!isOnline()) {
        // Whatever showed "查询中..." before asking is taken down here.
        hideAndEnd();
        return;
    }
    // Set before sending and kept if the request fails; loadMore reads it to tell a search from
    // the plain list, and the next plain first page clears it.
    keyword_ = keyword;
    kit::Dictionary params = spec_.searchParams.mutableCopy();
    params.set(spec_.searchKey, kit::Value(keyword));
    if (spec_.searchPages && spec_.sendFirstPage) {
        params.set(spec_.pageKey, kit::Value(spec_.firstPage));
    }
    if (spec_.searchKeepsListPaging && spec_.searchNextPage) {
        nextPage_ = *spec_.searchNextPage;
    }
    sendList(std::move(params), true, true, wait);
}

void PagedList::sendList(kit::Dictionary params, bool first, bool isSearch, bool wait) {
    if (first && !isSearch) {
        keyword_.reset();
    }
    // Runs after the other parameters are in, so it can see and replace them.
    if (decorate) {
        decorate(params, first);
    }
    if (wait) {
        pagedCall(view.showWait, isSearch ? spec_.searchWaitText : spec_.waitText);
    }
    // Only the handle's identity matters. The callbacks keep their own copy alive, so a later
    // handle cannot get the same address and be mistaken for it.
    auto handle = std::make_shared<Handle>();
    listHandle_ = handle;
    if (first) {
        waitingFirst_ = true;
    }
    // Holds the list strongly until the request is answered and its callbacks are released.
    auto self = sharedAs<PagedList>();
    // The first match wins: a search uses its own route for later pages too, then come the key
    // route and the next-page route, and otherwise the list's route.
    const std::string url = urlOf(isSearch                        ? spec_.searchRoute
                                  : !first && spec_.keyList       ? spec_.keyList->route
                                  : !first && spec_.nextPageRoute ? *spec_.nextPageRoute
                                                                  : spec_.route);
    send(
        url, kit::Value(std::move(params)),
        [self, handle, first, isSearch](const kit::Value& reply) {
            // waitingFirst_ is left alone here: it belongs to the newer request, or reset or
            // restore has already cleared it.
            if (self->listHandle_ != handle) {
                self->hideAndEnd();
                return;
            }
            self->applyList(reply, first, isSearch);
        },
        [self, handle, first, isSearch] {
            if (self->listHandle_ == handle) {
                self->waitingFirst_ = false;
                if (first && !isSearch && self->spec_.listFailedText) {
                    pagedCall(self->view.toast, *self->spec_.listFailedText);
                }
                self->hideAndEnd();
                pagedCall(self->requestFailed, first);
                self->firstPageFailed(self->failsFirstPage(first), isSearch);
                return;
            }
            self->hideAndEnd();
        });
}

std::vector<kit::Value> PagedList::rowsIn(const kit::Value& reply, bool isSearch, bool first) const {
    std::vector<kit::Value> rows;
    const auto& path = isSearch && !spec_.searchRowsPath.empty() ? spec_.searchRowsPath
                       : spec_.keyList && !first                 ? spec_.keyList->rowsPath
                                                                 : spec_.rowsPath;
    if (auto array = pagedAt(reply, path).array()) {
        for (const auto& row : *array) {
            // Entries that are not dictionaries are dropped, since later code looks up ids and
            // cursor values in rows by key.
            if (row.isDictionary()) {
                rows.push_back(row);
            }
        }
    }
    return rows;
}

// Called before the new rows are appended and nextPage_ moves on, so the rules add count to the
// rows held and treat nextPage_ as the page just answered.
bool PagedList::nextPageEnds(const kit::Value& bound, std::size_t count) const {
    bool end = false;
    if (spec_.shortPageEnds) {
        // Without a set page size the first page is the measure: after 20 rows there, a page of 13
        // ends the list. The test for 0 is needed when that first page was empty, since no count
        // is below 0.
        const std::size_t fullPage = spec_.pageSize ? spec_.pageSize : firstPageSize_;
        end = count == 0 || count < fullPage;
    }
    switch (spec_.endRule) {
    // With firstPage 1 and a bound of 3, the reply to page 3 gives 3 >= 3 and ends the list.
    case PagedEnd::PageCount:
        // nextPage_ is the page just asked for: the server's count bounds it.
        return end || nextPage_ >= spec_.firstPage + bound_ - 1;
    case PagedEnd::PagerStatus:
        return end || bound.integerValue() != 1;
    case PagedEnd::RowsBelowTotal:
        // With 40 rows held, 10 new ones and a total of 50, the end is reached.
        return end || static_cast<std::int64_t>(rows_.size() + count) >= bound_;
    case PagedEnd::UnevenPage:
        return end || count != (spec_.pageSize ? spec_.pageSize : firstPageSize_);
    case PagedEnd::ShortPage:
        break;
    }
    return end;
}

// Asked before a request, when nextPage_ is already the page to ask for, hence > where
// nextPageEnds has >=. The other rules store nothing that could be judged without a new reply.
bool PagedList::boundReached() const {
    switch (spec_.endRule) {
    case PagedEnd::PageCount:
        return nextPage_ > spec_.firstPage + bound_ - 1;
    case PagedEnd::RowsBelowTotal:
        return static_cast<std::int64_t>(rows_.size()) >= bound_;
    case PagedEnd::PagerStatus:
    case PagedEnd::ShortPage:
    case PagedEnd::UnevenPage:
        break;
    }
    return false;
}

void PagedList::applyList(const kit::Value& reply, bool first, bool isSearch) {
    if (first) {
        waitingFirst_ = false;
    }
    if (refuses(reply)) {
        hideAndEnd();
        pagedCall(replyRefused, reply, first);
        // Without this option a refused next page leaves the end mark as it was, and the next pull
        // asks for the same page again.
        if (!first && spec_.refusedNextPageEnds) {
            markEnd(true, false);
        }
        firstPageFailed(failsFirstPage(first), isSearch);
        return;
    }
    if (spec_.keyList && !isSearch) {
        applyKeyPage(reply, first);
        return;
    }
    auto rows = rowsIn(reply, isSearch, first);
    if (first) {
        failed_.reset();
        removeFailedHint();
    }
    if (isSearch && spec_.searchKeepsListPaging) {
        // The results stand in for the rows; paging and its end are the list's still. Ticks of
        // people the results do not show are dropped, so that no batch acts on them unseen.
        rows_ = std::move(rows);
        loaded_ = true;
        pruneSelection();
        pagedCall(replyApplied, reply, first);
        hideAndEnd();
        pagedCall(view.reload);
        pagedCall(view.showEmpty, rows_.empty());
        return;
    }
    const std::size_t count = rows.size();
    // boundOf, when set, is used instead of the path, for a bound that has to be worked out from
    // the reply.
    const kit::Value bound = boundOf ? kit::Value(boundOf(reply)) : pagedAt(reply, spec_.boundPath);
    bool end = false;
    bool announce = !first;
    if (first) {
        rows_ = std::move(rows);
        loaded_ = true;
        firstPageSize_ = count;
        nextPage_ = spec_.firstPage + 1;
        // Leaves nextPage_ at the first page, so the next pull asks for that page again instead of
        // the second.
        if (spec_.nullDataRestartsPaging && reply["data"].isNull()) {
            nextPage_ = spec_.firstPage;
        }
        bound_ = bound.integerValue();
        if (spec_.firstPageEnds) {
            // Only a set page size can show that a first page is short, as there is no earlier
            // page to compare with: 7 rows of 10 end the list, while with size 0 only an empty
            // page does.
            end = (spec_.shortPageEnds && (count == 0 || (spec_.pageSize && count < spec_.pageSize)));
            switch (spec_.endRule) {
            case PagedEnd::PageCount:
                end = end || nextPage_ > spec_.firstPage + bound_ - 1;
                break;
            case PagedEnd::PagerStatus:
                end = end || bound.integerValue() != 1;
                break;
            case PagedEnd::RowsBelowTotal:
                // Unlike in nextPageEnds, rows_ already holds this page, so count is not added.
                end = end || static_cast<std::int64_t>(rows_.size()) >= bound_;
                break;
            case PagedEnd::UnevenPage:
                end = end || count != spec_.pageSize;
                break;
            case PagedEnd::ShortPage:
                break;
            }
        }
    } else {
        end = nextPageEnds(bound, count);
        // Unless endingPageShown is set, the rows of the page that ends the list are dropped and
        // nextPage_ stays put.
        if (!end || spec_.endingPageShown) {
            rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
            ++nextPage_;
        }
    }
    // A search without paging is complete after one reply, and its end brings no toast.
    if (isSearch && !spec_.searchPages) {
        end = true;
        announce = false;
    }
    pruneSelection();
    pagedCall(replyApplied, reply, first);
    pagedCall(view.hideWait);
    pagedCall(view.endLoading);
    // A first page that does not end the list clears an earlier end mark only with
    // firstPageClearsEnd; otherwise atEnd_ stays as it was.
    if (!first || spec_.firstPageClearsEnd || end) {
        markEnd(end, announce);
    }
    pagedCall(view.reload);
    if (first) {
        pagedCall(view.showEmpty, rows_.empty());
        // Comes after the reload, so the table has the new rows, and is skipped when there is no
        // row to scroll to.
        if (!rows_.empty()) {
            pagedCall(view.scrollToTop);
        }
    }
}

namespace {

// The entries of a key list that can name a row.
std::vector<kit::Value> keysIn(const kit::Value& list) {
    std::vector<kit::Value> keys;
    for (const auto& entry : list.array().value_or(kit::Array())) {
        if (entry.isDictionary()) {
            keys.push_back(entry);
        }
    }
    return keys;
}

} // namespace

// The first reply brings the list of keys and perhaps some rows; each later one answers the batch
// in keysAsked_. With a, b, c, d pending and a, b asked for, c and d remain, and the list ends
// when no key is left.
void PagedList::applyKeyPage(const kit::Value& reply, bool first) {
    auto rows = rowsIn(reply, false, first);
    if (first) {
        failed_.reset();
        removeFailedHint();
        rows_ = std::move(rows);
        keys_ = keysIn(pagedAt(reply, spec_.keyList->keysPath));
        loaded_ = true;
        keysOnly_ = true;
    } else {
        // The keys asked for are answered, rows or none: asking again would bring nothing new.
        // They lead the pending list unless it changed meanwhile.
        const bool leading =
            keysAsked_.size() <= keys_.size() &&
            std::equal(keysAsked_.begin(), keysAsked_.end(), keys_.begin(),
                       [](const kit::Value& asked, const kit::Value& key) { return asked.isEqual(key); });
        if (leading) {
            keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(keysAsked_.size()));
            keysAsked_.clear();
        }
        // Has work only when the batch no longer leads the list, as the branch above empties
        // keysAsked_. Each key is then removed where it now stands, and one already gone is passed
        // over.
        for (const auto& asked : keysAsked_) {
            const auto at = std::find_if(keys_.begin(), keys_.end(),
                                         [&](const kit::Value& key) { return key.isEqual(asked); });
            if (at != keys_.end()) {
                keys_.erase(at);
            }
        }
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        keysOnly_ = false;
    }
    keysAsked_.clear();
    const bool end = keys_.empty();
    pruneSelection();
    pagedCall(replyApplied, reply, first);
    pagedCall(view.hideWait);
    pagedCall(view.endLoading);
    markEnd(end, !first);
    pagedCall(view.reload);
    if (first) {
        // Pending keys mean rows may still come, so the empty state waits until both lists are
        // empty.
        pagedCall(view.showEmpty, rows_.empty() && keys_.empty());
        if (!rows_.empty()) {
            pagedCall(view.scrollToTop);
        }
        // Asks for the first batch without waiting for a pull. It has to come last: loadNextKeys
        // fills keysAsked_ and may show the wait notice, and the steps above would undo both.
        if (!end) {
            loadNextKeys();
        }
    }
}

// Puts rows and keys from elsewhere in place of a load. Dropping the handle makes a pending list
// reply stale. The table is not reloaded here, so that is left to the caller. atEnd_ is false even
// without keys; for a key list the next pull then finds none and marks the end.
void PagedList::restore(std::vector<kit::Value> rows, std::vector<kit::Value> keys) {
    listHandle_.reset();
    waitingFirst_ = false;
    keyword_.reset();
    std::erase_if(rows, [](const kit::Value& row) { return !row.isDictionary(); });
    rows_ = std::move(rows);
    keys_ = keysIn(kit::Value(kit::Array(std::move(keys))));
    keysAsked_.clear();
    keysOnly_ = false;
    loaded_ = true;
    atEnd_ = false;
    failed_.reset();
    removeFailedHint();
    pruneSelection();
}

void PagedList::reset() {
    listHandle_.reset();
    changeHandle_.reset();
    // A change still on its way compares this number and then only takes down the wait signs.
    // Without it the change would merely look outdated and could load a first page into the
    // emptied list.
    ++epoch_;
    rows_.clear();
    keys_.clear();
    keysAsked_.clear();
    keysOnly_ = false;
    selected_.clear();
    keyword_.reset();
    nextPage_ = spec_.firstPage;
    bound_ = 0;
    firstPageSize_ = 0;
    atEnd_ = false;
    loaded_ = false;
    waitingFirst_ = false;
    failed_.reset();
    removeFailedHint();
}

void PagedList::firstPageFailed(bool first, bool isSearch) {
    // Rows already shown stay: the failed state appears only for a plain list with nothing in it.
    if (!first || isSearch || !rows_.empty()) {
        return;
    }
    failed_ = spec_.failedStateText;
    auto retryOnTap = kit::weakly(sharedAs<PagedList>(), &PagedList::retry);
    showPagedListFailed(view.screen.lock(), *failed_, retryOnTap);
    // The old hint goes first, so repeated failures do not stack labels. The host owns the new one
    // and failedHint_ only watches it.
    removeFailedHint();
    failedHint_ = drawFailedIn(view.host.lock(), *failed_, retryOnTap);
    pagedCall(view.failed);
}

void PagedList::removeFailedHint() {
    if (auto hint = failedHint_.lock()) {
        hint->removeFromSuperview();
    }
    failedHint_.reset();
}

void PagedList::markEnd(bool end, bool announce) {
    // The toast appears only on the step from open to ended, so marking an ended list again stays
    // silent.
    const bool was = atEnd_;
    atEnd_ = end;
    pagedCall(view.setAtEnd, end);
    if (end && !was && announce && spec_.endToast) {
        pagedCall(view.toast, *spec_.endToast);
    }
}

void PagedList::clearEnd() {
    atEnd_ = false;
    pagedCall(view.setAtEnd, false);
}

std::size_t PagedList::removeWhere(const std::function<bool(const kit::Value&)>& removed) {
    const std::size_t count = std::erase_if(rows_, removed);
    if (spec_.endRule == PagedEnd::RowsBelowTotal) {
        // The total has to fall along with the rows: 20 held of 50 less 2 gives 18 of 48. With the
        // old total the count could no longer reach it.
        bound_ = std::max<std::int64_t>(0, bound_ - static_cast<std::int64_t>(count));
    }
    pruneSelection();
    return count;
}

void PagedList::change(Change change) {
    if (!isOnline()) {
        pagedCall(view.toast, spec_.offlineText);
        return;
    }
    pagedCall(view.showWait, spec_.waitText);
    auto handle = std::make_shared<Handle>();
    changeHandle_ = handle;
    // The change is current while no list request or other change went out after it.
    std::weak_ptr<Handle> listAtSend = listHandle_;
    // Needed because an empty weak pointer looks the same whether there was no list request at the
    // time or its handle has since been released.
    const bool hadList = listHandle_ != nullptr;
    const std::uint64_t epoch = epoch_;
    auto self = sharedAs<PagedList>();
    auto shared = std::make_shared<Change>(std::move(change));
    send(
        urlOf(shared->route), kit::Value(shared->params.mutableCopy()),
        [self, handle, listAtSend, hadList, shared, epoch](const kit::Value& reply) {
            if (self->epoch_ != epoch) {
                // What was held when it went out is forgotten: nothing of it is shown again.
                self->hideAndEnd();
                return;
            }
            const auto listNow = listAtSend.lock();
            const bool current =
                self->changeHandle_ == handle &&
                (hadList ? listNow && listNow == self->listHandle_ : self->listHandle_ == nullptr);
            if (!current) {
                // A newer list request or change went out meanwhile: what the server did shows
                // on a fresh first page.
                self->hideAndEnd();
                if (shared->staleReloads) {
                    self->loadFirst(false);
                }
                return;
            }
            pagedCall(self->view.hideWait);
            // A refusal leaves the rows and ticks alone; the change's own handler takes precedence
            // over the general text.
            if (self->refuses(reply)) {
                if (shared->refused) {
                    shared->refused(reply);
                } else if (self->spec_.changeRefusedText) {
                    pagedCall(self->view.toast, *self->spec_.changeRefusedText);
                }
                return;
            }
            // Ticks go only once the server has accepted the batch, so a refused one can be sent
            // again with the same selection.
            if (shared->batch) {
                self->clearSelection();
            }
            // A change with its own handler does all that follows itself, including any toast or
            // reload.
            if (shared->applied) {
                shared->applied(reply);
            } else {
                pagedCall(self->view.toast, self->spec_.changeDoneText);
                self->loadFirst(false);
            }
        },
        [self, handle] {
            pagedCall(self->view.hideWait);
            pagedCall(self->view.endLoading);
            // Only the latest change reports its failure; an older one just takes down the wait
            // signs.
            if (self->changeHandle_ == handle) {
                pagedCall(self->view.toast, self->spec_.changeFailedText);
            }
        });
}

bool PagedList::isSelected(const std::string& id) const {
    return std::find(selected_.begin(), selected_.end(), id) != selected_.end();
}

void PagedList::setSelected(const std::string& id, bool selected) {
    // Removing the id first keeps it in the list once; ticking it again moves it to the end. An
    // empty id is not stored.
    std::erase(selected_, id);
    if (selected && !id.empty()) {
        selected_.push_back(id);
    }
}

void PagedList::selectAll(const std::function<bool(const kit::Value&)>& accept) {
    selected_.clear();
    for (const auto& row : rows_) {
        if (!accept || accept(row)) {
            // Going through setSelected leaves out rows without an id and counts rows that share
            // one once.
            setSelected(idOf(row), true);
        }
    }
}

std::string PagedList::joinedSelection() const {
    std::string joined;
    for (const auto& id : selected_) {
        // Ids 3 and 7 give "3,7", and an empty selection gives empty text.
        if (!joined.empty()) {
            joined += ",";
        }
        joined += id;
    }
    return joined;
}

// Drops the ticks whose row is gone, so it has to run after rows are replaced or removed, and
// before joinedSelection is used for a batch.
void PagedList::pruneSelection() {
    std::erase_if(selected_, [this](const std::string& id) {
        return std::none_of(rows_.begin(), rows_.end(),
                            [&](const kit::Value& row) { return idOf(row) == id; });
    });
}

} // namespace pellak
