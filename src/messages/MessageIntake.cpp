#include "messages/MessageIntake.h"

#include "Entity/ServerTexts.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "Entity/ServerTexts.h"
#include "app/AppDelegate.h"
#include "app/ShellHooks.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "kit/ui/ViewController.h"
#include "messages/MessageService.h"
#include "net/PortAPI+Message.h"
#include "store/ObjectStore.h"
#include "util/PellakUitlCommon.h"

namespace pellak::MessageIntake {

namespace {

kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

kit::Object& sender() {
    return requestSender();
}

// A scalar as text; containers, none and null read as nothing.
std::optional<std::string> textOf(const kit::Value& value) {
    if (value.isText() || value.isNumber()) {
        return value.stringValue();
    }
    return std::nullopt;
}

// The same for a text the message's screens lay out, cut to its kind's bound.
std::optional<std::string> textOf(const kit::Value& value, TextBound bound) {
    auto text = textOf(value);
    if (text) {
        text = boundedText(*text, bound);
    }
    return text;
}

// An integer from a number or a decimal text; anything else is 0.
std::int64_t integerOf(const kit::Value& value) {
    if (value.isNumber() || value.isText()) {
        return value.integerValue();
    }
    return 0;
}

std::string dayOf(const std::optional<std::string>& time) {
    return kit::text::substr16(time.value_or(""), 0, 10);
}

kit::Value messageInfo(const std::shared_ptr<MessageObject>& message, const char* updateIcon) {
    return kit::Value(
        kit::Dictionary{{"receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(message))},
                        {"updateIcon", kit::Value(updateIcon)}});
}

void post(const std::string& name, const kit::Value& userInfo = kit::Value()) {
    kit::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

std::shared_ptr<kit::ViewController> screenOnDisplay() {
    auto delegate = AppDelegate::shared();
    return delegate ? delegate->nowCon() : nullptr;
}

std::string classOf(const std::shared_ptr<kit::ViewController>& screen) {
    return screen ? screen->className() : "";
}

// The peer of the chat on display, or nothing when no chat is shown.
std::optional<std::string> chatPeerOnDisplay(const std::shared_ptr<kit::ViewController>& screen) {
    if (classOf(screen) != "ZBChatViewController") {
        return std::nullopt;
    }
    return screen->attached("otherId").stringValue();
}

void playSound(const char* setting) {
    // Off means neither sound nor vibration: nothing to start.
    if (defaults().boolForKey(setting)) {
        PellakUitlCommon::playSound2(true, true);
    }
}

void sendReceipt(const MessageObject& message) {
    const std::string kind = judgeIsSystemOrNotice(message);
    if (kind == "otherMessage") {
        return;
    }
    PortAPI::ReportRecieveSystem(sender(), message.messageId.value_or(""), kind == "isSystemMessage", nullptr,
                                 nullptr);
}

// The school-notice counter, unless the notice page itself is on display.
void countSchoolNotice(const std::shared_ptr<kit::ViewController>& screen, bool writeNow) {
    auto& shell = shellHooks();
    if (screen && shell.localPageCode) {
        if (auto code = shell.localPageCode(*screen)) {
            if (shell.hideLocalPageBar) {
                shell.hideLocalPageBar(*screen);
            }
            if (*code == 7) {
                return;
            }
        }
    }
    recountUnread();
    if (writeNow) {
        defaults().synchronize();
    }
}

// Stores a message of any kind but 2 and posts what the screen on display needs (push road).
void takePushed(const std::shared_ptr<MessageObject>& message) {
    auto& service = *MessageService::sharedInstance();
    auto& context = ObjectStore::context();
    {
        // One write of the store per message.
        kit::sql::Transaction transaction(context);
        service.updateLastMessage(message->otherId.value_or(""), context);
        service.createOrUpdateMessage(message, context);
        transaction.commit();
    }
    const auto screen = screenOnDisplay();
    const std::string screenClass = classOf(screen);
    const std::int64_t kind = message->headType;
    if (auto peer = chatPeerOnDisplay(screen); peer && *peer == message->otherId.value_or("")) {
        post(MessageService::kMessageMainController, messageInfo(message, "0"));
        post(kChatChanged, messageInfo(message, "0"));
    } else if (peer) {
        playSound("playMessageAutio");
        post(MessageService::kMessageMainController, messageInfo(message, "1"));
    } else if (screenClass == "CommentController") {
        if (kind == 101) {
            post(MessageService::kMessageMainController, messageInfo(message, "0"));
            post(kCommentsChanged);
        } else {
            playSound("isSystemRemind");
            post(MessageService::kMessageMainController, messageInfo(message, "1"));
        }
    } else if (screenClass == "SystemNotifyController") {
        if (kind == 1 || kind == 101) {
            playSound("isSystemRemind");
            post(MessageService::kMessageMainController, messageInfo(message, "1"));
        } else {
            post(MessageService::kMessageMainController, messageInfo(message, "0"));
            post(kSystemChanged, messageInfo(message, "0"));
        }
    } else if (kind == 1) {
        playSound("playMessageAutio");
        post(MessageService::kMessageMainController, messageInfo(message, "1"));
    } else {
        playSound("isSystemRemind");
        static const std::pair<const char*, const char*> activityScreens[] = {
            {"ActivityManagerController", "AdminActivityManagerNotify"},
            {"UserActivityController", "UserMyActivityNotify"},
            {"UserActivityScanController", "UserScanActivityNotify"},
            {"VornWebViewController", "UserActivityDetailNotify"},
        };
        for (const auto& [name, notification] : activityScreens) {
            if (screenClass == name) {
                post(notification);
            }
        }
        post(MessageService::kMessageMainController, messageInfo(message, "1"));
    }
    recountUnread();
}

} // namespace

kit::Object& requestSender() {
    static auto object = std::make_shared<kit::Object>();
    return *object;
}

std::int64_t unseenMine() {
    return MessageService::sharedInstance()->getNotSendMessages({1, 3, 4, 5, 6, 7, 8, 101},
                                                                ObjectStore::context());
}

std::int64_t unseenSchool() {
    return MessageService::sharedInstance()->getNotSendMessage(2, ObjectStore::context());
}

void recountUnreadNow() {
    defaults().setInteger(unseenMine(), kUnreadMine);
    defaults().setInteger(unseenSchool(), kUnreadSchool);
    post(kUpdateToolBar);
}

void recountUnread() {
    // A burst of messages recounts once, on the next turn of the loop, instead of once each (every
    // changed counter is a write of the settings file).
    static std::weak_ptr<int> pending;
    if (pending.lock()) {
        return;
    }
    auto token = std::make_shared<int>(0);
    pending = token;
    kit::dispatch::main([token] {
        pending.reset();
        recountUnreadNow();
    });
}

std::string judgeIsSystemOrNotice(const MessageObject& message) {
    if (message.headType >= 4 && message.headType <= 8) {
        return "isSystemMessage";
    }
    return message.headType == 2 ? "isNoticeMessage" : "otherMessage";
}

std::shared_ptr<MessageObject> parsingMessage(const kit::Value& userInfo) {
    const kit::Value extras = userInfo["extras"].isDictionary() ? userInfo["extras"] : kit::Value();
    auto message = MessageObject::create();
    message->headType = integerOf(extras["msgType"]);
    message->messageContent = textOf(extras["msgContent"], ServerTexts::kMessage);
    message->title = textOf(extras["msgTitle"], ServerTexts::kMessage);
    if (!message->title) {
        message->title = textOf(userInfo["content"], ServerTexts::kMessage);
    }
    message->otherId = textOf(extras["fromUserId"]);
    message->userName = textOf(extras["fromUserName"], ServerTexts::kName);
    message->imgUrl = textOf(extras["fromUserHeadPic"]);
    message->messageTime = textOf(extras["sendTime"]);
    message->messageDate = textOf(extras["sendDate"]);
    if (!message->messageDate && message->messageTime) {
        message->messageDate = dayOf(message->messageTime);
    }
    if (auto id = textOf(extras["noticeId"])) {
        message->messageId = id;
    } else {
        message->messageId = textOf(extras["messageId"]);
    }
    message->typeId = std::to_string(integerOf(extras["id"]));
    message->isSelf = false;
    message->isSeeMessage = false;
    message->isLast = true;
    message->userId = MessageService::owner();
    return message;
}

void networkDidReceiveMessage(const kit::Notification& notification) {
    networkDidReceiveMessage(notification.userInfo);
}

void networkDidReceiveMessage(const kit::Value& userInfo) {
    const std::string owner = MessageService::owner();
    if (owner.empty() || owner == "0") {
        return;
    }
    // A push addressed to another account (the last one signed in on this device) is not ours.
    if (auto receiver = textOf(userInfo["extras"]["targetUserId"]); receiver && *receiver != owner) {
        return;
    }
    auto message = parsingMessage(userInfo);
    MessageService::judgeMessage(*message);
    const bool relayed = integerOf(userInfo["fromRmote"]) != 0;
    if (relayed) {
        if (message->headType == 2) {
            defaults().setInteger(0, "kDefaultTableIndex");
        } else {
            post(kNoticeChanged);
        }
    }
    auto& service = *MessageService::sharedInstance();
    auto& context = ObjectStore::context();
    if (message->messageId && !message->messageId->empty() &&
        service.selectIsMessage(*message->messageId, context)) {
        return;
    }
    if (message->headType == 3) {
        // The organisations page shows the text as an alert.
        post("OrgDetailPopToMe", kit::Value(kit::Dictionary{{"text", kit::Value(message->messageContent)}}));
    }
    sendReceipt(*message);
    if (message->headType == 2) {
        playSound("isSystemRemind");
        service.createOrUpdateMessage(message, context);
        countSchoolNotice(screenOnDisplay(), true);
        post(kNoticeChanged,
             kit::Value(kit::Dictionary{
                 {"receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(message))}}));
        return;
    }
    takePushed(message);
}

void mergeUserMessages(const kit::Value& reply) {
    if (!reply.isDictionary() || reply["result"].integerValue() != 1 || MessageService::owner().empty()) {
        return;
    }
    auto& service = *MessageService::sharedInstance();
    auto& context = ObjectStore::context();
    bool incomplete = false;
    bool counted = false;
    for (const kit::Value& senderEntry : reply["userDTOList"].array().value_or(kit::Array())) {
        if (!senderEntry.isDictionary()) {
            continue;
        }
        for (const kit::Value& item : senderEntry["userMessageDTOList"].array().value_or(kit::Array())) {
            if (!item.isDictionary()) {
                continue;
            }
            const auto id = textOf(item["id"]);
            if (id && service.selectIsMessage(*id, context)) {
                continue;
            }
            auto message = MessageObject::create();
            message->imgUrl = textOf(senderEntry["headImgPath"]);
            message->userName = textOf(senderEntry["name"], ServerTexts::kName);
            message->title = textOf(item["title"], ServerTexts::kMessage);
            message->headType = integerOf(item["type"]);
            const auto otherId = textOf(senderEntry["id"]);
            const auto content = textOf(item["content"], ServerTexts::kMessage);
            const auto created = textOf(item["gmtCreate"]);
            if (!otherId || otherId->empty() || !content || content->empty() || !created ||
                created->empty()) {
                incomplete = true;
            }
            message->otherId = otherId;
            message->messageContent = content;
            message->typeId = textOf(item["typeId"]);
            message->messageId = id;
            message->messageTime = created;
            message->messageDate = dayOf(created);
            message->isSeeMessage = false;
            message->isLast = true;
            message->isSelf = false;
            message->userId = MessageService::owner();
            MessageService::judgeMessage(*message);
            sendReceipt(*message);
            if (message->headType == 2) {
                service.createOrUpdateMessage(message, context);
                post(kNoticeChanged,
                     kit::Value(kit::Dictionary{
                         {"receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(message))}}));
                countSchoolNotice(screenOnDisplay(), false);
                continue;
            }
            service.updateLastMessage(message->otherId.value_or(""), context);
            service.createOrUpdateMessage(message, context);
            const auto screen = screenOnDisplay();
            if (auto peer = chatPeerOnDisplay(screen); peer && *peer == message->otherId.value_or("")) {
                post(MessageService::kMessageMainController, messageInfo(message, "0"));
                post(kChatChanged, messageInfo(message, "0"));
            } else {
                post(MessageService::kMessageMainController, messageInfo(message, "1"));
                if (!counted) {
                    // One sound for a pull, however many messages it brought.
                    PellakUitlCommon::playSound2(defaults().boolForKey("playMessageAutio"), true);
                }
            }
            counted = true;
        }
    }
    if (counted) {
        recountUnread();
    }
    if (incomplete) {
        MessageAlert::alert()->setMessage(kPullAlert)->addButton("确定", nullptr)->show();
    }
}

void getUserMessage(const std::string&) {
    PortAPI::getUserMessage(
        sender(), [](const kit::Value& reply) { mergeUserMessages(reply); },
        [](const PortAPI::Failure&) { PortAPI::checkNet(sender()); });
}

} // namespace pellak::MessageIntake
