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
