#include "net/Object+HttpWithSession.h"

#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "net/PortPramaTool.h"
#include "util/Common.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pellak::HttpWithSession {

namespace {

// The sender as the blocks of a pending call hold it: strongly when a shared_ptr owns it.
struct Sender {
    std::shared_ptr<kit::Object> owner;
    kit::Object* object = nullptr;

    explicit Sender(kit::Object& sender) : owner(sender.weak_from_this().lock()), object(&sender) {}
    kit::Object& get() const { return owner ? *owner : *object; }
};

bool refused(const kit::Value& reply) {
    return reply["error"].integerValue() != 0;
}

void refuse(const FailureBlock& failure, const HTTP::OperationPtr& operation, const kit::Value& reply) {
    if (failure) {
        failure(operation, Failure{std::nullopt, reply});
    }
}

HTTP::FailureBlock forwardError(FailureBlock failure) {
    return [failure = std::move(failure)](const HTTP::OperationPtr& operation, const kit::Error& error) {
        if (failure) {
            failure(operation, Failure{error, kit::Value()});
        }
    };
}

HTTP::OperationPtr tokenRequest(kit::Object& sender, const std::string& url, const kit::Value& params,
                                long tag, const std::string& method, int renewalsLeft, SuccessBlock success,
                                FailureBlock failure);

// The token a stored session record names ("" for none).
std::string tokenOf(const kit::Value& session) {
    return session.isDictionary() ? session[kTokenField].stringValue() : std::string();
}

// A renewal out: the calls answered 401 meanwhile wait for its token instead of each starting a
// handshake of its own. Several handshakes at once (every call of a launch answered 401 together)
// hand out as many tokens, and the one stored last need not be the one a login went out with: the
// session the server signed in would be lost. The renewal's blocks own it; when they are dropped
// unanswered, the next 401 starts afresh.
struct Renewal {
    // Called with whether the token was renewed.
    std::vector<std::function<void(bool)>> waiters;
    void finish(bool renewed) {
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto& waiter : waiting) {
            waiter(renewed);
        }
    }
};

std::weak_ptr<Renewal>& renewalOut() {
    static std::weak_ptr<Renewal> out;
    return out;
}

// Renews the token, or joins the renewal out; `then` gets whether the token was renewed. A caller
// whose shared renewal failed renews on its own, so that it hears its own failure.
void renewToken(Sender holder, std::function<void(bool)> then, FailureBlock failure) {
    if (auto out = renewalOut().lock()) {
        out->waiters.push_back([holder, then, failure](bool renewed) {
            if (renewed) {
                then(true);
            } else {
                renewToken(holder, then, failure);
            }
        });
        return;
    }
    auto renewal = std::make_shared<Renewal>();
    renewalOut() = renewal;
    getCookieSession(
        holder.get(),
        [renewal, then](const HTTP::OperationPtr&, const kit::Value&) {
            renewalOut().reset();
            then(true);
            renewal->finish(true);
        },
        [renewal, failure](const HTTP::OperationPtr& operation, const Failure& refused) {
            renewalOut().reset();
            if (failure) {
                failure(operation, refused);
            }
            renewal->finish(false);
        });
}

HTTP::OperationPtr tokenRequest(kit::Object& sender, const std::string& url, const kit::Value& params,
                                long tag, const std::string& method, int renewalsLeft, SuccessBlock success,
                                FailureBlock failure) {
    auto dictionary = params.dictionary();
    const bool registration = method == "POST" && url == routeServer() + kRegistRoute;
    if (dictionary && dictionary->isMutable() && !registration) {
        PortPramaTool::addParamToDictionary(params);
    }
    const kit::Value stored = cookieSession();
    const kit::Value cookie = stored.isDictionary() ? stored : kit::Value();

    Sender holder(sender);
    auto onSuccess = [holder, url, params, tag, method, renewalsLeft, success, failure,
                      sentToken = tokenOf(cookie)](const HTTP::OperationPtr& operation,
                                                   const kit::Value& reply) {
        if (renewalsLeft > 0 && reply["error"].integerValue() == kTokenExpiredError) {
            auto resend = [holder, url, params, tag, method, renewalsLeft, success, failure](bool) {
                tokenRequest(holder.get(), url, params, tag, method, renewalsLeft - 1, success, failure);
            };
            // Renewed meanwhile by another call: sent again with that token, not renewed once more.
            if (tokenOf(cookieSession()) != sentToken) {
                resend(true);
                return;
            }
            renewToken(holder, resend, failure);
            return;
        }
        if (success) {
            success(operation, reply);
        }
    };
    return HTTP::HTTP(sender, url, params, cookie, method, tag, std::move(onSuccess), forwardError(failure));
}

} // namespace

kit::Value cookieSession() {
    return kit::SecureStore::standard().objectForKey(kCookieSession);
}

std::string routeServer() {
    return kit::Settings::shared().text(kRouteServerSetting);
}

void getCookieSession(kit::Object& sender, SuccessBlock success, FailureBlock failure) {
    const std::string url = routeServer() + kGetCookieRoute;
    Sender holder(sender);
    HTTP::GET(
        sender, url, kit::Value(), 0,
        [holder, url, success, failure](const HTTP::OperationPtr& operation, const kit::Value& reply) {
            const kit::Value ip = reply["data"]["ip"];
            if (refused(reply) || !(ip.isText() || ip.isNumber())) {
                refuse(failure, operation, reply);
                return;
            }
            const kit::Value answer =
                kit::Value(kit::Dictionary{{"un", Common::encodeOutSideIP(ip.stringValue())}}.copy());
            HTTP::GET(
                holder.get(), url, answer, 0,
                [success, failure](const HTTP::OperationPtr& second, const kit::Value& secondReply) {
                    const auto data = secondReply["data"].dictionary();
                    if (refused(secondReply) || !data || data->empty() || data->values().front().isNil()) {
                        refuse(failure, second, secondReply);
                        return;
                    }
                    kit::SecureStore::standard().setObject(
                        kit::Value(kit::Dictionary{{kTokenField, data->values().front()}}), kCookieSession);
                    kit::SecureStore::standard().synchronize();
                    if (success) {
                        success(second, kit::Value());
                    }
                },
                forwardError(failure));
        },
        forwardError(failure));
}

HTTP::OperationPtr CookiesGET(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                              SuccessBlock success, FailureBlock failure) {
    return tokenRequest(sender, url, params, tag, "GET", kMaximumRenewals, std::move(success),
                        std::move(failure));
}

HTTP::OperationPtr CookiesPOST(kit::Object& sender, const std::string& url, const kit::Value& params,
                               long tag, SuccessBlock success, FailureBlock failure) {
    return tokenRequest(sender, url, params, tag, "POST", kMaximumRenewals, std::move(success),
                        std::move(failure));
}

} // namespace pellak::HttpWithSession
