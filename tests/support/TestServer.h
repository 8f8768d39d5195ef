#pragma once
// kit::testing::TestServer: a scripted HTTP server on 127.0.0.1 (never any other address), on a
// free port chosen by the system, for tests and benchmarks.
//  - Routes by method ("*": any) and exact path: a fixed reply or a handler that makes one.
//    Requests to other paths get 404 (or the fallback handler's reply).
//  - A reply has a status, a body, a content type, header fields, an optional delay (real time:
//    keep it short, only for time-out tests) and can drop the connection half-way through its
//    body.
//  - Every request is recorded (method, path, raw query, header fields, raw body, decoded query
//    and form fields, multipart parts) before it is answered.
// Handlers run on the server's threads. Every connection is closed after its reply, so stopping
// never waits for idle clients.
//
// Raw replies are written byte for byte by a listener of their own (rawPort(), rawURL()), for
// replies no well-behaved server sends: a header block cut short, a broken status line, a body
// dripped out in pieces or stopped half-way, a connection that stalls. Their requests are
// recorded like the others. A raw reply that keeps the connection open serves the next request
// on it (benchmarks use it as a lean server: the reply's bytes are made once).
//
// kit::testing::ServerTest: the fixture of tests that talk HTTP: kit::testing::Test, plus a
// started server, and the HTTP client's process-wide state back to its defaults; at the end
// running exchanges are cancelled and nothing they post reaches a later test.

#include "kit/testing/Fixture.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::testing {

struct ServerRequest {
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
    };

    std::string method;
    std::string path;
    std::string query; // raw, without "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // raw (empty for multipart bodies, see parts)
    // Query fields and form-body fields (percent- and "+"-decoded), and multipart text fields.
    std::multimap<std::string, std::string> params;
    std::vector<Part> parts;

    std::optional<std::string> header(std::string_view name) const; // any case
    bool hasParam(const std::string& name) const { return params.contains(name); }
    // The first value of a field, "" when missing.
    std::string param(const std::string& name) const;
    const Part* part(std::string_view name) const;
};

struct ServerReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    double delay = 0;
    bool dropConnection = false;

    static ServerReply json(std::string body, int status = 200);
    static ServerReply text(std::string body, std::string contentType = "text/plain", int status = 200);
    ServerReply& withHeader(std::string name, std::string value);
    ServerReply& withDelay(double seconds);
};

// Bytes written as they stand, in chunks; each chunk after its pause (real time: keep pauses
// short). Then the connection is closed, left open without a word until the client or the
// server ends it (a stall), or kept for the next request.
struct RawReply {
    enum class End { Close, Stall, KeepAlive };
    struct Chunk {
        std::string bytes;
        double pause = 0;
    };
    std::vector<Chunk> chunks;
    End end = End::Close;

    static RawReply bytes(std::string bytes, End end = End::Close);
    // A well-formed HTTP/1.1 reply with a Content-Length, in one chunk.
    static RawReply http(int status, std::string_view body, std::string_view contentType = "application/json",
                         const std::vector<std::pair<std::string, std::string>>& headers = {},
                         End end = End::Close);
    // The bytes cut into chunks of `size` bytes, each after `pause`.
    static RawReply drip(std::string_view bytes, std::size_t size, double pause, End end = End::Close);
    RawReply& then(std::string bytes, double pause = 0);
    // All the bytes in one piece.
    std::string text() const;
};

class TestServer {
public:
    using Handler = std::function<ServerReply(const ServerRequest&)>;

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool start();
    void stop();
    bool isRunning() const;

    int port() const;
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;
    // baseURL() + pathAndQuery ("/index.php?r=a/b").
    std::string url(std::string_view pathAndQuery) const;

    void route(std::string method, std::string path, ServerReply reply);
    void route(std::string method, std::string path, Handler handler);
    void setFallback(Handler handler);
    void clearRoutes();

    // Raw replies, by exact path and any method; other paths get a raw 404.
    void routeRaw(std::string path, RawReply reply);
    int rawPort() const;
    // "http://<host>:<rawPort()>" + pathAndQuery; host is a loopback name or address.
    std::string rawURL(std::string_view pathAndQuery, std::string_view host = "127.0.0.1") const;
    // Whether requests are recorded (on unless set): benchmarks turn it off.
    void setRecording(bool recording);

    std::vector<ServerRequest> requests() const;
    std::vector<ServerRequest> requests(std::string_view path) const;
    std::size_t requestCount() const;
    std::optional<ServerRequest> lastRequest() const;
    void clearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class ServerTest : public Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TestServer server;
};

// Resets the HTTP client's process-wide state (maximum body length, preferred languages,
// reachability, activity flag) to its defaults.
void resetNetworkState();
// Cancels every running exchange and waits until none of them can post to the main run loop any
// more.
void cancelNetworkWork();

} // namespace kit::testing
