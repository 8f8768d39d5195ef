/*
 * Shows one of three lists, picked by a number that must be set before the view loads, because the
 * title and the request are both taken from it there. The rows live in datas and the end flag in
 * atEnd, and applyRows turns the two into what the table shows. Selecting a row pushes the detail
 * screen, in two of the lists with a callback that can drop that row again.
 */
#include "activity/SchoolActivityMyCon.h"

#include "Entity/SchoolActivityEntity.h"
#include "activity/SchoolActivityDetail.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/NavigationController.h"
#include "widgets/PagedList.h"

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

// The match is on the exact text. A missing or unknown status gives no image, as an empty optional
// never equals a string.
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
    showTitle(titleFor(type));
    makeRestList(type);
    initData();
    // initData has been called before this block makes the table, so rows may arrive first. They
    // wait in datas until the applyRows at the end of the block draws them.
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
    // Without a table there is nothing to draw yet; datas keeps its rows for a later call.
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

void SchoolActivityMyCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    restEndEditing();
    // This row has no entry in datas, so it is handled before path.row serves as an index.
    if (isMoreRow(path.row)) {
        retryFromMoreRow();
        return;
    }
    const auto entity = datas[path.row];
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = datasDic;
    detail->idNumber = entity->idNumber.value_or("");
    detail->isFinish = entity->activityStatus == "已结束";
    // Screen and entity are both held weakly: if the entity is gone by the time the callback runs,
    // the list stays as it is.
    auto removeRow = kit::weakly(
        sharedAs<SchoolActivityMyCon>(),
        [shown = std::weak_ptr<SchoolActivityEntity>(entity)](SchoolActivityMyCon& me) {
            auto row = shown.lock();
            if (!row) {
                return;
            }
            // Rows are compared by pointer, so another row with equal contents stays. datas is
            // then rebuilt from the engine's rows to keep both in step.
            me.list_->removeWhere([&](const kit::Value& listed) { return restEntity(listed) == row; });
            me.datas = restEntities(me.list_->rows());
            me.applyRows();
        });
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
