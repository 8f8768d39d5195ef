#include "net/Object+HttpWithSession.h"

#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "net/PortPramaTool.h"
#include "util/Common.h"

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
                                FailureBlock failure) {
    auto dictionary = params.dictionary();
    const bool registration = method == "POST" && url == routeServer() + kRegistRoute;
    if (dictionary && dictionary->isMutable() && !registration) {
        PortPramaTool::addParamToDictionary(params);
    }
    const kit::Value stored = cookieSession();
    const kit::Value cookie = stored.isDictionary() ? stored : kit::Value();

    Sender holder(sender);
    auto onSuccess = [holder, url, params, tag, method, renewalsLeft, success,
                      failure](const HTTP::OperationPtr& operation, const kit::Value& reply) {
        if (renewalsLeft > 0 && reply["error"].integerValue() == kTokenExpiredError) {
            getCookieSession(
                holder.get(),
                [holder, url, params, tag, method, renewalsLeft, success, failure](const HTTP::OperationPtr&,
                                                                                   const kit::Value&) {
                    tokenRequest(holder.get(), url, params, tag, method, renewalsLeft - 1, success, failure);
                },
                failure);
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
