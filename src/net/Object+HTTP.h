#pragma once
// The HTTP layer: every object of the system sends requests on its own behalf. An object gets
// its own operation queue, request serializer (UTF-8, cellular access, 30-second time-out, the
// client's default header fields) and JSON response serializer (fragments allowed, null-valued
// keys removed at any depth, status 200 to 299, content types "text/html" and
// "application/json"), made on its first request and attached to it.
//
// Sending builds the request, shows the network activity indicator (not for a request the server
// holds open until it has news: kit::net::URLRequest::heldByServer) and queues the operation;
// the reply is parsed as the exchange ends (a large one on a worker) and the blocks run on the main
// run loop:
//  - success: the parsed reply; when the response carries "sk" and the body was a bare JSON
//    string, the string decrypted (ReplyDecryption), possibly none;
//  - failure: when the response carries "sk" and its raw text decrypts to JSON, the success
//    block gets that instead; otherwise the failure block gets the client's error;
//  - every completion hides the activity indicator.
// A request that cannot be built (an address that cannot be sent, a multipart GET) calls the
// failure block at once, on the calling thread, with no operation and the "RequestErrorDoman"
// error -1 "请求失败"; nothing is queued and nothing is returned.
// A pending request keeps its sender alive until its blocks have run.
//
// A plain or multipart request to one of the app's own servers (route API, buy, REST, both records
// hosts) carries the stored session token as its "token" header: those servers know the acting
// user by it. Requests elsewhere carry none; the header variant sends only the fields it is given.
//
// GET, GETWithoutChangeUserId, POST and the multipart POST first add the common request
// parameters (PortPramaTool) to a mutable parameter dictionary; other parameters travel as they
// are. Plain and header requests set the object's response serializer's content types to
// "text/plain", "application/json" and "text/html" as they are queued; multipart ones leave them.
// Use on the main thread.

#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/net/HTTPRequestOperation.h"

#include <functional>
#include <memory>
#include <string>

namespace kit::net {
class OperationQueue;
class HTTPRequestSerializer;
class JSONResponseSerializer;
class MultipartFormData;
struct URLRequest;
} // namespace kit::net

namespace pellak::HTTP {

using Operation = kit::net::HTTPRequestOperation;
using OperationPtr = std::shared_ptr<kit::net::HTTPRequestOperation>;
// (operation, reply object).
using SuccessBlock = std::function<void(const OperationPtr&, const kit::Value&)>;
// (operation or none, error).
using FailureBlock = std::function<void(const OperationPtr&, const kit::Error&)>;
// Appends parts to the multipart form.
using BodyPartBlock = std::function<void(kit::net::MultipartFormData&)>;

// Keys of the values attached to a sending object.
inline constexpr const char* kHttpOperationQueueKey = "core.network.httpOperationQueue";
inline constexpr const char* kHttpRequestSerializerKey = "core.network.httpRequestSerializer";
inline constexpr const char* kHttpResponseSerializerKey = "core.network.httpResponseSerializer";
// The user-info key of an operation's tag.
inline constexpr const char* kOperationTagKey = "core.network.operation.tag";
// The time-out of the layer's requests, in seconds.
inline constexpr double kTimeoutInterval = 30;
// The message of the error for a request that cannot be built.
inline constexpr const char* kRequestFailedMessage = "请求失败";

OperationPtr HTTP(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const std::string& method, long tag, SuccessBlock success, FailureBlock failure);
// The header variant: a header dictionary ("cookie", none to keep the defaults) replaces every
// header field; Content-Type "application/x-www-form-urlencoded; charset=utf-8" is then set,
// on GET requests too.
OperationPtr HTTP(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const kit::Value& cookie, const std::string& method, long tag, SuccessBlock success,
                  FailureBlock failure);
// The multipart variant.
OperationPtr HTTP(kit::Object& sender, const std::string& url, const kit::Value& params,
                  const std::string& method, long tag, BodyPartBlock bodyPart, SuccessBlock success,
                  FailureBlock failure);

OperationPtr GET(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                 SuccessBlock success, FailureBlock failure);
OperationPtr GETWithoutChangeUserId(kit::Object& sender, const std::string& url, const kit::Value& params,
                                    long tag, SuccessBlock success, FailureBlock failure);
OperationPtr POST(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                  SuccessBlock success, FailureBlock failure);
OperationPtr POST(kit::Object& sender, const std::string& url, const kit::Value& params, long tag,
                  BodyPartBlock bodyPart, SuccessBlock success, FailureBlock failure);

// Makes the operation for a built request with its completion blocks; does not queue it.
OperationPtr httpHandleRequest(kit::Object& sender, kit::net::URLRequest request, long tag,
                               SuccessBlock success, FailureBlock failure);

std::shared_ptr<kit::net::OperationQueue> avaliableHttpOperationQueue(kit::Object& sender);
std::shared_ptr<kit::net::HTTPRequestSerializer> avaliableHttpRequestSerializer(kit::Object& sender);
std::shared_ptr<kit::net::JSONResponseSerializer> avaliableHttpResponseSerializer(kit::Object& sender);

std::shared_ptr<kit::net::OperationQueue> httpOperationQueue(const kit::Object& sender);
void setHttpOperationQueue(kit::Object& sender, const std::shared_ptr<kit::net::OperationQueue>& queue);
std::shared_ptr<kit::net::HTTPRequestSerializer> httpRequestSerializer(const kit::Object& sender);
void setHttpRequestSerializer(kit::Object& sender,
                              const std::shared_ptr<kit::net::HTTPRequestSerializer>& serializer);
std::shared_ptr<kit::net::JSONResponseSerializer> httpResponseSerializer(const kit::Object& sender);
void setHttpResponseSerializer(kit::Object& sender,
                               const std::shared_ptr<kit::net::JSONResponseSerializer>& serializer);

// Cancels the queued operations whose tag is the given one; all of them.
void cancelHttpRequest(kit::Object& sender, long tag);
void cancelAllHttpReqeust(kit::Object& sender);

} // namespace pellak::HTTP
