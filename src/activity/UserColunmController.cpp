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

namespace pellak {

void UserColunmController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("参加者"));
    const auto self = sharedAs<UserColunmController>();
    NavBar::setRightButtonWithTitle(self, std::string("关闭"),
                                    kit::weakly(self, &UserColunmController::back));
    pageRowNo = 10;
    currentPageNo = 0;
    initDatas();
    kit::dispatch::main(kit::weakly(self, [](UserColunmController& me) {
        me.tableView = kit::create<kit::TableView>(me.view()->bounds(), kit::TableViewStyle::Grouped);
        me.tableView->setDataSource(me.sharedAs<kit::TableViewDataSource>());
        me.tableView->setDelegate(me.sharedAs<kit::TableViewDelegate>());
        me.view()->addSubview(me.tableView);
        me.tableView->reloadData();
    }));
}

void UserColunmController::back() {
    if (auto navigation = navigationController()) {
        navigation->dismissViewController(true);
    } else {
        dismissViewController(true);
    }
}

void UserColunmController::initDatas() {
    loading_ = true;
    const auto self = sharedAs<UserColunmController>();
    PortAPI::getPartUser(
        *this, activityId, currentPageNo, pageRowNo,
        kit::weakly(self,
                    [](UserColunmController& me, const std::vector<std::shared_ptr<UserInfoEntity>>& page) {
                        me.loading_ = false;
                        me.baseMoreLoad = false;
                        if (me.currentPageNo == 0) {
                            me.usersList = page;
                        } else {
                            me.usersList.insert(me.usersList.end(), page.begin(), page.end());
                        }
                        // A short or empty page is the last: the list never asks on without end.
                        me.atEnd = static_cast<long>(page.size()) < me.pageRowNo;
                        if (me.tableView) {
                            me.tableView->reloadData();
                        }
                    }),
        kit::weakly(self, [](UserColunmController& me, const PortAPI::Failure&) {
            me.loading_ = false;
            if (me.currentPageNo > 0) {
                --me.currentPageNo;
            }
            me.baseMoreLoad = true;
            if (me.tableView) {
                me.tableView->reloadData();
            }
        }));
}

UserColunmCell::UserColunmCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void UserColunmCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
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
    if (path.row == n && n > 0 && !baseMoreLoad && !atEnd && !loading_) {
        ++currentPageNo;
        initDatas();
    }
}

void UserColunmController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row < usersList.size()) {
        showOtherHomeByUserInfo(usersList[path.row]);
        return;
    }
    if (baseMoreLoad) {
        baseMoreLoad = false;
        if (tableView) {
            tableView->reloadData();
        }
        if (usersList.empty()) {
            initDatas();
        }
    }
}

} // namespace pellak
