/*
 * Carries a server call from its parameters to the caller's blocks. frame::send picks the HTTP
 * function and turns transport errors and replies that are not dictionaries into a Failure.
 * frame::call builds on it with the envelope check, the progress indicator and the toasts, while
 * login sits directly on send because it hands on the server's own message and shows nothing.
 * Route servers signal success by an "error" that reads as zero, REST servers by a "result" of 1.
 * The AppServices object is shared state, read at the moment a call ends.
 */
#include "net/Object+PortAPI.h"

#include "CoreLib/String+Formatter.h"
#include "CoreLib/String+XTDigest.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/URLError.h"
#include "kit/ui/ToastCenter.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "net/Object+HttpWithSession.h"
#include "net/internal/PortAPIFrame.h"
#include "store/ConfigureServiceTool.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "util/Common.h"

namespace pellak::PortAPI {

// keepable judges by one constant and the user defaults by another; changing either alone stops
// the build here instead of letting the two bounds drift apart.
static_assert(kMaximumKeptText == kit::ValueStore::kMaximumText,
              "the user defaults keep texts of this bound");

namespace {

constexpr const char* kLoginRoute = "r=user/identification/login";

// The reply's "msg", else its "message", when either holds visible text.
std::optional<std::string> replyText(const kit::Value& reply) {
    // The order decides: "msg" wins when both hold text, and an empty "msg" does not end the
    // search, so {"msg": "", "message": "Wrong code"} gives "Wrong code".
    for (const char* key : {"msg", "message"}) {
        const kit::Value text = reply[key];
        if (!Formatter::isNullOrEmpty(text)) {
            return text.stringValue();
        }
    }
    return std::nullopt;
}

} // namespace

// Falls from the most specific text to the most general. A dictionary without a usable text does
// not end the search: {"result": 0} with no error set comes out as kServerErrorText.
std::string Failure::text() const {
    if (value.isText() && !Formatter::isNullOrEmpty(value)) {
        return *value.text();
    }
    if (value.isDictionary()) {
        if (auto text = replyText(value)) {
            return *text;
        }
    }
    if (error) {
        return error->localizedDescription();
    }
    return kServerErrorText;
}

std::string serverURL(const char* setting, std::string_view route) {
    return kit::Settings::shared().text(setting) + std::string(route);
}

void scussesShowMessage(kit::Object&, const std::optional<std::string>& text) {
    frame::showMessage(text);
}

void errorShowMessage(kit::Object&, const kit::Value& replyOrText) {
    frame::showReply(replyOrText);
}

bool checkNet(kit::Object&) {
    return frame::checkNet();
}

void errorMessageNotice(kit::Object&) {
    frame::errorMessageNotice();
}

// The bound is inclusive and counts bytes for a text: 2048 pass, 2049 do not. Containers are
// measured by the length of their description.
bool keepable(const kit::Value& value) {
    switch (value.kind()) {
    case kit::Value::Kind::None:
    case kit::Value::Kind::Null:
    case kit::Value::Kind::Bool:
    case kit::Value::Kind::Integer:
    case kit::Value::Kind::Real:
        return true;
    case kit::Value::Kind::Text:
        return value.text()->size() <= kMaximumKeptText;
    case kit::Value::Kind::Array:
        // The count is tested first, so an array with more elements than the bound is turned down
        // without building its description.
        return value.count() <= kMaximumKeptText && value.description().size() <= kMaximumKeptText;
    case kit::Value::Kind::Dictionary:
        return value.count() <= kMaximumKeptText && value.description().size() <= kMaximumKeptText;
    default:
        return value.description().size() <= kMaximumKeptText;
    }
}

// One instance, created on the first call and returned by reference, so a function assigned
// through it is seen by every later caller.
AppServices& appServices() {
    static AppServices services;
    return services;
}

void dealLoginAndResisterResult(kit::Object&, const kit::Value& reply,
                                const std::optional<std::string>& password) {
    LoginSession::dealLoginAndResisterResult(reply, password);
}

// Goes through send and not call, so a refusal reaches failed with the server's "message". Both
// checks on the reply come before the first write, which is why a refused or incomplete login
// leaves the stored session alone.
HTTP::OperationPtr login(kit::Object& sender, const std::optional<std::string>& account,
                         const std::optional<std::string>& password, DoneBlock success, FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, kLoginRoute);
    // The list stops at the first missing value: an account without a password sends "account"
    // alone, and a missing account sends none of the four.
    kit::Dictionary params = frame::leadingPairs({
        {"account", kit::Value(account)},
        {"password", password ? kit::Value(XTDigest::md5Digest(*password)) : kit::Value()},
        {"client", kit::Value("ios:" + Common::getDeviceMode() + "-" + Common::getDeviceSysVersion())},
        {"version", frame::stored("appVersion")},
    });
    // Set after the list is built, so it is sent even when a missing value cut the list short.
    const kit::Value lastUpdate = GetConfigureInfoTool::getConfigureByType(5);
    if (Common::judgeValidString(lastUpdate)) {
        params.set("lastUpdate", lastUpdate);
    }
    return frame::send(
        sender, frame::Transport::CookiesPOST, url, kit::Value(params),
        [url, password, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, reply["message"]);
                return;
            }
            const kit::Value data = reply["data"];
            // A success without an account record would leave nobody signed in while the app
            // believes otherwise: nothing of it is written.
            if (!LoginSession::isAccountRecord(data)) {
                frame::fail(failed, frame::badReply(url));
                return;
            }
            {
                // One write of each file for the whole session, once it is all there.
                const LoginSession::WriteBatch writes;
                // The inner braces end the batch before success runs, so the caller's block does
                // not execute while the session is still being written.
                LoginSession::storeAdminKeys(data);
                if (Common::judgeValidString(data["schoolOpen"])) {
                    CourceDataService::createOrUpdateCourceTime(data["schoolOpen"].stringValue(),
                                                                ObjectStore::context());
                }
                LoginSession::storeAccountRecord(data, password);
            }
            if (success) {
                success();
            }
        },
        failed);
}

namespace frame {

// Lets onReply see dictionaries only, so the readers behind it can look up keys without testing
// the kind. Every other outcome arrives at onFailure with its error set.
HTTP::OperationPtr send(kit::Object& sender, Transport transport, const std::string& url,
                        const kit::Value& params, ReplyBlock onReply, FailedBlock onFailure) {
    auto onSuccess = [url, onReply, onFailure](const HTTP::OperationPtr&, const kit::Value& reply) {
        if (!reply.isDictionary()) {
            fail(onFailure, badReply(url));
            return;
        }
        onReply(reply);
    };
    switch (transport) {
    case Transport::GET:
    case Transport::POST: {
        // The plain and the cookie transports report errors in different types, hence one handler
        // for each pair, both reduced to Failure.
        auto onError = [onFailure](const HTTP::OperationPtr&, const kit::Error& error) {
            fail(onFailure, Failure{kit::Value(), error});
        };
        return transport == Transport::GET ? HTTP::GET(sender, url, params, 0, onSuccess, onError)
                                           : HTTP::POST(sender, url, params, 0, onSuccess, onError);
    }
    case Transport::CookiesGET:
    case Transport::CookiesPOST: {
        auto onError = [url, onFailure](const HTTP::OperationPtr&, const HttpWithSession::Failure& failure) {
            // A refused handshake hands on its reply; it is still no answer to this request.
            fail(onFailure, Failure{failure.reply, failure.error ? *failure.error : badReply(url).error});
        };
        return transport == Transport::CookiesGET
                   ? HttpWithSession::CookiesGET(sender, url, params, 0, onSuccess, onError)
                   : HttpWithSession::CookiesPOST(sender, url, params, 0, onSuccess, onError);
    }
    }
    return nullptr;
}

// A missing "error" counts as success, as do 0 and "0". A dictionary or an array does not,
// whatever its integer reading.
bool readsAsZero(const kit::Value& status) {
    return status.isNil() || ((status.isNumber() || status.isText()) && status.integerValue() == 0);
}

bool routeSucceeded(const kit::Value& reply) {
    return readsAsZero(reply["error"]);
}

// Compared with 1 and not merely with zero, so a result of 2 or -1 is a refusal.
bool restSucceeded(const kit::Value& reply) {
    return reply["result"].integerValue() == 1;
}

// Leaves out missing values and keeps what follows them: a=1, b missing, c=3 gives a and c.
kit::Dictionary fields(std::vector<std::pair<const char*, kit::Value>> pairs) {
    kit::Dictionary dictionary;
    for (auto& [key, value] : pairs) {
        if (!value.isNil()) {
            dictionary.set(key, std::move(value));
        }
    }
    return dictionary;
}

// Stops at the first missing value, so the order of the pairs matters: a=1, b missing, c=3 gives a
// alone, where fields would keep c too.
kit::Dictionary leadingPairs(std::vector<std::pair<const char*, kit::Value>> pairs) {
    kit::Dictionary dictionary;
    for (auto& [key, value] : pairs) {
        if (value.isNil()) {
            break;
        }
        dictionary.set(key, std::move(value));
    }
    return dictionary;
}

Failure badReply(const std::string& url) {
    return Failure{kit::Value(), kit::net::makeURLError(kit::net::URLError::CannotParseResponse, url)};
}

// Puts the error's description into the value for callers that read only the value. The error
// stays set, so the failure still counts as a network failure.
Failure described(const Failure& failure) {
    return Failure{failure.error ? kit::Value(failure.error->localizedDescription()) : failure.value,
                   failure.error};
}

void fail(const FailedBlock& failed, Failure failure) {
    if (failed) {
        failed(failure);
    }
}

// The lambda holds copies of the block and the value, since it may run after the caller's own
// variables are gone.
void failSoon(const FailedBlock& failed, kit::Value value) {
    kit::dispatch::main([failed, value] { fail(failed, value); });
}

void showMessage(const std::optional<std::string>& text) {
    kit::ToastCenter::defaultCenter().addToast(text);
}

// Anything that is neither a text nor a dictionary, such as a number or a missing "message", shows
// kServerErrorText.
void showReply(const kit::Value& replyOrText) {
    std::optional<std::string> text;
    if (replyOrText.isText()) {
        if (!Formatter::isNullOrEmpty(replyOrText)) {
            text = *replyOrText.text();
        }
    } else if (replyOrText.isDictionary()) {
        text = replyText(replyOrText);
    }
    showMessage(text.value_or(kServerErrorText));
}

bool checkNet() {
    if (NetworkObject::isReachable()) {
        return true;
    }
    showMessage(std::string(kNoNetworkText));
    return false;
}

// checkNet has already shown its text when it answers false, so one failure gives one toast, never
// both.
void errorMessageNotice() {
    if (checkNet()) {
        showMessage(std::string(kServerErrorText));
    }
}

void hideIndicator() {
    // Calling an empty std::function throws, so it is tested first.
    if (appServices().hideProgressIndicator) {
        appServices().hideProgressIndicator();
    }
}

// onSuccess answers whether the payload was usable. False sends the reply down the network failure
// road, which runs failed, so onSuccess must not have run the caller's success block before
// returning false.
HTTP::OperationPtr call(kit::Object& sender, Transport transport, const std::string& url,
                        const kit::Value& params, Roads roads, PayloadBlock onSuccess, FailedBlock failed) {
    auto networkFailure = [roads, failed](const Failure& failure) {
        if (roads.hidesIndicator) {
            hideIndicator();
        }
        if (roads.network == OnNetwork::ErrorMessageNotice) {
            errorMessageNotice();
        } else if (roads.network == OnNetwork::CheckNet) {
            checkNet();
        }
        // Only the error goes on. A reply that came with the failure is dropped here; an operation
        // that needs it has to use send.
        fail(failed, Failure{kit::Value(), failure.error});
    };
    auto onReply = [url, roads, onSuccess, failed, networkFailure](const kit::Value& reply) {
        const bool succeeded =
            roads.envelope == Envelope::Rest ? restSucceeded(reply) : routeSucceeded(reply);
        if (succeeded) {
            if (roads.hidesIndicator) {
                hideIndicator();
            }
            // With hidesIndicator set, an unusable payload hides the indicator a second time
            // through networkFailure, so the hiding function has to bear repeated calls.
            if (!onSuccess(reply)) {
                networkFailure(badReply(url));
            }
            return;
        }
        if (roads.hidesIndicator) {
            hideIndicator();
        }
        if (roads.refusal == OnRefusal::ShowReply) {
            // A REST reply goes in whole, for showReply to look for "msg" and then "message"; a
            // route reply gives only its "message".
            showReply(roads.envelope == Envelope::Rest ? reply : reply["message"]);
        }
        // The refusal text is at most shown, not handed on: failed receives an empty value here.
        fail(failed, kit::Value());
    };
    return send(sender, transport, url, params, onReply, networkFailure);
}

kit::Value stored(const char* key) {
    return kit::UserDefaults::standard().objectForKey(key);
}

} // namespace frame

} // namespace pellak::PortAPI
