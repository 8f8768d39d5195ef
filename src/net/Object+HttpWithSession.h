#pragma once
// The session token layer: requests to the route API and buy servers carry a session token in a
// "token" header field. The token comes from a two-step handshake with the route API server
// ("getcookie": the server tells the client its outside address, the client answers with that
// address's double MD5), is kept under "kCookieSession" as {"token": value} and is sent as the
// complete set of header fields of every token request. A token request whose reply has `error`
// 401 renews the token and is sent once more with the same URL, parameter dictionary, tag and
// blocks; when the resent request is answered 401 again, that reply goes to the success block
// like any other. Calls answered 401 while a renewal is out wait for its token (one handshake for
// all of them), and a call answered 401 after another renewed the token is sent again with that
// token: the token a login went out with stays the stored one.
//
// "kCookieSession" is a secret: it keeps its key but lives in the secure store.
// Senders should be owned by a shared_ptr (screens are): a pending call keeps its sender alive.
// Use on the main thread.

#include "net/Object+HTTP.h"

#include <optional>
#include <string>

namespace pellak::HttpWithSession {

inline constexpr const char* kCookieSession = "kCookieSession";
inline constexpr const char* kTokenField = "token";
// The setting holding the route API server's base address (ending in "index.php?").
inline constexpr const char* kRouteServerSetting = "RouteServer";
inline constexpr const char* kGetCookieRoute = "r=user/identification/getcookie";
inline constexpr const char* kRegistRoute = "r=user/identification/regist";
// How many times one call renews the token and sends itself again.
inline constexpr int kMaximumRenewals = 1;
// The reply `error` that asks for a new token.
inline constexpr long kTokenExpiredError = 401;

// What a token request's failure block receives: the transport's error, or the reply with which
// the server refused the token handshake (a dictionary).
struct Failure {
    std::optional<kit::Error> error;
    kit::Value reply;
};

using SuccessBlock = HTTP::SuccessBlock;
using FailureBlock = std::function<void(const HTTP::OperationPtr&, const Failure&)>;

// Runs the handshake and stores the token; success gets (operation, none).
void getCookieSession(kit::Object& sender, SuccessBlock success, FailureBlock failure);

HTTP::OperationPtr CookiesGET(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                              SuccessBlock success, FailureBlock failure);
// As CookiesGET with POST; the registration route gets no common parameters.
HTTP::OperationPtr CookiesPOST(kit::Object& sender, const std::string& url, const kit::Value& params,
                               long tag, SuccessBlock success, FailureBlock failure);

// The stored {"token": value} record, or none.
kit::Value cookieSession();
// The route API server's base address from the settings.
std::string routeServer();

} // namespace pellak::HttpWithSession
