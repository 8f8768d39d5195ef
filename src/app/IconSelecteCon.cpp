/*
 * Lets the user pick modules from a two-section list and stores the chosen types. viewDidLoad
 * fills dataArray with the types offered for the school and seletedArray with the earlier choice,
 * and the table's rows are drawn from both. A tap changes seletedArray alone; only save writes it
 * to user defaults, so leaving without confirming drops the changes.
 */
#include "app/IconSelecteCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/MainModuleTool.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "widgets/FilterView.h"

#include <algorithm>
#include <cstdlib>

namespace pellak {

namespace {

constexpr const char* kSectionColor = "#E3E1E2";

kit::Color pickerColor(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// On a width of 320 the name runs from 15 to 265, the mark from 280 to 300, and the line takes the
// last point of the 44-point height.
std::shared_ptr<FilterCell> makeRow(double width) {
    auto cell =
        kit::create<FilterCell>(kit::TableViewCellStyle::Default, std::string(FilterCell::kIdentifier));
    cell->setFrame(kit::Rect(0, 0, width, 44));
    auto name = kit::create<kit::Label>(kit::Rect(15, 0, width - 70, 44));
    name->setFont(kit::Font::systemFont(15));
    auto mark = kit::create<kit::ImageView>(kit::Rect(width - 40, 12, 20, 20));
    mark->setImage(kit::Image::named("ic_select"));
    auto line = kit::create<kit::ImageView>(kit::Rect(0, 43, width, 1));
    // The content view has to own the parts: the cell's own fields are weak and would be empty
    // once this function returns.
    for (const auto& part : std::vector<std::shared_ptr<kit::View>>{name, mark, line}) {
        cell->contentView()->addSubview(part);
    }
    cell->nameLabel = name;
    cell->selectButton = mark;
    cell->spaiderImage = line;
    return cell;
}

} // namespace

void IconSelecteCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::optional<std::string>("模块选择"));
    NavBar::setRightButtonWithTitle(
        sharedAs<kit::ViewController>(), "确认",
        kit::weakly(sharedAs<IconSelecteCon>(), [](IconSelecteCon& self) { self.save(); }));
    auto& defaults = kit::UserDefaults::standard();
    std::vector<std::string> campus, discover;
    for (const auto& type :
         MainModuleTool::createDefaultMain(defaults.objectForKey("userSchoolId").description())) {
        // Type "11" gets no row, even when the school's defaults contain it.
        if (type == "11") {
            continue;
        }
        // A type without a module lands in the campus list, and its row then has no name.
        auto module = MainModuleTool::getMainModuleVO(
            static_cast<std::int32_t>(std::strtol(type.c_str(), nullptr, 10)));
        (module && module->bFound ? discover : campus).push_back(type);
    }
    // Index 0 is campus and 1 is discover; viewForHeaderInSection picks its titles by the same
    // order.
    dataArray = {campus, discover};
    // Stored types are taken over unfiltered, so one that is not on offer now has no row, yet
    // stays in the list and is written back by save.
    seletedArray.clear();
    if (auto stored = defaults.arrayForKey(kChosenKey)) {
        for (const auto& item : stored->items()) {
            seletedArray.push_back(item.description());
        }
    }
    tableView = kit::create<kit::TableView>(view()->bounds());
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<IconSelecteCon>()));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<IconSelecteCon>()));
    view()->addSubview(tableView);
}

std::size_t IconSelecteCon::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section < dataArray.size() ? dataArray[section].size() : 0;
}

std::shared_ptr<kit::TableViewCell> IconSelecteCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                          const kit::IndexPath& path) {
    // Rows are recycled, so the fixed looks are set once on creation, while name and mark are set
    // on each call; otherwise a reused row would show its former module.
    auto cell = std::dynamic_pointer_cast<FilterCell>(
        table.dequeueReusableCellWithIdentifier(FilterCell::kIdentifier));
    if (!cell) {
        cell = makeRow(kit::Screen::main().bounds().width());
        if (auto line = cell->spaiderImage.lock()) {
            line->setHidden(true);
        }
        if (auto mark = cell->selectButton.lock()) {
            mark->layer.cornerRadius = 4;
            mark->layer.borderColor = pickerColor("cccccc");
            mark->layer.borderWidth = 0.2;
        }
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    }
    const auto& type = dataArray[path.section][path.row];
    auto module =
        MainModuleTool::getMainModuleVO(static_cast<std::int32_t>(std::strtol(type.c_str(), nullptr, 10)));
    if (auto name = cell->nameLabel.lock()) {
        name->setText(module ? module->strName : std::nullopt);
    }
    if (auto mark = cell->selectButton.lock()) {
        mark->setHidden(std::find(seletedArray.begin(), seletedArray.end(), type) == seletedArray.end());
    }
    return cell;
}

std::shared_ptr<kit::View> IconSelecteCon::viewForHeaderInSection(kit::TableView&, std::size_t section) {
    auto header = kit::create<kit::View>(kit::Rect(0, 0, kit::Screen::main().bounds().width(), 30));
    header->setBackgroundColor(pickerColor(kSectionColor));
    auto label = kit::create<kit::Label>(kit::Rect(10, 0, 90, 30));
    label->setTextColor(pickerColor("#999999"));
    label->setBackgroundColor(kit::Color::clearColor());
    label->setText(section == 0 ? "校园" : "发现");
    header->addSubview(label);
    return header;
}

std::shared_ptr<kit::View> IconSelecteCon::viewForFooterInSection(kit::TableView&, std::size_t) {
    auto footer = kit::create<kit::View>(kit::Rect(0, 0, kit::Screen::main().bounds().width(), 1));
    footer->setBackgroundColor(pickerColor(kSectionColor));
    return footer;
}

// Toggles the tapped type. A new one goes to the front, and save keeps that order: {"3", "5"}
// becomes {"8", "3", "5"} after tapping "8", then {"8", "5"} after tapping "3".
void IconSelecteCon::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    const auto& type = dataArray[path.section][path.row];
    if (auto found = std::find(seletedArray.begin(), seletedArray.end(), type); found != seletedArray.end()) {
        seletedArray.erase(found);
    } else {
        seletedArray.insert(seletedArray.begin(), type);
    }
    // Marks are updated only in cellForRowAtIndexPath, so the table has to ask for its rows again.
    table.reloadData();
}

// With nothing chosen, an empty array is stored rather than the key removed. The choice is saved
// even when there is no navigation controller to pop.
void IconSelecteCon::save() {
    kit::Array chosen;
    for (const auto& type : seletedArray) {
        chosen.add(kit::Value(type));
    }
    kit::UserDefaults::standard().setObject(kit::Value(chosen), kChosenKey);
    if (auto stack = navigationController()) {
        stack->popViewController(true);
    }
}

} // namespace pellak
