/*
 * Builds, sends and answers HTTP requests on behalf of any object, with the queue and both
 * serializers attached to that object as its only per-sender state. The plain and header variants
 * meet in send, while the multipart variant builds its own request; all of them end in
 * handleRequest, which makes a LayerOperation and sets its completion blocks. Order matters on the
 * way out: headers are settled first, then the operation gets its blocks, and only then is it
 * queued. On the way back the completion takes the caller's blocks out of the operation, decrypts
 * the reply when the response names a key, and calls one of them.
 */
#include "net/Object+HTTP.h"

#include "CoreLib/Error+HTTP.h"
#include "kit/foundation/NetworkActivity.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/ResponseSerializer.h"
#include "net/Object+HttpWithSession.h"
#include "net/Object+PortAPI.h"
#include "net/PortPramaTool.h"
#include "net/ReplyDecryption.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

namespace pellak::HTTP {

namespace {

constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

// The keys as texts, made once: looking an attachment up takes a text, and these are too long to
// be made without an allocation.
const std::string& queueKey() {
    static const std::string key = kHttpOperationQueueKey;
    return key;
}

const std::string& requestSerializerKey() {
    static const std::string key = kHttpRequestSerializerKey;
    return key;
}

const std::string& responseSerializerKey() {
    static const std::string key = kHttpResponseSerializerKey;
    return key;
}

// Null means the sender has nothing attached under this key yet, and the avaliable… functions take
// that as the sign to create it.
template <class T> std::shared_ptr<T> attachedAs(const kit::Object& sender, const std::string& key) {
    return sender.attached(key).objectAs<T>();
}

// The GET and POST wrappers ask this before adding parameters, because the additions go into the
// caller's own dictionary; an immutable one, or a value that is no dictionary, is left alone.
bool isMutableDictionary(const kit::Value& value) {
    auto dictionary = value.dictionary();
    return dictionary && dictionary->isMutable();
}

// Failure blocks must cope with a null operation, since here none was ever made.
void failBuilding(const FailureBlock& failure) {
    if (failure) {
        failure(nullptr, reqeustError(-1, std::string(kRequestFailedMessage)));
    }
}

// Null when no response arrived, as after a failed connection, or when the response has no key
// header; both completion blocks then treat the reply as unencrypted. The result is a pointer and
// not a copy, so use it only while the operation is held.
const std::string* encryptionKey(const OperationPtr& operation) {
    if (!operation || !operation->response()) {
        return nullptr;
    }
    return operation->response()->headers.find(ReplyDecryption::kKeyHeader);
}

void acceptPlainReplies(kit::net::JSONResponseSerializer& serializer) {
    static const std::set<std::string> types{"text/plain", "application/json", "text/html"};
    serializer.setAcceptableContentTypes(types);
}

// These are names of settings, not addresses: the addresses are read anew for every request, so a
// changed setting counts from the next one.
constexpr const char* kTokenServers[] = {PortAPI::kRouteServerSetting, PortAPI::kBuyServerSetting,
                                         PortAPI::kRestServerSetting, PortAPI::kRecordsServerSetting,
                                         PortAPI::kAlternateRecordsServerSetting};

// The layer's operation: it carries the caller's blocks and the tag itself, so that a request costs
// no block for them, and the user-info dictionary with the tag is made only when it is asked for.
class LayerOperation final : public kit::net::HTTPRequestOperation {
public:
    // The sender travels with the two blocks so that one move takes all three out of the operation
    // and their release happens together.
    struct Blocks {
        SuccessBlock success;
        FailureBlock failure;
        // The pending request keeps its sender alive until the blocks have run.
        std::shared_ptr<kit::Object> keepAlive;
    };

    LayerOperation(kit::net::URLRequest request, long tag, SuccessBlock success, FailureBlock failure,
                   std::shared_ptr<kit::Object> keepAlive)
        : HTTPRequestOperation(std::move(request)),
          tag_(tag), blocks_{std::move(success), std::move(failure), std::move(keepAlive)} {}

    // The caller's blocks, handed over once: they (and the sender they keep) are released when
    // the completion that took them is done with them.
    Blocks takeBlocks() { return std::exchange(blocks_, Blocks{}); }

protected:
    // cancelHttpRequest finds operations through this entry, so the key and the numeric type must
    // stay in step with what it reads.
    kit::Dictionary initialUserInfo() const override {
        return kit::Dictionary{{kOperationTagKey, kit::Value(tag_)}};
    }

private:
    long tag_;
    Blocks blocks_;
};

OperationPtr handleRequest(kit::Object& sender, std::shared_ptr<kit::net::JSONResponseSerializer> serializer,
                           kit::net::URLRequest request, long tag, SuccessBlock success,
                           FailureBlock failure);

// The session token, for a plain or multipart request to one of the app's own servers (the route
// API and buy servers, the REST server and the two records hosts, and no other host): the server
// knows the acting user by it and by nothing else, so the operations the token layer does not
// carry (the visit log, the guide tips, the share reports, the pay-password check, every REST
// call) carry it too.
std::optional<std::string> sessionToken(const std::string& url) {
    const bool ours =
        std::any_of(std::begin(kTokenServers), std::end(kTokenServers), [&url](const char* setting) {
            // A URL counts as matching when it begins with the setting's text, which rfind with
            // position 0 tests without searching further. The empty check is needed because an
            // unset base would be a prefix of every URL.
            const std::string base = kit::Settings::shared().text(setting);
            return !base.empty() && url.rfind(base, 0) == 0;
        });
    if (!ours) {
        return std::nullopt;
    }
    const kit::Value session = kit::SecureStore::standard().objectForKey(HttpWithSession::kCookieSession);
    const kit::Value token = session[HttpWithSession::kTokenField];
    // Before a handshake has stored a token the request simply goes out without the header; it is
    // not held back or failed.
    if (!token.isText() || token.text()->empty()) {
        return std::nullopt;
    }
    return *token.text();
}

// The cookie argument has three states. Not set at all means a plain request, which may get the
// session token. Set to a dictionary means its fields replace the headers. Set but holding no
// dictionary, as when the token layer has no stored record yet, keeps the serializer's headers and
// changes only Content-Type.
OperationPtr send(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const std::optional<kit::Value>& cookie, const std::string& method, long tag,
                  SuccessBlock success, FailureBlock failure) {
    auto request = avaliableHttpRequestSerializer(sender)->requestWithMethod(method, url, params);
    if (!request) {
        failBuilding(failure);
        return nullptr;
    }
    if (cookie) {
        if (auto fields = cookie->dictionary()) {
            // The defaults go first, so nothing but the given fields survives: a record {"token":
            // "abc"} leaves a request with token and Content-Type only.
            request->headers.clear();
            for (const auto& [name, value] : *fields) {
                // Values that are neither text nor number have no header form here and are
                // skipped.
                if (value.isText() || value.isNumber()) {
                    request->headers.set(name, value.stringValue());
                }
            }
        }
        // Set after the loop so that it wins over a Content-Type in the caller's dictionary.
        request->headers.set("Content-Type", kFormContentType);
    } else if (auto token = sessionToken(url)) {
        request->headers.set(HttpWithSession::kTokenField, *token);
    }
    auto serializer = avaliableHttpResponseSerializer(sender);
    auto operation =
        handleRequest(sender, serializer, std::move(*request), tag, std::move(success), std::move(failure));
    // This changes the same serializer object the operation was just given, so it still applies to
    // this reply as long as it runs before the operation is queued. The object stays attached to
    // the sender, so the wider list also holds for the sender's later requests.
    acceptPlainReplies(*serializer);
    // Queued last: the completion blocks and content types have to be in place before the exchange
    // can end.
    avaliableHttpOperationQueue(sender)->addOperation(operation);
    return operation;
}

} // namespace

OperationPtr HTTP(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const std::string& method, long tag, SuccessBlock success, FailureBlock failure) {
    return send(sender, url, params, std::nullopt, method, tag, std::move(success), std::move(failure));
}

OperationPtr HTTP(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const kit::Value& cookie, const std::string& method, long tag, SuccessBlock success,
                  FailureBlock failure) {
    // Passing cookie on makes the optional set even when the value itself is none, so this variant
    // never looks up the session token by itself.
    return send(sender, url, params, cookie, method, tag, std::move(success), std::move(failure));
}

OperationPtr HTTP(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const std::string& method, long tag, BodyPartBlock bodyPart, SuccessBlock success,
                  FailureBlock failure) {
    // The serializer calls for the body parts while building, so a null result is dealt with
    // before any operation exists or the activity indicator is touched.
    auto request =
        avaliableHttpRequestSerializer(sender)->multipartFormRequestWithMethod(method, url, params, bodyPart);
    if (!request) {
        failBuilding(failure);
        return nullptr;
    }
    // An upload is a change made by the signed-in user like any other.
    if (auto token = sessionToken(url)) {
        // Only this field is touched; the other headers, which the serializer made to fit the
        // multipart body, have to stay.
        request->headers.set(HttpWithSession::kTokenField, *token);
    }
    auto operation =
        httpHandleRequest(sender, std::move(*request), tag, std::move(success), std::move(failure));
    avaliableHttpOperationQueue(sender)->addOperation(operation);
    return operation;
}

OperationPtr GET(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                 SuccessBlock success, FailureBlock failure) {
    // The common parameters are written into the dictionary the caller passed, so the caller sees
    // them there afterwards.
    if (isMutableDictionary(params)) {
        PortPramaTool::addParamToDictionary(params);
    }
    return HTTP(sender, url, params, "GET", tag, std::move(success), std::move(failure));
}

OperationPtr GETWithoutChangeUserId(kit::Object& sender, const std::string& url, const kit::Value& params,
                                    long tag, SuccessBlock success, FailureBlock failure) {
    if (isMutableDictionary(params)) {
        PortPramaTool::addParamExceptUserIdToDictionary(params);
    }
    return HTTP(sender, url, params, "GET", tag, std::move(success), std::move(failure));
}

OperationPtr POST(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                  SuccessBlock success, FailureBlock failure) {
    if (isMutableDictionary(params)) {
        PortPramaTool::addParamToDictionary(params);
    }
    return HTTP(sender, url, params, "POST", tag, std::move(success), std::move(failure));
}

OperationPtr POST(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                  BodyPartBlock bodyPart, SuccessBlock success, FailureBlock failure) {
    if (isMutableDictionary(params)) {
        PortPramaTool::addParamToDictionary(params);
    }
    // The body part block among the arguments is what selects the multipart overload of HTTP.
    return HTTP(sender, url, params, "POST", tag, std::move(bodyPart), std::move(success),
                std::move(failure));
}

// For callers that build a request themselves. The activity indicator is already on when this
// returns, unless the server holds the request open, and only a completion turns it off, so the
// operation should then be queued.
OperationPtr httpHandleRequest(kit::Object& sender, kit::net::URLRequest request, long tag,
                               SuccessBlock success, FailureBlock failure) {
    return handleRequest(sender, avaliableHttpResponseSerializer(sender), std::move(request), tag,
                         std::move(success), std::move(failure));
}

namespace {

OperationPtr handleRequest(kit::Object& sender, std::shared_ptr<kit::net::JSONResponseSerializer> serializer,
                           kit::net::URLRequest request, long tag, SuccessBlock success,
                           FailureBlock failure) {
    // A request the server holds open until it has news is the app waiting, not talking.
    const bool shown = !request.heldByServer;
    // The held flag was read beforehand because the request is moved away here. A sender that no
    // shared_ptr owns gives a null keepAlive, and its lifetime is then up to the caller.
    auto operation = kit::create<LayerOperation>(std::move(request), tag, std::move(success),
                                                 std::move(failure), sender.weak_from_this().lock());
    operation->setResponseSerializer(std::move(serializer));
    if (shown) {
        kit::NetworkActivity::setVisible(true);
    }
    // The completion blocks find the caller's blocks in the operation they are handed: they
    // capture nothing, so they take no block of their own.
    operation->setCompletionBlockWithSuccess(
        [](const OperationPtr& done, const kit::Value& object) {
            // The same test as when the operation was made, so that the indicator is switched off
            // only for requests that switched it on.
            if (!done->request().heldByServer) {
                kit::NetworkActivity::setVisible(false);
            }
            // The cast holds because handleRequest sets these blocks only on a LayerOperation it
            // has just made. Keeping the result in a local lets the sender live until the caller's
            // block has returned.
            LayerOperation::Blocks blocks = static_cast<LayerOperation&>(*done).takeBlocks();
            // With fragments allowed, a body that is just a quoted string parses to text, and that
            // text is the encrypted reply. A body that parsed to a dictionary or array goes on
            // unchanged, even with a key header present.
            if (auto key = encryptionKey(done); key && object.isText()) {
                const kit::Value reply = ReplyDecryption::decryptReply(*key, *object.text());
                if (blocks.success) {
                    blocks.success(done, reply);
                }
                return;
            }
            if (blocks.success) {
                blocks.success(done, object);
            }
        },
        [](const OperationPtr& done, const kit::Error& error) {
            if (!done->request().heldByServer) {
                kit::NetworkActivity::setVisible(false);
            }
            LayerOperation::Blocks blocks = static_cast<LayerOperation&>(*done).takeBlocks();
            // An encrypted body sent without quotes is not valid JSON and so arrives here as a
            // parse error; the raw bytes are therefore tried before the request is reported as
            // failed.
            if (auto key = encryptionKey(done)) {
                // The body is read where it lies: a reply is never copied to be decrypted.
                const kit::Data& body = done->responseData();
                // The view carries its length, so the body needs no terminating zero; it stays
                // valid because the operation holds the bytes.
                const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
                const kit::Value reply = ReplyDecryption::decryptReply(*key, text);
                // If decryption yields nothing, or there is no success block to take the reply,
                // control falls through and the failure block gets the original error.
                if (!reply.isNone() && blocks.success) {
                    blocks.success(done, reply);
                    return;
                }
            }
            if (blocks.failure) {
                blocks.failure(done, error);
            }
        });
    return operation;
}

} // namespace

std::shared_ptr<kit::net::OperationQueue> avaliableHttpOperationQueue(kit::Object& sender) {
    // A queue the caller attached earlier is kept. Creating one attaches it at once, so later
    // requests share it and the cancel functions can find it.
    auto queue = httpOperationQueue(sender);
    if (!queue) {
        queue = kit::create<kit::net::OperationQueue>();
        setHttpOperationQueue(sender, queue);
    }
    return queue;
}

std::shared_ptr<kit::net::HTTPRequestSerializer> avaliableHttpRequestSerializer(kit::Object& sender) {
    auto serializer = httpRequestSerializer(sender);
    if (!serializer) {
        serializer = kit::create<kit::net::HTTPRequestSerializer>();
        // These settings apply only to a serializer made here; one the caller attached is returned
        // as it is.
        serializer->setTimeoutInterval(kTimeoutInterval);
        serializer->setAllowsCellularAccess(true);
        setHttpRequestSerializer(sender, serializer);
    }
    return serializer;
}

std::shared_ptr<kit::net::JSONResponseSerializer> avaliableHttpResponseSerializer(kit::Object& sender) {
    auto serializer = httpResponseSerializer(sender);
    if (!serializer) {
        serializer = kit::create<kit::net::JSONResponseSerializer>();
        serializer->setReadingOptions(kit::net::JSONResponseSerializer::MutableContainers |
                                      kit::net::JSONResponseSerializer::MutableLeaves |
                                      kit::net::JSONResponseSerializer::AllowFragments);
        // Readers of a reply meet a missing key instead of a null: {"a": 1, "b": null} becomes
        // {"a": 1}.
        serializer->setRemovesKeysWithNullValues(true);
        // "text/plain" is absent from this first list; send adds it through acceptPlainReplies.
        serializer->setAcceptableContentTypes(std::set<std::string>{"text/html", "application/json"});
        setHttpResponseSerializer(sender, serializer);
    }
    return serializer;
}

std::shared_ptr<kit::net::OperationQueue> httpOperationQueue(const kit::Object& sender) {
    return attachedAs<kit::net::OperationQueue>(sender, queueKey());
}

// Cancelling looks only in the queue attached at that moment, so replacing it puts operations
// still in the former queue out of reach of the cancel functions.
void setHttpOperationQueue(kit::Object& sender, const std::shared_ptr<kit::net::OperationQueue>& queue) {
    sender.attach(queueKey(), kit::Value(queue));
}

std::shared_ptr<kit::net::HTTPRequestSerializer> httpRequestSerializer(const kit::Object& sender) {
    return attachedAs<kit::net::HTTPRequestSerializer>(sender, requestSerializerKey());
}

void setHttpRequestSerializer(kit::Object& sender,
                              const std::shared_ptr<kit::net::HTTPRequestSerializer>& serializer) {
    sender.attach(requestSerializerKey(), kit::Value(serializer));
}

std::shared_ptr<kit::net::JSONResponseSerializer> httpResponseSerializer(const kit::Object& sender) {
    return attachedAs<kit::net::JSONResponseSerializer>(sender, responseSerializerKey());
}

// Operations already made keep the serializer they were handed; a new one counts from the next
// request.
void setHttpResponseSerializer(kit::Object& sender,
                               const std::shared_ptr<kit::net::JSONResponseSerializer>& serializer) {
    sender.attach(responseSerializerKey(), kit::Value(serializer));
}

void cancelHttpRequest(kit::Object& sender, long tag) {
    // The plain getter is used so that cancelling on an object that never sent anything does not
    // create a queue for it.
    auto queue = httpOperationQueue(sender);
    if (!queue) {
        return;
    }
    // The list is held by value, so the loop does not depend on the queue staying unchanged while
    // operations are cancelled.
    const auto operations = queue->operations();
    for (const auto& operation : operations) {
        const kit::Value stored = operation->userInfo().get(kOperationTagKey);
        // Tags need not be unique, and all matches are cancelled. getCookieSession sends its
        // handshake with tag 0 on the same sender, so cancelling tag 0 stops that as well.
        if (stored.isNumber() && stored.integerValue() == tag) {
            operation->cancel();
        }
    }
}

void cancelAllHttpReqeust(kit::Object& sender) {
    if (auto queue = httpOperationQueue(sender)) {
        // The queue itself stays attached, and later requests of the sender go into it again.
        queue->cancelAllOperations();
    }
}

} // namespace pellak::HTTP
