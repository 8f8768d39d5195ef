#pragma once
// JPushObject: the app's side of the push service (class operations only): registration at
// launch, the device token, relaying remote notifications as custom messages, and the tags and
// alias that let the operator's server address a user, confirmed by binding the alias on the REST
// server. The service's app key is the setting "PushAppKey".

#include "kit/foundation/Value.h"

#include <set>
#include <string>

namespace pellak {

class JPushObject {
public:
    JPushObject() = delete;

    static constexpr const char* kAppKeySetting = "PushAppKey";
    static constexpr const char* kSetJPushTagSuccess = "SetJPushTagSuccess";
    static constexpr const char* kSuccess = "Success";
    static constexpr const char* kFromRemote = "fromRmote";
    static constexpr const char* kBindAliasPath = "rest/user/bindAlias";

    static void initJPush(const kit::Dictionary& launchOptions);
    static void registerDeviceToken(const kit::Data& deviceToken);
    static void handleRemoteNotification(const kit::Dictionary& payload);
    static void setJPushTag();
    // The tags for the stored user: the school id, "school…", "class…", "organization…",
    // "professional…".
    static std::set<std::string> currentTags();
    static void tagsAliasCallback(int resultCode, const std::set<std::string>& tags,
                                  const std::string& alias);
    static void bindAlias(const std::string& userId);
};

} // namespace pellak
