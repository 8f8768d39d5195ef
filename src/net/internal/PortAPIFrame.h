#pragma once
// What the API operations share: sending by one of the transports, and the envelope tests.

#include "net/Object+PortAPI.h"

#include <string>
#include <utility>
#include <vector>

namespace pellak::PortAPI::frame {

enum class Transport { GET, POST, CookiesGET, CookiesPOST };

// Receives a reply that is a dictionary.
using ReplyBlock = std::function<void(const kit::Value& reply)>;

// Sends the fields by the transport. A reply that is a dictionary goes to onReply; every other
// road (transport error, refused token handshake, a reply that is not a dictionary) to onFailure
// as a network failure.
HTTP::OperationPtr send(kit::Object& sender, Transport transport, const std::string& url,
                        const kit::Value& params, ReplyBlock onReply, FailedBlock onFailure);

// Route API and buy envelope: `error` present and 0.
bool routeSucceeded(const kit::Value& reply);
// REST envelope: `result` 1.
bool restSucceeded(const kit::Value& reply);

// A new mutable dictionary of the pairs whose values are present (none and null are left out).
kit::Dictionary fields(std::vector<std::pair<const char*, kit::Value>> pairs);

// The failure of a reply that is not what the operation expects.
Failure badReply(const std::string& url);
// Calls the block when present.
void fail(const FailedBlock& failed, Failure failure);
inline void fail(const FailedBlock& failed, kit::Value value) {
    fail(failed, Failure{std::move(value), std::nullopt});
}

// The stored user default, or none.
kit::Value stored(const char* key);

} // namespace pellak::PortAPI::frame
