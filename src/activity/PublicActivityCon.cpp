/*
 * Runs the form that publishes a new activity or edits an existing one, chosen by whether `entity`
 * is set when viewDidLoad runs. One cell, built once, holds the input fields; `texts` is the copy
 * of them that the checks and the request read, so readTexts has to run before either. Each
 * request for the cell goes through fillForm, which lays out the picture tiles and starts the next
 * upload. send checks the texts and the picture's URL, calls PortAPI::publicActivity, and on
 * success closes the screen and tells its opener.
 */
#include "activity/PublicActivityCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/SchoolActivityEntity.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Activity.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/PhotoChooseTool.h"
#include "widgets/YYPlaceholderTextView.h"

#include <algorithm>

namespace pellak {

namespace {

// The values index `texts`, and the first six must keep the order of the `fields` arrays in
// viewDidLoad and readTexts, which pair field i with texts[i]. The description is 6, outside those
// loops, because its text lives in the text view.
enum FormField { kFormCategory, kFormTitle, kFormPlace, kFormStart, kFormScope, kFormEnd, kFormDescription };

kit::Color formHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Closes whichever keyboard or picker is open without having to know which field it belongs to;
// with no key window there is nothing to close.
void formEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

std::string formStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

// The turning wheel and the Done actions both write dates through here, so a date field's text has
// one format whichever way it was filled.
std::string formDateText(kit::Date date) {
    return kit::DateFormatter(ActivityDropDownField::kDateFormat).stringFromDate(date);
}

// Turns blank text into nullopt for the request. The test is the one setValueSubmit uses, so a
// text that passed there is not dropped here.
std::optional<std::string> formUnlessEmpty(const std::string& text) {
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        return std::nullopt;
    }
    return text;
}

// Removes the first name that begins with "全部": the list's catch-all is no category.
void formRemoveCatchAll(std::vector<std::string>& names) {
    // rfind from position 0 can match only at the very start, so a name with these characters
    // further in stays.
    auto at = std::find_if(names.begin(), names.end(),
                           [](const std::string& name) { return name.rfind("全部", 0) == 0; });
    if (at != names.end()) {
        names.erase(at);
    }
}

} // namespace

// ---- Drop-down field ---------------------------------------------------------------------------

void ActivityDropDownField::addDoneBar() {
    auto bar = kit::create<kit::Toolbar>(kit::Rect(0, 0, 320, kit::Toolbar::defaultHeight));
    bar->setItems(
        {kit::create<kit::BarButtonItem>(kit::BarButtonSystemItem::FlexibleSpace),
         kit::create<kit::BarButtonItem>(std::string("完成"), kit::BarButtonItemStyle::Done,
                                         kit::weakly(sharedAs<ActivityDropDownField>(),
                                                     [](ActivityDropDownField& me, kit::BarButtonItem&) {
                                                         // `done` is read at the tap and not when the bar is
                                                         // built, so buildForm can assign it after useList or
                                                         // useDates has run.
                                                         if (me.done) {
                                                             me.done();
                                                         }
                                                     }))});
    setInputAccessoryView(bar);
}

// Turns the field into a picker over `list`: the wheel becomes the input view in place of the
// keyboard, and the field itself answers the picker's questions about rows. The names are stored
// before reloadAllComponents, which makes the picker ask for them.
void ActivityDropDownField::useList(std::vector<std::string> list) {
    names = std::move(list);
    listPicker = kit::create<kit::PickerView>(kit::Rect(0, 0, 320, 216));
    listPicker->dataSource =
        std::static_pointer_cast<kit::PickerViewDataSource>(sharedAs<ActivityDropDownField>());
    listPicker->delegate =
        std::static_pointer_cast<kit::PickerViewDelegate>(sharedAs<ActivityDropDownField>());
    listPicker->reloadAllComponents();
    setInputView(listPicker);
    addDoneBar();
}

// Turns the field into a date and time picker. Nothing is written to the text here, so it stays as
// it was until the wheel moves; doneStartAction and doneEndAction cover the case where it never
// does.
void ActivityDropDownField::useDates() {
    datePicker = kit::create<kit::DatePicker>(kit::Rect(0, 0, 320, 216));
    datePicker->setDatePickerMode(kit::DatePickerMode::DateAndTime);
    datePicker->addTarget(
        kit::ControlEventValueChanged,
        kit::weakly(sharedAs<ActivityDropDownField>(), [](ActivityDropDownField& me, kit::Control&) {
            if (!me.datePicker) {
                return;
            }
            me.setText(formDateText(me.datePicker->date()));
            // The text is set first, so a `chosen` handler already finds the new value in the
            // field.
            if (me.chosen) {
                me.chosen(me);
            }
        }));
    setInputView(datePicker);
    addDoneBar();
}

int ActivityDropDownField::numberOfRowsInComponent(kit::PickerView&, int) {
    return static_cast<int>(names.size());
}

std::optional<std::string> ActivityDropDownField::titleForRow(kit::PickerView&, int row, int) {
    // A row outside the list, such as row 0 of an empty one, gets no title instead of an
    // out-of-range read.
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) {
        return std::nullopt;
    }
    return names[static_cast<std::size_t>(row)];
}

// Writes the picked name straight into the field, which is why the Done action of the list fields
// only has to end editing. A row outside the list leaves the text as it is.
void ActivityDropDownField::didSelectRow(kit::PickerView&, int row, int) {
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) {
        return;
    }
    setText(names[static_cast<std::size_t>(row)]);
    if (chosen) {
        chosen(*this);
    }
}

// ---- Text limits -------------------------------------------------------------------------------

std::size_t PublicActivityCon::utf16Length(const std::string& text) {
    // Lengths are counted in UTF-16 units, the units in which limitedEdit applies the edit range.
    // An emoji made of a surrogate pair counts as two.
    return kit::text::toUtf16(text).size();
}

// Applies an edit to `text` and shortens only the inserted part to fit `limit`. For "abcd" with
// range (1, 2), replacement "xyz" and limit 4, the kept parts are "a" and "d", the room is 2, and
// the result is "axyd".
std::string PublicActivityCon::limitedEdit(const std::string& text, kit::Range range,
                                           const std::string& replacement, std::size_t limit) {
    const std::u16string current = kit::text::toUtf16(text);
    const std::size_t start = std::min(range.location, current.size());
    // The length is clamped to what follows `start` before it is added, so a very large length
    // cannot wrap the sum round.
    const std::size_t end = std::min(current.size(), start + std::min(range.length, current.size() - start));
    const std::u16string before = current.substr(0, start);
    const std::u16string after = current.substr(end);
    std::u16string inserted = kit::text::toUtf16(replacement);
    const std::size_t kept = before.size() + after.size();
    // The comparison guards the unsigned subtraction. When the kept text alone reaches the limit
    // nothing is inserted, but the selected range is still removed and the kept text is not
    // shortened.
    const std::size_t room = kept >= limit ? 0 : limit - kept;
    if (inserted.size() > room) {
        // With a room of 3 and "ab" followed by a two-unit emoji, inserted[2] is the emoji's first
        // half, so the cut drops to 2 and only "ab" goes in.
        std::size_t cut = room;
        // Never half a surrogate pair.
        if (cut > 0 && inserted[cut - 1] >= 0xD800 && inserted[cut - 1] <= 0xDBFF) {
            --cut;
        }
        inserted.resize(cut);
    }
    return kit::text::fromUtf16(before + inserted + after);
}

// The order matters: the lists are cleaned and `texts` is filled before buildForm, which copies
// the lists into the pickers and the description into its text view. The table comes last because
// its reload needs the finished cell.
void PublicActivityCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    formRemoveCatchAll(datasScope);
    formRemoveCatchAll(datasType);
    setTitle(titleText);
    NavBar::setLeftButtonWithImage(
        sharedAs<PublicActivityCon>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<PublicActivityCon>(), [](PublicActivityCon& me) { me.leftButtonClick(); }));
    // With an entity the form opens filled and the right button updates that activity; without one
    // the button publishes a new one.
    if (entity) {
        NavBar::setRightButtonWithTitle(
            sharedAs<PublicActivityCon>(), std::string("保存"),
            kit::weakly(sharedAs<PublicActivityCon>(), [](PublicActivityCon& me) { me.rightUpdate(); }));
        texts[kFormCategory] = entity->activityType.value_or("");
        texts[kFormTitle] = entity->name.value_or("");
        texts[kFormDescription] = entity->descriptionMy.value_or("");
        texts[kFormStart] = entity->startTime.value_or("");
        texts[kFormPlace] = entity->place.value_or("");
        texts[kFormEnd] = entity->endTime.value_or("");
        // The scope is derived from schoolId alone, any value but 0 giving the first label. send
        // later looks this label up through datas->valueOf, so its wording matters there.
        texts[kFormScope] = entity->schoolId != 0 ? "校内" : "校外";
    } else {
        NavBar::setRightButtonWithTitle(
            sharedAs<PublicActivityCon>(), std::string("发布"),
            kit::weakly(sharedAs<PublicActivityCon>(), [](PublicActivityCon& me) { me.rightConfig(); }));
    }
    buildForm();
    // The one form row keeps its fields for the screen's life: they are filled once here, and
    // read back into the saved texts whenever the form is checked or a picture changes, so that
    // a reload never takes back what was typed since.
    const std::shared_ptr<kit::TextField> fields[] = {formCell_->titltTextField, formCell_->phoneTextField,
                                                      formCell_->placeTextField, formCell_->timeTextField,
                                                      formCell_->scopeField,     formCell_->endTimeField};
    for (std::size_t i = 0; i < 6; ++i) {
        fields[i]->setText(texts[i]);
    }
    // The stored picture becomes a tile that already has its URL and has isUploadDo set, so
    // fillForm leaves it out of the uploads and send accepts it at once.
    if (entity && entity->image && !entity->image->empty()) {
        auto tile = kit::create<PWMainView>(kit::Rect(0, 0, 58, 58));
        tile->errorReloadImage = true;
        tile->url = entity->image;
        tile->minUrl = entity->listImage;
        tile->photoId = entity->idNumber;
        tile->isUploadDo = true;
        tile->createURLImageView();
        upLoadViewList.push_back(tile);
    }
    tableView = kit::create<kit::TableView>(view()->bounds(), kit::TableViewStyle::Plain);
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(formHex("#F2F2F2"));
    tableView->setDataSource(
        std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<PublicActivityCon>()));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<PublicActivityCon>()));
    view()->addSubview(tableView);
    tableView->reloadData();
}

// ---- Form row ----------------------------------------------------------------------------------

ActivityPublicCell::ActivityPublicCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Builds six bands, each with a label and a field, in the order of `rows`. The bands get no frame
// here; layoutSubviews places them once the row's width is known.
void ActivityPublicCell::didCreate() {
    kit::TableViewCell::didCreate();
    auto content = contentView();
    content->setBackgroundColor(formHex("#F2F2F2"));
    struct Row {
        const char* label;
        const char* placeholder;
        int tag;
    };
    const Row rows[] = {{"分类", "请选择分类", 1},         {"标题", "活动标题，20字以内", 2},
                        {"地点", "活动地点，30字以内", 3}, {"开始", "活动开始时间", 4},
                        {"范围", "请选择活动范围", 5},     {"结束", "活动结束时间", 6}};
    std::vector<std::shared_ptr<kit::TextField>> fields;
    for (const auto& row : rows) {
        auto band = kit::create<kit::View>();
        band->setBackgroundColor(kit::Color::whiteColor());
        content->addSubview(band);
        bands_.push_back(band);
        auto label = kit::create<kit::Label>(kit::Rect(10, 0, 40, 40));
        label->setText(std::string(row.label));
        label->setFont(kit::Font::systemFont(15));
        label->setTextColor(formHex("#333333"));
        band->addSubview(label);
        std::shared_ptr<kit::TextField> field;
        // Tags 2 and 3, the title and the place, are plain text fields. The static casts below
        // rely on this choice: indexes 0, 3, 4 and 5 must be drop-down fields.
        if (row.tag == 2 || row.tag == 3) {
            field = kit::create<kit::TextField>();
        } else {
            field = kit::create<ActivityDropDownField>();
        }
        // The tag also selects the length limit in shouldChangeCharactersInRange, so renumbering
        // the rows means changing that method too.
        field->tag = row.tag;
        field->setPlaceholder(std::string(row.placeholder));
        field->setFont(kit::Font::systemFont(15));
        band->addSubview(field);
        fields.push_back(field);
    }
    // The member names do not follow the content: titltTextField holds the category and
    // phoneTextField holds the title.
    titltTextField = std::static_pointer_cast<ActivityDropDownField>(fields[0]);
    phoneTextField = fields[1];
    placeTextField = fields[2];
    timeTextField = std::static_pointer_cast<ActivityDropDownField>(fields[3]);
    scopeField = std::static_pointer_cast<ActivityDropDownField>(fields[4]);
    endTimeField = std::static_pointer_cast<ActivityDropDownField>(fields[5]);
    typeView = bands_[0];
    titleView = bands_[1];
    placeView = bands_[2];
    scopeView = bands_[4];
    uploadImagButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, 10, 58, 58));
    uploadImagButton->setImage(kit::Image::named("add_photo"));
    uploadImagButton->setBackgroundColor(kit::Color::whiteColor());
    content->addSubview(uploadImagButton);
}

void ActivityPublicCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // The bands run the row's width below the picture row and above the description box at 320.
    const double width = contentView()->bounds().width();
    // The picture row takes 10 + 58 + 10 = 78 points. Each band is 40 high with a gap of 1, so
    // they start at 78, 119, 160 and so on.
    double y = 78;
    for (const auto& band : bands_) {
        band->setFrame(kit::Rect(0, y, width, 40));
        // back() is the field because it was added after the label; a subview added to the band
        // later would be resized in its place. The field starts at 56 and leaves 10 free at the
        // right, and max keeps the width from going negative in a narrow row.
        band->subviews().back()->setFrame(kit::Rect(56, 0, std::max(0.0, width - 66), 40));
        y += 40 + 1;
    }
}

// ---- Form --------------------------------------------------------------------------------------

void PublicActivityCon::buildForm() {
    formCell_ = kit::create<ActivityPublicCell>();
    formCell_->selectionStyle = kit::TableViewCellSelectionStyle::None;
    auto self = sharedAs<PublicActivityCon>();
    auto fieldDelegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
    auto& cell = *formCell_;
    const std::shared_ptr<kit::TextField> fields[] = {cell.titltTextField, cell.phoneTextField,
                                                      cell.placeTextField, cell.timeTextField,
                                                      cell.scopeField,     cell.endTimeField};
    for (const auto& field : fields) {
        field->delegate = fieldDelegate;
    }
    for (const auto& field : std::initializer_list<std::shared_ptr<kit::TextField>>{
             cell.endTimeField, cell.timeTextField, cell.phoneTextField, cell.titltTextField}) {
        field->placeholderColor = formHex("#999999");
    }
    // Creates mainBgView, so it has to run before the next line adds that view to the cell.
    initPlaceholderTextView();
    cell.contentView()->addSubview(mainBgView);
    cell.titltTextField->useList(datasType);
    cell.scopeField->useList(datasScope);
    // Both date pickers must exist before a `chosen` handler runs, because each handler reaches
    // into the other field's picker without a null check.
    cell.timeTextField->useDates();
    cell.endTimeField->useDates();
    cell.timeTextField->done = kit::weakly(self, [](PublicActivityCon& me) { me.doneStartAction(); });
    cell.endTimeField->done = kit::weakly(self, [](PublicActivityCon& me) { me.doneEndAction(); });
    for (const auto& drop : {cell.titltTextField, cell.scopeField}) {
        drop->done = [] { formEndEditing(); };
    }
    // A start time is the earliest end; an end time the latest start.
    cell.timeTextField->chosen = kit::weakly(self, [](PublicActivityCon& me, ActivityDropDownField& field) {
        if (field.datePicker) {
            me.formCell_->endTimeField->datePicker->setMinimumDate(field.datePicker->date());
        }
    });
    cell.endTimeField->chosen = kit::weakly(self, [](PublicActivityCon& me, ActivityDropDownField& field) {
        if (field.datePicker) {
            me.formCell_->timeTextField->datePicker->setMaximumDate(field.datePicker->date());
        }
    });
    cell.uploadImagButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](PublicActivityCon& me, kit::Control&) { me.selectImag(); }));
}

void PublicActivityCon::initPlaceholderTextView() {
    const double width = kit::Screen::main().bounds().width();
    mainBgView = kit::create<kit::View>(kit::Rect(0, 320, width, 180));
    mainBgView->setBackgroundColor(kit::Color::whiteColor());
    mainBgView->layer.cornerRadius = 5;
    mainBgView->setClipsToBounds(true);
    mainBodyTextView = kit::create<YYPlaceholderTextView>(kit::Rect(0, 0, width, 150));
    mainBodyTextView->setFont(kit::Font::systemFont(15));
    mainBodyTextView->tag = 7;
    mainBodyTextView->setText(texts[kFormDescription]);
    mainBodyTextView->setPlaceholder(std::string("详细说明，5至500个字，必填 "));
    mainBodyTextView->placeholderTextColor = kit::Color(0.6, 0.6, 0.6, 1);
    mainBodyTextView->setTextColor(kit::Color(0.6, 0.6, 0.6, 1));
    mainBodyTextView->delegate =
        std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<PublicActivityCon>());
    mainBodyTextView->returnKeyType = kit::ReturnKeyType::Done;
    mainBgView->addSubview(mainBodyTextView);
    // The counter starts at 180 - 22 = 158, below the 150-point text view, and ends at 172, inside
    // the 180-point box that clips its content.
    surplusLabel = kit::create<kit::Label>(kit::Rect(8, 180 - 22, width - 16, 14));
    surplusLabel->setFont(kit::Font::systemFont(15));
    surplusLabel->setTextAlignment(kit::TextAlignment::Right);
    surplusLabel->setTextColor(kit::Color(0.745, 0.745, 0.745, 1));
    mainBgView->addSubview(surplusLabel);
    // Comes last, since updateCounter does nothing until both the text view and the label exist.
    updateCounter();
}

void PublicActivityCon::updateCounter() {
    if (surplusLabel && mainBodyTextView) {
        // The 500 is written out here and not taken from kDescriptionLimit, so a change of the
        // limit has to be made in both places.
        surplusLabel->setText(std::to_string(utf16Length(mainBodyTextView->text())) + "/500");
    }
}

// Copies what the fields show into `texts`. Before the form is built there is nothing to read, and
// the stored texts stay as they are.
void PublicActivityCon::readTexts() {
    if (formCell_) {
        const std::shared_ptr<kit::TextField> fields[] = {
            formCell_->titltTextField, formCell_->phoneTextField, formCell_->placeTextField,
            formCell_->timeTextField,  formCell_->scopeField,     formCell_->endTimeField};
        for (std::size_t i = 0; i < 6; ++i) {
            texts[i] = fields[i]->text();
        }
    }
    if (mainBodyTextView) {
        texts[kFormDescription] = mainBodyTextView->text();
    }
}

// Runs each time the table asks for the cell, so it has to be repeatable: the tiles are taken out
// and added again from upLoadViewList, while the text of the fields is left alone.
void PublicActivityCon::fillForm() {
    updateCounter();
    auto content = formCell_->contentView();
    // Loops over a copy, because removeFromSuperview changes the content view's own list of
    // subviews.
    for (const auto& sub : std::vector<std::shared_ptr<kit::View>>(content->subviews())) {
        if (std::dynamic_pointer_cast<PWMainView>(sub)) {
            sub->removeFromSuperview();
        }
    }
    formCell_->uploadImagButton->setFrame(kit::Rect(10, 10, 58, 58));
    // The add button has the same frame as the first tile, so it shows only while there is no
    // tile.
    formCell_->uploadImagButton->setHidden(!upLoadViewList.empty());
    bool started = false;
    for (std::size_t i = 0; i < upLoadViewList.size(); ++i) {
        const auto& tile = upLoadViewList[i];
        // Each tile stands 58 + 10 points to the right of the one before: tile 0 at 10, tile 1 at
        // 78.
        tile->setFrame(kit::Rect(static_cast<double>(i) * (58 + 10) + 10, 10, 58, 58));
        tile->layer.cornerRadius = 5;
        tile->setClipsToBounds(true);
        // The tag carries the tile's place in upLoadViewList. It is renewed on each fill, so after
        // a removal the tap handler below still reads the current index.
        tile->tag = kTileTag + static_cast<int>(i);
        content->addSubview(tile);
        // One upload at a time, in order; a failed tile waits for its own tap to be tried again
        // and holds no one up.
        if (!started && tile->image && !tile->isUploadDo && !tile->isUploadFailed) {
            // Set even when this tile is already uploading, which keeps the tiles after it waiting
            // until a later fill.
            started = true;
            if (!tile->isUploadDoing) {
                tile->isUploadDoing = true;
                tile->uploadImage(PortAPI::serverURL(PortAPI::kRestServerSetting, "rest/activity/upload"),
                                  formStored("userSchoolId"), formStored("userIdNumber"));
            }
        }
        // A tile needs both a URL and a photoId to open in the viewer. The test for an empty
        // recognizer list keeps repeated fills from stacking a second tap on the same tile.
        if (tile->url && !tile->url->empty() && tile->photoId && !tile->photoId->empty() &&
            tile->gestureRecognizers().empty()) {
            tile->userInteractionEnabled = true;
            // The tile owns its recognizer, so a strong capture in the handler would make the tile
            // keep itself alive.
            std::weak_ptr<PWMainView> shown = tile;
            tile->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
                sharedAs<PublicActivityCon>(), [shown](PublicActivityCon& me, kit::GestureRecognizer&) {
                    if (auto tapped = shown.lock()) {
                        me.showMaxImage(static_cast<std::size_t>(tapped->tag - kTileTag));
                    }
                })));
        }
    }
}

// Hands back the same cell on each call, so a reload is simply the way to run fillForm again.
std::shared_ptr<kit::TableViewCell> PublicActivityCon::cellForRowAtIndexPath(kit::TableView&,
                                                                             const kit::IndexPath&) {
    fillForm();
    return formCell_;
}

// ---- Editing -----------------------------------------------------------------------------------

bool PublicActivityCon::shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                                      const std::string& replacement) {
    const std::size_t limit = field.tag == 2 ? kTitleLimit : field.tag == 3 ? kPlaceLimit : 0;
    // A limit of 0 stands for no limit and applies to fields other than title and place. Deletions
    // pass as well, since they cannot make the text longer.
    if (limit == 0 || replacement.empty()) {
        return true;
    }
    const std::string next = limitedEdit(field.text(), range, replacement, limit);
    const std::u16string current = kit::text::toUtf16(field.text());
    const std::size_t replaced =
        std::min(range.length, current.size() - std::min(range.location, current.size()));
    // The right side is the length the edit would have uncut. With 18 units typed, nothing
    // selected, 5 inserted and a limit of 20, it is 23 while `next` has 20, so the shortened text
    // is set here and false stops the field from applying the edit itself. Equal lengths mean
    // nothing was cut.
    if (utf16Length(next) == current.size() - replaced + utf16Length(replacement)) {
        return true;
    }
    field.setText(next);
    return false;
}

bool PublicActivityCon::textFieldShouldReturn(kit::TextField&) {
    formEndEditing();
    return true;
}

bool PublicActivityCon::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                                const std::string& replacement) {
    // The Done key arrives as a lone newline, so it closes the keyboard and is not inserted. A
    // newline inside a longer pasted text does not match and goes on to the length check.
    if (replacement == "\n") {
        formEndEditing();
        return false;
    }
    if (replacement.empty()) {
        return true;
    }
    const std::string next = limitedEdit(textView.text(), range, replacement, kDescriptionLimit);
    const std::u16string current = kit::text::toUtf16(textView.text());
    const std::size_t replaced =
        std::min(range.length, current.size() - std::min(range.location, current.size()));
    if (utf16Length(next) == current.size() - replaced + utf16Length(replacement)) {
        return true;
    }
    textView.setText(next);
    // Returning false means the view makes no edit of its own, so the counter is brought up to
    // date by hand.
    updateCounter();
    return false;
}

void PublicActivityCon::textViewDidChange(kit::TextView&) {
    updateCounter();
}

// An untouched wheel has written nothing, so Done fills an empty start field with the present
// time; a time already there stays.
void PublicActivityCon::doneStartAction() {
    formEndEditing();
    if (formCell_ && formCell_->timeTextField->text().empty()) {
        formCell_->timeTextField->setText(formDateText(kit::Date::now()));
    }
}

// Follows the same rule as doneStartAction, on the end field.
void PublicActivityCon::doneEndAction() {
    formEndEditing();
    if (formCell_ && formCell_->endTimeField->text().empty()) {
        formCell_->endTimeField->setText(formDateText(kit::Date::now()));
    }
}

// ---- Pictures ----------------------------------------------------------------------------------

void PublicActivityCon::selectImag() {
    formEndEditing();
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<PublicActivityCon>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    // clickedButtonAtIndex ignores sheets with another tag, so this number has to match the one
    // tested there.
    sheet->tag = 777;
    sheet->showInView(view());
}

void PublicActivityCon::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    if (sheet.tag != 777) {
        return;
    }
    const auto title = sheet.buttonTitleAtIndex(buttonIndex);
    // The choice goes by the button's title and not its index, so the wording must match the
    // titles in selectImag. Cancel ends here.
    if (title != "拍照" && title != "从相册中选择") {
        return;
    }
    // Made on first use and kept by the screen, so the tool outlives this method while the camera
    // or the album is open.
    if (!photoTool) {
        photoTool = kit::create<PhotoChooseTool>();
    }
    auto picked =
        kit::weakly(sharedAs<PublicActivityCon>(), [](PublicActivityCon& me, const PhotoList& photos) {
            // A null list leaves the form as it was.
            if (!photos) {
                return;
            }
            for (const auto& photo : *photos) {
                me.createUploadView(photo);
            }
        });
    if (title == "拍照") {
        photoTool->showCameraWithVC(sharedAs<PublicActivityCon>(), picked);
    } else {
        photoTool->showAlbumWithVC(sharedAs<PublicActivityCon>(), 1, picked);
    }
}

// Puts a picked picture on the form as a tile with an image and no URL set. The reload at the end
// leads to fillForm, which uploads the tile in its turn.
void PublicActivityCon::createUploadView(const kit::ImagePtr& image) {
    if (!image) {
        return;
    }
    auto tile = kit::create<PWMainView>(kit::Rect(0, 0, 58, 58));
    tile->image = image;
    tile->del = std::static_pointer_cast<UploadUpdateTableDelegate>(sharedAs<PublicActivityCon>());
    tile->createImageView();
    upLoadViewList.push_back(tile);
    readTexts();
    if (tableView) {
        tableView->reloadData();
    }
}

// The tiles call this as their delegate. The reload leads to fillForm again, which is how the next
// waiting tile gets its upload started.
void PublicActivityCon::uploadUpdateTable() {
    readTexts();
    if (tableView) {
        tableView->reloadData();
    }
}

void PublicActivityCon::showMaxImage(std::size_t index) {
    std::vector<std::shared_ptr<PictureRecord>> records;
    for (const auto& tile : upLoadViewList) {
        if (tile->url && !tile->url->empty() && tile->photoId && !tile->photoId->empty()) {
            records.push_back(kit::create<PictureRecord>(*tile->url));
        }
    }
    auto window = kit::Application::shared().keyWindow();
    // Past this check there is at least one record and so at least one tile, which keeps size() -
    // 1 below from wrapping round.
    if (records.empty() || !window) {
        return;
    }
    imageViewController = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::move(records)),
        static_cast<long>(std::min(index, upLoadViewList.size() - 1)),
        kit::weakly(sharedAs<PublicActivityCon>(),
                    [](PublicActivityCon& me, long removed) {
                        // The index arrives signed and the list may have changed since the viewer
                        // opened, so both ends are checked before the erase.
                        if (removed < 0 || static_cast<std::size_t>(removed) >= me.upLoadViewList.size()) {
                            return;
                        }
                        me.readTexts();
                        me.upLoadViewList.erase(me.upLoadViewList.begin() + removed);
                        if (me.tableView) {
                            me.tableView->reloadData();
                        }
                    }),
        nullptr);
    // The window is given only the view; the imageViewController member keeps its controller alive
    // meanwhile.
    window->addSubview(imageViewController->view());
}

// ---- Sending -----------------------------------------------------------------------------------

bool PublicActivityCon::setValueSubmit() {
    formEndEditing();
    readTexts();
    auto empty = [](const std::string& text) { return Formatter::isNullOrEmpty(kit::Value(text)); };
    // Only the first failing check is reported, in the order of the chain. The end time has no
    // check and may stay empty; send then passes nullopt for it.
    const char* problem = nullptr;
    if (empty(texts[kFormCategory])) {
        problem = "请选择分类";
    } else if (empty(texts[kFormTitle])) {
        problem = "标题不能为空";
    } else if (empty(texts[kFormPlace])) {
        problem = "活动地点不能为空";
    } else if (empty(texts[kFormScope])) {
        problem = "活动范围不能为空";
    } else if (empty(texts[kFormStart])) {
        problem = "活动开始时间不能为空";
    } else if (empty(texts[kFormDescription]) || utf16Length(texts[kFormDescription]) < 5) {
        // Reached below five UTF-16 units: two emoji of two units each make 4 and are refused,
        // three make 6 and pass.
        problem = "详细说明不能少于5个字符";
    }
    if (problem) {
        HUD::showToast(sharedAs<PublicActivityCon>(), std::string(problem));
        return false;
    }
    return true;
}

// Publishes with doType 0 and updates with doType 1. The checks come before the loading box is
// shown, so a refused send has no box to take down.
void PublicActivityCon::send(int doType) {
    if (!setValueSubmit()) {
        return;
    }
    // The request carries the first tile's picture alone, so only that tile needs its URL by now.
    // A form without a picture passes.
    if (!upLoadViewList.empty() && (!upLoadViewList.front()->url || upLoadViewList.front()->url->empty())) {
        HUD::showToast(sharedAs<PublicActivityCon>(), std::string(kUploading));
        return;
    }
    auto self = sharedAs<PublicActivityCon>();
    HUD::showLoadingWithMessage(self, std::string(doType == 0 ? "发布中..." : "修改中..."));
    std::optional<std::string> type;
    std::optional<std::string> scope;
    // The request gets the values looked up for the shown names, with 0 for the category and 1 for
    // the scope. Without `datas` both stay nullopt.
    if (datas) {
        type = datas->valueOf(0, texts[kFormCategory]);
        scope = datas->valueOf(1, texts[kFormScope]);
    }
    std::optional<std::string> image;
    std::optional<std::string> listImage;
    if (!upLoadViewList.empty()) {
        image = upLoadViewList.front()->url;
        listImage = upLoadViewList.front()->minUrl;
    }
    // The entity's id goes along only with an update; publishing passes nullopt in its place.
    PortAPI::publicActivity(
        *this, doType == 1 && entity ? entity->idNumber : std::nullopt, type, doType,
        formUnlessEmpty(texts[kFormTitle]), formUnlessEmpty(texts[kFormPlace]), scope,
        formUnlessEmpty(texts[kFormStart]), formUnlessEmpty(texts[kFormEnd]),
        formUnlessEmpty(texts[kFormDescription]), listImage, image,
        kit::weakly(self,
                    [doType](const std::shared_ptr<PublicActivityCon>& me, const std::string& id) {
                        HUD::hideLoading(me);
                        // Both are copied out before the dismissal, because the completion may run
                        // when the screen is already gone. `del` is locked only then, so a list
                        // that no longer exists is skipped. A publish hands the new id to that
                        // list, while an update runs TapBackBlock if there is one.
                        auto del = me->del;
                        auto back = me->TapBackBlock;
                        me->dismissViewController(false, [del, back, id, doType] {
                            if (doType == 0) {
                                if (auto list = del.lock()) {
                                    list->updateNewTable(id);
                                }
                            } else if (back) {
                                back();
                            }
                        });
                    }),
        kit::weakly(self, [](const std::shared_ptr<PublicActivityCon>& me, const PortAPI::Failure&) {
            // The operation shows the server's text or the failed request's own.

            HUD::hideLoading(me);
        }));
}

void PublicActivityCon::rightConfig() {
    send(0);
}

void PublicActivityCon::rightUpdate() {
    send(1);
}

// Leaving drops what was typed, so the screen asks first. Confirming dismisses the screen;
// cancelling closes just the alert.
void PublicActivityCon::leftButtonClick() {
    formEndEditing();
    MessageAlert::alert()
        ->setTitle(std::string("系统提示"))
        ->setMessage(std::string("确定要返回？"))
        ->addButton(
            std::string("取消"), [](MessageAlert& alert) { alert.dismiss(); },
            MessageAlert::ButtonRole::Cancel)
        ->addButton(
            std::string("确认"),
            kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, sharedAs<PublicActivityCon>(),
                             [](PublicActivityCon& me, MessageAlert&) { me.dismissViewController(true); }))
        ->show();
}

} // namespace pellak
