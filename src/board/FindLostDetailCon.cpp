#include "board/FindLostDetailCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+XTSize.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CircleUserVO.h"
#include "Entity/FindLostEntity.h"
#include "Entity/OrganizationEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardCommon.h"
#include "board/FindLostLists.h"
#include "board/FindLostPublicCon.h"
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

kit::Color lostHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::string lostStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

double lostTextHeight(const std::string& text, double size, double width) {
    return XTSize::sizeWithFontByWidth(text, kit::Font::systemFont(size), width).height;
}

std::shared_ptr<kit::Label> lostLabel(const kit::Rect& frame, double size, const char* colour) {
    auto label = kit::create<kit::Label>(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(lostHex(colour));
    return label;
}

std::string lostFilled(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string("未填写");
}

constexpr std::int64_t kLostFoundModule = 0;

} // namespace

void FindLostDetailCon::viewDidLoad() {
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
    table = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - 44),
                                               kit::TableViewStyle::Plain);
    table->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    table->setBackgroundColor(kit::Color::whiteColor());
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    std::weak_ptr<FindLostDetailCon> weakSelf = sharedAs<FindLostDetailCon>();
    auto self = weakSelf.lock();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(table);
    std::weak_ptr<FindLostDetailCon> weak = self;
    NavBar::setLeftButtonWithImage(self, kit::Image::named(kBackImage), nullptr, std::nullopt, [weak] {
        if (auto me = weak.lock()) {
            me->leftButtonClick();
        }
    });
    initFoundLostDetail();
}

void FindLostDetailCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (findLostDatailEntity && commentsLoaded) {
        showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    }
}

void FindLostDetailCon::initFoundLostDetail() {
    const auto generation = ++loadGeneration_;
    std::weak_ptr<FindLostDetailCon> weakSelf = sharedAs<FindLostDetailCon>();
    auto self = weakSelf.lock();
    PortAPI::queryDetailLostFound(
        *this, idNumber,
        [weakSelf, generation](const std::shared_ptr<FindLostDatailEntity>& record) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (generation != self->loadGeneration_ || !record) {
                return;
            }
            self->baseMoreLoad = false;
            // The record shown so far stays until this one replaces it.
            self->findLostDatailEntity = record;
            self->installMenuButton();
            if (self->commentsLoaded) {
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
            if (generation != self->loadGeneration_ || self->findLostDatailEntity) {
                return;
            }
            // A failed load offers a retry rather than a spinner that never ends.
            self->baseMoreLoad = true;
            self->table->reloadData();
        });
}

void FindLostDetailCon::installMenuButton() {
    auto record = findLostDatailEntity;
    const bool own = record && record->userInfo && record->userInfo->userId &&
                     *record->userInfo->userId == lostStored("userIdNumber");
    if (own && record->status.value_or("") == "ongoing") {
        std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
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

void FindLostDetailCon::initCommend(const std::optional<std::string>& cursor) {
    std::weak_ptr<FindLostDetailCon> weakSelf = sharedAs<FindLostDetailCon>();
    auto self = weakSelf.lock();
    const bool first = !cursor;
    PortAPI::getComments(
        *this, kLostFoundModule, idNumber, static_cast<std::int32_t>(kPageRowNo), cursor,
        [weakSelf, first](const std::vector<std::shared_ptr<CommentVO>>& page) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            MyMBProgressHUD::hidden();
            self->moreScheduled_ = false;
            self->baseMoreLoad = false;
            self->showCustomTextViewWithDelegate(self);
            if (page.size() != static_cast<std::size_t>(kPageRowNo)) {
                self->commentsAtEnd = true;
                self->table->setFooterHidden(false);
                self->table->noticeNoMoreData();
            }
            if (first) {
                self->commendList = page;
            } else {
                for (const auto& comment : page) {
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
        [weakSelf, first](const PortAPI::Failure&) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            MyMBProgressHUD::hidden();
            self->moreScheduled_ = false;
            self->baseMoreLoad = true;
            if (first && !self->commentsLoaded) {
                // The notice shows without waiting for its comments; the failed row retries them.
                self->commentsLoaded = true;
                self->commentsAtEnd = false;
                self->showCustomTextViewWithDelegate(self);
                self->attach("commentsFailed", kit::Value(true));
            }
            self->table->reloadData();
        });
}

void FindLostDetailCon::loadMoreData() {
    if (!attached("commentsFailed").isNil()) {
        attach("commentsFailed", kit::Value());
        initCommend(std::nullopt);
        return;
    }
    if (commendList.empty() || !commendList.back()->gmtCreate) {
        moreScheduled_ = false;
        return;
    }
    initCommend(commendList.back()->gmtCreate);
}

bool FindLostDetailCon::hasPhotos() const {
    return findLostDatailEntity && !findLostDatailEntity->photos.empty();
}

// ---- Table -------------------------------------------------------------------------------------

std::size_t FindLostDetailCon::numberOfSectionsInTableView(kit::TableView&) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 1;
    }
    return commentsAtEnd ? 3 : 4;
}

std::size_t FindLostDetailCon::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 1;
    }
    switch (section) {
    case 0:
        return hasPhotos() ? 4 : 3;
    case 2:
        return commendList.size() + 1;
    default:
        return 1;
    }
}

std::optional<double> FindLostDetailCon::heightForRowAtIndexPath(kit::TableView&,
                                                                 const kit::IndexPath& path) {
    if (!findLostDatailEntity || !commentsLoaded) {
        return 44.0;
    }
    const double width = view()->bounds().width();
    switch (path.section) {
    case 0: {
        const std::size_t row = hasPhotos() ? path.row : path.row + 1;
        switch (row) {
        case 0:
            return 213.0;
        case 1:
            return lostTextHeight(findLostDatailEntity->name.value_or(""), 15, width - 104) + 15 + 15 + 15 +
                   60 + 1;
        case 2:
            return 46.0;
        default:
            return 35.0;
        }
    }
    case 1:
        return lostTextHeight(findLostDatailEntity->detail.value_or(""), 13, width - 30) + 50;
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

std::optional<double> FindLostDetailCon::heightForHeaderInSection(kit::TableView&, std::size_t section) {
    return findLostDatailEntity && commentsLoaded && (section == 1 || section == 2) ? 10.0 : 0.0;
}

std::shared_ptr<kit::View> FindLostDetailCon::viewForHeaderInSection(kit::TableView&, std::size_t) {
    auto gap = kit::create<kit::View>(kit::Rect(0, 0, view()->bounds().width(), 10));
    gap->setBackgroundColor(lostHex("#f0eff5"));
    return gap;
}

std::shared_ptr<kit::TableViewCell> FindLostDetailCon::topCell(std::size_t row) {
    const auto& record = *findLostDatailEntity;
    const double width = view()->bounds().width();
    std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
    auto cell = kit::create<kit::TableViewCell>(
        kit::TableViewCellStyle::Default,
        kit::format("FindLostDetailCell%d", row == 3 ? 5 : static_cast<int>(row)));
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kit::Color::whiteColor());
    auto content = cell->contentView();
    switch (row) {
    case 0: {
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
        content->addSubview(pages);
        break;
    }
    case 1: {
        const bool found = record.type != 0;
        const bool back = record.status.value_or("") == "back";
        auto badge = kit::create<kit::ImageView>(kit::Rect(15, 15, 34, 34));
        badge->setImage(kit::Image::named(found ? (back ? "FindLost_do" : "FindLost_find")
                                                : (back ? "Lost_do" : "FindLost_lost")));
        const std::string name = record.name.value_or("");
        const double titleHeight = lostTextHeight(name, 15, width - 104);
        auto title = lostLabel(kit::Rect(59, 15, width - 104 - 15, titleHeight), 15, "#333333");
        title->setNumberOfLines(0);
        title->setText(name);
        auto published = lostLabel(kit::Rect(59, 15 + titleHeight + 5, width - 74, 15), 12, "#999999");
        published->setText(record.gmtCreate.value_or(""));
        auto when = lostLabel(kit::Rect(59, 15 + titleHeight + 25, width - 74, 18), 13, "#666666");
        when->setText(std::string(found ? "拾取时间:" : "丢失时间:") + lostFilled(record.time));
        auto where = lostLabel(kit::Rect(59, 15 + titleHeight + 48, width - 74, 18), 13, "#666666");
        where->setText(std::string(found ? "拾取地点:" : "丢失地点:") + lostFilled(record.location));
        const bool collected = record.collectId != 0;
        auto collect = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 80, 10, 70, 40));
        collect->setImage(kit::Image::named(collected ? "play_added" : "play_add"));
        collect->setTitle(std::string(collected ? "已收藏" : "收藏"));
        collect->setTitleColor(lostHex("#999999"));
        collect->titleLabel()->setFont(kit::Font::systemFont(12));
        collect->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->collectionButtonClick();
            }
        });
        for (const auto& item : std::initializer_list<std::shared_ptr<kit::View>>{badge, title, published,
                                                                                  when, where, collect}) {
            content->addSubview(item);
        }
        break;
    }
    case 2: {
        auto head = kit::create<kit::ImageView>(kit::Rect(26, 6, 34, 34));
        head->layer.cornerRadius = 17;
        head->setClipsToBounds(true);
        const auto& user = record.userInfo;
        WebCache::setImageWithURL(head, user && user->headImg ? *user->headImg : std::string(),
                                  kit::Image::named("user_head_defalut"));
        auto name = lostLabel(kit::Rect(70, 5, width - 80, 18), 14, "#333333");
        name->setText(user && user->name ? *user->name : std::string());
        auto organisation = lostLabel(kit::Rect(70, 24, width - 80, 16), 11, "#999999");
        organisation->setText(user && user->organizationEntity ? user->organizationEntity->name.value_or("")
                                                               : std::string());
        content->addSubview(head);
        content->addSubview(name);
        content->addSubview(organisation);
        if (user) {
            showUserInfo(head, user->userId, user->name, user->headImg);
        }
        break;
    }
    default: {
        auto phone =
            kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 2, (width - 45) / 2, 31));
        phone->setTitle(std::string("电话联系"));
        auto message = kit::create<kit::Button>(kit::ButtonType::Custom,
                                                kit::Rect(30 + (width - 45) / 2, 2, (width - 45) / 2, 31));
        message->setTitle(std::string("发小纸条"));
        for (const auto& button : {phone, message}) {
            button->setTitleColor(lostHex("#32cbbb"));
            button->titleLabel()->setFont(kit::Font::systemFont(14));
            button->layer.cornerRadius = 4;
            button->layer.borderWidth = 1;
            button->layer.borderColor = lostHex("#32cbbb");
            content->addSubview(button);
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
        break;
    }
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> FindLostDetailCon::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                             const kit::IndexPath& path) {
    if (!findLostDatailEntity || !commentsLoaded || path.section == 3) {
        return createMoreCell(table, kit::Color::whiteColor());
    }
    const double width = view()->bounds().width();
    if (path.section == 0) {
        return topCell(hasPhotos() ? path.row : path.row + 1);
    }
    auto plain = [&](const char* identifier) {
        auto cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, identifier);
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        cell->setBackgroundColor(kit::Color::whiteColor());
        return cell;
    };
    if (path.section == 1) {
        auto cell = plain("SchoolActivityDatailCell2");
        const std::string text = findLostDatailEntity->detail.value_or("");
        auto title = lostLabel(kit::Rect(15, 10, 100, 18), 14, "#333333");
        title->setText(std::string("详细说明"));
        auto body =
            lostLabel(kit::Rect(15, 36, width - 30, lostTextHeight(text, 13, width - 30) + 4), 13, "#666666");
        body->setNumberOfLines(0);
        body->setText(text);
        cell->contentView()->addSubview(title);
        cell->contentView()->addSubview(body);
        return cell;
    }
    if (path.row == 0) {
        auto cell = plain("FindLostDetailCell6");
        auto count = lostLabel(kit::Rect(15, 4, width - 30, 18), 13, "#666666");
        count->setText(kit::format("共有%ld条评论", static_cast<long>(findLostDatailEntity->commentNumber)));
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
        cell->delegate = std::static_pointer_cast<CircleMessageCellDelegate>(sharedAs<FindLostDetailCon>());
        cell->setCellWithVO(*commendList[index], static_cast<long>(findLostDatailEntity->commentNumber) -
                                                     static_cast<long>(path.row) + 1);
    }
    return cell;
}

void FindLostDetailCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                        const kit::IndexPath& path) {
    if (path.section != 3 || commentsAtEnd || baseMoreLoad || moreScheduled_ || !commentsLoaded) {
        return;
    }
    moreScheduled_ = true;
    std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
    kit::dispatch::after(1.0, [weak] {
        if (auto me = weak.lock()) {
            me->loadMoreData();
        }
    });
}

void FindLostDetailCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (baseMoreLoad) {
        baseMoreLoad = false;
        table->reloadData();
        if (!findLostDatailEntity) {
            initFoundLostDetail();
        }
        return;
    }
    if (findLostDatailEntity && path.section == 2 && path.row >= 1 && path.row - 1 < commendList.size()) {
        const auto& comment = commendList[path.row - 1];
        if (comment->userId.value_or("") != lostStored("userIdNumber")) {
            needRelplayComment = comment;
            openWithCustomText(kit::format("回复 %@：", comment->nickname.value_or("")));
        }
    }
}

// ---- Comments ----------------------------------------------------------------------------------

std::optional<bool> FindLostDetailCon::customKeyBordCanEidit() {
    return privillegateCheck(12);
}

void FindLostDetailCon::donClick(const std::string& text, bool isReply) {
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
    if (table->numberOfSections() > 2 && table->numberOfRowsInSection(2) > 1) {
        table->scrollToRowAtIndexPath({2, 1}, kit::TableViewScrollPosition::Middle, true);
    }
    std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
    std::weak_ptr<FindLostDatailEntity> weakRecord = findLostDatailEntity;
    PortAPI::addComments(
        *this, kLostFoundModule, comment,
        [comment](const kit::Value& id) {
            if (!id.isNil()) {
                comment->idNumber = id.stringValue();
            }
        },
        [weak, weakRecord, comment](const PortAPI::Failure& failure) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            HUD::showToast(me, failure.text());
            // The comment that failed goes, found by identity: others may have come meanwhile.
            const auto before = me->commendList.size();
            std::erase(me->commendList, comment);
            if (auto record = weakRecord.lock(); record && me->commendList.size() != before) {
                record->commentNumber -= 1;
            }
            me->table->reloadData();
        });
}

void FindLostDetailCon::clickCommentHeadButton(std::int32_t index) {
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

void FindLostDetailCon::reloadSummary() {
    refreshTabelRow(table, hasPhotos() ? 1 : 0, 0, false);
}

void FindLostDetailCon::collectionButtonClick() {
    if (!findLostDatailEntity || !isLogin()) {
        return;
    }
    MyMBProgressHUD::showView(std::string(), view());
    std::weak_ptr<FindLostDetailCon> weakSelf = sharedAs<FindLostDetailCon>();
    auto self = weakSelf.lock();
    auto record = findLostDatailEntity;
    if (record->collectId != 0) {
        PortAPI::collect(
            *this, std::nullopt, kit::format("%ld", static_cast<long>(record->collectId)), 0, 2,
            [weakSelf, record](const kit::Value&) {
                auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                MyMBProgressHUD::hidden();
                record->collectId = 0;
                self->reloadSummary();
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
        *this, idNumber, std::nullopt, 0, 0,
        [weakSelf, record](const kit::Value& id) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            MyMBProgressHUD::hidden();
            record->collectId = id.integerValue();
            self->reloadSummary();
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

void FindLostDetailCon::rightConfig() {
    if (!findLostDatailEntity) {
        return;
    }
    const bool found = findLostDatailEntity->type != 0;
    auto menu = kit::create<RightView>();
    menu->init(kit::Value(0), true);
    menu->titles = {"编辑内容", found ? "已招领" : "已找回"};
    menu->images = {"show_pic_detail_edit", "show_pic_detail_download"};
    std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
    menu->TapActionBlock = [weak, found](long index) {
        auto me = weak.lock();
        if (!me || !me->findLostDatailEntity) {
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

void FindLostDetailCon::markReturned() {
    MyMBProgressHUD::showView(std::nullopt, view());
    std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
    PortAPI::queryBackLostFound(
        *this, idNumber,
        [weak] {
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            if (!me || !me->findLostDatailEntity) {
                return;
            }
            me->navigationItem()->setRightBarButtonItem(nullptr);
            me->isUpdateDetail = true;
            me->findLostDatailEntity->status = "back";
            me->reloadSummary();
        },
        [weak](const PortAPI::Failure&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string("修改失败，请重试"));
            }
        });
}

void FindLostDetailCon::callPhone() {
    if (!findLostDatailEntity) {
        return;
    }
    const std::string tel = findLostDatailEntity->tel.value_or("");
    if (tel.empty()) {
        return;
    }
    // A number from a notice is dialled only once the user has seen it and agreed.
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

void FindLostDetailCon::sendMessageClick() {
    if (!findLostDatailEntity || !isLogin() || !findLostDatailEntity->userInfo) {
        return;
    }
    const auto& user = findLostDatailEntity->userInfo;
    toSendMessage(user->userId.value_or(""), user->headImg, user->name, std::nullopt);
}

void FindLostDetailCon::showMaxImage(long index) {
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
        if (static_cast<long>(i) <= index) {
            start = static_cast<long>(records.size());
        }
        records.push_back(kit::create<PictureRecord>(*photo->imgPath));
    }
    if (records.empty()) {
        return;
    }
    std::weak_ptr<FindLostDetailCon> weak = sharedAs<FindLostDetailCon>();
    auto viewer = kit::create<CheekPicDetailVC>(std::make_shared<PictureImageSource>(std::move(records)),
                                                start, [weak] {
                                                    if (auto me = weak.lock()) {
                                                        me->attach("imageViewController", kit::Value());
                                                    }
                                                });
    attach("imageViewController", kit::Value(viewer));
    window->addSubview(viewer->view());
}

bool FindLostDetailCon::respondsToAction(const std::string& action) const {
    return action == BSNavigationController::kBackAction || BSViewController::respondsToAction(action);
}

void FindLostDetailCon::performAction(const std::string& action, const std::shared_ptr<kit::Object>& sender) {
    if (action == BSNavigationController::kBackAction) {
        bsBackAction();
        return;
    }
    BSViewController::performAction(action, sender);
}

void FindLostDetailCon::bsBackAction() {
    leftButtonClick();
}

void FindLostDetailCon::leftButtonClick() {
    std::weak_ptr<FindLostDetailCon> weakSelf = sharedAs<FindLostDetailCon>();
    auto self = weakSelf.lock();
    if (TapBackBlock) {
        TapBackBlock();
    }
    bool removed = false;
    if (TapBackBlock3 && findLostDatailEntity && findLostDatailEntity->collectId == 0) {
        TapBackBlock3();
        removed = true;
    }
    if (TapBackBlock4 && findLostDatailEntity && findLostDatailEntity->status.value_or("") == "back") {
        TapBackBlock4();
        removed = true;
    }
    if (!removed && TapBackBlock2 && isUpdateDetail && findLostDatailEntity) {
        findLostDatailEntity->commendList = kit::Array();
        TapBackBlock2(findLostDatailEntity);
    }
    removeCustomTextView();
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

} // namespace pellak
