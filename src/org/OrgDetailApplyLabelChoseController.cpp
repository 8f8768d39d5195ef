/*
 * Lets the user choose among a club's labels and hands the chosen ids to a delegate. The
 * controller creates the view, gives it the club id and itself as delegate, then starts the load;
 * the reply fills labelModel, from which the table draws its rows. A tap goes from the cell to the
 * view, which adds or removes the id in selectedLabels. That list, not the cells, is the lasting
 * record of the choice, because cells are reused. Confirming passes the list through the
 * controller to its own delegate, and cancelling pops the screen.
 */
#include "org/OrgDetailApplyLabelChoseController.h"

#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ToastCenter.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

namespace {
constexpr const char* kLabelCellId = "LabelCellId";
// The hint's first 13 characters, up to "确认", are the instruction.
constexpr std::size_t kHintInstruction = 13;
} // namespace

void LabelChoseCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    labelBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    labelBtn->titleLabel()->setFont(kit::Font::systemFont(14));
    orgFitLabel(labelBtn->titleLabel());
    labelBtn->layer.cornerRadius = 16;
    labelBtn->layer.borderWidth = 1;
    labelBtn->setClipsToBounds(true);
    labelBtn->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<LabelChoseCell>(),
                                    [](LabelChoseCell& me, kit::Control&) { me.labelBtnClicked(); }));
    contentView()->addSubview(labelBtn);
    // Gives the button its colours before a label has been set.
    paint(isLabelBtnClicked);
}

void LabelChoseCell::labelBtnClicked() {
    // The old state is kept in a local so that the colour, the callback and the final flag agree
    // even if the delegate refills this cell in between. An unlit cell is painted lit, reports
    // labelBtnChoseAction and ends with the flag true.
    const bool wasLit = isLabelBtnClicked;
    paint(!wasLit);
    // The delegate hears of it before the flag changes.
    if (auto host = delegate.lock()) {
        wasLit ? host->labelBtnUnChoseAction(*this) : host->labelBtnChoseAction(*this);
    }
    isLabelBtnClicked = !wasLit;
}

void LabelChoseCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // With 6 points above and below, the 32-point button fills the 44-point row, and the corner
    // radius of 16, half its height, gives it round ends. A change to one of these numbers affects
    // the others.
    labelBtn->setFrame(kit::Rect(30, 6, width - 60, 32));
}

// Refilling a cell does not call the delegate, so scrolling leaves the selection alone. A null
// label clears the title, and the view's tap handlers then ignore the cell.
void LabelChoseCell::setLabelModel(const std::shared_ptr<OrgDetailApplyLabelModel>& label, bool lit) {
    label_ = label;
    isLabelBtnClicked = lit;
    labelBtn->setTitle(label ? label->name : std::nullopt);
    paint(isLabelBtnClicked);
}

// Changes the colours only and leaves the flag alone, which lets labelBtnClicked paint the new
// state before the flag follows.
void LabelChoseCell::paint(bool lit) {
    const kit::Color colour = orgHex(lit ? "#32CBBA" : "#959595");
    labelBtn->layer.borderColor = colour;
    labelBtn->setTitleColor(colour);
}

std::shared_ptr<OrgDetailLabelView> OrgDetailLabelView::orgDetailLabelView() {
    // This is only a starting frame; the controller replaces it with its own view's bounds.
    return kit::create<OrgDetailLabelView>(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight() - 64));
}

void OrgDetailLabelView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    titleLabel = kit::create<kit::Label>();
    titleLabel->setFont(kit::Font::systemFont(13));
    titleLabel->setNumberOfLines(0);
    kit::AttributedString hint{std::string(kHint)};
    kit::TextAttributes instruction;
    instruction.foregroundColor = orgHex("#32CBBA");
    kit::TextAttributes condition;
    condition.foregroundColor = orgHex("#88938F");
    hint.addAttributes(instruction, kit::Range{0, kHintInstruction});
    // The second range starts where the first ends and takes the rest of the hint. The hint
    // therefore has to be at least kHintInstruction characters long, or this length would fall
    // below zero.
    hint.addAttributes(condition, kit::Range{kHintInstruction, hint.length() - kHintInstruction});
    titleLabel->setAttributedText(hint);
    addSubview(titleLabel);
    tableView = kit::create<kit::TableView>(kit::Rect(), kit::TableViewStyle::Plain);
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<OrgDetailLabelView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    addSubview(tableView);
    cancelBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    cancelBtn->setTitle(std::string("取消"));
    cancelBtn->setTitleColor(orgHex("#32CBBA"));
    cancelBtn->setBackgroundColor(kit::Color::whiteColor());
    cancelBtn->layer.borderWidth = 1;
    cancelBtn->layer.borderColor = orgHex("#32CBBA");
    cancelBtn->layer.cornerRadius = 5;
    cancelBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](OrgDetailLabelView& me, kit::Control&) { me.cancelBtnClicked(); }));
    addSubview(cancelBtn);
    confirmBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    confirmBtn->setTitle(std::string("确认"));
    confirmBtn->setTitleColor(kit::Color::whiteColor());
    confirmBtn->setBackgroundColor(orgHex("#32CBBA"));
    confirmBtn->layer.cornerRadius = 5;
    confirmBtn->setClipsToBounds(true);
    confirmBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](OrgDetailLabelView& me, kit::Control&) { me.confirmBtnClicked(); }));
    addSubview(confirmBtn);
}

void OrgDetailLabelView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    titleLabel->setFrame(kit::Rect(15, 10, width - 30, 40));
    // The table takes what is left between the hint and the buttons, and never a negative height
    // in a very low view. At height 600 it runs from 56 to 530, and the buttons from 540 to 580.
    tableView->setFrame(kit::Rect(0, 56, width, std::max(0.0, height - 56 - 70)));
    cancelBtn->setFrame(kit::Rect(20, height - 60, (width - 60) / 2, 40));
    // Both buttons share the width less 60, that is, two margins and a gap of 20 each. At width
    // 375 each is 157.5 wide, the left one from 20 and the right one from 197.5 to 355.
    confirmBtn->setFrame(kit::Rect(40 + (width - 60) / 2, height - 60, (width - 60) / 2, 40));
}

void OrgDetailLabelView::loadCellData() {
    MyMBProgressHUD::show(std::string(kOrgWait));
    kit::Dictionary params;
    // The club id is read at this moment, so it has to be set before the call.
    params.set("clubId", kit::Value(clubId));
    orgSetStored(params, "schoolId", "userSchoolId");
    orgGet(OrgRoutes::kClubLabel, params,
           kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetailLabelView>(),
                            [](OrgDetailLabelView& me, const kit::Value& reply) {
                                // A refused reply leaves the present labels and rows untouched.
                                if (orgErrorOf(reply) != 0) {
                                    kit::ToastCenter::defaultCenter().addToast(std::string("标签数据错误"));
                                    return;
                                }
                                // The rows are counted from labelModel, so the table must reload
                                // as soon as the list is replaced. selectedLabels is kept, and ids
                                // chosen before a repeated load light up again.
                                me.labelModel = OrgDetailApplyLabelModel::listFromArray(reply["data"]);
                                me.tableView->reloadData();
                            }),
           [](const kit::Error&) {
               MyMBProgressHUD::hidden();
               kit::ToastCenter::defaultCenter().addToast(std::string(kOrgLabelsFailed));
           });
}

void OrgDetailLabelView::confirmBtnClicked() {
    if (auto host = delegate.lock()) {
        // The ids go out in the order they were chosen, and an empty choice goes out as an empty
        // list.
        host->labelChoseConfirmBtnLCicked(selectedLabels);
    }
}

void OrgDetailLabelView::cancelBtnClicked() {
    if (auto host = delegate.lock()) {
        host->labelChoseCancelBtnClicked();
    }
}

void OrgDetailLabelView::labelBtnChoseAction(LabelChoseCell& cell) {
    if (!cell.labelModel()) {
        return;
    }
    // A missing id counts as an empty text here, in the removal and in the lit test of
    // cellForRowAtIndexPath; the three have to agree for a row to show its real state.
    const std::string id = cell.labelModel()->labelId.value_or("");
    // An id is added only once, at the end: choosing B, then A, then B's id again leaves B, A.
    if (std::find(selectedLabels.begin(), selectedLabels.end(), id) == selectedLabels.end()) {
        selectedLabels.push_back(id);
    }
}

void OrgDetailLabelView::labelBtnUnChoseAction(LabelChoseCell& cell) {
    if (!cell.labelModel()) {
        return;
    }
    const std::string id = cell.labelModel()->labelId.value_or("");
    // Does nothing when the id is not in the list, and keeps the order of the others.
    selectedLabels.erase(std::remove(selectedLabels.begin(), selectedLabels.end(), id), selectedLabels.end());
}

std::size_t OrgDetailLabelView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return labelModel.size();
}

std::shared_ptr<kit::TableViewCell> OrgDetailLabelView::cellForRowAtIndexPath(kit::TableView& table,
                                                                              const kit::IndexPath& path) {
    if (path.row >= labelModel.size()) {
        return nullptr;
    }
    auto cell =
        std::dynamic_pointer_cast<LabelChoseCell>(table.dequeueReusableCellWithIdentifier(kLabelCellId));
    // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
    // another type; either way a new cell is made.
    if (!cell) {
        cell = kit::create<LabelChoseCell>(kit::TableViewCellStyle::Default, kLabelCellId);
    }
    const auto& label = labelModel[path.row];
    // A reused row shows the lit state of the label it now carries.
    const bool lit = std::find(selectedLabels.begin(), selectedLabels.end(), label->labelId.value_or("")) !=
                     selectedLabels.end();
    cell->setLabelModel(label, lit);
    // Set for new and reused cells alike. The cell holds the view weakly, so the rows do not keep
    // their own host alive.
    cell->delegate = std::static_pointer_cast<LabelChoseCellDelegate>(sharedAs<OrgDetailLabelView>());
    return cell;
}

std::optional<double> OrgDetailLabelView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return 44.0;
}

void OrgDetailApplyLabelChoseController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(orgHex("#EFEFF4"));
    labelView = OrgDetailLabelView::orgDetailLabelView();
    labelView->setFrame(view()->bounds());
    labelView->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    labelView->clubId = clubId;
    labelView->delegate =
        std::static_pointer_cast<OrgDetailLabelViewDelegate>(sharedAs<OrgDetailApplyLabelChoseController>());
    view()->addSubview(labelView);
    // The load comes last because it sends the view's copy of the club id; a later change to the
    // controller's clubId would not reach the view.
    labelView->loadCellData();
}

void OrgDetailApplyLabelChoseController::labelChoseCancelBtnClicked() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void OrgDetailApplyLabelChoseController::labelChoseConfirmBtnLCicked(const std::vector<std::string>& ids) {
    if (auto host = delegate.lock()) {
        // The controller passes itself along and does not pop here, so leaving the screen after a
        // confirmation is up to the delegate.
        host->labelConfirmAction(ids, sharedAs<OrgDetailApplyLabelChoseController>());
    }
}

void OrgDetailApplyLabelChoseController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // Done at each appearance rather than once in viewDidLoad, so the bar comes back even if
    // another screen on the stack has hidden it meanwhile.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

} // namespace pellak
