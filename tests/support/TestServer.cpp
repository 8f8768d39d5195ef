#include "support/TestServer.h"

#include "kit/foundation/NetworkActivity.h"
#include "kit/foundation/Text.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/Reachability.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/Session.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit::testing {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Form decoding as a lenient server does it: "+" is a space, and a "%" without two hex digits
// after it stays as it is.
std::string formDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && text::hexDigitValue(text[i + 1]) >= 0 &&
                   text::hexDigitValue(text[i + 2]) >= 0) {
            out +=
                static_cast<char>(text::hexDigitValue(text[i + 1]) * 16 + text::hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void parseFields(std::string_view text, std::multimap<std::string, std::string>& out) {
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            if (equals == std::string_view::npos) {
                out.emplace(formDecoded(pair), "");
            } else {
                out.emplace(formDecoded(pair.substr(0, equals)), formDecoded(pair.substr(equals + 1)));
            }
        }
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    }
}

} // namespace

// ---- records --------------------------------------------------------------------------------

std::optional<std::string> ServerRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string ServerRequest::param(const std::string& name) const {
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

const ServerRequest::Part* ServerRequest::part(std::string_view name) const {
    for (const auto& p : parts) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

ServerReply ServerReply::json(std::string body, int status) {
    ServerReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ServerReply ServerReply::text(std::string body, std::string contentType, int status) {
    ServerReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ServerReply& ServerReply::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

ServerReply& ServerReply::withDelay(double seconds) {
    delay = seconds;
    return *this;
}

// ---- server ---------------------------------------------------------------------------------

struct TestServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopRequested = false;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    Handler fallback;
    std::vector<ServerRequest> received;

    Impl() {
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // One request per connection: a stop never waits for a client's idle connection.
        server.set_keep_alive_max_count(1);
        server.set_read_timeout(5, 0);
        server.set_write_timeout(5, 0);
        auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        const std::string any = ".*";
        server.Get(any, handle);
        server.Post(any, handle);
        server.Put(any, handle);
        server.Delete(any, handle);
        server.Patch(any, handle);
        server.Options(any, handle);
    }

    ServerRequest record(const httplib::Request& request) {
        ServerRequest made;
        made.method = request.method;
        made.path = request.path;
        const auto question = request.target.find('?');
        if (question != std::string::npos) {
            made.query = request.target.substr(question + 1);
        }
        for (const auto& [name, value] : request.headers) {
            made.headers.emplace_back(name, value);
        }
        made.body = request.body;
        parseFields(made.query, made.params);
        const std::string type = request.get_header_value("Content-Type");
        if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            parseFields(made.body, made.params);
        }
        for (const auto& [name, file] : request.files) {
            made.parts.push_back({file.name, file.filename, file.content_type, file.content});
            if (file.filename.empty()) {
                made.params.emplace(file.name, file.content);
            }
        }
        return made;
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        ServerRequest made = record(request);
        Handler handler;
        {
            std::lock_guard lock(mutex);
            received.push_back(made);
            auto found = routes.find({made.method, made.path});
            if (found == routes.end()) {
                found = routes.find({"*", made.path});
            }
            if (found != routes.end()) {
                handler = found->second;
            } else {
                handler = fallback;
            }
        }
        ServerReply reply = handler ? handler(made) : ServerReply::text("not found", "text/plain", 404);
        if (reply.delay > 0) {
            std::unique_lock lock(mutex);
            stopping.wait_for(lock, std::chrono::duration<double>(reply.delay),
                              [this] { return stopRequested; });
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        if (reply.dropConnection) {
            // Promise the whole body, send half of it, then hang up.
            const std::size_t promised = std::max<std::size_t>(reply.body.size(), 2);
            auto body = std::make_shared<std::string>(reply.body);
            response.set_content_provider(promised, reply.contentType,
                                          [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset == 0 && body->size() >= 2) {
                                                  sink.write(body->data(), body->size() / 2);
                                              }
                                              return false;
                                          });
            return;
        }
        response.set_content(reply.body, reply.contentType);
    }
};

TestServer::TestServer() : impl_(std::make_unique<Impl>()) {}

TestServer::~TestServer() {
    stop();
}

bool TestServer::start() {
    if (isRunning()) {
        return true;
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopRequested = false;
    }
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
        return false;
    }
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
        std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return impl_->server.is_running();
}

void TestServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopRequested = true;
    }
    impl_->stopping.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

bool TestServer::isRunning() const {
    return impl_->server.is_running();
}

int TestServer::port() const {
    return impl_->port;
}

std::string TestServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::string TestServer::url(std::string_view pathAndQuery) const {
    return baseURL() + std::string(pathAndQuery);
}

void TestServer::route(std::string method, std::string path, ServerReply reply) {
    route(std::move(method), std::move(path), Handler([reply](const ServerRequest&) { return reply; }));
}

void TestServer::route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void TestServer::setFallback(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

void TestServer::clearRoutes() {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.clear();
    impl_->fallback = nullptr;
}

std::vector<ServerRequest> TestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::vector<ServerRequest> TestServer::requests(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<ServerRequest> out;
    for (const auto& request : impl_->received) {
        if (request.path == path) {
            out.push_back(request);
        }
    }
    return out;
}

std::size_t TestServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received.size();
}

std::optional<ServerRequest> TestServer::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->received.empty()) {
        return std::nullopt;
    }
    return impl_->received.back();
}

void TestServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
}

// ---- fixture --------------------------------------------------------------------------------

void resetNetworkState() {
    kit::net::HTTPRequestOperation::setMaximumResponseLength(
        kit::net::HTTPRequestOperation::kDefaultMaximumResponseLength);
    kit::net::HTTPRequestSerializer::setPreferredLanguages(std::nullopt);
    kit::net::Reachability::reset();
    kit::NetworkActivity::reset();
}

void cancelNetworkWork() {
    kit::net::Session::shared().cancelAll();
    kit::net::Session::shared().waitUntilIdle(10);
    kit::net::HTTPRequestOperation::waitForPendingDeliveries(10);
}

void ServerTest::SetUp() {
    Test::SetUp();
    resetNetworkState();
    ASSERT_TRUE(server.start());
}

void ServerTest::TearDown() {
    cancelNetworkWork();
    server.stop();
    Test::TearDown();
    resetNetworkState();
}

} // namespace kit::testing
