/*
 * Shows the blacklist in a table, loads it in one request and removes entries after the server has
 * confirmed. The table callbacks read datas, endOfList and baseMoreLoad, so the code changes these
 * first and then calls reloadData(). One extra status row follows the entries until a load
 * succeeds. Rows can shift while a request or an alert is open, so pending deletes hold on to the
 * entry itself and not to its row number.
 */
#include "account/BlackNameCon.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/BlackUserEntity.h"
#include "account/AccountUI.h"
#include "account/BackArrow.h"
#include "account/OtherHomeCon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/PortAPI+Account.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// The two states have separate reuse identifiers because a reused cell is returned as it is: with
// a shared one, a spinner cell could come back where the failure text belongs.
constexpr const char* kStatusLoading = "TableMoreCell";
constexpr const char* kStatusFailed = "TableMoreCell1";

// The trailing status row: a spinner while loading, a failure line once a load failed.
std::shared_ptr<kit::TableViewCell> blacklistStatusCell(kit::TableView& table, bool failed) {
    const char* identifier = failed ? kStatusFailed : kStatusLoading;
    if (auto reused = table.dequeueReusableCellWithIdentifier(identifier)) {
        return reused;
    }
    auto cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, identifier);
    if (failed) {
        cell->textLabel()->setText(std::string("加载失败"));
        cell->textLabel()->setTextAlignment(kit::TextAlignment::Center);
    } else {
        auto spinner = kit::create<kit::ActivityIndicatorView>(kit::Rect(0, 0, 20, 20));
        spinner->startAnimating();
        cell->setAccessoryView(spinner);
    }
    cell->setBackgroundColor(table.backgroundColor());
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    return cell;
}

} // namespace

BackNameCell::BackNameCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void BackNameCell::didCreate() {
    kit::TableViewCell::didCreate();
    // The picture is centred in the 51-point row: 8 above, 35 for the picture, 8 below. The label
    // spans the same 51 points, so a new row height in heightForRowAtIndexPath() means changing
    // both frames.
    headImage = kit::create<kit::ImageView>(kit::Rect(15, 8, 35, 35));
    contentView()->addSubview(headImage);
    nameLabel = kit::create<kit::Label>(kit::Rect(60, 0, 240, 51));
    nameLabel->setFont(kit::Font::systemFont(16));
    contentView()->addSubview(nameLabel);
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

void BlackNameCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("黑名单"));
    // The page is built in a later turn of the main queue, and table is null until then. The weak
    // binding lets the work lapse if the screen is gone by that time.
    kit::dispatch::main(kit::weakly(sharedAs<BlackNameCon>(), [](const std::shared_ptr<BlackNameCon>& me) {
        account::setBackArrow(me);
        const auto screenBounds = kit::Screen::main().bounds();
        me->table = kit::create<kit::TableView>(
            kit::Rect(0, 0, screenBounds.width(), screenBounds.height() - 64), kit::TableViewStyle::Plain);
        me->table->setBackgroundColor(kit::Color::whiteColor());
        me->table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        me->table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
        me->table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
        me->view()->addSubview(me->table);
        // Comes last because both reply handlers of initDatas() use the table.
        me->initDatas();
    }));
}

void BlackNameCon::leftButtonClick() {
    // The page can be shown in two ways: a presented one is dismissed, a pushed one is popped.
    if (presentingViewController()) {
        dismissViewController(true);
    } else {
        account::popScreen(sharedAs<kit::ViewController>());
    }
}

void BlackNameCon::initDatas() {
    MyMBProgressHUD::showView(std::nullopt, view());
    // The handlers hold the screen strongly, so it stays alive until the reply has come and the
    // table and the progress display can still be reached.
    auto self = sharedAs<BlackNameCon>();
    PortAPI::getBlacks(
        *this, 0, 0,
        [self](const std::vector<std::shared_ptr<BlackUserEntity>>& list) {
            // The reply replaces the whole list. Setting endOfList takes the status row away, so
            // an empty reply gives a table with no rows, and the empty message is shown instead.
            self->datas = list;
            self->baseMoreLoad = false;
            self->endOfList = true;
            if (list.empty()) {
                HUD::showBGLoadEmptyWithMessage(self, std::string(kEmptyText));
            } else {
                HUD::hideBGLoading(self);
            }
            self->table->reloadData();
            MyMBProgressHUD::hidden();
        },
        [self](const PortAPI::Failure&) {
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string(kLoadFailed));
            // baseMoreLoad serves here as the mark of a failed load. endOfList keeps its value, so
            // after a failed first load the table has 0 + 1 rows, and that one row shows the
            // failure text.
            self->baseMoreLoad = true;
            self->table->reloadData();
        });
}

std::size_t BlackNameCon::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // Before the first reply this gives 0 + 1 = 1, the spinner row; after a reply with three
    // entries it gives 3 + 0 = 3.
    return entryCount() + (endOfList ? 0 : 1);
}

std::optional<double> BlackNameCon::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    return path.row < entryCount() ? 51.0 : 44.0;
}

std::shared_ptr<kit::TableViewCell> BlackNameCon::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                        const kit::IndexPath& path) {
    // A row at or past the entry count is the status row. This test must come before datas is
    // read, since datas is absent until the first reply.
    if (path.row >= entryCount()) {
        return blacklistStatusCell(tableView, baseMoreLoad);
    }
    auto cell = std::dynamic_pointer_cast<BackNameCell>(
        tableView.dequeueReusableCellWithIdentifier(BackNameCell::kIdentifier));
    if (!cell) {
        cell = kit::create<BackNameCell>();
    }
    const auto& entry = (*datas)[path.row];
    WebCache::setImageWithURL(cell->headImage, entry->headImg.value_or(""),
                              kit::Image::named("user_head_defalut"));
    PellakUitlCommon::setLayImageView(cell->headImage);
    cell->nameLabel->setText(entry->name);
    return cell;
}

bool BlackNameCon::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // Keeps the status row from being edited; it has no entry behind it.
    return path.row < entryCount();
}

void BlackNameCon::commitEditingStyle(kit::TableView&, kit::TableViewCellEditingStyle style,
                                      const kit::IndexPath& path) {
    if (style != kit::TableViewCellEditingStyle::Delete || path.row >= entryCount()) {
        return;
    }
    // The alert holds the page weakly, so an open alert does not keep a closed page alive. The
    // entry is held strongly and can still be compared when the button is pressed.
    std::weak_ptr<BlackNameCon> weak = sharedAs<BlackNameCon>();
    const auto entry = (*datas)[path.row];
    MessageAlert::alert()
        ->setTitle(std::string("系统提示"))
        ->setMessage(std::string("您确定要删除该用户吗？"))
        ->addButton(std::string("取消"), nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(std::string("确认"),
                    [weak, entry](MessageAlert& alert) {
                        if (auto me = weak.lock()) {
                            // The row is found again by its entry: the list may have changed while
                            // the alert was up.
                            for (std::size_t i = 0; me->datas && i < me->datas->size(); ++i) {
                                // Compares pointers, so only the very same record matches. If it
                                // has left the list in the meantime, nothing is deleted.
                                if ((*me->datas)[i] == entry) {
                                    me->deleteEntryAt(i);
                                    break;
                                }
                            }
                        }
                        alert.dismiss();
                    })
        ->show();
}

void BlackNameCon::deleteEntryAt(std::size_t row) {
    if (row >= entryCount()) {
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    auto self = sharedAs<BlackNameCon>();
    // Copied before the request, because the row may belong to another entry when the reply comes.
    // The list changes only on success; after a failure the entry stays.
    const auto entry = (*datas)[row];
    PortAPI::deleteBlack(
        *this, entry->idNumber,
        [self, entry] {
            MyMBProgressHUD::hidden();
            if (self->datas) {
                std::erase(*self->datas, entry);
            }
            self->table->reloadData();
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

void BlackNameCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row >= entryCount()) {
        return;
    }
    const auto entry = (*datas)[path.row];
    auto page = kit::create<OtherHomeCon>();
    page->type = 2;
    page->blackUser = entry;
    // The opened page can report back through this block, which takes the entry off the list
    // without a new request. It refers to the list page weakly, so the two do not keep each other
    // alive.
    page->TapBackBlock = kit::weakly(sharedAs<BlackNameCon>(), [entry](BlackNameCon& me, const kit::Value&) {
        if (me.datas) {
            std::erase(*me.datas, entry);
        }
        me.table->reloadData();
    });
    account::pushScreen(sharedAs<kit::ViewController>(), page);
}

} // namespace pellak
