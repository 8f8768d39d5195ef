// Replies no well-behaved server sends, written byte for byte: cut off, broken, dripped, stalled,
// oversized or nested without end. Each must end in exactly one block on the main run loop with
// the error the app's texts are chosen by, and nothing the caller added for its own server may
// follow a redirect to another one.

#include "OperationOutcome.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Sandbox.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using kit::Value;
using kit::net::HTTPRequestOperation;
using kit::net::URLRequest;
using kit::testing::RawReply;
namespace URLError = kit::net::URLError;

using Delivered = kit::testing::Outcome;

// Plays scripted byte-level replies from a local test server to HTTPRequestOperation and checks
// the one outcome each request reports. A test registers a reply under a path, builds an operation
// whose result is written into a Delivered, starts it and turns the main run loop until the
// Delivered is done. What the server saw is then read back from its request log. The response
// length limit is set on the operation class and not on an instance, so it also governs the
// operations that come after. The header helper leaves its block open: callers append further
// fields and the blank line, or omit that line to cut the reply short.
std::string header(const std::string& extra = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extra;
}

class HostileReplyTest : public kit::testing::ServerTest {
protected:
    // The recorder is attached before the caller can start the operation, so no outcome is missed.
    // The Delivered is filled in later through the reference and must stay at the same address
    // until the operation has ended.
    HTTPRequestOperation::Ptr makeOperation(URLRequest request, Delivered& delivered) {
        auto operation = HTTPRequestOperation::operationWithRequest(std::move(request));
        kit::testing::recordJSONOutcome(operation, delivered);
        return operation;
    }

    // Runs one request to its end. After the first outcome the loop is turned until idle, so that
    // a second block still on its way would raise the sum above 1. The checks are EXPECT and not
    // ASSERT because a fatal assertion cannot be used in a function that returns a value.
    Delivered send(URLRequest request) {
        Delivered delivered;
        auto operation = makeOperation(std::move(request), delivered);
        operation->start();
        EXPECT_TRUE(kit::testing::runUntil([&] { return delivered.done(); }, 20));
        kit::testing::runUntilIdle();
        EXPECT_EQ(delivered.successes + delivered.failures, 1);
        EXPECT_TRUE(delivered.onMain);
        return delivered;
    }

    URLRequest get(const std::string& url, double timeout = URLRequest::kDefaultTimeoutInterval) {
        URLRequest request;
        request.url = url;
        request.timeoutInterval = timeout;
        return request;
    }
};

TEST_F(HostileReplyTest, EachBrokenReplyEndsInItsError) {
    struct Case {
        const char* name;
        RawReply reply;
        std::string domain; // empty: a success
        long code = 0;
        double timeout = URLRequest::kDefaultTimeoutInterval;
    };
    // Balanced brackets, so only the depth can be objected to. At 400,000 bytes the text stays
    // under the 500,000 limit set below; a longer one would end in the length error and never test
    // the parser.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string dripped = R"({"error":0,"data":[1,2,3]})";
    // Cut replies promise more than they send: the cut body declares 40 bytes and carries 11, and
    // the cut chunked one delivers a whole chunk of b (11) bytes but no closing zero chunk.
    // Stalled replies pair with a 0.3 second time-out, far inside the 20 seconds that send waits.
    // The NUL case passes its length, 22, explicitly, since a string built from the bare literal
    // would stop at the NUL and leave valid JSON.
    const std::vector<Case> cases = {
        {"cut inside the header block", RawReply::bytes(header()), kit::net::URLErrorDomain,
         URLError::NetworkConnectionLost},
        {"cut inside the status line", RawReply::bytes("HTTP/1.1 200"), kit::net::URLErrorDomain,
         URLError::NetworkConnectionLost},
        {"cut body", RawReply::bytes(header("Content-Length: 40\r\n\r\n") + R"({"error":0,)"),
         kit::net::URLErrorDomain, URLError::NetworkConnectionLost},
        {"cut chunked body",
         RawReply::bytes(header("Transfer-Encoding: chunked\r\n\r\n") + "b\r\n{\"error\":0,\r\n"),
         kit::net::URLErrorDomain, URLError::NetworkConnectionLost},
        {"stall before anything", RawReply{{}, RawReply::End::Stall}, kit::net::URLErrorDomain,
         URLError::TimedOut, 0.3},
        {"stall after the header block",
         RawReply::bytes(header("Content-Length: 10\r\n\r\n"), RawReply::End::Stall),
         kit::net::URLErrorDomain, URLError::TimedOut, 0.3},
        {"stall inside the body",
         RawReply::bytes(header("Content-Length: 10\r\n\r\n{\"a\""), RawReply::End::Stall),
         kit::net::URLErrorDomain, URLError::TimedOut, 0.3},
        {"dripped a byte at a time", RawReply::drip(RawReply::http(200, dripped).text(), 1, 0.001), "", 0},
        {"status line that is no status line", RawReply::bytes("HTTP/1.1 abc\r\n\r\n{}"),
         kit::net::URLErrorDomain, URLError::CannotParseResponse},
        {"not HTTP at all", RawReply::bytes("SSH-2.0-OpenSSH\r\n\r\n"), kit::net::URLErrorDomain,
         URLError::CannotParseResponse},
        {"1 MB header line",
         RawReply::bytes(
             header("X-Filler: " + std::string(1u << 20, 'a') + "\r\nContent-Length: 2\r\n\r\n{}")),
         kit::net::URLErrorDomain, URLError::CannotParseResponse},
        {"header block of many short lines past the bound", RawReply::bytes([] {
             std::string fields;
             // Counts the fields alone, so the block is over the bound even before the status line
             // is added. Each line is only a little over 100 bytes, which leaves the total as the
             // one thing to refuse.
             for (int i = 0; fields.size() <= kit::net::Session::kMaximumHeaderBlock; ++i) {
                 fields += "X-F" + std::to_string(i) + ": " + std::string(100, 'b') + "\r\n";
             }
             return header(fields + "Content-Length: 2\r\n\r\n{}");
         }()),
         kit::net::URLErrorDomain, URLError::CannotParseResponse},
        {"interim blocks that together pass the bound", RawReply::bytes([] {
             std::string blocks;
             for (int block = 0; block < 3; ++block) {
                 blocks += "HTTP/1.1 103 Early Hints\r\n";
                 // A line takes at least 114 bytes, so dividing half the bound by 110 makes each
                 // block slightly larger than half. One block alone passes; the three together do
                 // not, which fails only if the count runs on across interim blocks.
                 for (std::size_t i = 0; i < kit::net::Session::kMaximumHeaderBlock / 2 / 110; ++i) {
                     blocks += "Link: </" + std::to_string(i) + ">; " + std::string(100, 'b') + "\r\n";
                 }
                 blocks += "\r\n";
             }
             return blocks + header("Content-Length: 2\r\n\r\n{}");
         }()),
         kit::net::URLErrorDomain, URLError::CannotParseResponse},
        {"200,000 levels of nesting", RawReply::http(200, deep), kit::net::CocoaErrorDomain,
         kit::net::PropertyListReadCorruptError},
        {"NUL inside the body", RawReply::http(200, std::string("{\"error\":0}\0{\"not json", 22)),
         kit::net::CocoaErrorDomain, kit::net::PropertyListReadCorruptError},
        {"body longer than the limit", RawReply::http(200, "[" + std::string(600000, ' ') + "]"),
         kit::net::URLErrorDomain, URLError::DataLengthExceedsMaximum},
    };
    // Sits between the nested body of 400,000 bytes, which has to reach the parser, and the last
    // case's 600,002, which must not.
    HTTPRequestOperation::setMaximumResponseLength(500000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so each registration has to take the place of the one before
        // it.
        server.routeRaw("/hostile", c.reply);
        const Delivered delivered = send(get(server.rawURL("/hostile"), c.timeout));
        if (c.domain.empty()) {
            // The streamed message is evaluated only when the assertion fails, so a success, which
            // has no error, never dereferences one.
            ASSERT_EQ(delivered.successes, 1) << delivered.error->localizedDescription();
            EXPECT_EQ(delivered.object["data"].count(), 3u);
        } else {
            ASSERT_EQ(delivered.failures, 1);
            // Domain and code are compared together because a code has a meaning only within its
            // domain.
            EXPECT_EQ(delivered.error->domain(), c.domain);
            EXPECT_EQ(delivered.error->code(), c.code);
        }
    }
}

TEST_F(HostileReplyTest, FieldsForOurServerStayBehindOnARedirectToAnotherOne) {
    struct Case {
        const char* name;
        std::string target; // where the first server sends the client
        bool keepsToken;
    };
    // The raw listener is another port; "localhost" is another host name for the same address.
    const std::vector<Case> cases = {
        {"same server, relative", "/landing", true},
        {"same server, absolute", server.rawURL("/landing"), true},
        {"another host", server.rawURL("/landing", "localhost"), false},
        {"another port", server.url("/landing"), false},
    };
    // Both listeners need a landing page: the raw one serves the first three targets, the ordinary
    // one serves the case that changes port.
    server.route("GET", "/landing", kit::testing::ServerReply::json(R"({"landed":1})"));
    server.routeRaw("/landing", RawReply::http(200, R"({"landed":1})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that the count of one landing below belongs to this case alone.
        server.clearRequests();
        server.routeRaw("/moved", RawReply::http(302, "", "text/html", {{"Location", c.target}}));
        URLRequest request = get(server.rawURL("/moved"));
        // Two fields with different fates: the token is the caller's own and may go only to the
        // server it was set for, while User-Agent has to arrive after every redirect. Dropping all
        // fields would therefore fail as surely as keeping all of them.
        request.headers.set("token", "secret-token");
        request.headers.set("User-Agent", "campus/1");
        const Delivered delivered = send(request);
        ASSERT_EQ(delivered.successes, 1);
        EXPECT_EQ(delivered.object["landed"].intValue(), 1);
        const auto landed = server.requests("/landing");
        ASSERT_EQ(landed.size(), 1u);
        EXPECT_EQ(landed[0].header("token").has_value(), c.keepsToken);
        EXPECT_EQ(landed[0].header("User-Agent"), "campus/1");
    }
}

TEST_F(HostileReplyTest, RedirectsChangeTheMethodAsHTTPSays) {
    struct Case {
        int status;
        std::string method; // of the request that follows
        bool keepsBody;
    };
    // A POST turns into a GET without a body on 301, 302 and 303, whereas 307 and 308 repeat it
    // unchanged.
    const std::vector<Case> cases = {
        {301, "GET", false}, {302, "GET", false}, {303, "GET", false},
        {307, "POST", true}, {308, "POST", true},
    };
    server.routeRaw("/after", RawReply::http(200, "{}"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.clearRequests();
        // The redirect has a body of its own that is not JSON. A success shows that the answer
        // read was the one from the landing path and not this text.
        server.routeRaw("/post", RawReply::http(c.status, "moved", "text/plain", {{"Location", "/after"}}));
        URLRequest request = get(server.rawURL("/post"));
        request.httpMethod = "POST";
        request.httpBody = kit::Data{'a', '=', '1'};
        request.headers.set("Content-Type", "application/x-www-form-urlencoded");
        ASSERT_EQ(send(request).successes, 1);
        const auto after = server.requests("/after");
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].method, c.method);
        EXPECT_EQ(after[0].body, c.keepsBody ? "a=1" : "");
        // Content-Type describes the body, so it must go when the body goes: a GET that still
        // carried it would announce a form that is not there.
        EXPECT_EQ(after[0].header("Content-Type").has_value(), c.keepsBody);
    }
}

TEST_F(HostileReplyTest, RequestsWaitingForAConnectionAreTimedFromWhenTheyWereSent) {
    // Every connection the client may open to the host is taken by an answer that never comes.
    server.routeRaw("/busy", RawReply{{}, RawReply::End::Stall});
    // Sized once and never grown, because the operations write into the elements by reference and
    // a reallocation would leave them pointing at freed memory.
    std::vector<Delivered> blockers(kit::net::Session::kMaximumConnectionsPerHost);
    std::vector<HTTPRequestOperation::Ptr> running;
    for (auto& blocker : blockers) {
        running.push_back(makeOperation(get(server.rawURL("/busy"), 60), blocker));
        running.back()->start();
    }
    // Queueing must not begin before every blocker has reached the server; until then a connection
    // could still be free and a later request would be sent instead of waiting.
    ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == blockers.size(); }, 20));

    // Those queued behind them fail with the time-out without ever reaching the server, while
    // the blockers still run.
    std::vector<Delivered> queued(12);
    for (auto& delivered : queued) {
        // The 0.2 seconds must run while the request is still waiting. Were they counted from the
        // moment a connection is obtained, nothing would expire before the blockers do at 60
        // seconds, and the 20 second wait below would fail.
        running.push_back(makeOperation(get(server.rawURL("/queued"), 0.2), delivered));
        running.back()->start();
    }
    ASSERT_TRUE(kit::testing::runUntil(
        [&] {
            return std::all_of(queued.begin(), queued.end(), [](const Delivered& d) { return d.done(); });
        },
        20));
    for (const auto& delivered : queued) {
        ASSERT_EQ(delivered.failures, 1);
        EXPECT_EQ(delivered.error->code(), URLError::TimedOut);
    }
    EXPECT_TRUE(server.requests("/queued").empty());
    // With all blockers still pending no connection has come free, so the time-outs cannot have
    // come from requests that got through late.
    EXPECT_TRUE(std::none_of(blockers.begin(), blockers.end(), [](const Delivered& d) { return d.done(); }));
}

TEST_F(HostileReplyTest, ABusyHostHoldsUpOnlyTheRequestsWaitingForIt) {
    server.routeRaw("/busy", RawReply{{}, RawReply::End::Stall});
    server.routeRaw("/ok", RawReply::http(200, R"({"ok":1})"));
    std::vector<Delivered> blockers(kit::net::Session::kMaximumConnectionsPerHost);
    std::vector<HTTPRequestOperation::Ptr> blocking;
    for (auto& blocker : blockers) {
        // Nothing is cancelled or answered here until the test does so itself; the operations are
        // kept in a vector so that they can be cancelled further down.
        blocking.push_back(makeOperation(get(server.rawURL("/busy")), blocker));
        blocking.back()->start();
    }
    ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == blockers.size(); }, 20));

    std::vector<Delivered> queued(3);
    std::vector<HTTPRequestOperation::Ptr> waiting;
    for (auto& delivered : queued) {
        waiting.push_back(makeOperation(get(server.rawURL("/ok")), delivered));
        waiting.back()->start();
    }
    // Another host (the same server by name) is not held up by the busy one.
    const Delivered other = send(get(server.rawURL("/ok", "localhost")));
    ASSERT_EQ(other.successes, 1);
    // The single request is the one sent by way of localhost. The three queued for the busy host
    // would have raised the count.
    EXPECT_EQ(server.requests("/ok").size(), 1u);
    EXPECT_TRUE(std::none_of(queued.begin(), queued.end(), [](const Delivered& d) { return d.done(); }));

    // A waiting request cancelled never reaches the server; the others go out as connections
    // come free, each exactly once.
    waiting[0]->cancel();
    ASSERT_TRUE(kit::testing::runUntil([&] { return queued[0].done(); }, 20));
    EXPECT_EQ(queued[0].error->code(), URLError::Cancelled);
    // Cancelling the blockers gives their connections back, which is what lets the two remaining
    // requests go out.
    for (const auto& operation : blocking) {
        operation->cancel();
    }
    ASSERT_TRUE(kit::testing::runUntil(
        [&] {
            return std::all_of(queued.begin(), queued.end(), [](const Delivered& d) { return d.done(); });
        },
        20));
    for (std::size_t i = 1; i < queued.size(); ++i) {
        EXPECT_EQ(queued[i].successes, 1);
        EXPECT_EQ(queued[i].object["ok"].intValue(), 1);
    }
    // One request through localhost plus the two that were not cancelled. A fourth would mean that
    // the cancelled one was sent after all or that another was sent twice.
    EXPECT_EQ(server.requests("/ok").size(), 3u);
    EXPECT_TRUE(
        std::all_of(blockers.begin(), blockers.end(), [](const Delivered& d) { return d.failures == 1; }));
}

TEST_F(HostileReplyTest, BodyLimitHoldsForEveryWayOfSendingTheLength) {
    constexpr std::size_t kLimit = 100000;
    // The quotes count towards the size: 99,998 letters and 2 quotes make exactly 100,000 bytes,
    // and the next string is one byte longer. Both are valid JSON, so length alone decides the
    // outcome.
    const std::string atLimit = "\"" + std::string(kLimit - 2, 'x') + "\"";
    const std::string overLimit = "\"" + std::string(kLimit - 1, 'x') + "\"";
    auto chunked = [](const std::string& body) {
        std::string text = header("Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // 100,000 bytes become fourteen pieces of 7,000 and one of 2,000, announced in hexadecimal
        // as 1b58 and 7d0. No piece comes near the limit, so it has to be applied to the running
        // sum.
        for (std::size_t at = 0; at < body.size(); at += 7000) {
            const std::string piece = body.substr(at, 7000);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            text += size + piece + "\r\n";
        }
        return RawReply::bytes(text + "0\r\n\r\n");
    };
    struct Case {
        const char* name;
        RawReply reply;
        bool fits;
    };
    // The last reply declares 100,000,000 bytes, sends two and stalls. It has to fail on the
    // declared length; waiting for the body would end in TimedOut after 10 seconds.
    const std::vector<Case> cases = {
        {"length at the limit", RawReply::http(200, atLimit), true},
        {"length one over", RawReply::http(200, overLimit), false},
        {"chunked at the limit", chunked(atLimit), true},
        {"chunked one over", chunked(overLimit), false},
        {"no length, closed at the limit", RawReply::bytes(header("Connection: close\r\n\r\n") + atLimit),
         true},
        {"no length, one over", RawReply::bytes(header("Connection: close\r\n\r\n") + overLimit), false},
        {"declared length over the limit, little sent",
         RawReply::bytes(header("Content-Length: 100000000\r\n\r\n\"x"), RawReply::End::Stall), false},
    };
    HTTPRequestOperation::setMaximumResponseLength(kLimit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.routeRaw("/big", c.reply);
        Delivered delivered;
        // Built by hand and not through send, because the checks below read the response data from
        // the operation itself.
        auto operation = makeOperation(get(server.rawURL("/big"), 10), delivered);
        operation->start();
        ASSERT_TRUE(kit::testing::runUntil([&] { return delivered.done(); }, 20));
        if (c.fits) {
            ASSERT_EQ(delivered.successes, 1);
            EXPECT_EQ(operation->responseData().size(), kLimit);
            // The body's buffer never grew past the limit.
            EXPECT_LE(operation->responseData().capacity(), kLimit);
        } else {
            ASSERT_EQ(delivered.failures, 1);
            EXPECT_EQ(delivered.error->code(), URLError::DataLengthExceedsMaximum);
        }

        // Into a file, under the file's own bound: the memory limit no longer holds it back.
        HTTPRequestOperation::setMaximumResponseLength(kLimit * 10);
        const auto file = kit::Sandbox::documents() / "download.bin";
        std::filesystem::create_directories(file.parent_path());
        auto download = HTTPRequestOperation::operationWithRequest(get(server.rawURL("/big"), 10));
        // Every case writes to the same path. A body that fits must leave exactly 100,000 bytes
        // there, whatever an earlier case left behind.
        download->setOutputFile(file, kLimit);
        int successes = 0;
        std::optional<kit::Error> error;
        download->setCompletionBlockWithSuccess([&](const auto&, const Value&) { ++successes; },
                                                [&](const auto&, const kit::Error& e) { error = e; });
        download->start();
        ASSERT_TRUE(kit::testing::runUntil([&] { return download->isFinished(); }, 20));
        if (c.fits) {
            EXPECT_EQ(successes, 1);
            EXPECT_EQ(std::filesystem::file_size(file), kLimit);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), URLError::DataLengthExceedsMaximum);
            // The size call without an error code throws if there is no file, so this also
            // requires that a refused download leaves one, holding no more than the bound.
            EXPECT_LE(std::filesystem::file_size(file), kLimit);
        }
        // Puts the lower limit back for the in-memory half of the next case.
        HTTPRequestOperation::setMaximumResponseLength(kLimit);
    }
}

// A reader that knows its replies are short bounds them below the operation's bound: a reply
// over it ends as soon as that shows, whatever the server goes on sending, and the loop takes no
// more of it than the bound; what is within it is read as any reply is.
TEST_F(HostileReplyTest, ASerializersOwnBoundEndsALongerReplyBeforeItIsTaken) {
    constexpr std::size_t kBound = 64 * 1024;
    const std::string atBound = "\"" + std::string(kBound - 2, 'x') + "\"";
    const std::string huge = "\"" + std::string(std::size_t{4} << 20, 'x') + "\"";
    struct Case {
        const char* name;
        RawReply reply;
        long code; // 0: a success
        std::string domain = kit::net::URLErrorDomain;
    };
    // A trailing space keeps the JSON valid, so one byte over is refused for its length only.
    // Replies that stay within 65,536 bytes keep their usual errors: three bytes of a declared
    // 1,000 count as a lost connection, and NULs inside a string as corrupt data.
    const std::vector<Case> cases = {
        {"at the bound", RawReply::http(200, atBound), 0},
        {"one byte over", RawReply::http(200, atBound + " "), URLError::DataLengthExceedsMaximum},
        {"a length of 64 MiB, then nothing",
         RawReply::bytes(header("Content-Length: 67108864\r\n\r\n\"x"), RawReply::End::Stall),
         URLError::DataLengthExceedsMaximum},
        {"4 MiB without a length", RawReply::bytes(header("Connection: close\r\n\r\n") + huge),
         URLError::DataLengthExceedsMaximum},
        {"4 MiB of NUL bytes", RawReply::http(200, std::string(std::size_t{4} << 20, '\0')),
         URLError::DataLengthExceedsMaximum},
        {"cut off within the bound", RawReply::bytes(header("Content-Length: 1000\r\n\r\n\"xx")),
         URLError::NetworkConnectionLost},
        {"NUL bytes within the bound", RawReply::http(200, std::string("\"a\0\0b\"", 6)),
         kit::net::PropertyListReadCorruptError, kit::net::CocoaErrorDomain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.routeRaw("/bounded", c.reply);
        Delivered delivered;
        auto operation = makeOperation(get(server.rawURL("/bounded")), delivered);
        // Set on this operation's own serializer before the start, so the bound is in place when
        // the first bytes arrive.
        operation->responseSerializer()->setMaximumResponseLength(kBound);
        std::int64_t taken = 0;
        // Adds up the bytes of each report. Being set before the start it misses none, and the sum
        // shows how much of a 4 MiB reply was taken before the request ended.
        operation->setDownloadProgressBlock(
            [&](std::int64_t bytes, std::int64_t, std::int64_t) { taken += bytes; });
        operation->start();
        // Well before the request's minute of idle time: a stalled reply ends at its length.
        ASSERT_TRUE(kit::testing::runUntil([&] { return delivered.done(); }, 20));
        EXPECT_LE(taken, static_cast<std::int64_t>(kBound));
        if (c.code == 0) {
            ASSERT_EQ(delivered.successes, 1) << delivered.error->localizedDescription();
            // The parsed text lacks the two quotes that counted towards the bound.
            EXPECT_EQ(delivered.object.text()->size(), kBound - 2);
        } else {
            ASSERT_EQ(delivered.failures, 1);
            EXPECT_EQ(delivered.error->domain(), c.domain);
            EXPECT_EQ(delivered.error->code(), c.code);
        }
    }
    // The bound is the reader's: another reader takes the long reply whole.
    server.routeRaw("/bounded", RawReply::http(200, atBound + " "));
    const Delivered whole = send(get(server.rawURL("/bounded")));
    EXPECT_EQ(whole.successes, 1);
}

TEST_F(HostileReplyTest, DownloadProgressSetLateStillAddsUpToTheTotal) {
    const std::string body = "[" + std::string(300000, ' ') + "]";
    // Five chunks 50 ms apart: the first ones arrive with nobody watching, then a block is set.
    server.routeRaw("/progress", RawReply::drip(RawReply::http(200, body).text(), 65536, 0.05));
    Delivered delivered;
    auto operation = makeOperation(get(server.rawURL("/progress")), delivered);
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == 1; }));
    // Lets the first slices arrive unwatched. Running out of time is the expected result here, so
    // the return value is ignored and the next line checks that the download is still going.
    kit::testing::runUntil([&] { return delivered.done(); }, 0.08);
    ASSERT_FALSE(delivered.done());
    std::int64_t sum = 0, total = 0;
    // The two sums can agree only if the first report includes the bytes that came in before the
    // block was set; otherwise sum would fall short of total by that amount.
    operation->setDownloadProgressBlock([&](std::int64_t bytes, std::int64_t all, std::int64_t) {
        sum += bytes;
        total = all;
    });
    ASSERT_TRUE(kit::testing::runUntil([&] { return delivered.done(); }, 20));
    EXPECT_EQ(delivered.successes, 1);
    // The total counts the body's 300,002 bytes and not the header block, although the server
    // drips both as one text.
    EXPECT_EQ(total, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(sum, total);
}

} // namespace
