/*
 * Builds a table row for one time slot of a course, with fields for weeks, periods and classroom,
 * and the 25-week grid that serves as the week field's picker. Tapping the week or period field
 * opens a panel at the bottom of the key window instead of starting text editing; the classroom is
 * typed. Picks in an open panel change the field's text at once, but the row's delegate receives
 * them when endRespondse runs for that field. In the other direction, setUIWith fills fields and
 * pickers from a stored CourseTime. Grid and row lock their delegates before each call, so a
 * listener that is gone is skipped.
 */
#include "timetable/CourceCreateCell.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/CourceVO.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "timetable/CourceWeekTool.h"
#include "timetable/CourseRecords.h"
#include "util/PellakUitlCommon.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Color slotHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::TextField> slotField(const kit::Rect& frame, const char* placeholder) {
    auto field = kit::create<kit::TextField>(frame);
    field->setPlaceholder(std::string(placeholder));
    field->setFont(kit::Font::systemFont(15));
    field->setTextColor(slotHex("333333"));
    return field;
}

} // namespace

// ---- WeekSelectView ----------------------------------------------------------------------------

void WeekSelectView::didCreate() {
    // The grid is laid out once from the frame given at creation, so the view needs its final size
    // by then.
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    const double w = frame().width();
    const double h = frame().height();
    auto container = kit::create<kit::View>(kit::Rect(5, 5, w - 10, h - 35));
    container->setBackgroundColor(slotHex("#E3E1E2"));
    addSubview(container);
    // Five columns and six gaps of 4 fill the container's width of w - 10, hence w - 34; five rows
    // and six gaps of 3 fill its height of h - 35, hence h - 53. A height of 200 gives buttons
    // 29.4 high.
    const double bw = (w - 34) / 5;
    const double bh = (h - 53) / 5;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int week = 5 * r + c + 1;
            auto button = kit::create<kit::Button>(kit::ButtonType::Custom,
                                                   kit::Rect(4 + c * (bw + 4), 3 + r * (bh + 3), bw, bh));
            // The title is also the data: the selection lists are filled from button titles and
            // showWeeks matches against them, so it must stay the plain week number.
            button->setTitle(std::to_string(week));
            // Tags count rows in tens, unlike the week number: row 2, column 3 is week 14 but has
            // the tag kFirstWeekTag + 23.
            button->tag = kFirstWeekTag + 10 * r + c;
            setWeek(*button, false);
            PellakUitlCommon::setFlat(button, 1, kit::Color::whiteColor(), 0.2);
            button->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(sharedAs<WeekSelectView>(), [](WeekSelectView& self, kit::Control& control) {
                    self.changgeColor(static_cast<kit::Button&>(control));
                }));
            container->addSubview(button);
            // Weeks are added in ascending order, which showWeeks and selectedWeeks pass on to
            // their results. Odd weeks also go into danzhouArray and even ones into
            // shuangzhouArray, the sets behind the first two shortcuts.
            allWeekArray.push_back(button);
            (week % 2 ? danzhouArray : shuangzhouArray).push_back(button);
        }
    }
    // Three groups of 79 points take 237, and the rest is split into four equal gaps. With w = 317
    // the gap is 20 and the groups start at 20, 119 and 218.
    const double a = (w - 237) / 4;
    const char* titles[] = {"单周", "双周", "全选"};
    for (int k = 1; k <= 3; ++k) {
        auto group = kit::create<kit::View>(kit::Rect(k * a + (k - 1) * 79, h - 27, 79, 24));
        auto check = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 24, 24));
        check->setBackgroundColor(slotHex("F7F7F7"));
        check->tag = k;
        auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(29, 0, 50, 24));
        title->setTitle(std::string(titles[k - 1]));
        title->setTitleColor(slotHex("666666"));
        title->tag = k;
        // Box and caption share one action, so a tap on the word works like a tap on the box.
        for (const auto& button : {check, title}) {
            button->addTarget(kit::ControlEventTouchUpInside,
                              kit::weakly(sharedAs<WeekSelectView>(),
                                          [k](WeekSelectView& self, kit::Control&) { self.selectWeek(k); }));
            group->addSubview(button);
        }
        (k == 1 ? checkBtn1 : k == 2 ? checkBtn2 : checkBtn3) = check;
        addSubview(group);
    }
}

// Sets state and colours of a week button together, without touching selectWeekArry or telling the
// delegate; callers do that. The title colour is set for the normal and the selected state alike,
// so the button shows it in either.
void WeekSelectView::setWeek(kit::Button& week, bool selected) {
    week.setSelected(selected);
    week.setBackgroundColor(selected ? slotHex("32cbbb") : kit::Color::whiteColor());
    week.setTitleColor(selected ? kit::Color::whiteColor() : slotHex("666666"));
    week.setTitleColor(selected ? kit::Color::whiteColor() : slotHex("666666"), kit::ControlStateSelected);
}

// Flips one week and keeps selectWeekArry in step. A newly selected week goes to the end, so this
// list follows the order of taps: 5 and then 3 gives "5", "3", where selectedWeeks returns "3",
// "5".
void WeekSelectView::changeColorForArray(kit::Button& week) {
    const std::string title = week.titleForState(kit::ControlStateNormal).value_or("");
    const bool selected = !week.isSelected();
    setWeek(week, selected);
    if (selected) {
        selectWeekArry.push_back(title);
    } else {
        selectWeekArry.erase(std::remove(selectWeekArry.begin(), selectWeekArry.end(), title),
                             selectWeekArry.end());
    }
}

void WeekSelectView::changgeColor(kit::Button& week) {
    changeColorForArray(week);
    if (auto listener = delegate.lock()) {
        listener->showSelectWeek(selectWeekArry);
    }
}

// Applies shortcut 1 (odd weeks), 2 (even weeks) or 3 (all weeks), replacing whatever was selected
// before. The value indexes the array of boxes as shortcut - 1, so it must stay within 1 to 3.
void WeekSelectView::selectWeek(int shortcut) {
    std::shared_ptr<kit::Button> checks[] = {checkBtn1, checkBtn2, checkBtn3};
    for (int k = 1; k <= 3; ++k) {
        // The tapped box is left out here because its old state decides below whether this tap
        // turns it on or off.
        if (k != shortcut && checks[k - 1]) {
            checks[k - 1]->setSelected(false);
            checks[k - 1]->setImage(nullptr);
        }
    }
    for (const auto& week : allWeekArray) {
        setWeek(*week, false);
    }
    selectWeekArry.clear();
    auto& check = checks[shortcut - 1];
    // A second tap on the same shortcut turns it off. The weeks have been cleared by then, so the
    // selection ends up empty and the delegate gets an empty list.
    const bool on = !check->isSelected();
    check->setSelected(on);
    check->setImage(on ? kit::Image::named(kCheckImage) : nullptr);
    check->setImage(on ? kit::Image::named(kCheckImage) : nullptr, kit::ControlStateSelected);
    if (on) {
        const auto& weeks = shortcut == 1 ? danzhouArray : shortcut == 2 ? shuangzhouArray : allWeekArray;
        for (const auto& week : weeks) {
            setWeek(*week, true);
            selectWeekArry.push_back(week->titleForState(kit::ControlStateNormal).value_or(""));
        }
    }
    if (auto listener = delegate.lock()) {
        listener->showSelectWeek(selectWeekArry);
    }
}

// Loads a stored selection without calling the delegate; setUIWith writes the field's text itself.
// Titles are compared as exact text, so an entry such as "03" or "26" matches no button and is
// left out.
void WeekSelectView::showWeeks(const std::vector<std::string>& weeks) {
    selectWeekArry.clear();
    for (const auto& week : allWeekArray) {
        const std::string title = week->titleForState(kit::ControlStateNormal).value_or("");
        const bool on = std::find(weeks.begin(), weeks.end(), title) != weeks.end();
        setWeek(*week, on);
        if (on) {
            selectWeekArry.push_back(title);
        }
    }
}

// Reads the buttons rather than selectWeekArry, so the weeks come out ascending whatever the order
// of taps. This is the list endRespondse saves.
std::vector<std::string> WeekSelectView::selectedWeeks() const {
    std::vector<std::string> weeks;
    for (const auto& week : allWeekArray) { // built row by row, so by tag
        if (week->isSelected()) {
            weeks.push_back(week->titleForState(kit::ControlStateNormal).value_or(""));
        }
    }
    return weeks;
}

// ---- CourceCreateCell --------------------------------------------------------------------------

CourceCreateCell::CourceCreateCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

CourceCreateCell::~CourceCreateCell() {
    // A panel left open goes with its row.
    if (panel) {
        // The panel is a subview of the window, not of this row, so releasing the member alone
        // would leave it on screen.
        panel->removeFromSuperview();
    }
}

void CourceCreateCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    const double w = kit::Screen::main().bounds().width();
    const char* titles[] = {"上课周数", "上课时间", "上课教室"};
    // Three rows of 50 points from y 10; the first slot's row (176) ends below them, the others'
    // (211) hold the remove button as well.
    for (int i = 0; i < 3; ++i) {
        auto title = kit::create<kit::Label>(kit::Rect(15, 10 + i * 50, 80, 50));
        title->setText(std::string(titles[i]));
        title->setFont(kit::Font::systemFont(15));
        title->setTextColor(slotHex("666666"));
        contentView()->addSubview(title);
    }
    weekTextFiled = slotField(kit::Rect(100, 13, w - 115, 44), "点击选择周数");
    jieshuTextFiled = slotField(kit::Rect(100, 63, w - 115, 44), "点击选择节数");
    classromeTextFiled = slotField(kit::Rect(100, 113, w - 115, 44), "请输入教室");
    for (const auto& field : {weekTextFiled, jieshuTextFiled, classromeTextFiled}) {
        contentView()->addSubview(field);
    }
    delegateButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w - 95, 172, 80, 26));
    delegateButton->setTitle(std::string("删除时段"));
    delegateButton->setTitleColor(slotHex("ff686d"));
    delegateButton->titleLabel()->setFont(kit::Font::systemFont(14));
    delegateButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CourceCreateCell>(), [](CourceCreateCell& self, kit::Control&) {
            if (auto listener = self.delegate.lock()) {
                // The row is read at the time of the tap, so a row number changed after creation
                // is the one reported.
                listener->deleteTimeClick(self.row);
            }
        }));
    contentView()->addSubview(delegateButton);
    // The titles and starting values come first, since setCell connects the period picker to this
    // cell as its data source and selects rows in it. The three fields must exist by then too.
    initdata();
    setCell();
}

void CourceCreateCell::initdata() {
    dataArrayXinQiShu.clear();
    dataArrayJieShuYi.clear();
    for (int day = 1; day <= 7; ++day) {
        dataArrayXinQiShu.push_back(kit::format("星期%d", day));
    }
    for (int period = 1; period <= CourseVO::kPeriods; ++period) {
        dataArrayJieShuYi.push_back(kit::format("%d节", period));
    }
    // Matches the first row of each wheel, which setCell selects. These strings must always hold
    // numbers, because didSelectRow passes them to std::stoi.
    strXinQi = strJieShuYi = strJieShuEr = "1";
}

// Makes a new 40-point bar on every call. Its button carries the field's tag to endRespondse,
// which uses it to tell what to save.
std::shared_ptr<kit::View> CourceCreateCell::weekSelectToolBar(int tag) {
    const double w = kit::Screen::main().bounds().width();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, w, 40));
    bar->setBackgroundColor(slotHex("F7F7F7"));
    auto done = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w - 50, 0, 40, 40));
    done->setTitle(std::string("完成"));
    done->titleLabel()->setFont(kit::Font::systemFont(13));
    done->setTitleColor(kit::Color::blackColor());
    done->tag = tag;
    done->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(sharedAs<CourceCreateCell>(),
                                [tag](CourceCreateCell& self, kit::Control&) { self.endRespondse(tag); }));
    bar->addSubview(done);
    return bar;
}

void CourceCreateCell::setCell() {
    const double w = kit::Screen::main().bounds().width();
    weekPicker = kit::create<WeekSelectView>(kit::Rect(0, 0, w, 200));
    weekPicker->tag = 10001;
    // The cell owns the grid and the grid refers back to it weakly, so the two don't keep each
    // other alive.
    weekPicker->delegate = std::static_pointer_cast<WeekSelectViewDelegate>(sharedAs<CourceCreateCell>());
    periodPicker = kit::create<kit::PickerView>(kit::Rect(0, 0, w, 216));
    periodPicker->tag = 10002;
    periodPicker->dataSource =
        std::static_pointer_cast<kit::PickerViewDataSource>(sharedAs<CourceCreateCell>());
    periodPicker->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(sharedAs<CourceCreateCell>());
    weekTextFiled->setInputView(weekPicker);
    jieshuTextFiled->setInputView(periodPicker);
    // The delegate methods tell the fields apart by these tags alone, so the three values must
    // differ.
    weekTextFiled->tag = kWeekField;
    jieshuTextFiled->tag = kPeriodField;
    classromeTextFiled->tag = kRoomField;
    weekTextFiled->setInputAccessoryView(weekSelectToolBar(kWeekField));
    jieshuTextFiled->setInputAccessoryView(weekSelectToolBar(kPeriodField));
    classromeTextFiled->setInputAccessoryView(weekSelectToolBar(kRoomField));
    for (const auto& field : {weekTextFiled, jieshuTextFiled, classromeTextFiled}) {
        field->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<CourceCreateCell>());
    }
    // Selects the first day, first period and first end period, in line with the "1" values from
    // initdata.
    periodPicker->selectRow(0, 0);
    periodPicker->selectRow(0, 1);
    periodPicker->selectRow(0, 2);
}

// Shows a stored slot. The texts are set even when its numbers can't be used, while the wheels and
// the strings behind them move only for a slot that passes the check.
void CourceCreateCell::setUIWith(const CourseTime& slot) {
    const auto day = timetableNumber(slot.day);
    const auto begin = timetableNumber(slot.begin);
    const auto end = timetableNumber(slot.end);
    // Testing begin from below, end from above and begin <= end bounds both periods on both sides,
    // so the rows selected further down exist.
    const bool placed = day && begin && end && *day >= 1 && *day <= 7 && *begin >= 1 &&
                        *end <= CourseVO::kPeriods && *begin <= *end;
    jieshuTextFiled->setText(slot.day.empty() ? std::string()
                                              : kit::format("星期%@ %@-%@节", kit::Value(slot.day),
                                                            kit::Value(slot.begin), kit::Value(slot.end)));
    const auto weeks = CourceWeekTool::split(slot.weeks);
    weekTextFiled->setText(CourceWeekTool::getWeekStr(weeks));
    classromeTextFiled->setText(slot.classrome);
    if (placed) {
        strXinQi = std::to_string(*day);
        strJieShuYi = std::to_string(*begin);
        strJieShuEr = std::to_string(*end);
        // Rows count from 0 and the stored numbers from 1: day 3, periods 3 to 4 select rows 2, 2
        // and 3.
        periodPicker->selectRow(*day - 1, 0);
        periodPicker->selectRow(*begin - 1, 1);
        periodPicker->selectRow(*end - 1, 2);
    }
    weekPicker->showWeeks(weeks);
}

std::optional<std::string> CourceCreateCell::titleForRow(kit::PickerView&, int row, int component) {
    // Component 0 is the weekday; the begin and end wheels share the list of periods.
    const auto& titles = component == 0 ? dataArrayXinQiShu : dataArrayJieShuYi;
    return row >= 0 && static_cast<std::size_t>(row) < titles.size() ? std::optional(titles[row])
                                                                     : std::nullopt;
}

// Takes a turn of one wheel and keeps begin <= end by pulling the other period wheel along. With
// 3-4 chosen, a begin of 6 gives 6-6, and an end of 2 gives 2-2.
void CourceCreateCell::didSelectRow(kit::PickerView& picker, int row, int component) {
    const std::string value = std::to_string(row + 1);
    if (component == 0) {
        strXinQi = value;
    } else if (component == 1) {
        strJieShuYi = value;
        if (std::stoi(strJieShuEr) < row + 1) {
            // The wheel and its string are changed together; if one were left out, the saved value
            // would differ from the one on display.
            picker.selectRow(row, 2, true);
            strJieShuEr = value;
        }
    } else {
        strJieShuEr = value;
        if (row + 1 < std::stoi(strJieShuYi)) {
            picker.selectRow(row, 1, true);
            strJieShuYi = value;
        }
    }
    showPeriods();
}

void CourceCreateCell::showPeriods() {
    currentSelectString =
        kit::format("星期%@ %@-%@节", kit::Value(strXinQi), kit::Value(strJieShuYi), kit::Value(strJieShuEr));
    jieshuTextFiled->setText(currentSelectString);
}

// Called by the grid after each tap or shortcut. It changes the text only; saving waits for
// endRespondse.
void CourceCreateCell::showSelectWeek(const std::vector<std::string>& weeks) {
    weekTextFiled->setText(weeks.empty() ? std::string() : CourceWeekTool::getWeekStr(weeks));
}

// Lets a classroom text reach the delegate even when editing ends without a tap on the bar's
// button.
void CourceCreateCell::textFieldDidEndEditing(kit::TextField& field) {
    endRespondse(field.tag);
}

bool CourceCreateCell::textFieldShouldBeginEditing(kit::TextField& field) {
    // Refusing to begin editing keeps the keyboard away from these two fields, whose values come
    // from the panel. The classroom field goes on to normal typing.
    if (field.tag == kWeekField || field.tag == kPeriodField) {
        showPanel(field.tag);
        return false;
    }
    return true;
}

void CourceCreateCell::showPanel(int tag) {
    // Keeps this row to one panel at a time, so switching from weeks to periods doesn't stack a
    // second one.
    closePanel();
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    // Ends typing in any other field first, so the panel doesn't compete with a keyboard at the
    // bottom of the window.
    window->endEditing(true);
    std::shared_ptr<kit::View> picker = tag == kWeekField ? std::static_pointer_cast<kit::View>(weekPicker)
                                                          : std::static_pointer_cast<kit::View>(periodPicker);
    const auto bounds = window->bounds();
    // The bar's 40 points plus the picker: 240 for the week grid at 200 and 256 for the period
    // wheels at 216.
    const double height = 40 + picker->frame().height();
    panel = kit::create<kit::View>(kit::Rect(0, bounds.height() - height, bounds.width(), height));
    panel->setBackgroundColor(kit::Color::whiteColor());
    panel->addSubview(weekSelectToolBar(tag));
    // Places the picker right below the bar and widens it to the window, keeping its height so
    // that reopening gives the same panel.
    picker->setFrame(kit::Rect(0, 40, bounds.width(), picker->frame().height()));
    panel->addSubview(picker);
    // Escape closes the picker and its bar, keeping what was chosen before.
    kit::markOverlay(*panel, kit::weakly(sharedAs<CourceCreateCell>(), &CourceCreateCell::closePanel));
    window->addSubview(panel);
}

// Does nothing when no panel is open. The pickers are members of the cell, so they outlive the
// panel and keep their selection for the next opening.
void CourceCreateCell::closePanel() {
    if (panel) {
        panel->removeFromSuperview();
        panel.reset();
    }
}

// Finishes input for the field with this tag: closes the panel, updates the field and hands the
// value to the delegate with the row number. Without a delegate the field is still updated but
// nothing is saved.
void CourceCreateCell::endRespondse(int tag) {
    if (tag == kWeekField || tag == kPeriodField) {
        closePanel();
    }
    auto listener = delegate.lock();
    if (tag == kRoomField) {
        classromeTextFiled->resignFirstResponder();
        if (listener) {
            listener->saveClassRomCell(classromeTextFiled->text(), row);
        }
    } else if (tag == kPeriodField) {
        jieshuTextFiled->resignFirstResponder();
        // Writes the text even if no wheel was turned, so accepting the starting rows of a new
        // slot shows 星期1 1-1节, the same values that are saved next.
        showPeriods();
        if (listener) {
            // The order is weekday, begin, end, which the listener has to read the same way.
            listener->saveTimeSlelectResultCell({strXinQi, strJieShuYi, strJieShuEr}, row);
        }
    } else if (tag == kWeekField) {
        weekTextFiled->resignFirstResponder();
        selectedButtonArr = weekPicker->selectedWeeks();
        if (listener) {
            listener->saveWeekSelecedResultCell(selectedButtonArr, row);
        }
    }
}

} // namespace pellak
