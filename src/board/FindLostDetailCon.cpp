/*
 * Shows one lost-and-found record, fetched by idNumber and handed to the base class, and supplies
 * the summary rows above its comments. summaryHeight and summaryCell number those rows in the same
 * way and have to change together. The record's status drives the rest: "ongoing" offers the menu,
 * while "back" changes the badge and lets reportedRemoval call TapBackBlock4. From the menu the
 * user edits the record, which loads it afresh, or marks it returned, which changes the record in
 * memory once the server has agreed.
 */
#include "board/FindLostDetailCon.h"

#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/FindLostEntity.h"
#include "Entity/OrganizationEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardDetailParts.h"
#include "board/FindLostPublicCon.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "net/PortAPI+Market.h"
#include "widgets/FindLostDetailCell.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/RightView.h"

namespace pellak {

using namespace board::detail;

namespace {

// Treats a missing and an empty value alike, so a time or place line does not end at its colon.
std::string lostFilled(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string("未填写");
}

} // namespace

void FindLostDetailCon::viewDidLoad() {
    BoardDetailCon::viewDidLoad();
    NavBar::setLeftButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<FindLostDetailCon>(), [](FindLostDetailCon& me) { me.leftButtonClick(); }));
    initFoundLostDetail();
}

void FindLostDetailCon::initFoundLostDetail() {
    // Taken before the request and captured by both callbacks, so the base class is told which
    // load an answer belongs to. This method runs again after an edit, so two loads can overlap.
    const auto generation = nextGeneration();
    PortAPI::queryDetailLostFound(
        *this, idNumber,
        kit::weakly(sharedAs<FindLostDetailCon>(),
                    [generation](FindLostDetailCon& me, const std::shared_ptr<FindLostDatailEntity>& record) {
                        me.recordArrived(generation, record);
                    }),
        kit::weakly(
            sharedAs<FindLostDetailCon>(),
            [generation](FindLostDetailCon& me, const PortAPI::Failure&) { me.recordFailed(generation); }));
}

bool FindLostDetailCon::hasPhotos() const {
    return findLostDatailEntity && !findLostDatailEntity->photos.empty();
}

// Needs a loaded record, as it dereferences it unchecked. A missing status reads as empty and
// gives no menu.
bool FindLostDetailCon::offersMenu() const {
    return findLostDatailEntity->status.value_or("") == "ongoing";
}

void FindLostDetailCon::firstCommentsFailed() {
    // Counts the first load as finished although it failed, but not as having reached the end; the
    // failure itself is kept under its own key.
    commentsLoaded = true;
    commentsAtEnd = false;
    showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    attach("commentsFailed", kit::Value(true));
}

double FindLostDetailCon::summaryHeight(std::size_t shown) {
    const double width = view()->bounds().width();
    // Row 0 is the photo row, 1 the description, 2 the person, 3 the actions. Without photos the
    // shown index moves up by one: shown 0 becomes row 1, and shown 2 becomes row 3, 35 points
    // high.
    const std::size_t row = hasPhotos() ? shown : shown + 1;
    switch (row) {
    case 0:
        return 213.0;
    case 1:
        // The name's height plus 106 for the lines below it and the margins. A name 18 high gives
        // a row of 124, in which the place line ends at 15 + 18 + 48 + 18 = 99. summaryCell
        // measures the name with the same font size and width, so change both together.
        return textHeight(findLostDatailEntity->name.value_or(""), 15, width - 104) + 15 + 15 + 15 + 60 + 1;
    case 2:
        return 46.0;
    default:
        return 35.0;
    }
}

std::shared_ptr<kit::TableViewCell> FindLostDetailCon::summaryCell(kit::TableView&, std::size_t shown) {
    const auto& record = *findLostDatailEntity;
    const double width = view()->bounds().width();
    const std::size_t row = hasPhotos() ? shown : shown + 1;
    auto cell = variantCell(row == 3 ? 5 : static_cast<int>(row));
    auto content = cell->contentView();
    switch (row) {
    case 0:
        if (auto pages = photoCarousel()) {
            content->addSubview(pages);
        }
        break;
    case 1: {
        // Type 0 is a lost item, anything else a found one; this picks the badge and the wording
        // of the time and place lines. Type 0 with status "back", for example, shows "Lost_do".
        const bool found = record.type != 0;
        const bool back = record.status.value_or("") == "back";
        auto badge = kit::create<kit::ImageView>(kit::Rect(15, 15, 34, 34));
        badge->setImage(kit::Image::named(found ? (back ? "FindLost_do" : "FindLost_find")
                                                : (back ? "Lost_do" : "FindLost_lost")));
        const std::string name = record.name.value_or("");
        const double titleHeight = textHeight(name, 15, width - 104);
        auto title = label(kit::Rect(59, 15, width - 104 - 15, titleHeight), 15, "#333333");
        title->setNumberOfLines(0);
        title->setText(name);
        auto published = label(kit::Rect(59, 15 + titleHeight + 5, width - 74, 15), 12, "#999999");
        published->setText(record.gmtCreate.value_or(""));
        auto when = label(kit::Rect(59, 15 + titleHeight + 25, width - 74, 18), 13, "#666666");
        when->setText(std::string(found ? "拾取时间:" : "丢失时间:") + lostFilled(record.time));
        auto where = label(kit::Rect(59, 15 + titleHeight + 48, width - 74, 18), 13, "#666666");
        where->setText(std::string(found ? "拾取地点:" : "丢失地点:") + lostFilled(record.location));
        auto collect = collectButton(kit::Rect(width - 80, 10, 70, 40));
        for (const auto& item : std::initializer_list<std::shared_ptr<kit::View>>{badge, title, published,
                                                                                  when, where, collect}) {
            content->addSubview(item);
        }
        cell->typeImage = badge;
        cell->titleLabel = title;
        cell->timeLabel = published;
        cell->findAndLostTimeLabel = when;
        cell->findAndLostPlaceLabel = where;
        cell->collectionButton = collect;
        break;
    }
    case 2: {
        auto head = kit::create<kit::ImageView>(kit::Rect(26, 6, 34, 34));
        // Half of the 34-point side, so with clipping the picture becomes a circle.
        head->layer.cornerRadius = 17;
        head->setClipsToBounds(true);
        // The record may come without a user. Then the URL and both labels are empty, the default
        // head picture is passed along, and showUserInfo below is not called.
        const auto& user = record.userInfo;
        WebCache::setImageWithURL(head, user && user->headImg ? *user->headImg : std::string(),
                                  kit::Image::named("user_head_defalut"));
        auto name = label(kit::Rect(70, 5, width - 80, 18), 14, "#333333");
        name->setText(user && user->name ? *user->name : std::string());
        auto organisation = label(kit::Rect(70, 24, width - 80, 16), 11, "#999999");
        organisation->setText(user && user->organizationEntity ? user->organizationEntity->name.value_or("")
                                                               : std::string());
        content->addSubview(head);
        content->addSubview(name);
        content->addSubview(organisation);
        cell->userHeadImag = head;
        cell->userNameLabel = name;
        cell->userCollegeLabel = organisation;
        if (user) {
            showUserInfo(head, user->userId, user->name, user->headImg);
        }
        break;
    }
    default:
        return actionsCell();
    }
    return cell;
}

// Returns true only when the block has been called, which takes both a block and a loaded record
// with status "back". That status may have come from the server or from markReturned.
bool FindLostDetailCon::reportedRemoval() {
    if (TapBackBlock4 && findLostDatailEntity && findLostDatailEntity->status.value_or("") == "back") {
        TapBackBlock4();
        return true;
    }
    return false;
}

void FindLostDetailCon::rightConfig() {
    if (!findLostDatailEntity) {
        return;
    }
    const bool found = findLostDatailEntity->type != 0;
    auto menu = kit::create<RightView>();
    menu->init(kit::Value(0), true);
    // Titles and images pair up by position, and the tap handler treats index 0 as editing and
    // every other index as marking returned. A further entry would need its own branch there.
    menu->titles = {"编辑内容", found ? "已招领" : "已找回"};
    menu->images = {"show_pic_detail_edit", "show_pic_detail_download"};
    menu->TapActionBlock = kit::weakly(
        sharedAs<FindLostDetailCon>(), [found](const std::shared_ptr<FindLostDetailCon>& me, long index) {
            // Checked again because the tap comes later than the check made when the menu was
            // built.
            if (!me->findLostDatailEntity) {
                return;
            }
            if (index != 0) {
                me->markReturned();
                return;
            }
            auto form = kit::create<FindLostPublicCon>();
            form->entity = me->findLostDatailEntity;
            form->type = static_cast<int>(me->findLostDatailEntity->type);
            form->titleText = found ? "编辑招领" : "编辑失物";
            // Runs on the form's callback: notes the change in isUpdateDetail, then fetches the
            // record again so the page shows the stored version instead of the old one.
            form->TapBackBlock = kit::weakly(me, [](FindLostDetailCon& again) {
                again.isUpdateDetail = true;
                again.initFoundLostDetail();
            });
            me->presentViewController(kit::create<BSNavigationController>(form), true);
        });
    menu->creatButton();
    menu->show();
}

// Changes the page only after the server has accepted. A failure shows a toast and leaves status
// and menu as they were, so the user can try again. Hiding the progress view needs nothing from
// the screen and is passed separately from the block that does.
void FindLostDetailCon::markReturned() {
    MyMBProgressHUD::showView(std::nullopt, view());
    PortAPI::queryBackLostFound(
        *this, idNumber,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<FindLostDetailCon>(),
                         [](FindLostDetailCon& me) {
                             if (!me.findLostDatailEntity) {
                                 return;
                             }
                             // With status "back" offersMenu would answer false, so the button
                             // goes at once, without a reload. The summary is redrawn after the
                             // status is set, since the badge depends on it: "FindLost_find"
                             // becomes "FindLost_do".
                             me.navigationItem()->setRightBarButtonItem(nullptr);
                             me.isUpdateDetail = true;
                             me.findLostDatailEntity->status = "back";
                             me.reloadSummary();
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<FindLostDetailCon>(),
                         [](const std::shared_ptr<FindLostDetailCon>& me, const PortAPI::Failure&) {
                             HUD::showToast(me, std::string("修改失败，请重试"));
                         }));
}

} // namespace pellak
