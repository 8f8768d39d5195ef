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

// A status field that reads as the integer 0: a number or text of 0, or no value at all (the
// servers leave it out on success). A list or dictionary in its place reads as nothing.
bool readsAsZero(const kit::Value& status);
// Route API and buy envelope: `error` reads as 0.
bool routeSucceeded(const kit::Value& reply);
// REST envelope: `result` 1.
bool restSucceeded(const kit::Value& reply);

// A new mutable dictionary of the pairs whose values are present (none and null are left out).
kit::Dictionary fields(std::vector<std::pair<const char*, kit::Value>> pairs);
// A new mutable dictionary of the pairs in order up to the first one without a value: the pairs
// after it are not sent, as the servers expect of the login and of the market and lost-and-found.
kit::Dictionary leadingPairs(std::vector<std::pair<const char*, kit::Value>> pairs);

// The failure of a reply that is not what the operation expects.
Failure badReply(const std::string& url);
// Calls the block when present.
void fail(const FailedBlock& failed, Failure failure);
// Calls the block with the value on the next turn of the main run loop, for an operation that
// sends nothing (its caller still expects the block after the call returned).
void failSoon(const FailedBlock& failed, kit::Value value);
// What an operation hands on when the server has no address for what was asked.
inline constexpr const char* kNoAddressText = "不支持的操作";
inline void fail(const FailedBlock& failed, kit::Value value) {
    fail(failed, Failure{std::move(value), std::nullopt});
}

// How an operation reads its reply and what it shows.
enum class Envelope { Route, Rest };
enum class OnRefusal { ShowReply, Silent };
enum class OnNetwork { ErrorMessageNotice, CheckNet, Silent };
struct Roads {
    Envelope envelope = Envelope::Rest;
    bool hidesIndicator = false;
    OnRefusal refusal = OnRefusal::ShowReply;
    OnNetwork network = OnNetwork::ErrorMessageNotice;
};

// A REST operation that shows nothing and hands the failed block nothing but the failure.
inline const Roads kSilentRest{Envelope::Rest, false, OnRefusal::Silent, OnNetwork::Silent};

// Takes the payload of a successful reply; false when it is not what the operation expects.
using PayloadBlock = std::function<bool(const kit::Value& reply)>;

// The common shape of an operation: sends, hides the indicator when asked, and on
//  - success: onSuccess (a payload of the wrong shape then counts as a network failure);
//  - refusal: the reply's text shown when asked, failed gets nothing;
//  - network failure: the text the roads name, failed gets the failure (its value nothing).
HTTP::OperationPtr call(kit::Object& sender, Transport transport, const std::string& url,
                        const kit::Value& params, Roads roads, PayloadBlock onSuccess, FailedBlock failed);

// The message helpers, for blocks that no longer hold their sender.
void showMessage(const std::optional<std::string>& text);
void showReply(const kit::Value& replyOrText);
bool checkNet();
void errorMessageNotice();

// Hides the shared progress indicator (AppServices).
void hideIndicator();

// A network failure whose value is the error's description.
Failure described(const Failure& failure);

// Calls a block when present.
template <class Block, class... Args> void run(const Block& block, Args&&... args) {
    if (block) {
        block(std::forward<Args>(args)...);
    }
}

// The stored user default, or none.
kit::Value stored(const char* key);

} // namespace pellak::PortAPI::frame
