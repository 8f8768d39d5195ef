/*
 * Runs the organiser's activity list: sponsor tabs, a time filter, paging, and the ways from a row
 * to its page, the scanner or the management hub. A tab or filter changes the one PagedList and
 * starts a load; pageApplied puts the reply into model, from which the table's data source fills
 * the cells. Cells hold their delegate weakly and pass taps back to the controller, which decides
 * what opens. The hint and the month picker are separate overlay screens, and the picker returns
 * its range through choseDate. The table has to exist before the first tab is chosen.
 */
#include "activity/AdminActivityController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "activity/ActivityManagerController.h"
#include "activity/AdminActivityRecords.h"
#include "activity/AdminActivityScanController.h"
#include "activity/ListScreenView.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/Object+HttpWithSession.h"
#include "web/GoWebTool.h"
#include "web/WebAddress.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/RightView.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace pellak {

namespace {

kit::Color adminHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A key that was never stored reads as an empty text, so callers have no missing case to handle.
std::string adminStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

// One query value, escaped on its own.
std::string adminQueryValue(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because std::isalnum is undefined for negative values, and
    // because c >> 4 below must be an index from 0 to 15.
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Each byte becomes a percent sign and two hex digits, high half first: a space (0x20)
            // gives %20 and an ampersand (0x26) gives %26. A Chinese character of three UTF-8
            // bytes gives three such groups.
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::shared_ptr<kit::Label> adminMakeLabel(double size, const char* color) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(adminHex(color));
    return label;
}

} // namespace

// Joins the parameters by hand and escapes each value on its own, so an ampersand inside a stored
// value cannot begin a new parameter. A value that is not stored still leaves its name in the
// address, with nothing after the equals sign.
std::string activityPageAddress(const std::string& activityId) {
    const std::string base = kit::Settings::shared().text("WebServer");
    std::string address = base + "/activity/activedetail.html?" +
                          "userId=" + adminQueryValue(adminStored("userIdNumber")) +
                          "&schoolId=" + adminQueryValue(adminStored("userSchoolId"));
    // The session token goes to the operator's own pages only.
    const kit::Value session = HttpWithSession::cookieSession();
    // The isText test also guards the next line, which dereferences the token's text.
    if (WebAddress::isOperatorAddress(base) && session["token"].isText()) {
        address += "&verify=" + adminQueryValue(*session["token"].text());
    }
    return address + "&activityId=" + adminQueryValue(activityId) +
           "&from=IOS&version=" + adminQueryValue(adminStored("appVersion"));
}

// The address is built at each opening, so a changed session or stored user id takes effect the
// next time a page is opened.
void openActivityPage(const std::shared_ptr<kit::ViewController>& from, const std::string& activityId) {
    WebOpening opening;
    opening.kind = WebOpening::Kind::ServerPage;
    opening.url = activityPageAddress(activityId);
    opening.isStaus = true;
    opening.isShowMyTitle = false;
    opening.isShowNav = false;
    GoWebTool::open(from, opening);
}

// ---- Row ---------------------------------------------------------------------------------------

AdminActivityCell::AdminActivityCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Makes every subview once. setModel and layoutSubviews rely on all of them being there and only
// change their contents and frames.
void AdminActivityCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(adminHex("#E7E7E7"));
    auto card = contentView();
    topLine = kit::create<kit::View>();
    topLine->setBackgroundColor(adminHex("#E7E7E7"));
    card->addSubview(topLine);
    bottomLine = kit::create<kit::View>();
    bottomLine->setBackgroundColor(adminHex("#F2F2F2"));
    card->addSubview(bottomLine);
    leftImage = kit::create<kit::ImageView>();
    leftImage->setClipsToBounds(true);
    card->addSubview(leftImage);
    leftCornerImage = kit::create<kit::ImageView>();
    leftCornerImage->setImage(kit::Image::named("ic_recommend"));
    card->addSubview(leftCornerImage);
    describeLabel = adminMakeLabel(15, "#333333");
    card->addSubview(describeLabel);
    // The order made here is kept in tags_, and setModel and layoutSubviews both go by it. The
    // named labels below point to the same five objects, so adding or removing a colour means
    // changing those indexes and the list of names in setModel too.
    for (const char* colour : {"#6DF2EF", "#FD9379", "#F7C645", "#49D5A2", "#49D5A2"}) {
        auto tag = adminMakeLabel(10, "#FFFFFF");
        tag->setBackgroundColor(adminHex(colour));
        tag->setTextAlignment(kit::TextAlignment::Center);
        tag->layer.cornerRadius = 4;
        tag->setClipsToBounds(true);
        card->addSubview(tag);
        tags_.push_back(tag);
    }
    activityTypeLabel = tags_[0];
    activityOriginzerLabel = tags_[1];
    activityOnlineNameLabel = tags_[2];
    activityVoteNameLabel = tags_[3];
    activityVolunterNameLabel = tags_[4];
    activityTime = adminMakeLabel(12, "#999999");
    activityAddrLabel = adminMakeLabel(12, "#999999");
    activityWatchNumLabel = adminMakeLabel(12, "#999999");
    activityCommentLabel = adminMakeLabel(12, "#999999");
    for (const auto& label : {activityTime, activityAddrLabel, activityWatchNumLabel, activityCommentLabel}) {
        card->addSubview(label);
    }
    // The time takes the row's whole width above the scan button, shrinking a little on a
    // narrow phone rather than lose its end.
    activityTime->setAdjustsFontSizeToFitWidth(true);
    activityTime->setMinimumScaleFactor(0.8);
    bottomBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    bottomBtn->setTitle(std::string("活动管理"));
    bottomBtn->setTitleColor(adminHex("#32CB97"));
    bottomBtn->titleLabel()->setFont(kit::Font::systemFont(14));
    bottomBtn->setBackgroundColor(kit::Color::whiteColor());
    card->addSubview(bottomBtn);
    scanButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    scanButton->titleLabel()->setFont(kit::Font::systemFont(13));
    scanButton->layer.cornerRadius = 4;
    scanButton->setClipsToBounds(true);
    card->addSubview(scanButton);
    activityTimeleftLabel = adminMakeLabel(10, "#999999");
    activityTimeleftLabel->setTextAlignment(kit::TextAlignment::Right);
    card->addSubview(activityTimeleftLabel);
    // The cell owns its buttons, so a handler holding the cell strongly would form a cycle and
    // keep both alive.
    bottomBtn->addTarget(kit::ControlEventTouchUpInside,
                         kit::weakly(sharedAs<AdminActivityCell>(),
                                     [](AdminActivityCell& me, kit::Control&) { me.bottomBtnClicked(); }));
    scanButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<AdminActivityCell>(),
                                      [](AdminActivityCell& me, kit::Control&) { me.scanBtnClicked(); }));
}

// The delegate is held weakly: once the list is gone, a tap does nothing.
void AdminActivityCell::bottomBtnClicked() {
    if (auto list = delegate.lock()) {
        list->CellButtonClick(*this);
    }
}

// What the tap does depends on the scanType that setModel left: 1 opens the scanner, 2 opens the
// management hub, and any other value is ignored.
void AdminActivityCell::scanBtnClicked() {
    auto list = delegate.lock();
    if (!list) {
        return;
    }
    if (scanType == 1) {
        list->scanButtonClick(*this);
    } else if (scanType == 2) {
        list->scanButtonJumpToActManager(*this);
    }
}

void AdminActivityCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double textX = 130;
    // The 90 points left free on the right hold the scan button. At a width of 360 the texts get
    // 140 points and end at 270, 10 before the button at 280; max keeps a very narrow row from
    // giving a negative width.
    const double textWidth = std::max(0.0, width - textX - 90);
    leftImage->setFrame(kit::Rect(10, 16, 110, 110));
    leftCornerImage->setFrame(kit::Rect(10, 16, 30, 30));
    describeLabel->setFrame(kit::Rect(textX, 14, width - textX - 10, 20));
    double x = textX;
    for (const auto& tag : tags_) {
        // A hidden tag takes no room, so the tags after it move left and leave no gap.
        if (tag->isHidden()) {
            continue;
        }
        // size() counts bytes, and a common Chinese character takes three in UTF-8, so each one
        // gets 10 points on top of 14 for padding. A tag of two characters has 6 bytes and is 34
        // points wide, and the next tag starts 38 points further on.
        const double tagWidth = 14 + 10.0 * static_cast<double>(tag->text().value_or("").size()) / 3.0;
        tag->setFrame(kit::Rect(x, 40, tagWidth, 16));
        x += tagWidth + 4;
    }
    activityTime->setFrame(kit::Rect(textX, 62, width - textX - 10, 15));
    activityAddrLabel->setFrame(kit::Rect(textX, 82, textWidth, 15));
    // The view count takes the room its text needs (three-digit counts do not fit half the line
    // of a narrow screen); the comment count follows it.
    const double watchWidth = std::min(std::max(0.0, textWidth - 28),
                                       std::ceil(activityWatchNumLabel->intrinsicContentSize().width));
    // Rounding the text's width up keeps a fraction of a point from cutting it short, and the cap
    // leaves room for the comment count. With a textWidth of 140 the view count stops at 112
    // points, and the comment count keeps 140 - 112 - 8 = 20.
    activityWatchNumLabel->setFrame(kit::Rect(textX, 102, watchWidth, 15));
    activityCommentLabel->setFrame(
        kit::Rect(textX + watchWidth + 8, 102, std::max(0.0, textWidth - watchWidth - 8), 15));
    scanButton->setFrame(kit::Rect(width - 80, 80, 70, 30));
    // Under the scan button, ending where it ends: "活动还剩1440分钟开始" needs 120 points, below the
    // view and comment counts.
    activityTimeleftLabel->setFrame(kit::Rect(width - 130, 120, 120, 14));
    bottomBtn->setFrame(kit::Rect(0, 146, width, 52));
    topLine->setFrame(kit::Rect(0, 0, width, 6));
    bottomLine->setFrame(kit::Rect(0, 145, width, 1));
}

void AdminActivityCell::showCount(const std::string& before, const std::string& count,
                                  const std::string& after) {
    // The number stands out in red; the words around it keep the label's grey.
    kit::TextAttributes plain;
    plain.foregroundColor = adminHex("#999999");
    // Grey covers the whole text first, then red replaces it over the number alone, so the order
    // of the two steps matters.
    kit::AttributedString text(before + count + after, plain);
    kit::TextAttributes red;
    red.foregroundColor = kit::Color::redColor();
    // The range counts UTF-16 units, not the bytes of the std::string. For "活动还剩" followed by "30"
    // it starts at 4 and has length 2, while a byte count would start at 12.
    text.addAttributes(red, kit::Range(kit::text::length16(before), kit::text::length16(count)));
    activityTimeleftLabel->setAttributedText(text);
}

// Fills the cell from a record, and runs again whenever a reused cell takes on another row. Texts,
// tags and the corner mark are written each time, whatever the record holds, so nothing of those
// remains from the row before.
void AdminActivityCell::setModel(std::shared_ptr<Acitivities> record) {
    model_ = std::move(record);
    // A row without a record, body or sign-in state shows empty texts and leaves the scan button.
    static const Acitivities noRow;
    static const ActivityInfo noBody;
    static const zt noState;
    // A null at any of the three levels falls back to an empty record, so the code below reads
    // without further checks. The fallbacks are static, which keeps these references valid and
    // avoids building them for each row.
    const Acitivities& row = model_ ? *model_ : noRow;
    const ActivityInfo& body = row.activity_info ? *row.activity_info : noBody;
    const zt& state = body.zt ? *body.zt : noState;
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    // Only a text the reply sent empty counts as empty; a missing one shows as nothing.
    const auto sentEmpty = [](const std::optional<std::string>& value) { return value && value->empty(); };
    WebCache::setImageWithURL(leftImage, text(body.list_image), kit::Image::named("ic_default_quadrate.png"));
    describeLabel->setText(text(body.title));
    describeLabel->setHidden(sentEmpty(body.title));
    // These must stay in the order of tags_, as the loop pairs the two by index.
    const std::optional<std::string>* names[] = {&row.type_name, &row.sponsor_name, &row.online_name,
                                                 &row.vote_name, &row.evaluate_name};
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        tags_[i]->setText(text(*names[i]));
        tags_[i]->setHidden(sentEmpty(*names[i]));
    }
    // Comparing the optional with "1" is false when the value is missing, so the mark shows only
    // for a recommended activity, and only in the list of all sponsors.
    leftCornerImage->setHidden(!(body.recommend == "1" && isAllBtnClicked));
    activityTime->setText(text(body.start_time) + "至" + text(body.end_time));
    activityAddrLabel->setText(sentEmpty(body.place) ? std::string("无") : text(body.place));
    activityWatchNumLabel->setText(text(body.people_count) + "人浏览");
    activityCommentLabel->setText(text(body.comment_count));
    const std::string sum = text(state.sum);
    // The four sign-in states set the whole button; any other state leaves it as it was.
    const bool signing = state.type == 1 && (state.isbegin == 0 || state.isbegin == 1);
    // A reused cell may come from an ended activity with its button disabled and grey, so the
    // states with a working button first put back its enabled state and colours.
    if (signing || (state.type == 2 && state.isbegin == 1)) {
        scanButton->setEnabled(true);
        scanButton->setBackgroundColor(adminHex("#F7C645"));
        scanButton->setTitleColor(adminHex("FFFFFF"));
    }
    if (signing) {
        scanType = 1;
        scanButton->setTitle(std::string("扫一扫"));
        // Before the start, sum is shown as the minutes left: "30" gives "活动还剩30分钟开始". A sum that
        // reads as -1 hides the line.
        if (state.isbegin == 0) {
            showCount("活动还剩", sum, "分钟开始");
            activityTimeleftLabel->setHidden(kit::Value(sum).integerValue() == -1);
        } else {
            // Once sign-in has begun, the same sum is shown as the number of people signed in. It
            // is compared as text, so exactly "0" hides the line.
            showCount("已签到:", sum, "人");
            activityTimeleftLabel->setHidden(sum == "0");
        }
        // Comes after both sign-in cases on purpose: for this type it overrides the enabled button
        // and the visible count they have just set.
        if (body.activitymethodtype == 2) {
            scanButton->setEnabled(false);
            // The title and colour are set for the disabled state alone, so the normal ones stay
            // separate and show again when a later record enables the button.
            scanButton->setTitle(std::string("普通活动"), kit::ControlStateDisabled);
            scanButton->setTitleColor(adminHex("FFFFFF"), kit::ControlStateDisabled);
            scanButton->setBackgroundColor(adminHex("#F7C645"));
            activityTimeleftLabel->setHidden(true);
        }
    } else if (state.type == 2 && state.isbegin == 1) {
        scanType = 2;
        scanButton->setTitle(std::string("已完成签到"));
        activityTimeleftLabel->setHidden(true);
    } else if (state.type == -1) {
        scanButton->setEnabled(false);
        scanButton->setTitle(std::string("活动结束"), kit::ControlStateDisabled);
        scanButton->setTitleColor(kit::Color::blackColor(), kit::ControlStateDisabled);
        scanButton->setBackgroundColor(adminHex("#DFDFDF"));
        activityTimeleftLabel->setHidden(true);
    }
    // Tag widths, hidden tags and the view count's width all follow from the texts just set, so
    // the frames have to be worked out again.
    setNeedsLayout();
}

// ---- Hint overlay ------------------------------------------------------------------------------

const std::shared_ptr<ActivityHintView>& AdminActivityHintController::hintView() {
    // Built on first use, so showHint can fill in the message before the screen is presented.
    // hintView_ is set before view() is called: should that call load the view and viewDidLoad
    // come back here, no second hint is made.
    if (!hintView_) {
        hintView_ = ActivityHintView::activityHintView();
        hintView_->confirmed = kit::weakly(sharedAs<AdminActivityHintController>(),
                                           &AdminActivityHintController::confirmBtnClick);
        view()->addSubview(hintView_);
    }
    return hintView_;
}

void AdminActivityHintController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.6));
    // Called for its effect: the hint is created here if nobody has asked for it yet.
    hintView();
    // A touch anywhere else, the message included, closes the hint too, and so does Escape.
    view()->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<AdminActivityHintController>(),
                    [](AdminActivityHintController& me, kit::GestureRecognizer&) { me.confirmBtnClick(); })));
    kit::markOverlay(*view(), kit::weakly(sharedAs<AdminActivityHintController>(),
                                          &AdminActivityHintController::confirmBtnClick));
}

void AdminActivityHintController::confirmBtnClick() {
    dismissViewController(false);
}

// ---- Month-range picker ------------------------------------------------------------------------

std::shared_ptr<AdminActivityPickDateView> AdminActivityPickDateView::adminActivityPickDateView() {
    return kit::create<AdminActivityPickDateView>();
}

void AdminActivityPickDateView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    layer.cornerRadius = 6;
    // The pickers must exist before initDataSource, which reloads them and selects their rows.
    initUI();
    initDataSource();
}

void AdminActivityPickDateView::initUI() {
    auto self = sharedAs<AdminActivityPickDateView>();
    for (int i = 0; i < 2; ++i) {
        auto picker = kit::create<kit::PickerView>(kit::Rect(5 + 155.0 * i, 10, 150, 170));
        // The tag tells the two pickers apart in didSelectRow: 110 on the left sets the start, 112
        // on the right sets the end.
        picker->tag = i == 0 ? 110 : 112;
        picker->dataSource = std::static_pointer_cast<kit::PickerViewDataSource>(self);
        picker->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(self);
        addSubview(picker);
        (i == 0 ? leftDatePicker : rightDatePicker) = picker;
    }
    cancelBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(20, 190, 130, 36));
    cancelBtn->setTitle(std::string("取消"));
    cancelBtn->setTitleColor(adminHex("#32CB97"));
    cancelBtn->layer.borderWidth = 1;
    cancelBtn->layer.borderColor = adminHex("#32CB97");
    confirmBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(165, 190, 130, 36));
    confirmBtn->setTitle(std::string("确定"));
    confirmBtn->setTitleColor(adminHex("#FFFFFF"));
    confirmBtn->setBackgroundColor(adminHex("#32CB97"));
    for (const auto& button : {cancelBtn, confirmBtn}) {
        button->layer.cornerRadius = 2;
        button->setClipsToBounds(true);
        addSubview(button);
    }
    cancelBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](AdminActivityPickDateView& me, kit::Control&) { me.cancelButtonClicked(); }));
    confirmBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](AdminActivityPickDateView& me, kit::Control&) { me.confirmButtonClicked(); }));
    // Escape takes 取消.
    kit::markOverlay(*this, cancelBtn);
}

void AdminActivityPickDateView::initDataSource() {
    const std::time_t now = static_cast<std::time_t>(kit::Date::now().timeIntervalSince1970());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0. In June 2024 they are 124 and 5, which gives the
    // year 2024, its row 2024 - 2010 = 14, and month row 5, showing "06".
    const int year = local.tm_year + 1900;
    yearArray.clear();
    monthArray.clear();
    // The years run from 2010 to next year. The row selected below is the year minus 2010, so the
    // two must change together.
    for (int y = 2010; y <= year + 1; ++y) {
        yearArray.push_back(std::to_string(y));
    }
    for (int m = 1; m <= 12; ++m) {
        // The leading zero gives every month two digits, which the comparison of the dates as text
        // depends on.
        monthArray.push_back((m < 10 ? "0" : "") + std::to_string(m));
    }
    // The stored choice and the rows shown start out the same, so confirming without touching the
    // pickers gives the current month for both ends.
    selectedStartYear = selectedEndYear = std::to_string(year);
    selectedStartMonth = selectedEndMonth = monthArray[static_cast<std::size_t>(local.tm_mon)];
    for (const auto& picker : {leftDatePicker, rightDatePicker}) {
        picker->reloadAllComponents();
        picker->selectRow(year - 2010, 0);
        picker->selectRow(local.tm_mon, 1);
    }
}

int AdminActivityPickDateView::numberOfRowsInComponent(kit::PickerView&, int component) {
    // Both pickers share these lists: component 0 is the year, the other one the month.
    return static_cast<int>(component == 0 ? yearArray.size() : monthArray.size());
}

std::optional<std::string> AdminActivityPickDateView::titleForRow(kit::PickerView&, int row, int component) {
    const auto& items = component == 0 ? yearArray : monthArray;
    // A row outside the list gives no title, and didSelectRow uses the same result as its own
    // range check.
    if (row < 0 || static_cast<std::size_t>(row) >= items.size()) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(row)];
}

void AdminActivityPickDateView::didSelectRow(kit::PickerView& picker, int row, int component) {
    // Going through titleForRow means the stored text is the very one the picker shows.
    const auto title = titleForRow(picker, row, component);
    if (!title) {
        return;
    }
    const bool start = picker.tag == 110;
    if (component == 0) {
        (start ? selectedStartYear : selectedEndYear) = *title;
    } else {
        (start ? selectedStartMonth : selectedEndMonth) = *title;
    }
}

// Only months are chosen, so both dates get the 10th as their day: March to June 2024 becomes
// "2024-03-10" and "2024-06-10". The panel does not judge the order of the two; its controller
// does that.
void AdminActivityPickDateView::confirmButtonClicked() {
    startTime = selectedStartYear + "-" + selectedStartMonth + "-10";
    endTime = selectedEndYear + "-" + selectedEndMonth + "-10";
    if (auto owner = delegate.lock()) {
        owner->confirmBtnClicked(*this);
    }
}

void AdminActivityPickDateView::cancelButtonClicked() {
    if (auto owner = delegate.lock()) {
        owner->cancelBtnClicked();
    }
}

const std::shared_ptr<AdminActivityPickDateView>& AdminActivityPickDateController::pickerView() {
    // Made on first use, like the hint; the member is set before view() is called, so a call
    // coming back here finds it and builds no second panel.
    if (!pickerView_) {
        pickerView_ = AdminActivityPickDateView::adminActivityPickDateView();
        view()->addSubview(pickerView_);
    }
    return pickerView_;
}

void AdminActivityPickDateController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.6));
    initPickView();
}

void AdminActivityPickDateController::initPickView() {
    // At a width of 375 the panel stands at x = (375 - 315) / 2 = 30 and y = 375 - 119 = 256.
    const double width = kit::Screen::main().bounds().width();
    // Placed by the screen's width, as the panel has always been.
    pickerView()->setFrame(kit::Rect((width - 315) / 2, width - 119, 315, 240));
    pickerView()->delegate =
        std::static_pointer_cast<AdminActivityPickDateDelegate>(sharedAs<AdminActivityPickDateController>());
}

// A refused range leaves the picker open with its months as chosen, so they can be corrected. An
// accepted one goes to the delegate before the picker closes.
void AdminActivityPickDateController::confirmBtnClicked(AdminActivityPickDateView& panel) {
    // Same widths: the texts compare as the dates do; equal months are a range.
    if (panel.startTime > panel.endTime) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kRefused));
        return;
    }
    if (auto owner = delegate.lock()) {
        owner->choseDate(panel.startTime, panel.endTime);
    }
    dismissViewController(false);
}

void AdminActivityPickDateController::cancelBtnClicked() {
    dismissViewController(false);
}

// ---- The list ----------------------------------------------------------------------------------

void AdminActivityController::makeList() {
    // The spec is made for the school and tab of this moment; chooseTab replaces it on every later
    // change, while the engine itself stays.
    list_ = kit::create<PagedList>(organiserListSpec(adminStored("userSchoolId"), activityType));
    // The table is fetched through a function when it is wanted. The cast in it relies on the
    // screen passed in being this controller.
    list_->view = listScreenView(
        sharedAs<BSViewController>(),
        [](BSViewController& screen) { return static_cast<AdminActivityController&>(screen).tableView; },
        ListScreenLook{std::string(kEmpty), true, true});
    // The request's parameters are only copied here, not changed.
    list_->decorate = kit::weakly(
        sharedAs<AdminActivityController>(),
        [](AdminActivityController& me, kit::Dictionary& params, bool) { me.savedParams = params; });
    list_->replyApplied = kit::weakly(sharedAs<AdminActivityController>(),
                                      [](AdminActivityController& me, const kit::Value& reply, bool first) {
                                          me.pageApplied(reply, first);
                                      });
}

// Takes over one page of the reply. A first page replaces the model, a later one adds to it, and
// page follows the engine's count so that the next call can tell whether the engine has moved on.
void AdminActivityController::pageApplied(const kit::Value& reply, bool first) {
    auto received = AdminActivitiesInfoModel::fromDictionary(reply["data"]);
    if (first) {
        // When the reply yields no record, an empty model takes the old one's place, so rows of
        // the previous tab or filter do not remain.
        model = received ? received : AdminActivitiesInfoModel::create();
        page = list_->nextPage();
        return;
    }
    // The engine moves its page on only when the page continues the list; a page past the end
    // adds nothing.
    if (list_->nextPage() != page) {
        // With page at 2, a nextPage of 3 means this reply continues the list and its rows go on
        // the end; if nextPage is still 2, this block is skipped and the rows are dropped.
        if (!model) {
            model = AdminActivitiesInfoModel::create();
        }
        if (received) {
            model->activities.insert(model->activities.end(), received->activities.begin(),
                                     received->activities.end());
        }
        page = list_->nextPage();
    }
}

void AdminActivityController::initPullingTableView() {
    const auto bounds = kit::Screen::main().bounds();
    // The top 64 points are left to the bar, and the height is cut by as much so that the table
    // ends at the screen's edge: on a screen 667 high it is 603 tall.
    tableView = kit::create<kit::RefreshTableView>(kit::Rect(0, 64, bounds.width(), bounds.height() - 64),
                                                   kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(adminHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<AdminActivityController>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(tableView);
}

void AdminActivityController::initNaviBar() {
    const auto self = sharedAs<AdminActivityController>();
    // timeMenuChose picks tab 0 of the bar to show everything, so "全部" has to stay first.
    const std::pair<const char*, SponsorTab> tabs[] = {{"全部", SponsorTab::All},
                                                       {"学校", SponsorTab::School},
                                                       {"社团", SponsorTab::Community},
                                                       {"平台", SponsorTab::Platform}};
    ActivityBarSpec bar;
    bar.back = kit::weakly(self, &AdminActivityController::backBtnClicked);
    for (const auto& [title, tab] : tabs) {
        // tab is a structured binding, which a lambda could not capture by name before C++20; tab
        // = tab gives each handler its own copy of the value.
        bar.tabs.push_back(
            {title, kit::weakly(self, [tab = tab](AdminActivityController& me) { me.chooseTab(tab); })});
    }
    bar.button = ActivityBarEntry{"筛选", kit::weakly(self, &AdminActivityController::optionBtnClicked)};
    bar.lineWidth = 30;
    naviBar = ActivityTabBar::make(std::move(bar), kit::Screen::main().bounds().width());
    view()->addSubview(naviBar);
}

void AdminActivityController::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    // The table comes first, because chooseTab below uses it, and the bar is added after it and so
    // lies on top.
    initPullingTableView();
    initNaviBar();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
    view()->setBackgroundColor(adminHex("#E7E7E7"));
    chooseTab(SponsorTab::All);
    // The centre gets the observer as a weak pointer, and the handler is bound weakly too, so the
    // registration does not keep this screen alive.
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(sharedAs<AdminActivityController>()),
        AdminActivityScanController::kRefreshNotify, nullptr,
        kit::weakly(sharedAs<AdminActivityController>(),
                    [](AdminActivityController& me, const kit::Notification&) { me.needRefreshData(); }));
}

// Loads the current tab again from its first page. As this goes through chooseTab, any time filter
// is dropped as well.
void AdminActivityController::needRefreshData() {
    chooseTab(activityType);
}

void AdminActivityController::backBtnClicked() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// Hides the navigation bar on each appearance, not just at load, since a screen pushed over this
// one may have shown it.
void AdminActivityController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

void AdminActivityController::chooseTab(SponsorTab tab) {
    activityType = tab;
    // One engine for every tab: a reply for the tab left behind is dropped by its guard.
    if (!list_) {
        makeList();
    }
    // Set before the load, so the request goes out for the new tab. The school id is read again at
    // the same time.
    list_->mutableSpec() = organiserListSpec(adminStored("userSchoolId"), activityType);
    LoadActivitiesDataWithWaitHUD(true);
    // Both the table and the engine remember that a list has ended. The marks left by the previous
    // tab are cleared so that the new one can load further pages.
    tableView->resetNoMoreData();
    list_->clearEnd();
}

void AdminActivityController::LoadActivitiesDataWithWaitHUD(bool wait) {
    if (!list_) {
        makeList();
    }
    // The filter goes before the load, so changing tabs, pulling down and the refresh notice all
    // bring the unfiltered list. Loads with a filter must therefore call loadFirst directly, as
    // timeMenuChose and choseDate do.
    list_->clearFilter();
    list_->loadFirst(wait);
}

void AdminActivityController::upLoadMore() {
    if (list_) {
        list_->loadMore();
    }
}

void AdminActivityController::refreshData() {
    // A pull shows the tab without its time filter.
    LoadActivitiesDataWithWaitHUD(false);
}

void AdminActivityController::optionBtnClicked() {
    // The end marks are cleared when the menu opens, because the filtered loads that may follow do
    // not clear them.
    tableView->resetNoMoreData();
    list_->clearEnd();
    auto menu = kit::create<OptionView>();
    menu->init(kit::Value(), false);
    // The position in this list is the index timeMenuChose receives, so the order here and the
    // cases there must agree.
    menu->titles = {"全部", "3个月内", "6个月内", "1年内", "自定义筛选"};
    menu->TapActionBlock =
        kit::weakly(sharedAs<AdminActivityController>(),
                    [](AdminActivityController& me, long index) { me.timeMenuChose(index); });
    menu->creatButton();
    menu->show();
}

void AdminActivityController::timeMenuChose(long index) {
    // Without a connection the choice is dropped and the list stays as it is; so is an index
    // outside the five titles.
    if (!isConnectNet(false) || index < 0 || index >= 5) {
        return;
    }
    // "全部" goes through the bar's first tab instead of just removing the filter, so it leaves a
    // chosen sponsor tab too.
    if (index == 0) {
        naviBar->chooseTab(0);
        return;
    }
    if (index == 4) {
        pickStartDateAndEndDate();
        return;
    }
    // The menu's index itself is sent as "hold": "6个月内" is entry 2 and sends 2. Reordering the
    // titles would change what is asked for.
    list_->setFilter(kit::Dictionary{{"hold", kit::Value(static_cast<int>(index))}});
    list_->loadFirst(true);
}

void AdminActivityController::pickStartDateAndEndDate() {
    auto picker = kit::create<AdminActivityPickDateController>();
    // The screen below stays visible through the picker's half-transparent black background.
    picker->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    picker->delegate = std::static_pointer_cast<AdminActivityPickDateControllerDelegate>(
        sharedAs<AdminActivityController>());
    (navigationController() ? std::static_pointer_cast<kit::ViewController>(navigationController())
                            : sharedAs<kit::ViewController>())
        ->presentViewController(picker, false);
}

// Called by the picker with a range whose start is not after its end. "hold" is -1 here, apart
// from the menu's 1 to 3, and the two dates travel beside it.
void AdminActivityController::choseDate(const std::string& start, const std::string& end) {
    list_->setFilter(kit::Dictionary{
        {"hold", kit::Value(-1)}, {"start_time", kit::Value(start)}, {"end_time", kit::Value(end)}});
    list_->loadFirst(true);
}

std::size_t AdminActivityController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // There is no model until the first reply arrives, and the table then has no rows.
    return model ? model->activities.size() : 0;
}

std::optional<double> AdminActivityController::heightForRowAtIndexPath(kit::TableView&,
                                                                       const kit::IndexPath&) {
    return AdminActivityCell::kHeight;
}

std::shared_ptr<kit::TableViewCell>
AdminActivityController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (!model || path.row >= model->activities.size()) {
        return nullptr;
    }
    auto cell = std::dynamic_pointer_cast<AdminActivityCell>(
        table.dequeueReusableCellWithIdentifier(AdminActivityCell::kIdentifier));
    // A new cell is made only when the table has none to reuse; either kind is set up in full
    // below.
    if (!cell) {
        cell = kit::create<AdminActivityCell>();
    }
    cell->delegate = std::static_pointer_cast<AdminActivityCellDelegate>(sharedAs<AdminActivityController>());
    // Has to be set before setModel, which reads it to decide whether the corner mark shows.
    cell->isAllBtnClicked = activityType == SponsorTab::All;
    cell->setModel(model->activities[path.row]);
    return cell;
}

void AdminActivityController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // An entry of the list may itself be null, so the pointer is tested before it is dereferenced.
    if (model && path.row < model->activities.size() && model->activities[path.row]) {
        openActiviyDetailView(*model->activities[path.row]);
    }
}

void AdminActivityController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // Passed to the main queue with a weak binding, so a screen that is gone by the time this runs
    // is not refreshed.
    kit::dispatch::main(kit::weakly(sharedAs<AdminActivityController>(),
                                    [](AdminActivityController& me) { me.refreshData(); }));
}

void AdminActivityController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    kit::dispatch::main(kit::weakly(sharedAs<AdminActivityController>(),
                                    [](AdminActivityController& me) { me.upLoadMore(); }));
}

namespace {

// The body's activity id; the row's own is not the one the pages and tools take.
std::string adminActivityId(const Acitivities& record) {
    return record.activity_info ? record.activity_info->activity_id.value_or("") : std::string();
}

std::int64_t adminMethodType(const Acitivities& record) {
    // A row without a body counts as type 0, which is not one of the types manageActivity turns
    // away.
    return record.activity_info ? record.activity_info->activitymethodtype : 0;
}

} // namespace

void AdminActivityController::openActiviyDetailView(const Acitivities& record) {
    openActivityPage(sharedAs<kit::ViewController>(), adminActivityId(record));
}

void AdminActivityController::showHint(const std::string& message) {
    auto hint = kit::create<AdminActivityHintController>();
    // hintView() creates the hint if need be, so the message is in place before the overlay
    // appears.
    hint->hintView()->hintLabel->setText(message);
    hint->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    (navigationController() ? std::static_pointer_cast<kit::ViewController>(navigationController())
                            : sharedAs<kit::ViewController>())
        ->presentViewController(hint, false);
}

void AdminActivityController::CellButtonClick(AdminActivityCell& cell) {
    if (cell.model()) {
        manageActivity(*cell.model());
    }
}

// The scanner is pushed, not presented, so without a navigation controller the tap does nothing.
// It receives the id from the activity's body before it is shown.
void AdminActivityController::scanButtonClick(AdminActivityCell& cell) {
    auto navigation = navigationController();
    if (!navigation || !cell.model()) {
        return;
    }
    auto scanner = kit::create<AdminActivityScanController>();
    scanner->setTitle(std::string("扫一扫"));
    scanner->activity_id = adminActivityId(*cell.model());
    navigation->pushViewController(scanner, true);
}

void AdminActivityController::scanButtonJumpToActManager(AdminActivityCell& cell) {
    if (cell.model()) {
        openHub(*cell.model());
    }
}

// Two tests stand before the hub, the owner's first: someone else's activity of type 1 shows the
// message about ownership, not the one about its type. A missing user id is compared as an empty
// text.
void AdminActivityController::manageActivity(const Acitivities& record) {
    if (record.user_id.value_or("") != adminStored("userIdNumber")) {
        showHint(kNotOwn);
        return;
    }
    const auto type = adminMethodType(record);
    if (type == 1 || type == 4) {
        showHint(kNoManagement);
        return;
    }
    openHub(record);
}

// Both the manage button and the button of a finished sign-in end here. The id and type are set
// before the push, so the hub already has them when it comes on screen.
void AdminActivityController::openHub(const Acitivities& record) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto hub = kit::create<ActivityManagerController>();
    hub->setTitle(std::string("活动管理"));
    hub->activity_id = adminActivityId(record);
    hub->activitymethodtype = adminMethodType(record);
    navigation->pushViewController(hub, true);
}

} // namespace pellak
