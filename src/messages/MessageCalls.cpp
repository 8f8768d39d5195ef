#include "messages/MessageCalls.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/ToastCenter.h"
#include "messages/MessageService.h"
#include "net/PortAPI+Message.h"
#include "store/ObjectStore.h"

namespace pellak::MessageCalls {

namespace {

void hideIndicator() {
    if (auto& hide = PortAPI::appServices().hideProgressIndicator) {
        hide();
    }
}

void storeUnsent(const std::shared_ptr<MessageObject>& shown) {
    if (!shown) {
        return;
    }
    shown->isSendSuccess = false;
    MessageService::sharedInstance()->createOrUpdateMessage(shown, ObjectStore::context());
    kit::NotificationCenter::defaultCenter().post(
        MessageService::kMessageMainController, nullptr,
        kit::Value(
            kit::Dictionary{{"receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(shown))},
                            {"updateIcon", kit::Value("0")}}));
}

std::string shownText(const kit::Value& text) {
    return Formatter::isNullOrEmpty(text) ? std::string(kServerError) : text.stringValue();
}

} // namespace

void sendUserMessage(kit::Object& sender, const std::shared_ptr<MessageShow>& news,
                     const std::string& content, const std::shared_ptr<MessageObject>& shown,
                     std::function<void()> success, std::function<void()> failed) {
    if (!news) {
        return;
    }
    const std::string peer = news->otherId.value_or("");
    MessageService::sharedInstance()->updateLastMessage(peer, ObjectStore::context());
    PortAPI::sendUserMessage(
        sender, peer, content,
        [news, content, success](const kit::Value& reply) {
            hideIndicator();
            kit::Dictionary echo;
            auto put = [&echo](const char* key, const kit::Value& value) {
                if (!value.isNil()) {
                    echo.set(key, value);
                }
            };
            put("fromUserHeadPic", kit::Value(news->imageURL));
            put("fromUserName", kit::Value(news->userName));
            put("content", kit::Value(content));
            put("fromUserId", kit::Value(MessageService::owner()));
            put("otherId", kit::Value(news->otherId));
            put("messageId", reply["id"].isNil() ? kit::Value() : kit::Value(reply["id"].stringValue()));
            put("createTime", reply["createTime"]);
            MessageService::sharedInstance()->sendMessage(echo, ObjectStore::context());
            if (success) {
                success();
            }
        },
        [shown, failed](const PortAPI::Failure& failure) {
            hideIndicator();
            storeUnsent(shown);
            if (!failure.isNetworkFailure()) {
                kit::ToastCenter::defaultCenter().addToast(shownText(failure.value["msg"]));
            }
            if (failed) {
                failed();
            }
        });
}

void sendReUserMessage(kit::Object& sender, const std::shared_ptr<MessageObject>& message,
                       std::function<void(const std::string& newId)> success,
                       std::function<void(const std::string& message)> failed) {
    if (!message) {
        return;
    }
    PortAPI::sendUserMessage(
        sender, message->otherId.value_or(""), message->messageContent.value_or(""),
        [message, success](const kit::Value& reply) {
            message->isSendSuccess = true;
            message->messageTime = reply["createTime"].stringValue();
            message->messageDate = kit::text::substr16(message->messageTime.value_or(""), 0, 10);
            if (success) {
                success(reply["id"].stringValue());
            }
        },
        [failed](const PortAPI::Failure& failure) {
            if (!failed) {
                return;
            }
            failed(failure.isNetworkFailure() ? failure.text() : shownText(failure.value["msg"]));
        });
}

} // namespace pellak::MessageCalls
