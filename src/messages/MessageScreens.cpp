/*
 * Connects the message screens and store to the rest of the app. One call registers the four
 * screens by class name, then fills the shell, home and base hook objects with lambdas and
 * installs the push channel. The lambdas hold no state: they go to MessageIntake or to the shared
 * MessageService, and fetch the store context when they are called. The MessageServices functions
 * use the same service for callers outside the screens.
 */
#include "messages/MessageScreens.h"

#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "app/AppMainController.h"
#include "app/ShellHooks.h"
#include "base/BSViewController.h"
#include "kit/ui/ScreenRegistry.h"
#include "messages/CommentController.h"
#include "messages/MessageIntake.h"
#include "messages/MessageMainController.h"
#include "messages/MessageService.h"
#include "messages/PushChannel.h"
#include "messages/SystemNotifyController.h"
#include "messages/ZBChatViewController.h"
#include "store/ObjectStore.h"

namespace pellak {

namespace {

// Looks the instance up again on each call. The reference is good only while the shared holder
// keeps that instance, so use it within the expression and don't store it.
MessageService& service() {
    return *MessageService::sharedInstance();
}

} // namespace

void registerMessageScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<MessageMainController>("MessageMainController");
    registry.registerClass<ZBChatViewController>("ZBChatViewController");
    registry.registerClass<CommentController>("CommentController");
    registry.registerClass<SystemNotifyController>("SystemNotifyController");

    auto& shell = shellHooks();
    shell.countUnseenMyMessages = [] { return MessageIntake::unseenMine(); };
    shell.countUnseenSchoolMessages = [] { return MessageIntake::unseenSchool(); };
    shell.getUserMessage = [](const std::string& userId) { MessageIntake::getUserMessage(userId); };
    shell.networkDidReceiveMessage = [](const kit::Notification& note) {
        MessageIntake::networkDidReceiveMessage(note);
    };

    auto& home = homeHooks();
    // The query is limited to one row and answers only for the signed-in user, so another userId
    // gives null here.
    home.selectLastNotification = [](const std::string& userId) -> std::shared_ptr<MessageObject> {
        auto list = service().selectLastNotificationByUserId(userId, ObjectStore::context());
        return list.empty() ? nullptr : list.front();
    };
    home.selectMessage = [](const std::string& messageId) {
        return service().selectMessage(messageId, ObjectStore::context());
    };
    // Marks the notice seen; the home screen lowers the count by the one it read itself, so a
    // recount here would lower it twice.
    home.updateSchoolMessages = [](std::int64_t headType, const std::string& messageId) {
        service().updateSchoolMessages(headType, messageId, ObjectStore::context());
    };

    auto& base = baseHooks();
    // The chat reads its conversation from the store and marks it seen once shown.
    base.prepareChat = [](const std::string&, const std::shared_ptr<kit::ViewController>&) {
        return std::vector<std::string>();
    };
    // The rows are marked before the recount, so that the new count no longer includes them.
    base.markMessagesSeen = [](const std::vector<std::string>& ids) {
        service().updateNotSeeMessage(ids, ObjectStore::context());
        MessageIntake::recountUnread();
    };

    PushChannel::install();
}

namespace MessageServices {

// A greeting whose id is stored already, or one that comes while nobody is signed in, leaves the
// store as it was.
void storeGreeting(const kit::Dictionary& message) {
    auto greeting = MessageObject::fromDictionary(kit::Value(message));
    if (!greeting) {
        return;
    }
    service().createOrUpdateMessage(greeting, ObjectStore::context());
}

int schoolNoticeState(const std::string& messageId) {
    auto stored = service().selectMessage(messageId, ObjectStore::context());
    // Only head type 2 counts as a school notice; the id of a stored chat message also gives -1.
    if (!stored || stored->headType != 2) {
        return -1;
    }
    return stored->isSeeMessage ? 0 : 1;
}

void markSchoolNoticeSeen(const std::string& messageId) {
    service().updateSchoolMessages(2, messageId, ObjectStore::context());
}

// Gives an empty list when userId is not the signed-in user.
std::vector<std::string> unseenSchoolNoticeIds(const std::string& userId) {
    return service().selectNotSendMessage(userId, 2, ObjectStore::context());
}

} // namespace MessageServices

} // namespace pellak
