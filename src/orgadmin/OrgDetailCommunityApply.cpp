/*
 * Shows the applicants of one club in a paged table and sends the decisions about them. Flags
 * choose between a plain review, a manager of first-screened applicants and a combined review with
 * two side-by-side pages. viewDidLoad creates the list and the edit mode first, because the views
 * and callbacks built afterwards use both. Rows reach the table through shownRows, ticks are kept
 * in the list by applicant id, and the row buttons and the batch bar all end in sendChange. Once a
 * change is confirmed, the list is asked again from its first page. The combined review reuses all
 * of this and moves the table into a horizontally paged container.
 */
#include "orgadmin/OrgDetailCommunityApply.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "activity/ListScreenView.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "orgadmin/ApplicantCells.h"
#include "orgadmin/ApplicantLists.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/OrgDetailApplyCont.h"
#include "orgadmin/ShowUserDetailCon.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/ReviewEditMode.h"

#include <algorithm>

namespace pellak {

namespace {

// Each variant and mode has its own reuse id. With a shared id, a dequeued manager cell would pass
// the cast to CommunityCell and turn up in another variant's place.
constexpr const char* kReviewCellId = "ODCACellReuseID";
constexpr const char* kReviewEditCellId = "ODCAEditCellReuseID";
constexpr const char* kManageCellId = "ODFCMCellReuseID";
constexpr const char* kManageEditCellId = "ODFCMEditCellReuseID";
constexpr const char* kOrgApplyCellId = "ODOACellReuseID";
constexpr const char* kOrgApplyEditCellId = "ODOAEditCellReuseID";
// Used both for the bar's frame and for shortening the table in edit mode, so the two meet
// exactly.
constexpr double kReviewBottomHeight = 42;

kit::Color reviewHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

OrgDetailCommunityApply::OrgDetailCommunityApply() = default;

void OrgDetailCommunityApply::configTitleView() {
    if (!needShowRedStar) {
        // Both the label and the title view are dropped, so a screen configured earlier with a
        // star does not keep it.
        titleLabel.reset();
        navigationItem()->setTitleView(nullptr);
        return;
    }
    // The sixth character is the star.
    titleLabel = reviewStarTitle(titleString, 5, 110);
    navigationItem()->setTitleView(titleLabel);
}

void OrgDetailCommunityApply::configureTitle(const std::string& title, const std::string& withStar,
                                             bool redStar) {
    setTitle(title);
    titleString = withStar;
    needShowRedStar = redStar;
    // Comes last because configTitleView reads the two fields stored just above.
    configTitleView();
}

bool OrgDetailCommunityApply::inEditMode() const {
    // The edit mode exists only from viewDidLoad on; before that the answer is false.
    return editMode_ && editMode_->editing();
}

void OrgDetailCommunityApply::viewDidLoad() {
    BSViewController::viewDidLoad();
    // A title given earlier through configureTitle is kept; the default fills in only for a
    // missing or empty one.
    if (!title() || title()->empty()) {
        setTitle(std::string(firstChoseManage_ ? "初次筛选管理" : "申请人管理"));
    }
    view()->setBackgroundColor(reviewHex("#E7E7E7"));
    // The club id is handed over here, so it must be set before the view loads. The condition
    // groups as (manager or combined) first: either flag asks for first-screened applicants, and
    // only the plain review asks for new ones.
    list_ = makeApplicantList(
        clubId, firstChoseManage_ || orgApply_ ? ApplyState::kFirstScreened : ApplyState::kNew, orgApply_);
    if (firstChoseManage_) {
        // The manager says why its first page was refused, when that page is still the one
        // it waits for.
        list_->replyRefused = kit::weakly(
            sharedAs<OrgDetailCommunityApply>(),
            [](const std::shared_ptr<OrgDetailCommunityApply>& me, const kit::Value& reply, bool firstPage) {
                const auto message = reply["message"].stringValue();
                // A refused later page, or a refusal without a message, shows no toast.
                if (firstPage && !message.empty()) {
                    HUD::showToast(me, message);
                }
            });
    }
    // Shown as every participant and applicant list shows its pages; a reload also recounts
    // the ticked applicants.
    list_->view = listScreenView(
        sharedAs<BSViewController>(),
        [](BSViewController& screen) { return static_cast<OrgDetailCommunityApply&>(screen).tableView; },
        ListScreenLook{std::string(ApplyTexts::kEmpty)});
    // The capture takes the reload that listScreenView supplied before the field is overwritten.
    // Calling list_->view.reload inside the lambda instead would make it call itself without end.
    list_->view.reload =
        kit::weaklyAfter([reload = list_->view.reload] { reload(); }, sharedAs<OrgDetailCommunityApply>(),
                         [](OrgDetailCommunityApply& me) { me.updateSelectedLabel(); });
    ReviewEditDesign design;
    // Refused applicants can be neither ticked nor changed.
    design.tickable = [](const kit::Value& row) { return !isRefusedRow(row); };
    design.narrowBack = true;
    editMode_ = kit::create<ReviewEditMode>(design);
    kit::dispatch::main(kit::weakly(sharedAs<OrgDetailCommunityApply>(), [](OrgDetailCommunityApply& me) {
        // The order matters: the batch bar is added after the table so that it lies above it, and
        // initPages moves that table and brings that bar to the front, so both must exist by then.
        me.initNaviBarItem();
        me.initTableView();
        me.initBottomView();
        me.initPages();
        // The combined review's first page comes with showing its first page of the two.
        if (!me.orgApply_) {
            me.list_->loadFirst(true);
        }
    }));
}

void OrgDetailCommunityApply::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // The bar belongs to the navigation controller and is shared by its screens, so its
        // visibility is set at each appearance.
        navigation->setNavigationBarHidden(false, false);
    }
}

// ---- Set-up ------------------------------------------------------------------------------------

void OrgDetailCommunityApply::initNaviBarItem() {
    const auto self = sharedAs<OrgDetailCommunityApply>();
    // The edit mode is owned by this screen, so its callbacks hold the screen weakly; a strong
    // hold would be a cycle that keeps both alive.
    editMode_->attach(sharedAs<kit::ViewController>(),
                      kit::weakly(self, [](OrgDetailCommunityApply& me) { return me.list_; }));
    editMode_->reload = kit::weakly(sharedAs<OrgDetailCommunityApply>(), [](OrgDetailCommunityApply& me) {
        // These hooks are set before initTableView runs, so there may be no table yet.
        if (me.tableView) {
            me.tableView->reloadData();
            me.updateSelectedLabel();
        }
    });
    // Entering edit mode shows the batch bar and shortens the table so that the bar does not cover
    // its last row; leaving undoes both. The bar and the table are used without a check, so both
    // must have been built before the mode changes. editModeChanged then lets the combined review
    // hide its strip.
    editMode_->modeChanged =
        kit::weakly(sharedAs<OrgDetailCommunityApply>(), [](OrgDetailCommunityApply& me, bool editing) {
            me.bottomView->setHidden(!editing);
            me.tableView->setFrame(me.tableFrame(editing));
            me.editModeChanged(editing);
        });
    editMode_->back =
        kit::weakly(sharedAs<OrgDetailCommunityApply>(), [](OrgDetailCommunityApply& me) { me.goBack(); });
    // The screen's own back item, put back whenever edit mode ends.
    tempBackButton_ = navigationItem()->leftBarButtonItems();
    editMode_->normalLeftItems = kit::weakly(self, [](const std::shared_ptr<OrgDetailCommunityApply>& me) {
        if (me->firstChoseManage_) {
            // Presented in a navigation controller of its own: its back closes the whole stack.
            auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 24, 30));
            back->setImage(kit::Image::named(kBackImage));
            back->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(me, [](OrgDetailCommunityApply& screen, kit::Control&) { screen.goBack(); }));
            return std::vector<std::shared_ptr<kit::BarButtonItem>>{kit::create<kit::BarButtonItem>(back)};
        }
        return me->tempBackButton_;
    });
    // Comes after the hooks and the saved back items, which have to be in place before the edit
    // mode sets the navigation items.
    editMode_->showNormalItems();
}

kit::Rect OrgDetailCommunityApply::tableFrame(bool editing) {
    const auto bounds = view()->bounds();
    // For a view 600 high the table is 600 high normally and 558 in edit mode.
    return kit::Rect(0, 0, bounds.width(), bounds.height() - (editing ? kReviewBottomHeight : 0));
}

void OrgDetailCommunityApply::initTableView() {
    tableView = kit::create<kit::RefreshTableView>(tableFrame(false), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(reviewHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<OrgDetailCommunityApply>();
    // One object fills all three roles, and each cast picks the interface the table expects.
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(tableView);
}

void OrgDetailCommunityApply::initBottomView() {
    const auto bounds = view()->bounds();
    const double top = bounds.height() - kReviewBottomHeight;
    std::vector<ReviewBarButton> buttons{
        {"拒绝", "#FD5056", "jujue_2x_.png",
         kit::weakly(sharedAs<OrgDetailCommunityApply>(),
                     [](OrgDetailCommunityApply& me) { me.BottomLeftButtonClicked(); })}};
    // The manager refuses in batches only.
    if (!firstChoseManage_) {
        buttons.push_back({"通过", "#32CB97", "tongguo_2x_.png",
                           kit::weakly(sharedAs<OrgDetailCommunityApply>(),
                                       [](OrgDetailCommunityApply& me) { me.BottomRightButtonClicked(); })});
    }
    bottomView = reviewBatchBar(kit::Rect(0, top, bounds.width(), kReviewBottomHeight), buttons);
    // Stays hidden until modeChanged reports that editing has begun.
    bottomView->setHidden(true);
    view()->addSubview(bottomView);
    // The count sits directly on top of the bar. For a view 600 high the bar starts at 558 and the
    // label covers 544 to 558, over the table's lower edge, which is why updateSelectedLabel hides
    // it when nothing is ticked.
    selectedLabel = kit::create<kit::Label>(kit::Rect(0, top - 14, bounds.width(), 14));
    selectedLabel->setFont(kit::Font::systemFont(10));
    selectedLabel->setTextAlignment(kit::TextAlignment::Center);
    selectedLabel->setTextColor(reviewHex("#999999"));
    selectedLabel->setBackgroundColor(reviewHex("#E7E7E7"));
    selectedLabel->setHidden(true);
    view()->addSubview(selectedLabel);
}

// ---- Rows --------------------------------------------------------------------------------------

std::vector<kit::Value> OrgDetailCommunityApply::shownRows() const {
    if (!list_) {
        return {};
    }
    // The row count and the cells both come from here, so an index means the same applicant in
    // both. Calling list_->rows() directly in one of them could make them disagree while the edit
    // mode shows a different set.
    return editMode_ ? editMode_->shown(list_->rows()) : list_->rows();
}

std::size_t OrgDetailCommunityApply::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return shownRows().size();
}

std::optional<double> OrgDetailCommunityApply::heightForRowAtIndexPath(kit::TableView&,
                                                                       const kit::IndexPath&) {
    // The height follows the mode, so a change of mode needs a table reload to take effect.
    return inEditMode() ? CommunityEditCell::kHeight : CommunityCell::kHeight;
}

std::shared_ptr<kit::TableViewCell>
OrgDetailCommunityApply::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    const auto rows = shownRows();
    // The list may have become shorter since the table last counted: with 3 rows left, a request
    // for index 3 gets no cell instead of reading past the end.
    if (path.row >= rows.size()) {
        return nullptr;
    }
    // Refers into the local copy above, so that copy must live as long as the row is used.
    const kit::Value& row = rows[path.row];
    const auto self = sharedAs<OrgDetailCommunityApply>();
    if (inEditMode()) {
        const char* id = firstChoseManage_ ? kManageEditCellId
                         : orgApply_       ? kOrgApplyEditCellId
                                           : kReviewEditCellId;
        auto cell = std::dynamic_pointer_cast<CommunityEditCell>(table.dequeueReusableCellWithIdentifier(id));
        // The cast gives null both when nothing can be reused and when the reused cell is of
        // another type; either way a new cell is made.
        if (!cell) {
            cell = firstChoseManage_ ? kit::create<FirstChoseManageEditCell>(id)
                   : orgApply_       ? kit::create<OrgApplyEditCell>(id)
                                     : kit::create<CommunityEditCell>(id);
        }
        // The tick is read from the list, not from the cell, because a reused cell still carries
        // the state of the applicant it showed before.
        cell->setModel(row, list_->isSelected(list_->idOf(row)));
        cell->delegate = std::static_pointer_cast<CommunityEditCellDelegate>(self);
        return cell;
    }
    const char* id = firstChoseManage_ ? kManageCellId : orgApply_ ? kOrgApplyCellId : kReviewCellId;
    auto cell = std::dynamic_pointer_cast<CommunityCell>(table.dequeueReusableCellWithIdentifier(id));
    if (!cell) {
        cell = firstChoseManage_ ? kit::create<FirstChoseManageCell>(id)
               : orgApply_       ? kit::create<OrgApplyCell>(id)
                                 : kit::create<CommunityCell>(id);
    }
    cell->model = row;
    cell->cellType = CommunityCell::Pass;
    cell->delegate = std::static_pointer_cast<CommunityCellDelegate>(self);
    // Runs after the model and the type are set; on a reused cell they would otherwise still be
    // those of the previous row.
    cell->configButtons();
    return cell;
}

void OrgDetailCommunityApply::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    pullFirstPage(list_);
}

void OrgDetailCommunityApply::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    pullNextPage(list_);
}

void OrgDetailCommunityApply::openUser(const kit::Value& row) {
    auto record = OrgDetailCommunityApplyModel::fromDictionary(row);
    // A record without a user id passes on an empty string.
    openUserCard(sharedAs<kit::ViewController>(), record->userId.value_or(""), record->header, record->name,
                 record->sex);
}

// ---- Edit mode ---------------------------------------------------------------------------------

void OrgDetailCommunityApply::goBack() {
    // Serves both the edit mode's back hook and the manager's own back button. The manager was
    // presented and has to be dismissed; the other variants were pushed and are popped.
    if (firstChoseManage_) {
        // Presented in a navigation controller of its own: the whole stack goes.
        if (auto navigation = navigationController()) {
            navigation->dismissViewController(true);
        } else {
            dismissViewController(true);
        }
    } else if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void OrgDetailCommunityApply::updateSelectedLabel() {
    // The list's reload hook is set before the label is built, so this can be called without one.
    if (!selectedLabel) {
        return;
    }
    const auto count = list_ ? list_->selectedIds().size() : 0;
    // Visible only while editing with at least one tick. The text below is set even when hidden,
    // so it is already right when the label appears.
    selectedLabel->setHidden(!inEditMode() || count == 0);
    selectedLabel->setText(kit::format(ApplyTexts::kSelectedCount, static_cast<long>(count)));
}

void OrgDetailCommunityApply::editButtonClicked() {
    // This and the next three methods only pass the request on; the views follow through the
    // modeChanged and reload hooks. They need the edit mode that viewDidLoad creates.
    editMode_->enter();
}

void OrgDetailCommunityApply::selectAllButtonClicked() {
    editMode_->selectAll();
}

void OrgDetailCommunityApply::cancelSelectAllButtonClicked() {
    editMode_->unselectAll();
}

void OrgDetailCommunityApply::cancelButtonClicked() {
    editMode_->leave();
}

// ---- Actions -----------------------------------------------------------------------------------

void OrgDetailCommunityApply::cellLeftButtonClicked(CommunityCell& cell) {
    // The id is read before the question and captured by value. By the time the answer comes, the
    // table may have reused the cell for another applicant, and the refusal would go to the wrong
    // person.
    const std::string id = list_->idOf(cell.model);
    reviewConfirm(sharedAs<kit::ViewController>(), "确定要拒绝该同学申请？",
                  std::string(ApplyTexts::kNoticeNote),
                  kit::weakly(sharedAs<OrgDetailCommunityApply>(), [id](OrgDetailCommunityApply& me) {
                      me.sendChange({id}, false, ApplyState::kRefused, ApplyPush::kRefused);
                  }));
}

void OrgDetailCommunityApply::cellRightButtonClicked(CommunityCell& cell) {
    // Unlike a refusal, a pass is sent without a question.
    sendChange({list_->idOf(cell.model)}, false, ApplyState::kPassed, ApplyPush::kAccepted);
}

void OrgDetailCommunityApply::cellUserHeadViewClicked(CommunityCell& cell) {
    openUser(cell.model);
}

void OrgDetailCommunityApply::selectBtnClicked(CommunityEditCell& cell) {
    // The tick is stored by id in the list, from where cellForRowAtIndexPath reads it back when
    // the row is drawn again.
    list_->setSelected(list_->idOf(cell.model), cell.isClicked);
    updateSelectedLabel();
}

void OrgDetailCommunityApply::editCellUserHeadViewClicked(CommunityEditCell& cell) {
    openUser(cell.model);
}

void OrgDetailCommunityApply::BottomLeftButtonClicked() {
    // The ids are fixed before the question and captured in its action, so the number shown is the
    // number sent, even if ticks change meanwhile: three ids ask about "这3名" and send those three.
    const auto ids = editMode_->tickedOrAsk();
    if (ids.empty()) {
        return;
    }
    reviewConfirm(sharedAs<kit::ViewController>(),
                  "你确定要取消这" + std::to_string(ids.size()) + "名学生的资格?",
                  orgApply_ ? std::optional<std::string>(ApplyTexts::kNoticeNote) : std::nullopt,
                  kit::weakly(sharedAs<OrgDetailCommunityApply>(), [ids](OrgDetailCommunityApply& me) {
                      me.sendChange(ids, true, ApplyState::kRefused, ApplyPush::kRefused);
                  }));
}

void OrgDetailCommunityApply::BottomRightButtonClicked() {
    // The manager's bar has no pass button; this keeps a direct call from passing anyone.
    if (firstChoseManage_) {
        return;
    }
    const auto ids = editMode_->tickedOrAsk();
    if (!ids.empty()) {
        sendChange(ids, true, ApplyState::kPassed, ApplyPush::kAccepted);
    }
}

void OrgDetailCommunityApply::sendChange(const std::vector<std::string>& ids, bool batch, int state,
                                         int push) {
    // Single and batch decisions both go through here; a single one is a list of one id. The last
    // member, the callback, starts empty and is filled in next.
    PagedList::Change change{
        ClubRoutes::kApplyManage, applyChangeParams(clubId, joinIds(ids), state, push), batch, {}};
    change.applied =
        kit::weakly(sharedAs<OrgDetailCommunityApply>(),
                    [](const std::shared_ptr<OrgDetailCommunityApply>& me, const kit::Value& reply) {
                        // Without a confirmed reply nothing below runs: this callback shows no
                        // success toast, does not reload and leaves the ticks alone.
                        if (!applyChangeDone(reply)) {
                            return;
                        }
                        HUD::showToast(me, std::string(ApplyTexts::kDone));
                        // The rows are asked for again instead of being edited in place, then the
                        // note tells other listeners about the club's change, and last the edit
                        // mode learns that its ticks are used up.
                        me->list_->loadFirst(false);
                        kit::NotificationCenter::defaultCenter().post(ClubNotes::kInfoRefresh);
                        me->editMode_->selectionSpent();
                    });
    // The callback has to be set before this point, since the change is moved away.
    list_->change(std::move(change));
}

// ---- The combined review's two pages ------------------------------------------------------------

double OrgDetailOrgApply::containerHeight() {
    // What is left between the page bar on top and the strip of 49 at the bottom. Both tables and
    // the scroll container use it, so they stay equally high.
    return view()->bounds().height() - kPageBarHeight - ApplyFirstChoseNoraml::kHeight;
}

kit::Rect OrgDetailOrgApply::tableFrame(bool) {
    // The list is the first page of the container; the batch bar stands where the strip was.
    return kit::Rect(0, 0, view()->bounds().width(), containerHeight());
}

void OrgDetailOrgApply::initPages() {
    const double width = view()->bounds().width();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, width, kPageBarHeight));
    bar->setBackgroundColor(kit::Color::whiteColor());
    auto pageButton = [&](const char* title, int tag, void (OrgDetailOrgApply::*action)()) {
        // The tag serves as both page number and position: at a width of 320, tag 1 gives a button
        // from 160 to 320.
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom,
                                               kit::Rect(width / 2 * tag, 0, width / 2, kPageBarHeight - 2));
        button->setTitle(std::string(title));
        button->setTitleColor(reviewHex("#333333"));
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->tag = tag;
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<OrgDetailOrgApply>(),
                                      [action](OrgDetailOrgApply& me, kit::Control&) { (me.*action)(); }));
        bar->addSubview(button);
        return button;
    };
    firstChoseBtn = pageButton("初次筛选", 0, &OrgDetailOrgApply::firstChoseBtnClicked);
    interviewBtn = pageButton("面试", 1, &OrgDetailOrgApply::interviewBtnClicked);
    // A quarter of the width, centred under the first button: at 320 it spans 40 to 120, and its
    // middle, 80, is the button's middle.
    indicator = kit::create<kit::View>(kit::Rect(width / 8, kPageBarHeight - 2, width / 4, 2));
    indicator->setBackgroundColor(reviewHex("#32CBBA"));
    bar->addSubview(indicator);
    view()->addSubview(bar);

    contentView = kit::create<kit::ScrollView>(kit::Rect(0, kPageBarHeight, width, containerHeight()));
    contentView->tag = 999;
    // Two pages wide, with a height of 0 so that the container itself scrolls only sideways;
    // vertical scrolling belongs to the tables.
    contentView->setContentSize(kit::Size(width * 2, 0));
    contentView->pagingEnabled = true;
    contentView->bounces = false;
    contentView->alwaysBounceVertical = false;
    contentView->showsHorizontalScrollIndicator = false;
    contentView->setBackgroundColor(reviewHex("#E7E7E7"));
    std::shared_ptr<kit::ScrollViewDelegate> scrollDelegate =
        std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<OrgDetailOrgApply>());
    // A table delegate is also a scroll delegate, so the tables report their scrolling to the same
    // object. That is why the scroll callbacks below first compare the sender with contentView.
    contentView->setDelegate(scrollDelegate);
    // Put at the back, because the page bar, the batch bar and the count label are already in the
    // view and must stay above it.
    view()->insertSubview(contentView, 0);
    // initTableView placed the table directly in the screen's view. From here its frame is
    // measured within the container, where it is the left page.
    tableView->removeFromSuperview();
    tableView->tag = 1001;
    tableView->setFrame(tableFrame(false));
    contentView->addSubview(tableView);

    rightTableView = kit::create<kit::RefreshTableView>(kit::Rect(width, 0, width, containerHeight()),
                                                        kit::TableViewStyle::Plain);
    rightTableView->tag = 1002;
    rightTableView->setBackgroundColor(reviewHex("#E7E7E7"));
    rightTableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<OrgDetailOrgApply>();
    // The same object serves both tables, so the callbacks tell them apart by address.
    rightTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    rightTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    rightTableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    // The interview page lists nobody: it says so rather than showing a bare page.
    interviewEmptyLabel = kit::create<kit::Label>(kit::Rect(0, 40, width, 20));
    interviewEmptyLabel->setText(std::string(ApplyTexts::kEmpty));
    interviewEmptyLabel->setFont(kit::Font::systemFont(14));
    interviewEmptyLabel->setTextColor(reviewHex("#999999"));
    interviewEmptyLabel->setTextAlignment(kit::TextAlignment::Center);
    rightTableView->addSubview(interviewEmptyLabel);
    contentView->addSubview(rightTableView);

    bottomChoseView = kit::create<ApplyFirstChoseNoraml>();
    bottomChoseView->setFrame(
        kit::Rect(0, kPageBarHeight + containerHeight(), width, ApplyFirstChoseNoraml::kHeight));
    view()->addSubview(bottomChoseView);
    // The strip was added later and shares the bottom area, so it would otherwise lie over the
    // batch bar and the count label.
    view()->bringSubviewToFront(bottomView);
    view()->bringSubviewToFront(selectedLabel);
    // Also starts the first load, through the table's refresh; this is why viewDidLoad does not
    // load the list for this variant.
    showPage(0, true);
}

void OrgDetailOrgApply::editModeChanged(bool editing) {
    // The strip and the batch bar take turns in the same place. The strip is made only in
    // initPages, hence the check.
    if (bottomChoseView) {
        bottomChoseView->setHidden(editing);
    }
}

void OrgDetailOrgApply::firstChoseBtnClicked() {
    // Set before the scroll, so it names the chosen page while the scroll still runs; page_
    // changes only in showPage.
    isFirstChoseBtnClicked = true;
    buttonBarClicked(0);
}

void OrgDetailOrgApply::interviewBtnClicked() {
    isFirstChoseBtnClicked = false;
    buttonBarClicked(1);
}

void OrgDetailOrgApply::buttonBarClicked(int tag) {
    if (!contentView) {
        return;
    }
    // The page is shown when the scroll comes to its end (scrollViewDidEndScrollingAnimation);
    // the indicator slides there at once, alongside the scroll.
    slideIndicator(tag);
    // Page 1 at a width of 320 means x = 320; the vertical offset is kept, so only a sideways move
    // can start a scroll.
    const kit::Point offset(contentView->bounds().width() * tag, contentView->contentOffset().y);
    if (contentView->contentOffset() == offset) {
        // Already there: no scroll runs, so its end would never come.
        showPage(tag, true);
        return;
    }
    contentView->setContentOffset(offset, true);
}

void OrgDetailOrgApply::slideIndicator(int page) {
    // Works from the button's centre and keeps the indicator's size: at a width of 320 the second
    // button's centre is 240, so an indicator 80 wide moves to x = 200.
    const double centre = (page == 0 ? firstChoseBtn : interviewBtn)->center().x;
    kit::View::animate(0.25, kit::weakly(sharedAs<OrgDetailOrgApply>(), [centre](OrgDetailOrgApply& me) {
                           auto frame = me.indicator->frame();
                           me.indicator->setFrame(kit::Rect(centre - frame.width() / 2, frame.y(),
                                                            frame.width(), frame.height()));
                       }));
}

void OrgDetailOrgApply::showPage(int page, bool load) {
    page_ = page;
    const double width = view()->bounds().width();
    // A swipe reaches this method without passing through buttonBarClicked, so the indicator has
    // to move here too. After a button press it is already heading to the same spot.
    slideIndicator(page);
    if (page == 0) {
        tableView->setFrame(kit::Rect(0, 0, width, containerHeight()));
        tableView->reloadData();
        // The callers here pass true, so coming back to the first page, by button or by swipe,
        // asks for its applicants again.
        if (load) {
            // As if pulled: the list asks again under its refresh header.
            tableView->beginRefreshing();
        }
    } else {
        // The second page is only placed and redrawn; no request goes out for it.
        rightTableView->setFrame(kit::Rect(width, 0, width, containerHeight()));
        rightTableView->reloadData();
    }
}

std::size_t OrgDetailOrgApply::numberOfRowsInSection(kit::TableView& table, std::size_t section) {
    // With no rows this table asks for no cells, so cellForRowAtIndexPath needs no check for it.
    if (&table == rightTableView.get()) {
        return 0;
    }
    return OrgDetailCommunityApply::numberOfRowsInSection(table, section);
}

void OrgDetailOrgApply::pullingTableViewDidStartRefreshing(kit::RefreshTableView& table) {
    if (&table == rightTableView.get()) {
        // Nothing to ask for the interview page: the pull ends at once.
        table.endRefreshing();
        return;
    }
    OrgDetailCommunityApply::pullingTableViewDidStartRefreshing(table);
}

void OrgDetailOrgApply::pullingTableViewDidStartLoading(kit::RefreshTableView& table) {
    // Passing this on would fetch the next page of the first table's list because of a pull on the
    // second.
    if (&table == rightTableView.get()) {
        table.endRefreshing();
        return;
    }
    OrgDetailCommunityApply::pullingTableViewDidStartLoading(table);
}

void OrgDetailOrgApply::scrollViewDidEndScrollingAnimation(kit::ScrollView& scroll) {
    if (&scroll != contentView.get()) {
        return;
    }
    const double width = scroll.bounds().width();
    // The page covering at least half counts: at a width of 320, an offset of 160 gives page 1 and
    // 159 gives page 0. Without the width check, a container not yet laid out would compare 0 >= 0
    // and choose page 1.
    showPage(width > 0 && scroll.contentOffset().x >= width / 2 ? 1 : 0, true);
}

void OrgDetailOrgApply::scrollViewDidEndDecelerating(kit::ScrollView& scroll) {
    // Vertical scrolling in either table also ends up here and must not change the page.
    if (&scroll != contentView.get()) {
        return;
    }
    const double width = scroll.bounds().width();
    const int page = width > 0 && scroll.contentOffset().x >= width / 2 ? 1 : 0;
    // A swipe chooses the page as its button would.
    isFirstChoseBtnClicked = page == 0;
    // A swipe that settles back on the first page also comes through here and refreshes it.
    showPage(page, true);
}

} // namespace pellak
