/*
 * Sends the screens' GET requests and drops the operation from each answer, so a caller gets just
 * the reply or the error. sessionHeaderFor picks one of two roads. For an address on the route API
 * server with a session stored, the common parameters are added here and the request goes out
 * through HTTP::HTTP with the header; otherwise it goes to an HTTP helper that is given no header.
 * Three of the four wrappers share withoutUserId and differ at most in their sending object.
 */
#include "net/WebTools.h"

#include "net/Object+HTTP.h"
#include "net/Object+HttpWithSession.h"
#include "net/PortPramaTool.h"

#include <array>
#include <memory>
#include <optional>

namespace pellak {

namespace {

// The sending object of one wrapper class.
struct WrapperSender : kit::Object {};

// The index is not checked: it must be kOrganisationWrapper or kWebToolsWrapper, and a further
// wrapper class needs its own entry in the array.
kit::Object& senderOf(int wrapperClass) {
    // Made once and kept for the whole run, past the end of static destruction.
    static const auto* senders = new std::array<std::shared_ptr<WrapperSender>, 2>{
        kit::create<WrapperSender>(), kit::create<WrapperSender>()};
    return *(*senders)[wrapperClass];
}

constexpr int kOrganisationWrapper = 0;
constexpr int kWebToolsWrapper = 1;

HTTP::SuccessBlock forward(WrapperSuccess success) {
    return [success = std::move(success)](const HTTP::OperationPtr&, const kit::Value& reply) {
        if (success) {
            success(reply);
        }
    };
}

HTTP::FailureBlock forward(WrapperFailure failure) {
    return [failure = std::move(failure)](const HTTP::OperationPtr&, const kit::Error& error) {
        if (failure) {
            failure(error);
        }
    };
}

// The session token goes with the request as a header, to the route API server only: the
// server knows the acting user by it.
std::optional<kit::Value> sessionHeaderFor(const std::string& url) {
    const std::string server = HttpWithSession::routeServer();
    const kit::Value cookie = HttpWithSession::cookieSession();
    // An empty server address would be a prefix of any url, so it is ruled out before the
    // comparison. Searching back from position 0 can match at the very start alone.
    if (server.empty() || url.rfind(server, 0) != 0 || !cookie.isDictionary()) {
        return std::nullopt;
    }
    return cookie;
}

void withoutUserId(int wrapperClass, const std::string& url, const kit::Value& params, WrapperSuccess success,
                   WrapperFailure failure) {
    auto header = sessionHeaderFor(url);
    if (!header) {
        HTTP::GETWithoutChangeUserId(senderOf(wrapperClass), url, params, 0, forward(std::move(success)),
                                     forward(std::move(failure)));
        return;
    }
    // The parameters are added to the dictionary itself, so it has to be mutable; an immutable
    // one, or a value that is no dictionary, is sent as the screen built it.
    if (params.dictionary() && params.dictionary()->isMutable()) {
        PortPramaTool::addParamExceptUserIdToDictionary(params);
    }
    HTTP::HTTP(senderOf(wrapperClass), url, params, *header, "GET", 0, forward(std::move(success)),
               forward(std::move(failure)));
}

} // namespace

void OriginizationWebTool::Org_GetRequest(const std::string& url, const kit::Value& params,
                                          WrapperSuccess success, WrapperFailure failure) {
    withoutUserId(kOrganisationWrapper, url, params, std::move(success), std::move(failure));
}

void WebTools::webTools_GetRequest(const std::string& url, const kit::Value& params, WrapperSuccess success,
                                   WrapperFailure failure) {
    withoutUserId(kWebToolsWrapper, url, params, std::move(success), std::move(failure));
}

void WebTools::webTools_UserTempGetRequest(const std::string& url, const kit::Value& params,
                                           WrapperSuccess success, WrapperFailure failure) {
    withoutUserId(kWebToolsWrapper, url, params, std::move(success), std::move(failure));
}

void WebTools::webTools_GetRequestWithDecodeURL(const std::string& url, const kit::Value& params,
                                                WrapperSuccess success, WrapperFailure failure) {
    // The same two roads as withoutUserId, but by GET and addParamToDictionary; a change to how
    // the road is chosen belongs in both functions.
    auto header = sessionHeaderFor(url);
    if (!header) {
        HTTP::GET(senderOf(kWebToolsWrapper), url, params, 0, forward(std::move(success)),
                  forward(std::move(failure)));
        return;
    }
    if (params.dictionary() && params.dictionary()->isMutable()) {
        PortPramaTool::addParamToDictionary(params);
    }
    HTTP::HTTP(senderOf(kWebToolsWrapper), url, params, *header, "GET", 0, forward(std::move(success)),
               forward(std::move(failure)));
}

} // namespace pellak
