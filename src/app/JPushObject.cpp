/*
 * Signs the app up with the push service, relays incoming notifications inside the app and ties
 * the device to the stored user. The tie runs as a chain: setJPushTag sends the tags and the phone
 * number as alias, the service answers in tagsAliasCallback, and a success there leads to
 * bindAlias, which posts the user id to the REST server. What describes the user is read from the
 * user defaults when each step runs, so it has to be stored before setJPushTag is called.
 */
#include "app/JPushObject.h"

#include "CoreLib/String+Formatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/PushService.h"
#include "net/Object+HTTP.h"
#include "util/Common.h"

#include <memory>

namespace pellak {

namespace {

// The class operations' own sender of the alias binding (its queue lives with the process).
kit::Object& aliasSender() {
    static auto sender = std::make_shared<kit::Object>();
    return *sender;
}

// A missing key reads as empty text, so the callers can join the result to a prefix without
// checking it.
std::string storedText(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

} // namespace

void JPushObject::initJPush(const kit::Dictionary& launchOptions) {
    auto& push = kit::PushService::shared();
    push.registerForRemoteNotificationTypes(kit::PushNotificationTypeBadge | kit::PushNotificationTypeSound |
                                            kit::PushNotificationTypeAlert);
    kit::PushService::Start start;
    start.appKey = kit::Settings::shared().text(kAppKeySetting);
    start.production = true;
    start.launchOptions = launchOptions;
    push.setupWithOption(start);
}

void JPushObject::registerDeviceToken(const kit::Data& deviceToken) {
    kit::PushService::shared().registerDeviceToken(deviceToken);
}

void JPushObject::handleRemoteNotification(const kit::Dictionary& payload) {
    // The mark goes on a copy, so the push service below still gets the payload as it came.
    kit::Dictionary relayed = payload.mutableCopy();
    relayed.set(kFromRemote, kit::Value(true));
    kit::NotificationCenter::defaultCenter().post(kit::PushServiceDidReceiveMessageNotification, nullptr,
                                                  kit::Value(relayed));
    kit::PushService::shared().handleRemoteNotification(payload);
}

std::set<std::string> JPushObject::currentTags() {
    auto& defaults = kit::UserDefaults::standard();
    std::set<std::string> tags;
    // With the school id "12" these two lines give "12" and "school12"; with no id stored they
    // give an empty tag and "school".
    tags.insert(storedText("userSchoolId"));
    tags.insert("school" + storedText("userSchoolId"));
    tags.insert("class" + storedText("userClassNumber"));
    const kit::Value organization = defaults.objectForKey("organizationId");
    if (Common::judgeValidString(organization)) {
        tags.insert("organization" + storedText("organizationId"));
    } else {
        tags.insert("organization");
    }
    tags.insert("professional" + storedText("professionalId"));
    return tags;
}

void JPushObject::setJPushTag() {
    kit::PushService::shared().setTagsAndAlias(currentTags(), storedText("tel"),
                                               &JPushObject::tagsAliasCallback);
}

void JPushObject::tagsAliasCallback(int resultCode, const std::set<std::string>&, const std::string&) {
    // A failed attempt leaves the success flag as it was and skips the binding.
    if (resultCode != 0) {
        return;
    }
    kit::UserDefaults::standard().setObject(kit::Value(kSuccess), kSetJPushTagSuccess);
    bindAlias(storedText("userIdNumber"));
}

void JPushObject::bindAlias(const std::string& userId) {
    kit::Dictionary params;
    params.set("userId", kit::Value(userId));
    const std::string url = kit::Settings::shared().text("RestServer") + kBindAliasPath;
    HTTP::POST(
        aliasSender(), url, kit::Value(params), 0,
        [](const HTTP::OperationPtr&, const kit::Value& reply) {
            // A reply of another shape, or with another result, changes nothing here.
            if (reply.isDictionary() && reply["result"].integerValue() == 1) {
                kit::UserDefaults::standard().setObject(kit::Value(kSuccess), kSetJPushTagSuccess);
            }
        },
        nullptr);
}

} // namespace pellak
