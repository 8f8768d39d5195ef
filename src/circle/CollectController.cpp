/*
 * Shows three lists of the signed-in user's posts in one table: published, collected and
 * commented. A tab sets currentType, which picks the server route, the cell class and the row
 * height, and then loads a first page. PagedList holds the raw reply rows and drives the screen
 * through its view callbacks; rebuildRows turns those rows into the records in currentArry, which
 * the table methods read. The two lists must shrink together, because rebuildRows matches them by
 * position. Pulls, tabs and the footer all end in loadFirst or loadMore.
 */
#include "circle/CollectController.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleListVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/UserInfoEntity.h"
#include "account/OtherHomeCon.h"
#include "app/AppScreens.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/PortAPI+Circle.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <algorithm>

namespace pellak {

namespace {

// Type 0 is the user's comments and 1 the collection; 2, like every other value, falls to the
// user's own posts. The numbers are those the tab buttons pass to showTab.
const char* routeOf(int type) {
    switch (type) {
    case 0:
        return "r=circle/main/mycommentcircles";
    case 1:
        return "r=circle/main/mycollectcircles";
    default:
        return "r=circle/main/mine";
    }
}

} // namespace

// ---- Screen -------------------------------------------------------------------------------------

CollectController::~CollectController() = default;

// The tabs live in the bar, which a screen pushed from a page without one must bring back. The rows
// are drawn again from their records: a post's detail shares its record with the row it was opened
// from and counts there the comments and likes sent on it.
void CollectController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    if (aTableV) {
        aTableV->reloadData();
    }
}

void CollectController::viewDidLoad() {
    BSViewController::viewDidLoad();
    const kit::Value showTabBar = attached("isShowTabBar");
    // Without a number attached by the opener the field keeps the value it already has.
    if (showTabBar.isNumber()) {
        isShowTabBar = showTabBar.boolValue();
    }
    view()->setBackgroundColor(circle::hex("#E7E7E7"));
    const auto bounds = view()->bounds();
    // The view already ends above the tab bar when the tab bar stays shown.
    aTableV = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height()));
    aTableV->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    aTableV->setBackgroundColor(circle::hex("#E7E7E7"));
    aTableV->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    aTableV->registerClass<CircleListCell>(CircleListCell::kIdentifier);
    aTableV->registerClass<CommentCell>(CommentCell::kIdentifier1);
    auto self = sharedAs<CollectController>();
    aTableV->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    aTableV->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    aTableV->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(aTableV);

    std::weak_ptr<CollectController> weak = self;
    PagedListSpec spec;
    // Only a starting value: showTab(2) at the end of this method sets the route again before the
    // first request goes out.
    spec.route = routeOf(currentType);
    spec.rowsPath = {"data"};
    spec.endRule = PagedEnd::ShortPage;
    spec.pageSize = kPageSize;
    spec.idKey = "circleId";
    list = kit::create<PagedList>(spec);
    // rebuildRows reads this flag to tell a fresh list from an added page, so it has to be set
    // before the rows are rebuilt.
    list->replyApplied = kit::weakly(
        self, [](CollectController& me, const kit::Value&, bool first) { me.firstPage_ = first; });
    // This route pages by the last post shown, not by page number, so the page parameter is taken
    // out and a cursor put in. The first page sends "0"; if the last of 20 shown posts has the id
    // 812, the next request sends 812. The list belongs to the screen, hence the weak pointer in
    // its callbacks.
    list->decorate = [weak](kit::Dictionary& params, bool first) {
        auto me = weak.lock();
        params.remove(me ? me->list->spec().pageKey : std::string("page"));
        params.set("userId", kit::Value(circle::stored("userIdNumber").value_or("")));
        // The same constant as the spec's pageSize. The end rule goes by a short page, so asking
        // for fewer rows than pageSize would make a full page look like the last.
        params.set("count", kit::Value(std::to_string(kPageSize)));
        std::string cursor = "0";
        if (!first && me && !me->currentArry.empty()) {
            cursor = me->currentArry.back()->circleId.value_or("0");
        }
        params.set("circleid", kit::Value(cursor));
    };
    // The original sender is copied before it is replaced; the wrapper calls the copy, where a
    // call through list->send would come back to itself. The wrapper only adds messages, and
    // success or failure still reaches the list in each case.
    auto base = list->send;
    list->send = [base, weak](const std::string& url, const kit::Value& params, PagedListSuccess success,
                              PagedListFailure failure) {
        base(
            url, params,
            [weak, success](const kit::Value& reply) {
                // A refused reply shows the server's own "msg" when that is non-empty text, else
                // the general error text. It is then still handed to the list.
                if (pagedReplyRefused(reply, false)) {
                    const kit::Value text = reply["msg"];
                    HUD::showToast(weak.lock(), text.isText() && !text.stringValue().empty()
                                                    ? text.stringValue()
                                                    : std::string(PortAPI::kServerErrorText));
                }
                success(reply);
            },
            [weak, failure] {
                HUD::showToast(weak.lock(), std::string("加载失败"));
                // Runs before the check below, so that the failure page is put up after whatever
                // the list itself does with the failure.
                failure();
                // Once the toast fades an empty tab would read as one with nothing in it.
                if (auto me = weak.lock(); me && me->currentArry.empty()) {
                    HUD::showBGLoadFailedWithMessage(me, std::string(kLoadFailed));
                }
            });
    };
    list->view.reload = kit::weakly(self, [](CollectController& me) { me.rebuildRows(); });
    list->view.endLoading = kit::weakly(self, [](CollectController& me) { me.aTableV->endRefreshing(); });
    // The state set here is what refreshDataLy checks before it asks for another page.
    list->view.setAtEnd = kit::weakly(self, [](CollectController& me, bool atEnd) {
        atEnd ? me.aTableV->noticeNoMoreData() : me.aTableV->resetNoMoreData();
    });
    list->view.showWait = [](const std::string& text) { MyMBProgressHUD::show(text); };
    list->view.hideWait = [] { MyMBProgressHUD::hidden(); };
    list->view.toast = [weak](const std::string& text) { HUD::showToast(weak.lock(), text); };
    list->view.showEmpty = kit::weakly(self, [](CollectController& me, bool) { me.showNoThingMessage(); });
    // Counts as offline once the screen is gone.
    list->view.online = [weak] {
        auto me = weak.lock();
        return me && me->isConnectNet(false);
    };
    // An empty table has no row 0 to scroll to, hence the check.
    list->view.scrollToTop = kit::weakly(self, [](CollectController& me) {
        if (!me.currentArry.empty()) {
            me.aTableV->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                               true);
        }
    });

    auto tabItem = [weak](const char* title, int type) {
        auto item = kit::create<kit::BarButtonItem>(std::string(title), kit::BarButtonItemStyle::Plain,
                                                    [weak, type](kit::BarButtonItem&) {
                                                        if (auto me = weak.lock()) {
                                                            me->showTab(type);
                                                        }
                                                    });
        return item;
    };
    leftPublic_ = tabItem("我的发布", 2);
    rightItem_ = tabItem("我的收藏", 1);
    titleButton_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    titleButton_->setFrame(kit::Rect(0, 0, 100, 44));
    titleButton_->setTitle(std::string("我的评论"), kit::ControlStateNormal);
    titleButton_->titleLabel()->setFont(kit::Font::systemFont(17));
    titleButton_->addTarget(kit::ControlEventTouchUpInside,
                            kit::weakly(self, [](CollectController& me, kit::Control&) { me.showTab(0); }));
    navigationItem()->setTitleView(titleButton_);
    auto back = kit::create<kit::BarButtonItem>(
        kit::Image::named("common_navbar_back_nor"), kit::BarButtonItemStyle::Plain,
        kit::weakly(self, [](CollectController& me, kit::BarButtonItem&) { me.bsBackAction(); }));
    back->setTintColor(kit::Color::whiteColor());
    navigationItem()->setLeftBarButtonItems({back, leftPublic_});
    navigationItem()->setRightBarButtonItems({rightItem_});
    // Has to come last: showTab tints the three bar items and uses the list and the table, all of
    // which are created above.
    showTab(2);
}

// Expects viewDidLoad to have built the bar items and the list. The route must change before the
// load starts, or the request would fetch the previous tab's posts. Tapping the tab already chosen
// loads it afresh.
void CollectController::showTab(int type) {
    currentType = type;
    const kit::Color chosen = kit::Color::whiteColor();
    const kit::Color other = circle::hex("4c8772");
    leftPublic_->setTintColor(type == 2 ? chosen : other);
    rightItem_->setTintColor(type == 1 ? chosen : other);
    titleButton_->setTitleColor(type == 0 ? chosen : other, kit::ControlStateNormal);
    list->mutableSpec().route = routeOf(type);
    downMessagList();
}

void CollectController::downMessagList() {
    if (!isConnectNet(false)) {
        // No request starts here, so no reply will end the pull; the header has to be stopped by
        // hand.
        aTableV->endRefreshing();
        return;
    }
    list->loadFirst(true);
}

void CollectController::refreshDataLy() {
    // The next page's cursor comes from the last post shown, so with no posts there is nothing to
    // continue from. The footer is stopped here because no load will do it.
    if (aTableV->isNoMoreData() || currentArry.empty()) {
        aTableV->endFooterRefreshing();
        return;
    }
    list->loadMore();
}

void CollectController::rebuildRows() {
    // A first page brings new records; a next page keeps those shown and adds its own. A row
    // removed from the list (a delete, a dropped collection) leaves with its record.
    std::vector<std::shared_ptr<CircleListVO>> rows;
    // With 20 records shown and 40 raw rows after a second page, the first 20 records are reused
    // and 20 are built. Reuse matters because an open detail screen may share a record with its
    // row; a new object would cut that link. After a first page the count is 0 and everything is
    // built anew.
    const std::size_t kept = firstPage_ ? 0 : std::min(currentArry.size(), list->rows().size());
    for (std::size_t i = 0; i < list->rows().size(); ++i) {
        if (i < kept) {
            // A row that yields no record is left out of the table.
            rows.push_back(currentArry[i]);
        } else if (auto post = PortAPI::createCircleVOWithDic(*this, list->rows()[i])) {
            rows.push_back(post);
        }
    }
    currentArry = std::move(rows);
    showNoThingMessage();
    aTableV->reloadData();
}

// The empty message and the table take turns: the table is hidden while there are no posts and
// shown again by the next call that finds some. Rebuilding and removing both come through here.
void CollectController::showNoThingMessage() {
    if (currentArry.empty()) {
        HUD::showBGLoadEmptyWithMessage(sharedAs<kit::ViewController>(), std::string(kEmpty));
        aTableV->setHidden(true);
    } else {
        HUD::hideBGLoading(sharedAs<kit::ViewController>());
        aTableV->setHidden(false);
    }
}

// Takes the post out of the raw rows by id and out of the records by identity, so the caller must
// pass the very object the row shows. Dropping only the record would leave 19 records beside 20
// raw rows, and after the next page rebuildRows would build the twentieth row again as a
// duplicate.
void CollectController::removePost(const std::shared_ptr<CircleListVO>& post) {
    auto& rows = list->mutableRows();
    const std::string id = post->circleId.value_or("");
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const kit::Value& row) { return row["circleId"].stringValue() == id; }),
               rows.end());
    currentArry.erase(std::remove(currentArry.begin(), currentArry.end(), post), currentArry.end());
    showNoThingMessage();
    aTableV->reloadData();
}

// Opens the author's page from what the post itself carries, with no request here. The login check
// applies only to the user's own posts, since the comparison comes first; another author's page
// opens without it.
void CollectController::clickHeadButton(const std::shared_ptr<CircleListVO>& post) {
    if (!post) {
        return;
    }
    auto user = UserInfoEntity::create();
    user->userId = post->userId;
    user->name = post->nickname;
    user->headImg = post->header;
    if (post->userId == circle::stored("userIdNumber") && !isLogin()) {
        return;
    }
    showOtherHomeByUserInfo(user);
}

// Works only on a post whose author is the stored user. The row stays until the server confirms,
// and a failure leaves the list as it was and shows its text.
void CollectController::clickDeleteButton(const std::shared_ptr<CircleListVO>& post) {
    if (!post || post->userId != circle::stored("userIdNumber")) {
        return;
    }
    std::weak_ptr<CollectController> weak = sharedAs<CollectController>();
    MyMBProgressHUD::showView(std::nullopt, view());
    PortAPI::deleteMyCircle(
        *this, post->circleId, post->circleRedisKey,
        [weak, post](const kit::Value&) {
            MyMBProgressHUD::hidden();
            HUD::showToast(weak.lock(), std::string(kDeleted));
            // Sent even when this screen has been closed in the meantime, so that other observers
            // still learn of the delete; only the row's removal needs the screen.
            kit::NotificationCenter::defaultCenter().post(kDeleteMyCircleSuccessNotify, post);
            if (auto me = weak.lock()) {
                me->removePost(post);
            }
        },
        [weak](const PortAPI::Failure& failure) {
            MyMBProgressHUD::hidden();
            HUD::showToast(weak.lock(), failure.text());
        });
}

// Sends no request of its own; it only drops the row.
void CollectController::clickDeleteButtonComment(const std::shared_ptr<CircleListVO>& post) {
    if (post) {
        removePost(post);
    }
}

// The post is ignored: the head on a comment row is that of the signed-in user, so the card is
// filled from the stored account values and not from the post's author.
void CollectController::clickMyCommentHeadButton(const std::shared_ptr<CircleListVO>&) {
    auto card = std::make_shared<CommentEntity>();
    card->userId = kit::Value(circle::stored("userIdNumber")).integerValue();
    card->userName = circle::stored("nickName");
    card->userPic = circle::stored("headImg");
    auto page = kit::create<OtherHomeCon>();
    page->commentEntity = card;
    page->type = 1;
    page->hidesBottomBarWhenPushed = true;
    if (auto stack = navigationController()) {
        stack->pushViewController(page, true);
    }
}

void CollectController::clickCollectButton(const std::shared_ptr<CircleListVO>& post) {
    // The cell tells only once the server has taken the dropped collection.
    if (!post) {
        return;
    }
    // Announced on each tab, but the row goes only from the collection, where an uncollected post
    // no longer belongs. On the user's own posts it stays.
    kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
    if (currentType == 1 && !post->collected) {
        removePost(post);
    }
}

// Returns the cell without content; willDisplayCell fills it in. The delegate is set on each
// request, for reused and new cells alike, and a cell of the wrong class is replaced by a new one.
std::shared_ptr<kit::TableViewCell> CollectController::cellForRowAtIndexPath(kit::TableView& table,
                                                                             const kit::IndexPath&) {
    if (currentType == 0) {
        auto cell = std::dynamic_pointer_cast<CommentCell>(
            table.dequeueReusableCellWithIdentifier(CommentCell::kIdentifier1));
        if (!cell) {
            cell = kit::create<CommentCell>(CommentCell::Kind::Inset);
        }
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        cell->delegate = std::static_pointer_cast<CommentCellDelegate>(sharedAs<CollectController>());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CircleListCell>(
        table.dequeueReusableCellWithIdentifier(CircleListCell::kIdentifier));
    if (!cell) {
        cell = kit::create<CircleListCell>();
    }
    cell->delegate = std::static_pointer_cast<CircleListCellDelegate>(sharedAs<CollectController>());
    return cell;
}

std::optional<double> CollectController::heightForRowAtIndexPath(kit::TableView&,
                                                                 const kit::IndexPath& path) {
    // An index past the records gets no height instead of reading beyond the vector; the two
    // methods below guard against it in the same way.
    if (path.row >= currentArry.size()) {
        return 0.0;
    }
    auto& post = *currentArry[path.row];
    // Must branch on the type as cellForRowAtIndexPath does, so that the height is measured for
    // the kind of cell the row gets.
    return currentType == 0 ? CommentCell::caculateCellHeight1(post, false)
                            : CircleListCell::caculateCellHeight(post, true);
}

void CollectController::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>& cell,
                                        const kit::IndexPath& path) {
    if (path.row >= currentArry.size()) {
        return;
    }
    // Goes by the class of the cell at hand, not by currentType, so a cell is always filled by its
    // own setter.
    if (auto comment = std::dynamic_pointer_cast<CommentCell>(cell)) {
        comment->setCellWithVO1(currentArry[path.row], true);
    } else if (auto row = std::dynamic_pointer_cast<CircleListCell>(cell)) {
        row->setCellWithVO(currentArry[path.row], currentType == 1 ? 2 : 1, true);
    }
}

void CollectController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row >= currentArry.size()) {
        return;
    }
    auto detail = makeScreen("CircleDetailViewController");
    // Hands over the record itself, not a copy, and does so before the push so that the detail
    // screen has it when it loads. The screen's name is the one registerCircleScreens gives it.
    detail->attach("currentVO", kit::Value(std::static_pointer_cast<kit::Object>(currentArry[path.row])));
    detail->hidesBottomBarWhenPushed = true;
    if (auto stack = navigationController()) {
        stack->pushViewController(detail, true);
    }
}

void CollectController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // Passed through the main queue because downMessagList may end the refresh at once when
    // offline, which should not happen while the table is still reporting its start. The weak
    // binding covers a screen closed before the call runs.
    kit::dispatch::main(
        kit::weakly(sharedAs<CollectController>(), [](CollectController& me) { me.downMessagList(); }));
}

void CollectController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    // Deferred for the same reason: refreshDataLy can stop the footer straight away when there is
    // no further page.
    kit::dispatch::main(
        kit::weakly(sharedAs<CollectController>(), [](CollectController& me) { me.refreshDataLy(); }));
}

} // namespace pellak
