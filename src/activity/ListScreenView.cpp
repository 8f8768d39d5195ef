/*
 * Builds the callbacks through which a paged list drives a screen, and passes a table's pulls on
 * to the list. The callbacks that touch the table look it up at call time through tableOf, so they
 * can be set before the table is built and do nothing once the screen is gone. The options in
 * ListScreenLook decide which callbacks are set and whether the table hides with the empty state.
 */
#include "activity/ListScreenView.h"

#include "CoreLib/ViewController+HUD.h"
#include "base/BSViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

PagedListView listScreenView(const std::shared_ptr<BSViewController>& screen,
                             std::function<std::shared_ptr<kit::RefreshTableView>(BSViewController&)> table,
                             ListScreenLook look) {
    // The screen's table while both are there.
    auto tableOf = kit::weakly(screen, table);
    PagedListView view;
    view.reload = [tableOf] {
        if (auto shown = tableOf()) {
            shown->reloadData();
        }
    };
    view.endLoading = [tableOf] {
        if (auto shown = tableOf()) {
            shown->endRefreshing();
        }
    };
    view.setAtEnd = [tableOf](bool end) {
        if (auto shown = tableOf()) {
            end ? shown->noticeNoMoreData() : shown->resetNoMoreData();
        }
    };
    view.showWait = [](const std::string& text) { MyMBProgressHUD::show(text); };
    view.hideWait = [] { MyMBProgressHUD::hidden(); };
    view.toast = kit::weakly(screen, [](const std::shared_ptr<BSViewController>& me,
                                        const std::string& text) { HUD::showToast(me, text); });
    view.showEmpty =
        kit::weakly(screen, [tableOf, look](const std::shared_ptr<BSViewController>& me, bool empty) {
            if (empty) {
                // Drawn afresh: a failed state before it may have left its tap on the container.
                HUD::hideBGLoading(me);
                HUD::showBGLoadEmptyWithMessage(me, look.emptyText);
            } else {
                HUD::hideBGLoading(me);
            }
            // Runs for both values of `empty`: a list that has rows again also undoes the hiding
            // that `failed` did.
            if (look.hideTableWhenEmpty) {
                if (auto shown = tableOf()) {
                    shown->setHidden(empty);
                }
            }
        });
    view.screen = screen;
    // Set only with this option; otherwise `failed` keeps PagedListView's own default.
    if (look.hideTableWhenEmpty) {
        view.failed = [tableOf] {
            if (auto shown = tableOf()) {
                shown->setHidden(true);
            }
        };
    }
    view.online = kit::weakly(screen, [](BSViewController& me) { return me.isConnectNet(false); });
    if (look.scrollsToTop) {
        view.scrollToTop = [tableOf] {
            auto shown = tableOf();
            // Row 0 must exist before it is scrolled to, so an empty section leaves the table
            // where it is.
            if (shown && shown->numberOfRowsInSection(0) > 0) {
                shown->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                              true);
            }
        };
    }
    return view;
}

void pullFirstPage(const std::shared_ptr<PagedList>& list) {
    // The list is held weakly until the queued call runs; a list released in between is simply not
    // loaded.
    kit::dispatch::main(kit::weakly(list, [](PagedList& shown) { shown.loadFirst(false); }));
}

void pullNextPage(const std::shared_ptr<PagedList>& list) {
    kit::dispatch::main(kit::weakly(list, [](PagedList& shown) { shown.loadMore(); }));
}

} // namespace pellak
