#include "activity/SchoolActivityMyCon.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/SchoolActivityEntity.h"
#include "activity/RestActivityList.h"
#include "activity/SchoolActivityDetail.h"
#include "kit/foundation/Dispatch.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

#include <algorithm>

namespace pellak {

// ---- The user's own lists ----------------------------------------------------------------------

std::optional<std::string> SchoolActivityMyCon::titleFor(int type) {
    switch (type) {
    case 0:
        return std::string("我发布的活动");
    case 1:
        return std::string("我收藏的活动");
    case 2:
        return std::string("我参加的活动");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> SchoolActivityMyCon::statusImageFor(const std::optional<std::string>& status) {
    if (status == "进行中") {
        return std::string("activity_status_starting");
    }
    if (status == "未开始") {
        return std::string("activity_status_nostart");
    }
    if (status == "已结束") {
        return std::string("activity_status_finish");
    }
    return std::nullopt;
}

void SchoolActivityMyCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    restShowTitle(sharedAs<SchoolActivityMyCon>(), titleFor(type));
    list_ = restActivityList(sharedAs<SchoolActivityMyCon>(), type);
    initData();
    kit::dispatch::main(
        kit::weakly(sharedAs<SchoolActivityMyCon>(), [](const std::shared_ptr<SchoolActivityMyCon>& me) {
            const auto bounds = me->view()->bounds();
            me->table = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height()));
            me->table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
            me->table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
            me->table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(me));
            me->table->setHeaderHidden(true);
            me->table->setFooterHidden(true);
            me->table->setBackgroundColor(kit::Color::whiteColor());
            me->table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
            me->view()->addSubview(me->table);
            me->applyRows();
        }));
}

void SchoolActivityMyCon::applyRows() {
    if (!table) {
        return;
    }
    const bool ended = !datas.empty() && atEnd;
    table->setFooterHidden(!ended);
    if (ended) {
        table->noticeNoMoreData();
    }
    table->reloadData();
}

void SchoolActivityMyCon::initData() {
    if (table && !datas.empty()) {
        table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, false);
    }
    list_->loadFirst(false);
}

void SchoolActivityMyCon::startLoadMore() {
    loadMoreAfterPull(sharedAs<SchoolActivityMyCon>(), &SchoolActivityMyCon::loadMorePending_,
                      &SchoolActivityMyCon::loadMoreData);
}

void SchoolActivityMyCon::loadMoreData() {
    list_->loadMore();
}

std::size_t SchoolActivityMyCon::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return datas.size() + (atEnd ? 0 : 1);
}

std::optional<double> SchoolActivityMyCon::heightForRowAtIndexPath(kit::TableView&,
                                                                   const kit::IndexPath& path) {
    return restIsMoreRow(path.row, datas.size()) ? 44 : SchoolActivityCell::kRowHeight;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityMyCon::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                               const kit::IndexPath& path) {
    if (restIsMoreRow(path.row, datas.size())) {
        return createMoreCell(table, tableView.backgroundColor());
    }
    auto cell = std::dynamic_pointer_cast<SchoolActivityCell>(
        tableView.dequeueReusableCellWithIdentifier(SchoolActivityCell::kIdentifier));
    if (!cell) {
        cell = kit::create<SchoolActivityCell>();
    }
    cell->fill(*datas[path.row]);
    cell->setStatus(datas[path.row]->activityStatus);
    return cell;
}

void SchoolActivityMyCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                          const kit::IndexPath& path) {
    if (restIsMoreRow(path.row, datas.size()) && !datas.empty() && !atEnd && !baseMoreLoad) {
        startLoadMore();
    }
}

void SchoolActivityMyCon::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    if (atEnd || baseMoreLoad) {
        if (table) {
            table->endFooterRefreshing();
        }
        return;
    }
    startLoadMore();
}

void SchoolActivityMyCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    restEndEditing();
    if (restIsMoreRow(path.row, datas.size())) {
        if (baseMoreLoad) {
            baseMoreLoad = false;
            applyRows();
            if (datas.empty()) {
                list_->retry();
            }
        }
        return;
    }
    const auto entity = datas[path.row];
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = datasDic;
    detail->idNumber = entity->idNumber.value_or("");
    detail->isFinish = entity->activityStatus == "已结束";
    std::weak_ptr<SchoolActivityMyCon> weak = sharedAs<SchoolActivityMyCon>();
    std::weak_ptr<SchoolActivityEntity> shown = entity;
    auto removeRow = [weak, shown] {
        auto me = weak.lock();
        auto row = shown.lock();
        if (!me || !row) {
            return;
        }
        me->list_->removeWhere([&](const kit::Value& shown) { return restEntity(shown) == row; });
        me->datas = restEntities(me->list_->rows());
        me->applyRows();
    };
    if (type == 1) {
        detail->TapBackBlock3 = removeRow;
    } else if (type == 2) {
        detail->TapBackBlock4 = removeRow;
    }
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
}

} // namespace pellak
