/*
 * Shows a club's information tab by handing its state to two long-lived cells, so data that
 * arrives ends in a table reload. didCreate builds the table, the paged list and both cells, and
 * the later calls use them unchecked. setModel takes the club record and asks for the positions;
 * that step also fills in clubId when it is still empty, and loadData does nothing without it.
 * Member replies land in topInfoModel and normalInfoModel, the positions in positionModel, and
 * cellForRowAtIndexPath passes all three to the grid cell. Touches in the cells go out to the club
 * page through the weak delegate.
 */
#include "orgadmin/InfoTableView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "org/OrgInfoViews.h"
#include "org/OrgMemberGrid.h"
#include "org/OrgModels.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/MemberRecords.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

kit::Color infoHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Keeps only the dictionary entries. Anything that is not an array gives an empty list, so a reply
// without officers counts as zero officers instead of failing.
std::vector<kit::Value> infoRows(const kit::Value& array) {
    std::vector<kit::Value> rows;
    if (auto items = array.array()) {
        for (const auto& item : *items) {
            if (item.isDictionary()) {
                rows.push_back(item);
            }
        }
    }
    return rows;
}

} // namespace

// ---- The tab -----------------------------------------------------------------------------------

std::shared_ptr<InfoTableView> InfoTableView::infoTableView() {
    return kit::create<InfoTableView>();
}

void InfoTableView::didCreate() {
    OrgInfoTab::didCreate();
    setBackgroundColor(infoHex("#E7E7E7"));
    tableView = kit::create<kit::RefreshTableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(infoHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->showsVerticalScrollIndicator = false;
    auto self = sharedAs<InfoTableView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    addSubview(tableView);
    makeList();
    // The introduction row is the club page's own.
    infoCell = kit::create<InfoCell>(kit::TableViewCellStyle::Default, std::string(InfoCell::kReuseId));
    // Both cells are made once and never dequeued. The grid's edit mode is a field of this cell,
    // so it outlives the table's reloads; setModel also relies on the cell being there.
    secondCell = kit::create<InfoSecondCell>();
    secondCell->delegate = std::static_pointer_cast<InfoSecondCellDelegate>(self);
    infoCell->delegate = std::static_pointer_cast<InfoCellDelegate>(self);
    // OrgDetailInfoPositionController posts this note after a successful change of position, and
    // the tab then starts again from the first member page. The handler holds the tab weakly, so
    // the registration does not keep it alive.
    kit::NotificationCenter::defaultCenter().addObserver(
        self, ClubNotes::kReloadInfoData, nullptr,
        kit::weakly(self, [](InfoTableView& me, const kit::Notification&) { me.reloadInfoData(); }));
}

void InfoTableView::layoutSubviews() {
    OrgInfoTab::layoutSubviews();
    tableView->setFrame(kit::Rect(0, 0, bounds().width(), bounds().height()));
}

std::string InfoTableView::role() const {
    return model_ ? model_->roleText() : std::string("0");
}

bool InfoTableView::mayEdit() const {
    // The role is compared as text. Without a record role() gives "0", so nobody may edit until
    // the record has come.
    const auto text = role();
    return text == "1" || text == "2" || text == "-1";
}

bool InfoTableView::editMode() const {
    return secondCell && secondCell->cellType == 2;
}

void InfoTableView::setModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    // The base call has to come first: the lines below read model_ and not the argument.
    OrgInfoTab::setModel(record);
    secondCell->setOrgModel(model_);
    tableView->reloadData();
    loadPositions();
}

void InfoTableView::makeList() {
    PagedListSpec spec;
    spec.route = ClubRoutes::kClubInfo;
    spec.rowsPath = {"data", "members", "member", "levelbtm"};
    // The officers count towards the club's total: the members end where they make it.
    spec.endRule = PagedEnd::RowsBelowTotal;
    spec.sendFirstPage = true;
    spec.pageSize = kMemberPage;
    spec.nextPageWaits = true;
    spec.waitText = ApplyTexts::kWait;
    list_ = kit::create<PagedList>(std::move(spec));
    list_->send = pagedSendThrough(&OriginizationWebTool::Org_GetRequest);
    // The server's sum covers officers and members, while the list pages members only. With a sum
    // of 45 and 3 officers the bound is 42, reached by pages of 20, 20 and 2.
    list_->boundOf = [](const kit::Value& reply) {
        const auto officers =
            static_cast<std::int64_t>(infoRows(reply["data"]["members"]["member"]["leveltop"]).size());
        return reply["data"]["info"]["sum"].integerValue() - officers;
    };
    list_->replyApplied =
        kit::weakly(sharedAs<InfoTableView>(), [](InfoTableView& me, const kit::Value& reply, bool first) {
            // Officers are taken from the first page only, so a later page cannot replace or empty
            // them.
            if (first) {
                me.topInfoModel = infoRows(reply["data"]["members"]["member"]["leveltop"]);
            }
        });
    bindPagedTable(list_->view, tableView);
    // Assigned after bindPagedTable, so this handler is the one that stays: the tab needs its own
    // copy of the rows before the table reloads.
    list_->view.reload = kit::weakly(sharedAs<InfoTableView>(), &InfoTableView::showRows);
    // One wait box for the tab: the latest request takes it over.
    list_->view.showWait = [](const std::string& text) {
        MyMBProgressHUD::hidden();
        MyMBProgressHUD::show(text);
    };
    list_->view.hideWait = [] { MyMBProgressHUD::hidden(); };
}

void InfoTableView::showRows() {
    // The whole list is copied and not appended to, so a refresh that shortens it leaves no old
    // members behind.
    normalInfoModel = list_->rows();
    tableView->reloadData();
}

void InfoTableView::loadData() {
    if (clubId.empty()) {
        // A pull has already started the refresh animation, and with no request on its way no
        // reply would end it.
        tableView->endRefreshing();
        return;
    }
    // Set at every load, because clubId may be filled in only after makeList has run.
    list_->mutableSpec().fixedParams = kit::Dictionary{{"clubId", kit::Value(clubId)}};
    list_->loadFirst(true);
}

void InfoTableView::loadMoreData() {
    list_->loadMore();
}

void InfoTableView::loadPositions() {
    // An id that is already set wins; the record's id is only the fallback. loadData later uses
    // the same field, so this also makes the member pages loadable.
    if (clubId.empty() && model_ && model_->clubId) {
        clubId = *model_->clubId;
    }
    if (clubId.empty()) {
        return;
    }
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("level", kit::Value(role()));
    // The pointer's identity marks the request; the 0 in it means nothing. Each call makes a new
    // one, and since the callbacks hold theirs, its address cannot be reused while a reply is
    // pending.
    auto handle = std::make_shared<int>(0);
    positionHandle_ = handle;
    // One wait box for the tab: the latest request takes it over.
    MyMBProgressHUD::hidden();
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kPosition, kit::Value(std::move(params)),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<InfoTableView>(),
                         [handle](InfoTableView& me, const kit::Value& reply) {
                             // A newer loadPositions has replaced the handle, so this reply may
                             // belong to an earlier role or club and must not overwrite
                             // positionModel.
                             if (me.positionHandle_ != handle) {
                                 return;
                             }
                             // An error reply, or data that is not an array, leaves the earlier
                             // positions in place and shows no toast. Only a failed request
                             // reaches the toast below.
                             if (orgErrorOf(reply) == 0 && reply["data"].isArray()) {
                                 me.positionModel = reply["data"];
                                 // The grid's position buttons offer what just came.
                                 if (me.tableView) {
                                     me.tableView->reloadData();
                                 }
                             }
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<InfoTableView>(),
                         [handle](InfoTableView& me, const kit::Error&) {
                             if (me.positionHandle_ == handle) {
                                 kit::ToastCenter::defaultCenter().addToast(
                                     std::string(MemberTexts::kRequestFailed));
                             }
                         }));
}

// Serves both the row height and the cell's frame, so the two follow the same member counts and
// width.
double InfoTableView::gridHeight() const {
    return InfoSecondCell::heightFor(topInfoModel.size(), normalInfoModel.size(), bounds().width());
}

std::size_t InfoTableView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return 2;
}

std::optional<double> InfoTableView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const double intro = model_ ? model_->introduceHeight() : 0;
    if (path.row == 0) {
        return InfoCell::heightFor(model_);
    }
    // The grid row fills at least what the introduction leaves of the tab. With a height of 600
    // and an introduction of 90 the floor is 400: a grid of 250 still gets a row of 400, one of
    // 700 gets 700.
    return std::max(bounds().height() - intro - 110, gridHeight());
}

std::shared_ptr<kit::TableViewCell> InfoTableView::cellForRowAtIndexPath(kit::TableView&,
                                                                         const kit::IndexPath& path) {
    if (path.row == 0) {
        infoCell->setModel(model_);
        return infoCell;
    }
    // The cell is filled anew at each request from the tab's fields, so changing a field and
    // calling reloadData is enough to update the grid. The raw rows are turned into typed records
    // here, and the tab itself keeps the raw ones.
    secondCell->setFrame(kit::Rect(0, 0, bounds().width(), gridHeight()));
    secondCell->topModel = OrgDetailInfoTopLevelModel::listFromArray(kit::Value(kit::Array(topInfoModel)));
    secondCell->setNormalModel(
        OrgDetailInfoNormalLevelModel::listFromArray(kit::Value(kit::Array(normalInfoModel))));
    secondCell->positionModel = positionModel;
    secondCell->setOrgModel(model_);
    return secondCell;
}

void InfoTableView::edtiBtnAction(InfoCell&) {
    // The role is checked again at the touch, so the edit request goes out only for a role that
    // may edit, whatever the cell shows.
    if (!mayEdit()) {
        return;
    }
    if (auto owner = delegate.lock()) {
        owner->infoFirstCellEditBtnClicked();
    }
}

void InfoTableView::choseLevelBtnAction(CollectionEditCell& tile, const kit::Value& positions) {
    // The tab changes nothing itself: it passes on the tile's member and the positions on offer.
    // Once the club page is gone the touch has no effect.
    if (auto host = delegate.lock()) {
        host->infoSecondCellChoseLevelAction(tile.memberInfo(), positions);
    }
}

void InfoTableView::deletePersonBtnAction(CollectionEditCell& tile) {
    if (auto host = delegate.lock()) {
        host->infoSecondCellDeleteAction(tile.userId(), tile.userName());
    }
}

void InfoTableView::headerClicked(const std::string& userId, const std::string& header,
                                  const std::string& name, const std::string& sex) {
    if (auto host = delegate.lock()) {
        host->showUserInfoWith(userId, header, name, sex);
    }
}

void InfoTableView::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // The load is handed to the main queue instead of running inside the table's own callback. The
    // weak binding drops it if the tab is gone by then.
    kit::dispatch::main(kit::weakly(sharedAs<InfoTableView>(), [](InfoTableView& me) { me.loadData(); }));
}

void InfoTableView::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    kit::dispatch::main(kit::weakly(sharedAs<InfoTableView>(), [](InfoTableView& me) { me.loadMoreData(); }));
}

} // namespace pellak
