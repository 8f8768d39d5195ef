#include "messages/PushChannel.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/URLError.h"
#include "kit/services/PushService.h"
#include "messages/MessageService.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Message.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

namespace pellak::PushChannel {

namespace {

struct Channel {
    std::shared_ptr<kit::Object> sender;
    bool installed = false;
    kit::RunLoop::ObserverId follower = 0;
    // The user the channel asks for ("" while nobody is signed in).
    std::string user;
    bool asking = false;
    int failures = 0;
    kit::RunLoop::TaskId retry = 0;
    // Bumped whenever what is out is given up: an answer of an older round is dropped.
    std::uint64_t round = 0;
    // The asks that may go now (up to kAsksAtOnce), as of creditAt (kit clock).
    double credit = kAsksAtOnce;
    double creditAt = 0;
    // The ids of the messages handed on for the user, the latest kRememberedMessages, oldest first.
    std::deque<std::string> handedOn;
    std::unordered_set<std::string> handedOnIds;
};

Channel& channel() {
    static Channel instance;
    return instance;
}

std::string cursorKey(const std::string& user) {
    return std::string(kCursorKey) + "." + user;
}

bool signedIn(const std::string& user) {
    return !user.empty() && user != "0";
}

// Reads an answer as the app's other replies are read, then keeps of its pushes only what one
// answer hands on (and one more, which tells that the answer was longer). It runs where the body
// is read: a large answer is parsed and let go of there, off the main loop.
class AnswerSerializer : public kit::net::JSONResponseSerializer {
public:
    kit::Value responseObject(const kit::net::HTTPURLResponse& response, const kit::Data& data,
                              std::optional<kit::Error>& error) const override {
        kit::Value reply = JSONResponseSerializer::responseObject(response, data, error);
        const auto pushes = reply["pushes"].array();
        const auto dictionary = reply.dictionary();
        if (!pushes || !dictionary || pushes->count() <= kMostPerAnswer + 1) {
            return reply;
        }
        kit::Array kept;
        for (std::size_t i = 0; i <= kMostPerAnswer; ++i) {
            kept.add((*pushes)[i]);
        }
        kit::Dictionary shortened = dictionary->mutableCopy();
        shortened.set("pushes", kit::Value(std::move(kept)));
        return kit::Value(std::move(shortened));
    }
    std::string className() const override { return "PushAnswerSerializer"; }
};

std::shared_ptr<kit::Object> makeSender() {
    auto sender = std::make_shared<kit::Object>();
    auto serializer = HTTP::avaliableHttpRequestSerializer(*sender);
    serializer->setTimeoutInterval(kTimeout);
    serializer->setHeldByServer(true);
    // The app's usual reading, with the answer bounded and cut where it is read.
    const auto usual = HTTP::avaliableHttpResponseSerializer(*sender);
    auto answers = kit::create<AnswerSerializer>();
    answers->setMaximumResponseLength(kMostAnswerBytes);
    answers->setReadingOptions(usual->readingOptions());
    answers->setRemovesKeysWithNullValues(usual->removesKeysWithNullValues());
    answers->setAcceptableContentTypes(usual->acceptableContentTypes());
    HTTP::setHttpResponseSerializer(*sender, answers);
    return sender;
}

// The asks earned since the last count, up to kAsksAtOnce.
void earnAsks() {
    auto& state = channel();
    const double now = kit::Clock::current().monotonic();
    state.credit =
        std::min(kAsksAtOnce, state.credit + std::max(0.0, now - state.creditAt) / kLeastBetweenAsks);
    state.creditAt = now;
}

// How long until the next ask may go.
double untilNextAsk() {
    earnAsks();
    const double credit = channel().credit;
    return credit >= 1 ? 0 : (1 - credit) * kLeastBetweenAsks;
}

// Starts the count afresh (a new user, a new assembly).
void forgetAsks() {
    auto& state = channel();
    state.credit = kAsksAtOnce;
    state.creditAt = kit::Clock::current().monotonic();
    state.handedOn.clear();
    state.handedOnIds.clear();
}

// Notes a message as handed on; false when it was already.
bool firstHanding(const std::string& id) {
    auto& state = channel();
    if (id.empty() || id.size() > PortAPI::kMaximumKeptText) {
        return true; // nothing to know it by
    }
    if (!state.handedOnIds.insert(id).second) {
        return false;
    }
    state.handedOn.push_back(id);
    if (state.handedOn.size() > kRememberedMessages) {
        state.handedOnIds.erase(state.handedOn.front());
        state.handedOn.pop_front();
    }
    return true;
}

// Gives up the ask out and the retry waiting.
void stopAsking() {
    auto& state = channel();
    ++state.round;
    state.asking = false;
    if (state.retry) {
        kit::RunLoop::main().cancel(state.retry);
        state.retry = 0;
    }
    if (state.sender) {
        HTTP::cancelAllHttpReqeust(*state.sender);
    }
}

// At the end of each turn: a change of the signed-in user restarts the channel for the new one.
void follow() {
    auto& state = channel();
    const std::string owner = MessageService::owner();
    if (owner == state.user) {
        return;
    }
    stopAsking();
    state.user = owner;
    state.failures = 0;
    forgetAsks();
    if (signedIn(owner)) {
        kit::RunLoop::main().post([] { ask(); });
    }
}

// The next ask after one more failure (or an answer that came back at once with nothing new).
void backOff() {
    auto& state = channel();
    ++state.failures;
    const double delay =
        std::min(kLongestBackOff, kFirstBackOff * std::pow(2.0, std::min(state.failures - 1, 16)));
    state.retry = kit::RunLoop::main().postAfter(delay, [] {
        channel().retry = 0;
        ask();
    });
}

void failed(std::uint64_t round, const PortAPI::Failure& failure) {
    auto& state = channel();
    if (round != state.round) {
        return;
    }
    state.asking = false;
    if (failure.error && failure.error->code() == kit::net::URLError::Cancelled) {
        return;
    }
    backOff();
}

// The message a push names, as the cursor counts messages; nothing when it names none.
std::string messageOf(const kit::Value& push) {
    const kit::Value extras = push["extras"];
    for (const char* key : {"noticeId", "messageId"}) {
        const kit::Value id = extras[key];
        if (id.isText() && !id.text()->empty()) {
            return *id.text();
        }
        if (id.isInteger()) {
            return id.stringValue();
        }
    }
    return {};
}

// How many of an answer's pushes are handed on, and the cursor after them. An answer within the
// bound is taken whole with the server's cursor; a longer one is cut after the last push, among
// the first kMostPerAnswer, that names its message, which becomes the cursor, so that the rest
// come with the next ask. When none of them names one, the first kMostPerAnswer go and the
// cursor stays: nothing is skipped.
std::pair<std::size_t, std::string> cut(const kit::Array& pushes, const std::string& next,
                                        const std::string& after) {
    if (pushes.count() <= kMostPerAnswer) {
        return {pushes.count(), next};
    }
    for (std::size_t count = kMostPerAnswer; count > 0; --count) {
        auto id = messageOf(pushes[count - 1]);
        if (!id.empty() && id.size() <= PortAPI::kMaximumKeptText) {
            return {count, std::move(id)};
        }
    }
    return {kMostPerAnswer, after};
}

} // namespace

kit::Object& requestSender() {
    auto& state = channel();
    if (!state.sender) {
        state.sender = makeSender();
    }
    return *state.sender;
}

void install() {
    uninstall();
    auto& state = channel();
    state.installed = true;
    state.follower = kit::RunLoop::main().addEndOfTurnObserver(follow);
    // The user signed in already (a remembered account) is followed from the first turn.
    kit::RunLoop::main().post(follow);
}

void uninstall() {
    auto& state = channel();
    stopAsking();
    if (state.follower) {
        kit::RunLoop::main().removeEndOfTurnObserver(state.follower);
        state.follower = 0;
    }
    state.installed = false;
    state.user.clear();
    state.failures = 0;
    forgetAsks();
    if (state.sender) {
        // The cancelled ask ends on a later turn, which a process going away may never run: the
        // sender lets go of its queue now, so that the ask and the sender do not hold each other.
        state.sender->attach(HTTP::kHttpOperationQueueKey, kit::Value());
    }
    // What the old assembly sent answers into nothing.
    state.sender = makeSender();
}

void ask() {
    auto& state = channel();
    if (!state.installed || state.asking || !signedIn(state.user) || MessageService::owner() != state.user) {
        return;
    }
    if (state.retry) {
        kit::RunLoop::main().cancel(state.retry);
        state.retry = 0;
    }
    earnAsks();
    state.credit = std::max(0.0, state.credit - 1);
    state.asking = true;
    const std::uint64_t round = ++state.round;
    const std::string user = state.user;
    const std::string key = cursorKey(user);
    const std::string after = kit::UserDefaults::standard().stringForKey(key).value_or("");
    const double askedAt = kit::Clock::current().monotonic();
    PortAPI::pushMessages(
        requestSender(), after, kHold,
        [round, user, key, after, askedAt](const kit::Array& pushes, const std::string& next) {
            auto& state = channel();
            if (round != state.round) {
                return; // given up meanwhile (a sign-out, a new assembly)
            }
            state.asking = false;
            if (MessageService::owner() != user) {
                return; // the user has signed out meanwhile: nothing is delivered
            }
            const auto [count, cursor] = cut(pushes, next, after);
            // The cursor moves before the messages go out, so that none is handed over twice; a
            // quiet answer leaves it (and the settings file) as it was.
            const bool moved = !cursor.empty() && cursor != after;
            if (moved) {
                kit::UserDefaults::standard().setObject(kit::Value(cursor), key);
            }
            bool news = false;
            for (std::size_t i = 0; i < count; ++i) {
                const auto message = pushes[i].dictionary();
                if (message && firstHanding(messageOf(pushes[i]))) {
                    kit::PushService::shared().deliverMessage(*message);
                    news = true;
                }
            }
            if (!news && kit::Clock::current().monotonic() - askedAt < kAtOnce) {
                backOff();
                return;
            }
            state.failures = 0;
            // Paced whatever came: a server with news on every ask is not asked in a tight loop.
            if (const double wait = untilNextAsk(); wait > 0) {
                state.retry = kit::RunLoop::main().postAfter(wait, [] {
                    channel().retry = 0;
                    ask();
                });
            } else {
                kit::RunLoop::main().post([] { ask(); });
            }
        },
        [round](const PortAPI::Failure& failure) { failed(round, failure); });
}

bool isAsking() {
    return channel().asking;
}

int failures() {
    return channel().failures;
}

} // namespace pellak::PushChannel
