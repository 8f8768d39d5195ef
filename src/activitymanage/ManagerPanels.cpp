/*
 * Builds the views around the participant lists: the applicant rows of the sign-up review, a
 * search header, an hour picker, a confirmation card, a bottom bar with four button sets and a
 * screen of sample rows. The views make their subviews once in didCreate, and those whose frames
 * follow their size place them in layoutSubviews. Taps change no record here: they go out through
 * a weakly held delegate or a callback, and the receiver decides what happens. The card and the
 * bar are made by layout name, so registerManagerPanelLayouts has to run before their factories
 * are used.
 */
#include "activitymanage/ManagerPanels.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/Color+XTExtention.h"
#include "activitymanage/ParticipantCells.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SearchBar.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

namespace {

// Reads a colour written as text, such as "#999999". Text that can't be read gives clear rather
// than an error, so a mistyped constant shows up as an invisible label or line, not as a failure.
kit::Color panelColour(const char* text) {
    return XTExtention::colorWithString(kit::Value(text)).value_or(kit::Color::clearColor());
}

} // namespace

// ---- What both rows of an applicant show -------------------------------------------------------

void ActivityApplicantCell::addApplicantViews() {
    // Called once per cell from the didCreate of either row class. layoutApplicantViews and
    // fillApplicant use these pointers without checking them, so both depend on this having run.
    auto content = contentView();
    topView = kit::create<kit::View>();
    topView->setBackgroundColor(kit::Color(0.9358, 0.9358, 0.9358, 1));
    content->addSubview(topView);
    photoImageV = kit::create<kit::ImageView>();
    photoImageV->setBackgroundColor(kit::Color::cyanColor());
    // Half of the 45-point side set in layoutApplicantViews, which makes the photo a circle; the
    // two numbers change together. The clipping below is what cuts the picture to that shape.
    photoImageV->layer.cornerRadius = 22.5;
    photoImageV->setClipsToBounds(true);
    content->addSubview(photoImageV);
    nameLabel = kit::create<kit::Label>();
    nameLabel->setTextAlignment(kit::TextAlignment::Left);
    nameLabel->setTextColor(panelColour("#999999"));
    nameLabel->setFont(kit::Font::systemFont(15));
    content->addSubview(nameLabel);
    stateLabel = kit::create<kit::Label>();
    stateLabel->setBackgroundColor(panelColour("#49d5a2"));
    stateLabel->setTextColor(panelColour("#ffffff"));
    stateLabel->layer.cornerRadius = 5;
    stateLabel->setClipsToBounds(true);
    stateLabel->setFont(kit::Font::systemFont(15));
    content->addSubview(stateLabel);
    majorLabel = kit::create<kit::Label>();
    majorLabel->setFont(kit::Font::systemFont(13));
    majorLabel->setTextColor(panelColour("#999999"));
    content->addSubview(majorLabel);
    applyTimeLabel = kit::create<kit::Label>();
    applyTimeLabel->setTextColor(panelColour("#999999"));
    applyTimeLabel->setFont(kit::Font::systemFont(13));
    content->addSubview(applyTimeLabel);
}

// Only the strip and the two lower lines follow the cell's width; the rest is fixed. The text
// column starts at 72, which is 14 past the photo's right edge (13 + 45 = 58). The state label
// starts at 122, exactly where the 50-wide name ends, so widening the name means moving the state.
// The last line ends at 66 + 13 = 79, which leaves 14 above the review row's buttons at 93.
void ActivityApplicantCell::layoutApplicantViews(double w) {
    topView->setFrame(kit::Rect(0, 0, w, 6));
    photoImageV->setFrame(kit::Rect(13, 19, 45, 45));
    nameLabel->setFrame(kit::Rect(72, 19, 50, 20));
    stateLabel->setFrame(kit::Rect(122, 19, 50, 20));
    majorLabel->setFrame(kit::Rect(72, 46, w - 30, 13));
    applyTimeLabel->setFrame(kit::Rect(72, 66, w - 30, 13));
}

// Each text is written on each call, because a reused cell still holds those of the previous
// applicant.
void ActivityApplicantCell::fillApplicant(const kit::Value& record) {
    WebCache::setImageWithURL(photoImageV, record["header"].stringValue(),
                              kit::Image::named("user_head_defalut@2x.png"));
    nameLabel->setText(record["name"].stringValue());
    // Only the exact text "1" counts as verified; another value shows 未认证.
    stateLabel->setText(std::string(record["authed"].stringValue() == "1" ? "已认证" : "未认证"));
    const std::string major = record["professionalName"].stringValue();
    // The text 暂无数据 (no data) stands alone, without a year. Otherwise the two are joined: "Law"
    // and "2015" give "Law-2015".
    majorLabel->setText(major == "暂无数据" ? major : major + "-" + record["year"].stringValue());
    applyTimeLabel->setText("申请时间:    " + record["gmtCreate"].stringValue());
}

// ---- Edit row of the sign-up review ------------------------------------------------------------

ActivityCheckEditTableViewCell::ActivityCheckEditTableViewCell(const std::string& identifier)
    : ActivityApplicantCell(kit::TableViewCellStyle::Default, identifier) {}

// The button is wired here rather than in the constructor, because sharedAs needs a cell that a
// shared pointer already owns.
void ActivityCheckEditTableViewCell::didCreate() {
    kit::TableViewCell::didCreate();
    addApplicantViews();
    auto content = contentView();
    selectButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    selectButton->layer.borderWidth = 1;
    selectButton->layer.borderColor = kit::Color(0.7051, 0.6679, 0.7579, 1);
    // The cell holds the button and the button holds this handler, so capturing a shared pointer
    // to the cell would close an ownership loop and keep both alive. The other handlers go through
    // kit::weakly for the same reason.
    selectButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ActivityCheckEditTableViewCell>(),
                    [](ActivityCheckEditTableViewCell& me, kit::Control&) { me.selectButtonAction(); }));
    content->addSubview(selectButton);
}

void ActivityCheckEditTableViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    layoutApplicantViews(w);
    // Leaves 15 free at the right edge: in a 375-wide cell the box spans 340 to 360.
    selectButton->setFrame(kit::Rect(w - 35, 35, 20, 20));
}

void ActivityCheckEditTableViewCell::setModel(const kit::Value& record, bool isSeleted) {
    model_ = record;
    fillApplicant(record);
    // The unselected case clears the picture outright, since a reused cell may still carry another
    // row's tick. Only the button's border is left then.
    selectButton->setImage(isSeleted ? kit::Image::named(kTickImage) : nullptr);
}

// Reports the tap with the cell as its argument and leaves the tick alone. The tick changes when
// setModel is called again with the new flag, so the receiver has to keep the selection and
// refresh the row. Without a delegate the tap does nothing.
void ActivityCheckEditTableViewCell::selectButtonAction() {
    if (auto target = delegate.lock()) {
        target->selectButtonAndGetCell(*this);
    }
}

// ---- Normal row of the sign-up review ----------------------------------------------------------

namespace {

// Top and height of the button strip, shared by the separator line and the three buttons. The
// strip ends at 93 + 42 = 135, so the row has to be at least that tall to show the buttons whole.
constexpr double kCheckButtonTop = 93;
constexpr double kCheckButtonHeight = 42;

kit::Color checkLineGrey() {
    return kit::Color(0.8527, 0.8527, 0.8527, 1);
}

// A button drawn as a picture and a title beside it, both leaving the touches to the button.
std::shared_ptr<kit::Button> checkRowButton(const char* icon, const char* title, const kit::Rect& iconFrame,
                                            const kit::Rect& titleFrame) {
    // Both frames are in the button's own coordinates, so the picture and title keep their
    // distance from its left edge when it is resized. The button comes back without a frame or a
    // target: didCreate adds the targets and layoutSubviews sets the frame.
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    auto picture = kit::create<kit::ImageView>(iconFrame);
    picture->setImage(kit::Image::named(icon));
    picture->userInteractionEnabled = false;
    button->addSubview(picture);
    auto label = kit::create<kit::Label>(titleFrame);
    label->setText(std::string(title));
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setFont(kit::Font::systemFont(18));
    label->userInteractionEnabled = false;
    button->addSubview(label);
    return button;
}

} // namespace

ActivityCheckTableViewCell::ActivityCheckTableViewCell(const std::string& identifier)
    : ActivityApplicantCell(kit::TableViewCellStyle::Default, identifier) {}

void ActivityCheckTableViewCell::didCreate() {
    kit::TableViewCell::didCreate();
    addApplicantViews();
    auto content = contentView();
    lineView = kit::create<kit::View>();
    content->addSubview(lineView);
    verticalView = kit::create<kit::View>();
    verticalView->setBackgroundColor(checkLineGrey());
    content->addSubview(verticalView);
    // Used for both 拒绝 and 通过, so the two halves look alike. The title starts 5 past the picture
    // (55 + 22 = 77, then 82) and ends at 127, which half a row has to be wide enough to hold; a
    // 375-wide cell gives 187.5.
    const kit::Rect icon(55, 10, 22, 22);
    const kit::Rect title(82, 10, 45, 22);
    refuseButton = checkRowButton("jujue_2x_.png", "拒绝", icon, title);
    passButton = checkRowButton("tongguo_2x_.png", "通过", icon, title);
    stateButton =
        checkRowButton("yiju_2x_.png", "已拒绝", kit::Rect(135, 10, 22, 22), kit::Rect(160, 10, 75, 22));
    // The mark is drawn like the two buttons but gets no target, and disabling it keeps it from
    // reacting as a control.
    stateButton->setEnabled(false);
    refuseButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ActivityCheckTableViewCell>(),
                    [](ActivityCheckTableViewCell& me, kit::Control&) { me.buttonAction("refuse"); }));
    passButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ActivityCheckTableViewCell>(),
                    [](ActivityCheckTableViewCell& me, kit::Control&) { me.buttonAction("pass"); }));
    for (const auto& button : {refuseButton, passButton, stateButton}) {
        content->addSubview(button);
    }
}

void ActivityCheckTableViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double c = contentView()->bounds().width();
    layoutApplicantViews(c);
    lineView->setFrame(kit::Rect(0, kCheckButtonTop, c, 1));
    // Centred in the strip: 10 below its top (93 + 10 = 103) and, being 22 tall, 10 above its end
    // at 135. The 103 is written out, so it doesn't move with kCheckButtonTop.
    verticalView->setFrame(kit::Rect(c / 2, 103, 1, 22));
    refuseButton->setFrame(kit::Rect(0, kCheckButtonTop, c / 2, kCheckButtonHeight));
    passButton->setFrame(kit::Rect(c / 2, kCheckButtonTop, c / 2, kCheckButtonHeight));
    // Covers the same area as the two buttons together, which works because setModel shows either
    // the mark or the pair.
    stateButton->setFrame(kit::Rect(0, kCheckButtonTop, c, kCheckButtonHeight));
}

void ActivityCheckTableViewCell::setModel(const kit::Value& record) {
    model_ = record;
    fillApplicant(record);
    // A refused applicant shows the mark in place of the two buttons.
    const bool refused = record["selected"].stringValue() == "2";
    // The four flags come from one test and are set in both directions, so a cell last used for a
    // refused applicant gets its buttons back. The "2" is ParticipantState::kRefused as text;
    // other states, 0 and 1 included, leave the buttons showing.
    stateButton->setHidden(!refused);
    refuseButton->setHidden(refused);
    passButton->setHidden(refused);
    verticalView->setHidden(refused);
}

// The delegate call carries only the cell, so state has to be set before it: that is how the
// receiver can tell "refuse" from "pass".
void ActivityCheckTableViewCell::buttonAction(const char* which) {
    state = which;
    if (auto target = delegate.lock()) {
        target->selectPassOrRefuseButton(*this);
    }
}

// ---- Search header of the older participant lists ----------------------------------------------

std::shared_ptr<ActivityManagersBaseView> ActivityManagersBaseView::activityManagersBaseView() {
    // The header is as large as the screen, while the search strip takes only the top kStripHeight
    // of it. The frame has to be given here, since didCreate reads its width from the bounds.
    return kit::create<ActivityManagersBaseView>(
        kit::Rect(0, 0, kit::Screen::main().bounds().width(), kit::Screen::main().bounds().height()));
}

void ActivityManagersBaseView::didCreate() {
    kit::View::didCreate();
    const double width = bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kStripHeight));
    searchView->setBackgroundColor(panelColour("#CFCFCF"));
    searchView->autoresizingMask = kit::AutoresizingFlexibleWidth;
    addSubview(searchView);
    // The bar stops 64 short of the right edge to make room for the button. At a width of 375 the
    // bar is 311 wide, the button runs from 313 to 367 and 8 stay free. layoutSubviews repeats
    // these figures, so change both places together.
    uiSearchBar = kit::create<kit::SearchBar>(kit::Rect(0, 0, width - 64, kStripHeight));
    uiSearchBar->setPlaceholder(std::string(kPlaceholder));
    // The bar's tint in the app's gradient.
    const kit::Color gradient = GradualColorLayerTool::BgImageFromColors(
        {panelColour("#32cbbb"), panelColour("#42de8e")}, kit::Rect(0, 0, width - 64, kStripHeight));
    // A border is drawn in one colour: the gradient's first.
    uiSearchBar->layer.borderColor = panelColour("#32cbbb");
    uiSearchBar->layer.borderWidth = 1;
    uiSearchBar->setBarTintColor(gradient);
    searchView->addSubview(uiSearchBar);
    // The bar's field is the keyword field: its editing and return key are the header's.
    searchTextField = uiSearchBar->searchField();
    searchTextField->delegate =
        std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<ActivityManagersBaseView>());
    beginSearchBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 62, 4, 54, 30));
    beginSearchBtn->setTitle(std::string("搜索"));
    beginSearchBtn->setTitleColor(kit::Color::whiteColor());
    beginSearchBtn->titleLabel()->setFont(kit::Font::systemFont(15));
    beginSearchBtn->setHidden(true);
    beginSearchBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ActivityManagersBaseView>(),
                    [](ActivityManagersBaseView& me, kit::Control&) { me.beginSearchBtnClicked(); }));
    searchView->addSubview(beginSearchBtn);
    setUpForDismissKeyboard();
}

void ActivityManagersBaseView::layoutSubviews() {
    kit::View::layoutSubviews();
    // The strip widens with the header through its autoresizing mask; the bar and the button are
    // then placed from the strip's width, not the header's.
    const double width = searchView->bounds().width();
    uiSearchBar->setFrame(kit::Rect(0, 0, width - 64, kStripHeight));
    beginSearchBtn->setFrame(kit::Rect(width - 62, 4, 54, 30));
}

void ActivityManagersBaseView::setUpForDismissKeyboard() {
    // One recogniser is made and kept, because hiding the keyboard has to remove the same object
    // that showing it added. It is attached only while the keyboard is up; left on, it would also
    // catch taps when there is nothing to dismiss.
    dismissTap_ = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<ActivityManagersBaseView>(),
                    [](ActivityManagersBaseView& me, kit::GestureRecognizer&) { me.endEditing(true); }));
    auto& center = kit::NotificationCenter::defaultCenter();
    const auto owner = sharedAs<ActivityManagersBaseView>();
    // No sender is named, so a keyboard raised by another field switches the recogniser as well.
    center.addObserver(owner, kit::KeyboardWillShowNotification, nullptr,
                       kit::weakly(owner, [](ActivityManagersBaseView& me, const kit::Notification&) {
                           me.addGestureRecognizer(me.dismissTap_);
                       }));
    center.addObserver(owner, kit::KeyboardWillHideNotification, nullptr,
                       kit::weakly(owner, [](ActivityManagersBaseView& me, const kit::Notification&) {
                           me.removeGestureRecognizer(me.dismissTap_);
                       }));
}

void ActivityManagersBaseView::beginSearchBtnClicked() {
    if (auto target = delegate.lock()) {
        // Sends what the bar holds at the moment of the tap; queryWord isn't consulted. An empty
        // text is passed on too, so the receiver decides what it means.
        target->beginSearchInBaseView(*this, uiSearchBar->text());
    }
}

void ActivityManagersBaseView::textFieldDidBeginEditing(kit::TextField&) {
    if (auto target = delegate.lock()) {
        target->clickSearchViewInBaseView(*this, true);
    }
    // The delegate is locked afresh for the second report, so if the first one led to its release,
    // the second is skipped.
    if (auto target = delegate.lock()) {
        target->changeSearchViewBakInBaseView(*this, true);
    }
}

bool ActivityManagersBaseView::textFieldShouldReturn(kit::TextField& field) {
    auto target = delegate.lock();
    // The receiver decides what the return key does; without one the answer is true.
    return target ? target->textFieldShouldReturnInBaseView(*this, field) : true;
}

bool ActivityManagersBaseView::textFieldShouldClear(kit::TextField&) {
    // The stored word goes together with the field's text, which returning true allows to be
    // cleared. Otherwise the old word would outlive the text the user removed. The delegate isn't
    // told.
    queryWord.clear();
    return true;
}

// ---- Hour picker of the exception review -------------------------------------------------------

std::shared_ptr<AdminExceptionSelectTime> AdminExceptionSelectTime::adminExceptionSelectTime() {
    return kit::create<AdminExceptionSelectTime>(kit::Rect(0, 0, 315, 230));
}

void AdminExceptionSelectTime::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    layer.cornerRadius = 4;
    setClipsToBounds(true);
    // The frames are fixed for the 315 by 230 size that the factory gives: the wheel takes 10 to
    // 180, the line lies at 185 and the buttons fill 186 to 230. Across, 157 + 1 + 157 = 315, so
    // both buttons meet the vertical line exactly. Another size needs new numbers throughout.
    pickerView = kit::create<kit::PickerView>(kit::Rect(0, 10, 315, 170));
    pickerView->dataSource =
        std::static_pointer_cast<kit::PickerViewDataSource>(sharedAs<AdminExceptionSelectTime>());
    pickerView->delegate =
        std::static_pointer_cast<kit::PickerViewDelegate>(sharedAs<AdminExceptionSelectTime>());
    // Comes after the data source and delegate are set, since the rows and their titles are asked
    // from them.
    pickerView->reloadAllComponents();
    addSubview(pickerView);
    spaceLineH = kit::create<kit::View>(kit::Rect(0, 185, 315, 1));
    spaceLineV = kit::create<kit::View>(kit::Rect(157, 185, 1, 45));
    for (const auto& line : {spaceLineH, spaceLineV}) {
        line->setBackgroundColor(panelColour("#F2F2F2"));
        addSubview(line);
    }
    leftButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 186, 157, 44));
    leftButton->setTitle(std::string("取消"));
    leftButton->setTitleColor(panelColour("#999999"));
    leftButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<AdminExceptionSelectTime>(), [](AdminExceptionSelectTime& me, kit::Control&) {
            // The delegate is looked up at the tap, so it can be set after the factory has
            // returned. Neither button closes the panel or passes the hour along: the receiver
            // gets the panel itself and can read selectedHour from it.
            if (auto target = me.delegate.lock()) {
                target->selectTimeLeftBtnClicked(me);
            }
        }));
    rightButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(158, 186, 157, 44));
    rightButton->setTitle(std::string("确定"));
    rightButton->setTitleColor(panelColour("#32CB97"));
    rightButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<AdminExceptionSelectTime>(), [](AdminExceptionSelectTime& me, kit::Control&) {
            if (auto target = me.delegate.lock()) {
                target->selectTimeRightBtnClicked(me);
            }
        }));
    addSubview(leftButton);
    addSubview(rightButton);
}

// Rows count from 0 and hours from 1, so row 0 reads "1" and row 7 reads "8". didSelectRow adds
// the same 1; the two have to stay in step, or the hour shown would differ from the hour kept.
std::optional<std::string> AdminExceptionSelectTime::titleForRow(kit::PickerView&, int row, int) {
    return std::to_string(row + 1);
}

void AdminExceptionSelectTime::didSelectRow(kit::PickerView&, int row, int) {
    selectedHour = row + 1;
}

// ---- Sample lists ------------------------------------------------------------------------------

void ManagerSampleListScreen::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    editButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 70, 30));
    editButton->setTitle(std::string("编辑"));
    editButton->setTitleColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(editButton));
    // Set before the table is loaded, because the height and cell methods both branch on it.
    isEditingNow = false;
    // The table is built in a block handed to the main queue, so code that follows viewDidLoad
    // shouldn't count on tableView being there yet. The view's bounds are read when the block
    // runs.
    kit::dispatch::main(kit::weakly(
        sharedAs<ManagerSampleListScreen>(), [](const std::shared_ptr<ManagerSampleListScreen>& me) {
            const auto bounds = me->view()->bounds();
            // The top 44 stay free and are taken off the height, so the table still ends at the
            // view's bottom: a view 667 high gives a table of 623.
            me->tableView =
                kit::create<kit::RefreshTableView>(kit::Rect(0, 44, bounds.width(), bounds.height() - 44));
            me->tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
            // The data source and both delegates go in before reloadData, which asks them for the
            // rows.
            me->tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
            me->tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
            me->tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(me));
            me->view()->addSubview(me->tableView);
            me->tableView->reloadData();
        }));
}

std::optional<double> ManagerSampleListScreen::heightForRowAtIndexPath(kit::TableView&,
                                                                       const kit::IndexPath&) {
    // Has to test the same condition as cellForRowAtIndexPath, or rows would get the height of the
    // other cell class. ActivityManagersBaseViewEditCell, whatever its name suggests, is the row
    // shown while the list is not being edited; editing, or a list without baseForm_, uses
    // ActivityManagersBaseViewCell.
    return baseForm_ && !isEditingNow ? ActivityManagersBaseViewEditCell::kHeight
                                      : ActivityManagersBaseViewCell::kHeight;
}

std::shared_ptr<kit::TableViewCell> ManagerSampleListScreen::cellForRowAtIndexPath(kit::TableView& table,
                                                                                   const kit::IndexPath&) {
    if (baseForm_ && !isEditingNow) {
        // The cast gives null both when no cell waits for reuse and when the waiting one is of
        // another class; either way a new cell is made.
        auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewEditCell>(
            table.dequeueReusableCellWithIdentifier("BaseViewEditCell"));
        if (!cell) {
            cell = kit::create<ActivityManagersBaseViewEditCell>("BaseViewEditCell");
        }
        return cell;
    }
    // Two identifiers for one class keep the cells of the two list forms in separate reuse pools.
    const char* identifier = baseForm_ ? "BaseViewCell" : "ASICCellReuseID";
    auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewCell>(
        table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = kit::create<ActivityManagersBaseViewCell>(identifier);
    }
    // configButtons takes no argument, so managerType goes in first. Both steps run for a reused
    // cell too, which may have been set up for another type.
    cell->managerType = managerType;
    cell->configButtons();
    return cell;
}

} // namespace pellak

// ---- The credit's confirmation card ------------------------------------------------------------

namespace pellak {

namespace {

std::shared_ptr<kit::Button> panelCardButton(const char* title, const char* colour) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->setTitle(std::string(title));
    button->setTitleColor(Custom::colorWithHexString(kit::Value(colour)));
    button->titleLabel()->setFont(kit::Font::systemFont(16));
    return button;
}

} // namespace

std::shared_ptr<AdminExceptionHintView> AdminExceptionHintView::adminExceptionHintView() {
    return kit::Layouts::loadFirst<AdminExceptionHintView>("AdminExceptionHintView");
}

void AdminExceptionHintView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    titleLabel = kit::create<kit::Label>();
    titleLabel->setFont(kit::Font::boldSystemFont(17));
    titleLabel->setTextAlignment(kit::TextAlignment::Center);
    addSubview(titleLabel);
    hintLabel = kit::create<kit::Label>();
    hintLabel->setFont(kit::Font::systemFont(15));
    hintLabel->setTextColor(Custom::colorWithHexString(kit::Value("#333333")));
    hintLabel->setTextAlignment(kit::TextAlignment::Center);
    // Zero means no limit on the number of lines, so a long text wraps inside the frame that
    // layoutSubviews gives it.
    hintLabel->setNumberOfLines(0);
    addSubview(hintLabel);
    confirmLabel = kit::create<kit::Label>();
    confirmLabel->setFont(kit::Font::systemFont(12));
    confirmLabel->setTextAlignment(kit::TextAlignment::Center);
    confirmLabel->setNumberOfLines(0);
    addSubview(confirmLabel);
    leftButton = panelCardButton("取消", "#999999");
    rightButton = panelCardButton("确定", "#32CB97");
    leftButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<AdminExceptionHintView>(), [](AdminExceptionHintView& me, kit::Control&) {
            // Read at the tap, so the controller can assign the callback after the card exists.
            // While it is unset, the button does nothing.
            if (me.cancelBtnClicked) {
                me.cancelBtnClicked();
            }
        }));
    rightButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<AdminExceptionHintView>(), [](AdminExceptionHintView& me, kit::Control&) {
            if (me.confirmBtnClicked) {
                me.confirmBtnClicked();
            }
        }));
    addSubview(leftButton);
    addSubview(rightButton);
    spaceLineH = kit::create<kit::View>();
    spaceLineV = kit::create<kit::View>();
    for (const auto& line : {spaceLineH, spaceLineV}) {
        line->setBackgroundColor(Custom::colorWithHexString(kit::Value("#F2F2F2")));
        addSubview(line);
    }
}

void AdminExceptionHintView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    // Height of the button strip at the card's foot, from which the lower frames are measured. On
    // a card 300 by 200 the line lies at 152, the buttons fill 153 to 200, and the confirm text
    // starts at 96 with a height of 200 - 48 - 100 = 52, ending 4 above the line.
    const double buttons = 48;
    titleLabel->setFrame(kit::Rect(15, 16, width - 30, 22));
    hintLabel->setFrame(kit::Rect(15, 48, width - 30, 44));
    confirmLabel->setFrame(kit::Rect(20, 96, width - 40, height - buttons - 100));
    spaceLineH->setFrame(kit::Rect(0, height - buttons, width, 1));
    spaceLineV->setFrame(kit::Rect(width / 2, height - buttons, 1, buttons));
    leftButton->setFrame(kit::Rect(0, height - buttons + 1, width / 2, buttons - 1));
    // Starts 1 past the middle and is 1 narrower than the left button, which leaves the vertical
    // line uncovered.
    rightButton->setFrame(kit::Rect(width / 2 + 1, height - buttons + 1, width / 2 - 1, buttons - 1));
}

// Fills the three labels, which have no text until this has run. location and length mark the
// stretch of hintText to draw in red, and a length of 0 leaves it plain.
void AdminExceptionHintView::initTitles(const std::string& title, const std::string& hintText,
                                        const std::string& confirmText, std::size_t location,
                                        std::size_t length) {
    titleLabel->setText(title);
    kit::TextAttributes grey;
    grey.foregroundColor = Custom::colorWithHexString(kit::Value("#999999"));
    confirmLabel->setAttributedText(kit::AttributedString(confirmText, grey));
    kit::AttributedString hint(hintText, kit::TextAttributes());
    // A run outside the text colours nothing.
    if (length > 0 && location < hint.length()) {
        kit::TextAttributes red;
        red.foregroundColor = kit::Color::redColor();
        hint.addAttributes(red, kit::Range(location, length));
    }
    hintLabel->setAttributedText(hint);
}

void AdminExceptionHintController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    initHintViewSize();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.6));
}

// Makes the card on first use and returns the same one afterwards. The texts can therefore be set
// before the controller's view has loaded; initHintViewSize then places the card that already
// carries them.
const std::shared_ptr<AdminExceptionHintView>& AdminExceptionHintController::hintView() {
    if (!hintView_) {
        hintView_ = AdminExceptionHintView::adminExceptionHintView();
        // The owner is told first; then the card closes.
        hintView_->confirmBtnClicked =
            kit::weakly(sharedAs<AdminExceptionHintController>(), [](AdminExceptionHintController& me) {
                // An unset owner callback is skipped, but the card closes all the same.
                if (me.ExceptionHintConfirmButtonClicked) {
                    me.ExceptionHintConfirmButtonClicked();
                }
                me.dismissViewController(false);
            });
        hintView_->cancelBtnClicked =
            kit::weakly(sharedAs<AdminExceptionHintController>(), [](AdminExceptionHintController& me) {
                if (me.ExceptionHintCancelButtonClicked) {
                    me.ExceptionHintCancelButtonClicked();
                }
                me.dismissViewController(false);
            });
        // Escape is the card's 取消.
        kit::markOverlay(*hintView_, std::static_pointer_cast<kit::View>(hintView_->leftButton));
    }
    return hintView_;
}

void AdminExceptionHintController::initHintViewSize() {
    // The top edge follows the screen's width.
    const double width = kit::Screen::main().bounds().width();
    const auto& card = hintView();
    card->setFrame(kit::Rect((width - AdminExceptionHintView::kWidth) * 0.5,
                             width - AdminExceptionHintView::kHeight, AdminExceptionHintView::kWidth,
                             AdminExceptionHintView::kHeight));
    card->layer.cornerRadius = 6;
    card->setClipsToBounds(true);
    view()->addSubview(card);
}

void AdminExceptionHintController::initHintViewWithSingleStudent() {
    // Counted in characters from 0, 确定给该学生记 takes 0 to 6, so the digit 1 is at 7 and a run of one
    // colours just that digit. Rewording the text before it means counting again.
    hintView()->initTitles(kTitle, "确定给该学生记1次志愿者积累？", kNote, 7, 1);
}

void AdminExceptionHintController::initHintViewWithMutipleStudents() {
    // 这些 is one character longer than 该, which moves the digit from 7 to 8.
    hintView()->initTitles(kTitle, "确定给这些学生记1次志愿者积累？", kNote, 8, 1);
}

// ---- The bottom bar by button set --------------------------------------------------------------

std::shared_ptr<ActivityManagersBaseBottomView>
ActivityManagersBaseBottomView::activityManagersBaseBottomView() {
    return kit::Layouts::loadFirst<ActivityManagersBaseBottomView>("ActivityManagersBaseBottomView");
}

void ActivityManagersBaseBottomView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    bottomView = kit::create<kit::View>();
    addSubview(bottomView);
    // Takes a pointer to the callback member rather than the callback itself, so each tap reads
    // whatever the owner has assigned by then.
    auto make = [&](std::function<void()> ActivityManagersBaseBottomView::*report) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<ActivityManagersBaseBottomView>(),
                                      [report](ActivityManagersBaseBottomView& me, kit::Control&) {
                                          if (me.*report) {
                                              (me.*report)();
                                          }
                                      }));
        bottomView->addSubview(button);
        return button;
    };
    leftButton = make(&ActivityManagersBaseBottomView::baseBottomLeftButtonClicked);
    rightButton = make(&ActivityManagersBaseBottomView::baseBottomRightButtonClicked);
    // Added after the left and right buttons and as wide as the bar, so while visible it lies over
    // both and takes their touches. initBottomView has to run to hide the buttons that the chosen
    // set leaves out.
    bigButton = make(&ActivityManagersBaseBottomView::baseBottomBigButtonClicked);
    spaceView = kit::create<kit::View>();
    spaceView->setBackgroundColor(Custom::colorWithHexString(kit::Value("#F2F2F2")));
    bottomView->addSubview(spaceView);
}

void ActivityManagersBaseBottomView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    bottomView->setFrame(kit::Rect(0, 0, width, height));
    leftButton->setFrame(kit::Rect(0, 0, width / 2, height));
    rightButton->setFrame(kit::Rect(width / 2, 0, width / 2, height));
    bigButton->setFrame(kit::Rect(0, 0, width, height));
    // Keeps 10 free above and below: a bar 49 high gives a line of 29. The max stops the height
    // from going negative when the bar is lower than 20.
    spaceView->setFrame(kit::Rect(width / 2, 10, 1, std::max(0.0, height - 20)));
}

void ActivityManagersBaseBottomView::initBottomView() {
    struct Look {
        const char* title;
        const char* colour;
        const char* image;
    };
    // An empty entry means that button is hidden. A set has either left and right or big alone,
    // because big covers the whole bar.
    struct Set {
        std::optional<Look> left;
        std::optional<Look> right;
        std::optional<Look> big;
    };
    // The order of the rows is the meaning of managerType: 0 refuses or passes, 1 cancels or
    // messages, 2 only messages, 3 messages or goes to the exception review. Moving a row changes
    // the bar for callers that use its number.
    static const Set sets[] = {
        {Look{"拒绝", "#FD5056", "jujue_2x_.png"}, Look{"通过", "#32CB97", "tongguo_2x_"}, std::nullopt},
        {Look{"取消资格", "#FD5056", "quxiao_2x_.png"}, Look{"发送消息", "#32CB97", "xiaoxi_2x_.png"},
         std::nullopt},
        {std::nullopt, std::nullopt, Look{"发送消息", "#32CB97", "xiaoxi_2x_.png"}},
        {Look{"发送消息", "#32CB97", "xiaoxi_2x_.png"}, Look{"异常审核", "#FD5056", "yichang_2x_.png"},
         std::nullopt},
    };
    // managerType indexes the table, so it has to be set before this call and lie within 0 to 3.
    // Another value returns before a button is touched, leaving the bar as it was.
    if (managerType < 0 || managerType > 3) {
        return;
    }
    const Set& set = sets[managerType];
    auto apply = [](const std::shared_ptr<kit::Button>& button, const std::optional<Look>& look) {
        // Set in both directions, so the bar can go from one set to another by changing
        // managerType and calling initBottomView again. A button being hidden keeps its old title
        // and picture, which are rewritten when a later set shows it.
        button->setHidden(!look);
        if (!look) {
            return;
        }
        button->setTitle(std::string(look->title));
        button->setTitleColor(Custom::colorWithHexString(kit::Value(look->colour)));
        button->setImage(kit::Image::named(look->image));
        button->titleLabel()->setFont(kit::Font::systemFont(20));
    };
    apply(leftButton, set.left);
    apply(rightButton, set.right);
    apply(bigButton, set.big);
    bottomView->setBackgroundColor(kit::Color::redColor());
}

// Each block creates a new view when its layout is loaded, so two cards or two bars share no
// state. The names have to equal those passed to loadFirst in the factories, letter for letter.
void registerManagerPanelLayouts() {
    kit::Layouts::registerLayout("AdminExceptionHintView", [](const std::shared_ptr<kit::Object>&) {
        return kit::Layouts::Objects{kit::create<AdminExceptionHintView>()};
    });
    kit::Layouts::registerLayout("ActivityManagersBaseBottomView", [](const std::shared_ptr<kit::Object>&) {
        return kit::Layouts::Objects{kit::create<ActivityManagersBaseBottomView>()};
    });
}

} // namespace pellak
