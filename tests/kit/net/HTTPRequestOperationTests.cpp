// Request operations against the loopback server: replies, every kind of failure, progress,
// downloads, cancelling and queues. Every block must run on the main run loop, exactly once.

#include "OperationOutcome.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using kit::Value;
using kit::net::HTTPRequestOperation;
using kit::net::URLRequest;
using kit::testing::ServerReply;
using kit::testing::ServerRequest;
namespace URLError = kit::net::URLError;

using kit::testing::Outcome;

// Tests build an operation with makeOperation, change it if they need to, start it and then drive
// the main run loop with runUntil until the Outcome is done. The replies come from the fixture's
// server, so a route has to be set before the operation that asks for it is started.
class HTTPRequestOperationTest : public kit::testing::ServerTest {
protected:
    // Returns the operation unstarted, so a test can still swap its serializer, cancel it early or
    // hand it to a queue. The path is appended to the test server's own address, so a full URL
    // cannot be passed here.
    std::shared_ptr<HTTPRequestOperation>
    makeOperation(const std::string& path, Outcome& outcome, const std::string& method = "GET",
                  double timeout = URLRequest::kDefaultTimeoutInterval) {
        URLRequest request;
        request.url = server.url(path);
        request.httpMethod = method;
        request.timeoutInterval = timeout;
        auto operation = HTTPRequestOperation::operationWithRequest(request);
        // The recorded blocks write into the caller's outcome when they run later, so the outcome
        // has to stay alive until the operation has ended.
        kit::testing::recordJSONOutcome(operation, outcome);
        return operation;
    }

    // Runs one GET from start to end and hands back what its blocks recorded. It uses EXPECT
    // rather than ASSERT because a function that returns a value cannot hold googletest's fatal
    // assertions, so after a timed-out wait the caller still gets an outcome, with nothing
    // recorded in it.
    Outcome run(const std::string& path, double timeout = URLRequest::kDefaultTimeoutInterval) {
        Outcome outcome;
        auto operation = makeOperation(path, outcome, "GET", timeout);
        operation->start();
        EXPECT_TRUE(kit::testing::runUntil([&] { return outcome.done(); }, 20));
        // Nothing more may arrive afterwards.
        kit::testing::runUntilIdle();
        // The sum catches three mistakes at once: no block ran (0), one block ran twice (2), or
        // both the success and the failure block ran (2).
        EXPECT_EQ(outcome.successes + outcome.failures, 1);
        EXPECT_TRUE(outcome.onMain);
        return outcome;
    }
};

TEST_F(HTTPRequestOperationTest, JSONReplyReachesSuccessOnMainWithRequestAsSent) {
    // The key "b" stands before "a" in the body on purpose: the parsed dictionary is expected to
    // list its keys in the order of the text, which a sorted container would turn round.
    server.route("GET", "/items", ServerReply::json(R"({"b":[1,2.5,"x"],"a":{"n":null}})"));
    Outcome outcome;
    auto operation = makeOperation("/items?x=1", outcome);
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return outcome.done(); }));

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(outcome.onMain);
    ASSERT_TRUE(outcome.object.isDictionary());
    EXPECT_EQ(outcome.object.dictionary()->keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(outcome.object["b"].at(1).doubleValue(), 2.5);
    EXPECT_TRUE(outcome.object["a"]["n"].isNull());
    EXPECT_TRUE(operation->isFinished());
    ASSERT_TRUE(operation->response());
    EXPECT_EQ(operation->response()->statusCode, 200);
    EXPECT_EQ(operation->response()->mimeType(), "application/json");
    // The raw bytes stay readable next to the parsed object, and they are the body exactly as it
    // was sent.
    EXPECT_EQ(kit::data::toString(operation->responseData()), R"({"b":[1,2.5,"x"],"a":{"n":null}})");

    auto received = server.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "GET");
    EXPECT_EQ(received->path, "/items");
    // The server splits the target at the question mark: "/items?x=1" arrives as path "/items" and
    // query "x=1", and so the route registered for "/items" answers it.
    EXPECT_EQ(received->query, "x=1");
}

TEST_F(HTTPRequestOperationTest, RemovesNullKeysAtAnyDepthWhenAsked) {
    server.route("GET", "/n", ServerReply::json(R"({"a":null,"b":{"c":null,"d":[{"e":null,"f":1},null]}})"));
    Outcome outcome;
    auto operation = makeOperation("/n", outcome);
    auto serializer = kit::create<kit::net::JSONResponseSerializer>();
    // With the option on, null members vanish at three depths here: "a" at the top, "c" inside
    // "b", and "e" inside the dictionary that is the first element of "d". Dropping the null array
    // element as well would shift the positions of the elements behind it.
    serializer->setRemovesKeysWithNullValues(true);
    // This replaces the serializer for this operation alone, and it has to happen before start so
    // that the reply is parsed with the option on.
    operation->setResponseSerializer(serializer);
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_FALSE(outcome.object.dictionary()->contains("a"));
    EXPECT_FALSE(outcome.object["b"].dictionary()->contains("c"));
    EXPECT_FALSE(outcome.object["b"]["d"].at(0).dictionary()->contains("e"));
    EXPECT_EQ(outcome.object["b"]["d"].at(0)["f"].intValue(), 1);
    EXPECT_TRUE(outcome.object["b"]["d"].at(1).isNull()); // array elements stay
}

TEST_F(HTTPRequestOperationTest, RepliesThatGiveNoObject) {
    struct Case {
        std::string body;
        std::string contentType;
    };
    const std::vector<Case> cases = {
        {"", "application/json"},
        {" ", "application/json"},
        {"", "text/xml"}, // an empty body is not held against its content type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("body '" + c.body + "' " + c.contentType);
        // Setting the route again under the same path gives the next case its own reply, so the
        // cases can share one address.
        server.route("GET", "/empty", ServerReply::text(c.body, c.contentType));
        const Outcome outcome = run("/empty");
        EXPECT_EQ(outcome.successes, 1);
        // An absent object is isNone. That is a different state from a JSON null inside a reply,
        // which the other tests read with isNull.
        EXPECT_TRUE(outcome.object.isNone());
    }
}

TEST_F(HTTPRequestOperationTest, FragmentsOnlyWithTheOption) {
    server.route("GET", "/s", ServerReply::json(R"("cipher")"));
    // The body is a bare JSON string, with no array or dictionary around it. The set-up from
    // makeOperation accepts such a fragment.
    const Outcome allowed = run("/s");
    ASSERT_EQ(allowed.successes, 1);
    EXPECT_EQ(allowed.object.textOr(), "cipher");

    Outcome refused;
    auto operation = makeOperation("/s", refused);
    // A serializer with its default options takes the place of the one from makeOperation and
    // refuses the same body. The refusal carries the same domain and code as malformed JSON does.
    operation->setResponseSerializer(kit::create<kit::net::JSONResponseSerializer>());
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return refused.done(); }));
    ASSERT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error->domain(), kit::net::CocoaErrorDomain);
    EXPECT_EQ(refused.error->code(), kit::net::PropertyListReadCorruptError);
}

// Each case serves one faulty reply under "/case" and names the domain and code the failure must
// carry. Trouble with the connection, the status, the content type or the size falls in the URL
// domain; a body that cannot be parsed falls in the Cocoa domain.
TEST_F(HTTPRequestOperationTest, FailuresCarryThePlatformDomainAndCode) {
    struct Case {
        const char* name;
        ServerReply reply;
        std::string domain;
        long code;
    };
    ServerReply dropped = ServerReply::json(R"({"long":"body that never arrives whole"})");
    dropped.dropConnection = true;
    // The Location is the path that every case is served under, so following the redirect leads
    // back to the same redirect, until the session gives up.
    ServerReply loop = ServerReply::text("", "text/plain", 302).withHeader("Location", "/case");
    // The body is valid JSON of 200002 bytes: two brackets around 200000 spaces. Only its length
    // can make it fail, since the limit set below is 100000.
    ServerReply huge = ServerReply::json("[" + std::string(200000, ' ') + "]");
    const std::vector<Case> cases = {
        {"server error", ServerReply::json(R"({"error":1})", 500), kit::net::URLErrorDomain,
         URLError::BadServerResponse},
        {"not found page", ServerReply::text("<html>gone</html>", "text/html", 404), kit::net::URLErrorDomain,
         URLError::BadServerResponse},
        {"not JSON", ServerReply::json("{oops"), kit::net::CocoaErrorDomain,
         kit::net::PropertyListReadCorruptError},
        {"not UTF-8", ServerReply::json("\"\xff\xfe\""), kit::net::CocoaErrorDomain,
         kit::net::PropertyListReadCorruptError},
        {"wrong content type", ServerReply::text("{}", "text/xml"), kit::net::URLErrorDomain,
         URLError::CannotDecodeContentData},
        {"connection dropped", dropped, kit::net::URLErrorDomain, URLError::NetworkConnectionLost},
        {"redirect loop", loop, kit::net::URLErrorDomain, URLError::HTTPTooManyRedirects},
        {"redirect out of http",
         ServerReply::text("", "text/plain", 302).withHeader("Location", "file:///etc/passwd"),
         kit::net::URLErrorDomain, URLError::UnsupportedURL},
        {"body too large", huge, kit::net::URLErrorDomain, URLError::DataLengthExceedsMaximum},
    };
    // The limit is a static setting, not one of a single operation. The other bodies in the table
    // are far shorter than 100000 bytes, so it decides the last case alone.
    HTTPRequestOperation::setMaximumResponseLength(100000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/case", c.reply);
        const Outcome outcome = run("/case");
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_FALSE(outcome.error->localizedDescription().empty());
    }
    // The redirect loop stopped after the allowed number of hops.
    EXPECT_LE(server.requests("/case").size(), 8u + 1u + kit::net::Session::kMaximumRedirects + 1u);
}

TEST_F(HTTPRequestOperationTest, FailedStatusKeepsTheResponseAndBody) {
    // The header is sent as "sk" and looked up below as "SK", because field names are compared
    // without regard to case.
    server.route("GET", "/e", ServerReply::json(R"({"message":"bad"})", 503).withHeader("sk", "abc"));
    Outcome outcome;
    auto operation = makeOperation("/e", outcome);
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.failures, 1);
    // A failing status ends in the failure block, yet the operation still offers the response and
    // the body, so a caller can read the server's own message from a 503.
    ASSERT_TRUE(operation->response());
    EXPECT_EQ(operation->response()->statusCode, 503);
    EXPECT_EQ(operation->response()->valueForHTTPHeaderField("SK"), "abc");
    EXPECT_EQ(kit::data::toString(operation->responseData()), R"({"message":"bad"})");
}

TEST_F(HTTPRequestOperationTest, ServerThatDoesNotAnswerTimesOut) {
    // The reply would take 5 seconds and the request allows 0.2. As run waits up to 20 seconds,
    // the end seen here has to come from the request's own timeout and not from the wait giving
    // up.
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    const Outcome outcome = run("/slow", 0.2);
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->domain(), kit::net::URLErrorDomain);
    EXPECT_EQ(outcome.error->code(), URLError::TimedOut);
}

TEST_F(HTTPRequestOperationTest, ClosedPortCannotConnect) {
    const std::string path = "/";
    // Stopping the server leaves its port without a listener, so the connection is refused. The
    // server can still build its address afterwards, which makeOperation and the last check both
    // rely on.
    server.stop();
    const Outcome outcome = run(path);
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->code(), URLError::CannotConnectToHost);
    EXPECT_EQ(outcome.error->userInfo().get(kit::net::ErrorFailingURLStringKey).textOr(), server.url(path));
}

TEST_F(HTTPRequestOperationTest, UnusableURLFailsWithoutReachingAnyServer) {
    const std::vector<std::pair<std::string, long>> cases = {
        {"http://127.0.0.1:1/a b", URLError::BadURL},
        {"", URLError::BadURL},
        {"ftp://127.0.0.1/file", URLError::UnsupportedURL},
        {"file:///etc/passwd", URLError::UnsupportedURL},
    };
    for (const auto& [url, code] : cases) {
        // makeOperation would put the test server's address in front of these, so the request is
        // built by hand.
        SCOPED_TRACE(url);
        URLRequest request;
        request.url = url;
        Outcome outcome;
        auto operation = HTTPRequestOperation::operationWithRequest(request);
        // These blocks do the recording that makeOperation otherwise arranges: the wait below
        // looks at the counters, and the error is kept for its code.
        operation->setCompletionBlockWithSuccess([&](const auto&, const Value&) { ++outcome.successes; },
                                                 [&](const auto&, const kit::Error& error) {
                                                     ++outcome.failures;
                                                     outcome.error = error;
                                                 });
        operation->start();
        ASSERT_TRUE(kit::testing::runUntil([&] { return outcome.done(); }));
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error->code(), code);
    }
}

TEST_F(HTTPRequestOperationTest, CancelEndsWithCancelledFailureOnce) {
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    Outcome running;
    auto operation = makeOperation("/slow", running);
    operation->start();
    // Waiting until the server has the request makes sure that the cancellation hits a running
    // exchange and not one that has yet to be sent.
    ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == 1; }));
    operation->cancel();
    // The second cancel must not produce a second report. The loop is run until idle below, so
    // that a late duplicate would still be counted.
    operation->cancel();
    ASSERT_TRUE(kit::testing::runUntil([&] { return running.done(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(running.failures, 1);
    EXPECT_EQ(running.error->code(), URLError::Cancelled);
    EXPECT_TRUE(operation->isCancelled());

    // Cancelled before it started: starting it reports the cancellation and sends nothing.
    Outcome early;
    // No route is set for "/never", and none is needed, because the request must not reach the
    // server.
    auto never = makeOperation("/never", early);
    never->cancel();
    never->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return early.done(); }));
    EXPECT_EQ(early.error->code(), URLError::Cancelled);
    EXPECT_TRUE(server.requests("/never").empty());

    // Cancelling a finished operation changes nothing.
    server.route("GET", "/fast", ServerReply::json("[]"));
    Outcome finished;
    auto done = makeOperation("/fast", finished);
    done->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return finished.done(); }));
    // The success has been delivered already, so this cancel may neither add a failure nor leave
    // an error on the operation.
    done->cancel();
    kit::testing::runUntilIdle();
    EXPECT_EQ(finished.successes, 1);
    EXPECT_EQ(finished.failures, 0);
    EXPECT_FALSE(done->error());
}

TEST_F(HTTPRequestOperationTest, UploadProgressOnMainAddsUpToTheBody) {
    server.route("POST", "/upload", ServerReply::json("{}"));
    URLRequest big;
    big.url = server.url("/upload");
    big.httpMethod = "POST";
    // A body of 300000 bytes leaves room for several progress steps. The number of steps is up to
    // the transfer, so the test asks for at least one and checks the sums.
    big.httpBody.assign(300000, 'x');
    big.headers.set("Content-Type", "application/octet-stream");
    auto upload = HTTPRequestOperation::operationWithRequest(big);
    std::int64_t steps = 0, total = 0, expected = 0, sum = 0;
    bool progressOnMain = true;
    // The block gets the bytes added since its last call, then the running total, then the
    // expected total. Adding up the first must give the final value of the second, so a step that
    // is lost or reported twice shows as a difference between sum and total.
    upload->setUploadProgressBlock(
        [&](std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalExpected) {
            progressOnMain = progressOnMain && kit::dispatch::isMainThread();
            ++steps;
            sum += bytes;
            total = totalBytes;
            expected = totalExpected;
        });
    bool finished = false;
    // Both blocks set the flag, so a failed upload ends the wait at once and is then caught by the
    // check on error() instead of by a timeout.
    upload->setCompletionBlockWithSuccess([&](const auto&, const Value&) { finished = true; },
                                          [&](const auto&, const kit::Error&) { finished = true; });
    upload->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return finished; }));
    EXPECT_FALSE(upload->error());
    EXPECT_TRUE(progressOnMain);
    EXPECT_GE(steps, 1);
    EXPECT_EQ(total, 300000);
    EXPECT_EQ(sum, 300000);
    EXPECT_EQ(expected, 300000);
    EXPECT_EQ(server.lastRequest()->body.size(), 300000u);
}

TEST_F(HTTPRequestOperationTest, DownloadStreamsIntoAFileWithProgress) {
    std::string content;
    for (int i = 0; i < 50000; ++i) {
        // The letters repeat from a to z instead of being all the same, so that the comparison
        // with the written file can notice bytes that arrived out of place.
        content += static_cast<char>('a' + i % 26);
    }
    server.route("GET", "/package.zip", ServerReply::text(content, "application/zip"));
    const auto file = kit::Sandbox::documents() / "package.zip";
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner block closes the stream, which puts the old text on disk before the operation
        // opens the same path.
        std::ofstream old(file);
        old << "an older, longer file that must be replaced entirely by the download..............";
    }
    URLRequest request;
    request.url = server.url("/package.zip");
    auto operation = HTTPRequestOperation::operationWithRequest(request);
    // With an output file set, the body goes to disk while it arrives. The operation keeps no
    // copy, and so responseData() is expected to be empty at the end.
    operation->setOutputFile(file);
    std::int64_t received = 0, expected = 0, sum = 0;
    operation->setDownloadProgressBlock(
        [&](std::int64_t bytes, std::int64_t total, std::int64_t totalExpected) {
            sum += bytes;
            received = total;
            expected = totalExpected;
        });
    int successes = 0;
    operation->setCompletionBlockWithSuccess([&](const auto&, const Value&) { ++successes; }, nullptr);
    operation->start();
    // There is no failure block to record an end, so the wait asks the operation itself. The check
    // right after it relies on the success block having run by the time the operation is seen as
    // finished.
    ASSERT_TRUE(kit::testing::runUntil([&] { return operation->isFinished(); }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(received, 50000);
    EXPECT_EQ(sum, 50000);
    EXPECT_EQ(expected, 50000);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, content);
    EXPECT_TRUE(operation->responseData().empty());
}

TEST_F(HTTPRequestOperationTest, DownloadIntoAnUnwritablePlaceFails) {
    server.route("GET", "/f", ServerReply::text("data", "application/zip"));
    URLRequest request;
    request.url = server.url("/f");
    auto operation = HTTPRequestOperation::operationWithRequest(request);
    // The folder "missing-folder" does not exist, and the operation is not expected to create it,
    // so opening the file fails. The download test above creates the parent folder itself for this
    // reason.
    operation->setOutputFile(kit::Sandbox::documents() / "missing-folder" / "f.zip");
    std::optional<kit::Error> error;
    operation->setCompletionBlockWithSuccess(nullptr, [&](const auto&, const kit::Error& e) { error = e; });
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return operation->isFinished(); }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLError::CannotCreateFile);
}

TEST_F(HTTPRequestOperationTest, QueueHoldsOperationsUntilTheyFinishAndCancelsThemAll) {
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    server.route("GET", "/fast", ServerReply::json("{}"));
    auto queue = kit::create<kit::net::OperationQueue>();
    Outcome fast, slow1, slow2;
    auto a = makeOperation("/fast", fast);
    auto b = makeOperation("/slow", slow1);
    auto c = makeOperation("/slow", slow2);
    // Adding an operation to the queue also starts it: nothing here calls start, yet b is
    // executing a few lines further down.
    queue->addOperation(a);
    queue->addOperation(b);
    queue->addOperation(c);
    queue->addOperation(c); // already there
    // The loop has not run since the operations were added, so even the fast one is still counted.
    // The fourth add brought nothing new: a, b and c make 3.
    EXPECT_EQ(queue->operationCount(), 3u);
    EXPECT_TRUE(b->isExecuting());
    ASSERT_TRUE(kit::testing::runUntil([&] { return fast.done(); }));
    // The fast operation left the queue by itself when it ended, and the two that remain keep the
    // order they were added in.
    EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HTTPRequestOperation>>{b, c}));

    queue->cancelAllOperations();
    ASSERT_TRUE(kit::testing::runUntil([&] { return slow1.done() && slow2.done(); }));
    EXPECT_EQ(slow1.error->code(), URLError::Cancelled);
    EXPECT_EQ(slow2.error->code(), URLError::Cancelled);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(HTTPRequestOperationTest, AQueueKeepsTheOrderAddedWhateverOrderOperationsFinishIn) {
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    auto queue = kit::create<kit::net::OperationQueue>();
    // The vector has its full size before references to its elements are handed to the blocks.
    // Growing it later could move the elements and leave those blocks writing to freed memory.
    std::vector<Outcome> outcomes(8);
    std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
    for (auto& outcome : outcomes) {
        operations.push_back(makeOperation("/slow", outcome));
        queue->addOperation(operations.back());
    }
    // Most of them end, out of order: more than half the queue goes at once.
    for (int i : {6, 1, 7, 4, 5}) {
        // Cancelling 6, 1, 7, 4 and 5 takes five of the eight away and leaves 0, 2 and 3, which
        // must still be listed in that order.
        operations[static_cast<std::size_t>(i)]->cancel();
    }
    ASSERT_TRUE(kit::testing::runUntil([&] { return queue->operationCount() == 3; }));
    EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HTTPRequestOperation>>{
                                       operations[0], operations[2], operations[3]}));
    queue->addOperation(operations[2]); // already there
    Outcome later;
    auto added = makeOperation("/slow", later);
    queue->addOperation(added);
    // The count was 3 and became 4 with the new operation, so the wait for 3 below is over only
    // once this one has left. Had the repeated add above put operation 2 in twice, the list
    // checked next would differ.
    operations[2]->cancel();
    ASSERT_TRUE(kit::testing::runUntil([&] { return queue->operationCount() == 3; }));
    EXPECT_EQ(queue->operations(),
              (std::vector<std::shared_ptr<HTTPRequestOperation>>{operations[0], operations[3], added}));
    queue->cancelAllOperations();
    ASSERT_TRUE(kit::testing::runUntil([&] { return queue->operationCount() == 0; }));
    EXPECT_TRUE(queue->operations().empty());
}

TEST_F(HTTPRequestOperationTest, CancellingAllAfterOneEndedCancelsTheRestAndOnlyThem) {
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    auto queue = kit::create<kit::net::OperationQueue>();
    auto other = kit::create<kit::net::OperationQueue>();
    std::vector<Outcome> outcomes(3);
    std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
    for (auto& outcome : outcomes) {
        operations.push_back(makeOperation("/slow", outcome));
        queue->addOperation(operations.back());
    }
    // In a queue already: another queue leaves it alone.
    other->addOperation(operations[1]);
    // The second queue refused the operation, so it still belongs to the first one, and ending it
    // below must lower the first queue's count.
    EXPECT_EQ(other->operationCount(), 0u);
    // One ends and leaves its slot empty (too few empty ones to compact the queue); the queue is
    // not read before everything is cancelled.
    operations[1]->cancel();
    // The outcome is watched here and not the queue, so that the queue is left unread until the
    // operation's end has been delivered.
    ASSERT_TRUE(kit::testing::runUntil([&] { return outcomes[1].done(); }));
    EXPECT_EQ(queue->operationCount(), 2u);
    queue->cancelAllOperations();
    ASSERT_TRUE(kit::testing::runUntil([&] { return outcomes[0].done() && outcomes[2].done(); }));
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.failures, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), URLError::Cancelled);
    }
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_TRUE(queue->operations().empty());
    // A finished operation joins no queue.
    other->addOperation(operations[0]);
    EXPECT_EQ(other->operationCount(), 0u);
}

// A reset of the run loop between tests drops the task that would end an operation. The operation
// still ends, cancelled, and leaves its queue, with its blocks released unrun: a queue that
// outlives the test (a process-wide sender's) is not left waiting for it, nor what the blocks hold.
TEST_F(HTTPRequestOperationTest, AnOperationWhoseEndIsDroppedUnrunLeavesItsQueue) {
    server.route("GET", "/ok", ServerReply::json("{}"));
    server.route("GET", "/slow", ServerReply::json("{}").withDelay(5));
    // The body is one JSON string of 1331202 bytes: 1300 times 1024 letters and two quotes.
    server.route("GET", "/large", ServerReply::json("\"" + std::string(1300 * 1024, 'x') + "\""));
    struct Case {
        const char* name;
        const char* path;
        bool cancelFirst;
        bool cancelRunning;
    };
    const Case cases[] = {
        {"answered", "/ok", false, false},
        {"answered with a body read on a worker", "/large", false, false},
        {"cancelled while running", "/slow", false, true},
        {"cancelled before it started", "/ok", true, false},
    };
    auto queue = kit::create<kit::net::OperationQueue>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLRequest request;
        request.url = server.url(c.path);
        auto operation = HTTPRequestOperation::operationWithRequest(request);
        // Both blocks hold a share of this object, and the local share is given up once they are
        // set. From then on the weak pointer tells whether the blocks still exist, without keeping
        // anything alive itself.
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watched = held;
        int ran = 0;
        operation->setCompletionBlockWithSuccess([held, &ran](const auto&, const Value&) { ++ran; },
                                                 [held, &ran](const auto&, const kit::Error&) { ++ran; });
        held.reset();
        if (c.cancelFirst) {
            operation->cancel();
        }
        // An operation cancelled before its start is still accepted and counts in the queue until
        // its end is delivered, just like a running one.
        queue->addOperation(operation);
        if (c.cancelRunning) {
            operation->cancel();
        }
        // Every end is with the loop, and none has run.
        ASSERT_TRUE(HTTPRequestOperation::waitForPendingDeliveries(20 * kit::testing::kHangGuardStretch));
        EXPECT_EQ(queue->operationCount(), 1u);
        // The reset throws away the posted task. From here on the operation has to finish through
        // the destruction of that task and not through its running.
        kit::RunLoop::resetMain();
        EXPECT_EQ(queue->operationCount(), 0u);
        EXPECT_TRUE(queue->operations().empty());
        EXPECT_TRUE(operation->isFinished());
        // Even an operation whose reply had arrived counts as cancelled, because that reply was
        // never delivered to its blocks.
        EXPECT_TRUE(operation->isCancelled());
        ASSERT_TRUE(operation->error());
        EXPECT_EQ(operation->error()->code(), URLError::Cancelled);
        EXPECT_EQ(ran, 0);
        EXPECT_TRUE(watched.expired());
        // One more run of the loop shows that no second report of the end was waiting behind the
        // dropped one.
        kit::testing::runUntilIdle();
        EXPECT_EQ(ran, 0);
    }
}

// An operation's user info is its own: what is set through it stays with that operation.
TEST_F(HTTPRequestOperationTest, EachOperationHasAUserInfoOfItsOwn) {
    Outcome first, second;
    auto a = makeOperation("/none", first);
    auto b = makeOperation("/none", second);
    // The dictionary handed out shares its contents with the operation, so setting a key through
    // this local variable shows up in a->userInfo(). An empty dictionary common to all operations
    // would let the key appear in b too.
    kit::Dictionary info = a->userInfo();
    info.set("k", Value(1));
    EXPECT_EQ(a->userInfo().get("k").intValue(), 1);
    EXPECT_TRUE(b->userInfo().empty());
}

// Reply buffers are used again for later replies: each operation keeps its own bytes and only
// those, whichever reply came before it and however long it was.
TEST_F(HTTPRequestOperationTest, EachReplyKeepsExactlyItsOwnBytesWhateverCameBefore) {
    const std::string longText = "\"" + std::string(3000, 'x') + "\"";
    const std::string shortText = "\"ab\"";
    server.route("GET", "/long", ServerReply::json(longText));
    server.route("GET", "/short", ServerReply::json(shortText));
    server.route("GET", "/empty", ServerReply::json(""));
    // The order puts a 4-byte reply after one of 3002 bytes and an empty one after the short one,
    // so bytes left over in a reused buffer would show. The repeats cover growing again and two
    // replies of the same length in a row.
    for (const char* path : {"/long", "/short", "/empty", "/long", "/short", "/short"}) {
        Outcome outcome;
        // The operation lives for one pass of the loop. Its buffer is therefore free again before
        // the next operation starts, which gives the reuse a chance to happen.
        auto operation = makeOperation(path, outcome);
        EXPECT_TRUE(operation->userInfo().empty());
        operation->start();
        ASSERT_TRUE(kit::testing::runUntil([&] { return outcome.done(); })) << path;
        const std::string expected = path == std::string("/long")    ? longText
                                     : path == std::string("/short") ? shortText
                                                                     : "";
        EXPECT_EQ(kit::data::toString(operation->responseData()), expected) << path;
        EXPECT_EQ(operation->responseData().size(), expected.size()) << path;
    }
}

// An operation the program keeps until its very end (in a static) ends after its thread's own
// objects, the kept reply buffers among them: ending it then must not touch them.
TEST_F(HTTPRequestOperationTest, AnOperationKeptUntilTheProcessEndsEndsCleanly) {
    // In this style googletest runs the test binary afresh for the child process, which then goes
    // through this test from its beginning. The child so gets a server with threads of its own,
    // which a plain fork would not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server.route("GET", "/r", ServerReply::json(R"({"a":1})"));
    EXPECT_EXIT(
        {
            static HTTPRequestOperation::Ptr kept;
            for (int i = 0; i < 2; ++i) {
                Outcome outcome;
                auto operation = makeOperation("/r", outcome);
                operation->start();
                if (!kit::testing::runUntil([&] { return outcome.done(); })) {
                    // An early end without destructors and with code 3 cannot be mistaken for the
                    // expected code 0.
                    std::_Exit(3);
                }
                if (i == 0) {
                    // The first operation moves into the static and outlives this thread's
                    // thread-local objects, which std::exit destroys before it destroys statics.
                    // The second operation dies at the end of its pass, so one buffer is back with
                    // the thread while the other is still out. A crash during that teardown would
                    // change the exit code.
                    kept = operation; // the other one's buffer goes back to the thread now
                }
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program that shows its first screen before it sends anything holds the network library back:
// exchanges started meanwhile wait unsent and go out once it is opened; one cancelled meanwhile
// ends as cancelled without reaching the server. Meanwhile an
// address is told by its form alone. (In a process of its own: the library opens once a process.)
TEST_F(HTTPRequestOperationTest, ExchangesStartedWhileTheLibraryIsHeldGoOutWhenItOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server.route("GET", "/a", ServerReply::json(R"({"a":1})"));
    server.route("GET", "/b", ServerReply::json(R"({"b":1})"));
    // EXPECT_EXIT calls this in the child process only. Holding and opening the library there
    // leaves the parent process, and the other tests in it, untouched.
    auto heldThenOpened = [&] {
        // A failed assertion inside the child would not reach the parent's results, so trouble is
        // reported through stderr and an exit code other than 0.
        auto fail = [](const char* why) {
            std::fprintf(stderr, "%s\n", why);
            std::_Exit(3);
        };
        using kit::net::Session;
        // Holding has to come before the first exchange of the process, or there would be nothing
        // left to hold back.
        Session::holdLibrary();
        // While the library is held, the form alone decides: an upper-case scheme passes, while
        // another scheme, a missing host, a space, a broken percent escape and a missing scheme
        // are turned down.
        if (!Session::isValidURL(server.url("/a")) || !Session::isValidURL("HTTPS://example.org") ||
            Session::isValidURL("ftp://127.0.0.1/x") || Session::isValidURL("http:///x") ||
            Session::isValidURL("http://127.0.0.1/a b") || Session::isValidURL("http://127.0.0.1/%zz") ||
            Session::isValidURL("127.0.0.1/a")) {
            fail("an address was misjudged by its form");
        }
        Outcome sent, cancelled;
        auto first = makeOperation("/a", sent);
        auto second = makeOperation("/b", cancelled);
        first->start();
        second->start();
        second->cancel();
        // The condition is turned round here: the wait is meant to run out after half a second,
        // and becoming true means that something was sent too early.
        if (kit::testing::runUntil([&] { return server.requestCount() > 0 || sent.done(); }, 0.5)) {
            fail("an exchange went out while the library was held");
        }
        Session::openLibrary();
        if (!kit::testing::runUntil([&] { return sent.done() && cancelled.done(); }, 20)) {
            fail("the waiting exchanges did not end once the library opened");
        }
        // The first exchange must have gone out with its own reply and the second must have ended
        // as cancelled. The server's list for "/b" has to be empty, as the cancel came before the
        // opening.
        if (sent.successes != 1 || sent.object["a"].intValue() != 1 || cancelled.failures != 1 ||
            cancelled.error->code() != URLError::Cancelled || !server.requests("/b").empty()) {
            fail("the waiting exchanges ended wrongly");
        }
        std::exit(0);
    };
    EXPECT_EXIT(heldThenOpened(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HTTPRequestOperationTest, ManyConcurrentRequestsAllComplete) {
    // The reply repeats the number from the query, so each answer can be traced to the request
    // that asked for it: "/n?i=7" gives {"i":7}.
    server.route("GET", "/n", [](const ServerRequest& request) {
        return ServerReply::json("{\"i\":" + request.param("i") + "}");
    });
    constexpr int kCount = 40;
    // All 40 outcomes exist before the first operation refers to one, because a growing vector
    // could move them away from under the blocks.
    std::vector<Outcome> outcomes(kCount);
    std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
    for (int i = 0; i < kCount; ++i) {
        operations.push_back(
            makeOperation("/n?i=" + std::to_string(i), outcomes[static_cast<std::size_t>(i)]));
        operations.back()->start();
    }
    ASSERT_TRUE(kit::testing::runUntil([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.done(); });
    }));
    for (int i = 0; i < kCount; ++i) {
        // Completing is not enough: outcome i must hold the number i, or replies were mixed up
        // between exchanges that ran at the same time.
        EXPECT_EQ(outcomes[static_cast<std::size_t>(i)].object["i"].intValue(), i);
    }
}

} // namespace

namespace {

TEST(HTTPRequestOperationOwnershipTest, OperationWithoutOwnerDoesNotStart) {
    kit::net::URLRequest request;
    request.url = "http://127.0.0.1:1/";
    // The operation sits on the stack, so no shared pointer owns it. Starting it then must have no
    // effect, and cancelling it marks it as cancelled without finishing it. Nothing is sent to the
    // address.
    kit::net::HTTPRequestOperation operation(request);
    operation.start();
    operation.cancel();
    EXPECT_FALSE(operation.isExecuting());
    EXPECT_FALSE(operation.isFinished());
    EXPECT_TRUE(operation.isCancelled());
}

// The session's engine runs on the main run loop: what other threads start or cancel is handed
// to it, and waits on the loop thread drive the exchanges.
class SessionOnTheLoopTest : public kit::testing::ServerTest {
protected:
    // What one exchange reported at its end. The plain fields are written before count goes up, so
    // they are to be read only once count has been seen to change. A count of 2 on a single
    // exchange would mean that it ended twice.
    struct Ended {
        std::atomic<int> count{0};
        std::atomic<bool> onLoop{false};
        std::optional<kit::Error> error;
        std::optional<long> status;
        std::string url;
    };
    // The callback holds a share of the record, so an exchange that ends after its test has
    // returned still writes into live memory.
    kit::net::Session::Callbacks recordInto(const std::shared_ptr<Ended>& ended) {
        kit::net::Session::Callbacks callbacks;
        callbacks.didComplete = [ended](std::optional<kit::net::HTTPURLResponse>&& response,
                                        std::optional<kit::Error>&& error) {
            ended->onLoop = kit::RunLoop::main().isLoopThread();
            ended->error = std::move(error);
            if (response) {
                ended->status = response->statusCode;
                ended->url = response->url;
            }
            // Counting comes last: whoever sees the new count also sees the error, status and url
            // stored above.
            ++ended->count;
        };
        return callbacks;
    }
    URLRequest request(const std::string& path) {
        URLRequest made;
        made.url = server.url(path);
        return made;
    }
};

// The session keeps what the blocks point at until the completion has run, and no longer: for an
// exchange that completes and for one whose address cannot be sent.
TEST_F(SessionOnTheLoopTest, TheOwnerLivesUntilTheCompletionRanAndNoLonger) {
    server.route("GET", "/o", ServerReply::text("ok"));
    // The second address has a space in its host and cannot be sent, so its completion comes
    // without any exchange having taken place.
    for (const std::string& url : {server.url("/o"), std::string("http://bad host/")}) {
        auto owner = std::make_shared<int>(7);
        const std::weak_ptr<int> watched = owner;
        auto ended = std::make_shared<Ended>();
        auto callbacks = recordInto(ended);
        bool aliveInCompletion = false;
        // The recording callback is moved into the new one, which first notes whether the owner is
        // still alive. It captures the weak pointer because a shared one would itself keep the
        // owner alive and spoil the check.
        callbacks.didComplete = [record = std::move(callbacks.didComplete), &aliveInCompletion,
                                 watched](std::optional<kit::net::HTTPURLResponse>&& response,
                                          std::optional<kit::Error>&& error) {
            aliveInCompletion = !watched.expired();
            record(std::move(response), std::move(error));
        };
        // The local share is moved away, so the session's callbacks are now the sole holder and
        // the weak pointer follows their lifetime.
        callbacks.owner = std::move(owner);
        URLRequest made;
        made.url = url;
        kit::net::Session::shared().start(made, std::move(callbacks));
        EXPECT_FALSE(watched.expired()) << url;
        ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 1; })) << url;
        EXPECT_TRUE(aliveInCompletion) << url;
        EXPECT_TRUE(watched.expired()) << url;
    }
}

TEST_F(SessionOnTheLoopTest, ReusedConnectionsSendEachRequestAsItWasMade) {
    for (const char* method : {"GET", "POST", "PUT", "HEAD"}) {
        server.route(method, "/m", ServerReply::text("reply"));
    }
    struct Case {
        const char* method;
        std::string body;
    };
    // One after another on the same connection and transfer handle, each method after each.
    const std::vector<Case> cases = {{"POST", "a=1"}, {"GET", ""}, {"PUT", "b=2"}, {"HEAD", ""},
                                     {"POST", ""},    {"GET", ""}, {"HEAD", ""},   {"POST", "c=3"}};
    // Each request waits for the one before it, so the connection is free to be used again.
    // Settings left over from the previous method would show: a GET after the first POST must not
    // carry "a=1", and an empty POST after a HEAD must arrive as a POST with an empty body.
    for (const auto& c : cases) {
        URLRequest made = request("/m");
        made.httpMethod = c.method;
        made.httpBody.assign(c.body.begin(), c.body.end());
        auto ended = std::make_shared<Ended>();
        kit::net::Session::shared().start(made, recordInto(ended));
        ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 1; })) << c.method;
        EXPECT_FALSE(ended->error) << c.method;
        EXPECT_EQ(ended->status, 200) << c.method;
        const auto received = server.lastRequest();
        ASSERT_TRUE(received);
        EXPECT_EQ(received->method, c.method);
        EXPECT_EQ(received->body, c.body) << c.method;
    }
}

// Connections end in every way between exchanges while many requests wait for one: kept, closed
// by the server without a word, closed as the reply says. The sockets' numbers come back for new
// connections, and each new connection is watched afresh: every request ends with its reply.
TEST_F(SessionOnTheLoopTest, ConnectionsEndingBetweenExchangesHoldUpNoRequest) {
    using kit::testing::RawReply;
    // Three ways for a connection to end: it stays open, the server closes it without announcing
    // that, or it closes after a reply that says so in its Connection header.
    server.routeRaw("/keep", RawReply::http(200, "[1]", "application/json", {}, RawReply::End::KeepAlive));
    server.routeRaw("/silent", RawReply::http(200, "[2]", "application/json", {}, RawReply::End::Close));
    server.routeRaw("/told", RawReply::http(200, "[3]", "application/json", {{"Connection", "close"}},
                                            RawReply::End::Close));
    const std::vector<std::string> paths = {"/keep", "/silent", "/keep", "/told", "/keep", "/keep", "/told"};
    // The second wave starts with whatever connections the first one left behind, some open and
    // some closed by the server.
    for (int wave = 0; wave < 2; ++wave) {
        std::vector<std::shared_ptr<Ended>> ended;
        for (int i = 0; i < 40; ++i) {
            URLRequest made;
            // Seven paths spread over 40 requests: 23 go to "/keep", 6 to "/silent" and 11 to
            // "/told", so all the ways of ending are mixed within each wave.
            made.url = server.rawURL(paths[static_cast<std::size_t>(i) % paths.size()]);
            // A request that is held up ends with an error after 10 seconds, before the 20 seconds
            // of the wait are over, so the failure can be pinned to its number.
            made.timeoutInterval = 10;
            ended.push_back(std::make_shared<Ended>());
            kit::net::Session::shared().start(made, recordInto(ended.back()));
        }
        ASSERT_TRUE(kit::testing::runUntil(
            [&] {
                return std::all_of(ended.begin(), ended.end(), [](const auto& e) { return e->count == 1; });
            },
            20))
            << "wave " << wave;
        for (std::size_t i = 0; i < ended.size(); ++i) {
            EXPECT_FALSE(ended[i]->error) << "wave " << wave << ", request " << i;
            EXPECT_EQ(ended[i]->status, 200) << "wave " << wave << ", request " << i;
        }
    }
}

// Requests with the same header fields share the lines made of them: each request still sends its
// own fields, and only those, whatever was sent before it.
TEST_F(SessionOnTheLoopTest, EachRequestSendsItsOwnHeaderFields) {
    server.route("GET", "/h", ServerReply::text("ok"));
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The list repeats a set of fields, drops one, drops both, changes one value, returns to the
    // first set and finally turns its order round. Lines shared by mistake between two of these
    // sets would send a wrong or surplus field.
    const std::vector<Fields> cases = {
        {{"X-A", "1"}, {"X-B", "2"}},
        {{"X-A", "1"}, {"X-B", "2"}},
        {{"X-A", "1"}},
        {},
        {{"X-A", "1"}, {"X-B", "3"}},
        {{"X-A", "1"}, {"X-B", "2"}},
        {{"X-B", "2"}, {"X-A", "1"}},
    };
    // Finds a field among those received, ignoring case in its name. An empty optional means that
    // it was not sent at all, which is different from being sent without a value.
    const auto sent = [](const kit::testing::ServerRequest& received, const std::string& name) {
        std::optional<std::string> value;
        for (const auto& [field, text] : received.headers) {
            if (kit::net::HeaderFields::namesEqual(field, name)) {
                value = text;
            }
        }
        return value;
    };
    for (const auto& fields : cases) {
        URLRequest made = request("/h");
        for (const auto& [name, value] : fields) {
            made.headers.set(name, value);
        }
        auto ended = std::make_shared<Ended>();
        kit::net::Session::shared().start(made, recordInto(ended));
        ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 1; }));
        const auto received = server.lastRequest();
        ASSERT_TRUE(received);
        for (const char* name : {"X-A", "X-B"}) {
            // Both sides are optional, so this also checks absence: after a request with X-A and
            // X-B, the one that sets only X-A must arrive without X-B.
            EXPECT_EQ(sent(*received, name), made.headers.value(name)) << name;
        }
    }
}

// The address checked last is kept parsed for the request made of it: a request for any other
// address, or for one checked before another, still goes where its own text says.
TEST_F(SessionOnTheLoopTest, EachRequestGoesToItsOwnAddressWhateverWasCheckedLast) {
    for (const char* path : {"/a", "/b"}) {
        server.route("GET", path, ServerReply::text(path));
    }
    struct Case {
        std::vector<std::string> checked;
        std::string sent;
    };
    const std::vector<Case> cases = {
        {{"/a"}, "/a"},     {{"/a"}, "/b"},     {{"/a", "/b"}, "/a"},
        {{"/b"}, "/b?x=1"}, {{"/b?x=1"}, "/b"}, {{}, "/a"},
    };
    // The cases cover sending what was just checked, sending something else, sending the one
    // checked before the last, and sending without a check of its own. "/b" and "/b?x=1" are tried
    // both ways round because one is the beginning of the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        for (const auto& path : c.checked) {
            ASSERT_TRUE(kit::net::Session::isValidURL(server.url(path)));
        }
        auto ended = std::make_shared<Ended>();
        kit::net::Session::shared().start(request(c.sent), recordInto(ended));
        ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 1; }));
        EXPECT_EQ(ended->status, 200);
        const auto received = server.lastRequest();
        ASSERT_TRUE(received);
        // The server reports path and query apart, so they are joined again with a question mark,
        // which is left out when there is no query.
        EXPECT_EQ(received->path + (received->query.empty() ? "" : "?" + received->query), c.sent);
    }
}

// A response names the address that answered it: after a redirect the one it led to, and on a
// handle that served other addresses (of other servers too) before, its own.
TEST_F(SessionOnTheLoopTest, EachResponseNamesTheAddressThatAnsweredIt) {
    // A second server listens at an address of its own, so that the exchanges below switch between
    // hosts as well as between paths.
    kit::testing::TestServer other;
    ASSERT_TRUE(other.start());
    other.route("GET", "/picture.png", ServerReply::text("png", "image/png"));
    server.route("GET", "/page.html", ServerReply::text("page", "text/html"));
    // A 303 tells the client to fetch the new place with GET. "/page.html" is routed for GET
    // alone, so the status 200 below also shows that the method changed. The Location is relative,
    // and the response must name the full address made from it.
    server.route("POST", "/form",
                 ServerReply::text("", "text/plain", 303).withHeader("Location", "/page.html?done=1"));
    struct Case {
        std::string url;
        std::string method;
        std::string answered;
    };
    const std::vector<Case> cases = {
        {other.url("/picture.png"), "GET", other.url("/picture.png")},
        {server.url("/page.html?a=1"), "GET", server.url("/page.html?a=1")},
        {other.url("/picture.png"), "GET", other.url("/picture.png")},
        {server.url("/form"), "POST", server.url("/page.html?done=1")},
        {server.url("/page.html"), "GET", server.url("/page.html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        URLRequest made;
        made.url = c.url;
        made.httpMethod = c.method;
        auto ended = std::make_shared<Ended>();
        kit::net::Session::shared().start(made, recordInto(ended));
        ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 1; }));
        EXPECT_EQ(ended->status, 200);
        EXPECT_EQ(ended->url, c.answered);
    }
}

TEST_F(SessionOnTheLoopTest, StartsAndCancelsFromOtherThreadsEndOnTheLoop) {
    server.route("GET", "/quick", ServerReply::text("ok"));
    server.route("GET", "/slow", ServerReply::text("late").withDelay(5));
    auto quick = std::make_shared<Ended>();
    auto slow = std::make_shared<Ended>();
    kit::net::Session::TransferId slowId = 0;
    // Joining at once means that slowId is written before this thread reads it, and that the
    // references captured by the lambda stay valid. The exchanges go on afterwards, on the loop.
    std::thread([&] {
        kit::net::Session::shared().start(request("/quick"), recordInto(quick));
        slowId = kit::net::Session::shared().start(request("/slow"), recordInto(slow));
    }).join();
    // The slow request must have reached the server too, so that the cancel below meets an
    // exchange that is under way.
    ASSERT_TRUE(kit::testing::runUntil([&] { return quick->count == 1 && server.requestCount() == 2; }));
    EXPECT_TRUE(quick->onLoop);
    EXPECT_EQ(quick->status, 200);

    std::thread([&] { kit::net::Session::shared().cancel(slowId); }).join();
    ASSERT_TRUE(kit::testing::runUntil([&] { return slow->count == 1; }));
    EXPECT_TRUE(slow->onLoop);
    ASSERT_TRUE(slow->error);
    EXPECT_EQ(slow->error->code(), URLError::Cancelled);
    kit::testing::runUntilIdle();
    // After the loop has gone idle, one end for each exchange makes 2; a cancelled exchange that
    // reported again would make it 3.
    EXPECT_EQ(quick->count + slow->count, 2);
}

// This process's sockets connected to the port (the client's ends of its connections to it).
std::vector<int> socketsConnectedTo(int port) {
    std::vector<int> found;
    // On Linux this folder has one entry per open descriptor, named by its number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // getpeername fails on files and on sockets without a peer, which leaves them out. The
        // server runs in this same process, but its accepted sockets have the client's port as
        // their peer port, so comparing with the server's port picks the client's ends.
        if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port) {
            found.push_back(descriptor);
        }
    }
    return found;
}

bool hasKeepAlive(int descriptor) {
    int on = 0;
    socklen_t length = sizeof on;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, &length) == 0 && on != 0;
}

// An exchange the server holds open sits silent on its connection: keep-alive probes find a peer
// gone meanwhile, on a connection opened for it and on one a plain exchange opened before it.
TEST_F(SessionOnTheLoopTest, AConnectionCarryingAHeldExchangeProbesForAPeerGone) {
    using kit::testing::RawReply;
    server.routeRaw("/plain", RawReply::http(200, "[1]", "application/json", {}, RawReply::End::KeepAlive));
    server.routeRaw("/held", RawReply::bytes("", RawReply::End::Stall));
    for (const bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "reused connection" : "new connection");
        // Connections left from earlier exchanges have to be gone first. Otherwise the "new
        // connection" pass could reuse one of them, and the count of one socket further down would
        // not hold.
        ASSERT_TRUE(kit::testing::runUntil([&] { return socketsConnectedTo(server.rawPort()).empty(); }));
        // The wait below looks for exactly one request to "/held", so the one from the pass before
        // must not be counted.
        server.clearRequests();
        if (reused) {
            auto plain = std::make_shared<Ended>();
            URLRequest made;
            made.url = server.rawURL("/plain");
            kit::net::Session::shared().start(made, recordInto(plain));
            ASSERT_TRUE(kit::testing::runUntil([&] { return plain->count == 1; }));
            ASSERT_EQ(plain->status, 200);
        }
        URLRequest made;
        made.url = server.rawURL("/held");
        // This marks the exchange as one the server keeps open without answering, and the
        // keep-alive check below depends on it. The plain request that comes first in the second
        // pass does not set it.
        made.heldByServer = true;
        auto held = std::make_shared<Ended>();
        const auto id = kit::net::Session::shared().start(made, recordInto(held));
        ASSERT_TRUE(kit::testing::runUntil([&] { return server.requests("/held").size() == 1; }));
        const auto sockets = socketsConnectedTo(server.rawPort());
        // One connection: the held exchange took the plain one's.
        ASSERT_EQ(sockets.size(), 1u);
        // In the second pass the socket was opened for the plain exchange, so the probing has to
        // be switched on when the held exchange takes it over, not just when a connection is
        // opened.
        EXPECT_TRUE(hasKeepAlive(sockets.front()));
        kit::net::Session::shared().cancel(id);
        ASSERT_TRUE(kit::testing::runUntil([&] { return held->count == 1; }));
    }
}

// Whether the run loop's descriptor set holds the descriptor (its epoll set's entries, as the
// kernel lists them).
bool loopWatches(int descriptor) {
    // For an epoll descriptor, Linux lists each watched descriptor here as "tfd:" followed by its
    // number. Reading word by word finds those pairs and passes over the other fields.
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(kit::RunLoop::main().readinessDescriptor()));
    std::string word;
    while (info >> word) {
        int target = -1;
        if (word == "tfd:" && info >> target && target == descriptor) {
            return true;
        }
    }
    return false;
}

// A kept connection stays watched between exchanges; when the server closes it meanwhile, the loop
// lets it go (it would be reported ready on every turn otherwise), and the next request gets a
// connection of its own.
TEST_F(SessionOnTheLoopTest, AKeptConnectionTheServerClosesBetweenExchangesIsLetGo) {
    using kit::testing::RawReply;
    // Kept by the client (nothing says otherwise), closed by the server.
    server.routeRaw("/silent", RawReply::bytes("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                               "Content-Length: 3\r\n\r\n[2]",
                                               RawReply::End::Close));
    // The second round finds the first connection gone: the count of exactly one socket holds only
    // if the closed one was released and a fresh one opened.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto ended = std::make_shared<Ended>();
        URLRequest made;
        made.url = server.rawURL("/silent");
        kit::net::Session::shared().start(made, recordInto(ended));
        ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 1; }));
        ASSERT_EQ(ended->status, 200);
        const auto sockets = socketsConnectedTo(server.rawPort());
        ASSERT_EQ(sockets.size(), 1u);
        const int kept = sockets.front();
        // The server's close reaches the client.
        ASSERT_TRUE(kit::testing::runUntil([&] {
            // poll runs with no waiting time and returns 1 once the server's close can be seen. It
            // also does so when the client has already closed the descriptor, which poll reports
            // as invalid, so either order of events satisfies it. The loop must have stopped
            // watching the descriptor as well.
            pollfd ready{kept, POLLIN, 0};
            return ::poll(&ready, 1, 0) == 1 && !loopWatches(kept);
        }));
    }
}

TEST_F(SessionOnTheLoopTest, AnUnusableAddressEndsAfterStartReturnsNotInsideIt) {
    auto ended = std::make_shared<Ended>();
    URLRequest other = request("/x");
    // Replacing the four letters "http" with "ftp" leaves a well-formed address with a scheme the
    // session does not support.
    other.url.replace(0, 4, "ftp");
    kit::net::Session::shared().start(other, recordInto(ended));
    URLRequest bad;
    bad.url = "not an address";
    kit::net::Session::shared().start(bad, recordInto(ended));
    // Neither callback may run inside start, so a caller can finish its own bookkeeping first.
    // Both ends arrive once the loop turns.
    EXPECT_EQ(ended->count, 0);
    ASSERT_TRUE(kit::testing::runUntil([&] { return ended->count == 2; }));
    // Both exchanges write into the same record and the later one overwrites the error, so finding
    // BadURL means that the ends came in the order of the starts.
    EXPECT_EQ(ended->error->code(), URLError::BadURL);
}

TEST_F(SessionOnTheLoopTest, WaitsOnTheLoopThreadDriveTheExchangesWithoutRunningTasks) {
    server.route("GET", "/a", ServerReply::text("a"));
    auto ended = std::make_shared<Ended>();
    bool taskRan = false;
    kit::net::Session::shared().start(request("/a"), recordInto(ended));
    // The task is in the loop's queue before the wait begins, so a wait that ran tasks would be
    // caught by taskRan.
    kit::RunLoop::main().post([&] { taskRan = true; });
    // This drives the exchange to its end on the loop thread, completion callback included, and
    // leaves posted tasks where they are. The task runs only with the ordinary turn of the loop
    // below.
    ASSERT_TRUE(kit::net::Session::shared().waitUntilIdle(10));
    EXPECT_EQ(ended->count, 1);
    EXPECT_EQ(ended->status, 200);
    EXPECT_FALSE(taskRan);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(taskRan);
}

} // namespace
