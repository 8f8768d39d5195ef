/*
 * Drives a table of records fetched page by page: the paging engine holds the rows and calls back
 * into the screen, while a subclass makes the actual request in fetchRows. makeList has to run
 * before initData or loadMoreData, because both use list_ to start a request. The decorate
 * callback writes the generation and the first-page flag into the request parameters, and the send
 * callback reads them back to judge a failure. Two shared fields steer the rest: generation_ tells
 * current requests from overtaken ones, and moreScheduled_ holds off another footer load while one
 * is waiting or running.
 */
#include "board/BoardPagedList.h"

#include "CoreLib/ViewController+HUD.h"
#include "board/BoardCommon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/NavigationController.h"
#include "widgets/PagedList.h"

namespace pellak {

void BoardPagedList::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    isHiddenBorder = false;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// The engine belongs to this screen, so its callbacks hold the screen weakly; strong captures
// would keep both alive for good. showsWait is asked once, here, so a later change of its answer
// has no effect.
void BoardPagedList::makeList() {
    PagedListSpec spec = PagedListSpec::restPages(kPageRowNo);
    spec.idKey = "idNumber";
    spec.waitText = board::kSearching;
    list_ = kit::create<PagedList>(std::move(spec));
    const auto self = sharedAs<BoardPagedList>();
    auto& view = list_->view;
    view.reload = kit::weakly(self, [](BoardPagedList& me) { me.reloadTable(); });
    view.endLoading = kit::weakly(self, [](BoardPagedList& me) {
        if (me.table) {
            me.table->endFooterRefreshing();
        }
    });
    view.hideWait =
        kit::weakly(self, [](const std::shared_ptr<BoardPagedList>& me) { HUD::hideLoading(me); });
    if (showsWait()) {
        view.showWait =
            kit::weakly(self, [](const std::shared_ptr<BoardPagedList>& me, const std::string& text) {
                HUD::showLoadingWithMessage(me, text);
            });
    }
    view.showEmpty = kit::weakly(self, [](const std::shared_ptr<BoardPagedList>& me, bool empty) {
        if (empty) {
            HUD::showBGLoadEmptyWithMessage(me, std::string(board::kNothingFound));
        } else {
            HUD::hideBGLoading(me);
        }
    });
    view.screen = self;
    // The count goes up before it is stamped: at generation 3 a first page goes out as 4, and the
    // pages after it carry 4 too. decorateRequest runs last and must leave both keys as they are.
    list_->decorate = kit::weakly(self, [](BoardPagedList& me, kit::Dictionary& params, bool first) {
        if (first) {
            ++me.generation_;
        }
        params.set("generation", kit::Value(static_cast<std::int64_t>(me.generation_)));
        params.set("first", kit::Value(first));
        me.decorateRequest(params, first);
    });
    // A first page leaves moreScheduled_ alone: initData has already cleared it, and a footer load
    // scheduled since then is still due.
    list_->replyApplied = kit::weakly(self, [](BoardPagedList& me, const kit::Value&, bool first) {
        me.baseMoreLoad = false;
        if (!first) {
            me.moreScheduled_ = false;
        }
        board::dropRepeatedRows(me.list_->mutableRows());
    });
    list_->send = kit::weakly(self, [](const std::shared_ptr<BoardPagedList>& me, const std::string&,
                                       const kit::Value& params, PagedListSuccess ok, PagedListFailure fail) {
        const bool first = params["first"].boolValue();
        const auto generation = static_cast<std::uint64_t>(params["generation"].integerValue());
        me->fetchRows(
            params,
            [ok](kit::Array rows) {
                ok(kit::Value(
                    kit::Dictionary{{"error", kit::Value(0)}, {"rows", kit::Value(std::move(rows))}}));
            },
            [weak = std::weak_ptr(me), fail, first, generation] {
                // The engine hears of the failure even when the screen is gone or the request was
                // overtaken; the checks below guard just the screen's own state.
                if (fail) {
                    fail();
                }
                auto me = weak.lock();
                // A failure of a request that a newer one replaced says nothing about the list.
                if (me && generation == me->generation_) {
                    if (!first) {
                        me->moreScheduled_ = false;
                    }
                    me->loadFailed(first);
                }
            });
    });
}

void BoardPagedList::makeTable(const kit::Color& background) {
    const auto bounds = view()->bounds();
    const double top = tableTop();
    table = kit::create<kit::RefreshTableView>(kit::Rect(0, top, bounds.width(), bounds.height() - top),
                                               kit::TableViewStyle::Plain);
    table->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    table->setBackgroundColor(background);
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<BoardPagedList>();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    view()->addSubview(table);
}

void BoardPagedList::reloadTable() {
    if (table) {
        table->reloadData();
    }
}

// The table is asked for its row count as well as the engine, since it may not have reloaded yet
// and scrolling needs a row it really has.
void BoardPagedList::initData() {
    if (table && list_ && !list_->rows().empty() && table->numberOfRowsInSection(0) > 0) {
        table->scrollToRowAtIndexPath({0, 0}, kit::TableViewScrollPosition::Top, false);
    }
    moreScheduled_ = false;
    list_->loadFirst(false);
}

void BoardPagedList::loadMoreData() {
    list_->loadMore();
}

void BoardPagedList::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    if (moreScheduled_) {
        return;
    }
    moreScheduled_ = true;
    const auto generation = generation_;
    // The generation is compared again after the wait: a load scheduled at 2 is dropped if a new
    // search has made it 3 meanwhile.
    kit::dispatch::after(1.0, kit::weakly(sharedAs<BoardPagedList>(), [generation](BoardPagedList& me) {
                             if (generation != me.generation_) {
                                 me.moreScheduled_ = false;
                                 return;
                             }
                             me.loadMoreData();
                         }));
}

void BoardPagedList::newerRowsArrived(std::uint64_t sentGeneration, const kit::Array& fresh) {
    // Newer records of a search or filter left behind do not belong in this list.
    if (sentGeneration != generation_ || fresh.count() == 0) {
        return;
    }
    // The new rows go in front in the order they came, and repeats are dropped afterwards so that
    // old and new rows are compared together.
    auto& rows = list_->mutableRows();
    rows.insert(rows.begin(), fresh.begin(), fresh.end());
    board::dropRepeatedRows(rows);
    reloadTable();
}

// With rows on display nothing is requested here; clearing moreScheduled_ lets the footer schedule
// its load again. An empty list has to start over with the first page.
void BoardPagedList::retryAfterFailure(bool listEmpty) {
    baseMoreLoad = false;
    moreScheduled_ = false;
    reloadTable();
    if (listEmpty) {
        initData();
    }
}

} // namespace pellak
