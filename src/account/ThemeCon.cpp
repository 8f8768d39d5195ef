/*
 * Draws the theme colour list and keeps the choice in user defaults, which the screen reads back
 * instead of holding a selection of its own. viewDidLoad fills the rows and attaches the table; a
 * tap stores the row's colour, announces it and reloads, and the cells then work out the tick from
 * the stored string. On leaving, the stored colour is compared with colorString to decide whether
 * the callback runs.
 */
#include "account/ThemeCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "account/AccountNotifications.h"
#include "account/BackArrow.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace pellak {

ThemeCell::ThemeCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void ThemeCell::didCreate() {
    kit::TableViewCell::didCreate();
    colorView = kit::create<kit::View>(kit::Rect(15, 10, 24, 24));
    contentView()->addSubview(colorView);
    nameLabel = kit::create<kit::Label>(kit::Rect(50, 0, 160, 44));
    nameLabel->setFont(kit::Font::systemFont(16));
    contentView()->addSubview(nameLabel);
    selectImage = kit::create<kit::ImageView>(kit::Rect(270, 12, 20, 20));
    selectImage->setImage(kit::Image::named("defaultSelect"));
    contentView()->addSubview(selectImage);
}

void ThemeCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("主题选择"));
    account::setBackArrow(sharedAs<ThemeCon>());
    datas = {{"#000000", "幽静黑"},
             {"#5ed2e9", "跳跳蓝"},
             {"#ff686d", "胭脂红"},
             {"#ff9757", "活力橙"},
             {"#82d577", "青豆绿"}};
    tableView = kit::create<kit::TableView>(view()->bounds(), kit::TableViewStyle::Plain);
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<ThemeCon>()));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<ThemeCon>()));
    view()->addSubview(tableView);
}

std::shared_ptr<kit::TableViewCell> ThemeCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                    const kit::IndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<ThemeCell>(table.dequeueReusableCellWithIdentifier(ThemeCell::kIdentifier));
    // Settings that are the same for each row are made once here; a reused cell keeps them, and
    // the code below refreshes only what depends on the row.
    if (!cell) {
        cell = kit::create<ThemeCell>();
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        cell->colorView->layer.cornerRadius = 5;
        cell->colorView->layer.masksToBounds = true;
    }
    if (path.row >= datas.size()) {
        return cell;
    }
    const auto& [colour, name] = datas[path.row];
    cell->colorView->setBackgroundColor(Custom::colorWithHexString(kit::Value(colour)));
    cell->nameLabel->setText(name);
    const auto current = kit::UserDefaults::standard().stringForKey(kNavDefaultColor);
    // The tick needs an exact match with the stored string, so with nothing stored no row is
    // ticked.
    cell->selectImage->setHidden(current != colour);
    return cell;
}

void ThemeCon::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (path.row >= datas.size()) {
        return;
    }
    auto& defaults = kit::UserDefaults::standard();
    // The colour is stored before the notification goes out, so an observer that reads the key
    // gets the new one. The reload comes last and moves the tick off the old row.
    defaults.setObject(kit::Value(datas[path.row].first), kNavDefaultColor);
    defaults.synchronize();
    kit::NotificationCenter::defaultCenter().post(account::kThemeDidChangeNotification);
    table.reloadData();
}

void ThemeCon::leftButtonClick() {
    // The callback gets an empty value, so a receiver that wants the colour has to read it from
    // user defaults.
    if (TapBackBlock1 && kit::UserDefaults::standard().stringForKey(kNavDefaultColor) != colorString) {
        TapBackBlock1(kit::Value());
    }
    if (presentingViewController()) {
        dismissViewController(true);
    } else if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

} // namespace pellak
