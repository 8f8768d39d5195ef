/*
 * Shows one activity, fetched by id, with its comments, and lets the user comment, join, collect
 * and, for one's own activity, edit. The record in schoolActivityEntiy drives the table: while it
 * is null there is a single loading or retry row, and once it arrives the cell methods read it and
 * the first comments are asked for. Comments live in the PagedList engine and are copied to
 * commendList, which the table reads. Actions change the shared record and redraw the table.
 * baseMoreLoad marks a failed load of either the record or the comments, so
 * didSelectRowAtIndexPath tells the cases apart.
 */
#include "activity/SchoolActivityDetail.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/PrivilegeVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/UserInfoEntity.h"
#include "account/OtherHomeCon.h"
#include "activity/PublicActivityCon.h"
#include "activity/UserColunmController.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Activity.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+Items.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/DownImageView.h"
#include "widgets/FindLostDetailCell.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/RightView.h"

#include <algorithm>

namespace pellak {

namespace {

// Goes with the comment, collect and join requests alike, so that they all speak of the same kind
// of item.
constexpr int kDetailItemType = 2;
// Seconds to wait before a retry of the record and before the next page of comments.
constexpr double kDetailRetryDelay = 1.0;

kit::Color detailHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A key that was never stored reads as empty text, so callers need no check of their own.
std::string detailStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

void detailEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// Measures with a throwaway label, so the font size and width passed in must be those of the label
// that will show the text, or the row and its text disagree. The height of 100000 leaves the text
// unbounded, and rounding up keeps a fraction from cutting the last line: 35.2 becomes 36.
double detailTextHeight(const std::string& text, double fontSize, double width) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(fontSize));
    label->setNumberOfLines(0);
    label->setText(text);
    return std::ceil(label->sizeThatFits(kit::Size(width, 100000)).height);
}

std::shared_ptr<kit::Label> detailLabel(const std::shared_ptr<kit::View>& to, double size,
                                        const char* colour) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(detailHex(colour));
    to->addSubview(label);
    return label;
}

// A free cell of the variant from the table's queue, or none.
template <class Cell> std::shared_ptr<Cell> reusedVariant(kit::TableView& tableView, int index) {
    // Each variant has its own identifier, so a cell that comes back already holds the subviews of
    // that variant. The caller builds subviews only when this gives null.
    return std::dynamic_pointer_cast<Cell>(
        tableView.dequeueReusableCellWithIdentifier(Cell::identifierOf(index)));
}

// The width the description is set and measured at.
constexpr double kDescriptionWidth = 300;

template <class T> std::shared_ptr<T> detailTagged(const std::shared_ptr<kit::View>& in, int tag) {
    // Gives null both when the tag is missing and when the view under it is of another type.
    return std::dynamic_pointer_cast<T>(in->viewWithTag(tag));
}

} // namespace

// ---- Detail ------------------------------------------------------------------------------------

void SchoolActivityDatailCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 44));
    title->setTitle(std::string("活动详情"));
    title->setTitleColor(kit::Color::whiteColor());
    title->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    const auto self = sharedAs<SchoolActivityDatailCon>();
    title->addTarget(kit::ControlEventTouchUpInside,
                     kit::weakly(self, [](SchoolActivityDatailCon& me, kit::Control&) {
                         if (me.table && me.schoolActivityEntiy) {
                             me.table->scrollToRowAtIndexPath(kit::IndexPath(0, 0),
                                                              kit::TableViewScrollPosition::Middle, true);
                         }
                     }));
    navigationItem()->setTitleView(title);
    // The request starts before the table exists, so the reply handlers check table for null.
    initActivityDetail();
    // The table is made in a block on the main queue, and its closing reloadData draws whatever
    // state the record is in by then. The block holds the screen weakly, so nothing is built for a
    // screen already gone.
    kit::dispatch::main(kit::weakly(self, [](SchoolActivityDatailCon& me) {
        const auto bounds = me.view()->bounds();
        me.table = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - 44));
        me.table->setDataSource(me.sharedAs<kit::TableViewDataSource>());
        me.table->setDelegate(me.sharedAs<kit::TableViewDelegate>());
        me.table->setPullingDelegate(me.sharedAs<kit::RefreshTableViewDelegate>());
        me.table->setHeaderHidden(true);
        // Stays hidden until the comments have ended; the comment list's reload callback then
        // shows it with its notice.
        me.table->setFooterHidden(true);
        me.table->showsVerticalScrollIndicator = false;
        me.table->setBackgroundColor(kit::Color::whiteColor());
        me.table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        me.view()->addSubview(me.table);
        me.table->reloadData();
    }));
    NavBar::setLeftButtonWithImage(
        sharedAs<SchoolActivityDatailCon>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(self, [](SchoolActivityDatailCon& me) { me.leftButtonClick(); }));
}

void SchoolActivityDatailCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // On the first appearance the record is usually still on its way, and its success handler
    // shows the input bar instead. This call brings the bar back when the user returns from
    // another screen.
    if (schoolActivityEntiy) {
        showCustomTextViewWithDelegate(sharedAs<SchoolActivityDatailCon>());
    }
}

void SchoolActivityDatailCon::initActivityDetail() {
    // Dropping the record first puts the table methods in their loading state, since the section
    // count, row count, heights and cells all test this pointer. It also makes the comment,
    // collect and join actions do nothing until the new record is in.
    schoolActivityEntiy.reset();
    const auto self = sharedAs<SchoolActivityDatailCon>();
    PortAPI::queryByActivityId(
        *this, idNumber,
        kit::weakly(self,
                    [](SchoolActivityDatailCon& me, const std::shared_ptr<SchoolActivityEntity>& entity) {
                        if (!entity) {
                            return;
                        }
                        me.baseMoreLoad = false;
                        me.schoolActivityEntiy = entity;
                        const auto screen = me.sharedAs<SchoolActivityDatailCon>();
                        // Only the publisher gets the edit menu. An activity without a user id
                        // matches nobody.
                        if (entity->userId && *entity->userId == detailStored("userIdNumber")) {
                            NavBar::setRightButtonWithImage(
                                screen, kit::Image::named("right_image"), nullptr,
                                kit::weakly(screen, &SchoolActivityDatailCon::rightConfig));
                        }
                        me.showCustomTextViewWithDelegate(screen);
                        // The table is not redrawn by this handler itself; the comment list's
                        // callbacks do that. The record has to be set before this call, because
                        // both initCommend and the send callback return at once without it.
                        me.initCommend();
                    }),
        kit::weakly(self, [](SchoolActivityDatailCon& me, const PortAPI::Failure&) {
            // Set before the reload so that the single row is drawn as failed and
            // didSelectRowAtIndexPath accepts a tap on it as a retry.
            me.baseMoreLoad = true;
            if (me.table) {
                me.table->reloadData();
            }
        }));
}

// Builds the comment engine and ties it to this screen: send turns a page request into
// PortAPI::getComments, and the other callbacks copy the result into commendList, commentsEnded
// and baseMoreLoad. The callbacks hold the screen weakly because the screen owns the engine.
void SchoolActivityDatailCon::makeCommentList() {
    PagedListSpec spec;
    spec.rowsPath = {"rows"};
    // A page of any other size than a full one is the last.
    spec.endRule = PagedEnd::UnevenPage;
    // Must equal the page size asked for in send, since the end rule compares the rows received
    // with it: a page one row short ends the list, a full one keeps it open.
    spec.pageSize = kCommentPage;
    // The first page goes with an empty time; each next one from the last comment's.
    spec.cursor = {{"gmtCreate", "gmtCreate", kit::Value()}};
    comments_ = kit::create<PagedList>(std::move(spec));
    using Self = SchoolActivityDatailCon;
    const auto self = sharedAs<Self>();
    // The failed row with its retry is this screen's failed state: the engine draws none.
    comments_->send = kit::weakly(self, [](Self& me, const std::string&, const kit::Value& params,
                                           PagedListSuccess ok, PagedListFailure fail) {
        if (!me.schoolActivityEntiy) {
            return;
        }
        PortAPI::getComments(
            me, kDetailItemType, me.schoolActivityEntiy->idNumber, kCommentPage,
            params["gmtCreate"].stringValue(),
            [ok](const std::vector<std::shared_ptr<CommentVO>>& page) {
                kit::Array rows;
                for (const auto& comment : page) {
                    // The cursor reads the time from the row's own keys, not from the comment
                    // record, so it is copied out here.
                    kit::Dictionary keys;
                    // A comment without its time cannot say what follows it.
                    if (comment->gmtCreate && !comment->gmtCreate->empty()) {
                        keys.set("gmtCreate", kit::Value(*comment->gmtCreate));
                    }
                    rows.add(pagedRecordRow(comment, std::move(keys)));
                }
                ok(pagedRowsReply(std::move(rows)));
            },
            [fail](const PortAPI::Failure&) { fail(); });
    });
    // Only a reached end is taken over; a report of false leaves commentsEnded as it stands.
    comments_->view.setAtEnd = kit::weakly(self, [](Self& me, bool end) {
        if (end) {
            me.commentsEnded = true;
        }
    });
    // The table methods read commendList and not the engine's rows, so each applied reply has to
    // be copied across before its comments can show.
    comments_->replyApplied = kit::weakly(self, [](Self& me, const kit::Value&, bool) {
        me.baseMoreLoad = false;
        me.syncComments();
    });
    // The end state is put on the footer before the redraw, which also drops section 4 once
    // commentsEnded is set. The progress display is hidden here because a tap that retries the
    // first page of comments puts it up.
    comments_->view.reload = kit::weakly(self, [](Self& me) {
        if (me.table) {
            me.table->setFooterHidden(!me.commentsEnded);
            if (me.commentsEnded) {
                me.table->noticeNoMoreData();
            }
            me.table->endFooterRefreshing();
            me.table->reloadData();
        }
        MyMBProgressHUD::hidden();
    });
    // The failed flag goes up before the reload so that the load-more row is drawn as failed, and
    // willDisplayCell then leaves it alone until a tap. Comments already shown stay, as
    // commendList is not touched.
    comments_->requestFailed = kit::weakly(self, [](Self& me, bool) {
        me.baseMoreLoad = true;
        if (me.table) {
            me.table->endFooterRefreshing();
            me.table->reloadData();
        }
        MyMBProgressHUD::hidden();
    });
}

void SchoolActivityDatailCon::syncComments() {
    // emplace leaves an empty list and not an absent one, even without rows. The difference
    // matters: an absent commendList means that no comments have been taken over yet, and that is
    // what makes a tap on the failed row ask for the first page again.
    commendList.emplace();
    for (const auto& row : comments_->rows()) {
        if (auto comment = pagedRecord<CommentVO>(row)) {
            commendList->push_back(std::move(comment));
        }
    }
}

void SchoolActivityDatailCon::initCommend() {
    if (!schoolActivityEntiy) {
        return;
    }
    // The engine is made once and kept; fetching the activity again after an edit reuses it and
    // asks for its first page anew.
    if (!comments_) {
        makeCommentList();
    }
    comments_->loadFirst(false);
}

void SchoolActivityDatailCon::loadMoreComments() {
    if (comments_) {
        comments_->loadMore();
    }
}

std::size_t SchoolActivityDatailCon::numberOfSectionsInTableView(kit::TableView&) {
    if (!schoolActivityEntiy) {
        return 1;
    }
    // The sections are 0 head, 1 description, 2 joining, 3 comments and 4 the load-more row, which
    // goes once the comments have ended. A change here has to be matched in the row counts,
    // heights, cells and taps, which all switch on these numbers.
    return commentsEnded ? 4 : 5;
}

std::size_t SchoolActivityDatailCon::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    if (!schoolActivityEntiy) {
        return 1;
    }
    switch (section) {
    case 0:
        return 3;
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        // The extra row is the comment count on top, so row r shows comment r - 1: seven comments
        // make eight rows, and row 7 shows the comment at index 6. Before the first reply only the
        // count row is there.
        return (commendList ? commendList->size() : 0) + 1;
    default:
        return 1;
    }
}

std::optional<double> SchoolActivityDatailCon::heightForHeaderInSection(kit::TableView&,
                                                                        std::size_t section) {
    return schoolActivityEntiy && section == 3 ? 10 : 0;
}

std::optional<double> SchoolActivityDatailCon::heightForRowAtIndexPath(kit::TableView&,
                                                                       const kit::IndexPath& path) {
    if (!schoolActivityEntiy) {
        return 44;
    }
    const auto& entity = *schoolActivityEntiy;
    switch (path.section) {
    case 0:
        // The constant follows the frames set in headCell. A name 18 high runs from 223 to 241,
        // the three icons start at 251, 271 and 291, and the last label ends at 308. The row is 18
        // + 306 = 324 high, which leaves 16 below. Moving anything in headCell means changing this
        // number as well.
        return path.row == 0   ? detailTextHeight(entity.name.value_or(""), 15, 225) + 306
               : path.row == 1 ? 33
                               : 46;
    case 1:
        // Measured with the font size and width that descriptionCell uses. The label starts 8
        // down, so 42 of the 50 remain under a text taller than the label's minimum.
        return detailTextHeight(entity.descriptionMy.value_or(""), 14, kDescriptionWidth) + 50;
    case 2:
        // The heads sit at 40 and are 35 high, ending at 75 within the 86. Without participants
        // only the count line, which ends at 30, needs room.
        return path.row == 0 ? 35 : (entity.partUserList.empty() ? 40 : 86);
    case 3:
        if (path.row == 0) {
            return 26;
        }
        // The subtraction is sound because row 0 has returned above; a row past the loaded
        // comments gets no height.
        if (commendList && path.row - 1 < commendList->size()) {
            return CircleMessageCell::caculateHeight(*(*commendList)[path.row - 1]);
        }
        return 0;
    default:
        return 44;
    }
}

std::shared_ptr<kit::TableViewCell>
SchoolActivityDatailCon::cellForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& path) {
    // Covers both the single row of the loading or failed state and section 4, so the cell methods
    // below can use the record without checking it.
    if (!schoolActivityEntiy || path.section == 4) {
        return createMoreCell(table, tableView.backgroundColor());
    }
    switch (path.section) {
    case 0:
        if (path.row == 0) {
            return headCell(tableView);
        }
        return path.row == 1 ? infoCell(tableView) : publisherCell(tableView);
    case 1:
        return descriptionCell(tableView);
    case 2:
        return path.row == 0 ? joinCell(tableView) : participantsCell(tableView);
    default:
        break;
    }
    if (path.row == 0) {
        return countCell(tableView);
    }
    auto cell = std::dynamic_pointer_cast<CircleMessageCell>(
        tableView.dequeueReusableCellWithIdentifier("CircleMessageCell"));
    if (!cell) {
        cell = CircleMessageCell::getInstance();
        // Set only on creation, so a reused cell keeps the delegate; its index and contents are
        // set on every fill below.
        cell->delegate =
            std::static_pointer_cast<CircleMessageCellDelegate>(sharedAs<SchoolActivityDatailCon>());
    }
    if (commendList && path.row - 1 < commendList->size()) {
        // The index is a position in commendList, in the form that clickCommentHeadButton takes
        // and checks.
        cell->index = static_cast<std::int32_t>(path.row - 1);
        cell->setCellWithVO(
            *(*commendList)[path.row - 1],
            static_cast<long>(schoolActivityEntiy->commentNumber + 1 - static_cast<std::int64_t>(path.row)));
    }
    return cell;
}

// Subviews are made once, when no free cell is found, and every fill then sets texts, pictures and
// frames anew. The frames cannot be fixed on creation because they depend on the height of the
// name and on the school mark.
std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::headCell(kit::TableView& tableView) {
    const double width = tableView.bounds().width();
    const auto self = sharedAs<SchoolActivityDatailCon>();
    auto cell = reusedVariant<SchoolActivityDatailCell>(tableView, 0);
    if (!cell) {
        cell = SchoolActivityDatailCell::variant(0);
        auto content = cell->contentView();
        // The row's own picture gives way to one that loads, and offers a retry, by itself.
        auto still = kit::create<kit::ImageView>(kit::Rect(0, 0, width, 213));
        still->setHidden(true);
        content->addSubview(still);
        cell->datailImage = still;
        auto picture = kit::create<DownImageView>(kit::Rect(0, 0, width, 213));
        picture->tag = kPictureTag;
        picture->userInteractionEnabled = true;
        content->addSubview(picture);
        auto name = detailLabel(content, 15, "#333333");
        name->setNumberOfLines(0);
        cell->datailNameLabel = name;
        auto school = detailLabel(content, 10, "#FFFFFF");
        school->setText(std::string("校园"));
        school->setTextAlignment(kit::TextAlignment::Center);
        school->setBackgroundColor(detailHex("#32CBBB"));
        cell->isSchoolLabel = school;
        cell->timeImage = kit::create<kit::ImageView>(kit::Image::named("activity_time"));
        cell->placeImage = kit::create<kit::ImageView>(kit::Image::named("activity_place"));
        cell->typeImage = kit::create<kit::ImageView>(kit::Image::named("activity_type"));
        for (const auto& icon : {cell->timeImage, cell->placeImage, cell->typeImage}) {
            content->addSubview(icon);
        }
        cell->datailTimeLabel = detailLabel(content, 13, "#999999");
        cell->datailPlaceLabel = detailLabel(content, 13, "#999999");
        cell->datailTypeLabel = detailLabel(content, 13, "#999999");
        auto star = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 90, 223, 24, 24));
        auto words = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 64, 223, 54, 24));
        words->setTitleColor(detailHex("#999999"));
        words->titleLabel()->setFont(kit::Font::systemFont(12));
        // The star and the words beside it act as one button.
        for (const auto& button : {star, words}) {
            button->addTarget(kit::ControlEventTouchUpInside,
                              kit::weakly(self, [](SchoolActivityDatailCon& me, kit::Control&) {
                                  me.collectionButtonClick();
                              }));
            content->addSubview(button);
        }
        cell->collectionButton = star;
        cell->textCollectionButton = words;
    }
    const auto& entity = *schoolActivityEntiy;
    if (auto picture = detailTagged<DownImageView>(cell->contentView(), kPictureTag)) {
        picture->url = entity.image;
        picture->downImage();
        // The cell is filled again on every redraw, so the tap is added only while the picture has
        // no recogniser; otherwise each reload would add another and one tap would call
        // showMaxImage several times. An activity without a picture gets none.
        if (!picture->singleTap && entity.image && !entity.image->empty() &&
            picture->gestureRecognizers().empty()) {
            picture->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
                self, [](SchoolActivityDatailCon& me, kit::GestureRecognizer&) { me.showMaxImage(); })));
        }
    }
    // The cell refers to these labels weakly, the content view being what holds them, so each is
    // locked before use and the fill stops if one is gone.
    auto place = cell->datailPlaceLabel.lock();
    auto school = cell->isSchoolLabel.lock();
    auto type = cell->datailTypeLabel.lock();
    auto time = cell->datailTimeLabel.lock();
    auto name = cell->datailNameLabel.lock();
    if (!place || !school || !type || !time || !name) {
        return cell;
    }
    place->setText(activityPlaceText(entity));
    school->setHidden(entity.isSchool != 1);
    // The school mark covers 10 to 38, so the name starts at 42 beside it, or at 10 when the mark
    // is hidden.
    cell->dataLableLeadingContain = entity.isSchool == 1 ? 42 : 10;
    type->setText(entity.activityType.value_or(""));
    time->setText(entity.detailShowTime.value_or(""));
    name->setText(entity.name.value_or(""));
    // The same text, size and width as in heightForRowAtIndexPath, so the lines below the name end
    // inside the row.
    const double nameHeight = detailTextHeight(entity.name.value_or(""), 15, 225);
    name->setFrame(kit::Rect(cell->dataLableLeadingContain, 223, 225, nameHeight));
    school->setFrame(kit::Rect(10, name->frame().y() + 3, 28, 14));
    // Each mark under the one before, its text centred on it.
    double y = name->frame().maxY() + 10;
    const std::pair<std::shared_ptr<kit::ImageView>, std::shared_ptr<kit::Label>> lines[] = {
        {cell->timeImage, time}, {cell->placeImage, place}, {cell->typeImage, type}};
    for (const auto& [icon, label] : lines) {
        icon->setFrame(kit::Rect(10, y, 16, 16));
        label->setFrame(kit::Rect(32, icon->frame().midY() - 9, width - 42, 18));
        // The next icon starts 20 below this one, 16 for the icon and 4 for the gap.
        y = icon->frame().maxY() + 4;
    }
    // A collectId of 0 means not collected; another value is the id needed to undo the collection.
    const bool collected = entity.collectId != 0;
    if (auto star = cell->collectionButton.lock()) {
        star->setImage(kit::Image::named(collected ? "play_added" : "play_add"));
    }
    if (auto words = cell->textCollectionButton.lock()) {
        words->setTitle(std::string(collected ? "已收藏" : "收藏"));
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::infoCell(kit::TableView& tableView) {
    auto cell = reusedVariant<FindLostDetailCell>(tableView, 8);
    if (!cell) {
        cell = FindLostDetailCell::variant(8);
        auto label = detailLabel(cell->contentView(), 13, "#666666");
        label->setText(std::string("活动信息"));
        // The text is fixed, so nothing is set after creation. The max keeps the width from going
        // negative in a table narrower than 20.
        label->setFrame(kit::Rect(10, 8, std::max(0.0, tableView.bounds().width() - 20), 17));
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::publisherCell(kit::TableView& tableView) {
    const double width = tableView.bounds().width();
    auto cell = reusedVariant<FindLostDetailCell>(tableView, 2);
    if (!cell) {
        cell = FindLostDetailCell::variant(2);
        auto head = kit::create<kit::ImageView>(kit::Rect(10, 5, 36, 36));
        cell->contentView()->addSubview(head);
        cell->userHeadImag = head;
        auto name = detailLabel(cell->contentView(), 14, "#333333");
        name->setFrame(kit::Rect(56, 5, width - 66, 18));
        cell->userNameLabel = name;
        auto college = detailLabel(cell->contentView(), 12, "#999999");
        college->setFrame(kit::Rect(56, 25, width - 66, 16));
        cell->userCollegeLabel = college;
        cell->contentView()->addSubview(createSpaiderView(45));
    }
    auto head = cell->userHeadImag.lock();
    auto name = cell->userNameLabel.lock();
    auto college = cell->userCollegeLabel.lock();
    if (!head || !name || !college) {
        return cell;
    }
    // The publisher may be missing from the record. The row then shows the placeholder picture and
    // an empty name, and showUserInfo is not called.
    const auto user = schoolActivityEntiy->userInfo;
    WebCache::setImageWithURL(head, user ? user->headImg.value_or("") : std::string(),
                              kit::Image::named("user_head_defalut"));
    PellakUitlCommon::setLayImageView(head);
    name->setText(user ? user->name.value_or("") : std::string());
    // The date and the word are joined as they are, so a record without a date shows the word
    // alone.
    college->setText(schoolActivityEntiy->createDate.value_or("") + "发布");
    if (user) {
        showUserInfo(head, user->userId, user->name, user->headImg);
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::descriptionCell(kit::TableView& tableView) {
    auto cell = reusedVariant<SchoolActivityDatailCell>(tableView, 2);
    if (!cell) {
        cell = SchoolActivityDatailCell::variant(2);
        auto label = detailLabel(cell->contentView(), 14, "#666666");
        label->setNumberOfLines(0);
        cell->datailTextLabel = label;
    }
    if (auto label = cell->datailTextLabel.lock()) {
        // The row is as high as the text set this wide.
        const std::string text = schoolActivityEntiy->descriptionMy.value_or("");
        label->setText(text);
        // A text lower than 16, an empty one included, still gets a label 16 high.
        label->setFrame(kit::Rect(10, 8, kDescriptionWidth,
                                  std::max(detailTextHeight(text, 14, kDescriptionWidth), 16.0)));
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::joinCell(kit::TableView& tableView) {
    const double width = tableView.bounds().width();
    auto cell = reusedVariant<FindLostDetailCell>(tableView, 9);
    if (!cell) {
        cell = FindLostDetailCell::variant(9);
        auto button =
            kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width / 2 - 60, 3, 120, 29));
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        button->setTitleColor(kit::Color::whiteColor());
        const auto self = sharedAs<SchoolActivityDatailCon>();
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(self, [](SchoolActivityDatailCon& me, kit::Control&) { me.joinButtonClick(); }));
        cell->contentView()->addSubview(button);
        cell->joinButton = button;
    }
    auto button = cell->joinButton.lock();
    if (!button) {
        return cell;
    }
    // Both branches set the picture and the title, because the same cell is drawn again after
    // joining and after leaving.
    if (schoolActivityEntiy->joinId != 0) {
        // The joined picture carries its own words.
        button->setBackgroundImage(kit::Image::named("activity_join_select"));
        button->setTitle(std::string(" "));
    } else {
        // A row reused after leaving gets its words back.
        button->setBackgroundImage(kit::Image::named("activity_join_no"));
        button->setBackgroundColor(kit::Color::whiteColor());
        button->setTitle(std::string("我要参加"));
    }
    // A finished activity shows its button dimmed and dead; joinButtonClick tests isFinish as
    // well.
    button->setAlpha(isFinish ? 0.6 : 1);
    button->setEnabled(!isFinish);
    return cell;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::participantsCell(kit::TableView& tableView) {
    const double width = tableView.bounds().width();
    auto cell = reusedVariant<SchoolActivityDatailCell>(tableView, 1);
    const auto self = sharedAs<SchoolActivityDatailCon>();
    if (!cell) {
        cell = SchoolActivityDatailCell::variant(1);
        auto count = detailLabel(cell->contentView(), 13, "#666666");
        count->setFrame(kit::Rect(10, 10, width - 20, 20));
        cell->joinPeopleNumberLabel = count;
        // The five heads stand 45 apart, at x 10, 55, 100, 145 and 190, and are found again by the
        // tags kHeadTag to kHeadTag + 4. They start hidden and the fill below shows those it
        // needs. The radius of 17.5 is half of 35, which makes them round.
        for (int i = 0; i < 5; ++i) {
            auto head =
                kit::create<UserButton>(kit::ButtonType::Custom, kit::Rect(10 + 45.0 * i, 40, 35, 35));
            head->tag = SchoolActivityDatailCon::kHeadTag + i;
            head->layer.cornerRadius = 17.5;
            head->setClipsToBounds(true);
            head->setHidden(true);
            head->addTarget(kit::ControlEventTouchUpInside,
                            kit::weakly(self, [](SchoolActivityDatailCon& me, kit::Control& tapped) {
                                // The person is read from the button at the moment of the tap, so
                                // a head filled again with someone else opens that person.
                                const auto* button = dynamic_cast<UserButton*>(&tapped);
                                if (button && button->userInfo) {
                                    me.showActivityUserInfo(button->userInfo);
                                }
                            }));
            cell->contentView()->addSubview(head);
        }
        auto more = kit::create<UserButton>(kit::ButtonType::Custom, kit::Rect(width - 45, 40, 35, 35));
        more->tag = kMoreHeadsTag;
        more->setImage(kit::Image::named("activity_people"));
        more->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(self, [](SchoolActivityDatailCon& me, kit::Control&) { me.showMorePeople(); }));
        cell->contentView()->addSubview(more);
    }
    const auto& people = schoolActivityEntiy->partUserList;
    // Eight participants show five heads; three show the first three and hide the other two.
    const std::size_t shown = std::min<std::size_t>(people.size(), 5);
    for (std::size_t i = 0; i < 5; ++i) {
        auto head = detailTagged<UserButton>(cell->contentView(),
                                             SchoolActivityDatailCon::kHeadTag + static_cast<int>(i));
        if (!head) {
            continue;
        }
        if (i < shown) {
            head->userInfo = people[i];
            WebCache::setImageWithURL(head, people[i]->headImg.value_or(""), kit::ControlStateNormal,
                                      kit::Image::named("user_head_defalut"));
        } else {
            // A hidden head also lets go of its person, so nothing is left over from an earlier
            // fill.
            head->userInfo.reset();
        }
        head->setHidden(i >= shown);
    }
    if (auto more = cell->contentView()->viewWithTag(kMoreHeadsTag)) {
        more->setHidden(people.empty());
    }
    if (auto count = cell->joinPeopleNumberLabel.lock()) {
        // Shows the record's own total and not the length of partUserList, which is why
        // joinButtonClick has to change both.
        count->setText(kit::format("已有%ld人参加", static_cast<long>(schoolActivityEntiy->partNumber)));
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityDatailCon::countCell(kit::TableView& tableView) {
    auto cell = reusedVariant<FindLostDetailCell>(tableView, 6);
    if (!cell) {
        cell = FindLostDetailCell::variant(6);
        auto label = detailLabel(cell->contentView(), 13, "#666666");
        label->setFrame(kit::Rect(10, 4, std::max(0.0, tableView.bounds().width() - 20), 18));
        cell->pingLunLabel = label;
    }
    if (auto label = cell->pingLunLabel.lock()) {
        // The record's total, not the number loaded so far; donClick raises it together with the
        // new row.
        label->setText(kit::format("共有%ld条评论", static_cast<long>(schoolActivityEntiy->commentNumber)));
    }
    return cell;
}

void SchoolActivityDatailCon::reloadSection(std::size_t section) {
    if (table) {
        // The whole table is redrawn whichever section is given, so the counts and heights of the
        // others are read again too.
        table->reloadData();
    }
    (void)section;
}

void SchoolActivityDatailCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                              const kit::IndexPath& path) {
    // The next page is asked for when section 4 comes into view. It waits while no comments are
    // loaded, after the end, after a failure (that needs a tap) and while an ask is pending,
    // because the row can come into view several times within the delay.
    if (schoolActivityEntiy && path.section == 4 && commendList && !commendList->empty() && !commentsEnded &&
        !baseMoreLoad && !loadMorePending_) {
        loadMorePending_ = true;
        const auto self = sharedAs<SchoolActivityDatailCon>();
        kit::dispatch::after(kDetailRetryDelay, kit::weakly(self, [](SchoolActivityDatailCon& me) {
                                 me.loadMorePending_ = false;
                                 // Tested again because the comments may have changed while the
                                 // delay ran.
                                 if (me.commendList && !me.commendList->empty()) {
                                     me.loadMoreComments();
                                 }
                             }));
    }
}

void SchoolActivityDatailCon::pullingTableViewDidStartLoading(kit::RefreshTableView& tableView) {
    // A pull loads nothing on this screen, since willDisplayCell asks for the next page; the
    // footer only has to be released.
    tableView.endFooterRefreshing();
}

void SchoolActivityDatailCon::scrollViewDidScroll(kit::ScrollView&) {
    // Scrolling puts the keyboard away.
    detailEndEditing();
}

void SchoolActivityDatailCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // The record failed to load. Clearing the flag before the reload turns the row back into its
    // loading form, and it keeps a second tap during the delay from starting another request.
    if (!schoolActivityEntiy && baseMoreLoad) {
        baseMoreLoad = false;
        if (table) {
            table->reloadData();
        }
        const auto self = sharedAs<SchoolActivityDatailCon>();
        kit::dispatch::after(kDetailRetryDelay,
                             kit::weakly(self, [](SchoolActivityDatailCon& me) { me.initActivityDetail(); }));
        return;
    }
    if (!schoolActivityEntiy) {
        return;
    }
    // The first page of comments failed: there is no commendList yet, so the page is asked for
    // directly. The engine's reload or failure callback hides the progress shown here.
    if (path.section == 4 && path.row == 0 && !commentsEnded && !commendList && baseMoreLoad) {
        MyMBProgressHUD::show(std::nullopt);
        initCommend();
        return;
    }
    // A later page failed. No request is sent from here: with the flag cleared, the redraw brings
    // the load-more row into view and willDisplayCell asks for the page. Such a tap does nothing
    // else, so it does not open a reply.
    if (commendList && baseMoreLoad) {
        baseMoreLoad = false;
        if (table) {
            table->reloadData();
        }
        return;
    }
    // A tap on a comment starts a reply to it, except on one's own. The comment is remembered
    // until donClick takes its ids for the new one.
    if (path.section == 3 && path.row >= 1 && commendList && path.row - 1 < commendList->size()) {
        const auto comment = (*commendList)[path.row - 1];
        if (comment->userId.value_or("") != detailStored("userIdNumber")) {
            needRelplayComment = comment;
            openWithCustomText("回复 " + comment->nickname.value_or("") + "：");
        }
    }
}

std::optional<bool> SchoolActivityDatailCon::customKeyBordCanEidit() {
    return privillegateCheck(12);
}

// Shows the new comment at once and sends it afterwards. The success handler only fills in the id,
// while the failure handler takes the row and the count back. The author's details come from the
// stored user, since the row is drawn before the server has answered.
void SchoolActivityDatailCon::donClick(const std::string& text, bool isReply) {
    if (!schoolActivityEntiy) {
        return;
    }
    auto comment = kit::create<CommentVO>();
    comment->circleId = schoolActivityEntiy->idNumber;
    comment->userId = detailStored("userIdNumber");
    comment->schoolId = detailStored("userSchoolId");
    comment->nickname = detailStored("nickName");
    comment->header = detailStored("headImg");
    comment->sex = detailStored("sex");
    comment->organizationId = detailStored("organizationId");
    comment->organizationName = detailStored("organizationName");
    comment->text = text;
    comment->setGmtWithDate(kit::Date::now());
    // Both are needed: a comment remembered from an earlier tap must not turn an ordinary comment
    // into a reply.
    if (needRelplayComment && isReply) {
        comment->commentId = needRelplayComment->idNumber;
        comment->commentUserId = needRelplayComment->userId;
        comment->commentNickname = needRelplayComment->nickname;
    }
    if (!comments_) {
        makeCommentList();
    }
    // Raised along with the inserted row so that the numbers of the older comments hold: with 12
    // comments the new one becomes 13 in row 1, and the former first, now in row 2, still gets 12.
    schoolActivityEntiy->commentNumber += 1;
    kit::Dictionary keys;
    if (comment->gmtCreate && !comment->gmtCreate->empty()) {
        keys.set("gmtCreate", kit::Value(*comment->gmtCreate));
    }
    // The row goes into the engine and commendList is then rebuilt from it; a comment put only
    // into commendList would vanish at the next sync. Placed in front, it leaves the last of the
    // existing rows, from which the next page goes on, where it was.
    comments_->mutableRows().insert(comments_->mutableRows().begin(),
                                    pagedRecordRow(comment, std::move(keys)));
    syncComments();
    needRelplayComment.reset();
    if (table) {
        table->reloadData();
        // Brings the count row, just above the new comment, to the middle.
        table->scrollToRowAtIndexPath(kit::IndexPath(3, 0), kit::TableViewScrollPosition::Middle, true);
    }
    std::weak_ptr<SchoolActivityDatailCon> weak = sharedAs<SchoolActivityDatailCon>();
    // Names the record whose count was raised, because fetching the activity again may put another
    // in its place before the reply comes.
    std::weak_ptr<SchoolActivityEntity> shownFor = schoolActivityEntiy;
    PortAPI::addComments(
        *this, kDetailItemType, comment,
        [comment](const kit::Value& id) {
            // The row holds this same comment object, so a later reply to it finds the id without
            // a redraw.
            if (id.isText() || id.isNumber()) {
                comment->idNumber = id.stringValue();
            }
        },
        [weak, comment, shownFor](const PortAPI::Failure& failure) {
            // A failure that carries text is shown in its own words, any other with the general
            // message.
            kit::ToastCenter::defaultCenter().addToast(failure.value.isText()
                                                           ? failure.value.optionalText()
                                                           : std::optional<std::string>("评论失败"));
            auto me = weak.lock();
            if (!me || !me->comments_) {
                return;
            }
            auto& rows = me->comments_->mutableRows();
            // Looked up by object and not by position, since further comments or a new first page
            // may have moved or removed the row meanwhile. If it is gone, the count stays
            // untouched as well.
            auto at = std::find_if(rows.begin(), rows.end(), [&](const kit::Value& row) {
                return pagedRecord<CommentVO>(row) == comment;
            });
            if (at == rows.end()) {
                return;
            }
            rows.erase(at);
            me->syncComments();
            if (auto entity = shownFor.lock()) {
                entity->commentNumber -= 1;
            }
            if (me->table) {
                me->table->reloadData();
            }
        });
}

void SchoolActivityDatailCon::clickCommentHeadButton(std::int32_t index) {
    // The index was set when the cell was filled, and the list may have become shorter since then.
    if (!commendList || index < 0 || static_cast<std::size_t>(index) >= commendList->size()) {
        return;
    }
    const auto comment = (*commendList)[static_cast<std::size_t>(index)];
    // A comment carries only its author's id, name and picture, so a user record is put together
    // from these for the home screen.
    auto user = kit::create<UserInfoEntity>();
    user->userId = comment->userId;
    user->name = comment->nickname;
    user->headImg = comment->header;
    showOtherHomeByUserInfo(user);
}

void SchoolActivityDatailCon::collectionButtonClick() {
    if (!schoolActivityEntiy || !isLogin()) {
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    // The handlers keep the record itself but the screen only weakly: the answer is written to the
    // activity it was asked for, even if the screen has fetched another record or is gone.
    auto entity = schoolActivityEntiy;
    std::weak_ptr<SchoolActivityDatailCon> weak = sharedAs<SchoolActivityDatailCon>();
    const bool collected = entity->collectId != 0;
    // The two directions send different ids. With collectId 57 the request carries no activity id,
    // the text "57" and 2, and success sets collectId to 0. With collectId 0 it carries the
    // activity's id, no collection id and 0, and the id in the reply becomes the new collectId.
    PortAPI::collect(
        *this, collected ? std::nullopt : entity->idNumber,
        collected ? std::optional<std::string>(std::to_string(entity->collectId)) : std::nullopt,
        kDetailItemType, collected ? 2 : 0,
        [weak, entity, collected](const kit::Value& id) {
            MyMBProgressHUD::hidden();
            entity->collectId = collected ? 0 : id.integerValue();
            if (auto me = weak.lock(); me && me->table) {
                me->table->reloadData();
            }
        },
        [weak, collected](const PortAPI::Failure&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(collected ? kUncollectFailed : kCollectFailed));
            }
        });
}

void SchoolActivityDatailCon::joinButtonClick() {
    if (!schoolActivityEntiy || isFinish || !isLogin()) {
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    auto entity = schoolActivityEntiy;
    const auto self = sharedAs<SchoolActivityDatailCon>();
    std::weak_ptr<SchoolActivityDatailCon> weak = self;
    // Taken before the request, so that both handlers go by the state the user acted on and not by
    // what the record holds when the reply comes.
    const bool joined = entity->joinId != 0;
    // Unlike collecting, the activity's id goes along in both directions; the join id is added
    // only when leaving.
    PortAPI::join(
        *this, entity->idNumber,
        joined ? std::optional<std::string>(std::to_string(entity->joinId)) : std::nullopt, kDetailItemType,
        joined ? 2 : 0,
        [weak, entity, joined](const kit::Value& id) {
            MyMBProgressHUD::hidden();
            const std::string self = detailStored("userIdNumber");
            if (joined) {
                entity->joinId = 0;
                auto& people = entity->partUserList;
                // Finds the user's own entry by id. The list may not hold it, so the erase is
                // guarded, while the total falls in either case.
                auto at = std::find_if(people.begin(), people.end(),
                                       [&](const auto& user) { return user && user->userId == self; });
                if (at != people.end()) {
                    people.erase(at);
                }
                entity->partNumber -= 1;
            } else {
                entity->joinId = id.integerValue();
                // The user is put in front, from the stored details, so the own head shows first
                // among the five without fetching the activity again.
                auto user = kit::create<UserInfoEntity>();
                user->userId = self;
                user->name = detailStored("nickName");
                user->headImg = detailStored("headImg");
                entity->partUserList.insert(entity->partUserList.begin(), user);
                entity->partNumber += 1;
            }
            if (auto me = weak.lock(); me && me->table) {
                me->table->reloadData();
            }
        },
        [weak, joined](const PortAPI::Failure&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(joined ? kLeaveFailed : kJoinFailed));
            }
        });
}

void SchoolActivityDatailCon::showMorePeople() {
    if (!schoolActivityEntiy) {
        return;
    }
    auto people = kit::create<UserColunmController>();
    people->activityId = schoolActivityEntiy->idNumber.value_or("");
    people->hidesBottomBarWhenPushed = true;
    // The list gets a navigation controller of its own because it is presented over this screen,
    // not pushed.
    presentViewController(kit::create<BSNavigationController>(people), true);
}

void SchoolActivityDatailCon::showMaxImage() {
    if (!schoolActivityEntiy || !schoolActivityEntiy->image || schoolActivityEntiy->image->empty()) {
        return;
    }
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    const auto self = sharedAs<SchoolActivityDatailCon>();
    // The member keeps the viewer alive while it is open, since only its view is given to the
    // window. The callback lets go of it again.
    imageViewController = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::vector<std::shared_ptr<PictureRecord>>{
            kit::create<PictureRecord>(*schoolActivityEntiy->image)}),
        0, kit::weakly(self, [](SchoolActivityDatailCon& me) { me.imageViewController.reset(); }));
    window->addSubview(imageViewController->view());
}

void SchoolActivityDatailCon::rightConfig() {
    moreView = kit::create<RightView>();
    moreView->titles = {"编辑内容"};
    moreView->images = {"show_pic_detail_edit"};
    moreView->TapActionBlock =
        kit::weakly(sharedAs<SchoolActivityDatailCon>(), [](SchoolActivityDatailCon& me, long index) {
            // The menu has the one entry, index 0. The record is tested again because it can be
            // dropped while the menu is open, as when the activity is being fetched anew.
            if (index != 0 || !me.schoolActivityEntiy) {
                return;
            }
            auto form = kit::create<PublicActivityCon>();
            form->datas = me.datas;
            form->entity = me.schoolActivityEntiy;
            // Without the filters the form is opened with no names for scope and type.
            if (me.datas) {
                form->setMyDatasScope(me.datas->scopeTypes);
                form->setMyDatasType(me.datas->activityTypes);
            }
            form->titleText = "编辑活动";
            // The form's call back marks the activity as edited and fetches it again, so this
            // screen and, on leaving, its opener get the saved state and not the texts typed in.
            form->TapBackBlock =
                kit::weakly(me.sharedAs<SchoolActivityDatailCon>(), [](SchoolActivityDatailCon& screen) {
                    screen.isUpdateDetail = true;
                    screen.initActivityDetail();
                });
            me.presentViewController(kit::create<BSNavigationController>(form), true);
        });
    moreView->creatButton();
    moreView->show();
}

// Tells the opener what has changed and then leaves. TapBackBlock runs in any case, TapBackBlock4
// when the user has not joined, TapBackBlock3 when the activity is not collected and TapBackBlock2
// after an edit. The calls read the state at leaving: joining and then leaving the activity again
// reports the same as never having joined.
void SchoolActivityDatailCon::leftButtonClick() {
    if (TapBackBlock) {
        TapBackBlock();
    }
    // An activity that never loaded reports nothing: its join and collection are unknown.
    if (schoolActivityEntiy) {
        if (TapBackBlock4 && schoolActivityEntiy->joinId == 0) {
            TapBackBlock4();
        }
        if (TapBackBlock3 && schoolActivityEntiy->collectId == 0) {
            TapBackBlock3();
        }
        // After an edit the opener gets the fetched record. If the user goes back while that fetch
        // is still running, the record is null and this call is not made.
        if (isUpdateDetail && TapBackBlock2) {
            TapBackBlock2(schoolActivityEntiy);
        }
    }
    // The input bar is taken off before the screen goes; viewWillAppear and the load of the record
    // are what put it up.
    removeCustomTextView();
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

} // namespace pellak
