/*
 * Shows the notification switches and, while the course reminder is on, an extra row for its time.
 * The user defaults are the only store: the number of rows, the switch positions and the time text
 * are read from them whenever the table asks. Switch and picker handlers therefore write the
 * defaults first and then refresh or animate the table. Changing the reminder time or switching
 * the reminder off also calls DefaultService::createTimeTurriculum, as does switching it on for
 * the first time.
 */
#include "account/SetNewsCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "account/BackArrow.h"
#include "app/DefaultService.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

kit::UserDefaults& newsDefaults() {
    return kit::UserDefaults::standard();
}

// This one flag decides whether the time row exists, so the row count and the mapping of rows to
// settings both depend on it.
bool reminderOn() {
    return newsDefaults().boolForKey(SetNewsCon::kTurriculumTell);
}

} // namespace

SetNewsCell::SetNewsCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Each cell carries the views of both row kinds, the switch row and the time row, so one reuse
// identifier serves the whole table; cellForRowAtIndexPath hides the set that is not needed.
void SetNewsCell::didCreate() {
    kit::TableViewCell::didCreate();
    auto content = contentView();
    nameLabel = kit::create<kit::Label>();
    nameLabel->setFont(kit::Font::systemFont(16));
    content->addSubview(nameLabel);
    switchView = kit::create<kit::Switch>();
    content->addSubview(switchView);
    timeLabel = kit::create<kit::Label>();
    timeLabel->setText(std::string("提醒时间"));
    timeLabel->setFont(kit::Font::systemFont(16));
    content->addSubview(timeLabel);
    timeNumberLabel = kit::create<kit::TextField>();
    timeNumberLabel->setTextAlignment(kit::TextAlignment::Right);
    timePicker = kit::create<kit::DatePicker>();
    timePicker->setDatePickerMode(kit::DatePickerMode::Time);
    // With the picker as input view, tapping the time field brings up the time wheels instead of a
    // keyboard.
    timeNumberLabel->setInputView(timePicker);
    content->addSubview(timeNumberLabel);
    timeRightImage = kit::create<kit::ImageView>(kit::Image::named("UserInfoRight"));
    content->addSubview(timeRightImage);
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

void SetNewsCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // The two sets of views overlap on purpose, as only one is visible at a time. At a width of
    // 320 the switch spans 254 to 305, while the time field spans 190 to 280 with the arrow from
    // 290 to 305.
    nameLabel->setFrame(kit::Rect(15, 0, w - 100, h));
    switchView->setFrame(kit::Rect(w - 66, (h - 31) / 2, 51, 31));
    timeLabel->setFrame(kit::Rect(15, 0, 120, h));
    timeNumberLabel->setFrame(kit::Rect(w - 130, 0, 90, h));
    timeRightImage->setFrame(kit::Rect(w - 30, (h - 15) / 2, 15, 15));
}

// Created on first use and then kept, so the handlers that reload or animate rows reach the same
// table that viewDidLoad adds to the screen.
std::shared_ptr<kit::TableView> SetNewsCon::tableView() {
    if (!tableView_) {
        const auto bounds = view()->bounds();
        tableView_ = kit::create<kit::TableView>(kit::Rect(0, -5, bounds.width(), bounds.height()),
                                                 kit::TableViewStyle::Grouped);
        auto self = sharedAs<SetNewsCon>();
        tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    }
    return tableView_;
}

void SetNewsCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // The table sits 5 points up: the strip it leaves at the bottom takes the table's grey.
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    setTitle(std::string("通知设置"));
    // The set-up waits for a later turn of the main queue and holds the controller weakly, so a
    // screen released in the meantime is not revived for it.
    kit::dispatch::main(kit::weakly(sharedAs<SetNewsCon>(), [](const std::shared_ptr<SetNewsCon>& me) {
        account::setBackArrow(me);
        me->view()->addSubview(me->tableView());
    }));
}

void SetNewsCon::leftButtonClick() {
    if (auto presenter = presentingViewController()) {
        presenter->dismissViewController(true);
    } else if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

std::size_t SetNewsCon::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // The table checks this number against its row animations, so a handler must change the flag
    // before it inserts or deletes the time row.
    return reminderOn() ? 4 : 3;
}

std::shared_ptr<kit::TableViewCell> SetNewsCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                      const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<SetNewsCell>(
        table.dequeueReusableCellWithIdentifier(SetNewsCell::kIdentifier));
    if (!cell) {
        cell = kit::create<SetNewsCell>();
        // Attached only when a cell is created, since reuse would otherwise stack up handlers. The
        // field and picker are captured weakly because the picker stores this handler, and a
        // strong capture of the picker would make it own itself.
        cell->timePicker->addTarget(
            kit::ControlEventValueChanged,
            kit::weakly(sharedAs<SetNewsCon>(),
                        [field = std::weak_ptr(cell->timeNumberLabel),
                         picker = std::weak_ptr(cell->timePicker)](SetNewsCon& me, kit::Control&) {
                            auto text = field.lock();
                            auto wheel = picker.lock();
                            if (text && wheel) {
                                // The wheel's time is written as 24-hour text such as "07:05", the
                                // same form that is stored and parsed again when the row is shown.
                                text->setText(PellakUitlCommon::dateFormatter("HH:mm", wheel->date()));
                                me.timeChosen(text->text());
                            }
                        }));
    }
    const bool on = reminderOn();
    const bool timeRow = on && path.row == 2;
    for (const auto& v : {std::static_pointer_cast<kit::View>(cell->timeLabel),
                          std::static_pointer_cast<kit::View>(cell->timeNumberLabel),
                          std::static_pointer_cast<kit::View>(cell->timeRightImage)}) {
        v->setHidden(!timeRow);
    }
    cell->nameLabel->setHidden(timeRow);
    cell->switchView->setHidden(timeRow);
    // A reused cell keeps only the action of the row it shows now.
    cell->switchView->removeTarget("", kit::ControlEventValueChanged);
    if (timeRow) {
        const std::string time = newsDefaults().stringForKey(kTurriculumTellTime).value_or(kDefaultTime);
        cell->timeNumberLabel->setText(time);
        // The wheels open on the time the field shows, so that a turn moves from it and not from
        // the time the screen happened to open at.
        const std::string today = PellakUitlCommon::dateFormatter("yyyy/MM/dd", kit::Date::now());
        // The stored text holds only a time, so today's date is put in front to make a full date
        // for the picker. If the text cannot be parsed, the picker keeps the date it had.
        if (auto shown = PellakUitlCommon::createByString(today + " " + time, "yyyy/MM/dd HH:mm")) {
            cell->timePicker->setDate(*shown);
        }
        // Returns before a switch action is attached, so the hidden switch of the time row has
        // none.
        return cell;
    }
    // With the reminder on, row 2 is the time and the system message switch moves to row 3;
    // mapping 3 back to 2 lets the title, key and tag be picked the same way in both layouts.
    const std::size_t row = (on && path.row == 3) ? 2 : path.row;
    const char* title = row == 0 ? "消息" : row == 1 ? "课程早通知" : "系统消息";
    const char* key = row == 0 ? kPlayMessageAutio : row == 1 ? kTurriculumTell : kIsSystemRemind;
    cell->nameLabel->setText(std::string(title));
    // closeSwitchClick tells its two settings apart by the tags 1 and 3. The course switch gets 0,
    // as it goes to curriculumClick instead.
    cell->switchView->tag = row == 0 ? 1 : row == 2 ? 3 : 0;
    cell->switchView->setOn(newsDefaults().boolForKey(key));
    const bool curriculum = row == 1;
    cell->switchView->addTarget(
        kit::ControlEventValueChanged,
        kit::weakly(sharedAs<SetNewsCon>(), [curriculum](SetNewsCon& me, kit::Control& control) {
            if (auto* toggle = dynamic_cast<kit::Switch*>(&control)) {
                curriculum ? me.curriculumClick(*toggle) : me.closeSwitchClick(*toggle);
            }
        }));
    return cell;
}

void SetNewsCon::closeSwitchClick(kit::Switch& control) {
    if (control.tag == 1) {
        newsDefaults().setBool(control.isOn(), kPlayMessageAutio);
    } else if (control.tag == 3) {
        newsDefaults().setBool(control.isOn(), kIsSystemRemind);
    }
    newsDefaults().synchronize();
    tableView()->reloadData();
}

// Without a login the switch is turned back and nothing is stored, so the row count stays as it
// was.
void SetNewsCon::curriculumClick(kit::Switch& control) {
    if (!isLogin()) {
        control.setOn(false);
        return;
    }
    auto& defaults = newsDefaults();
    if (control.isOn()) {
        // kIsCheckSchedule records that the reminder has been switched on before. The first time,
        // the default time is stored; later the flag is set alone, which keeps the time the user
        // chose.
        if (defaults.boolForKey(kIsCheckSchedule)) {
            defaults.setBool(true, kTurriculumTell);
        } else {
            defaults.setObject(kit::Value(kDefaultTime), kTurriculumTellTime);
            defaults.setBool(true, kTurriculumTell);
            defaults.setBool(true, kIsCheckSchedule);
            DefaultService::createTimeTurriculum();
        }
        defaults.synchronize();
        auto table = tableView();
        table->beginUpdates();
        // The flag is already true here, so numberOfRowsInSection reports four rows, matching the
        // three before plus the one inserted at row 2.
        table->insertRowsAtIndexPaths({kit::IndexPath(0, 2)}, kit::TableViewRowAnimation::Top);
        table->endUpdates();
        return;
    }
    defaults.setBool(false, kTurriculumTell);
    defaults.synchronize();
    // A reminder switched off stops at once rather than firing once more.
    DefaultService::createTimeTurriculum();
    auto table = tableView();
    table->beginUpdates();
    // Mirrors the insertion: the flag is already false, so the count falls from four to three as
    // row 2 goes.
    table->deleteRowsAtIndexPaths({kit::IndexPath(0, 2)}, kit::TableViewRowAnimation::Bottom);
    table->endUpdates();
}

// Runs on each change of the wheels, so there is no separate save step. The service call is handed
// no time, which is why the new one is written to the defaults first.
void SetNewsCon::timeChosen(const std::string& text) {
    newsDefaults().setObject(kit::Value(text), kTurriculumTellTime);
    newsDefaults().synchronize();
    DefaultService::createTimeTurriculum();
}

} // namespace pellak
