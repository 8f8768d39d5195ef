/*
 * Shows the shipping addresses as a list of cards and opens a second screen for editing or adding
 * one. The list screen owns a vector of shared addressVO records, from which the table's data
 * source calls build rows on demand. Card buttons carry their row number into clickMoren,
 * clickEdit or clickDelete; marking a default or deleting changes the vector and reloads the
 * table, which binds the buttons to fresh row numbers. The editor is told its mode and record
 * through public fields, which have to be set before its view loads.
 */
#include "account/ManageAddressCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "account/AccountUI.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

constexpr const char* kYes = "YES";
constexpr const char* kNo = "NO";

std::shared_ptr<kit::Button> addressButton(const std::shared_ptr<kit::View>& parent) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setTitleColor(Custom::colorWithHexString(kit::Value("666666")));
    parent->addSubview(button);
    return button;
}

} // namespace

// The default mark is text, and the list screen compares it with "YES" exactly, so any other
// value, such as "yes" or an empty text, counts as not default.
std::shared_ptr<addressVO> addressVO::createByName(const std::string& name, const std::string& phone,
                                                   const std::string& address, const std::string& isDefault) {
    auto vo = std::make_shared<addressVO>();
    vo->name = name;
    vo->phone = phone;
    vo->address = address;
    vo->isDefault = isDefault;
    return vo;
}

// The identifier given to the base class is the same one cellForRowAtIndexPath asks the table for;
// if the two differed, finished cells could not be found for reuse.
ManageCell::ManageCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Builds the subviews without frames, because the cell's size is not settled here; layoutSubviews
// places them and relies on each of them existing. The text of the two fixed buttons is set once,
// while the row's own texts are filled in by cellForRowAtIndexPath.
void ManageCell::didCreate() {
    kit::TableViewCell::didCreate();
    cellBackView = kit::create<kit::View>();
    cellBackView->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(cellBackView);
    nameBtn = addressButton(cellBackView);
    phoneBtn = addressButton(cellBackView);
    whereTitle = kit::create<kit::Label>();
    whereTitle->setFont(kit::Font::systemFont(15));
    whereTitle->setNumberOfLines(0);
    cellBackView->addSubview(whereTitle);
    morenBtn = addressButton(cellBackView);
    editBtn = addressButton(cellBackView);
    editBtn->setTitle(std::string("编辑"));
    delegateBtn = addressButton(cellBackView);
    delegateBtn->setTitle(std::string("删除"));
    whereLogBtn = addressButton(cellBackView);
    otherView = kit::create<kit::View>();
    cellBackView->addSubview(otherView);
}

void ManageCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // The card is inset by 8 at the left, top and right but reaches the bottom of the cell, so the
    // gap between two cards is the top inset of the lower one.
    cellBackView->setFrame(kit::Rect(8, 8, w - 16, h - 8));
    const double inner = w - 16;
    nameBtn->setFrame(kit::Rect(35, 8, inner / 2 - 35, 35));
    phoneBtn->setFrame(kit::Rect(inner / 2, 8, inner / 2 - 8, 35));
    // The height is what remains between the name row and the button row: a cell 140 high gives
    // 140 - 8 - 51 - 55 = 26. These numbers belong together with the sum in
    // heightForRowAtIndexPath, so change both at once.
    whereTitle->setFrame(kit::Rect(35, 51, inner - 35 - 8, h - 8 - 51 - 55));
    morenBtn->setFrame(kit::Rect(8, h - 8 - 40, 110, 30));
    // Edit and delete are placed from the right edge: on a card 359 wide, edit covers 229 to 289
    // and delete 291 to 351, leaving 8 at the side.
    editBtn->setFrame(kit::Rect(inner - 130, h - 8 - 40, 60, 30));
    delegateBtn->setFrame(kit::Rect(inner - 68, h - 8 - 40, 60, 30));
    whereLogBtn->setFrame(kit::Rect(8, 51, 20, 20));
}

void ManageAddressCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("收货地址管理"));
    const auto bounds = view()->bounds();
    // The table stops 50 short of the bottom, which is exactly the strip the add button takes.
    tableview = kit::create<kit::TableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - 50),
                                            kit::TableViewStyle::Plain);
    tableview->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<ManageAddressCon>();
    tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableview);
    addButton =
        account::addWideButton(view(), kit::Rect(0, bounds.height() - 50, bounds.width(), 50), "新增地址");
    addButton->addTarget(kit::ControlEventTouchUpInside,
                         kit::weakly(self, [](ManageAddressCon& me, kit::Control&) { me.addButtonClick(); }));
    // Comes last because it reloads the table, which has to exist and have its data source by
    // then.
    test();
}

void ManageAddressCon::test() {
    // Sample addresses: nothing stores the list yet.
    dataArray = {addressVO::createByName("张同学", "13800000001", "示范大学东校区3号宿舍楼", kYes),
                 addressVO::createByName("李同学", "13800000002", "示范大学西校区图书馆北侧快递点", kNo)};
    tableview->reloadData();
}

// Measures by laying out a throwaway label: the width is fixed, the line count is unlimited, and
// sizeToFit finds the height. The font has to stay the same as that of whereTitle in ManageCell,
// or rows come out too tall or too short for their text.
double ManageAddressCon::getHeight(const std::string& address) {
    auto label = kit::create<kit::Label>(kit::Rect(0, 0, kit::Screen::main().bounds().width() - 35 - 16, 0));
    label->setNumberOfLines(0);
    label->setFont(kit::Font::systemFont(15));
    label->setText(address);
    label->sizeToFit();
    return label->frame().height();
}

std::optional<double> ManageAddressCon::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const std::string text = path.row < dataArray.size() ? dataArray[path.row]->address : std::string();
    // The fixed part adds up to 122, of which layoutSubviews spends 114 around the address label.
    // A text 18 high thus gives a row of 140 and a label of 26, 8 more than was measured.
    return getHeight(text) + 16 + 51 + 30 + 25;
}

std::shared_ptr<kit::TableViewCell> ManageAddressCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                            const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<ManageCell>(
        table.dequeueReusableCellWithIdentifier(ManageCell::kIdentifier));
    // Nothing to reuse, or a cell of another type, both end in a null pointer here. Styling that
    // is the same for all rows is applied once, at creation.
    if (!cell) {
        cell = kit::create<ManageCell>();
        PellakUitlCommon::setFlat(cell->cellBackView, 5);
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    }
    if (path.row >= dataArray.size()) {
        return cell;
    }
    const auto& address = dataArray[path.row];
    cell->nameBtn->setTitle(address->name);
    cell->phoneBtn->setTitle(address->phone);
    cell->whereTitle->setText(address->address);
    // Both branches set title, colour and image, since a reused cell may still show the opposite
    // state.
    if (address->isDefault == kYes) {
        cell->morenBtn->setTitle(std::string("默认地址"));
        cell->morenBtn->setTitleColor(kit::Color::redColor());
        cell->morenBtn->setImage(kit::Image::named("defaultSelect"));
        nowDefault = static_cast<std::int32_t>(path.row);
    } else {
        cell->morenBtn->setTitle(std::string("设为默认"));
        cell->morenBtn->setTitleColor(Custom::colorWithHexString(kit::Value("999999")));
        cell->morenBtn->setImage(kit::Image::named("default"));
    }
    const std::size_t row = path.row;
    // A reused cell arrives with handlers bound to its former row, so these are removed before the
    // new ones are added; otherwise one tap could act on two rows.
    for (auto* button : {&cell->morenBtn, &cell->editBtn, &cell->delegateBtn}) {
        (*button)->tag = static_cast<long>(row);
        (*button)->removeTarget("", kit::ControlEventTouchUpInside);
    }
    // The row is captured by value, so the handler keeps the number it was built with. It is
    // correct until the list changes, which is why deletion reloads the table.
    cell->morenBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ManageAddressCon>(),
                    [row](ManageAddressCon& me, kit::Control&) { me.clickMoren(row); }));
    cell->editBtn->addTarget(kit::ControlEventTouchUpInside,
                             kit::weakly(sharedAs<ManageAddressCon>(),
                                         [row](ManageAddressCon& me, kit::Control&) { me.clickEdit(row); }));
    cell->delegateBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ManageAddressCon>(),
                    [row](ManageAddressCon& me, kit::Control&) { me.clickDelete(row); }));
    return cell;
}

// Makes the row the one default: all marks are cleared first, then this one is set. A row past the
// end, or one that is already the default, changes nothing and causes no reload.
void ManageAddressCon::clickMoren(std::size_t row) {
    if (row >= dataArray.size() || dataArray[row]->isDefault == kYes) {
        return;
    }
    // Every other address loses the mark: the remembered row may be gone after a deletion.
    for (const auto& address : dataArray) {
        address->isDefault = kNo;
    }
    dataArray[row]->isDefault = kYes;
    nowDefault = static_cast<std::int32_t>(row);
    tableview->reloadData();
}

void ManageAddressCon::clickEdit(std::size_t row) {
    if (row >= dataArray.size()) {
        return;
    }
    auto editor = kit::create<EditAddressCon>();
    // The editor receives the list's own record, not a copy, so a change made through this pointer
    // would show in the list at its next reload.
    editor->vo = dataArray[row];
    editor->addOrEdit = "Edit";
    account::pushScreen(sharedAs<kit::ViewController>(), editor);
}

void ManageAddressCon::clickDelete(std::size_t row) {
    if (row >= dataArray.size()) {
        return;
    }
    dataArray.erase(dataArray.begin() + static_cast<std::ptrdiff_t>(row));
    // The remembered default row no longer holds after the list moved up.
    nowDefault = -1;
    // Searches for the mark instead of adjusting the old number: with the default in row 2,
    // deleting row 0 yields 1, and deleting the default itself leaves -1.
    for (std::size_t i = 0; i < dataArray.size(); ++i) {
        if (dataArray[i]->isDefault == kYes) {
            nowDefault = static_cast<std::int32_t>(i);
        }
    }
    tableview->reloadData();
}

void ManageAddressCon::addButtonClick() {
    auto editor = kit::create<EditAddressCon>();
    // No record is handed over in this mode, so the editor's vo stays null.
    editor->addOrEdit = "add";
    account::pushScreen(sharedAs<kit::ViewController>(), editor);
}

void EditAddressCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    // The rows are 45 apart, from 74 to 209. They are created before the mode is checked because
    // updateUI writes into them.
    manTextFiled = account::addFieldRow(view(), 74, "收货人", false);
    phoneTextFiled = account::addFieldRow(view(), 119, "手机号码", false);
    zoneTextFiled = account::addFieldRow(view(), 164, "所在地区", false);
    addressTextFiled = account::addFieldRow(view(), 209, "详细地址", false);
    if (addOrEdit == "Edit") {
        setTitle(std::string("编辑地址"));
        updateUI();
    } else if (addOrEdit == "add") {
        setTitle(std::string("添加新地址"));
    }
    NavBar::setRightButtonWithTitle(
        sharedAs<kit::ViewController>(), std::string("确定"),
        kit::weakly(sharedAs<EditAddressCon>(), [](EditAddressCon& me) { me.done(); }));
}

// Without a record the fields are left as they were created.
void EditAddressCon::updateUI() {
    if (!vo) {
        return;
    }
    manTextFiled->setText(vo->name);
    phoneTextFiled->setText(vo->phone);
    zoneTextFiled->setText(vo->address);
    addressTextFiled->setText(vo->address);
}

} // namespace pellak
