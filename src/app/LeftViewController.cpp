/*
 * Builds the side menu and carries out what its rows stand for. Row 0 is the user's header, rows 1
 * to 4 take their titles from arData, row 5 signs in or out and row 6, there only while nobody is
 * signed in, opens registration. The row count, heights, cells and taps all rely on this
 * numbering, so a change to one has to be made in the others. The cells read the user defaults and
 * the login state when they are built, so a change of user shows only after the table is reloaded.
 * Most rows open a screen made by name, put in a navigation stack of its own, and the side bar
 * closes once that screen is up.
 */
#include "app/LeftViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "Entity/FindMainEntity.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/ScreenNames.h"
#include "app/ShellHooks.h"
#include "app/SliderViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/Screen.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

constexpr const char* kMenuCellLayout = "LeftConCell";
constexpr const char* kMenuInk = "#333333";
constexpr const char* kMenuAction = "32cbbb";

kit::Color menuColor(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::Label> menuLabel(const kit::Rect& frame, double size) {
    auto l = kit::create<kit::Label>(frame);
    l->setFont(kit::Font::systemFont(size));
    l->setBackgroundColor(kit::Color::clearColor());
    return l;
}

// The four cells of the menu's layout file: a menu row, an action row, the header and an identity
// row (which the menu never shows).
void registerMenuCells() {
    // The layout is registered once, though each load runs the function below and builds a new set
    // of cells.
    if (kit::Layouts::hasLayout(kMenuCellLayout)) {
        return;
    }
    kit::Layouts::registerLayout(kMenuCellLayout, [](const std::shared_ptr<kit::Object>&) {
        kit::Layouts::Objects cells;
        for (int i = 0; i < 4; ++i) {
            // The number in the identifier is the cell's place in the set, and dequeueMenuCell
            // asks for reuse under the same name; the two have to stay alike or no cell is ever
            // reused.
            auto cell =
                kit::create<LeftConCell>(kit::TableViewCellStyle::Default, "LeftConCell" + std::to_string(i));
            cell->setBackgroundColor(kit::Color::clearColor());
            auto content = cell->contentView();
            switch (i) {
            case 0: {
                auto title = menuLabel(kit::Rect(40, 0, 120, 39), 15);
                auto size = menuLabel(kit::Rect(150, 0, 70, 39), 13);
                auto arrow = kit::create<kit::ImageView>(kit::Rect(220, 13, 6.5, 13));
                auto dot = kit::create<kit::View>(kit::Rect(20, 16, 6, 6));
                for (const auto& part : std::vector<std::shared_ptr<kit::View>>{title, size, arrow, dot}) {
                    content->addSubview(part);
                }
                // The cell's own references are weak, as the lock calls in cellForRowAtIndexPath
                // show. Adding the parts to the content view is what keeps them alive after this
                // block.
                cell->titleLabelView = title;
                cell->sizeLabel = size;
                cell->rightImage = arrow;
                cell->navColorView = dot;
                break;
            }
            case 1: {
                auto exit = menuLabel(kit::Rect(20, 8, 200, 36), 16);
                exit->setTextAlignment(kit::TextAlignment::Center);
                content->addSubview(exit);
                cell->exitLabel = exit;
                break;
            }
            case 2: {
                auto head = kit::create<kit::ImageView>(kit::Rect(20, 4, 45, 45));
                auto name = menuLabel(kit::Rect(75, 6, 150, 20), 15);
                auto college = menuLabel(kit::Rect(75, 28, 150, 18), 12);
                for (const auto& part : std::vector<std::shared_ptr<kit::View>>{head, name, college}) {
                    content->addSubview(part);
                }
                cell->userHeadImageView = head;
                cell->userNameLabel = name;
                cell->userCollegeLabel = college;
                break;
            }
            default: {
                auto identity = menuLabel(kit::Rect(20, 0, 120, 39), 14);
                auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
                button->setFrame(kit::Rect(150, 5, 70, 29));
                content->addSubview(identity);
                content->addSubview(button);
                cell->identityLable = identity;
                cell->identityButton = button;
                break;
            }
            }
            cells.push_back(cell);
        }
        return cells;
    });
}

// Takes a used cell of the wanted kind if the table has one; otherwise it loads the whole set and
// keeps one cell of it. The index is the place in the set: 0 a menu row, 1 an action row, 2 the
// header. An index outside the set makes at() throw.
std::shared_ptr<LeftConCell> dequeueMenuCell(kit::TableView& table, int index) {
    if (auto cell = std::dynamic_pointer_cast<LeftConCell>(
            table.dequeueReusableCellWithIdentifier("LeftConCell" + std::to_string(index)))) {
        return cell;
    }
    registerMenuCells();
    const auto cells = kit::Layouts::load(kMenuCellLayout);
    return std::dynamic_pointer_cast<LeftConCell>(cells.at(static_cast<std::size_t>(index)));
}

void closeMenuSide() {
    SliderViewController::sharedSliderController()->closeSideBarWithAnimate(true, [](bool) {});
}

} // namespace

// One set of hooks for the whole process, made on first use. A hook may be left empty, so it has
// to be tested before it is called, as clearOtherCache does.
LeftMenuHooks& leftMenuHooks() {
    static LeftMenuHooks hooks;
    return hooks;
}

void LeftViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // The order matters: entry i is shown in row i + 1 and the taps go by row number. The cache
    // entry has to stay second, because row 2 alone shows a size.
    arData = {"通知设置", "清理缓存", "黑名单", "更多"};
    const auto bounds = view()->bounds();
    // The picture takes the screen's height rather than the view's, so it still fills the side if
    // the view is shorter.
    background_ =
        kit::create<kit::ImageView>(kit::Rect(0, 0, bounds.width(), kit::Screen::main().bounds().height()));
    background_->tag = 18;
    background_->contentMode = kit::ContentMode::ScaleAspectFill;
    view()->addSubview(background_);
    contentView = kit::create<kit::View>(bounds);
    contentView->setBackgroundColor(kit::Color::clearColor());
    view()->addSubview(contentView);
    // Starts 60 from the top and ends 20 above the bottom of the view: 60 + (height - 80) = height
    // - 20.
    tableView = kit::create<kit::TableView>(kit::Rect(0, 60, 240, bounds.height() - 80));
    tableView->setDataSource(
        std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<LeftViewController>()));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<LeftViewController>()));
    tableView->setBackgroundColor(kit::Color::clearColor());
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    contentView->addSubview(tableView);
    // Has to wait until the background and the table exist, since it uses both.
    reloadImage();
    const double w = bounds.width(), h = bounds.height();
    auto settings = kit::Button::buttonWithType(kit::ButtonType::Custom);
    settings->setFrame(kit::Rect(w * 0.044, h * 0.929, w * 0.186, h * 0.036));
    settings->setTitle(std::string("设置"));
    settings->titleLabel()->setFont(kit::Font::systemFont(17));
    settings->setBackgroundColor(kit::Color::clearColor());
    settings->setTitleColor(kit::Color::whiteColor());
    settings->setImage(kit::Image::named("left_setting"), kit::ControlStateNormal);
    settings->setHidden(true);
    const auto owner = sharedAs<LeftViewController>();
    // The view holds the button and the button holds this handler, so a strong reference to the
    // controller would keep the three alive in a ring. The observer below is bound weakly too, so
    // that the notification centre doesn't hold the menu.
    settings->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(owner, [](LeftViewController& self, kit::Control&) { self.toSetCon(); }));
    view()->addSubview(settings);
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kUpdateNotification, nullptr,
        kit::weakly(owner, [](LeftViewController& self, const kit::Notification&) { self.updateTabel(); }));
    view()->setBackgroundColor(kit::Color::redColor());
}

void LeftViewController::reloadImage() {
    background_->setImage(kit::Image::named("left_back_image"));
    tableView->reloadData();
}

void LeftViewController::updateTabel() {
    tableView->reloadData();
}

std::string LeftViewController::cacheSizeText(std::uintmax_t bytes) {
    return PellakUitlCommon::cacheSizeText(bytes);
}

std::size_t LeftViewController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // Four titled rows, the header and the login or logout row make 6; while signed out the
    // registration row makes 7.
    return 4 + 2 + (isLogin2() ? 0 : 1);
}

std::optional<double> LeftViewController::heightForRowAtIndexPath(kit::TableView&,
                                                                  const kit::IndexPath& path) {
    // The header is 53 high, the titled rows 39 and the action rows 52, so the signed-in menu
    // needs 53 + 4 * 39 + 52 = 261 and the signed-out one 313.
    if (path.row == 0) {
        return 53;
    }
    return path.row <= 4 ? 39 : 52;
}

std::shared_ptr<kit::TableViewCell> LeftViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                              const kit::IndexPath& path) {
    auto& defaults = kit::UserDefaults::standard();
    const auto row = path.row;
    if (row == 0) {
        auto cell = dequeueMenuCell(table, 2);
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        if (auto head = cell->userHeadImageView.lock()) {
            // Half the width as radius makes the square picture round: 22.5 for the 45 wide view
            // of the layout. The radius shows only because the layer is told to clip.
            head->layer.cornerRadius = head->frame().width() / 2;
            head->layer.masksToBounds = true;
            // With no address stored the loader gets an empty one, along with the default head as
            // placeholder.
            const auto url = defaults.stringForKey("headImg").value_or("");
            WebCache::setImageWithURL(head, url, kit::Image::named("user_head_defalut"));
        }
        if (auto name = cell->userNameLabel.lock()) {
            name->setText(defaults.stringForKey("nickName"));
            name->setTextColor(menuColor(kMenuInk));
        }
        if (auto college = cell->userCollegeLabel.lock()) {
            college->setText(defaults.stringForKey("organizationName"));
            college->setTextColor(menuColor(kMenuInk));
        }
        return cell;
    }
    if (row <= 4) {
        auto cell = dequeueMenuCell(table, 0);
        cell->selectionStyle = kit::TableViewCellSelectionStyle::Blue;
        auto arrow = cell->rightImage.lock();
        auto size = cell->sizeLabel.lock();
        if (arrow) {
            auto frame = arrow->frame();
            arrow->setFrame(kit::Rect(frame.x(), frame.y(), 6.5, frame.height()));
        }
        if (auto dot = cell->navColorView.lock()) {
            dot->layer.cornerRadius = 3;
            dot->setHidden(true);
        }
        if (auto title = cell->titleLabelView.lock()) {
            // Row 0 is the header, so row 1 shows entry 0.
            title->setText(arData[row - 1]);
            title->setTextColor(menuColor(kMenuInk));
        }
        // The cache row shows its size where the others show an arrow. Both parts are set in
        // either direction for each row, since a reused cell may come from a row of the other
        // kind.
        const bool cacheRow = row == 2;
        if (size) {
            size->setHidden(!cacheRow);
        }
        if (arrow) {
            arrow->setHidden(cacheRow);
        }
        if (cacheRow && size) {
            // The size is read on the next turn, after the table is on screen.
            kit::dispatch::main(kit::weakly(size, [](kit::Label& shown) {
                // The label is bound weakly: if its cell is gone before this turn comes, nothing
                // is read or shown.
                shown.setText(cacheSizeText(kit::ImageLoader::shared().diskSize()));
                shown.setTextColor(menuColor(kMenuInk));
            }));
        }
        return cell;
    }
    auto cell = dequeueMenuCell(table, 1);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    if (auto exit = cell->exitLabel.lock()) {
        exit->layer.masksToBounds = true;
        exit->layer.cornerRadius = 5;
        exit->setBackgroundColor(menuColor(kMenuAction));
        // Rows 5 and 6 share one kind of cell, so text and text colour are both set in each
        // branch; a reused cell would otherwise keep those of the other row.
        if (row == 5) {
            exit->setText(isLogin2() ? "退出登录" : "登录");
            exit->setTextColor(kit::Color::whiteColor());
        } else {
            exit->setText("注册");
            exit->setTextColor(menuColor(kMenuInk));
        }
    }
    return cell;
}

// The selection is cleared first, so the row isn't still marked when the user comes back from the
// screen it opened.
void LeftViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    switch (path.row) {
    case 0:
        goUserInfo();
        break;
    case 1:
        setNews();
        break;
    case 2:
        clearImageCache();
        break;
    case 3:
        blackList();
        break;
    case 4:
        more();
        break;
    case 5:
        // The login state is asked again at the tap, so the action follows the state at that
        // moment, even if the row's text was built earlier.
        if (isLogin2()) {
            loginOut();
        } else {
            auto login = makeScreen("LoginCon");
            login->attach("isExti", kit::Value(true));
            presentFromMenu(login);
        }
        break;
    // Reached only while signed out, because the table has no seventh row otherwise.
    case 6: {
        auto registration = makeScreen("RegisterFirstCon");
        registration->hidesBottomBarWhenPushed = true;
        registration->attach("isExti", kit::Value(true));
        registration->attach("isDiss", kit::Value(true));
        presentFromMenu(registration);
        break;
    }
    default:
        break;
    }
}

// Presents from the slider container instead of from the menu, as presentFromMenu does. In both,
// the side bar closes in the completion, so it doesn't move until the new screen has been
// presented.
void LeftViewController::presentFromContainer(const std::shared_ptr<kit::ViewController>& screen) {
    auto stack = kit::create<BSNavigationController>(screen);
    SliderViewController::sharedSliderController()->presentViewController(stack, true,
                                                                          [] { closeMenuSide(); });
}

void LeftViewController::presentFromMenu(const std::shared_ptr<kit::ViewController>& screen) {
    auto stack = kit::create<BSNavigationController>(screen);
    presentViewController(stack, true, [] { closeMenuSide(); });
}

void LeftViewController::goUserInfo() {
    // Without a login no page is opened and the side bar closes instead. Without a network the
    // call just returns and the menu stays open.
    if (!isLogin()) {
        closeMenuSide();
        return;
    }
    if (!isConnectNet()) {
        return;
    }
    auto page = makeScreen(screens::WebViewCon);
    page->attach(screens::kWebUrlCode, kit::Value(std::int64_t{2}));
    page->attach(screens::kWebIsShowNav, kit::Value(false));
    page->hidesBottomBarWhenPushed = true;
    presentFromContainer(page);
}

void LeftViewController::setNews() {
    presentFromContainer(makeScreen("SetNewsCon"));
}

void LeftViewController::clearImageCache() {
    MessageAlert::alert()
        ->setTitle("温馨提示")
        ->setMessage("确定要清理缓存的图片？")
        ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("确认", kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); },
                                             sharedAs<LeftViewController>(),
                                             [](LeftViewController& self, MessageAlert&) {
                                                 self.clearTmpPics();
                                                 self.clearOtherCache();
                                             }))
        ->showAlert(0);
}

void LeftViewController::clearTmpPics() {
    MyMBProgressHUD::showView(std::nullopt, view());
    kit::ImageLoader::shared().clearDisk();
    MyMBProgressHUD::hidden();
    // Comes after the clearing, so that the cache row is built again and reads the new size from
    // the disk.
    tableView->reloadData();
}

// Goes beyond the pictures: it also drops what the hook's owner keeps, if a hook is set, and the
// data held by FindMainEntity.
void LeftViewController::clearOtherCache() {
    if (auto& deleteAll = leftMenuHooks().deleteAllCircle) {
        deleteAll();
    }
    FindMainEntity::clearFindMainEntity();
}

// Has the same login condition as goUserInfo, but doesn't ask for a network before opening the
// list.
void LeftViewController::blackList() {
    if (!isLogin()) {
        closeMenuSide();
        return;
    }
    auto list = makeScreen("BlackNameCon");
    list->hidesBottomBarWhenPushed = true;
    presentFromContainer(list);
}

void LeftViewController::more() {
    if (!isConnectNet()) {
        return;
    }
    // Uses the same web screen as goUserInfo, with another page code and with the navigation flag
    // set to true. No login is asked for, only a network.
    auto page = makeScreen(screens::WebViewCon);
    page->attach(screens::kWebUrlCode, kit::Value(std::int64_t{5}));
    page->attach(screens::kWebIsShowNav, kit::Value(true));
    page->hidesBottomBarWhenPushed = true;
    presentFromContainer(page);
}

// Nothing happens until the user confirms; cancelling leaves the login as it is.
void LeftViewController::loginOut() {
    MessageAlert::alert()
        ->setTitle("温馨提示")
        ->setMessage("退出登录")
        ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("确认", kit::weaklyAfter(
                                [](MessageAlert& alert) {
                                    // The logout stands in the function that takes no controller,
                                    // so it doesn't depend on the menu still being there. Without
                                    // a hook this step is left out.
                                    if (auto& logout = shellHooks().extiLogin) {
                                        logout();
                                    }
                                    alert.dismiss();
                                },
                                sharedAs<LeftViewController>(),
                                [](LeftViewController& self, MessageAlert&) {
                                    // The login screen is presented from the menu itself, so this
                                    // part is bound weakly to the controller. It carries the same
                                    // mark as the login opened from row 5.
                                    auto login = makeScreen("LoginCon");
                                    login->attach("isExti", kit::Value(true));
                                    self.presentFromMenu(login);
                                    // Back from the login screen, the menu shows who is signed in now.
                                    self.tableView->reloadData();
                                }))
        ->showAlert(0);
}

} // namespace pellak
