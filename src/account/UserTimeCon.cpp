/*
 * Lists the countdowns held in the local store and drives the form that adds or edits one. The
 * list screen reads its rows with load(), and each row draws itself from a record's stored day
 * count. Adding and editing push the same form, which learns its mode from the callback the list
 * has set on it. On success the form updates the store first and then runs that callback, which
 * makes the list read the store again. Deleting stays in the list screen: the server answers, the
 * store row goes, then the table row.
 */
#include "account/UserTimeCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/SingleRemindVO.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Reminder.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

#include <cstdlib>

namespace pellak {

namespace {

// Shared by the tag's text and the colour handed to setFlat for it, so the two match.
constexpr const char* kCountdownAccent = "32cbbb";
// In seconds, as addingTimeInterval takes it: 3650 days of 86400 seconds. Leap days are not
// counted, so the last date falls a few days short of ten calendar years.
constexpr double kCountdownMaxAhead = 315360000;

// Copies field by field into an existing object instead of swapping pointers, so whoever already
// holds the target sees the new values. The edit form uses it both ways: original to draft on
// opening, draft to original after a successful save. A field left out here would be lost from
// edits.
void copyCountdown(const SingleRemindVO& from, SingleRemindVO& to) {
    to.rid = from.rid;
    to.content = from.content;
    to.time = from.time;
    to.place = from.place;
    to.userId = from.userId;
    to.schoolId = from.schoolId;
    to.day = from.day;
    to.lable = from.lable;
}

// The server's answer to a save names the countdown's id, alone or inside the countdown.
std::optional<std::string> savedCountdownId(const kit::Value& data) {
    // Accepts both shapes of answer: a dictionary holding "id" gives that entry, and anything else
    // is taken as the id itself. Values that are neither text nor number, and empty text, end up
    // as nullopt, so callers can tell that no id came back.
    const kit::Value id = data.isDictionary() ? data["id"] : data;
    if (id.isText() || id.isNumber()) {
        const std::string text = id.stringValue();
        if (!text.empty()) {
            return text;
        }
    }
    return std::nullopt;
}

// Leaves the text, alignment and background to the caller.
std::shared_ptr<kit::Label> countdownLabel(const kit::Rect& frame, double size, const kit::Color& color) {
    auto label = kit::create<kit::Label>(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(color);
    return label;
}

// Goes through the key window so that the caller need not know which field is being edited.
// Without a key window nothing happens.
void endCountdownEditing() {
    if (auto key = kit::Application::shared().keyWindow()) {
        key->endEditing(true);
    }
}

} // namespace

// ---- SingleRemindTimeTool ----------------------------------------------------------------------

std::string SingleRemindTimeTool::intervalSinceNow(const std::string& date) {
    // A text that gives no day count is measured from 1970 instead, which yields a large negative
    // number, so such a countdown shows as long past and not as today.
    auto days = SingleRemindVO::daysFromToday(date);
    if (!days) {
        days = SingleRemindVO::daysFromToday("1970-01-01");
    }
    return std::to_string(days.value_or(0));
}

// ---- UserTimeCell ------------------------------------------------------------------------------

UserTimeCell::UserTimeCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Builds the row's labels once; show() later changes only their contents, visibility and the
// right-hand positions. Positions come from the screen width, not the cell's own. With a width of
// 375 the name is 225 wide, and the day word spans x 340 to 360.
void UserTimeCell::didCreate() {
    kit::TableViewCell::didCreate();
    const double w = kit::Screen::main().bounds().width();
    const kit::Color dark = Custom::colorWithHexString(kit::Value("#333333"));
    const kit::Color grey = Custom::colorWithHexString(kit::Value("#999999"));
    userTimeName = countdownLabel(kit::Rect(15, 10, w - 150, 22), 16, dark);
    userTime = countdownLabel(kit::Rect(15, 34, 90, 18), 13, grey);
    otherlable = countdownLabel(kit::Rect(110, 34, 60, 18), 11,
                                Custom::colorWithHexString(kit::Value(kCountdownAccent)));
    otherlable->setTextAlignment(kit::TextAlignment::Center);
    // This label is the fixed anchor of the right-hand group. show() never moves it and places the
    // number and the word before it relative to its frame, so the x values given below for those
    // two are only starting points.
    dayLabel = countdownLabel(kit::Rect(w - 35, 20, 20, 20), 14, grey);
    dayLabel->setText(std::string("天"));
    shengTimeLabel =
        countdownLabel(kit::Rect(w - 80, 15, 43, 30), 24, Custom::colorWithHexString(kit::Value("#ff686d")));
    shengLabel = countdownLabel(kit::Rect(w - 100, 20, 18, 20), 14, grey);
    for (const auto& label : {userTimeName, userTime, otherlable, dayLabel, shengTimeLabel, shengLabel}) {
        contentView()->addSubview(label);
    }
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

// Cells are reused, so each branch has to set the hidden state of the labels it affects; otherwise
// a row could keep the look of the countdown it showed before.
void UserTimeCell::show(const SingleRemindVO& remind) {
    userTimeName->setText(remind.content);
    userTime->setText(remind.time);
    const kit::Value tag(remind.lable);
    if (Common::judgeValidString(tag)) {
        otherlable->setHidden(false);
        otherlable->setText(remind.lable);
        PellakUitlCommon::setFlat(otherlable, 6, Custom::colorWithHexString(kit::Value(kCountdownAccent)), 1);
    } else {
        otherlable->setHidden(true);
    }
    // The count is read from the record as stored and is not worked out from its date here. A
    // missing day counts as "0", and strtol also gives 0 for text that does not start with a
    // number, so both show as today.
    const long day = std::strtol(remind.day.value_or("0").c_str(), nullptr, 10);
    const auto dayFrame = dayLabel->frame();
    if (day == 0) {
        shengTimeLabel->setText(std::string("今天"));
        shengLabel->setHidden(true);
        dayLabel->setHidden(true);
        // The width has to be settled before the frame is read, because the origin is computed
        // from it. The text ends where the hidden day word would end: with that edge at 360 and a
        // width of 40, x becomes 320.
        PellakUitlCommon::setWidth(shengTimeLabel, 0, false);
        auto frame = shengTimeLabel->frame();
        frame.origin.x = dayFrame.maxX() - frame.width();
        shengTimeLabel->setFrame(frame);
        return;
    }
    // The sign moves into the word and the number is shown without it: 3 reads "剩 3 天" and -2
    // reads "超 2 天".
    shengTimeLabel->setText(std::to_string(day > 0 ? day : -day));
    shengLabel->setText(std::string(day > 0 ? "剩" : "超"));
    shengLabel->setHidden(false);
    dayLabel->setHidden(false);
    PellakUitlCommon::setWidth(shengTimeLabel, 0, false);
    auto frame = shengTimeLabel->frame();
    // The group is laid out from right to left with gaps of 2, so the number must be placed before
    // the word. With the day word at x 340 and a number 30 wide, the number goes to 308 and the
    // 18-wide word to 288.
    frame.origin.x = dayFrame.minX() - 2 - frame.width();
    shengTimeLabel->setFrame(frame);
    auto word = shengLabel->frame();
    word.origin.x = frame.minX() - 2 - word.width();
    shengLabel->setFrame(word);
}

// ---- UserTimeCon -------------------------------------------------------------------------------

void UserTimeCon::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    auto root = kit::create<kit::View>(kit::Screen::main().bounds());
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    tableView = kit::create<kit::TableView>(root->bounds());
    tableView->setDataSource(sharedAs<UserTimeCon>());
    tableView->setDelegate(sharedAs<UserTimeCon>());
    root->addSubview(tableView);
    // Starts hidden so that the message does not appear before the first load() has found out
    // whether there are any countdowns.
    emptyLabel = kit::create<kit::Label>(kit::Rect(20, 120, root->bounds().width() - 40, 40));
    emptyLabel->setFont(kit::Font::systemFont(14));
    emptyLabel->setTextColor(Custom::colorWithHexString(kit::Value("#999999")));
    emptyLabel->setTextAlignment(kit::TextAlignment::Center);
    emptyLabel->setNumberOfLines(0);
    emptyLabel->setText(std::string(kEmptyText));
    emptyLabel->setHidden(true);
    root->addSubview(emptyLabel);
    setView(root);
}

void UserTimeCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    // The buttons and the first load are queued on the main queue, so they come after viewDidLoad
    // has returned. The block and both button actions are bound weakly and do not keep the screen
    // alive.
    kit::dispatch::main(kit::weakly(sharedAs<UserTimeCon>(), [](const std::shared_ptr<UserTimeCon>& self) {
        NavBar::setRightButtonWithImage(self, kit::Image::named("userTime_add"), nullptr,
                                        kit::weakly(self, &UserTimeCon::add));
        NavBar::setLeftButtonWithImage(self, kit::Image::named("common_navbar_back_nor"), nullptr,
                                       std::nullopt, kit::weakly(self, &UserTimeCon::leave));
        self->load();
    }));
}

// Replaces the whole list with what the store holds, then shows either the table or the message.
// The list must be set before reloadData, since the row count and the cells are taken from it.
void UserTimeCon::load() {
    userTimeList = ConfigureServiceTool::selectAllSingleRemindWithOutFilter(ObjectStore::context());
    tableView->setHidden(userTimeList.empty());
    emptyLabel->setHidden(!userTimeList.empty());
    tableView->reloadData();
}

std::shared_ptr<kit::TableViewCell> UserTimeCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                       const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<UserTimeCell>(
        table.dequeueReusableCellWithIdentifier(UserTimeCell::kIdentifier));
    if (!cell) {
        cell = kit::create<UserTimeCell>();
    }
    // A path past the end of the list returns the cell unfilled instead of reading outside the
    // vector.
    if (path.row < userTimeList.size()) {
        cell->show(*userTimeList[path.row]);
    }
    return cell;
}

bool UserTimeCon::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // A countdown without a user id is treated as having an empty one and so can be edited.
    return path.row < userTimeList.size() && userTimeList[path.row]->userId.value_or("") != "-1";
}

// The numbers 0 and 1 given to the buttons are the ones didTriggerRightUtilityButtonWithIndex()
// tells apart, so the two must change together. Each handler uses the path it receives when it
// runs, not the path this method was asked about.
std::optional<std::vector<kit::TableViewRowAction>>
UserTimeCon::editActionsForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    auto button = [self = sharedAs<UserTimeCon>()](std::size_t index, const char* title, const char* colour) {
        kit::TableViewRowAction action;
        action.style = kit::TableViewRowActionStyle::Normal;
        action.title = title;
        action.backgroundColor = Custom::colorWithHexString(kit::Value(colour));
        action.handler = kit::weakly(
            self, [index](UserTimeCon& me, const kit::TableViewRowAction&, const kit::IndexPath& path) {
                me.didTriggerRightUtilityButtonWithIndex(index, path);
            });
        return action;
    };
    return std::vector<kit::TableViewRowAction>{button(0, "编辑", "#f8b551"), button(1, "删除", "#ff686d")};
}

void UserTimeCon::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    // A tap has no action of its own, so the selection is simply cleared again.
    if (!table.isEditing()) {
        table.deselectRowAtIndexPath(path, true);
    }
}

void UserTimeCon::didTriggerRightUtilityButtonWithIndex(std::size_t index, const kit::IndexPath& path) {
    // The path comes from the table and is checked against the current list before it is used as
    // an index.
    if (path.row >= userTimeList.size()) {
        return;
    }
    if (!isLogin()) {
        tableView->hideSwipeActions();
        return;
    }
    // Keeps the record itself and not its row number, because the server's answer arrives later,
    // when the number may no longer fit.
    auto remind = userTimeList[path.row];
    if (index == 0) {
        auto editor = kit::create<UserTimeEditCon>();
        // Both members have to be set before the push: the form's viewDidLoad enters edit mode
        // only when it finds the callback and the countdown together.
        editor->userTimeObject = remind;
        editor->RefreshTabel = kit::weakly(sharedAs<UserTimeCon>(), [](UserTimeCon& self) { self.load(); });
        if (auto navigation = navigationController()) {
            navigation->pushViewController(editor, true);
        }
        tableView->hideSwipeActions();
        return;
    }
    if (index != 1) {
        return;
    }
    MyMBProgressHUD::show(std::string("正在删除"));
    // The store and the list change only in the success handler, so a failed delete leaves the row
    // in place. The first function given to weaklyAfter takes the progress message down, for
    // either outcome.
    PortAPI::deleteSingleRemind(
        *this, remind->rid,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<UserTimeCon>(),
                         [remind](const std::shared_ptr<UserTimeCon>& self) {
                             ConfigureServiceTool::deleteSingleRemindByRid(remind->rid.value_or(""),
                                                                           ObjectStore::context());
                             // The row may have moved while the server answered.
                             auto& list = self->userTimeList;
                             for (std::size_t i = 0; i < list.size(); ++i) {
                                 // Compares pointers, not ids, to find the very record the user
                                 // chose.
                                 if (list[i] == remind) {
                                     // The list must shrink before the table is told, because
                                     // numberOfRowsInSection() reports the list's size and has to
                                     // agree with the removed row.
                                     list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                                     self->tableView->deleteRowsAtIndexPaths(
                                         {kit::IndexPath(0, i)}, kit::TableViewRowAnimation::Left);
                                     break;
                                 }
                             }
                             HUD::showToast(self, std::string("删除成功"));
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<UserTimeCon>(),
                         [](const std::shared_ptr<UserTimeCon>& self, const PortAPI::Failure&) {
                             HUD::showToast(self, std::string("删除失败"));
                         }));
}

void UserTimeCon::add() {
    if (!isLogin()) {
        return;
    }
    auto editor = kit::create<UserTimeEditCon>();
    // Setting only this callback is what puts the form in add mode. The new countdown it receives
    // is ignored, since load() reads it back from the store, where the form has already written
    // it.
    editor->RefreshTabelAdd =
        kit::weakly(sharedAs<UserTimeCon>(),
                    [](UserTimeCon& self, const std::shared_ptr<SingleRemindVO>&) { self.load(); });
    if (auto navigation = navigationController()) {
        navigation->pushViewController(editor, true);
    }
}

void UserTimeCon::leave() {
    // The callback is optional and runs before the pop, so whoever set it is told about possible
    // changes while this screen is still on the stack.
    if (updateAppMainUserTime) {
        updateAppMainUserTime();
    }
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// ---- UserTimeEditCon ---------------------------------------------------------------------------

void UserTimeEditCon::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    auto root = kit::create<kit::View>(kit::Screen::main().bounds());
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    const double w = root->bounds().width();
    const kit::Color dark = Custom::colorWithHexString(kit::Value("#333333"));
    // Each label spans the full width and serves as the white background of its row, with leading
    // spaces as the left margin. The text fields start at x 70 over it, so they have to be added
    // to the root after the labels.
    nameLabel = countdownLabel(kit::Rect(0, 20, w, 44), 15, dark);
    nameLabel->setText(std::string("  名称"));
    nameLabel->setBackgroundColor(kit::Color::whiteColor());
    nameTextField = kit::create<kit::TextField>(kit::Rect(70, 20, w - 80, 44));
    nameTextField->setPlaceholder(std::string("最多10个字"));
    // The second row starts 0.4 above the end of the first (20 + 44 - 0.4 = 63.6). That matches
    // the 0.4 passed to setFlat in viewDidLoad, so the neighbouring edges overlap instead of
    // doubling.
    timeLabel = countdownLabel(kit::Rect(0, 63.6, w, 44), 15, dark);
    timeLabel->setText(std::string("  日期"));
    timeLabel->setBackgroundColor(kit::Color::whiteColor());
    timeTextField = kit::create<kit::TextField>(kit::Rect(70, 63.6, w - 80, 44));
    datePicker = kit::create<kit::DatePicker>(kit::Rect(0, 0, w, 216));
    // The picker takes the place of the keyboard for this field, so the date is chosen and not
    // typed.
    timeTextField->setInputView(datePicker);
    // Changing the picker rewrites the field, and the field's text is what gets saved. The
    // "yyyy-MM-dd" form must stay the same as the one used in viewDidLoad and expected by
    // intervalSinceNow().
    datePicker->addTarget(kit::ControlEventValueChanged,
                          kit::weakly(sharedAs<UserTimeEditCon>(), [](UserTimeEditCon& self, kit::Control&) {
                              self.timeTextField->setText(
                                  kit::DateFormatter("yyyy-MM-dd").stringFromDate(self.datePicker->date()));
                          }));
    for (const auto& view :
         std::vector<std::shared_ptr<kit::View>>{nameLabel, timeLabel, nameTextField, timeTextField}) {
        root->addSubview(view);
    }
    setView(root);
}

// Sets the picker's limits, then fills the form for one of its two modes. Edit mode needs both
// RefreshTabel and userTimeObject; anything else is treated as adding.
void UserTimeEditCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    const kit::Date now = kit::Date::now();
    const kit::DateFormatter formatter("yyyy-MM-dd");
    datePicker->setDatePickerMode(kit::DatePickerMode::Date);
    // One day of 86400 seconds from now, so tomorrow is the earliest choice. The new-countdown
    // branch puts the same day in the field as its default.
    datePicker->setMinimumDate(now.addingTimeInterval(86400));
    datePicker->setMaximumDate(now.addingTimeInterval(kCountdownMaxAhead));
    if (RefreshTabel && userTimeObject) {
        setTitle(std::string("编辑倒计时"));
        // The screen works on a copy: the list keeps its countdown until the server accepts.
        draft_ = SingleRemindVO::create();
        copyCountdown(*userTimeObject, *draft_);
        timeTextField->setText(userTimeObject->time.value_or(""));
        nameTextField->setText(userTimeObject->content.value_or(""));
        // A stored date that cannot be parsed still appears in the field, but the picker is left
        // where it was.
        if (auto date = formatter.dateFromString(userTimeObject->time.value_or(""))) {
            datePicker->setDate(*date);
        }
    } else {
        setTitle(std::string("新增倒计时"));
        timeTextField->setText(formatter.stringFromDate(now.addingTimeInterval(86400)));
        createObject = SingleRemindVO::create();
    }
    NavBar::setRightButtonWithTitle(
        self(), std::string("确定"),
        kit::weakly(sharedAs<UserTimeEditCon>(), [](UserTimeEditCon& me) { me.submit(); }));
    const kit::Color line = Custom::colorWithHexString(kit::Value("#cccccc"));
    PellakUitlCommon::setFlat(nameLabel, 0, line, 0.4);
    PellakUitlCommon::setFlat(timeLabel, 0, line, 0.4);
}

// Chooses by RefreshTabelAdd, while viewDidLoad looks at RefreshTabel and userTimeObject. The list
// screen sets only one of the two callbacks, which keeps both decisions in step. The result is
// null when there is no add callback and no draft was made.
std::shared_ptr<SingleRemindVO> UserTimeEditCon::target() {
    if (RefreshTabelAdd) {
        if (!createObject) {
            createObject = SingleRemindVO::create();
        }
        return createObject;
    }
    return draft_;
}

// Nothing is written to the record until both fields have passed, so a rejected form leaves it as
// it was. The field at fault gets the focus for correction. A missing record returns false without
// a message.
bool UserTimeEditCon::setValueSubmit() {
    auto record = target();
    if (!record) {
        return false;
    }
    const std::string name = nameTextField->text();
    // The limit is inclusive: a length of 10 passes and 11 is refused.
    if (Formatter::isNullOrEmpty(kit::Value(name)) || kit::text::length16(name) > kMaxName) {
        HUD::showToast(self(), std::string(kBadName));
        nameTextField->becomeFirstResponder();
        return false;
    }
    const std::string date = timeTextField->text();
    if (date.empty()) {
        HUD::showToast(self(), std::string(kNoDate));
        timeTextField->becomeFirstResponder();
        return false;
    }
    record->content = name;
    record->time = date;
    return true;
}

// Validates, closes the keyboard, then sends the record as an add or a modify. The record is
// captured by the success handlers, so the object that was sent is the one that gets stored.
void UserTimeEditCon::submit() {
    if (!setValueSubmit()) {
        return;
    }
    endCountdownEditing();
    auto record = target();
    if (RefreshTabelAdd) {
        PortAPI::addSingleRemind(
            *this, record->time, record->content, std::nullopt,
            kit::weakly(sharedAs<UserTimeEditCon>(),
                        [record](const std::shared_ptr<UserTimeEditCon>& self, const kit::Value& data) {
                            record->rid = savedCountdownId(data);
                            // The day count is worked out locally before storing, because the
                            // list's rows display this field and not the date's distance.
                            record->day = SingleRemindTimeTool::intervalSinceNow(record->time.value_or(""));
                            // Must come before RefreshTabelAdd, whose handler in the list reads
                            // the store and would otherwise miss the new countdown.
                            ConfigureServiceTool::createOrUpdateSingleRemindData(record,
                                                                                 ObjectStore::context());
                            HUD::showToast(self, std::string("新增成功"));
                            if (self->RefreshTabelAdd) {
                                self->RefreshTabelAdd(record);
                            }
                            if (auto navigation = self->navigationController()) {
                                navigation->popViewController(true);
                            }
                        }),
            kit::weakly(sharedAs<UserTimeEditCon>(),
                        [](const std::shared_ptr<UserTimeEditCon>& self, const PortAPI::Failure& failure) {
                            // A network failure has been told already.
                            if (!failure.isNetworkFailure()) {
                                HUD::showToast(self, std::string("保存失败，请重试"));
                            }
                        }));
        return;
    }
    PortAPI::modifySingleRemind(
        *this, record->rid, record->time, record->content, record->place,
        kit::weakly(sharedAs<UserTimeEditCon>(),
                    [record](const std::shared_ptr<UserTimeEditCon>& self, const kit::Value& data) {
                        // Unlike adding, an answer without an id keeps the one the record already
                        // has, so the stored row is still found under it.
                        if (auto id = savedCountdownId(data)) {
                            record->rid = id;
                        }
                        record->day = SingleRemindTimeTool::intervalSinceNow(record->time.value_or(""));
                        if (self->userTimeObject) {
                            // A new id means the server keeps the countdown under it; the old row goes.
                            if (self->userTimeObject->rid != record->rid && self->userTimeObject->rid) {
                                ConfigureServiceTool::deleteSingleRemindByRid(*self->userTimeObject->rid,
                                                                              ObjectStore::context());
                            }
                            // Updates the original in place, so the list's pointer to it stays
                            // valid and shows the accepted values.
                            copyCountdown(*record, *self->userTimeObject);
                        }
                        // Written before RefreshTabel runs, since that callback reloads the list
                        // from the store.
                        ConfigureServiceTool::createOrUpdateSingleRemindData(record, ObjectStore::context());
                        HUD::showToast(self, std::string("修改成功"));
                        if (self->RefreshTabel) {
                            self->RefreshTabel();
                        }
                        if (auto navigation = self->navigationController()) {
                            navigation->popViewController(true);
                        }
                    }),
        kit::weakly(sharedAs<UserTimeEditCon>(),
                    [](const std::shared_ptr<UserTimeEditCon>& self, const PortAPI::Failure&) {
                        // The form stays open with the entered values, and the original is
                        // untouched because only the draft was changed, so the user can submit
                        // again.
                        HUD::showToast(self, std::string("修改失败，请重试"));
                    }));
}

} // namespace pellak
