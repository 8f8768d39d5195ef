#pragma once
// kit::PushService: the remote-notification service the app registers with. There is no push
// server on this platform, so the service records what the app asks of it (registration, start,
// device token, badge, the payloads handed to it) and answers tag and alias requests: by default
// with the result code 0 (accepted) on the next run-loop turn, or, with autoAnswer off, when a
// test calls answerTagsAndAlias. Everything runs on the main thread.

#include "kit/foundation/Value.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kit {

// Posted on the default notification centre for a custom message of the service (a message the
// app shows itself rather than the system's banner); its user info is the message.
inline constexpr const char* PushServiceDidReceiveMessageNotification =
    "PushServiceDidReceiveMessageNotification";

// Notification kinds asked for at registration.
enum PushNotificationTypes : unsigned {
    PushNotificationTypeBadge = 1u << 0,
    PushNotificationTypeSound = 1u << 1,
    PushNotificationTypeAlert = 1u << 2,
};

class PushService {
public:
    using TagsAliasCallback =
        std::function<void(int resultCode, const std::set<std::string>& tags, const std::string& alias)>;

    struct Start {
        std::string appKey;
        std::string channel;
        bool production = false;
        std::string advertisingIdentifier;
        Dictionary launchOptions;
    };
    struct TagsAndAlias {
        std::set<std::string> tags;
        std::string alias;
    };

    static PushService& shared();
    // Forgets everything asked and answers automatically again (tests).
    static void reset();

    void registerForRemoteNotificationTypes(unsigned types) { registeredTypes_ = types; }
    void setupWithOption(const Start& start) { starts_.push_back(start); }
    void registerDeviceToken(const Data& token) { deviceToken_ = token; }
    void handleRemoteNotification(const Dictionary& payload) { handled_.push_back(payload); }
    // A custom message reaching the device: posted at once as
    // PushServiceDidReceiveMessageNotification with the message as user info.
    void deliverMessage(const Dictionary& message);
    void setBadge(long badge) { badge_ = badge; }
    void setTagsAndAlias(const std::set<std::string>& tags, const std::string& alias,
                         TagsAliasCallback callback);

    // Answers the oldest unanswered tags and alias request; false when none waits.
    bool answerTagsAndAlias(int resultCode);
    bool autoAnswer = true;

    std::optional<unsigned> registeredTypes() const { return registeredTypes_; }
    const std::vector<Start>& starts() const { return starts_; }
    const std::optional<Data>& deviceToken() const { return deviceToken_; }
    const std::vector<Dictionary>& handledNotifications() const { return handled_; }
    std::optional<long> badge() const { return badge_; }
    const std::vector<TagsAndAlias>& tagsAndAliasRequests() const { return requests_; }

    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

private:
    PushService() = default;
    struct Pending {
        TagsAndAlias request;
        TagsAliasCallback callback;
    };
    std::optional<unsigned> registeredTypes_;
    std::vector<Start> starts_;
    std::optional<Data> deviceToken_;
    std::vector<Dictionary> handled_;
    std::optional<long> badge_;
    std::vector<TagsAndAlias> requests_;
    std::vector<Pending> pending_;
    unsigned long generation_ = 0;
};

} // namespace kit
