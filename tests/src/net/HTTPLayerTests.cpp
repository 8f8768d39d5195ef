// The HTTP layer every object sends through: common parameters, header variant, the object's
// queue and serializers, reply handling (null keys, empty bodies, content types), failures, the
// activity indicator, cancelling by tag, and the sender kept alive while a request runs.

#include "CoreLib/Error+HTTP.h"
#include "NetLayerFixture.h"
#include "kit/foundation/NetworkActivity.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/URLError.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;
using kit::testing::ServerRequest;

// Sends real requests from a sender object to a local test server and checks both ends: what the
// server received, and what came back through a Delivery, which gathers successes, failures, the
// reply, the error and the operation. The queue and the serializers belong to the sender, so a
// setting or an accepted content type carries over from one request to the next within a test.
// Most tests register a route, send, let finish wait for the callback and then read the results;
// requests that cannot be built are checked without waiting.
class HTTPLayerTest : public NetLayerTest {};

TEST_F(HTTPLayerTest, MutableParametersGetTheCommonParametersOthersTravelAsGiven) {
    // The three values come back in the queries below as schoolId, userId and version.
    storeSession("12", "345", "1.4.1");
    server.route("*", "/p", ServerReply::json("{}"));

    // userId and from are given values that clash with the common ones: 999 must become 345 and
    // web must become ios, while page passes through as the text 2.
    kit::Dictionary mutableParams{{"userId", "999"}, {"page", 2}, {"from", "web"}};
    Delivery plain;
    HTTP::GET(*sender, server.url("/p"), kit::Value(mutableParams), 1, plain.success(), plain.failure());
    finish(plain);
    auto received = server.lastRequest();
    // The whole string is compared, so the keys must also come out in alphabetical order.
    EXPECT_EQ(received->query, "from=ios&page=2&schoolId=12&userId=345&version=1.4.1");
    // The caller's dictionary itself got them.
    EXPECT_EQ(mutableParams.get("userId").textOr(), "345");

    // This variant adds the common parameters but leaves the caller's userId, so 999 stays where
    // GET would have put 345.
    kit::Dictionary withoutUser{{"userId", "999"}};
    Delivery wrapper;
    HTTP::GETWithoutChangeUserId(*sender, server.url("/p"), kit::Value(withoutUser), 1, wrapper.success(),
                                 wrapper.failure());
    finish(wrapper);
    EXPECT_EQ(server.lastRequest()->query, "from=ios&schoolId=12&userId=999&version=1.4.1");

    // copy() gives an immutable dictionary, which cannot take additions, so a=1 travels alone.
    Delivery frozen;
    HTTP::GET(*sender, server.url("/p"), kit::Value(kit::Dictionary{{"a", "1"}}.copy()), 1, frozen.success(),
              frozen.failure());
    finish(frozen);
    EXPECT_EQ(server.lastRequest()->query, "a=1");

    // With no parameters at all there is no dictionary to add to, so even the common parameters
    // are missing and the body is empty.
    Delivery none;
    HTTP::POST(*sender, server.url("/p"), kit::Value(), 1, none.success(), none.failure());
    finish(none);
    EXPECT_EQ(server.lastRequest()->body, "");

    // The space and the non-ASCII characters must survive form encoding and decoding; for POST the
    // common parameters go into the body as well.
    Delivery posted;
    HTTP::POST(*sender, server.url("/p"), kit::Value(kit::Dictionary{{"name", "张 三"}}), 1, posted.success(),
               posted.failure());
    finish(posted);
    received = server.lastRequest();
    EXPECT_EQ(received->method, "POST");
    EXPECT_EQ(received->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received->param("name"), "张 三");
    EXPECT_EQ(received->param("userId"), "345");
}

TEST_F(HTTPLayerTest, LoggedOutRequestsCarryNoUserId) {
    // A null user must leave the key out altogether, not send an empty userId.
    storeSession("10", nullptr, "1.4.1");
    server.route("GET", "/p", ServerReply::json("{}"));
    Delivery delivery;
    HTTP::GET(*sender, server.url("/p"), kit::Value(kit::Dictionary{}), 1, delivery.success(),
              delivery.failure());
    finish(delivery);
    EXPECT_EQ(server.lastRequest()->query, "from=ios&schoolId=10&version=1.4.1");
}

TEST_F(HTTPLayerTest, HeaderVariantSendsOnlyTheGivenFieldsAndAFormContentType) {
    server.route("GET", "/h", ServerReply::json("{}"));
    Delivery withToken;
    // Giving a header dictionary drops the serializer's default fields: token arrives, User-Agent
    // and Accept-Language do not. The form content type is set in either case, even on a GET.
    HTTP::HTTP(*sender, server.url("/h"), kit::Value(), kit::Value(kit::Dictionary{{"token", "abc"}}), "GET",
               3, withToken.success(), withToken.failure());
    finish(withToken);
    auto received = server.lastRequest();
    EXPECT_EQ(received->header("token"), "abc");
    EXPECT_EQ(received->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_FALSE(received->header("User-Agent"));
    EXPECT_FALSE(received->header("Accept-Language"));

    Delivery withoutToken;
    // Without a header dictionary the default fields stay, which shows that the call above did not
    // strip them from the sender for good.
    HTTP::HTTP(*sender, server.url("/h"), kit::Value(), kit::Value(), "GET", 3, withoutToken.success(),
               withoutToken.failure());
    finish(withoutToken);
    received = server.lastRequest();
    EXPECT_FALSE(received->header("token"));
    EXPECT_EQ(received->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_TRUE(received->header("User-Agent"));
    EXPECT_TRUE(received->header("Accept-Language"));
}

TEST_F(HTTPLayerTest, EachObjectOwnsItsQueueAndSerializers) {
    // The plain getter only looks and creates nothing. The avaliable variant creates the queue on
    // first use and hands out the same one afterwards, so the order of these four lines matters.
    EXPECT_FALSE(HTTP::httpOperationQueue(*sender));
    auto queue = HTTP::avaliableHttpOperationQueue(*sender);
    EXPECT_EQ(HTTP::avaliableHttpOperationQueue(*sender), queue);
    EXPECT_EQ(HTTP::httpOperationQueue(*sender), queue);

    auto request = HTTP::avaliableHttpRequestSerializer(*sender);
    EXPECT_EQ(request->timeoutInterval(), 30);
    EXPECT_TRUE(request->allowsCellularAccess());
    EXPECT_TRUE(request->valueForHTTPHeaderField("User-Agent"));

    auto response = HTTP::avaliableHttpResponseSerializer(*sender);
    EXPECT_TRUE(response->removesKeysWithNullValues());
    EXPECT_EQ(response->readingOptions(), 7u);
    EXPECT_EQ(response->acceptableContentTypes(), (std::set<std::string>{"text/html", "application/json"}));
    EXPECT_EQ(response->acceptableStatusCodes().size(), 100u);

    // A second sender must get a queue of its own, or cancelling on one object would reach the
    // requests of another.
    auto other = kit::create<Sender>();
    EXPECT_NE(HTTP::avaliableHttpOperationQueue(*other), queue);

    // A queue set from outside takes the place of the one created on demand.
    auto replacement = kit::create<kit::net::OperationQueue>();
    HTTP::setHttpOperationQueue(*sender, replacement);
    EXPECT_EQ(HTTP::avaliableHttpOperationQueue(*sender), replacement);
}

TEST_F(HTTPLayerTest, RepliesLoseNullKeysAndEmptyBodiesGiveNothing) {
    // Nulls sit at three places: a top-level key, a nested key and an array element. Only the keys
    // are removed; the array keeps its element, so e still counts 1.
    server.route("GET", "/null", ServerReply::json(R"({"a":null,"b":{"c":null,"d":1},"e":[null]})"));
    Delivery nulls;
    auto operation =
        HTTP::GET(*sender, server.url("/null"), kit::Value(), 7, nulls.success(), nulls.failure());
    ASSERT_TRUE(operation);
    // The tag passed to the call travels in the operation's userInfo.
    EXPECT_EQ(operation->userInfo().get(HTTP::kOperationTagKey).intValue(), 7);
    finish(nulls);
    ASSERT_EQ(nulls.successes, 1);
    // The callback receives the very operation that the call returned.
    EXPECT_EQ(nulls.operation, operation);
    EXPECT_FALSE(nulls.reply.dictionary()->contains("a"));
    EXPECT_FALSE(nulls.reply["b"].dictionary()->contains("c"));
    EXPECT_EQ(nulls.reply["e"].count(), 1u);
    EXPECT_TRUE(nulls.reply.dictionary()->isMutable());

    // An empty body and a single space both count as success with no value, rather than as broken
    // JSON.
    for (const char* body : {"", " "}) {
        server.route("GET", "/empty", ServerReply::text(body, "text/html"));
        Delivery empty;
        HTTP::GET(*sender, server.url("/empty"), kit::Value(), 0, empty.success(), empty.failure());
        finish(empty);
        EXPECT_EQ(empty.successes, 1);
        EXPECT_TRUE(empty.reply.isNone());
    }
}

// The order of the three requests is the test. The same upload fails first and succeeds last, and
// the plain GET in between makes the sender accept text/plain from then on.
TEST_F(HTTPLayerTest, PlainRepliesAreAcceptedOnlyAfterTheFirstPlainRequest) {
    server.route("POST", "/up", ServerReply::text(R"({"ok":1})", "text/plain"));
    auto body = [](kit::net::MultipartFormData& form) {
        form.appendPartWithFileData(kit::Data{'x'}, "file", "x.jpg", "image/jpeg");
    };
    Delivery first;
    HTTP::POST(*sender, server.url("/up"), kit::Value(), 0, body, first.success(), first.failure());
    finish(first);
    // The body is valid JSON, so the refusal comes from its content type alone.
    ASSERT_EQ(first.failures, 1);
    EXPECT_EQ(first.error->code(), kit::net::URLError::CannotDecodeContentData);
    EXPECT_TRUE(first.operation);

    server.route("GET", "/plain", ServerReply::text(R"({"ok":2})", "text/plain"));
    Delivery plain;
    HTTP::GET(*sender, server.url("/plain"), kit::Value(), 0, plain.success(), plain.failure());
    finish(plain);
    EXPECT_EQ(plain.reply["ok"].intValue(), 2);

    // This time a mutable dictionary is passed, so the common parameters have somewhere to go and
    // travel beside the file part.
    Delivery second;
    HTTP::POST(*sender, server.url("/up"), kit::Value(kit::Dictionary{}), 0, body, second.success(),
               second.failure());
    finish(second);
    ASSERT_EQ(second.successes, 1);
    EXPECT_EQ(second.reply["ok"].intValue(), 1);
    const auto received = server.lastRequest();
    EXPECT_EQ(received->param("from"), "ios"); // common parameters as form fields
    ASSERT_TRUE(received->part("file"));
}

TEST_F(HTTPLayerTest, MultipartUploadProgressCanBeObservedAfterQueueing) {
    server.route("POST", "/up", ServerReply::json("{}"));
    Delivery delivery;
    auto operation = HTTP::POST(
        *sender, server.url("/up"), kit::Value(kit::Dictionary{}), 0,
        [](kit::net::MultipartFormData& form) {
            form.appendPartWithFileData(kit::Data(200000, 0x5a), "file", "big.jpg", "image/jpeg");
        },
        delivery.success(), delivery.failure());
    ASSERT_TRUE(operation);
    // The operation is already running when the call returns, so the progress block is attached
    // late and must still see the final count.
    EXPECT_TRUE(operation->isExecuting());
    std::int64_t written = 0, expected = 0;
    operation->setUploadProgressBlock([&](std::int64_t, std::int64_t total, std::int64_t all) {
        EXPECT_TRUE(kit::dispatch::isMainThread());
        written = total;
        expected = all;
    });
    operation->start(); // already running: nothing more happens
    finish(delivery);
    EXPECT_EQ(delivery.successes, 1);
    // The body is more than the 200000 file bytes because multipart boundaries and part headers
    // are counted too; at the end, written and expected must agree.
    EXPECT_GT(written, 200000);
    EXPECT_EQ(written, expected);
    // One request on the server shows that the second start() did not send the upload again.
    EXPECT_EQ(server.requests("/up").size(), 1u);
}

TEST_F(HTTPLayerTest, TransportFailuresReachTheFailureBlockWithTheOperation) {
    struct Case {
        const char* name;
        ServerReply reply;
        std::string domain;
        long code;
    };
    // The server closes the connection instead of completing this reply, so it must end as a lost
    // connection and not as a decoding error.
    ServerReply dropped = ServerReply::json(R"({"error":0,"data":"half a reply"})");
    dropped.dropConnection = true;
    const std::vector<Case> cases = {
        {"server error", ServerReply::json(R"({"error":1})", 500), kit::net::URLErrorDomain,
         kit::net::URLError::BadServerResponse},
        {"not JSON", ServerReply::text("<html>", "text/html"), kit::net::CocoaErrorDomain,
         kit::net::PropertyListReadCorruptError},
        {"closed", dropped, kit::net::URLErrorDomain, kit::net::URLError::NetworkConnectionLost},
        {"redirect loop", ServerReply::text("", "text/html", 302).withHeader("Location", "/f"),
         kit::net::URLErrorDomain, kit::net::URLError::HTTPTooManyRedirects},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, each replacing the route before it; the redirect case relies
        // on that path being /f.
        server.route("GET", "/f", c.reply);
        Delivery delivery;
        HTTP::GET(*sender, server.url("/f"), kit::Value(), 0, delivery.success(), delivery.failure());
        finish(delivery);
        // The assertion stops the test before the error is dereferenced, since a success would
        // leave none.
        ASSERT_EQ(delivery.failures, 1);
        EXPECT_TRUE(delivery.operation);
        EXPECT_EQ(delivery.error->domain(), c.domain);
        EXPECT_EQ(delivery.error->code(), c.code);
    }
}

TEST_F(HTTPLayerTest, SilentServerTimesOut) {
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    // The serializer is the sender's own, so the limit must be set before sending. At 0.2 seconds
    // against a delay of 5, the timeout comes long before the reply.
    HTTP::avaliableHttpRequestSerializer(*sender)->setTimeoutInterval(0.2);
    Delivery delivery;
    HTTP::GET(*sender, server.url("/slow"), kit::Value(), 0, delivery.success(), delivery.failure());
    finish(delivery);
    ASSERT_EQ(delivery.failures, 1);
    EXPECT_EQ(delivery.error->code(), kit::net::URLError::TimedOut);
}

TEST_F(HTTPLayerTest, RequestThatCannotBeBuiltFailsAtOnceWithoutOperation) {
    // Four ways an address can be unusable: a raw space, nothing at all, no scheme, and a percent
    // sign without hex digits.
    for (const std::string url : {"http://127.0.0.1/a b", "", "not an address", "http://127.0.0.1/%zz"}) {
        SCOPED_TRACE(url);
        Delivery delivery;
        auto operation =
            HTTP::GET(*sender, url, kit::Value(kit::Dictionary{}), 0, delivery.success(), delivery.failure());
        EXPECT_FALSE(operation);
        // There is no finish here: the failure must have been delivered before GET returned, and
        // without an operation, since none was made.
        ASSERT_EQ(delivery.failures, 1); // synchronously
        EXPECT_FALSE(delivery.operation);
        EXPECT_EQ(delivery.error->domain(), HTTP::kRequestErrorDoman);
        EXPECT_EQ(delivery.error->code(), -1);
        EXPECT_EQ(delivery.error->localizedDescription(), "请求失败");
    }
    // The multipart form of the call, given GET and an empty body block, also counts as a request
    // that cannot be built.
    Delivery multipartGet;
    EXPECT_FALSE(HTTP::HTTP(*sender, server.url("/x"), kit::Value(), "GET", 0, HTTP::BodyPartBlock(),
                            multipartGet.success(), multipartGet.failure()));
    EXPECT_EQ(multipartGet.failures, 1);
    // None of the failed attempts may leave an operation behind in the queue.
    EXPECT_EQ(HTTP::avaliableHttpOperationQueue(*sender)->operationCount(), 0u);
    // Missing blocks are skipped.
    EXPECT_FALSE(HTTP::GET(*sender, "bad url", kit::Value(), 0, nullptr, nullptr));
    // Letting the loop run dry gives a stray request the chance to show up before the count is
    // taken.
    kit::testing::runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HTTPLayerTest, ActivityIndicatorShownBySendingHiddenByEveryCompletion) {
    server.route("GET", "/a", ServerReply::json("{}"));
    server.route("GET", "/b", ServerReply::json("{}", 500));
    EXPECT_FALSE(kit::NetworkActivity::isVisible());
    Delivery a, b;
    // Both requests are sent before the loop runs, so they overlap; one will succeed and the other
    // fail with status 500.
    HTTP::GET(*sender, server.url("/a"), kit::Value(), 0, a.success(), a.failure());
    HTTP::GET(*sender, server.url("/b"), kit::Value(), 0, b.success(), b.failure());
    EXPECT_TRUE(kit::NetworkActivity::isVisible());
    ASSERT_TRUE(kit::testing::runUntil([&] { return a.done() && b.done(); }));
    EXPECT_FALSE(kit::NetworkActivity::isVisible());
    // Two sends and two completions make four changes, so the failed request must be counted down
    // just like the successful one.
    EXPECT_EQ(kit::NetworkActivity::changeCount(), 4u);
}

TEST_F(HTTPLayerTest, CancelByTagAndCancelAll) {
    // The long delay keeps all three requests unanswered while they are cancelled.
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    Delivery one, two, three;
    HTTP::GET(*sender, server.url("/slow"), kit::Value(), 1, one.success(), one.failure());
    HTTP::GET(*sender, server.url("/slow"), kit::Value(), 2, two.success(), two.failure());
    HTTP::GET(*sender, server.url("/slow"), kit::Value(), 1, three.success(), three.failure());
    // Tags 1, 2 and 1 were sent, so this ends the first and the third; the second must stay as the
    // only operation in the queue.
    HTTP::cancelHttpRequest(*sender, 1);
    ASSERT_TRUE(kit::testing::runUntil([&] { return one.done() && three.done(); }));
    EXPECT_EQ(one.error->code(), kit::net::URLError::Cancelled);
    EXPECT_EQ(three.error->code(), kit::net::URLError::Cancelled);
    EXPECT_FALSE(two.done());
    EXPECT_EQ(HTTP::avaliableHttpOperationQueue(*sender)->operationCount(), 1u);

    // This needs no tag and takes the request that the first cancel left running.
    HTTP::cancelAllHttpReqeust(*sender);
    ASSERT_TRUE(kit::testing::runUntil([&] { return two.done(); }));
    EXPECT_EQ(two.error->code(), kit::net::URLError::Cancelled);

    // An object that never sent has nothing to cancel.
    auto idle = kit::create<Sender>();
    HTTP::cancelAllHttpReqeust(*idle);
    HTTP::cancelHttpRequest(*idle, 1);
    // Cancelling must not create a queue as a side effect.
    EXPECT_FALSE(HTTP::httpOperationQueue(*idle));
}

TEST_F(HTTPLayerTest, PendingRequestKeepsItsSenderAlive) {
    server.route("GET", "/slow", ServerReply::json(R"({"x":1})").withDelay(0.05));
    // The weak pointer watches the sender's lifetime without prolonging it.
    std::weak_ptr<Sender> weak = sender;
    Delivery delivery;
    HTTP::GET(*sender, server.url("/slow"), kit::Value(), 0, delivery.success(), delivery.failure());
    // This drops the test's own reference while the reply is still pending; from here on only the
    // running request can hold the sender.
    sender.reset();
    EXPECT_FALSE(weak.expired());
    finish(delivery);
    EXPECT_EQ(delivery.reply["x"].intValue(), 1);
    // The delivery still holds the finished operation, so it is released first, and the loop then
    // runs out before the sender is expected to be gone.
    delivery.operation.reset();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace pellak::testing
