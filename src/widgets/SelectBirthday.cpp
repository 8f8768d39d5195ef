/*
 * Builds two picker panels and hands the user's choice to a weakly held delegate. Both get their
 * button bar from one template, which connects the buttons to the panel's own selectButtonClick
 * and cancelBtnClick. Selecting reports to the delegate and then removes the panel; cancelling
 * removes it without a report. The creator sets the delegate and the other options on the returned
 * panel, before the user presses a button.
 */
#include "widgets/SelectBirthday.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"

namespace pellak {

namespace {

// The white bar with its two buttons; the "取消" button is returned.
template <class Panel> std::shared_ptr<kit::Button> addSelectBar(const std::shared_ptr<Panel>& panel) {
    // The panel must have its final frame by now, as the bar is not laid out again here. At a
    // width of 320 the select button covers 250 to 310 and cancel 10 to 70, each 10 points from
    // its edge.
    const double w = panel->frame().size.width;
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, w, 30));
    bar->setBackgroundColor(kit::Color::whiteColor());
    auto select = kit::create<kit::Button>(kit::ButtonType::System, kit::Rect(w - 70, 0, 60, 30));
    select->setTitle(std::string("选择"));
    select->titleLabel()->setFont(kit::Font::systemFont(18));
    // A template is used because the two panels share no base that declares the click methods. The
    // panel owns the bar and its buttons, so the handlers must not own the panel.
    select->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(panel, [](Panel& self, kit::Control&) { self.selectButtonClick(); }));
    auto cancel = kit::create<kit::Button>(kit::ButtonType::System, kit::Rect(10, 0, 60, 30));
    cancel->setTitle(std::string("取消"));
    cancel->titleLabel()->setFont(kit::Font::systemFont(18));
    // A strong capture would make the button own itself through its handler.
    std::weak_ptr<kit::Button> weakCancel = cancel;
    cancel->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(panel, [weakCancel](Panel& self, kit::Control&) {
                          self.cancelBtnClick(weakCancel.lock());
                      }));
    bar->addSubview(select);
    bar->addSubview(cancel);
    panel->addSubview(bar);
    // Escape takes the bar's 取消.
    kit::markOverlay(*panel, cancel);
    // The bar holds the button; the panels store this result in a weak pointer.
    return cancel;
}

} // namespace

std::shared_ptr<SelectBirthday> SelectBirthday::initWithFrame(const kit::Rect& frame,
                                                              kit::DatePickerMode mode) {
    auto panel = kit::create<SelectBirthday>(frame);
    panel->setBackgroundColor(kit::Color::grayColor());
    // The picker starts at 20 while the bar reaches down to 30. The bar is added later and so
    // covers the picker's top 10 points.
    panel->datePicker = kit::create<kit::DatePicker>(kit::Rect(0, 20, frame.size.width, frame.size.height));
    panel->datePicker->locale = "zh_CN";
    // The mode decides what can be picked, but the reported text depends on `time`. A creator that
    // wants the time of day has to set both.
    panel->datePicker->setDatePickerMode(mode);
    panel->addSubview(panel->datePicker);
    panel->cancelBtn = addSelectBar(panel);
    return panel;
}

void SelectBirthday::selectButtonClick() {
    // Keeps the panel alive to the end of the method, as the delegate may drop its last reference
    // to it.
    auto self = sharedAs<kit::View>();
    // With `time` set the text looks like 2015/03/09 14:05, otherwise like 2015/03/09.
    const kit::DateFormatter formatter(time ? kDateTimeFormat : kDateFormat);
    if (auto delegate = del.lock()) {
        delegate->successToSelectDateString(formatter.stringFromDate(datePicker->date()));
    }
    removeFromSuperview();
}

void SelectBirthday::cancelBtnClick(const std::shared_ptr<kit::Button>&) {
    removeFromSuperview();
}

std::shared_ptr<SelectView>
SelectView::initWithFrame(const kit::Rect& frame, const std::shared_ptr<std::vector<std::string>>& datas) {
    auto panel = kit::create<SelectView>(frame);
    // This does not extend the list's life. If the creator lets go of it, the panel shows no rows.
    panel->datas = datas;
    panel->setBackgroundColor(kit::Color::grayColor());
    panel->datePicker = kit::create<kit::PickerView>(kit::Rect(0, 30, frame.size.width, frame.size.height));
    panel->datePicker->dataSource = std::static_pointer_cast<kit::PickerViewDataSource>(panel);
    panel->datePicker->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(panel);
    // The reload comes after the data source and delegate are set, since it needs them for the row
    // count and titles.
    panel->datePicker->reloadAllComponents();
    panel->addSubview(panel->datePicker);
    panel->cancelBtn = addSelectBar(panel);
    return panel;
}

int SelectView::numberOfRowsInComponent(kit::PickerView&, int) {
    auto list = datas.lock();
    return list ? static_cast<int>(list->size()) : 0;
}

std::optional<std::string> SelectView::titleForRow(kit::PickerView&, int row, int) {
    auto list = datas.lock();
    // Covers a list that was released or shortened since the picker asked for the count. With
    // three strings, rows 0 to 2 have a title and row 3 gives an empty one.
    if (!list || row < 0 || static_cast<std::size_t>(row) >= list->size()) {
        return std::string();
    }
    return (*list)[static_cast<std::size_t>(row)];
}

// Just remembers the row; nothing is reported until the select button is pressed. selectRow starts
// at 0, so pressing it without turning the wheel reports the first row.
void SelectView::didSelectRow(kit::PickerView&, int row, int) {
    selectRow = row;
}

void SelectView::selectButtonClick() {
    auto self = sharedAs<kit::View>();
    if (auto delegate = del.lock()) {
        // tagSelect goes back unchanged, so one delegate can tell several panels apart.
        delegate->successToSelectView(selectRow, tagSelect);
    }
    removeFromSuperview();
}

void SelectView::cancelBtnClick(const std::shared_ptr<kit::Button>&) {
    removeFromSuperview();
}

} // namespace pellak
