/*
 * Fills, checks and sends the form for a lost or found notice, using the fields, text view and
 * photos of its base class. An existing entity makes it an edit: its values are loaded into the
 * fields, its id goes with the request and the opener is told through a callback. Without one, the
 * board receives the new id and shows the notice. Fields are reached by tag throughout, 1 title, 2
 * phone, 3 date and 4 place, so the order of the field list matters to every method.
 */
#include "board/FindLostPublicCon.h"

#include "CoreLib/Date+XTFormate.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/FindLostEntity.h"
#include "board/BoardCommon.h"
#include "board/FindLostLists.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Market.h"
#include "widgets/YYPlaceholderTextView.h"

namespace pellak {

std::string FindLostPublicCon::todayText() {
    return dateText(kit::Date::now());
}

// The space at the end of the pattern is part of the text, on screen and in the request. Picked
// dates and today's default both pass through here and so look alike.
std::string FindLostPublicCon::dateText(kit::Date date) {
    return XTFormate::stringWithFormate(date, "yyyy/MM/dd ");
}

// The position in this list matches the tag: the first entry is tag 1. Only the wording of the
// date and place labels depends on the type.
std::vector<BoardPublicForm::FieldSpec> FindLostPublicCon::fieldSpecs() const {
    const bool found = type == 1;
    return {{"标题", "标题，最多20个字", kit::KeyboardType::Default},
            {"电话", "联系电话", kit::KeyboardType::PhonePad},
            {found ? "拾取时间" : "丢失时间", "选填", kit::KeyboardType::Default},
            {found ? "拾取地点" : "丢失地点", "选填，最多30个字", kit::KeyboardType::Default}};
}

// Limits the title and the place only; nullopt means this form sets no limit for the field.
std::optional<std::size_t> FindLostPublicCon::limitOf(int tag) const {
    if (tag == 1) {
        return kTitleLimit;
    }
    if (tag == 4) {
        return kPlaceLimit;
    }
    return std::nullopt;
}

// The base class has to build the fields before they can be filled. Stored photos are added before
// layoutTiles so that the layout includes them, and the default phone is handled after the
// entity's own number is in place.
void FindLostPublicCon::viewDidLoad() {
    BoardPublicForm::viewDidLoad();
    if (entity) {
        fieldWithTag(1)->setText(entity->name.value_or(""));
        fieldWithTag(2)->setText(entity->tel.value_or(""));
        fieldWithTag(3)->setText(entity->time.value_or(""));
        fieldWithTag(4)->setText(entity->location.value_or(""));
        mainBodyTextView->setText(entity->detail.value_or(""));
        // Called by hand so that text set from code gets the same handling as typed text.
        textViewDidChange(*mainBodyTextView);
        for (const auto& photo : entity->photos) {
            if (photo) {
                addStoredPhoto(photo->imgPath, photo->idNumber);
            }
        }
    }
    setDefaultPhone(fieldWithTag(2));
    layoutTiles();
    setUpDateField();
}

// Replaces the keyboard of the date field with a picker and a bar holding the done button. One
// reading of the clock serves both bounds: 189,216,000 seconds at 86,400 a day are 2,190 days.
void FindLostPublicCon::setUpDateField() {
    auto field = fieldWithTag(3);
    if (!field) {
        return;
    }
    const kit::Date now = kit::Date::now();
    datePicker = kit::create<kit::DatePicker>(kit::Rect(0, 0, kit::Screen::main().bounds().width(), 216));
    datePicker->setDatePickerMode(kit::DatePickerMode::Date);
    datePicker->setMaximumDate(now);
    datePicker->setMinimumDate(now.addingTimeInterval(-kEarliestDate));
    // The field holds the picker as its input view, so the picker refers back to the field weakly;
    // otherwise the two would keep each other alive.
    datePicker->addTarget(kit::ControlEventValueChanged,
                          kit::weakly(field, [](kit::TextField& shown, kit::Control& control) {
                              if (auto* picker = dynamic_cast<kit::DatePicker*>(&control)) {
                                  shown.setText(dateText(picker->date()));
                              }
                          }));
    field->setInputView(datePicker);
    auto bar = kit::create<kit::Toolbar>(
        kit::Rect(0, 0, kit::Screen::main().bounds().width(), kit::Toolbar::defaultHeight));
    bar->setItems(
        {kit::create<kit::BarButtonItem>(kit::BarButtonSystemItem::FlexibleSpace),
         kit::create<kit::BarButtonItem>(
             std::string("完成"), kit::BarButtonItemStyle::Done,
             kit::weakly(sharedAs<FindLostPublicCon>(),
                         [](FindLostPublicCon& self, kit::BarButtonItem&) { self.doneStartAction(); }))});
    field->setInputAccessoryView(bar);
}

// The picker writes to the field only when its value changes, so pressing done without turning it
// leaves the field empty; today's date fills that gap. Leaving the field another way keeps it
// empty, which the form accepts.
void FindLostPublicCon::doneStartAction() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
    auto field = fieldWithTag(3);
    if (field && Formatter::isNullOrEmpty(kit::Value(field->text()))) {
        field->setText(todayText());
    }
}

// Stops at the first problem, so one message shows at a time. Date and place are optional and not
// checked.
bool FindLostPublicCon::validateFields() {
    auto self = sharedAs<kit::ViewController>();
    if (Formatter::isNullOrEmpty(kit::Value(fieldWithTag(1)->text()))) {
        HUD::showToast(self, std::string("标题不能为空"));
        return false;
    }
    if (!isPhoneNumber(fieldWithTag(2)->text())) {
        return false;
    }
    const std::string detail = mainBodyTextView->text();
    // Length is counted in UTF-16 units: 9 fail and 10 pass, and a character outside the basic
    // plane, such as many emoji, counts as two.
    if (Formatter::isNullOrEmpty(kit::Value(detail)) || board::utf16Length(detail) < 10) {
        HUD::showToast(self, std::string("详细说明不能少于10个字符"));
        return false;
    }
    return true;
}

// An edit sends 1 with the entity's id, a new notice 0 without one. The kind comes from the type
// member and not from the entity, so whoever opens an edit has to set it. The texts go by
// position: title, date, place, phone, detail.
void FindLostPublicCon::send(const std::vector<std::string>& imageIds,
                             std::function<void(const std::string&)> done, std::function<void()> failed) {
    PortAPI::publicFindAndLost(*this, std::move(done), std::string(type == 1 ? "found" : "lost"),
                               entity ? 1 : 0, entity ? entity->idNumber : std::nullopt,
                               fieldWithTag(1)->text(), fieldWithTag(3)->text(), fieldWithTag(4)->text(),
                               fieldWithTag(2)->text(), mainBodyTextView->text(), imageIds,
                               [failed](const PortAPI::Failure&) { failed(); });
}

// An edit only runs TapBackBlock and ignores the id. For a new notice the board is held weakly, so
// if it is gone nothing more happens.
void FindLostPublicCon::published(const std::string& newId) {
    if (entity) {
        if (TapBackBlock) {
            TapBackBlock();
        }
        return;
    }
    if (auto board = del.lock()) {
        board->updateNewTable(newId);
    }
}

} // namespace pellak
