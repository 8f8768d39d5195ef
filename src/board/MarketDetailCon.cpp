/*
 * Supplies the market-specific parts of a detail screen whose general flow lives in
 * BoardDetailCon. Loading goes in two steps: the filter maps, which the edit form needs, and then
 * the item's record, which is requested even when the maps fail. The summary rows are drawn from
 * findLostDatailEntity, so their methods need a record to be present. The menu either opens the
 * edit form with that same record or sends a new status, and both paths set isUpdateDetail to note
 * the change.
 */
#include "board/MarketDetailCon.h"

#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/MarketEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardCommon.h"
#include "board/BoardDetailParts.h"
#include "board/MarketPublicCon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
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

#include <algorithm>

namespace pellak {

using namespace board::detail;

void MarketDetailCon::viewDidLoad() {
    BoardDetailCon::viewDidLoad();
    initData();
}

// Skips the first request when the maps and the type names are both already there, for instance
// set before the screen was opened. If either is missing, both are fetched again, since the edit
// form receives the two together.
void MarketDetailCon::initData() {
    if (datasDic && !datasType.empty()) {
        initFoundLostDetail();
        return;
    }
    PortAPI::initMarketData(
        *this,
        kit::weakly(sharedAs<MarketDetailCon>(),
                    [](MarketDetailCon& me, const kit::Dictionary& maps) {
                        auto lists = std::make_shared<MarketFilterMaps>();
                        // The order fixes the positions in the list: types at 0, sort orders at 1,
                        // states at 2. A map missing from the answer is added as an empty array,
                        // so the positions hold and reading index 0 below stays valid.
                        for (const char* key : {"typeMap", "listOrderMap", "statusMap"}) {
                            lists->push_back(maps.get(key).array().value_or(kit::Array()));
                        }
                        // Cleared first, because names left from an earlier set would otherwise
                        // appear twice. They keep the order of the type map, so a name and its
                        // entry share an index.
                        me.datasType.clear();
                        for (const auto& entry : (*lists)[0]) {
                            me.datasType.push_back(entry["value"].stringValue());
                        }
                        me.datasDic = lists;
                        me.initFoundLostDetail();
                    }),
        kit::weakly(sharedAs<MarketDetailCon>(), [](MarketDetailCon& me, const PortAPI::Failure&) {
            // Without the filter maps only editing is lost: the good itself still shows.

            me.initFoundLostDetail();
        }));
}

// Also serves as the reload after an edit and after a failed load. Each request takes a new
// generation number and hands it back with its answer, success or failure, which lets the base
// class tell a late answer from that of the latest request.
void MarketDetailCon::initFoundLostDetail() {
    const auto generation = nextGeneration();
    PortAPI::queryDetailMarket(
        *this, idNumber,
        kit::weakly(sharedAs<MarketDetailCon>(),
                    [generation](MarketDetailCon& me, const std::shared_ptr<MarketDatailEntity>& record) {
                        me.recordArrived(generation, record);
                    }),
        kit::weakly(sharedAs<MarketDetailCon>(), [generation](MarketDetailCon& me, const PortAPI::Failure&) {
            me.recordFailed(generation);
        }));
}

void MarketDetailCon::recordShown() {
    // The list row shows the first photo of imgDTOList; the detail reads photos.
    findLostDatailEntity->imgDTOList = findLostDatailEntity->photos;
    // Sends the back button through leftButtonClick, so leaving the screen runs that method and is
    // not a bare pop.
    NavBar::setLeftButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<MarketDetailCon>(), [](MarketDetailCon& me) { me.leftButtonClick(); }));
}

// Decided by the record's status, the field that changeStatus rewrites, so an item marked as sold
// or withdrawn is judged by its new state.
bool MarketDetailCon::offersMenu() const {
    return board::isSelling(findLostDatailEntity->status);
}

double MarketDetailCon::summaryHeight(std::size_t row) {
    const double width = view()->bounds().width();
    switch (row) {
    case 0:
        return 213.0;
    case 1:
        // Must measure the name with the same font size and width as summaryCell, or the row and
        // its contents drift apart. The name is capped at 36, and 86 is added for the rest. A name
        // 18 high gives 104, and one at the cap gives 122. The price ends at 80 plus the name's
        // height, so 6 remain below it.
        return std::min(36.0, textHeight(findLostDatailEntity->name.value_or(""), 15, width - 110)) + 16 +
               30 + 30 + 10;
    case 2:
        return 46.0;
    default:
        return 35.0;
    }
}

std::shared_ptr<kit::TableViewCell> MarketDetailCon::summaryCell(kit::TableView&, std::size_t row) {
    const auto& record = *findLostDatailEntity;
    const double width = view()->bounds().width();
    switch (row) {
    case 0: {
        auto cell = variantCell(0);
        // Without a carousel to show, a default picture of the same 213 height fills the row, so
        // the height need not depend on the photos.
        if (auto pages = photoCarousel()) {
            cell->contentView()->addSubview(pages);
            return cell;
        }
        auto placeholder = kit::create<kit::ImageView>(kit::Rect(0, 0, width, 213));
        placeholder->setImage(kit::Image::named("ic_default_retangle"));
        placeholder->setClipsToBounds(true);
        cell->contentView()->addSubview(placeholder);
        return cell;
    }
    case 1: {
        auto cell = variantCell(7);
        const std::string name = record.name.value_or("");
        const double titleHeight = std::min(36.0, textHeight(name, 15, width - 110));
        auto title = label(kit::Rect(15, 16, width - 110, titleHeight), 15, "#333333");
        title->setNumberOfLines(2);
        title->setText(name);
        auto see = label(kit::Rect(15, 16 + titleHeight + 10, 150, 20), 12, "#999999");
        see->setText(board::seeText(record.seeNumber));
        auto price = label(kit::Rect(15, 16 + titleHeight + 40, 200, 24), 18, "#ff5e6a");
        price->setText(board::priceText(record.price));
        // Begins 15 to the right of the title's end: on a width of 375 the title runs from 15 to
        // 280 and the button from 295 to 365. This is why 110 is taken off the title's width.
        auto collect = collectButton(kit::Rect(width - 80, 16, 70, 50));
        for (const auto& item :
             std::initializer_list<std::shared_ptr<kit::View>>{title, see, price, collect}) {
            cell->contentView()->addSubview(item);
        }
        // The cell keeps direct references to these views, so code that holds the cell can reach
        // them without searching its subviews.
        cell->titleLabel = title;
        cell->seeNumLabel = see;
        cell->priceLabel = price;
        cell->collectionButton = collect;
        return cell;
    }
    case 2: {
        auto cell = variantCell(2);
        auto head = kit::create<kit::ImageView>(kit::Rect(15, 6, 34, 34));
        // Half of 34, which together with clipping turns the picture into a circle.
        head->layer.cornerRadius = 17;
        head->setClipsToBounds(true);
        const auto& user = record.userInfo;
        // A missing user or picture gives an empty address with the default head as placeholder.
        // The link to the user's details further down is set up only when there is a user, so the
        // row also works without one.
        WebCache::setImageWithURL(head, user && user->headImg ? *user->headImg : std::string(),
                                  kit::Image::named("user_head_defalut"));
        auto name = label(kit::Rect(58, 5, width - 70, 18), 14, "#333333");
        name->setText(user && user->name ? *user->name : std::string());
        auto when = label(kit::Rect(58, 24, width - 70, 16), 11, "#999999");
        when->setText(record.gmtCreate.value_or("") + "发布");
        cell->contentView()->addSubview(head);
        cell->contentView()->addSubview(name);
        cell->contentView()->addSubview(when);
        cell->userHeadImag = head;
        cell->userNameLabel = name;
        cell->userCollegeLabel = when;
        if (user) {
            showUserInfo(head, user->userId, user->name, user->headImg);
        }
        return cell;
    }
    default:
        return actionsCell();
    }
}

// Chooses by what is still missing. Without a record the row is reset and the record requested
// after one second. With a record but no comments, only the comments are loaded again, so the item
// stays on display. With both present, just the failure flag is cleared and the table redrawn.
void MarketDetailCon::retryAfterFailure() {
    if (!findLostDatailEntity) {
        baseMoreLoad = false;
        table->reloadData();
        kit::dispatch::after(1.0, kit::weakly(sharedAs<MarketDetailCon>(),
                                              [](MarketDetailCon& me) { me.initFoundLostDetail(); }));
        return;
    }
    if (!commentsLoaded) {
        MyMBProgressHUD::showView(std::nullopt, view());
        initCommend();
        return;
    }
    baseMoreLoad = false;
    table->reloadData();
}

// One non-empty number of the two is enough, and an absent entry counts the same as an empty one.
// On refusal the privilege check is started here, so a caller only has to stop when it gets false.
bool MarketDetailCon::mayCall() {
    auto& defaults = kit::UserDefaults::standard();
    const bool hasNumber = !defaults.stringForKey("userNewStudyNumber").value_or("").empty() ||
                           !defaults.stringForKey("userOldStudyNumber").value_or("").empty();
    if (!hasNumber) {
        privillegateCheck(7);
    }
    return hasNumber;
}

// Copies the photos once more before the record goes back to the caller, whose list reads
// imgDTOList, so the list row follows the photos the record holds by then.
void MarketDetailCon::prepareForCaller() {
    findLostDatailEntity->imgDTOList = findLostDatailEntity->photos;
}

void MarketDetailCon::rightConfig() {
    auto menu = kit::create<RightView>();
    menu->init(kit::Value(0), true);
    // The position of a title is its meaning: 0 edits, and the others go to changeStatus as 1 for
    // withdrawn and 2 for sold. Titles, pictures and that method must therefore be reordered
    // together.
    menu->titles = {"编辑内容", "不出售了", "已售出"};
    menu->images = {"show_pic_detail_edit", "show_pic_detail_download", "show_pic_detail_download"};
    menu->TapActionBlock =
        kit::weakly(sharedAs<MarketDetailCon>(), [](const std::shared_ptr<MarketDetailCon>& me, long index) {
            if (!me->findLostDatailEntity) {
                return;
            }
            if (index != 0) {
                me->changeStatus(index);
                return;
            }
            auto form = kit::create<MarketPublicCon>();
            // The form receives the record itself and not a copy, so changes it makes to the
            // entity are visible here too. The type names and maps come from initData and are
            // empty if that request failed.
            form->entity = me->findLostDatailEntity;
            form->setMyDatasType(me->datasType);
            form->datas = me->datasDic;
            form->titleText = "编辑商品";
            // After the form reports back, the record is fetched again from the server. This goes
            // straight to initFoundLostDetail, as the maps are already settled.
            form->TapBackBlock = kit::weakly(me, [](MarketDetailCon& again) {
                again.isUpdateDetail = true;
                again.initFoundLostDetail();
            });
            me->presentViewController(kit::create<BSNavigationController>(form), true);
        });
    menu->creatButton();
    menu->show();
}

void MarketDetailCon::changeStatus(long index) {
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(), std::string("修改中.."));
    PortAPI::updateMarketStatus(
        *this, idNumber, std::string(index == 1 ? "offline" : "sold"),
        kit::weakly(sharedAs<MarketDetailCon>(),
                    [weakRecord = std::weak_ptr<MarketDatailEntity>(findLostDatailEntity),
                     index](const std::shared_ptr<MarketDetailCon>& me) {
                        HUD::hideLoading(me);
                        if (auto record = weakRecord.lock()) {
                            // The request sends a code such as "sold", while the record stores the
                            // display text made from it, so the code is converted before it is
                            // written.
                            record->status =
                                board::marketStatusText(std::string(index == 1 ? "offline" : "sold"));
                        }
                        // The menu goes away with the change, since its choices apply to an item
                        // still on sale.
                        me->navigationItem()->setRightBarButtonItem(nullptr);
                        me->isUpdateDetail = true;
                    }),
        kit::weakly(sharedAs<MarketDetailCon>(),
                    [](const std::shared_ptr<MarketDetailCon>& me, const PortAPI::Failure&) {
                        // Both outcomes must remove the loading display. On failure the status and
                        // the menu button stay as they were, so the user can choose again.
                        HUD::hideLoading(me);
                        HUD::showToast(me, std::string("修改失败！请重试"));
                    }));
}

} // namespace pellak
