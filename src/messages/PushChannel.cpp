#include "messages/PushChannel.h"

#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/PushService.h"
#include "messages/MessageService.h"
#include "net/PortAPI+Message.h"

#include <memory>

namespace pellak::PushChannel {

namespace {

struct Channel {
    std::shared_ptr<kit::Timer> timer;
    std::shared_ptr<kit::Object> sender = std::make_shared<kit::Object>();
    bool inFlight = false;
};

Channel& channel() {
    static Channel instance;
    return instance;
}

std::string cursorKey(const std::string& user) {
    return std::string(kCursorKey) + "." + user;
}

} // namespace

kit::Object& requestSender() {
    return *channel().sender;
}

void install() {
    // A new assembly (a new run loop) starts the channel afresh.
    uninstall();
    channel().timer = kit::Timer::scheduledTimer(kInterval, true, [] { poll(); });
}

void uninstall() {
    auto& state = channel();
    if (state.timer) {
        state.timer->invalidate();
        state.timer.reset();
    }
    state.inFlight = false;
    state.sender = std::make_shared<kit::Object>();
}

void poll() {
    auto& state = channel();
    const std::string user = MessageService::owner();
    if (state.inFlight || user.empty() || user == "0") {
        return;
    }
    state.inFlight = true;
    const std::string key = cursorKey(user);
    const std::string after = kit::UserDefaults::standard().stringForKey(key).value_or("");
    std::weak_ptr<kit::Object> round = state.sender;
    PortAPI::pushMessages(
        *state.sender, after,
        [user, key, round](const kit::Array& pushes, const std::string& next) {
            if (round.lock() != channel().sender) {
                return; // an answer to a channel that was started again since
            }
            channel().inFlight = false;
            // An answer for a user who has signed out meanwhile is not delivered.
            if (MessageService::owner() != user) {
                return;
            }
            if (!next.empty()) {
                kit::UserDefaults::standard().setObject(kit::Value(next), key);
            }
            for (const kit::Value& push : pushes) {
                if (const auto message = push.dictionary()) {
                    kit::PushService::shared().deliverMessage(*message);
                }
            }
        },
        [round](const PortAPI::Failure&) {
            if (round.lock() == channel().sender) {
                channel().inFlight = false;
            }
        });
}

} // namespace pellak::PushChannel
