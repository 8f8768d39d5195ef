/*
 * Shows the applicant rows of one club in a table with pull-to-refresh and passes taps on heads
 * and buttons to the host, while ticks stay in the list's own selection. setClubId has to come
 * first, since it builds the paged list; until then the loads do nothing and the table has no
 * rows. A load goes to the list, which answers through callbacks that reload the table, end its
 * refreshing and show waits and toasts. Both kinds of page share this and differ in the applicant
 * state they fetch, their cell identifiers and button set, and the delegate that hears of their
 * events.
 */
#include "orgadmin/ApplyPages.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ToastCenter.h"
#include "orgadmin/ApplicantCells.h"
#include "orgadmin/ApplicantLists.h"
#include "orgadmin/ApplicantRecords.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

namespace pellak {

namespace {

kit::Color pageHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

ApplyPageView::ApplyPageView(int cellType) : cellType_(cellType) {}

std::shared_ptr<ChoseTableView> ChoseTableView::choseTableView() {
    return kit::create<ChoseTableView>();
}

std::shared_ptr<InterviewTableView> InterviewTableView::interviewTableView() {
    return kit::create<InterviewTableView>();
}

void ApplyPageView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(pageHex("#F2F2F2"));
    tableView = kit::create<kit::RefreshTableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(pageHex("#F2F2F2"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    // The wiring waits for didCreate because sharedAs needs a page that a shared pointer already
    // owns.
    auto self = sharedAs<ApplyPageView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    addSubview(tableView);
    emptyHint = kit::create<kit::Label>(kit::Rect(0, 0, 140, 60));
    emptyHint->setText(std::string(ApplyTexts::kEmpty));
    emptyHint->setTextAlignment(kit::TextAlignment::Center);
    emptyHint->setFont(kit::Font::systemFont(15));
    emptyHint->setTextColor(pageHex("#999999"));
    emptyHint->setBackgroundColor(pageHex("#F2F2F2"));
    // Hidden until a reload finds no rows, so the hint does not show while the first page is still
    // on its way.
    emptyHint->setHidden(true);
    addSubview(emptyHint);
}

void ApplyPageView::layoutSubviews() {
    kit::View::layoutSubviews();
    tableView->setFrame(kit::Rect(0, 0, bounds().width(), bounds().height()));
    // Centres the 140 by 60 hint: in a page of 320 by 480 it starts at 160 - 70 = 90 across and
    // 240 - 30 = 210 down.
    emptyHint->setFrame(kit::Rect(bounds().width() / 2 - 70, bounds().height() / 2 - 30, 140, 60));
}

// Setting the same club again keeps the list with its rows, filter and selection. Another club, or
// the first call even with an empty id, builds a fresh list. No load is started here, so the
// caller follows with loadCellData.
void ApplyPageView::setClubId(const std::string& clubId) {
    if (clubId_ != clubId || !list_) {
        clubId_ = clubId;
        makeList();
    }
}

// Replaces the list, and with it the filter and the selection, and connects the new one before a
// load is asked of it. The page owns the list, so the callbacks hold the page weakly; strong ones
// would form a cycle and neither would be freed.
void ApplyPageView::makeList() {
    list_ = makeApplicantList(clubId_, cellType_ == 0 ? ApplyState::kNew : ApplyState::kFirstScreened, false);
    const auto self = sharedAs<ApplyPageView>();
    auto& view = list_->view;
    view.reload = kit::weakly(sharedAs<ApplyPageView>(), [](ApplyPageView& me) {
        me.tableView->reloadData();
        // Goes by the shown rows, not the list's: in edit mode the hint also appears when the list
        // has rows but notRefusedRows leaves none of them.
        me.emptyHint->setHidden(!me.shownRows().empty());
    });
    view.endLoading =
        kit::weakly(sharedAs<ApplyPageView>(), [](ApplyPageView& me) { me.tableView->endRefreshing(); });
    view.setAtEnd = kit::weakly(sharedAs<ApplyPageView>(), [](ApplyPageView& me, bool end) {
        end ? me.tableView->noticeNoMoreData() : me.tableView->resetNoMoreData();
    });
    view.showWait = [](const std::string& text) { MyMBProgressHUD::show(text); };
    view.hideWait = [] { MyMBProgressHUD::hidden(); };
    view.toast = [](const std::string& text) { kit::ToastCenter::defaultCenter().addToast(text); };
    view.online = kit::weakly(self, [](ApplyPageView& me) { return !me.online || me.online(); });
    list_->replyApplied =
        kit::weakly(self, [](const std::shared_ptr<ApplyPageView>& me, const kit::Value&, bool first) {
            // Later pages stop here: only a first page closes the chooser and leads to
            // firstPageTaken.
            if (!first) {
                return;
            }
            // The chooser may be gone or already off its navigation stack by the time the reply
            // comes, and then there is nothing to pop.
            if (auto chooser = me->filterChooser_.lock(); chooser && chooser->navigationController()) {
                chooser->navigationController()->popViewController(true);
            }
            // Forgotten after one use, so a later refresh does not pop a chooser that has nothing
            // to do with it.
            me->filterChooser_.reset();
            // Run after the rows are in place.
            kit::dispatch::main(kit::weakly(me, &ApplyPageView::firstPageTaken));
        });
}

void ApplyPageView::loadCellData() {
    if (list_) {
        // Cleared before the load, so that the request already goes out without the labels.
        list_->clearFilter();
        list_->loadFirst(false);
    }
}

void ApplyPageView::loadFilterCellData(const std::vector<std::string>& labels,
                                       const std::shared_ptr<kit::ViewController>& chooser) {
    if (!list_) {
        return;
    }
    std::string text;
    for (const auto& label : labels) {
        // The comma is added only once the text holds something: the labels a, b and c give
        // "a,b,c", with none in front.
        text += (text.empty() ? "" : ",") + label;
    }
    // The first-screened applicants who chose one of the labels (the label empty without any).
    kit::Dictionary filter;
    filter.set("selected", kit::Value(ApplyState::kFirstScreened));
    filter.set("initial", kit::Value(1));
    filter.set("label", kit::Value(text));
    list_->setFilter(std::move(filter));
    // Kept before the load starts, so that the reply finds the chooser however soon it comes.
    filterChooser_ = chooser;
    list_->loadFirst(false);
}

void ApplyPageView::loadMoreCellData() {
    if (list_) {
        list_->loadMore();
    }
}

// Row count, cells and empty hint all take their rows from here, so a row index means the same
// applicant to each of them. The result is a copy made on every call.
std::vector<kit::Value> ApplyPageView::shownRows() const {
    if (!list_) {
        return {};
    }
    return isEditButtonClicked ? notRefusedRows(list_->rows()) : list_->rows();
}

std::size_t ApplyPageView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return shownRows().size();
}

std::optional<double> ApplyPageView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    // The same test as in cellForRowAtIndexPath, so the height fits the kind of cell made there.
    // It is independent of isEditButtonClicked, which picks the rows; the host keeps the two in
    // step.
    return editType == 2 ? CommunityEditCell::kHeight : CommunityCell::kHeight;
}

std::shared_ptr<kit::TableViewCell> ApplyPageView::cellForRowAtIndexPath(kit::TableView& table,
                                                                         const kit::IndexPath& path) {
    const auto rows = shownRows();
    // The host can switch isEditButtonClicked before the table reloads. With 5 rows of which edit
    // mode shows 3, the table may still ask for index 4, which no longer exists.
    if (path.row >= rows.size()) {
        return nullptr;
    }
    const kit::Value& row = rows[path.row];
    const auto self = sharedAs<ApplyPageView>();
    if (editType == 2) {
        // Each page and each kind of cell has its own identifier, so plain and edit cells do not
        // mix in the reuse queue.
        const char* id = cellType_ == 0 ? "ChoseEditTableViewCellId" : "InterviewTableViewEditCellId";
        auto cell = std::dynamic_pointer_cast<CommunityEditCell>(table.dequeueReusableCellWithIdentifier(id));
        if (!cell) {
            cell = kit::create<OrgApplyEditCell>(id);
        }
        // A reused cell was last filled for another applicant, so its tick is set again from the
        // selection, which the list keeps by id.
        cell->setModel(row, list_->isSelected(list_->idOf(row)));
        cell->delegate = std::static_pointer_cast<OrgApplyEditCellDelegate>(self);
        return cell;
    }
    const char* id = cellType_ == 0 ? "ChoseTableViewCellId" : "InterviewTableViewCellId";
    auto cell = std::dynamic_pointer_cast<CommunityCell>(table.dequeueReusableCellWithIdentifier(id));
    if (!cell) {
        cell = kit::create<OrgApplyCell>(id);
    }
    cell->model = row;
    cell->cellType = cellType_ == 0 ? CommunityCell::FirstChose : CommunityCell::Interview;
    cell->delegate = std::static_pointer_cast<OrgApplyCellDelegate>(self);
    // Comes after the model and the type, so that a reused cell's buttons are set up for this row
    // and not for its former one.
    cell->configButtons();
    return cell;
}

void ApplyPageView::selectBtnClicked(CommunityEditCell& cell) {
    // The list exists here, because without one the table has no cells to tick.
    list_->setSelected(list_->idOf(cell.model), cell.isClicked);
}

void ApplyPageView::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // Queued rather than run inside the table's callback, so that a load which ends at once cannot
    // end the refreshing while the table is still starting it.
    kit::dispatch::main(kit::weakly(sharedAs<ApplyPageView>(), [](ApplyPageView& me) { me.loadCellData(); }));
}

void ApplyPageView::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    // Queued like the refresh, but the label filter stays, so the next page continues the same
    // filtered set.
    kit::dispatch::main(
        kit::weakly(sharedAs<ApplyPageView>(), [](ApplyPageView& me) { me.loadMoreCellData(); }));
}

// ---- What each page passes on ------------------------------------------------------------------

namespace {

// Locking keeps the host alive until its method returns, even if that method makes its owner let
// go of it.
template <class Delegate, class Cell>
void passOn(const std::weak_ptr<Delegate>& delegate, void (Delegate::*operation)(Cell&), Cell& cell) {
    if (auto host = delegate.lock()) {
        ((*host).*operation)(cell);
    }
}

} // namespace

void ChoseTableView::cellLeftButtonClicked(CommunityCell& cell) {
    passOn(delegate, &ChoseTableViewDelegate::refuseBtnClicked, cell);
}

void ChoseTableView::cellRightButtonClicked(CommunityCell& cell) {
    passOn(delegate, &ChoseTableViewDelegate::firstChoseBtnClicked, cell);
}

void ChoseTableView::cellUserHeadViewClicked(CommunityCell& cell) {
    passOn(delegate, &ChoseTableViewDelegate::normalCellHeaderClicked, cell);
}

void ChoseTableView::editCellUserHeadViewClicked(CommunityEditCell& cell) {
    passOn(delegate, &ChoseTableViewDelegate::editCellHeaderClicked, cell);
}

void InterviewTableView::cellLeftButtonClicked(CommunityCell& cell) {
    passOn(delegate, &InterviewTableViewDelegate::interviewCellRefuseBtnAction, cell);
}

// The pass button arrives through this callback, whereas the first-screening page takes its right
// button through cellRightButtonClicked.
void InterviewTableView::cellRightInterviewClicked(CommunityCell& cell) {
    passOn(delegate, &InterviewTableViewDelegate::interviewCellPassBtnAction, cell);
}

void InterviewTableView::cellUserHeadViewClicked(CommunityCell& cell) {
    passOn(delegate, &InterviewTableViewDelegate::interviewCellHeaderBtnAction, cell);
}

void InterviewTableView::editCellUserHeadViewClicked(CommunityEditCell& cell) {
    passOn(delegate, &InterviewTableViewDelegate::interviewEditCellHeaderBtnAction, cell);
}

// Reached after a plain load, a pull-down and a filtered load alike, one turn of the main queue
// after the reply was applied, so observers find the new rows in the list.
void InterviewTableView::firstPageTaken() {
    kit::NotificationCenter::defaultCenter().post(ClubNotes::kApplySendMsgRefresh);
}

} // namespace pellak
