/*
 * Shows the server's comment notices in a pull-to-refresh table and lets the user answer one. The
 * paged list owns the rows; after each applied page they are copied into currentArray, which the
 * table callbacks then read by row index. A reply starts in clickHuiFuButton, which keeps the
 * chosen notice in pushVO and opens the text bar, and ends in donClick, which builds the comment
 * from that notice and the stored user data and sends it. The table must exist before the list is
 * made, and the list before the first page is asked for.
 */
#include "messages/CommentController.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/PushMessageVO.h"
#include "Entity/UserInfoEntity.h"
#include "app/AppScreens.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/MessageIntake.h"
#include "messages/MessageService.h"
#include "net/PortAPI+Circle.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+Message.h"
#include "store/ObjectStore.h"
#include "widgets/PagedList.h"

namespace pellak {

namespace {

// The comment route of each item module ("circle" goes to the circle's own route).
std::optional<std::int64_t> itemModule(const std::string& module) {
    // Zero is a real route number here, so callers must test whether the optional holds a value,
    // not whether the number is non-zero.
    if (module == "lostfound") {
        return 0;
    }
    if (module == "product") {
        return 1;
    }
    if (module == "activity") {
        return 2;
    }
    if (module == "subcategory") {
        return 3;
    }
    // "circle", an empty module and any unknown one end here, and donClick then sends the reply by
    // the circle's route.
    return std::nullopt;
}

// Reads a user default as text, whether it was stored as text or as a number. A missing value or
// one of another type gives nullopt, so the comment's field stays unset instead of holding an
// empty string.
std::optional<std::string> stored(const char* key) {
    const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    if (value.isText() || value.isNumber()) {
        return value.stringValue();
    }
    return std::nullopt;
}

} // namespace

// ---- Screen -------------------------------------------------------------------------------------

void CommentController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("评论与回复"));
    const auto screen = kit::Screen::main().bounds();
    tableView = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    tableView->setBackgroundColor(kit::Color::whiteColor());
    tableView->setTableFooterView(kit::create<kit::View>(kit::Rect()));
    auto self = sharedAs<CommentController>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    // Hidden until the first page is applied or its request gets no answer; the callbacks set in
    // makeList show it again.
    tableView->setHidden(true);
    view()->addSubview(tableView);
    // list_ is null until this runs, and it binds to tableView, so it stands between making the
    // table and both the first load and the observer, whose callback also loads through list_.
    makeList();
    loadFirstPage();
    kit::NotificationCenter::defaultCenter().addObserver(
        self, MessageIntake::kCommentsChanged, nullptr,
        kit::weakly(self, [](CommentController& me, const kit::Notification&) { me.loadFirstPage(); }));
}

void CommentController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto stack = navigationController()) {
        stack->setNavigationBarHidden(false, false);
    }
}

void CommentController::makeList() {
    PagedListSpec spec;
    spec.route = PortAPI::kCommentMessagesRoute;
    spec.fixedParams = kit::Dictionary{{"count", kit::Value(std::to_string(kPageSize))}};
    spec.rowsPath = {"rows"};
    spec.pageSize = kPageSize;
    // The rows built in send must carry this key, and the cursor below reads it together with
    // "sendgmtCreate": a name changed in one place has to change in the others.
    spec.idKey = "messageid";
    // The first page starts from "0" for both; a next page after the last notice shown.
    spec.cursor = {{"gmtCreate", "sendgmtCreate", kit::Value("0")},
                   {"lastMessageId", "messageid", kit::Value("0")}};
    spec.failedStateText = kLoadFailed;
    list_ = kit::create<PagedList>(std::move(spec));
    const auto self = sharedAs<CommentController>();
    auto& view = list_->view;
    bindPagedTable(view, tableView);
    view.screen = self;
    // Adapts the typed server call to the list's generic one: the cursor's params go in as text,
    // and the notices come back as rows. A refusal by the server also goes through ok, wrapped by
    // pagedRefusal, so that it counts as an answer; fail is left for no answer.
    list_->send = kit::weakly(self, [](CommentController& me, const std::string&, const kit::Value& params,
                                       PagedListSuccess ok, PagedListFailure fail) {
        PortAPI::messageListafterTime(
            me, params["gmtCreate"].stringValue(), params["count"].stringValue(),
            params["lastMessageId"].stringValue(),
            [ok](const std::vector<std::shared_ptr<PushMessageVO>>& page) {
                kit::Array rows;
                for (const auto& notice : page) {
                    // The notice itself travels in the row as its record, for syncNotices to take
                    // out again; beside it go just the two values the cursor needs, empty when the
                    // notice lacks them.
                    rows.add(pagedRecordRow(
                        notice, {{"sendgmtCreate", kit::Value(notice->sendgmtCreate.value_or(""))},
                                 {"messageid", kit::Value(notice->messageid.value_or(""))}}));
                }
                ok(pagedRowsReply(std::move(rows)));
            },
            [ok](const PortAPI::Failure& failure) { ok(pagedRefusal(failure.text())); }, [fail] { fail(); });
    });
    list_->replyApplied =
        kit::weakly(self, [](const std::shared_ptr<CommentController>& me, const kit::Value&, bool first) {
            // Row count, heights and cells are all read from currentArray, so it is rebuilt before
            // the table is shown.
            me->syncNotices();
            if (first) {
                HUD::hideBGLoading(me);
                me->tableView->setHidden(false);
            }
            // Outside the branch above, so it runs for later pages too.
            MessageService::sharedInstance()->uploadNoSeeMessageWithType(101, ObjectStore::context());
        });
    // A refused page, first or later, gives a toast and leaves currentArray as it was.
    list_->replyRefused =
        kit::weakly(self, [](const std::shared_ptr<CommentController>& me, const kit::Value& reply, bool) {
            HUD::showToast(me, kit::format("%@", kit::Value(reply["msg"].stringValue())));
        });
    // No answer at all: the table shows, so the list can be pulled again.
    list_->requestFailed = kit::weakly(self, [](CommentController& me, bool first) {
        if (first) {
            me.tableView->setHidden(false);
        }
    });
}

// Rebuilds the whole array instead of appending, so a reload and a next page are handled alike. A
// row without a notice record is skipped.
void CommentController::syncNotices() {
    currentArray.clear();
    for (const auto& row : list_->rows()) {
        if (auto notice = pagedRecord<PushMessageVO>(row)) {
            currentArray.push_back(std::move(notice));
        }
    }
}

void CommentController::loadFirstPage() {
    list_->loadFirst(false);
}

// Continues from the cursor: if the last notice has messageid "57", the next request carries "57"
// as lastMessageId along with that notice's sendgmtCreate.
void CommentController::loadNextPage() {
    list_->loadMore();
}

void CommentController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // The load starts a second after the pull; the weak binding keeps the wait from holding a
    // closed screen alive.
    kit::dispatch::after(1.0, kit::weakly(sharedAs<CommentController>(),
                                          [](CommentController& self) { self.loadFirstPage(); }));
}

void CommentController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    kit::dispatch::after(1.0, kit::weakly(sharedAs<CommentController>(),
                                          [](CommentController& self) { self.loadNextPage(); }));
}

std::shared_ptr<kit::TableViewCell> CommentController::cellForRowAtIndexPath(kit::TableView& table,
                                                                             const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<CommentCell>(
        table.dequeueReusableCellWithIdentifier(CommentCell::kIdentifier2));
    // Null both when no cell is free for reuse and when the one found is of another type. What is
    // set in this block is done once per cell; the content that changes with the row is set below
    // it.
    if (!cell) {
        cell = kit::create<CommentCell>(CommentCell::Kind::Notice);
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        cell->lineView2->setHidden(false);
        cell->delegate = std::static_pointer_cast<CommentCellDelegate>(sharedAs<CommentController>());
        for (const auto& reply : {cell->huifuButton1, cell->huifuButton2}) {
            if (reply) {
                reply->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
            }
        }
    }
    // at() throws for a row beyond the array, so the table's rows must match currentArray whenever
    // it asks for cells or heights.
    cell->setCellWithVO2(currentArray.at(path.row), true);
    return cell;
}

std::optional<double> CommentController::heightForRowAtIndexPath(kit::TableView&,
                                                                 const kit::IndexPath& path) {
    return CommentCell::caculateCellHeight2(*currentArray.at(path.row), false);
}

void CommentController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // A tap on a row that a reload has since removed does nothing.
    if (path.row >= currentArray.size()) {
        return;
    }
    // A reference into currentArray, valid only until syncNotices clears it; the module and the id
    // are copied out before any screen is opened.
    const auto& notice = currentArray[path.row];
    const std::string module = notice->messageModule.value_or("");
    // The item opens by the commented content's id, not by the notice's own.
    const auto target = notice->contentId;
    if (module == "circle") {
        auto detail = makeScreen("CircleDetailViewController");
        if (detail) {
            // The id is attached before the push, so the screen has it by the time it is shown.
            detail->attach("currentCircleID", kit::Value(target));
            detail->hidesBottomBarWhenPushed = true;
            if (auto stack = navigationController()) {
                stack->pushViewController(detail, true);
            }
        }
        return;
    }
    // These numbers belong to toConByMessage and differ from itemModule's: "product" is 6 here but
    // 1 there. An unknown module is passed on as 999.
    std::int64_t kind = 999;
    if (module == "activity") {
        kind = 4;
    } else if (module == "subcategory") {
        kind = 5;
    } else if (module == "product") {
        kind = 6;
    } else if (module == "lostfound") {
        kind = 7;
    }
    toConByMessage(kind, target);
}

void CommentController::clickMyCommentHeadButton2(const std::shared_ptr<PushMessageVO>& notice) {
    // Only the id, name and picture are known from the notice; the other fields stay as create()
    // leaves them.
    auto user = UserInfoEntity::create();
    user->userId = notice->sendUserId;
    user->name = notice->sendnickname;
    user->headImg = notice->sendheader;
    showOtherHomeByUserInfo(user);
}

void CommentController::clickHuiFuButton(const std::shared_ptr<PushMessageVO>& notice) {
    // donClick takes the reply's target from here, so it is set before the bar can send anything.
    pushVO = notice;
    showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    const std::string prefix = kit::format("回复%@:", kit::Value(notice->sendnickname.value_or("")));
    // The prefix is captured by value, so it stays this notice's whatever happens to pushVO during
    // the delay: nickname "abc" gives "回复abc:", a missing one "回复:".
    kit::dispatch::after(0.1, kit::weakly(sharedAs<CommentController>(), [prefix](CommentController& self) {
                             self.openWithCustomText(prefix);
                         }));
}

void CommentController::customKeyBordTapClick() {
    removeCustomTextView();
}

void CommentController::donClick(const std::string& text, bool) {
    if (!pushVO) {
        return;
    }
    auto comment = CommentVO::create();
    comment->userId = stored("userIdNumber");
    comment->schoolId = stored("userSchoolId");
    comment->nickname = stored("nickName");
    comment->header = stored("headImg");
    comment->sex = stored("sex");
    comment->organizationId = stored("organizationId");
    comment->organizationName = stored("organizationName");
    // The commented content's id goes in this field for each module, not just for circles.
    comment->circleId = pushVO->contentId;
    comment->circleRedisKey = "0";
    comment->text = text;
    comment->setGmtWithDate(kit::Date::now());
    // The reply is addressed to the notice's sender by these three fields, while the fields above
    // describe the current user.
    comment->commentId = pushVO->sendid;
    comment->commentUserId = pushVO->sendUserId;
    comment->commentNickname = pushVO->sendnickname;
    tableView->reloadData();
    // An empty table has no row 0 to scroll to.
    if (!currentArray.empty()) {
        tableView->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::None, false);
    }
    removeCustomTextView();
    // Kept apart from pushVO, which may point to another notice by the time the server answers.
    const auto notice = pushVO;
    auto succeeded =
        kit::weakly(sharedAs<CommentController>(), [](const std::shared_ptr<CommentController>& self) {
            HUD::showToast(self, std::string(kReplied));
            // Both routes share this callback, so the notification is posted after a reply to an
            // item as well.
            kit::NotificationCenter::defaultCenter().post("CircleInfoChangedNotify");
        });
    // A failed reply opens the bar again with what was typed, so nothing typed is lost.
    auto failedReply =
        kit::weakly(sharedAs<CommentController>(),
                    [notice, text](const std::shared_ptr<CommentController>& self, const PortAPI::Failure&) {
                        HUD::showToast(self, std::string(kReplyFailed));
                        self->tableView->reloadData();
                        // Put back before the bar opens, so that sending again answers the same
                        // notice even if another was picked meanwhile.
                        self->pushVO = notice;
                        self->showCustomTextViewWithDelegate(self);
                        if (self->keybord) {
                            self->keybord->showWithContent(
                                kit::format("回复%@:", kit::Value(notice->sendnickname.value_or(""))));
                            // setText replaces the field's content, so the typed text is joined to
                            // what showWithContent left there.
                            self->keybord->mTextView->setText(self->keybord->mTextView->text() + text);
                        }
                    });
    if (auto module = itemModule(notice->messageModule.value_or(""))) {
        PortAPI::addComments(
            *this, *module, comment, [succeeded](const kit::Value&) { succeeded(); }, failedReply);
    } else {
        PortAPI::sendCircleComment(*this, *comment, succeeded, failedReply);
    }
}

} // namespace pellak
