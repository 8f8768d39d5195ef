/*
 * Drives a paged activity list: the PagedList engine owns the rows and the paging state, and the
 * screen mirrors them in datas and atEnd for its table methods. A request goes from initData,
 * startLoadMore or a retry through the engine to PortAPI::queryActivity, and its reply comes back
 * as rows that the reload callback turns into records before applyRows draws them. makeRestList
 * has to run before a load, since list_ is null until then. A failure sets baseMoreLoad, which
 * stops automatic loading until a retry or a good reply clears it.
 */
#include "activity/RestActivityList.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/SchoolActivityEntity.h"
#include "activity/SchoolActivityLists.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Activity.h"
#include "widgets/PagedList.h"

namespace pellak {

void restEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// The id stands beside the record because the engine finds a row's id under the key named in
// idKey; an activity without an id gets an empty one.
kit::Value restRow(const std::shared_ptr<SchoolActivityEntity>& entity) {
    return kit::Value(
        kit::Dictionary{{"id", kit::Value(entity->idNumber.value_or(""))}, {"entity", kit::Value(entity)}});
}

std::shared_ptr<SchoolActivityEntity> restEntity(const kit::Value& row) {
    return row["entity"].objectAs<SchoolActivityEntity>();
}

std::vector<std::shared_ptr<SchoolActivityEntity>> restEntities(const std::vector<kit::Value>& rows) {
    std::vector<std::shared_ptr<SchoolActivityEntity>> entities;
    for (const auto& row : rows) {
        if (auto entity = restEntity(row)) {
            entities.push_back(entity);
        }
    }
    return entities;
}

std::optional<std::string> restParam(const kit::Value& params, const char* key) {
    const kit::Value value = params[key];
    return value.isText() ? std::optional<std::string>(value.stringValue()) : std::nullopt;
}

// ---- The list ----------------------------------------------------------------------------------

void RestActivityListScreen::makeRestList(int selectType) {
    PagedListSpec spec = PagedListSpec::restPages(kRestPageRows);
    spec.sendFirstPage = true;
    spec.firstPageClearsEnd = false;
    spec.idKey = "id";
    list_ = kit::create<PagedList>(std::move(spec));
    const auto self = sharedAs<RestActivityListScreen>();
    // The list belongs to the screen, so its callbacks hold the screen weakly; a strong hold would
    // keep both alive for good.
    list_->send = kit::weakly(self, [selectType](RestActivityListScreen& me, const std::string&,
                                                 const kit::Value& params, const PagedListSuccess& ok,
                                                 const PagedListFailure& fail) {
        PortAPI::queryActivity(
            me, static_cast<long>(params["currentPageNo"].integerValue()), static_cast<long>(kRestPageRows),
            restParam(params, "minQueriedId"), restParam(params, "key"), restParam(params, "scope"),
            restParam(params, "activityTime"), restParam(params, "activityType"), 0, selectType,
            [ok](const std::vector<std::shared_ptr<SchoolActivityEntity>>& entities) {
                kit::Array rows;
                for (const auto& entity : entities) {
                    rows.add(restRow(entity));
                }
                ok(kit::Value(
                    kit::Dictionary{{"error", kit::Value(0)}, {"rows", kit::Value(std::move(rows))}}));
            },
            [fail](const PortAPI::Failure&) { fail(); });
    });
    auto& view = list_->view;
    // datas is rebuilt whole from the engine's rows on each reload, so a change made only to datas
    // is lost at the next one.
    view.reload = kit::weakly(self, [](RestActivityListScreen& me) {
        me.datas = restEntities(me.list_->rows());
        me.applyRows();
    });
    view.endLoading = kit::weakly(self, [](RestActivityListScreen& me) {
        if (me.table) {
            me.table->endFooterRefreshing();
        }
    });
    view.setAtEnd = kit::weakly(self, [](RestActivityListScreen& me, bool end) { me.atEnd = end; });
    view.hideWait =
        kit::weakly(self, [](const std::shared_ptr<RestActivityListScreen>& me) { HUD::hideLoading(me); });
    view.showEmpty = kit::weakly(self, [](const std::shared_ptr<RestActivityListScreen>& me, bool empty) {
        empty ? HUD::showBGLoadEmptyWithMessage(me, std::string(kRestListEmpty)) : HUD::hideBGLoading(me);
    });
    list_->replyApplied = kit::weakly(
        self, [](RestActivityListScreen& me, const kit::Value&, bool) { me.baseMoreLoad = false; });
    // The flag is set before applyRows so that the redraw finds the failed state and the load-more
    // row does not ask for the page again at once.
    list_->requestFailed = kit::weakly(self, [](const std::shared_ptr<RestActivityListScreen>& me, bool) {
        HUD::showToast(me, std::string(kRestLoadFailed));
        me->baseMoreLoad = true;
        me->applyRows();
    });
    // A next page goes on from the last row.
    list_->decorate = kit::weakly(list_, [](PagedList& shown, kit::Dictionary& params, bool first) {
        // The row check guards back() on an empty list. With rows whose ids are 31, 30 and 22, the
        // next request carries minQueriedId 22.
        if (!first && !shown.rows().empty()) {
            params.set("minQueriedId", kit::Value(shown.idOf(shown.rows().back())));
        }
    });
}

void RestActivityListScreen::showTitle(std::optional<std::string> text) {
    auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 44));
    title->setTitle(std::move(text));
    title->setTitleColor(kit::Color::whiteColor());
    title->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    title->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<RestActivityListScreen>(), [](RestActivityListScreen& me, kit::Control&) {
            if (me.table && !me.datas.empty()) {
                me.table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                                 true);
            }
        }));
    navigationItem()->setTitleView(title);
}

void RestActivityListScreen::initData() {
    if (table && !datas.empty()) {
        table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, false);
    }
    list_->loadFirst(false);
}

void RestActivityListScreen::loadMoreData() {
    list_->loadMore();
}

void RestActivityListScreen::startLoadMore() {
    // The row coming into view and a pull can both ask within the same second; the flag lets the
    // first through and is cleared just before the load starts.
    if (loadMorePending_) {
        return;
    }
    loadMorePending_ = true;
    kit::dispatch::after(kRestPullDelay,
                         kit::weakly(sharedAs<RestActivityListScreen>(), [](RestActivityListScreen& me) {
                             me.loadMorePending_ = false;
                             me.loadMoreData();
                         }));
}

// With rows shown, clearing the flag and redrawing is enough: the load-more row comes into view
// and willDisplayCell asks for the next page. With none, willDisplayCell does not ask, so the
// engine's retry is called here. The flag has to be cleared before applyRows, or the row is
// handled as failed again.
void RestActivityListScreen::retryFromMoreRow() {
    if (!baseMoreLoad) {
        return;
    }
    baseMoreLoad = false;
    applyRows();
    if (datas.empty()) {
        list_->retry();
    }
}

// ---- The rows ----------------------------------------------------------------------------------

std::size_t RestActivityListScreen::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // Ten activities give 11 rows while more may follow, the load-more row being index 10, and 10
    // rows once the end is reached.
    return datas.size() + (atEnd ? 0 : 1);
}

std::optional<double> RestActivityListScreen::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath& path) {
    return isMoreRow(path.row) ? 44 : SchoolActivityCell::kRowHeight;
}

std::shared_ptr<kit::TableViewCell>
RestActivityListScreen::cellForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& path) {
    if (isMoreRow(path.row)) {
        return createMoreCell(table, tableView.backgroundColor());
    }
    auto cell = std::dynamic_pointer_cast<SchoolActivityCell>(
        tableView.dequeueReusableCellWithIdentifier(SchoolActivityCell::kIdentifier));
    if (!cell) {
        cell = kit::create<SchoolActivityCell>();
        // Set once per cell: showsStatus_ is const, so a cell reused within the screen stays
        // right.
        cell->activityStatusImage->setHidden(!showsStatus_);
    }
    const auto& entity = *datas[path.row];
    cell->fill(entity);
    if (showsStatus_) {
        cell->setStatus(entity.activityStatus);
    }
    return cell;
}

void RestActivityListScreen::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                             const kit::IndexPath& path) {
    // An empty list is left out because its first page comes from initData or a retry, not from
    // this row.
    if (isMoreRow(path.row) && !datas.empty() && !atEnd && !baseMoreLoad) {
        startLoadMore();
    }
}

void RestActivityListScreen::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    // A pull that asks for nothing has to end the footer's refreshing here; otherwise the
    // endLoading callback ends it.
    if (atEnd || baseMoreLoad) {
        if (table) {
            table->endFooterRefreshing();
        }
        return;
    }
    startLoadMore();
}

} // namespace pellak
