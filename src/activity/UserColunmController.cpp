/*
 * Shows the participants of one activity in a table fed by a paged-list engine. The engine keeps
 * the rows; the callbacks set in makeList fetch a page through PortAPI, copy the engine's rows
 * into usersList and mirror its loading, end and failure states into flags. The table methods read
 * usersList and those flags, and add one extra row below the people while more may come. Showing
 * that row asks for the next page; tapping it after a failure asks again. makeList has to run
 * before any load, as it creates list_.
 */
#include "activity/UserColunmController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/UserInfoEntity.h"
#include "account/OtherHomeCon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/PortAPI+Account.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/PagedList.h"

namespace pellak {

void UserColunmController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("参加者"));
    const auto self = sharedAs<UserColunmController>();
    NavBar::setRightButtonWithTitle(self, std::string("关闭"),
                                    kit::weakly(self, &UserColunmController::back));
    makeList();
    list_->loadFirst(false);
    // The table is made in a block handed to the main queue, so a page or a failure may arrive
    // while tableView is still null. The callbacks in makeList test for that, and the reload at
    // the end of this block shows whatever came in before the table existed.
    kit::dispatch::main(kit::weakly(self, [](UserColunmController& me) {
        me.tableView = kit::create<kit::TableView>(me.view()->bounds(), kit::TableViewStyle::Grouped);
        me.tableView->setDataSource(me.sharedAs<kit::TableViewDataSource>());
        me.tableView->setDelegate(me.sharedAs<kit::TableViewDelegate>());
        me.view()->addSubview(me.tableView);
        me.tableView->reloadData();
    }));
}

void UserColunmController::back() {
    // Dismissing through the navigation controller closes it with its whole stack; a screen shown
    // without one dismisses itself.
    if (auto navigation = navigationController()) {
        navigation->dismissViewController(true);
    } else {
        dismissViewController(true);
    }
}

void UserColunmController::makeList() {
    PagedListSpec spec = PagedListSpec::restPages(kPageRows);
    spec.sendFirstPage = true;
    list_ = kit::create<PagedList>(std::move(spec));
    const auto self = sharedAs<UserColunmController>();
    // The controller owns list_ and list_ holds these callbacks, so they are bound weakly: a
    // strong reference back would form a cycle that keeps both alive after the screen closes.
    list_->send = kit::weakly(self, [](UserColunmController& me, const std::string&, const kit::Value& params,
                                       const PagedListSuccess& ok, const PagedListFailure& fail) {
        // The answer can come after this callback has returned, so `ok` and `fail` are captured by
        // value.
        PortAPI::getPartUser(
            me, me.activityId, static_cast<long>(params["currentPageNo"].integerValue()),
            static_cast<long>(kPageRows),
            [ok](const std::vector<std::shared_ptr<UserInfoEntity>>& users) {
                kit::Array rows;
                for (const auto& user : users) {
                    // PortAPI delivers typed users while the engine works on dictionaries, so each
                    // user travels as an object under "user". The reload callback below takes it
                    // out under the same key; the two have to change together.
                    rows.add(kit::Value(kit::Dictionary{{"user", kit::Value(user)}}));
                }
                ok(kit::Value(
                    kit::Dictionary{{"error", kit::Value(0)}, {"rows", kit::Value(std::move(rows))}}));
            },
            [fail](const PortAPI::Failure&) { fail(); });
    });
    // Rebuilds usersList from all the engine's rows instead of appending, so a repeated first page
    // leaves no old people behind. A row without a UserInfoEntity is skipped, hence the table
    // counts usersList and not the engine's rows.
    list_->view.reload = kit::weakly(self, [](UserColunmController& me) {
        me.usersList.clear();
        for (const auto& row : me.list_->rows()) {
            if (auto user = row["user"].objectAs<UserInfoEntity>()) {
                me.usersList.push_back(std::move(user));
            }
        }
        if (me.tableView) {
            me.tableView->reloadData();
        }
    });
    list_->view.endLoading = kit::weakly(self, [](UserColunmController& me) { me.loading_ = false; });
    list_->view.setAtEnd = kit::weakly(self, [](UserColunmController& me, bool end) { me.atEnd = end; });
    list_->replyApplied =
        kit::weakly(self, [](UserColunmController& me, const kit::Value&, bool) { me.baseMoreLoad = false; });
    // A failed page changes no row, so the table is reloaded here for the extra row to take its
    // retry form.
    list_->requestFailed = kit::weakly(self, [](UserColunmController& me, bool) {
        me.baseMoreLoad = true;
        if (me.tableView) {
            me.tableView->reloadData();
        }
    });
}

// Set before the engine is asked and cleared by its endLoading callback, loading_ keeps the extra
// row from asking twice when it scrolls in and out of sight during one request.
void UserColunmController::loadMore() {
    if (loading_) {
        return;
    }
    loading_ = true;
    list_->loadMore();
}

UserColunmCell::UserColunmCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void UserColunmCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    // The content view owns both subviews; the cell's own members are weak and have to be locked
    // before use. The head spans 8 to 53 in a row 61 high, which leaves 8 points above and below.
    auto head = kit::create<kit::ImageView>(kit::Rect(12, 8, 45, 45));
    contentView()->addSubview(head);
    headImage = head;
    auto name = kit::create<kit::Label>();
    name->setFont(kit::Font::systemFont(15));
    name->setTextColor(Custom::colorWithHexString(kit::Value("#333333")));
    contentView()->addSubview(name);
    name->setFrame(kit::Rect(70, 20, 230, 20));
    nameLabel = name;
}

std::size_t UserColunmController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    const std::size_t n = usersList.size();
    // The extra row is counted whenever a retry is due, even at the list's end. Otherwise it
    // depends on atEnd: 10 users with more to come give 11 rows, the same 10 at the end give 10.
    // An empty list shows the extra row alone until its end is known.
    if (baseMoreLoad) {
        return n + 1;
    }
    if (n == 0) {
        return atEnd ? 0 : 1;
    }
    return atEnd ? n : n + 1;
}

std::shared_ptr<kit::TableViewCell> UserColunmController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                const kit::IndexPath& path) {
    // Rows past the users are the extra row. This test also guards the indexing of usersList
    // below.
    if (path.row >= usersList.size()) {
        return createMoreCell(tableView, table.backgroundColor());
    }
    auto cell = std::dynamic_pointer_cast<UserColunmCell>(
        table.dequeueReusableCellWithIdentifier(UserColunmCell::kIdentifier));
    if (!cell) {
        cell = kit::create<UserColunmCell>();
    }
    const auto& user = usersList[path.row];
    if (auto head = cell->headImage.lock()) {
        // Picture and name are set on every pass, with a fallback for a missing value, because a
        // dequeued cell still carries the person it showed before.
        WebCache::setImageWithURL(head, user->headImg.value_or(""), kit::Image::named("user_head_defalut"));
        PellakUitlCommon::setLayImageView(head);
    }
    if (auto name = cell->nameLabel.lock()) {
        name->setText(user->name.value_or(""));
    }
    return cell;
}

void UserColunmController::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                           const kit::IndexPath& path) {
    const std::size_t n = usersList.size();
    // Asks only when the extra row itself comes on screen. With no users yet, the first load
    // started in viewDidLoad is the one to wait for; after a failure the row waits for a tap.
    if (path.row == n && n > 0 && !baseMoreLoad && !atEnd) {
        loadMore();
    }
}

void UserColunmController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row < usersList.size()) {
        showOtherHomeByUserInfo(usersList[path.row]);
        return;
    }
    // Clearing the flag before the reload matters: the extra row is then displayed again and
    // willDisplayCell asks for the next page. That path needs at least one user, so with an empty
    // list the engine is told to retry directly.
    if (baseMoreLoad) {
        baseMoreLoad = false;
        if (tableView) {
            tableView->reloadData();
        }
        if (usersList.empty()) {
            list_->retry();
        }
    }
}

} // namespace pellak
