/*
 * Drives the detail screen of one post, from loading its record to commenting, collecting and
 * contacting the poster, for the two entity types instantiated at the end. An accepted record sets
 * findLostDatailEntity, and then the comments are fetched page by page through commentList_. Until
 * both the record and commentsLoaded are there, the table shows a single loading row. commentList_
 * owns the comment rows, and commendList is a flat copy the table reads, so it has to be rebuilt
 * after each change. baseMoreLoad marks a failed load and turns the next tap on a row into a
 * retry.
 */
#include "board/BoardDetailCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+XTSize.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CircleUserVO.h"
#include "Entity/FindLostEntity.h"
#include "Entity/MarketEntity.h"
#include "board/BoardCarousel.h"
#include "board/BoardDetailParts.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+Items.h"
#include "util/PellakUitlCommon.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/FindLostDetailCell.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace pellak {

// ---- board::detail helpers -----------------------------------------------------------------------

namespace board::detail {

kit::Color hex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A key that was never stored reads as an empty text, so callers cannot tell a missing value from
// an empty one.
std::string stored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

// The description's row height and its label both come from here, so they must pass the same size
// and width or the text is cut off.
double textHeight(const std::string& text, double size, double width) {
    return XTSize::sizeWithFontByWidth(text, kit::Font::systemFont(size), width).height;
}

std::shared_ptr<kit::Label> label(const kit::Rect& frame, double size, const char* colour) {
    auto made = kit::create<kit::Label>(frame);
    made->setFont(kit::Font::systemFont(size));
    made->setTextColor(hex(colour));
    return made;
}

} // namespace board::detail

using namespace board::detail;

// ---- The screen --------------------------------------------------------------------------------

template <class Entity> void BoardDetailCon<Entity>::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    // An id set on the object before the view loads wins; the attached one only fills an empty
    // idNumber.
    if (idNumber.empty()) {
        if (auto id = attached("idNumber"); !id.isNil()) {
            idNumber = id.stringValue();
        }
    }
    setTitle(std::string(screenTitle()));
    view()->setBackgroundColor(kit::Color::whiteColor());
    const auto bounds = view()->bounds();
    // The last 44 points stay free for the comment input bar.
    table = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - 44),
                                               kit::TableViewStyle::Plain);
    table->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    table->setBackgroundColor(kit::Color::whiteColor());
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table->setHeaderHidden(true);
    // The footer stays hidden until the comment list reports its end, when setAtEnd shows it with
    // the no-more-data notice.
    table->setFooterHidden(true);
    auto self = sharedAs<BoardDetailCon<Entity>>();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(table);
}

template <class Entity> void BoardDetailCon<Entity>::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    // Brings the input bar back when the user returns to a screen that has finished loading.
    // Before the comments have arrived there is nothing to restore, and replyApplied shows the
    // bar.
    if (findLostDatailEntity && commentsLoaded) {
        showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    }
}

// Accepts only the reply of the current load: with loadGeneration_ at 2, a late reply carrying 1
// is dropped and cannot overwrite newer data. A null record changes nothing either.
template <class Entity>
void BoardDetailCon<Entity>::recordArrived(std::uint64_t generation, const std::shared_ptr<Entity>& record) {
    if (generation != loadGeneration_ || !record) {
        return;
    }
    // Ends the failed state; while the flag is up, a tap on a row counts as a retry.
    baseMoreLoad = false;
    // The record shown so far stays until this one replaces it.
    findLostDatailEntity = record;
    // Has to follow the assignment above, because the owner is read from findLostDatailEntity.
    installMenuButton();
    recordShown();
    if (commentsLoaded) {
        // A reload after an edit keeps the comments already shown.
        table->reloadData();
        return;
    }
    // The table is not reloaded on this path: it keeps its loading row until the first page of
    // comments is in.
    initCommend();
}

// With a record already on screen, a failed reload is ignored and the old record stays. The failed
// state is only for a screen that has nothing to show yet.
template <class Entity> void BoardDetailCon<Entity>::recordFailed(std::uint64_t generation) {
    if (generation != loadGeneration_ || findLostDatailEntity) {
        return;
    }
    // A failed load offers a retry rather than a spinner that never ends.
    baseMoreLoad = true;
    table->reloadData();
}

template <class Entity> void BoardDetailCon<Entity>::installMenuButton() {
    auto record = findLostDatailEntity;
    // A record without a user or a user id does not count as the user's own, so an empty stored id
    // cannot match a missing one.
    const bool own = record && record->userInfo && record->userInfo->userId &&
                     *record->userInfo->userId == stored("userIdNumber");
    if (own && offersMenu()) {
        NavBar::setRightButtonWithImage(sharedAs<kit::ViewController>(), kit::Image::named("right_image"),
                                        nullptr,
                                        kit::weakly(sharedAs<BoardDetailCon<Entity>>(),
                                                    [](BoardDetailCon<Entity>& me) { me.rightConfig(); }));
    } else {
        // This runs again for each accepted record, so a button from an earlier run has to be
        // taken away explicitly.
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

// ---- Comments ----------------------------------------------------------------------------------

template <class Entity> void BoardDetailCon<Entity>::makeCommentList() {
    PagedListSpec spec;
    spec.fixedParams = kit::Dictionary{{"count", kit::Value(static_cast<std::int64_t>(kPageRowNo))}};
    spec.rowsPath = {"rows"};
    // A page of any other size than a full one is the last.
    spec.endRule = PagedEnd::UnevenPage;
    spec.pageSize = kPageRowNo;
    spec.idKey = "id";
    // The first page goes without a time; each next one from the last comment's.
    spec.cursor = {{"gmtCreate", "gmtCreate", kit::Value()}};
    commentList_ = kit::create<PagedList>(std::move(spec));
    using Self = BoardDetailCon<Entity>;
    const auto self = this->template sharedAs<Self>();
    // The failed row with its retry is this screen's failed state: the engine draws none.
    commentList_->view.endLoading = kit::weakly(self, [](Self& me) { me.moreScheduled_ = false; });
    // Raising commentsAtEnd takes the loading row's section away, so the table goes from four
    // sections to three and the footer notice takes its place.
    commentList_->view.setAtEnd = kit::weakly(self, [](Self& me, bool end) {
        if (end) {
            me.commentsAtEnd = true;
            me.table->setFooterHidden(false);
            me.table->noticeNoMoreData();
        }
    });
    commentList_->send = kit::weakly(self, [](Self& me, const std::string&, const kit::Value& params,
                                              PagedListSuccess ok, PagedListFailure fail) {
        // On the first page the cursor is nil and getComments gets no time at all, rather than an
        // empty text.
        const kit::Value cursor = params["gmtCreate"];
        PortAPI::getComments(
            me, me.boardModule(), me.idNumber, static_cast<std::int32_t>(kPageRowNo),
            cursor.isNil() ? std::optional<std::string>() : std::optional<std::string>(cursor.stringValue()),
            [ok](const std::vector<std::shared_ptr<CommentVO>>& page) {
                kit::Array rows;
                // Each row carries the comment object itself plus the keys the list engine works
                // with. A missing id or time is left out of the keys instead of being stored as an
                // empty text.
                for (const auto& comment : page) {
                    kit::Dictionary keys;
                    if (comment->idNumber) {
                        keys.set("id", kit::Value(*comment->idNumber));
                    }
                    if (comment->gmtCreate) {
                        keys.set("gmtCreate", kit::Value(*comment->gmtCreate));
                    }
                    rows.add(pagedRecordRow(comment, std::move(keys)));
                }
                ok(pagedRowsReply(std::move(rows)));
            },
            [fail](const PortAPI::Failure&) { fail(); });
    });
    commentList_->replyApplied =
        kit::weakly(self, [](const std::shared_ptr<Self>& me, const kit::Value&, bool first) {
            MyMBProgressHUD::hidden();
            me->baseMoreLoad = false;
            me->showCustomTextViewWithDelegate(me);
            // Must run before syncComments: commendList still holds the comments from before this
            // page, so with 20 listed the size passed is 20, even if 20 more rows have just come
            // in. Syncing first would count the new page as already listed.
            if (!first) {
                // A page delivered twice adds nothing.
                dropRepeatedRows(me->commentList_->mutableRows(), me->commendList.size(),
                                 [](const kit::Value& row) {
                                     const auto comment = pagedRecord<CommentVO>(row);
                                     return comment ? comment->idNumber : std::nullopt;
                                 });
            }
            me->syncComments();
            // From here on the table methods answer with the full sections instead of the single
            // loading row.
            me->commentsLoaded = true;
        });
    // After the end mark, so that the sections follow it.
    commentList_->view.reload = kit::weakly(self, [](Self& me) { me.table->reloadData(); });
    commentList_->requestFailed = kit::weakly(self, [](Self& me, bool first) {
        MyMBProgressHUD::hidden();
        // Keeps willDisplayCell from asking for the page again each time the loading row is drawn;
        // retryAfterFailure lowers the flag once the user taps.
        me.baseMoreLoad = true;
        if (first && !me.commentsLoaded) {
            me.firstCommentsFailed();
        }
        me.table->reloadData();
    });
}

// Rebuilds commendList from the list's rows, keeping their order, so that comment n stands in
// table row n + 1 of section 2. It has to follow each insertion or removal in mutableRows(), or
// heights, taps and cells refer to the wrong comment.
template <class Entity> void BoardDetailCon<Entity>::syncComments() {
    commendList.clear();
    for (const auto& row : commentList_->rows()) {
        if (auto comment = pagedRecord<CommentVO>(row)) {
            commendList.push_back(std::move(comment));
        }
    }
}

// The list is made at first need and reused, so a retry starts the first page again on the same
// wired list.
template <class Entity> void BoardDetailCon<Entity>::initCommend() {
    if (!commentList_) {
        makeCommentList();
    }
    commentList_->loadFirst(false);
}

// Runs a second after the loading row was displayed. If the "commentsFailed" mark is attached, it
// clears the mark and starts over with the first page, as there is no last comment to continue
// from.
template <class Entity> void BoardDetailCon<Entity>::loadMoreData() {
    if (!attached("commentsFailed").isNil()) {
        attach("commentsFailed", kit::Value());
        initCommend();
        return;
    }
    if (!commentList_) {
        // Without a list no endLoading will come to lower this flag, so it is lowered here;
        // otherwise no further page could be scheduled.
        moreScheduled_ = false;
        return;
    }
    commentList_->loadMore();
}

template <class Entity> std::optional<bool> BoardDetailCon<Entity>::customKeyBordCanEidit() {
    return privillegateCheck(12);
}

// Shows the new comment at once and sends it afterwards. A success fills in the server's id, and a
// failure takes the row out again and lowers the count.
template <class Entity> void BoardDetailCon<Entity>::donClick(const std::string& text, bool isReply) {
    if (!findLostDatailEntity) {
        return;
    }
    auto comment = CommentVO::create();
    auto& defaults = kit::UserDefaults::standard();
    comment->userId = defaults.stringForKey("userIdNumber");
    comment->schoolId = defaults.stringForKey("userSchoolId");
    comment->nickname = defaults.stringForKey("nickName");
    comment->header = defaults.stringForKey("headImg");
    comment->sex = defaults.stringForKey("sex");
    comment->organizationId = defaults.stringForKey("organizationId");
    comment->organizationName = defaults.stringForKey("organizationName");
    comment->text = text;
    comment->setGmtWithDate(kit::Date::now());
    comment->circleId = idNumber;
    // Both conditions are needed: a comment picked in didSelectRowAtIndexPath and input sent as a
    // reply. Otherwise the text goes out as a plain comment on the post.
    if (needRelplayComment && isReply) {
        comment->commentId = needRelplayComment->idNumber;
        comment->commentUserId = needRelplayComment->userId;
        comment->commentNickname = needRelplayComment->nickname;
    }
    // Raised before the reload below, because the count row and the numbers on the comment cells
    // are computed from it.
    findLostDatailEntity->commentNumber += 1;
    if (!commentList_) {
        makeCommentList();
    }
    auto& rows = commentList_->mutableRows();
    kit::Dictionary keys;
    if (comment->gmtCreate) {
        keys.set("gmtCreate", kit::Value(*comment->gmtCreate));
    }
    // The row goes in without an "id" key, since the server has not assigned one yet.
    rows.insert(rows.begin(), pagedRecordRow(comment, std::move(keys)));
    syncComments();
    // The reply target is used up here, so the next comment does not go to the same person by
    // accident.
    needRelplayComment.reset();
    table->reloadData();
    // Row 1 of section 2 is the comment just added, below the count row. The table is asked first
    // because it has a single section while the comments are still loading, and scrolling to a
    // missing row must not happen.
    if (table->numberOfSections() > 2 && table->numberOfRowsInSection(2) > 1) {
        table->scrollToRowAtIndexPath({2, 1}, kit::TableViewScrollPosition::Middle, true);
    }
    PortAPI::addComments(
        *this, boardModule(), comment,
        [comment](const kit::Value& id) {
            // The list row shares this comment object, so the id set here also lets a later page
            // that contains the same comment be recognised as a repeat.
            if (!id.isNil()) {
                comment->idNumber = id.stringValue();
            }
        },
        kit::weakly(this->template sharedAs<BoardDetailCon<Entity>>(),
                    [weakRecord = std::weak_ptr<Entity>(findLostDatailEntity), comment](
                        const std::shared_ptr<BoardDetailCon<Entity>>& me, const PortAPI::Failure& failure) {
                        HUD::showToast(me, failure.text());
                        // The comment that failed goes, found by identity: others may have come meanwhile.
                        const auto removed =
                            std::erase_if(me->commentList_->mutableRows(), [&](const kit::Value& row) {
                                return pagedRecord<CommentVO>(row) == comment;
                            });
                        me->syncComments();
                        // The count is lowered only on the record that was raised, and only if a
                        // row was really removed: 5 becomes 6 on sending and 5 again on failure.
                        // The record is held weakly, as a reload may have replaced it in the
                        // meantime.
                        if (auto record = weakRecord.lock(); record && removed != 0) {
                            record->commentNumber -= 1;
                        }
                        me->table->reloadData();
                    }));
}

// The index was given to the cell when it was drawn, and the list may have become shorter since,
// so it is checked again here.
template <class Entity> void BoardDetailCon<Entity>::clickCommentHeadButton(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= commendList.size()) {
        return;
    }
    const auto& comment = commendList[static_cast<std::size_t>(index)];
    // The user is put together from the fields the comment carries, without a further request.
    auto user = UserInfoEntity::create();
    user->userId = comment->userId;
    user->name = comment->nickname;
    user->headImg = comment->header;
    showOtherHomeByUserInfo(user);
}

// ---- Table -------------------------------------------------------------------------------------

template <class Entity> std::size_t BoardDetailCon<Entity>::numberOfSectionsInTableView(kit::TableView&) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 1;
    }
    return commentsAtEnd ? 3 : 4;
}

// Section 2 has one row more than there are comments, because row 0 shows the count: 12 loaded
// comments give 13 rows.
template <class Entity>
std::size_t BoardDetailCon<Entity>::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 1;
    }
    switch (section) {
    case 0:
        return summaryRows();
    case 2:
        return commendList.size() + 1;
    default:
        return 1;
    }
}

template <class Entity>
std::optional<double> BoardDetailCon<Entity>::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath& path) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 44.0;
    }
    const double width = view()->bounds().width();
    switch (path.section) {
    case 0:
        return summaryHeight(path.row);
    case 1:
        // The 50 belongs to the layout in cellForRowAtIndexPath: the body starts at 36 and is 4
        // taller than its text. A text 32 high gives a label from 36 to 72 in a row of 82, which
        // leaves 10 below.
        return textHeight(findLostDatailEntity->detail.value_or(""), 13, width - 30) + 50;
    case 2:
        if (path.row == 0) {
            return 26.0;
        }
        // A row beyond the list gets height 0 instead of an access past the end of the vector.
        return path.row - 1 < commendList.size()
                   ? CircleMessageCell::caculateHeight(*commendList[path.row - 1])
                   : 0.0;
    default:
        return 44.0;
    }
}

// Only the description and the comments have a gap above them; for the rest, and while loading,
// the height 0 keeps the header view from showing.
template <class Entity>
std::optional<double> BoardDetailCon<Entity>::heightForHeaderInSection(kit::TableView&, std::size_t section) {
    return findLostDatailEntity && commentsLoaded && (section == 1 || section == 2) ? 10.0 : 0.0;
}

template <class Entity>
std::shared_ptr<kit::View> BoardDetailCon<Entity>::viewForHeaderInSection(kit::TableView&, std::size_t) {
    auto gap = kit::create<kit::View>(kit::Rect(0, 0, view()->bounds().width(), 10));
    gap->setBackgroundColor(hex("#f0eff5"));
    return gap;
}

template <class Entity>
std::shared_ptr<FindLostDetailCell> BoardDetailCon<Entity>::variantCell(int index) const {
    auto cell = FindLostDetailCell::variant(index);
    cell->setBackgroundColor(kit::Color::whiteColor());
    return cell;
}

template <class Entity> std::shared_ptr<kit::TableViewCell> BoardDetailCon<Entity>::actionsCell() {
    auto cell = variantCell(5);
    const double width = view()->bounds().width();
    // The two buttons share the width left after three gaps of 15. At a width of 375 each is 165
    // wide: this one spans 15 to 180 and the other 195 to 360.
    auto phone = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 2, (width - 45) / 2, 31));
    phone->setTitle(std::string("电话联系"));
    auto message = kit::create<kit::Button>(kit::ButtonType::Custom,
                                            kit::Rect(30 + (width - 45) / 2, 2, (width - 45) / 2, 31));
    message->setTitle(std::string("发小纸条"));
    for (const auto& button : {phone, message}) {
        button->setTitleColor(hex("#32cbbb"));
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        button->layer.cornerRadius = 4;
        button->layer.borderWidth = 1;
        button->layer.borderColor = hex("#32cbbb");
        cell->contentView()->addSubview(button);
    }
    cell->phoneButton = phone;
    cell->messageButton = message;
    const auto self = sharedAs<BoardDetailCon<Entity>>();
    phone->addTarget(kit::ControlEventTouchUpInside,
                     kit::weakly(self, [](BoardDetailCon<Entity>& me, kit::Control&) { me.callPhone(); }));
    message->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](BoardDetailCon<Entity>& me, kit::Control&) { me.sendMessageClick(); }));
    return cell;
}

template <class Entity>
std::shared_ptr<kit::Button> BoardDetailCon<Entity>::collectButton(const kit::Rect& frame) {
    // collectId doubles as the state: 0 means not collected, and another value is the id needed to
    // cancel the collection.
    const bool collected = findLostDatailEntity && findLostDatailEntity->collectId != 0;
    auto collect = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
    collect->setImage(kit::Image::named(collected ? "play_added" : "play_add"));
    collect->setTitle(std::string(collected ? "已收藏" : "收藏"));
    collect->setTitleColor(hex("#999999"));
    collect->titleLabel()->setFont(kit::Font::systemFont(12));
    collect->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<BoardDetailCon<Entity>>(),
                    [](BoardDetailCon<Entity>& me, kit::Control&) { me.collectionButtonClick(); }));
    return collect;
}

template <class Entity>
std::shared_ptr<kit::TableViewCell>
BoardDetailCon<Entity>::cellForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& path) {
    // This check comes first because the branches below use the record without testing it again.
    if (!findLostDatailEntity || !commentsLoaded || path.section == 3) {
        return createMoreCell(table, kit::Color::whiteColor());
    }
    const double width = view()->bounds().width();
    if (path.section == 0) {
        return summaryCell(tableView, path.row);
    }
    if (path.section == 1) {
        auto cell = SchoolActivityDatailCell::variant(2);
        cell->setBackgroundColor(kit::Color::whiteColor());
        const std::string text = findLostDatailEntity->detail.value_or("");
        auto title = label(kit::Rect(15, 10, 100, 18), 14, "#333333");
        title->setText(std::string(descriptionTitle()));
        auto body = label(kit::Rect(15, 36, width - 30, textHeight(text, 13, width - 30) + 4), 13, "#666666");
        body->setNumberOfLines(0);
        body->setText(text);
        cell->contentView()->addSubview(title);
        cell->contentView()->addSubview(body);
        cell->datailTextLabel = body;
        return cell;
    }
    if (path.row == 0) {
        auto cell = variantCell(6);
        auto count = label(kit::Rect(15, 4, width - 30, 18), 13, "#666666");
        // Uses the record's total rather than the size of commendList, which holds just the pages
        // loaded so far.
        count->setText(kit::format("共有%ld条评论", static_cast<long>(findLostDatailEntity->commentNumber)));
        cell->contentView()->addSubview(count);
        cell->pingLunLabel = count;
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CircleMessageCell>(
        tableView.dequeueReusableCellWithIdentifier(CircleMessageCell::kLayoutName));
    if (!cell) {
        cell = CircleMessageCell::getInstance();
    }
    const std::size_t index = path.row - 1;
    if (index < commendList.size()) {
        cell->index = static_cast<std::int32_t>(index);
        cell->delegate =
            std::static_pointer_cast<CircleMessageCellDelegate>(sharedAs<BoardDetailCon<Entity>>());
        // Numbers the comments downwards from the total: with 12 comments, row 1 gets 12 and row
        // 12 gets 1. The casts to signed keep the subtraction from wrapping around if the total is
        // smaller than the row.
        cell->setCellWithVO(*commendList[index], static_cast<long>(findLostDatailEntity->commentNumber) -
                                                     static_cast<long>(path.row) + 1);
    }
    return cell;
}

// Displaying the loading row is what fetches the next page. Nothing is scheduled at the end of the
// list, after a failure, while a request is pending or before the first page is in.
template <class Entity>
void BoardDetailCon<Entity>::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                             const kit::IndexPath& path) {
    if (path.section != 3 || commentsAtEnd || baseMoreLoad || moreScheduled_ || !commentsLoaded) {
        return;
    }
    // Set before the delay, because the row can be displayed several times within that second and
    // would otherwise schedule a page each time.
    moreScheduled_ = true;
    kit::dispatch::after(1.0, kit::weakly(sharedAs<BoardDetailCon<Entity>>(),
                                          [](BoardDetailCon<Entity>& me) { me.loadMoreData(); }));
}

// The flag must drop before the reload: with comments listed, the redrawn loading row goes through
// willDisplayCell, which asks for nothing while baseMoreLoad is up. Without a record, the load of
// the post itself starts again.
template <class Entity> void BoardDetailCon<Entity>::retryAfterFailure() {
    baseMoreLoad = false;
    table->reloadData();
    if (!findLostDatailEntity) {
        initFoundLostDetail();
    }
}

template <class Entity>
void BoardDetailCon<Entity>::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // In the failed state a tap on any row means retry, so it does not also open a reply.
    if (baseMoreLoad) {
        retryAfterFailure();
        return;
    }
    if (findLostDatailEntity && commentsLoaded && path.section == 2 && path.row >= 1 &&
        path.row - 1 < commendList.size()) {
        const auto& comment = commendList[path.row - 1];
        // The user's own comments cannot be replied to; a tap on one does nothing.
        if (comment->userId.value_or("") != stored("userIdNumber")) {
            needRelplayComment = comment;
            openWithCustomText(kit::format("回复 %@：", comment->nickname.value_or("")));
        }
    }
}

// ---- Actions -----------------------------------------------------------------------------------

template <class Entity> void BoardDetailCon<Entity>::reloadSummary() {
    refreshTabelRow(table, collectRow(), 0, false);
}

template <class Entity> void BoardDetailCon<Entity>::collectionButtonClick() {
    if (!findLostDatailEntity || !isLogin()) {
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    std::weak_ptr<BoardDetailCon<Entity>> weakSelf = sharedAs<BoardDetailCon<Entity>>();
    // The handlers hold the record itself, so the reply changes the one that was tapped, even if a
    // reload has since put another in its place or the screen is gone.
    auto record = findLostDatailEntity;
    // Makes a failure handler for a given text. Only the pointer is kept until the reply arrives,
    // so the text has to outlive the request, as the string literals passed below do.
    auto failed = [weakSelf](const char* text) {
        return [weakSelf, text](const PortAPI::Failure&) {
            MyMBProgressHUD::hidden();
            if (auto self = weakSelf.lock()) {
                HUD::showToast(self, std::string(text));
            }
        };
    };
    // Cancelling sends the stored collection id and no post id; collecting, further down, sends
    // the post id and no collection id.
    if (record->collectId != 0) {
        PortAPI::collect(
            *this, std::nullopt, kit::format("%ld", static_cast<long>(record->collectId)), boardModule(), 2,
            [weakSelf, record](const kit::Value&) {
                MyMBProgressHUD::hidden();
                record->collectId = 0;
                if (auto self = weakSelf.lock()) {
                    self->reloadSummary();
                }
            },
            failed("取消收藏失败"));
        return;
    }
    PortAPI::collect(
        *this, idNumber, std::nullopt, boardModule(), 0,
        [weakSelf, record](const kit::Value& id) {
            MyMBProgressHUD::hidden();
            // The returned id is kept because cancelling needs it, and being non-zero it also
            // switches the button to its collected look.
            record->collectId = id.integerValue();
            if (auto self = weakSelf.lock()) {
                self->reloadSummary();
            }
        },
        failed("收藏失败"));
}

template <class Entity> void BoardDetailCon<Entity>::callPhone() {
    if (!findLostDatailEntity || !mayCall()) {
        return;
    }
    // The number is copied, so the alert's button dials what the message showed, whatever happens
    // to the record meanwhile.
    const std::string tel = findLostDatailEntity->tel.value_or("");
    if (tel.empty()) {
        return;
    }
    // A number from a post is dialled only once the user has seen it and agreed.
    MessageAlert::alert()
        ->setTitle("温馨提示")
        ->setMessage("拨打 %@ ？", tel)
        ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("确认",
                    [tel](MessageAlert& alert) {
                        alert.dismiss();
                        PellakUitlCommon::callPhone(tel);
                    })
        ->showAlert(0);
}

template <class Entity> void BoardDetailCon<Entity>::sendMessageClick() {
    if (!findLostDatailEntity || !isLogin() || !findLostDatailEntity->userInfo) {
        return;
    }
    const auto& user = findLostDatailEntity->userInfo;
    toSendMessage(user->userId.value_or(""), user->headImg, user->name, std::nullopt);
}

template <class Entity> std::shared_ptr<kit::BannerView> BoardDetailCon<Entity>::photoCarousel() {
    if (!findLostDatailEntity || findLostDatailEntity->photos.empty()) {
        return nullptr;
    }
    // One carousel per record: rows drawn again keep its page and its turning.
    if (!carousel_ || carouselRecord_ != findLostDatailEntity.get()) {
        // A reload brings a new record object, whose address differs from the remembered one. The
        // carousel built for the old photos then leaves its parent view before a new one takes its
        // place.
        if (carousel_) {
            carousel_->removeFromSuperview();
        }
        carousel_ = board::carousel(
            view()->bounds().width(), board::photoAddresses(findLostDatailEntity->photos),
            kit::weakly(sharedAs<BoardDetailCon<Entity>>(),
                        [](BoardDetailCon<Entity>& me, long index) { me.showMaxImage(index); }));
        carouselRecord_ = findLostDatailEntity.get();
    }
    return carousel_;
}

template <class Entity> void BoardDetailCon<Entity>::showMaxImage(long index) {
    auto window = kit::Application::shared().keyWindow();
    if (!findLostDatailEntity || !window) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    long start = 0;
    // The start position is counted in the filtered list. With three photos, the middle one
    // without an address, a tap on index 2 gives the viewer two pictures and start 1. If the
    // tapped photo itself has no address, the nearest usable one before it is opened, or else the
    // first.
    for (std::size_t i = 0; i < findLostDatailEntity->photos.size(); ++i) {
        const auto& photo = findLostDatailEntity->photos[i];
        if (!photo || !photo->imgPath || photo->imgPath->empty()) {
            continue;
        }
        // Pictures without an address are left out: the tapped one keeps its place among the rest.
        if (static_cast<long>(i) <= index) {
            start = static_cast<long>(records.size());
        }
        records.push_back(kit::create<PictureRecord>(*photo->imgPath));
    }
    if (records.empty()) {
        return;
    }
    auto viewer = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::move(records)), start,
        kit::weakly(sharedAs<BoardDetailCon<Entity>>(),
                    [](BoardDetailCon<Entity>& me) { me.attach("imageViewController", kit::Value()); }));
    // The window takes only the viewer's view, so the screen keeps the controller alive through
    // this attachment, and the callback given above releases it.
    attach("imageViewController", kit::Value(viewer));
    window->addSubview(viewer->view());
}

template <class Entity> void BoardDetailCon<Entity>::bsBackAction() {
    leftButtonClick();
}

template <class Entity> void BoardDetailCon<Entity>::leftButtonClick() {
    // Holds the screen until the end of the method, since the caller's blocks or the pop may let
    // go of its last other owner.
    auto self = sharedAs<BoardDetailCon<Entity>>();
    if (TapBackBlock) {
        TapBackBlock();
    }
    bool removed = false;
    // Tells the caller that the post is not collected on leaving, so a record with collectId 0 is
    // reported as removed and is not handed back as an update below.
    if (TapBackBlock3 && findLostDatailEntity && findLostDatailEntity->collectId == 0) {
        TapBackBlock3();
        removed = true;
    }
    if (reportedRemoval()) {
        removed = true;
    }
    // An edited record is returned only if no removal was reported, so the caller does not get
    // both for the same post.
    if (!removed && TapBackBlock2 && isUpdateDetail && findLostDatailEntity) {
        prepareForCaller();
        // Empties the record's own comment array before the handover; this screen's commendList is
        // a separate list.
        findLostDatailEntity->commendList = kit::Array();
        TapBackBlock2(findLostDatailEntity);
    }
    removeCustomTextView();
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// The method bodies are in this source file, so other sources can link only against the
// instantiations listed here. A further entity type needs its own line.
template class BoardDetailCon<MarketDatailEntity>;
template class BoardDetailCon<FindLostDatailEntity>;

} // namespace pellak
