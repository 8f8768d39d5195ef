/*
 * Records what the app asks of the push service and answers tag and alias requests in the order
 * they came. Each request is kept twice: in requests_ as a lasting record, and in pending_ with
 * its callback until answerTagsAndAlias takes it out.
 */
#include "kit/services/PushService.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"

namespace kit {

PushService& PushService::shared() {
    static PushService instance;
    return instance;
}

void PushService::reset() {
    auto& self = shared();
    // A reply still queued for the old requests is dropped by the generation check.
    ++self.generation_;
    self.registeredTypes_.reset();
    self.starts_.clear();
    self.deviceToken_.reset();
    self.handled_.clear();
    self.badge_.reset();
    self.requests_.clear();
    // Callbacks still waiting are dropped without being called.
    self.pending_.clear();
    self.autoAnswer = true;
}

void PushService::setTagsAndAlias(const std::set<std::string>& tags, const std::string& alias,
                                  TagsAliasCallback callback) {
    TagsAndAlias request{tags, alias};
    requests_.push_back(request);
    pending_.push_back({request, std::move(callback)});
    if (autoAnswer) {
        const auto generation = generation_;
        dispatch::main([generation] {
            auto& self = shared();
            // Without this check, a reply queued before a reset would answer a request made after
            // it.
            if (self.generation_ == generation) {
                self.answerTagsAndAlias(0);
            }
        });
    }
}

bool PushService::answerTagsAndAlias(int resultCode) {
    if (pending_.empty()) {
        return false;
    }
    // Taken out of the queue before the callback runs, so the callback may make a new request or
    // reset the service.
    Pending next = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (next.callback) {
        next.callback(resultCode, next.request.tags, next.request.alias);
    }
    return true;
}

void PushService::deliverMessage(const Dictionary& message) {
    NotificationCenter::defaultCenter().post(PushServiceDidReceiveMessageNotification, nullptr,
                                             Value(message));
}

} // namespace kit
