#include "board/MarketDetailCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+XTSize.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CircleUserVO.h"
#include "Entity/MarketEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardCommon.h"
#include "board/MarketPublicCon.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+Items.h"
#include "net/PortAPI+Market.h"
#include "util/PellakUitlCommon.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/DownImageView.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/RightView.h"

namespace pellak {

namespace {

kit::Color detailHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::string detailStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

double detailTextHeight(const std::string& text, double size, double width) {
    return XTSize::sizeWithFontByWidth(text, kit::Font::systemFont(size), width).height;
}

std::shared_ptr<kit::Label> detailLabel(const kit::Rect& frame, double size, const char* colour) {
    auto label = kit::create<kit::Label>(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(detailHex(colour));
    return label;
}

constexpr std::int64_t kProductModule = 1;

} // namespace

void MarketDetailCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    if (idNumber.empty()) {
        if (auto id = attached("idNumber"); !id.isNil()) {
            idNumber = id.stringValue();
        }
    }
    setTitle(std::string(kTitle));
    view()->setBackgroundColor(kit::Color::whiteColor());
    const auto bounds = view()->bounds();
    // The last 44 points stay free for the comment input bar.
    table = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - 44),
                                               kit::TableViewStyle::Plain);
    table->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    table->setBackgroundColor(kit::Color::whiteColor());
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    std::weak_ptr<MarketDetailCon> weakSelf = sharedAs<MarketDetailCon>();
    auto self = weakSelf.lock();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(table);
    initData();
}

void MarketDetailCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    if (findLostDatailEntity && commentsLoaded) {
        showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    }
}

void MarketDetailCon::initData() {
    if (datasDic && !datasType.empty()) {
        initFoundLostDetail();
        return;
    }
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    PortAPI::initMarketData(
        *this,
        [weak](const kit::Dictionary& maps) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            auto lists = std::make_shared<MarketFilterMaps>();
            for (const char* key : {"typeMap", "listOrderMap", "statusMap"}) {
                lists->push_back(maps.get(key).array().value_or(kit::Array()));
            }
            me->datasType.clear();
            for (const auto& entry : (*lists)[0]) {
                me->datasType.push_back(entry["value"].stringValue());
            }
            me->datasDic = lists;
            me->initFoundLostDetail();
        },
        [weak](const PortAPI::Failure&) {
            // Without the filter maps only editing is lost: the good itself still shows.
            if (auto me = weak.lock()) {
                me->initFoundLostDetail();
            }
        });
}

void MarketDetailCon::initFoundLostDetail() {
    findLostDatailEntity.reset();
    const auto generation = ++loadGeneration_;
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    std::weak_ptr<MarketDetailCon> weakSelf = sharedAs<MarketDetailCon>();
    auto self = weakSelf.lock();
    PortAPI::queryDetailMarket(
        *this, idNumber,
        [weakSelf, generation](const std::shared_ptr<MarketDatailEntity>& record) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (generation != self->loadGeneration_ || !record) {
                return;
            }
            self->baseMoreLoad = false;
            self->findLostDatailEntity = record;
            // The list row shows the first photo of imgDTOList; the detail reads photos.
            self->findLostDatailEntity->imgDTOList = record->photos;
            self->installMenuButton();
            std::weak_ptr<MarketDetailCon> weakSelf = self;
            NavBar::setLeftButtonWithImage(self, kit::Image::named(kBackImage), nullptr, std::nullopt,
                                           [weakSelf] {
                                               if (auto me = weakSelf.lock()) {
                                                   me->leftButtonClick();
                                               }
                                           });
            if (self->commentsLoaded) {
                // A reload after an edit keeps the comments already shown.
                self->table->reloadData();
                return;
            }
            self->initCommend(std::nullopt);
        },
        [weakSelf, generation](const PortAPI::Failure&) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (generation != self->loadGeneration_) {
                return;
            }
            self->baseMoreLoad = true;
            self->table->reloadData();
        });
}

void MarketDetailCon::installMenuButton() {
    auto record = findLostDatailEntity;
    const bool own = record && record->userInfo && record->userInfo->userId &&
                     *record->userInfo->userId == detailStored("userIdNumber");
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    if (own && board::isSelling(record->status)) {
        NavBar::setRightButtonWithImage(sharedAs<kit::ViewController>(), kit::Image::named("right_image"),
                                        nullptr, [weak] {
                                            if (auto me = weak.lock()) {
                                                me->rightConfig();
                                            }
                                        });
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void MarketDetailCon::initCommend(const std::optional<std::string>& cursor) {
    std::weak_ptr<MarketDetailCon> weakSelf = sharedAs<MarketDetailCon>();
    auto self = weakSelf.lock();
    const bool first = !cursor;
    PortAPI::getComments(
        *this, kProductModule, idNumber, static_cast<std::int32_t>(kPageRowNo), cursor,
        [weakSelf, first](const std::vector<std::shared_ptr<CommentVO>>& page) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            MyMBProgressHUD::hidden();
            self->moreScheduled_ = false;
            self->showCustomTextViewWithDelegate(self);
            self->baseMoreLoad = false;
            if (page.size() != static_cast<std::size_t>(kPageRowNo)) {
                self->commentsAtEnd = true;
                self->table->setFooterHidden(false);
                self->table->noticeNoMoreData();
            }
            if (first) {
                self->commendList = page;
            } else {
                for (const auto& comment : page) {
                    // A page delivered twice adds nothing.
                    const bool known = comment && comment->idNumber &&
                                       std::any_of(self->commendList.begin(), self->commendList.end(),
                                                   [&](const std::shared_ptr<CommentVO>& shown) {
                                                       return shown->idNumber == comment->idNumber;
                                                   });
                    if (comment && !known) {
                        self->commendList.push_back(comment);
                    }
                }
            }
            self->commentsLoaded = true;
            self->table->reloadData();
        },
        [weakSelf](const PortAPI::Failure&) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            MyMBProgressHUD::hidden();
            self->moreScheduled_ = false;
            self->baseMoreLoad = true;
            self->table->reloadData();
        });
}

void MarketDetailCon::loadMoreData() {
    if (commendList.empty() || !commendList.back()->gmtCreate) {
        moreScheduled_ = false;
        return;
    }
    initCommend(commendList.back()->gmtCreate);
}

// ---- Table -------------------------------------------------------------------------------------

std::size_t MarketDetailCon::numberOfSectionsInTableView(kit::TableView&) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 1;
    }
    return commentsAtEnd ? 3 : 4;
}

std::size_t MarketDetailCon::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 1;
    }
    switch (section) {
    case 0:
        return 4;
    case 2:
        return commendList.size() + 1;
    default:
        return 1;
    }
}

std::optional<double> MarketDetailCon::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 44.0;
    }
    const double width = view()->bounds().width();
    switch (path.section) {
    case 0:
        switch (path.row) {
        case 0:
            return 213.0;
        case 1:
            return std::min(36.0,
                            detailTextHeight(findLostDatailEntity->name.value_or(""), 15, width - 110)) +
                   16 + 30 + 30 + 10;
        case 2:
            return 46.0;
        default:
            return 35.0;
        }
    case 1:
        return detailTextHeight(findLostDatailEntity->detail.value_or(""), 13, width - 30) + 50;
    case 2:
        if (path.row == 0) {
            return 26.0;
        }
        return path.row - 1 < commendList.size()
                   ? CircleMessageCell::caculateHeight(*commendList[path.row - 1])
                   : 0.0;
    default:
        return 44.0;
    }
}

std::optional<double> MarketDetailCon::heightForHeaderInSection(kit::TableView&, std::size_t section) {
    return findLostDatailEntity && commentsLoaded && (section == 1 || section == 2) ? 10.0 : 0.0;
}

std::shared_ptr<kit::View> MarketDetailCon::viewForHeaderInSection(kit::TableView&, std::size_t) {
    auto gap = kit::create<kit::View>(kit::Rect(0, 0, view()->bounds().width(), 10));
    gap->setBackgroundColor(detailHex("#f0eff5"));
    return gap;
}

std::shared_ptr<kit::TableViewCell> MarketDetailCon::plainCell(kit::TableView&,
                                                               const std::string& identifier) {
    auto cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, identifier);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kit::Color::whiteColor());
    return cell;
}

std::shared_ptr<kit::TableViewCell> MarketDetailCon::summaryCell(kit::TableView& tableView, std::size_t row) {
    const auto& record = *findLostDatailEntity;
    const double width = view()->bounds().width();
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    switch (row) {
    case 0: {
        auto cell = plainCell(tableView, "FindLostDetailCell0");
        if (record.photos.empty()) {
            auto placeholder = kit::create<kit::ImageView>(kit::Rect(0, 0, width, 213));
            placeholder->setImage(kit::Image::named("ic_default_retangle"));
            placeholder->setClipsToBounds(true);
            cell->contentView()->addSubview(placeholder);
            return cell;
        }
        auto pages = kit::create<kit::ScrollView>(kit::Rect(0, 0, width, 213));
        pages->pagingEnabled = true;
        pages->setBackgroundColor(kit::Color(0.5, 0, 0.5, 0.1));
        pages->setContentSize(kit::Size(width * static_cast<double>(record.photos.size()), 213));
        for (std::size_t i = 0; i < record.photos.size(); ++i) {
            auto picture =
                kit::create<DownImageView>(kit::Rect(width * static_cast<double>(i), 0, width, 213));
            picture->index = static_cast<std::int64_t>(i);
            picture->url = record.photos[i] ? record.photos[i]->imgPath : std::nullopt;
            picture->contentMode = kit::ContentMode::ScaleAspectFill;
            picture->setClipsToBounds(true);
            picture->userInteractionEnabled = true;
            picture->addGestureRecognizer(
                kit::create<kit::TapGestureRecognizer>([weak, i](kit::GestureRecognizer&) {
                    if (auto me = weak.lock()) {
                        me->showMaxImage(static_cast<long>(i));
                    }
                }));
            picture->downImage();
            pages->addSubview(picture);
        }
        carousel_ = pages;
        cell->contentView()->addSubview(pages);
        return cell;
    }
    case 1: {
        auto cell = plainCell(tableView, "FindLostDetailCell7");
        const std::string name = record.name.value_or("");
        const double titleHeight = std::min(36.0, detailTextHeight(name, 15, width - 110));
        auto title = detailLabel(kit::Rect(15, 16, width - 110, titleHeight), 15, "#333333");
        title->setNumberOfLines(2);
        title->setText(name);
        auto see = detailLabel(kit::Rect(15, 16 + titleHeight + 10, 150, 20), 12, "#999999");
        see->setText(board::seeText(record.seeNumber));
        auto price = detailLabel(kit::Rect(15, 16 + titleHeight + 40, 200, 24), 18, "#ff5e6a");
        price->setText(board::priceText(record.price));
        const bool collected = record.collectId != 0;
        auto collect = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 80, 16, 70, 50));
        collect->setImage(kit::Image::named(collected ? "play_added" : "play_add"));
        collect->setTitle(std::string(collected ? "已收藏" : "收藏"));
        collect->setTitleColor(detailHex("#999999"));
        collect->titleLabel()->setFont(kit::Font::systemFont(12));
        collect->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->collectionButtonClick();
            }
        });
        for (const auto& item :
             std::initializer_list<std::shared_ptr<kit::View>>{title, see, price, collect}) {
            cell->contentView()->addSubview(item);
        }
        return cell;
    }
    case 2: {
        auto cell = plainCell(tableView, "FindLostDetailCell2");
        auto head = kit::create<kit::ImageView>(kit::Rect(15, 6, 34, 34));
        head->layer.cornerRadius = 17;
        head->setClipsToBounds(true);
        const auto& user = record.userInfo;
        WebCache::setImageWithURL(head, user && user->headImg ? *user->headImg : std::string(),
                                  kit::Image::named("user_head_defalut"));
        auto name = detailLabel(kit::Rect(58, 5, width - 70, 18), 14, "#333333");
        name->setText(user && user->name ? *user->name : std::string());
        auto when = detailLabel(kit::Rect(58, 24, width - 70, 16), 11, "#999999");
        when->setText(record.gmtCreate.value_or("") + "发布");
        cell->contentView()->addSubview(head);
        cell->contentView()->addSubview(name);
        cell->contentView()->addSubview(when);
        if (user) {
            showUserInfo(head, user->userId, user->name, user->headImg);
        }
        return cell;
    }
    default: {
        auto cell = plainCell(tableView, "FindLostDetailCell5");
        auto phone =
            kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 2, (width - 45) / 2, 31));
        phone->setTitle(std::string("电话联系"));
        auto message = kit::create<kit::Button>(kit::ButtonType::Custom,
                                                kit::Rect(30 + (width - 45) / 2, 2, (width - 45) / 2, 31));
        message->setTitle(std::string("发小纸条"));
        for (const auto& button : {phone, message}) {
            button->setTitleColor(detailHex("#32cbbb"));
            button->titleLabel()->setFont(kit::Font::systemFont(14));
            button->layer.cornerRadius = 4;
            button->layer.borderWidth = 1;
            button->layer.borderColor = detailHex("#32cbbb");
            cell->contentView()->addSubview(button);
        }
        phone->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->callPhone();
            }
        });
        message->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->sendMessageClick();
            }
        });
        return cell;
    }
    }
}

std::shared_ptr<kit::TableViewCell> MarketDetailCon::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                           const kit::IndexPath& path) {
    if (!findLostDatailEntity || !commentsLoaded || path.section == 3) {
        return createMoreCell(table, kit::Color::whiteColor());
    }
    const double width = view()->bounds().width();
    if (path.section == 0) {
        return summaryCell(tableView, path.row);
    }
    if (path.section == 1) {
        auto cell = plainCell(tableView, "SchoolActivityDatailCell2");
        const std::string text = findLostDatailEntity->detail.value_or("");
        auto title = detailLabel(kit::Rect(15, 10, 100, 18), 14, "#333333");
        title->setText(std::string("宝贝描述"));
        auto body = detailLabel(kit::Rect(15, 36, width - 30, detailTextHeight(text, 13, width - 30) + 4), 13,
                                "#666666");
        body->setNumberOfLines(0);
        body->setText(text);
        cell->contentView()->addSubview(title);
        cell->contentView()->addSubview(body);
        return cell;
    }
    if (path.row == 0) {
        auto cell = plainCell(tableView, "FindLostDetailCell6");
        auto count = detailLabel(kit::Rect(15, 4, width - 30, 18), 13, "#666666");
        count->setText(
            kit::format("共有%lu条评论", static_cast<unsigned long>(findLostDatailEntity->commentNumber)));
        cell->contentView()->addSubview(count);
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
        cell->delegate = std::static_pointer_cast<CircleMessageCellDelegate>(sharedAs<MarketDetailCon>());
        cell->setCellWithVO(*commendList[index], static_cast<long>(findLostDatailEntity->commentNumber) -
                                                     static_cast<long>(path.row) + 1);
    }
    return cell;
}

void MarketDetailCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                      const kit::IndexPath& path) {
    if (path.section != 3 || commentsAtEnd || baseMoreLoad || moreScheduled_ || !commentsLoaded) {
        return;
    }
    moreScheduled_ = true;
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    kit::dispatch::after(1.0, [weak] {
        if (auto me = weak.lock()) {
            me->loadMoreData();
        }
    });
}

void MarketDetailCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (!findLostDatailEntity) {
        if (baseMoreLoad) {
            baseMoreLoad = false;
            table->reloadData();
            std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
            kit::dispatch::after(1.0, [weak] {
                if (auto me = weak.lock()) {
                    me->initFoundLostDetail();
                }
            });
        }
        return;
    }
    if (!commentsLoaded) {
        if (baseMoreLoad) {
            MyMBProgressHUD::showView(std::nullopt, view());
            initCommend(std::nullopt);
        }
        return;
    }
    if (baseMoreLoad) {
        baseMoreLoad = false;
        table->reloadData();
        return;
    }
    if (path.section == 2 && path.row >= 1 && path.row - 1 < commendList.size()) {
        const auto& comment = commendList[path.row - 1];
        if (comment->userId.value_or("") != detailStored("userIdNumber")) {
            needRelplayComment = comment;
            openWithCustomText(kit::format("回复 %@：", comment->nickname.value_or("")));
        }
    }
}

// ---- Comments ----------------------------------------------------------------------------------

std::optional<bool> MarketDetailCon::customKeyBordCanEidit() {
    return privillegateCheck(12);
}

void MarketDetailCon::donClick(const std::string& text, bool isReply) {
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
    if (needRelplayComment && isReply) {
        comment->commentId = needRelplayComment->idNumber;
        comment->commentUserId = needRelplayComment->userId;
        comment->commentNickname = needRelplayComment->nickname;
    }
    findLostDatailEntity->commentNumber += 1;
    commendList.insert(commendList.begin(), comment);
    needRelplayComment.reset();
    table->reloadData();
    if (table->numberOfSections() > 2) {
        table->scrollToRowAtIndexPath({2, 0}, kit::TableViewScrollPosition::Middle, true);
    }
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    auto record = findLostDatailEntity;
    PortAPI::addComments(
        *this, kProductModule, comment,
        [comment](const kit::Value& id) {
            if (!id.isNil()) {
                comment->idNumber = id.stringValue();
            }
        },
        [weak, comment, record](const PortAPI::Failure& failure) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            HUD::showToast(me, failure.text());
            // The comment that failed goes, found by identity: others may have come meanwhile.
            auto& list = me->commendList;
            const auto before = list.size();
            std::erase(list, comment);
            if (list.size() != before && record) {
                record->commentNumber -= 1;
            }
            me->table->reloadData();
        });
}

void MarketDetailCon::clickCommentHeadButton(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= commendList.size()) {
        return;
    }
    const auto& comment = commendList[static_cast<std::size_t>(index)];
    auto user = UserInfoEntity::create();
    user->userId = comment->userId;
    user->name = comment->nickname;
    user->headImg = comment->header;
    showOtherHomeByUserInfo(user);
}

// ---- Actions -----------------------------------------------------------------------------------

void MarketDetailCon::collectionButtonClick() {
    if (!findLostDatailEntity || !isLogin()) {
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    std::weak_ptr<MarketDetailCon> weakSelf = sharedAs<MarketDetailCon>();
    auto self = weakSelf.lock();
    auto record = findLostDatailEntity;
    auto refresh = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        refreshTabelRow(self->table, 1, 0, false);
    };
    if (record->collectId != 0) {
        PortAPI::collect(
            *this, std::nullopt, kit::format("%ld", static_cast<long>(record->collectId)), 1, 2,
            [record, refresh](const kit::Value&) {
                MyMBProgressHUD::hidden();
                record->collectId = 0;
                refresh();
            },
            [weakSelf](const PortAPI::Failure&) {
                auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                MyMBProgressHUD::hidden();
                HUD::showToast(self, std::string("取消收藏失败"));
            });
        return;
    }
    PortAPI::collect(
        *this, idNumber, std::nullopt, 1, 0,
        [record, refresh](const kit::Value& id) {
            MyMBProgressHUD::hidden();
            record->collectId = id.integerValue();
            refresh();
        },
        [weakSelf](const PortAPI::Failure&) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string("收藏失败"));
        });
}

void MarketDetailCon::rightConfig() {
    auto menu = kit::create<RightView>();
    menu->init(kit::Value(0), true);
    menu->titles = {"编辑内容", "不出售了", "已售出"};
    menu->images = {"show_pic_detail_edit", "show_pic_detail_download", "show_pic_detail_download"};
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    menu->TapActionBlock = [weak](long index) {
        auto me = weak.lock();
        if (!me || !me->findLostDatailEntity) {
            return;
        }
        if (index != 0) {
            me->changeStatus(index);
            return;
        }
        auto form = kit::create<MarketPublicCon>();
        form->entity = me->findLostDatailEntity;
        form->setMyDatasType(me->datasType);
        form->datas = me->datasDic;
        form->titleText = "编辑商品";
        form->TapBackBlock = [weak] {
            if (auto again = weak.lock()) {
                again->isUpdateDetail = true;
                again->initFoundLostDetail();
            }
        };
        me->presentViewController(kit::create<BSNavigationController>(form), true);
    };
    menu->creatButton();
    menu->show();
}

void MarketDetailCon::changeStatus(long index) {
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(), std::string("修改中.."));
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    std::weak_ptr<MarketDatailEntity> weakRecord = findLostDatailEntity;
    PortAPI::updateMarketStatus(
        *this, idNumber, std::string(index == 1 ? "offline" : "sold"),
        [weak, weakRecord, index] {
            auto me = weak.lock();
            auto record = weakRecord.lock();
            if (!me) {
                return;
            }
            HUD::hideLoading(me);
            if (record) {
                record->status = board::marketStatusText(std::string(index == 1 ? "offline" : "sold"));
            }
            me->navigationItem()->setRightBarButtonItem(nullptr);
            me->isUpdateDetail = true;
        },
        [weak](const PortAPI::Failure&) {
            if (auto me = weak.lock()) {
                HUD::hideLoading(me);
                HUD::showToast(me, std::string("修改失败！请重试"));
            }
        });
}

void MarketDetailCon::callPhone() {
    if (!findLostDatailEntity) {
        return;
    }
    auto& defaults = kit::UserDefaults::standard();
    const bool hasNumber = !defaults.stringForKey("userNewStudyNumber").value_or("").empty() ||
                           !defaults.stringForKey("userOldStudyNumber").value_or("").empty();
    if (!hasNumber) {
        privillegateCheck(7);
        return;
    }
    const std::string tel = findLostDatailEntity->tel.value_or("");
    if (tel.empty()) {
        return;
    }
    // A number from a post is dialled only once the user has seen it and agreed.
    MessageAlert::alert()
        ->setTitle("温馨提示")
        ->setMessage("拨打 %@ ？", tel)
        ->addButton("取消", nullptr)
        ->addButton("确认",
                    [tel](MessageAlert& alert) {
                        alert.dismiss();
                        PellakUitlCommon::callPhone(tel);
                    })
        ->showAlert(0);
}

void MarketDetailCon::sendMessageClick() {
    if (!findLostDatailEntity || !isLogin() || !findLostDatailEntity->userInfo) {
        return;
    }
    const auto& user = findLostDatailEntity->userInfo;
    toSendMessage(user->userId.value_or(""), user->headImg, user->name, std::nullopt);
}

void MarketDetailCon::showMaxImage(long index) {
    auto window = kit::Application::shared().keyWindow();
    if (!findLostDatailEntity || !window) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    long start = 0;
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
    std::weak_ptr<MarketDetailCon> weak = sharedAs<MarketDetailCon>();
    auto viewer = kit::create<CheekPicDetailVC>(std::make_shared<PictureImageSource>(std::move(records)),
                                                start, [weak] {
                                                    if (auto me = weak.lock()) {
                                                        me->attach("imageViewController", kit::Value());
                                                    }
                                                });
    attach("imageViewController", kit::Value(viewer));
    window->addSubview(viewer->view());
}

bool MarketDetailCon::respondsToAction(const std::string& action) const {
    return action == BSNavigationController::kBackAction || BSViewController::respondsToAction(action);
}

void MarketDetailCon::performAction(const std::string& action, const std::shared_ptr<kit::Object>& sender) {
    if (action == BSNavigationController::kBackAction) {
        bsBackAction();
        return;
    }
    BSViewController::performAction(action, sender);
}

void MarketDetailCon::bsBackAction() {
    leftButtonClick();
}

void MarketDetailCon::leftButtonClick() {
    std::weak_ptr<MarketDetailCon> weakSelf = sharedAs<MarketDetailCon>();
    auto self = weakSelf.lock();
    if (TapBackBlock) {
        TapBackBlock();
    }
    bool removed = false;
    if (TapBackBlock3 && findLostDatailEntity && findLostDatailEntity->collectId == 0) {
        TapBackBlock3();
        removed = true;
    }
    if (!removed && TapBackBlock2 && isUpdateDetail && findLostDatailEntity) {
        findLostDatailEntity->imgDTOList = findLostDatailEntity->photos;
        findLostDatailEntity->commendList = kit::Array();
        TapBackBlock2(findLostDatailEntity);
    }
    removeCustomTextView();
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

} // namespace pellak
