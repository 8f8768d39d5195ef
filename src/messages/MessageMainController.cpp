#include "messages/MessageMainController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/CommentController.h"
#include "messages/MessageIntake.h"
#include "messages/MessageService.h"
#include "messages/SystemNotifyController.h"
#include "messages/ZBChatViewController.h"
#include "store/ObjectStore.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

enum class RowKind { System, Comment, Chat };

RowKind kindOf(const MessageShow& row) {
    const std::int64_t type = kit::Value(row.type.value_or("")).integerValue();
    if (MessageService::isSystemKind(type)) {
        return RowKind::System;
    }
    return type == 101 ? RowKind::Comment : RowKind::Chat;
}

std::shared_ptr<kit::Label> label(double size, const kit::Color& color) {
    auto made = kit::create<kit::Label>(kit::Rect());
    made->setFont(kit::Font::systemFont(size));
    made->setTextColor(color);
    return made;
}

std::shared_ptr<kit::Label> badge() {
    auto made = kit::create<kit::Label>(kit::Rect(0, 0, 20, 20));
    made->setFont(kit::Font::systemFont(11));
    made->setTextColor(kit::Color::whiteColor());
    made->setBackgroundColor(Custom::colorWithHexString(kit::Value("f54d4d")));
    made->setTextAlignment(kit::TextAlignment::Center);
    PellakUitlCommon::setFlat(made, 10);
    return made;
}

// Sizes a badge to its text, keeping its right edge: wide enough for "99+" without cutting it.
void fitBadge(const std::shared_ptr<kit::Label>& label) {
    const double width = label->text().value_or("").size() > 2 ? 30 : 20;
    auto frame = label->frame();
    label->setFrame(kit::Rect(frame.maxX() - width, frame.y(), width, 20));
}

void showBadge(const std::shared_ptr<kit::Label>& label, std::int64_t count) {
    const auto text = badgeText(count);
    label->setHidden(!text);
    if (text) {
        label->setText(*text);
        fitBadge(label);
    }
}

} // namespace

std::optional<std::string> badgeText(std::int64_t count) {
    if (count <= 0) {
        return std::nullopt;
    }
    return count < 100 ? kit::format("%ld", static_cast<long>(count)) : std::string("99+");
}

// ---- Cells --------------------------------------------------------------------------------------

MessageMainCell::MessageMainCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void MessageMainCell::didCreate() {
    kit::TableViewCell::didCreate();
    headImage = kit::create<kit::ImageView>(kit::Rect(10, 13, 45, 45));
    headTextLabe = label(16, Custom::colorWithHexString(kit::Value("333333")));
    contentLabel = label(13, Custom::colorWithHexString(kit::Value("999999")));
    // A preview of the newest message: cut to its line on purpose.
    contentLabel->truncationIntended = true;
    dateTimeLabel = label(12, Custom::colorWithHexString(kit::Value("999999")));
    dateTimeLabel->setTextAlignment(kit::TextAlignment::Right);
    numberLabel = badge();
    for (const std::shared_ptr<kit::View>& view : std::initializer_list<std::shared_ptr<kit::View>>{
             headImage, headTextLabe, contentLabel, dateTimeLabel, numberLabel}) {
        contentView()->addSubview(view);
    }
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

void MessageMainCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = bounds().width();
    headTextLabe->setFrame(kit::Rect(65, 14, width - 65 - 100, 22));
    dateTimeLabel->setFrame(kit::Rect(width - 100, 14, 90, 20));
    contentLabel->setFrame(kit::Rect(65, 40, width - 65 - 45, 18));
    numberLabel->setFrame(kit::Rect(width - 40, 38, 30, 20));
    // Laid out again, the badge keeps the count it was given.
    fitBadge(numberLabel);
}

NewMessageCell::NewMessageCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void NewMessageCell::didCreate() {
    kit::TableViewCell::didCreate();
    headImage = kit::create<kit::ImageView>(kit::Rect(10, 13, 45, 45));
    commentLabel = label(16, Custom::colorWithHexString(kit::Value("333333")));
    redNumberLable = badge();
    logImage = kit::create<kit::ImageView>(kit::Rect(0, 0, 16, 16));
    for (const std::shared_ptr<kit::View>& view : std::initializer_list<std::shared_ptr<kit::View>>{
             headImage, commentLabel, redNumberLable, logImage}) {
        contentView()->addSubview(view);
    }
    setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

void NewMessageCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    commentLabel->setFrame(kit::Rect(65, 24, 120, 22));
    logImage->setFrame(kit::Rect(170, 27, 16, 16));
    redNumberLable->setFrame(kit::Rect(width - 40, 25, 30, 20));
    // Laid out again, the badge keeps the count it was given.
    fitBadge(redNumberLable);
}

// ---- Screen -------------------------------------------------------------------------------------

void MessageMainController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("消息"));
    clearNav();
    const auto screen = kit::Screen::main().bounds();
    tableView = kit::create<kit::TableView>(kit::Rect(0, 0, screen.width(), screen.height() - 49 - 64),
                                            kit::TableViewStyle::Grouped);
    tableView->setBackgroundColor(Custom::colorWithHexString(kit::Value("E3E1E2")));
    tableView->setSeparatorInset(kit::EdgeInsets(0, 60, 0, 0));
    tableView->showsVerticalScrollIndicator = false;
    tableView->setRowHeight(71);
    tableView->setDataSource(
        std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<MessageMainController>()));
    tableView->setDelegate(
        std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<MessageMainController>()));
    tableView->setHidden(true);
    view()->addSubview(tableView);
    MyMBProgressHUD::showView(std::nullopt, view());
    if (!observing_) {
        observing_ = true;
        const auto owner = sharedAs<MessageMainController>();
        auto& center = kit::NotificationCenter::defaultCenter();
        center.addObserver(owner, MessageService::kMessageMainController, nullptr,
                           kit::weakly(owner, [](MessageMainController& self, const kit::Notification&) {
                               MessageService::sharedInstance()->resetSysMessage(MessageService::owner(),
                                                                                 ObjectStore::context());
                               self.loadRows();
                           }));
        center.addObserver(owner, "ReSendMessage", nullptr,
                           kit::weakly(owner, [](MessageMainController& self, const kit::Notification&) {
                               self.loadRows();
                           }));
    }
}

void MessageMainController::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    MessageService::sharedInstance()->resetSysMessage(MessageService::owner(), ObjectStore::context());
    loadRows();
    MessageIntake::recountUnreadNow();
}

void MessageMainController::loadRows() {
    // The conversations without their messages: a conversation's are read when it is opened.
    auto fetched = MessageService::sharedInstance()->selectConversations(MessageService::owner(),
                                                                         ObjectStore::context());
    rows.clear();
    std::vector<std::shared_ptr<MessageShow>> comments;
    std::vector<std::shared_ptr<MessageShow>> chats;
    std::shared_ptr<MessageShow> system;
    for (auto& row : fetched) {
        switch (kindOf(*row)) {
        case RowKind::System:
            if (!system) {
                system = row;
            }
            break;
        case RowKind::Comment:
            comments.push_back(row);
            break;
        case RowKind::Chat:
            chats.push_back(row);
            break;
        }
    }
    if (system) {
        rows.push_back(system);
    }
    rows.insert(rows.end(), comments.begin(), comments.end());
    rows.insert(rows.end(), chats.begin(), chats.end());
    if (tableView) {
        tableView->setHidden(false);
        tableView->reloadData();
    }
    MyMBProgressHUD::hidden();
    if (rows.empty()) {
        HUD::showBGLoadEmptyWithMessage(sharedAs<kit::ViewController>(), std::string(kEmptyText));
    } else {
        HUD::hideBGLoading(sharedAs<kit::ViewController>());
    }
}

std::size_t MessageMainController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return rows.size();
}

std::optional<double> MessageMainController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return 71.0;
}

std::shared_ptr<kit::TableViewCell> MessageMainController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                 const kit::IndexPath& path) {
    const auto& row = rows.at(path.row);
    const RowKind kind = kindOf(*row);
    if (kind != RowKind::Chat) {
        auto cell = std::dynamic_pointer_cast<NewMessageCell>(
            table.dequeueReusableCellWithIdentifier(NewMessageCell::kIdentifier));
        if (!cell) {
            cell = kit::create<NewMessageCell>();
        }
        const bool comment = kind == RowKind::Comment;
        cell->commentLabel->setText(std::string(comment ? "评论与回复" : "系统通知"));
        cell->headImage->setImage(kit::Image::named(comment ? "comment_back" : "system"));
        cell->logImage->setImage(kit::Image::named("comment"));
        cell->logImage->setHidden(!comment);
        PellakUitlCommon::setLayImageView(cell->headImage);
        showBadge(cell->redNumberLable, row->notSeeMessageCount);
        cell->setNeedsLayout();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<MessageMainCell>(
        table.dequeueReusableCellWithIdentifier(MessageMainCell::kIdentifier));
    if (!cell) {
        cell = kit::create<MessageMainCell>();
    }
    const std::int64_t peer = kit::Value(row->otherId.value_or("")).integerValue();
    if (peer == 0 || peer == 100) {
        cell->headImage->setImage(kit::Image::named("userRetrunImage"));
    } else {
        WebCache::setImageWithURL(cell->headImage, row->imageURL.value_or(""),
                                  kit::Image::named("user_head_defalut"));
    }
    PellakUitlCommon::setLayImageView(cell->headImage);
    cell->headTextLabe->setText(row->userName);
    cell->contentLabel->setText(row->lastContent);
    cell->dateTimeLabel->setText(row->lastTime);
    showBadge(cell->numberLabel, row->notSeeMessageCount);
    cell->setNeedsLayout();
    return cell;
}

void MessageMainController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row >= rows.size()) {
        return;
    }
    auto row = rows[path.row];
    MessageService::sharedInstance()->loadConversation(*row, ObjectStore::context());
    std::shared_ptr<kit::ViewController> next;
    switch (kindOf(*row)) {
    case RowKind::System: {
        auto notices = kit::create<SystemNotifyController>();
        notices->dataArry = row->messageObjectList;
        next = notices;
        break;
    }
    case RowKind::Comment:
        next = kit::create<CommentController>();
        break;
    case RowKind::Chat: {
        auto chat = kit::create<ZBChatViewController>();
        chat->messageObjectList.assign(row->messageObjectList.rbegin(), row->messageObjectList.rend());
        chat->type = "chat";
        chat->news = row;
        chat->isShowRigthButton = true;
        next = chat;
        break;
    }
    }
    next->hidesBottomBarWhenPushed = true;
    if (auto stack = navigationController()) {
        stack->pushViewController(next, true);
    }
    if (!row->notSeeIDList.empty()) {
        MessageService::sharedInstance()->updateNotSeeMessage(row->notSeeIDList, ObjectStore::context());
        row->notSeeIDList.clear();
        row->notSeemessageObjectList.clear();
        row->notSeeMessageCount = 0;
        MessageIntake::recountUnreadNow();
        tableView->reloadData();
    }
}

bool MessageMainController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row >= rows.size()) {
        return false;
    }
    return kindOf(*rows[path.row]) != RowKind::System;
}

void MessageMainController::commitEditingStyle(kit::TableView&, kit::TableViewCellEditingStyle style,
                                               const kit::IndexPath& path) {
    if (style != kit::TableViewCellEditingStyle::Delete || path.row >= rows.size()) {
        return;
    }
    auto row = rows[path.row];
    const std::string peer = row->otherId.value_or("");
    // Only the row's own class goes: deleting a sender's comment notices keeps the chat with them.
    MessageService::sharedInstance()->deleteMessages(peer, ObjectStore::context(),
                                                     kit::Value(row->type.value_or("1")).integerValue());
    if (peer == MessageService::kFeedbackId) {
        kit::UserDefaults::standard().setBool(false, "isFirstReturn");
    }
    MessageIntake::recountUnreadNow();
    loadRows();
}

} // namespace pellak
