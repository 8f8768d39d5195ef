#pragma once
// The activity module's lists on the paged-list engine, as its two list screens (the school's
// activities and the user's own) share them: pages of ten from page 0, a page of another size
// ends the list (a first page never takes the end off), a next page goes on from the last row's
// id. A row is the activity's id and its record. The screen keeps the load-more row below the
// rows: a failed load turns it into the retry form. Main thread.

#include "CoreLib/ViewController+HUD.h"
#include "Entity/SchoolActivityEntity.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/RefreshTableView.h"
#include "net/PortAPI+Activity.h"
#include "widgets/PagedList.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

inline constexpr const char* kRestListEmpty = "没有找到相应的内容";
inline constexpr const char* kRestLoadFailed = "加载数据失败";
inline constexpr std::size_t kRestPageRows = 10;
// The pull actions of these lists run a second after the pull.
inline constexpr double kRestPullDelay = 1.0;

// The load-more row of a list: its own cell, a spinner or the retry form.
inline bool restIsMoreRow(std::size_t row, std::size_t count) {
    return row == count;
}

// Ends editing in the key window.
void restEndEditing();

// A list row: the activity's id and its record; the record of a row; the records of rows.
kit::Value restRow(const std::shared_ptr<SchoolActivityEntity>& entity);
std::shared_ptr<SchoolActivityEntity> restEntity(const kit::Value& row);
std::vector<std::shared_ptr<SchoolActivityEntity>> restEntities(const std::vector<kit::Value>& rows);
// A text parameter of a request, absent when not given.
std::optional<std::string> restParam(const kit::Value& params, const char* key);

// A pull up asks for the next page once the pull has shown, at most one ask at a time.
template <class Screen>
void loadMoreAfterPull(const std::shared_ptr<Screen>& screen, bool Screen::*pending, void (Screen::*load)()) {
    if ((*screen).*pending) {
        return;
    }
    (*screen).*pending = true;
    kit::dispatch::after(kRestPullDelay, kit::weakly(screen, [pending, load](Screen& me) {
                             me.*pending = false;
                             (me.*load)();
                         }));
}

// The list's title in the bar; a tap on it brings the first row to the middle.
template <class Screen>
void restShowTitle(const std::shared_ptr<Screen>& screen, std::optional<std::string> text) {
    auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 44));
    title->setTitle(std::move(text));
    title->setTitleColor(kit::Color::whiteColor());
    title->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    title->addTarget(kit::ControlEventTouchUpInside, kit::weakly(screen, [](Screen& me, kit::Control&) {
                         if (me.table && !me.datas.empty()) {
                             me.table->scrollToRowAtIndexPath(kit::IndexPath(0, 0),
                                                              kit::TableViewScrollPosition::Middle, true);
                         }
                     }));
    screen->navigationItem()->setTitleView(title);
}

// The list of a screen (selectType: PortAPI::queryActivity's). The screen has `table`, `datas`,
// `atEnd`, `baseMoreLoad` and `applyRows()`.
template <class Screen>
std::shared_ptr<PagedList> restActivityList(const std::shared_ptr<Screen>& screen, int selectType) {
    PagedListSpec spec;
    spec.rowsPath = {"rows"};
    spec.pageKey = "currentPageNo";
    spec.firstPage = 0;
    spec.sendFirstPage = true;
    spec.pageSize = kRestPageRows;
    spec.firstPageClearsEnd = false;
    spec.idKey = "id";
    auto list = kit::create<PagedList>(std::move(spec));
    std::weak_ptr<Screen> weak = screen;
    std::weak_ptr<PagedList> weakList = list;
    list->send = [weak, selectType](const std::string&, const kit::Value& params, PagedListSuccess ok,
                                    PagedListFailure fail) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        PortAPI::queryActivity(
            *me, static_cast<long>(params["currentPageNo"].integerValue()), static_cast<long>(kRestPageRows),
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
    };
    auto& view = list->view;
    view.reload = [weak, weakList] {
        auto me = weak.lock();
        auto shown = weakList.lock();
        if (me && shown) {
            me->datas = restEntities(shown->rows());
            me->applyRows();
        }
    };
    view.endLoading = [weak] {
        if (auto me = weak.lock(); me && me->table) {
            me->table->endFooterRefreshing();
        }
    };
    view.setAtEnd = [weak](bool end) {
        if (auto me = weak.lock()) {
            me->atEnd = end;
        }
    };
    view.hideWait = [weak] {
        if (auto me = weak.lock()) {
            HUD::hideLoading(me);
        }
    };
    view.showEmpty = [weak](bool empty) {
        if (auto me = weak.lock()) {
            empty ? HUD::showBGLoadEmptyWithMessage(me, std::string(kRestListEmpty)) : HUD::hideBGLoading(me);
        }
    };
    list->replyApplied = [weak](const kit::Value&, bool) {
        if (auto me = weak.lock()) {
            me->baseMoreLoad = false;
        }
    };
    list->requestFailed = [weak](bool) {
        if (auto me = weak.lock()) {
            HUD::showToast(me, std::string(kRestLoadFailed));
            me->baseMoreLoad = true;
            me->applyRows();
        }
    };
    // A next page goes on from the last row.
    list->decorate = [weakList](kit::Dictionary& params, bool first) {
        auto shown = weakList.lock();
        if (!first && shown && !shown->rows().empty()) {
            params.set("minQueriedId", kit::Value(shown->idOf(shown->rows().back())));
        }
    };
    return list;
}

} // namespace pellak
