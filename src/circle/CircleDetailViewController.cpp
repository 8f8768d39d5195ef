/*
 * Shows one post as a single row in table section 0 and its comments in section 1, under a header
 * with the likers line and the comment count. The post is the shared record currentVO, either
 * attached by the caller or fetched by loadPost. Comment pages enter the rows of the paged list
 * comments_, and syncComments copies their records into commentArray, which the table callbacks
 * read. A change to the comments therefore goes to the rows first, then through syncComments, then
 * to a table reload. Replies are matched against postGeneration_, which loadPost raises, so
 * answers from before a refresh are dropped.
 */
#include "circle/CircleDetailViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleListVO.h"
#include "Entity/UserInfoEntity.h"
#include "account/AccountHooks.h"
#include "app/AppScreens.h"
#include "circle/SharePicture.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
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
#include "net/PortAPI+Payment.h"
#include "net/PortAPI+UserCentre.h"
#include "util/Common.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <algorithm>

namespace pellak {

namespace {

// The count is kept as text in the record, so it is parsed for arithmetic here and written back
// with std::to_string in donClick. A missing count reads as 0.
std::int64_t commentCount(const CircleListVO& post) {
    return kit::Value(post.comments.value_or("0")).integerValue();
}

} // namespace

CircleDetailViewController::~CircleDetailViewController() = default;

// Compares the two ids as numbers, not as text, and answers false while no post is loaded. It
// looks at currentVO, so a caller holding another record gets the answer for the post on screen.
bool CircleDetailViewController::ownPost() const {
    return currentVO && kit::Value(currentVO->userId.value_or("")).integerValue() ==
                            kit::Value(circle::stored("userIdNumber").value_or("")).integerValue();
}

void CircleDetailViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // A record or id set directly on the members wins over the attached one.
    if (!currentVO) {
        currentVO = attached("currentVO").objectAs<CircleListVO>();
    }
    if (!currentCircleID) {
        const kit::Value id = attached("currentCircleID");
        // The id may arrive as text or as a number, for instance "42" or 42; both end up as the
        // string "42". Another kind of value leaves currentCircleID unset.
        if (id.isText() || id.isNumber()) {
            currentCircleID = id.stringValue();
        }
    }
    // Has to follow the lookup of currentVO above, since the picture's source is chosen by whether
    // a post with pictures is already known.
    findSharePicture();
    setTitle(std::string("详情"));
    view()->setBackgroundColor(kit::Color::whiteColor());
    auto titleButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    titleButton->setFrame(kit::Rect(0, 0, 40, 44));
    titleButton->setTitle(std::string("详情"), kit::ControlStateNormal);
    titleButton->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    titleButton->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    titleButton->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<CircleDetailViewController>(),
                                       [](CircleDetailViewController& self, kit::Control&) {
                                           // Without a post section 0 has no rows, so there would
                                           // be no row 0 to scroll to.
                                           if (self.currentVO) {
                                               self.aTableV->scrollToRowAtIndexPath(
                                                   kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                                   true);
                                           }
                                       }));
    navigationItem()->setTitleView(titleButton);

    const auto bounds = view()->bounds();
    aTableV = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - 44));
    aTableV->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    aTableV->setBackgroundColor(kit::Color::whiteColor());
    aTableV->setTableFooterView(kit::create<kit::View>(kit::Rect()));
    aTableV->registerClass<CircleListCell>(CircleListCell::kIdentifier);
    auto self = sharedAs<CircleDetailViewController>();
    // The controller serves as data source, row delegate and pull delegate. These are set before
    // the first load below, because loadPost is started from the pull callback.
    aTableV->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    aTableV->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    aTableV->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(aTableV);
    clearComments();
    // With a record in hand the post can be drawn at once and just its comments are fetched.
    // Opened by id, the screen starts a refresh instead, and loadPost asks for the comments once
    // the post has arrived.
    if (currentVO) {
        // The record's own id replaces an attached one, so a later refresh asks for the post that
        // is shown.
        currentCircleID = currentVO->circleId;
        buildBarButtons();
        loadComments();
    } else {
        aTableV->beginRefreshing();
    }
}

void CircleDetailViewController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // The title, the collect and the share buttons and the way back live in the bar.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    // The input bar needs a post to comment on. When the screen is opened by id the post is still
    // missing here, and the first successful loadPost puts the bar up instead.
    if (currentVO) {
        showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
        inputShown_ = true;
    }
    // The post record is shared with other screens and may have changed while this one was
    // covered, so the rows are drawn again from it.
    if (aTableV) {
        aTableV->reloadData();
    }
}

void CircleDetailViewController::viewWillDisappear(bool animated) {
    removeCustomTextView();
    inputShown_ = false;
    BSViewController::viewWillDisappear(animated);
}

// The items are built anew from the record, not updated in place, so this has to be called again
// after a change of collected. Without a post or a valid circle id the bar is emptied, as neither
// action would have an id to send.
void CircleDetailViewController::buildBarButtons() {
    if (!currentVO || !circle::valid(currentVO->circleId)) {
        navigationItem()->setRightBarButtonItems({});
        return;
    }
    auto shareItem = kit::create<kit::BarButtonItem>(
        kit::Image::named("share"), kit::BarButtonItemStyle::Plain,
        kit::weakly(sharedAs<CircleDetailViewController>(),
                    [](CircleDetailViewController& self, kit::BarButtonItem&) { self.share(); }));
    shareItem->setTintColor(kit::Color::whiteColor());
    auto collectItem = kit::create<kit::BarButtonItem>(
        kit::Image::named(currentVO->collected ? "collect_select" : "collect_unselect"),
        kit::BarButtonItemStyle::Plain,
        kit::weakly(sharedAs<CircleDetailViewController>(),
                    [](CircleDetailViewController& self, kit::BarButtonItem&) { self.collect(); }));
    collectItem->setTintColor(currentVO->collected ? kit::Color::yellowColor() : kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItems({collectItem, shareItem});
}

void CircleDetailViewController::loadPost() {
    // Numbers this request. If a second refresh starts before the first answers, the counter goes
    // from 1 to 2 and the reply carrying 1 is ignored. Comment requests remember the same counter,
    // so raising it here also discards pages still under way for the old state.
    const std::uint64_t sent = ++postGeneration_;
    PortAPI::getCircleDetail(
        *this, currentCircleID, currentVO ? currentVO->circleRedisKey : std::nullopt,
        kit::weakly(sharedAs<CircleDetailViewController>(),
                    [sent](const std::shared_ptr<CircleDetailViewController>& self,
                           const std::shared_ptr<CircleListVO>& post) {
                        // Leaves before endRefreshing, so an overtaken reply does not stop the
                        // indicator that now belongs to the newer request.
                        if (sent != self->postGeneration_) {
                            return;
                        }
                        self->aTableV->endRefreshing();
                        // A reply without a record counts as a failure: the toast is shown and the
                        // post and comments on screen stay.
                        if (!post) {
                            HUD::showToast(self, std::string(kDetailFailed));
                            return;
                        }
                        // Read before currentVO is assigned below; afterwards it would be false in
                        // both cases and the input bar would not appear for a post opened by id.
                        const bool first = !self->currentVO;
                        if (self->currentVO) {
                            // The listed record is shared: it takes the fresh values, so every list follows.
                            auto& listed = *self->currentVO;
                            // Just these six values are taken over. The pointer stays the same,
                            // and so do the id, the author and the picture list, which other
                            // holders of the record may be using.
                            listed.thumbs = post->thumbs;
                            listed.thumbed = post->thumbed;
                            listed.thumbsUser = post->thumbsUser;
                            listed.comments = post->comments;
                            listed.collected = post->collected;
                            listed.text = post->text;
                            // Sent after the copying, so observers that read the record see the
                            // new values.
                            kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify,
                                                                          self->currentVO);
                        } else {
                            self->currentVO = post;
                        }
                        if (first) {
                            self->showCustomTextViewWithDelegate(self);
                            self->inputShown_ = true;
                        }
                        self->buildBarButtons();
                        // The order matters: the emptied commentArray is what makes loadComments
                        // ask for the first page instead of the next one, and the reload in
                        // between keeps the table's row count in step with the array.
                        self->clearComments();
                        // The end mark must be taken off here, because the list's setAtEnd handler
                        // puts it on but does not remove it. Left on, it would make
                        // pullingTableViewDidStartLoading refuse further pages.
                        self->aTableV->resetNoMoreData();
                        self->aTableV->reloadData();
                        self->loadComments();
                    }),
        kit::weakly(
            sharedAs<CircleDetailViewController>(),
            [sent](const std::shared_ptr<CircleDetailViewController>& self, const PortAPI::Failure& failure) {
                if (sent != self->postGeneration_) {
                    return;
                }
                self->aTableV->endRefreshing();
                // The server's own words are shown when it answered with text; a lost connection
                // or an answer of another kind gets the general message.
                HUD::showToast(self, failure.isNetworkFailure() || !failure.value.isText()
                                         ? std::string(kDetailFailed)
                                         : failure.text());
            }));
}

// Builds the paging engine and wires it to the table. The engine decides what to ask for and holds
// the rows; the callbacks here do the request, turn records into rows and keep commentArray in
// step.
void CircleDetailViewController::makeCommentList() {
    PagedListSpec spec;
    spec.rowsPath = {"rows"};
    spec.pageSize = kPageSize;
    spec.idKey = "id";
    // The first page goes without a time; each next one from the last comment's.
    spec.cursor = {{"gmtCreate", "gmtCreate", kit::Value()}};
    comments_ = kit::create<PagedList>(std::move(spec));
    using Self = CircleDetailViewController;
    const auto self = sharedAs<Self>();
    // A failed page says so in a toast and leaves the post and the comments shown as they are.
    comments_->view.endLoading = kit::weakly(self, [](Self& me) { me.aTableV->endFooterRefreshing(); });
    // Only a refresh of the post takes the end mark off.
    comments_->view.setAtEnd = kit::weakly(self, [](Self& me, bool end) {
        if (end) {
            me.aTableV->noticeNoMoreData();
        }
    });
    comments_->send = kit::weakly(self, [](Self& me, const std::string&, const kit::Value& params,
                                           PagedListSuccess ok, PagedListFailure fail) {
        if (!me.currentVO) {
            return;
        }
        // Nil on the first page, which becomes an empty optional in the request. On later pages it
        // is the gmtCreate the engine took from the last row.
        const kit::Value cursor = params["gmtCreate"];
        // Copied but not raised: two comment pages do not invalidate each other, a refresh of the
        // post invalidates them both.
        const std::uint64_t sent = me.postGeneration_;
        // Keeps pullingTableViewDidStartLoading from asking for another page while this one is
        // under way. Both reply handlers clear it before they report to the engine.
        me.loadingComments_ = true;
        PortAPI::getCircleCommentList(
            me, circle::stored("userIdNumber"), circle::stored("userSchoolId"), me.currentVO->circleId,
            me.currentVO->circleRedisKey, kPageSize,
            cursor.isNil() ? std::optional<std::string>() : std::optional<std::string>(cursor.stringValue()),
            kit::weakly(me.sharedAs<Self>(),
                        [sent, ok](Self& me, const std::vector<std::shared_ptr<CommentVO>>& page) {
                            // A page asked for a post since refreshed says nothing of it.
                            if (sent != me.postGeneration_) {
                                return;
                            }
                            me.loadingComments_ = false;
                            kit::Array rows;
                            for (const auto& comment : page) {
                                if (!comment) {
                                    continue;
                                }
                                // The row carries the comment record itself, plus gmtCreate as a
                                // plain key, because the engine looks up its cursor by that name
                                // and not inside the record.
                                kit::Dictionary keys;
                                if (comment->gmtCreate) {
                                    keys.set("gmtCreate", kit::Value(*comment->gmtCreate));
                                }
                                rows.add(pagedRecordRow(comment, std::move(keys)));
                            }
                            ok(pagedRowsReply(std::move(rows)));
                        }),
            kit::weakly(me.sharedAs<Self>(), [sent, fail](Self& me, const PortAPI::Failure&) {
                if (sent != me.postGeneration_) {
                    return;
                }
                me.loadingComments_ = false;
                fail();
            }));
    });
    // While this runs commentArray still has its old length, which tells where the new rows start:
    // with 20 comments shown, the second page is checked from row 20 on. That is why syncComments
    // comes last; called earlier, it would move that mark past the new rows.
    comments_->replyApplied = kit::weakly(self, [](Self& me, const kit::Value&, bool first) {
        // A comment the server sends twice (paging on equal times) is listed once.
        dropRepeatedRows(me.comments_->mutableRows(), first ? 0 : me.commentArray.size(),
                         [](const kit::Value& row) {
                             const auto comment = pagedRecord<CommentVO>(row);
                             return comment ? comment->idNumber : std::nullopt;
                         });
        me.syncComments();
    });
    comments_->view.reload = kit::weakly(self, [](Self& me) { me.aTableV->reloadData(); });
    comments_->requestFailed = kit::weakly(
        self, [](const std::shared_ptr<Self>& me, bool) { HUD::showToast(me, std::string(kLoadFailed)); });
}

// The engine is created on first need, so it may not exist yet, as when viewDidLoad calls this.
// Both lists must be emptied together, or the next syncComments would bring the old comments back.
void CircleDetailViewController::clearComments() {
    if (comments_) {
        comments_->mutableRows().clear();
    }
    commentArray.clear();
}

// Needs comments_ to exist already. A row that holds no comment record is left out, so the array
// can be shorter than the engine's rows.
void CircleDetailViewController::syncComments() {
    commentArray.clear();
    for (const auto& row : comments_->rows()) {
        if (auto comment = pagedRecord<CommentVO>(row)) {
            commentArray.push_back(std::move(comment));
        }
    }
}

// Chooses between the first and the next page. An empty array alone does not decide it: a comment
// written before the first page arrived already stands in commentArray, so loaded() is asked as
// well.
void CircleDetailViewController::loadComments() {
    if (!currentVO) {
        return;
    }
    if (!comments_) {
        makeCommentList();
    }
    // With no comment shown (none yet, or the first page failed) the first page is asked again.
    if (commentArray.empty() || !comments_->loaded()) {
        comments_->loadFirst(false);
    } else {
        comments_->loadMore();
    }
}

// Flips the record first and asks the server afterwards. With collected at 0 it becomes 1, the
// icon turns yellow and the lists are told; if the request fails it goes back to 0 and they are
// told again.
void CircleDetailViewController::collect() {
    auto post = currentVO;
    if (!post) {
        return;
    }
    const bool collected = post->collected != 0;
    post->collected = collected ? 0 : 1;
    buildBarButtons();
    kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
    MyMBProgressHUD::show(std::string("请等待"));
    // The screen is held weakly but the post strongly, so a failed request restores the shared
    // record even when the screen has been closed meanwhile.
    std::weak_ptr<CircleDetailViewController> weak = sharedAs<CircleDetailViewController>();
    // The state from before the flip is passed. There is no success handler because the new state
    // is already on show.
    PortAPI::collectRequest(*this, post->circleId, collected, nullptr,
                            [weak, post, collected](const PortAPI::Failure& failure) {
                                post->collected = collected ? 1 : 0;
                                // A refusal has shown the server's message; a lost exchange is told here.
                                if (failure.error || !failure.value.isText()) {
                                    HUD::showToast(weak.lock(), std::string(CircleListCell::kCollectFailed));
                                }
                                kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
                                if (auto self = weak.lock()) {
                                    self->buildBarButtons();
                                }
                            });
}

void CircleDetailViewController::share() {
    if (!currentVO) {
        return;
    }
    // The server address already carries a query, so the further values are joined with "&",
    // giving for example "...module=circle&userId=7&schoolId=3&id=42".
    const std::string link =
        kit::format("%@&userId=%@&schoolId=%@&id=%@",
                    kit::Value(PortAPI::serverURL(PortAPI::kRouteServerSetting, "r=shared&module=circle")),
                    kit::Value(circle::stored("userIdNumber")), kit::Value(circle::stored("userSchoolId")),
                    kit::Value(currentVO->circleId));
    // The link is part of the text itself, which is how it reaches Weibo, where no separate link
    // is filled in below.
    const std::string text = kit::format("%@%@", kit::Value(currentVO->text), kit::Value(link));
    const std::string title = kit::format("%@%@", kit::Value(circle::stored("userSchoolName")),
                                          kit::Value(circle::stored("appVersion")));
    account::ShareContent content;
    content.text = text;
    content.wechatTitle = title;
    content.momentsTitle = title + text;
    content.qqTitle = title;
    content.qzoneTitle = title;
    content.wechatLink = link;
    content.momentsLink = link;
    content.qqLink = link;
    content.qzoneLink = link;
    content.weiboText = text;
    content.image = shareImage ? shareImage : kit::Image::named("icon_120x120");
    // A share that went through is reported for the post; a cancelled one is not.
    content.finished =
        kit::weakly(sharedAs<CircleDetailViewController>(),
                    [circleId = currentVO->circleId](CircleDetailViewController& self, int responseCode) {
                        if (responseCode == kShareSucceeded) {
                            PortAPI::circleShangBao(self, circleId, nullptr, nullptr);
                        }
                    });
    // Sharing is supplied through a hook; if none is installed the tap has no effect.
    if (const auto& sheet = account::accountHooks().share) {
        sheet(sharedAs<kit::ViewController>(), content);
    }
}

void CircleDetailViewController::findSharePicture() {
    // The first picture to arrive is kept and later ones are ignored. An empty result changes
    // nothing, so share falls back to the app's icon.
    auto keep = kit::weakly(sharedAs<CircleDetailViewController>(),
                            [](CircleDetailViewController& self, const kit::ImagePtr& picture) {
                                if (picture && !self.shareImage) {
                                    self.shareImage = picture;
                                }
                            });
    // A post with a valid picture list never falls through to the server's picture, even if no
    // path can be read from the list. A post opened by id is still unknown at this point and so
    // gets the server's picture; loadPost does not repeat the search.
    if (currentVO && circle::valid(currentVO->info)) {
        if (const auto path = circle::firstPicturePath(currentVO->info)) {
            circle::fetchSharePicture(*path, keep);
        }
        return;
    }
    // Opened by id, or a post without pictures: the app's QR code, as the server names it.
    PortAPI::getSingleCenterSetting(
        *this,
        [keep](const kit::Value& url) {
            if (url.isText()) {
                circle::fetchSharePicture(url.stringValue(), keep);
            }
        },
        [](const PortAPI::Failure&) {});
}

void CircleDetailViewController::clickThumbList() {
    if (!currentVO) {
        return;
    }
    // The values travel as attachments under string keys, the same way this screen receives its
    // own, so the keys must match what the likers screen reads.
    auto likers = makeScreen("ThumbListViewController");
    likers->attach("thumbNum", kit::Value(currentVO->thumbs));
    likers->attach("circleID", kit::Value(currentVO->circleId));
    likers->attach("circleKey", kit::Value(currentVO->circleRedisKey));
    if (auto stack = navigationController()) {
        stack->pushViewController(likers, true);
    }
}

std::optional<bool> CircleDetailViewController::customKeyBordCanEidit() {
    // The same permission number is checked in didSelectRowAtIndexPath before a reply is opened;
    // the two should change together.
    return privillegateCheck(12);
}

// Shows the comment before the server has it. The count is raised, the comment goes in at the top
// and the table is reloaded; only then is the request sent, and a failure undoes the count and the
// row.
void CircleDetailViewController::donClick(const std::string& text, bool isReply) {
    auto post = currentVO;
    if (!post) {
        return;
    }
    auto comment = CommentVO::create();
    comment->userId = circle::stored("userIdNumber");
    comment->schoolId = circle::stored("userSchoolId");
    comment->nickname = circle::stored("nickName");
    comment->header = circle::stored("headImg");
    comment->sex = circle::stored("sex");
    comment->organizationId = circle::stored("organizationId");
    comment->organizationName = circle::stored("organizationName");
    comment->circleId = post->circleId;
    comment->circleRedisKey = post->circleRedisKey;
    comment->text = text;
    // Must be set before the row is built below, because the row's gmtCreate key is copied from
    // it.
    comment->setGmtWithDate(kit::Date::now());
    // Both conditions are needed: a tapped comment may still be remembered when the user writes a
    // plain comment, and that must not turn into a reply.
    if (needRelplayComment && isReply) {
        comment->commentId = needRelplayComment->idNumber;
        comment->commentUserId = needRelplayComment->userId;
        comment->commentNickname = needRelplayComment->nickname;
    }
    // Raised together with the insertion, so that the numbers of the older comments stay the same.
    // With "45" the count becomes "46", and the former top comment, now in row 1, still gets 46 -
    // 1 = 45.
    post->comments = std::to_string(commentCount(*post) + 1);
    if (!comments_) {
        makeCommentList();
    }
    kit::Dictionary keys;
    if (comment->gmtCreate) {
        keys.set("gmtCreate", kit::Value(*comment->gmtCreate));
    }
    // Goes into the engine's rows, not into commentArray, which is rebuilt from them; a comment
    // added just to the array would vanish at the next page.
    comments_->mutableRows().insert(comments_->mutableRows().begin(),
                                    pagedRecordRow(comment, std::move(keys)));
    syncComments();
    aTableV->reloadData();
    // The reply target is used up, so the next comment does not answer the same person by
    // accident.
    needRelplayComment.reset();
    aTableV->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, false);
    std::weak_ptr<CircleDetailViewController> weak = sharedAs<CircleDetailViewController>();
    PortAPI::sendCircleComment(
        *this, *comment,
        [post] { kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post); },
        [weak, post, comment](const PortAPI::Failure&) {
            // Works on the record even if the screen is gone. The floor of 0 guards against a
            // count that was reset while the request was under way.
            post->comments = std::to_string(std::max<std::int64_t>(0, commentCount(*post) - 1));
            if (auto self = weak.lock()) {
                HUD::showToast(self, std::string(kSendFailed));
                // Finds the row by the identity of the record, because a comment created here was
                // given no id. If a refresh has already cleared the rows, nothing matches and
                // nothing is removed.
                std::erase_if(self->comments_->mutableRows(),
                              [&](const kit::Value& row) { return pagedRecord<CommentVO>(row) == comment; });
                self->syncComments();
                self->aTableV->reloadData();
            }
        });
}

// Sends no request of its own. The whole table is reloaded because the likers line, and with it
// the height of the section header, depends on the number of likes as well.
void CircleDetailViewController::clickLikeButton(const std::shared_ptr<CircleListVO>& post) {
    aTableV->reloadData();
    kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
}

void CircleDetailViewController::clickHeadButton(const std::shared_ptr<CircleListVO>& post) {
    if (!post) {
        return;
    }
    auto user = UserInfoEntity::create();
    user->userId = post->userId;
    user->name = post->nickname;
    user->headImg = post->header;
    // One's own home page opens only when logged in; the author of another post can be visited
    // without that check.
    if (ownPost() && !isLogin()) {
        return;
    }
    showOtherHomeByUserInfo(user);
}

void CircleDetailViewController::clickDeleteButton(const std::shared_ptr<CircleListVO>& post) {
    if (!post || post->userId != circle::stored("userIdNumber")) {
        return;
    }
    std::weak_ptr<CircleDetailViewController> weak = sharedAs<CircleDetailViewController>();
    MyMBProgressHUD::showView(std::nullopt, view());
    PortAPI::deleteMyCircle(
        *this, post->circleId, post->circleRedisKey,
        [weak, post](const kit::Value&) {
            // The waiting view covers the screen during the request, so both outcomes take it down
            // before showing their toast.
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            HUD::showToast(me, std::string(kDeleted));
            // Sent whether or not the screen still exists, since the lists holding the post need
            // to hear of it either way. Only the return to the root screen depends on it.
            kit::NotificationCenter::defaultCenter().post(kDeleteMyCircleSuccessNotify, post);
            if (me) {
                if (auto stack = me->navigationController()) {
                    stack->popToRootViewController(true);
                }
            }
        },
        [weak](const PortAPI::Failure& failure) {
            MyMBProgressHUD::hidden();
            HUD::showToast(weak.lock(), failure.text());
        });
}

void CircleDetailViewController::clickCommentHeadButton(std::int32_t index) {
    // The index was stored in the cell when it was filled, and the array may have shrunk since,
    // after a refresh or a comment taken back.
    if (index < 0 || static_cast<std::size_t>(index) >= commentArray.size()) {
        return;
    }
    const auto& comment = commentArray[index];
    auto user = UserInfoEntity::create();
    user->userId = comment->userId;
    user->name = comment->nickname;
    user->headImg = comment->header;
    showOtherHomeByUserInfo(user);
}

std::size_t CircleDetailViewController::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    if (section == 0) {
        // Without a post both sections are empty, so the cell code can use currentVO without
        // checking it.
        return currentVO ? 1 : 0;
    }
    return currentVO ? commentArray.size() : 0;
}

std::shared_ptr<kit::TableViewCell>
CircleDetailViewController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<CircleListCell>(
            table.dequeueReusableCellWithIdentifier(CircleListCell::kIdentifier));
        if (!cell) {
            cell = kit::create<CircleListCell>();
        }
        // Set on reused cells too, as a cell from the queue is not assumed to point here already.
        cell->delegate =
            std::static_pointer_cast<CircleListCellDelegate>(sharedAs<CircleDetailViewController>());
        cell->setCellWithVO(currentVO, ownPost() ? 1 : 3, true);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CircleMessageCell>(
        table.dequeueReusableCellWithIdentifier(CircleMessageCell::kLayoutName));
    if (!cell) {
        cell = CircleMessageCell::getInstance();
    }
    // getInstance may yield nothing; the table still needs a cell, so it gets a plain empty one.
    if (!cell) {
        return kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, "empty");
    }
    if (path.row < commentArray.size()) {
        cell->delegate =
            std::static_pointer_cast<CircleMessageCellDelegate>(sharedAs<CircleDetailViewController>());
        cell->index = static_cast<std::int32_t>(path.row);
        // Numbers the comments downwards from the total: with 45 comments row 0 gets 45 and row 2
        // gets 43. Both sides are made signed first, so a total smaller than the row, such as 2
        // against 3, gives -1 and not a huge unsigned value.
        cell->setCellWithVO(*commentArray[path.row],
                            static_cast<long>(commentCount(*currentVO)) - static_cast<long>(path.row));
    }
    return cell;
}

std::optional<double> CircleDetailViewController::heightForRowAtIndexPath(kit::TableView&,
                                                                          const kit::IndexPath& path) {
    if (path.section == 0) {
        // The flag must be the same as the one passed to setCellWithVO, or the row's height would
        // be worked out for another layout than the one drawn.
        return currentVO ? CircleListCell::caculateCellHeight(*currentVO, true) : 0.0;
    }
    return path.row < commentArray.size()
               ? static_cast<double>(CircleMessageCell::caculateHeight(*commentArray[path.row]))
               : 0.0;
}

std::optional<double> CircleDetailViewController::heightForHeaderInSection(kit::TableView&,
                                                                           std::size_t section) {
    if (section == 0 || !currentVO) {
        return 0.0;
    }
    // These heights are repeated in viewForHeaderInSection and must agree with it. With likes, the
    // 30 of the likers line and the 38 of the comment bar make 68, and the remaining 10 stay white
    // below.
    return currentVO->thumbs >= 1 ? 78.0 : 38.0;
}

std::shared_ptr<kit::View> CircleDetailViewController::viewForHeaderInSection(kit::TableView& table,
                                                                              std::size_t section) {
    if (section == 0 || !currentVO) {
        return nullptr;
    }
    const double width = table.bounds().width();
    const bool likes = currentVO->thumbs >= 1;
    auto header = kit::create<kit::View>(kit::Rect(0, 0, width, likes ? 78 : 38));
    header->setBackgroundColor(kit::Color::whiteColor());
    if (likes) {
        auto line = kit::Button::buttonWithType(kit::ButtonType::Custom);
        // One point wider on each side, so the left and right borders fall outside the table: at a
        // width of 320 it runs from -1 to 321 and just the top and bottom lines show.
        line->setFrame(kit::Rect(-1, 0, width + 2, 30));
        line->setBackgroundColor(circle::hex("#E7E7E7"));
        line->layer.borderWidth = 0.5;
        line->layer.borderColor = kit::Color(0, 0, 0, 0.1);
        line->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        line->setContentEdgeInsets(kit::EdgeInsets(0, 18, 0, 0));
        // Without names the line stays untitled but can still be tapped to open the likers.
        if (circle::valid(currentVO->thumbsUser)) {
            const std::string names = *currentVO->thumbsUser;
            // For the name "A", one like gives "A 赞过" and three likes give "A 等3人赞过"; the number
            // counts the named people too.
            const std::string rest = currentVO->thumbs == 1
                                         ? std::string(" 赞过")
                                         : kit::format(" 等%@人赞过", kit::Value(currentVO->thumbs));
            line->setTitle(names + rest, kit::ControlStateNormal);
            line->setTitleColor(circle::hex("#7e8284"), kit::ControlStateNormal);
            line->titleLabel()->setFont(kit::Font::systemFont(13));
        }
        line->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<CircleDetailViewController>(),
                        [](CircleDetailViewController& self, kit::Control&) { self.clickThumbList(); }));
        header->addSubview(line);
    }
    auto bar = kit::Button::buttonWithType(kit::ButtonType::Custom);
    bar->setFrame(kit::Rect(0, likes ? 30 : 0, width, 38));
    bar->setBackgroundColor(kit::Color::whiteColor());
    bar->layer.borderWidth = 0.5;
    bar->layer.borderColor = kit::Color(0, 0, 0, 0.1);
    bar->setTitle(kit::format("评论(%@)", kit::Value(commentCount(*currentVO))), kit::ControlStateNormal);
    bar->setTitleColor(kit::Color::blackColor(), kit::ControlStateNormal);
    bar->titleLabel()->setFont(kit::Font::systemFont(15));
    bar->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    bar->setContentEdgeInsets(kit::EdgeInsets(0, 18, 0, 0));
    header->addSubview(bar);
    // Set against the lower edge of the comment bar: an image 8 high starts at 30 + 38 - 8 = 60
    // with likes and at 30 without. It is added after the bar so that it lies on top of it.
    if (auto image = kit::Image::named("ic_triangle")) {
        const auto size = image->size();
        auto triangle = kit::create<kit::ImageView>(
            kit::Rect(30, (likes ? 30 : 0) + 38 - size.height, size.width, size.height));
        triangle->setImage(image);
        header->addSubview(triangle);
    }
    return header;
}

void CircleDetailViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.section != 1 || path.row >= commentArray.size()) {
        return;
    }
    if (!privillegateCheck(12)) {
        return;
    }
    auto comment = commentArray[path.row];
    // A tap on one's own comment does nothing, so one cannot reply to oneself, and an earlier
    // reply target is left as it was.
    if (comment->userId == circle::stored("userIdNumber")) {
        return;
    }
    needRelplayComment = comment;
    if (!circle::valid(comment->nickname)) {
        comment->nickname = kSomeone;
    }
    openWithCustomText(kit::format(CustomKeyboard::kReplyPrefixFormat, kit::Value(*comment->nickname)));
}

void CircleDetailViewController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    kit::dispatch::main(kit::weakly(sharedAs<CircleDetailViewController>(),
                                    [](CircleDetailViewController& self) { self.loadPost(); }));
}

void CircleDetailViewController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    // With no further pages, or one already on its way, there is nothing to start, but the
    // footer's indicator has to be stopped here because no reply will do it for this pull.
    if (aTableV->isNoMoreData() || loadingComments_) {
        aTableV->endFooterRefreshing();
        return;
    }
    kit::dispatch::main(kit::weakly(sharedAs<CircleDetailViewController>(),
                                    [](CircleDetailViewController& self) { self.loadComments(); }));
}

} // namespace pellak
