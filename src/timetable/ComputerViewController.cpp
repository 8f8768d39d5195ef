/*
 * Runs the NCRE score query: a form for date, province, level, name, number and captcha, a chooser
 * for the level, and a card showing the score. The form takes dates and provinces from the user
 * defaults or, failing that, from the server, and turns the chosen texts into ids when the query
 * is sent. The level chooser stores its name-to-id map in the defaults and posts the chosen name
 * as a notification, and the form picks up both. A score that arrives is handed on under a
 * defaults key, from which the card reads it back. DropDownTextField supplies the picker used by
 * the date and province rows.
 */
#include "timetable/ComputerViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/hexColor.h"
#include "Entity/ScoreVO.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Score.h"
#include "timetable/EnglishViewController.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

// The form passes the score on under this key and ComputerDetailCon reads it back under the same
// one, so the two must stay equal.
constexpr const char* kStored = "kQuerryComputer";
constexpr const char* kCookie = "computersCookie";
constexpr const char* kTimes = "computerArryTime";
constexpr const char* kTimesIds = "computerArryTimeDic";
constexpr const char* kProvinces = "computerArryProvience";
constexpr const char* kProvincesIds = "computerArryProvienceDic";
// Written by ComputerLevelViewController and read by ComputerViewController; it is the only way
// the level ids reach the form.
constexpr const char* kLevels = "computerArrySub";
constexpr const char* kWaiting = "请等待";

kit::UserDefaults& ncreDefaults() {
    return kit::UserDefaults::standard();
}

kit::Color ncreHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// The choice lists are kept as keyed archives: texts in order, and text to id.
void storeTexts(const std::vector<std::string>& texts, const char* key) {
    kit::Array array;
    for (const auto& text : texts) {
        array.add(kit::Value(text));
    }
    ncreDefaults().setObject(kit::Value(Common::archiveCarPriceData(kit::Value(array))), key);
}

void storeIds(const std::map<std::string, std::int64_t>& ids, const char* key) {
    kit::Dictionary dictionary;
    for (const auto& [text, id] : ids) {
        dictionary.set(text, kit::Value(static_cast<long long>(id)));
    }
    ncreDefaults().setObject(kit::Value(Common::archiveCarPriceData(kit::Value(dictionary))), key);
}

// Gives an empty value when nothing is stored under the key, so the loaders below treat a missing
// archive like one of the wrong kind.
kit::Value storedValue(const char* key) {
    const auto bytes = ncreDefaults().dataForKey(key);
    return bytes ? Common::unarchiveObjectWithData(*bytes) : kit::Value();
}

// No result means that no array could be read, which sends initData to the server. Items that are
// not text are skipped.
std::optional<std::vector<std::string>> loadTexts(const char* key) {
    const auto array = storedValue(key).array();
    if (!array) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const auto& item : *array) {
        if (item.isText()) {
            texts.push_back(*item.text());
        }
    }
    return texts;
}

// A missing archive gives an empty map, and entries whose id is not a number are left out; a text
// without an id is then caught by the lookup in querryBtnClick.
std::map<std::string, std::int64_t> loadIds(const char* key) {
    std::map<std::string, std::int64_t> ids;
    if (const auto dictionary = storedValue(key).dictionary()) {
        for (const auto& [text, id] : *dictionary) {
            if (id.isNumber()) {
                ids[text] = id.integerValue();
            }
        }
    }
    return ids;
}

// Appends to what is there, so the caller clears both containers first. Options without a text are
// skipped. Two options with the text "A" and the ids 3 and 5 put "A" in the list twice, and both
// stand for id 5.
void fillChoices(const std::vector<std::shared_ptr<ExamDateVO>>& options, std::vector<std::string>& texts,
                 std::map<std::string, std::int64_t>& ids) {
    for (const auto& option : options) {
        if (!option || !option->strContent) {
            continue;
        }
        texts.push_back(*option->strContent);
        ids[*option->strContent] = option->numID; // a later equal text wins
    }
}

} // namespace

// ---- DropDownTextField -------------------------------------------------------------------------

DropDownTextField::~DropDownTextField() {
    // The panel is a subview of the key window, not of this field, so it would stay on the screen
    // after the field is gone.
    if (panel_) {
        panel_->removeFromSuperview();
    }
}

// Opens a picker panel at the bottom of the key window in place of a keyboard. Without a window,
// with the field disabled or with nothing to choose from, no panel opens. The result is false on
// every path, so callers cannot tell from it whether the panel was opened.
bool DropDownTextField::becomeFirstResponder() {
    auto window = kit::Application::shared().keyWindow();
    if (!window || !isEnabled() || itemList.empty()) {
        return false;
    }
    // A second tap on the row would otherwise put a new panel over the old one and lose the
    // pointer needed to remove the old one.
    closePanel();
    // Another field's keyboard would take up the same bottom edge as the panel.
    window->endEditing(true);
    const auto bounds = window->bounds();
    const double pickerHeight = kit::PickerView::defaultHeight;
    // The top lies at the window height less 40 for the bar and less the picker's height, and the
    // panel is as high as those two together, so it ends exactly at the window's bottom edge.
    panel_ = kit::create<kit::View>(
        kit::Rect(0, bounds.height() - 40 - pickerHeight, bounds.width(), 40 + pickerHeight));
    panel_->setBackgroundColor(kit::Color::whiteColor());
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, bounds.width(), 40));
    bar->setBackgroundColor(ncreHex("F7F7F7"));
    auto done = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(bounds.width() - 50, 0, 40, 40));
    done->setTitle(std::string("完成"));
    done->titleLabel()->setFont(kit::Font::systemFont(13));
    done->setTitleColor(kit::Color::blackColor());
    done->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(sharedAs<DropDownTextField>(), [](DropDownTextField& self, kit::Control&) {
                        // Turning the wheel already goes through choose, so this serves the user
                        // who taps the button without turning it. If the text is not in the list,
                        // for instance still blank, the row on display is taken, and max turns a
                        // "no row" answer of -1 into row 0. A text that is in the list stays as it
                        // is.
                        if (!self.isOptionalDropDown && self.picker_) {
                            const auto listed =
                                std::find(self.itemList.begin(), self.itemList.end(), self.text());
                            if (listed == self.itemList.end()) {
                                self.choose(std::max(0, self.picker_->selectedRowInComponent(0)));
                            }
                        }
                        self.closePanel();
                    }));
    bar->addSubview(done);
    panel_->addSubview(bar);
    picker_ = kit::create<kit::PickerView>(kit::Rect(0, 40, bounds.width(), pickerHeight));
    picker_->dataSource = std::static_pointer_cast<kit::PickerViewDataSource>(sharedAs<DropDownTextField>());
    picker_->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(sharedAs<DropDownTextField>());
    // The picker opens on the row that matches the field's text, or on the first row when the text
    // is blank or no longer listed.
    const auto current = std::find(itemList.begin(), itemList.end(), text());
    picker_->selectRow(current == itemList.end() ? 0 : static_cast<int>(current - itemList.begin()), 0);
    panel_->addSubview(picker_);
    // Escape closes the picker and its bar, keeping the text as it was.
    kit::markOverlay(*panel_, kit::weakly(sharedAs<DropDownTextField>(), &DropDownTextField::closePanel));
    window->addSubview(panel_);
    return false; // the panel stands in for the keyboard
}

// Can be called with no panel open, as becomeFirstResponder does. Dropping picker_ as well matters
// because the button's handler uses it to tell whether there is a picker to read.
void DropDownTextField::closePanel() {
    if (panel_) {
        panel_->removeFromSuperview();
        panel_.reset();
    }
    picker_.reset();
}

// The range is checked because itemList can be replaced while the picker is open: the form assigns
// it again whenever its table reloads.
std::optional<std::string> DropDownTextField::titleForRow(kit::PickerView&, int row, int) {
    return row >= 0 && static_cast<std::size_t>(row) < itemList.size() ? std::optional(itemList[row])
                                                                       : std::nullopt;
}

void DropDownTextField::didSelectRow(kit::PickerView&, int row, int) {
    choose(row);
}

// Shared by the wheel and the finish button. A row outside the list changes nothing. The text is
// set before the callback runs, so the callback finds the field already up to date.
void DropDownTextField::choose(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= itemList.size()) {
        return;
    }
    setText(itemList[row]);
    if (didSelectItem) {
        didSelectItem(itemList[row]);
    }
}

// ---- ComputerViewCell --------------------------------------------------------------------------

ComputerViewCell::ComputerViewCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// The field fills the space between the title and the check image. For w = 320 it is 155 wide and
// runs from 125 to 280, where the image begins.
void ComputerViewCell::didCreate() {
    kit::TableViewCell::didCreate();
    const double w = kit::Screen::main().bounds().width();
    fontButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 0, 110, 44));
    fontButton->setTitleColor(ncreHex("333333"));
    fontButton->titleLabel()->setFont(kit::Font::systemFont(15));
    fontButton->contentHorizontalAlignment = kit::ContentHorizontalAlignment::Left;
    fontButton->userInteractionEnabled = false; // a tap belongs to the row
    contentView()->addSubview(fontButton);
    cellText = kit::create<DropDownTextField>(kit::Rect(125, 0, w - 165, 44));
    cellText->setFont(kit::Font::systemFont(15));
    cellText->setTextColor(ncreHex("666666"));
    cellText->setTextAlignment(kit::TextAlignment::Right);
    contentView()->addSubview(cellText);
    checkImageView = kit::create<kit::ImageView>(kit::Rect(w - 40, 12, 20, 20));
    contentView()->addSubview(checkImageView);
}

// Adds a new line view at each call, so it is called once per cell, right after the cell is
// created. The flexible top margin and width keep the line on the bottom edge when the content
// view is resized later.
void ComputerViewCell::initCellUI() {
    const auto size = contentView()->bounds().size;
    auto line = kit::create<kit::View>(kit::Rect(0, size.height - 0.5, size.width, 0.5));
    line->setBackgroundColor(kit::Color::lightGrayColor());
    line->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleTopMargin;
    contentView()->addSubview(line);
}

// ---- ComputerViewController --------------------------------------------------------------------

void ComputerViewController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(ncreHex("#f2f2f2"));
    // Room for all the rows without scrolling: three choice rows of 44, the input row of 192 and
    // 32 points for the gaps, 356 in all. The query button starts 15 below that, at 371. A change
    // in heightForRowAtIndexPath has to be followed here.
    cTableView = kit::create<kit::TableView>(kit::Rect(0, 0, w, 8 + 3 * 44 + 16 + 192 + 8));
    cTableView->setBackgroundColor(ncreHex("#f2f2f2"));
    cTableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    querryButton = kit::create<kit::Button>(kit::ButtonType::Custom,
                                            kit::Rect(15, cTableView->frame().maxY() + 15, w - 30, 44));
    querryButton->setTitle(std::string("查询"));
    querryButton->setTitleColor(kit::Color::whiteColor());
    querryButton->setBackgroundColor(ncreHex("32cbbb"));
    root->addSubview(cTableView);
    root->addSubview(querryButton);
    setView(root);
}

// Connects the form and starts filling it. The waiting notice shown here is taken down in
// initData, by the province list or by a failed request.
void ComputerViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // The input row serves the NCRE captcha whichever way the form was opened.
    ncreDefaults().setObject(kit::Value("2"), "queryType");
    MyMBProgressHUD::show(std::string(kWaiting));
    setTitle(std::string(kTitle));
    // Disabled until startTime finds the form filled in.
    querryButton->setEnabled(false);
    const auto owner = sharedAs<ComputerViewController>();
    startTicking();
    querryButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(owner, [](ComputerViewController& self, kit::Control&) { self.querryBtnClick(); }));
    // The table needs its source and delegate before initData, which reloads it at once when the
    // lists are already stored.
    cTableView->setDataSource(sharedAs<ComputerViewController>());
    cTableView->setDelegate(sharedAs<ComputerViewController>());
    initData();
    cTableView->bounces = false;
    // The level chooser answers through this notification. The name and the "computerLevel" key
    // must match what quedingClick posts.
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kUpdateLable, nullptr,
        kit::weakly(owner, [](ComputerViewController& self, const kit::Notification& note) {
            self.updateLable(note.userInfo["computerLevel"].textOr());
        }));
    // The form starts in the mode in which startTime asks for the captcha and querryBtnClick sends
    // the number as the identity card's.
    ncreDefaults().setBool(true, "isIdCard");
    ncreDefaults().setBool(false, "isExamCard");
}

// The level chooser may have stored new ids while it covered the form, and initData runs only
// once, at loading. Without this second read a level chosen there for the first time would have no
// id in querryBtnClick.
void ComputerViewController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    dicSub = loadIds(kLevels);
}

// Fills the date and province lists independently of each other. A list found in the defaults is
// used as it is, without asking the server; otherwise it is fetched, stored and then shown. The
// containers are emptied first because fillChoices appends.
void ComputerViewController::initData() {
    PellakUitlCommon::setFlat(querryButton, 5);
    arryTime.clear();
    arryProvience.clear();
    dicDate.clear();
    dicProvience.clear();
    dicSub = loadIds(kLevels);
    // A list that cannot be fetched ends the waiting with the server's word; the form stays.
    auto failed =
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ComputerViewController>(),
                         [](const std::shared_ptr<ComputerViewController>& self,
                            const PortAPI::Failure& failure) { HUD::showToast(self, failure.text()); });
    if (auto stored = loadTexts(kTimes)) {
        arryTime = *stored;
        // Texts and ids lie under separate keys. The texts decide whether the stored copy is used,
        // and the ids are simply read along with them.
        dicDate = loadIds(kTimesIds);
        choicesArrived(true);
    } else {
        PortAPI::getQueryNcreDate(*this,
                                  kit::weakly(sharedAs<ComputerViewController>(),
                                              [](ComputerViewController& self,
                                                 const std::vector<std::shared_ptr<ExamDateVO>>& dates) {
                                                  // Texts and ids are stored together from the same
                                                  // reply, so the next opening of the form finds a
                                                  // matching pair and skips the request.
                                                  fillChoices(dates, self.arryTime, self.dicDate);
                                                  storeTexts(self.arryTime, kTimes);
                                                  storeIds(self.dicDate, kTimesIds);
                                                  ncreDefaults().synchronize();
                                                  self.choicesArrived(true);
                                              }),
                                  failed);
    }
    if (auto stored = loadTexts(kProvinces)) {
        arryProvience = *stored;
        dicProvience = loadIds(kProvincesIds);
        choicesArrived(false);
        // No province request is made on this path, so no reply would come to take the waiting
        // notice down.
        MyMBProgressHUD::hidden();
    } else {
        PortAPI::getQueryNcreProvince(
            *this,
            kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ComputerViewController>(),
                             [](const std::shared_ptr<ComputerViewController>& self,
                                const std::vector<std::shared_ptr<ExamDateVO>>& provinces) {
                                 fillChoices(provinces, self->arryProvience, self->dicProvience);
                                 storeTexts(self->arryProvience, kProvinces);
                                 storeIds(self->dicProvience, kProvincesIds);
                                 ncreDefaults().synchronize();
                                 self->choicesArrived(false);
                             }),
            failed);
    }
}

// For dates the last entry is preselected: from "A", "B", "C" the form starts with "C". An empty
// list clears the date. A province is not preselected and has to be picked. The reload hands the
// new lists to the cells, which hold copies of them.
void ComputerViewController::choicesArrived(bool dates) {
    if (dates) {
        dateText = arryTime.empty() ? std::string() : arryTime.back();
    }
    cTableView->reloadData();
}

// Null for a row past the third and also for a row the table has not asked for yet, so callers
// have to check.
std::shared_ptr<ComputerViewCell> ComputerViewController::choiceCell(std::size_t row) {
    return row < 3 ? choiceCells_[row] : nullptr;
}

std::shared_ptr<kit::TableViewCell>
ComputerViewController::cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.section == 1) {
        // The input row is made once and kept in a member instead of being reused through the
        // table. What the user typed thus survives reloads, and startTime and querryBtnClick can
        // read its fields directly.
        if (!cell) {
            cell = kit::create<EnglishViewCell>();
            PellakUitlCommon::setFlat(cell->refreshButton, 5);
            cell->changeCellHeight =
                kit::weakly(sharedAs<ComputerViewController>(),
                            [](ComputerViewController& self) { self.cTableView->reloadData(); });
        }
        // Each time the row is shown anew (a mode chosen, the table reloaded) it is filled as the
        // form opened: the own name when the field is blank, and a new captcha.
        if (!Common::judgeValidString(kit::Value(cell->nameText->text()))) {
            cell->nameText->setText(ncreDefaults().stringForKey("name").value_or(""));
        }
        fetchCaptcha();
        return cell;
    }
    // There are three choice slots; a higher row is treated as the last one so that the index
    // stays inside the array.
    const std::size_t row = path.row < 3 ? path.row : 2;
    // A reference to the slot, so that the cell created below is kept and the next reload finds it
    // again.
    auto& choice = choiceCells_[row];
    if (!choice) {
        choice = kit::create<ComputerViewCell>();
        choice->selectionStyle = kit::TableViewCellSelectionStyle::None;
        choice->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
        choice->initCellUI();
        // Makes the picker's finish button choose a row when the field holds no listed text.
        choice->cellText->isOptionalDropDown = false;
        // The row is captured by value because the callback runs long after this call. Row 0 sets
        // the date and row 1 the province; the level row never opens a picker, since its field is
        // disabled below.
        choice->cellText->didSelectItem = kit::weakly(
            sharedAs<ComputerViewController>(), [row](ComputerViewController& self, const std::string& item) {
                (row == 0 ? self.dateText : self.provinceText) = item;
            });
    }
    choice->fontButton->setTitle(arryData[row]);
    // The controller's members, not the cells, hold the chosen texts; each reload writes them back
    // into the fields, so a choice that was not saved there would be lost.
    if (row == 0) {
        choice->cellText->setText(dateText);
        choice->cellText->itemList = arryTime;
    } else if (row == 1) {
        choice->cellText->setText(provinceText);
        choice->cellText->itemList = arryProvience;
    } else {
        choice->cellText->setText(levelText);
        // The level comes from its own screen. With the field switched off a tap goes to the row,
        // and didSelectRowAtIndexPath opens the chooser.
        choice->cellText->setEnabled(false);
        choice->cellText->userInteractionEnabled = false;
    }
    return choice;
}

std::optional<double> ComputerViewController::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath& path) {
    // The NCRE row keeps its captcha in both modes, so it keeps the height that has room for it.
    return path.section == 0 ? 44.0 : 192.0;
}

// The date and province rows open their picker, the level row pushes the chooser, and the input
// section does not react. The result of becomeFirstResponder is ignored because it is false even
// when the panel opens.
void ComputerViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.section != 0) {
        return;
    }
    if (path.row < 2) {
        if (auto choice = choiceCell(path.row)) {
            choice->cellText->becomeFirstResponder();
        }
        return;
    }
    if (auto navigation = navigationController()) {
        navigation->pushViewController(kit::create<ComputerLevelViewController>(), true);
    }
}

// The member is set as well as the field: if the cell does not exist yet, cellForRowAtIndexPath
// takes the text from levelText later.
void ComputerViewController::updateLable(const std::string& level) {
    levelText = level;
    if (auto choice = choiceCell(2)) {
        choice->cellText->setText(level);
    }
}

// Asks for a new captcha and passes the picture's address and its state to the input row together,
// as they come from one reply. The form is held weakly, so a reply after it has closed is dropped.
void ComputerViewController::fetchCaptcha() {
    PortAPI::getQueryNcreCode(
        *this,
        kit::weakly(sharedAs<ComputerViewController>(),
                    [](ComputerViewController& self, const std::string& url, const std::string& state) {
                        if (self.cell) {
                            self.cell->showCaptcha(url, state);
                        }
                    }),
        kit::weakly(sharedAs<ComputerViewController>(),
                    [](const std::shared_ptr<ComputerViewController>& self, const PortAPI::Failure& failure) {
                        HUD::showToast(self, failure.text());
                    }));
}

// Recomputes whether the query may be sent: date, province, level, name and number must be filled
// in, and in identity card mode the captcha too. With the other five filled and the captcha blank,
// the button is off in that mode and on in the other.
void ComputerViewController::startTime() {
    // The cell has to be tested first: it is null until the table asks for the input row, and the
    // later terms read its fields.
    bool enabled = cell && !dateText.empty() && !provinceText.empty() && !levelText.empty() &&
                   !cell->nameText->text().empty() && !cell->numberText->text().empty();
    if (enabled && ncreDefaults().boolForKey("isIdCard")) {
        enabled = Common::judgeValidString(kit::Value(cell->validText->text()));
    }
    querryButton->setEnabled(enabled);
}

// Tests the length alone, not the characters: 18 and 16 pass, 17 and an empty text do not.
bool ComputerViewController::isIDNumber(const std::string& number) {
    const std::size_t characters = kit::text::length16(number);
    return characters == 18 || characters == 16;
}

// Checks the number first, then the three choices, and sends only when both hold. Either check
// ends with a toast and leaves the form as it was.
void ComputerViewController::querryBtnClick() {
    if (!cell) {
        return;
    }
    const std::string number = cell->numberText->text();
    if (!isIDNumber(number)) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kBadNumber));
        return;
    }
    // The form holds texts while the server is asked by id. A lookup fails when a choice is blank
    // or when its id was not found in the defaults, even though the text is on display.
    const auto date = dicDate.find(dateText);
    const auto province = dicProvience.find(provinceText);
    const auto subject = dicSub.find(levelText);
    if (date == dicDate.end() || province == dicProvience.end() || subject == dicSub.end()) {
        // Without the three ids the server cannot answer.
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoChoice));
        return;
    }
    // Only the number of the mode on display goes out; the other mode's is cleared.
    std::optional<std::string> idCard;
    std::optional<std::string> examCard;
    if (ncreDefaults().boolForKey("isIdCard")) {
        idCard = number;
    } else {
        examCard = number;
    }
    MyMBProgressHUD::show(std::string(EnglishViewController::kQuerying));
    // The exam card number goes before the identity card number. Both have the same type, so the
    // compiler would not notice if they were exchanged. Exactly one of them is set here.
    PortAPI::getQueryNcre(
        *this, cell->nameText->text(), std::to_string(date->second), std::to_string(province->second),
        std::to_string(subject->second), examCard, idCard, cell->validText->text(),
        ncreDefaults().stringForKey(kCookie),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ComputerViewController>(),
                         [](ComputerViewController& self, const std::shared_ptr<ScoreVO>& score) {
                             // The reply has come, so the ticking ends before the score is looked
                             // at. A score counts only with a valid user name; without one no card
                             // is opened.
                             self.stopTicking();
                             if (!score || !Common::judgeValidString(kit::Value(score->userName))) {
                                 return;
                             }
                             // The key must be the one ComputerDetailCon::loadData reads, since
                             // the card is created without the score.
                             self.showResult(score, kStored, kit::create<ComputerDetailCon>());
                         }),
        [failed = queryFailed()](const PortAPI::Failure& failure) { failed(failure.text()); });
}

// ---- ComputerLevelViewController ---------------------------------------------------------------

void ComputerLevelViewController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    clTableview = kit::create<kit::TableView>(root->bounds());
    clTableview->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    root->addSubview(clTableview);
    setView(root);
}

void ComputerLevelViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    // -1 stands for no open section, so the chooser first shows the headers alone.
    selectSection = -1;
    level.clear();
    clTableview->setDataSource(sharedAs<ComputerLevelViewController>());
    clTableview->setDelegate(sharedAs<ComputerLevelViewController>());
    initData();
}

// Fetches the subjects: each becomes a section and its children the rows. The ids of all the
// children go into one flat map, whichever subject they belong to, because the form later looks a
// level up by its name alone.
void ComputerLevelViewController::initData() {
    dicSub.clear();
    MyMBProgressHUD::show(std::string(kWaiting));
    PortAPI::getQueryNcreSubject(
        *this,
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<ComputerLevelViewController>(),
            [](ComputerLevelViewController& self, const std::vector<std::shared_ptr<SubjectVO>>& subjects) {
                // Cleared again on arrival, so that the sections come from this reply only.
                self.level.clear();
                for (const auto& subject : subjects) {
                    // Null subjects are dropped here, which lets the table methods use
                    // level[section] without testing the pointer. Null children stay in their
                    // lists, so cellForRowAtIndexPath tests for them.
                    if (!subject) {
                        continue;
                    }
                    self.level.push_back(subject);
                    for (const auto& child : subject->childSubjects) {
                        if (child && child->strContent) {
                            self.dicSub[*child->strContent] = child->numId; // a later equal name wins
                        }
                    }
                }
                // The notification to the form carries only the level's name; the id travels
                // through the defaults and is read in the form's viewWillAppear.
                storeIds(self.dicSub, kLevels);
                self.clTableview->reloadData();
            }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ComputerLevelViewController>(),
                         [](const std::shared_ptr<ComputerLevelViewController>& self,
                            const PortAPI::Failure& failure) { HUD::showToast(self, failure.text()); }));
}

// Only the open section has rows. The test for a negative value comes before the cast, which would
// turn -1 into a huge section number.
std::size_t ComputerLevelViewController::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    if (selectSection < 0 || section != static_cast<std::size_t>(selectSection) || section >= level.size()) {
        return 0;
    }
    return level[section]->childSubjects.size();
}

std::shared_ptr<kit::View> ComputerLevelViewController::viewForHeaderInSection(kit::TableView& table,
                                                                               std::size_t section) {
    const double w = table.bounds().width();
    auto header = kit::create<kit::View>(kit::Rect(0, 0, w, 44));
    header->setBackgroundColor(hexColor::hexStringToColor(kit::Value("#effafd")));
    header->tag = 1111 + static_cast<int>(section);
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(4, 0, w, 44));
    button->contentHorizontalAlignment = kit::ContentHorizontalAlignment::Left;
    button->setContentEdgeInsets(kit::EdgeInsets{0, 10, 0, 0});
    const auto name = section < level.size() ? level[section]->strContent.value_or("") : std::string();
    button->setTitle(name);
    button->setTitleColor(hexColor::hexStringToColor(kit::Value("#5c5d5e")));
    button->titleLabel()->setFont(kit::Font::systemFont(15));
    button->setImage(kit::Image::named("check-ping"));
    // Moves the icon to the right end of the header: for w = 320 the left inset is 268.8.
    button->setImageEdgeInsets(kit::EdgeInsets{1, 0.84 * w, 1, 2});
    // The handler is the same for every header and learns from the tag which section was tapped.
    button->tag = static_cast<int>(section);
    button->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(sharedAs<ComputerLevelViewController>(),
                                  [](ComputerLevelViewController& self, kit::Control& control) {
                                      self.changeSection(control.tag);
                                  }));
    header->addSubview(button);
    return header;
}

std::shared_ptr<kit::TableViewCell>
ComputerLevelViewController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    // The cells come from the table's reuse pool, so everything that differs between rows is set
    // again below.
    auto row = std::dynamic_pointer_cast<ComputerViewCell>(
        table.dequeueReusableCellWithIdentifier(ComputerViewCell::kIdentifier));
    if (!row) {
        row = kit::create<ComputerViewCell>();
    }
    row->selectionStyle = kit::TableViewCellSelectionStyle::None;
    // The cell class is shared with the form; here only its title is wanted, so the check image
    // and the picker field are hidden.
    row->checkImageView->setHidden(true);
    row->cellText->setHidden(true);
    std::string name;
    // Indexes outside the lists, a null child and a child without text all give a blank title.
    if (path.section < level.size() && path.row < level[path.section]->childSubjects.size()) {
        if (const auto& child = level[path.section]->childSubjects[path.row]) {
            name = child->strContent.value_or("");
        }
    }
    row->fontButton->setTitle(name);
    // With the field hidden the title may use the width of the row: for a table 320 wide it runs
    // from 15 to 275 instead of ending at 125.
    row->fontButton->setFrame(kit::Rect(15, 0, table.bounds().width() - 60, 44));
    return row;
}

// Both outcomes are written out because a reused cell still carries the mark of the row it showed
// before.
void ComputerLevelViewController::willDisplayCell(kit::TableView& table,
                                                  const std::shared_ptr<kit::TableViewCell>& row,
                                                  const kit::IndexPath& path) {
    row->setBackgroundColor(kit::Color::whiteColor());
    const auto selected = table.indexPathForSelectedRow();
    // As the chooser always did: the row index alone decides, whatever the section.
    row->setAccessoryType(selected && selected->row == path.row ? kit::TableViewCellAccessoryType::Checkmark
                                                                : kit::TableViewCellAccessoryType::None);
}

// At most one section is open. With section 2 open, a tap on 2 closes it and gives -1, while a tap
// on 0 closes 2 and opens 0.
void ComputerLevelViewController::changeSection(int section) {
    selectSection = section == selectSection ? -1 : section;
    clTableview->reloadData();
}

// Marks the tapped row, prepares the notification's content and leaves the screen a moment later.
// If the table returns no cell for the path, nothing is sent and the chooser stays open.
void ComputerLevelViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    // The marks on view are cleared first, so that only the tapped row shows one.
    for (const auto& visible : table.visibleCells()) {
        visible->setAccessoryType(kit::TableViewCellAccessoryType::None);
    }
    auto tapped = std::dynamic_pointer_cast<ComputerViewCell>(table.cellForRowAtIndexPath(path));
    if (!tapped) {
        return;
    }
    tapped->setAccessoryType(kit::TableViewCellAccessoryType::Checkmark);
    // The name is read back from the title on display. The form searches dicSub for exactly this
    // text, so the title must stay the child's unaltered strContent.
    userInfo = kit::Value(kit::Dictionary{
        {"computerLevel",
         kit::Value(tapped->fontButton->titleForState(kit::ControlStateNormal).value_or(""))}});
    // The delay of zero puts the closing off until this table callback has returned, so the
    // chooser is not popped from inside its own selection handling.
    kit::dispatch::after(0, kit::weakly(sharedAs<ComputerLevelViewController>(),
                                        [](ComputerLevelViewController& self) { self.quedingClick(); }));
}

// Sends the content that didSelectRowAtIndexPath put into userInfo, so it has to run after that.
// The choice is posted before the pop, while this screen is still on the stack.
void ComputerLevelViewController::quedingClick() {
    kit::NotificationCenter::defaultCenter().post(ComputerViewController::kUpdateLable, nullptr, userInfo);
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// ---- ComputerDetailCon -------------------------------------------------------------------------

void ComputerDetailCon::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    auto label = [&](const kit::Rect& frame, double size) { return addLine(*root, frame, size); };
    auto heading = label(kit::Rect(15, 15, w - 30, 24), 15);
    heading->setText(std::string(ComputerViewController::kTitle));
    heading->setTextColor(ncreHex("666666"));
    nameLable = label(kit::Rect(15, 45, w - 30, 24), 17);
    scoreLable = label(kit::Rect(15, 75, w - 30, 50), 40);
    lineImage = kit::create<kit::ImageView>(kit::Rect(w / 2 - 60, 130, 120, 4));
    root->addSubview(lineImage);
    // First positions of the row with date, level and pass mark. For w = 320 they cover 15 to 155,
    // 165 to 255 and 260 to 310; fitLevelButton moves them once the level's name is known.
    timeLable = label(kit::Rect(15, 142, w / 2 - 20, 24), 14);
    levelBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w / 2 + 5, 142, 90, 24));
    levelBtn->setTitleColor(ncreHex("36bbad"));
    levelBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    root->addSubview(levelBtn);
    isPassBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w / 2 + 100, 143, 50, 22));
    isPassBtn->setTitleColor(kit::Color::whiteColor());
    isPassBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    root->addSubview(isPassBtn);
    logLable = label(kit::Rect(15, 176, w - 30, 24), 15);
    addShareButton(*root, kit::Rect(15, 220, w - 30, 44));
    setView(root);
}

void ComputerDetailCon::viewDidLoad() {
    ScoreCardController::viewDidLoad();
    setTitle(std::string(" "));
    loadData();
}

void ComputerDetailCon::fitLevelButton() {
    // The subject's whole name shows: the button takes its title's width (never less than it had)
    // and the pass mark follows it; where the row's right half is too narrow for both, they move
    // left into the date's room, which holds a short "year.month".
    const double w = view()->bounds().width();
    constexpr double kGap = 5, kMargin = 15, kPadding = 12;
    // Measured from the current title, so the title has to be set before this method is called.
    const double title = levelBtn->sizeThatFits({}).width + kPadding;
    // The upper limit leaves room for both margins, the gap and the pass mark, whose width is the
    // 50 given in loadView. For w = 320 the limit is 235; a title measuring 130 gives 142.
    const double levelWidth =
        std::min(std::max(levelBtn->frame().width(), title), w - 2 * kMargin - kGap - 50);
    const double passWidth = isPassBtn->frame().width();
    // Of the usual place right of the middle and the place where the pass mark ends at the right
    // margin, the one further left is taken, but never left of the margin. With w = 320 and a
    // level 142 wide that is min(165, 108) = 108, so the pass mark covers 255 to 305.
    const double x = std::max(kMargin, std::min(w / 2 + 5, w - kMargin - passWidth - kGap - levelWidth));
    levelBtn->setFrame(kit::Rect(x, levelBtn->frame().y(), levelWidth, levelBtn->frame().height()));
    isPassBtn->setFrame(
        kit::Rect(x + levelWidth + kGap, isPassBtn->frame().y(), passWidth, isPassBtn->frame().height()));
    auto time = timeLable->frame();
    // The date ends one gap before the level: with x = 108 it gets 88 points. With the widest
    // level x is 15 and the difference is -5, which max turns into a width of zero.
    time.size.width = std::max(0.0, x - kGap - time.x());
    timeLable->setFrame(time);
}

const char* ComputerDetailCon::storedKey() const {
    return kStored;
}

std::shared_ptr<kit::ViewController> ComputerDetailCon::makeForm() const {
    return kit::create<ComputerViewController>();
}

// Fills the card from the stored score. Without one only the text in logLable is set, and the
// name, score, date and pass mark stay blank.
void ComputerDetailCon::loadData() {
    scoreData = storedScore(kStored);
    PellakUitlCommon::setFlat(levelBtn, 5, hexColor::hexStringToColor(kit::Value("#36bbad")), 1);
    if (!scoreData) {
        logLable->setText(std::string(kNoScoreText));
        return;
    }
    nameLable->setText(scoreData->userName.value_or(""));
    // Year and month joined by a dot: "2016" and "9" give "2016.9".
    timeLable->setText(kit::format("%@.%@", kit::Value(scoreData->strYear), kit::Value(scoreData->strMonth)));
    levelBtn->setTitle(scoreData->strType.value_or(""));
    // Has to follow setTitle, since the width is measured from the new title.
    fitLevelButton();
    scoreLable->setText(kit::Value(scoreData->totalScore).stringValue());
    // This one flag decides the score's colour, the line picture, the closing words and the pass
    // mark, so the four cannot contradict each other.
    const bool passed = scoreData->isPass;
    scoreLable->setTextColor(hexColor::hexStringToColor(kit::Value(passed ? "#32cbbb" : "#999999")));
    lineImage->setImage(kit::Image::named(passed ? "score_line_green" : "score_line_gray"));
    logLable->setText(std::string(passed ? "恭喜你，考试通过了" : "很遗憾，再接再厉吧"));
    isPassBtn->setTitle(std::string(passed ? "通过" : "未通过"));
    isPassBtn->setBackgroundColor(ncreHex(passed ? "32cbbb" : "999999"));
}

} // namespace pellak
