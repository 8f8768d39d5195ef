/*
 * Implements an HTTP server for tests with two listeners sharing one record of requests. The
 * httplib one turns each request into a ServerRequest, looks up a handler by method and path, and
 * sends its ServerReply. RawListener speaks plain sockets and plays back a RawReply chunk by
 * chunk, so a test can control the exact bytes, the pauses and how the connection ends. Server
 * threads and the test thread meet in TestServer::Impl, whose mutex guards the routes, the record
 * and the stop flag. The fixture cancels the client's exchanges before it stops the server.
 */
#include "support/TestServer.h"

#include "kit/foundation/NetworkActivity.h"
#include "kit/foundation/Text.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/Reachability.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/Session.h"
#include "standin/src/OnDemandPool.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace kit::testing {

namespace {

// HTTP header names ignore case, so "content-length" matches "Content-Length". The casts are
// needed because std::tolower is undefined for a negative char.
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
            // "%4A" becomes 4 * 16 + 10 = 74, the letter J. The index then skips the two digits,
            // and the loop's own step passes the "%".
            out +=
                static_cast<char>(text::hexDigitValue(text[i + 1]) * 16 + text::hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at "&" and at the first "=" before decoding, so an encoded "%26" or "%3D" stays part of a
// name or value. "a=1&&b&c=x=y" adds a with "1", b with an empty value and c with "x=y"; the empty
// pair is skipped. Fields are added to what `out` already holds, and repeated names are all kept.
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

// The reason phrase of the statuses raw replies are made with.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// ---- records --------------------------------------------------------------------------------

std::optional<std::string> ServerRequest::header(std::string_view name) const {
    // The first header of that name wins when it was sent more than once; the others can still be
    // read from `headers`.
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// An absent field and an empty one both give an empty string; look in `params` to tell them apart.
// For a repeated name, std::multimap::find does not promise which of the values it returns.
std::string ServerRequest::param(const std::string& name) const {
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

// The pointer leads into this request's own `parts`, so it must not outlive the request or a
// change to that list. Null means there is no such part.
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

// Appends without replacing, so the same name can be sent twice. Returning the reply itself lets
// calls be chained.
ServerReply& ServerReply::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

ServerReply& ServerReply::withDelay(double seconds) {
    delay = seconds;
    return *this;
}

RawReply RawReply::bytes(std::string bytes, End end) {
    RawReply reply;
    reply.chunks.push_back({std::move(bytes), 0});
    reply.end = end;
    return reply;
}

// Builds the whole response as one chunk. Content-Length is computed from the body, and the extra
// headers come after it without replacing it. Any end but KeepAlive announces "Connection: close",
// so the client does not expect to reuse the connection.
RawReply RawReply::http(int status, std::string_view body, std::string_view contentType,
                        const std::vector<std::pair<std::string, std::string>>& headers, End end) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    text += "Content-Type: " + std::string(contentType) + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) {
        text += name + ": " + value + "\r\n";
    }
    if (end != End::KeepAlive) {
        text += "Connection: close\r\n";
    }
    text += "\r\n";
    text += body;
    return bytes(std::move(text), end);
}

// Cuts the text into pieces of `size` bytes with the pause before each, the first included: 10
// bytes with size 4 go out as 4, 4 and 2. Cuts ignore the HTTP structure and may fall inside a
// header.
RawReply RawReply::drip(std::string_view bytes, std::size_t size, double pause, End end) {
    RawReply reply;
    reply.end = end;
    // A size of 0 would keep `at` from advancing, and the loop would not end.
    size = std::max<std::size_t>(size, 1);
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        reply.chunks.push_back({std::string(bytes.substr(at, size)), pause});
    }
    return reply;
}

// The pause comes before these bytes, not after them. Placed after http(), the added bytes are not
// counted in the Content-Length already written.
RawReply& RawReply::then(std::string bytes, double pause) {
    chunks.push_back({std::move(bytes), pause});
    return *this;
}

std::string RawReply::text() const {
    std::string all;
    for (const auto& chunk : chunks) {
        all += chunk.bytes;
    }
    return all;
}

// ---- raw listener ---------------------------------------------------------------------------

// A blocking socket server with a thread per connection. Every wait also watches `wake`, an
// event that stays signalled once the listener stops, so stopping never waits for a client.
class RawListener {
public:
    using Record = std::function<bool(ServerRequest&&)>; // false: stop answering
    using Lookup = std::function<RawReply(const std::string& path)>;

    ~RawListener() { stop(); }

    // Stops an earlier run first, so that its threads are joined before the callbacks and
    // descriptors they use are replaced. On failure, descriptors already opened stay in the
    // members until the next stop() closes them.
    bool start(Record record, Lookup lookup) {
        stop();
        record_ = std::move(record);
        lookup_ = std::move(lookup);
        wake_ = ::eventfd(0, EFD_CLOEXEC);
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (wake_ < 0 || listen_ < 0) {
            return false;
        }
        const int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 64) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return false;
        }
        port_ = ntohs(address.sin_port);
        // Started last, since the new thread at once uses listen_, wake_ and, through its
        // connections, the two callbacks.
        acceptor_ = std::thread([this] { acceptLoop(); });
        return true;
    }

    // The order matters. The signal wakes all waiting threads; the acceptor is joined first, so no
    // connection can be added while the list is taken; and the descriptors are closed only after
    // the joins, because the threads still poll wake_. A second call finds nothing to join and
    // both descriptors at -1.
    void stop() {
        if (wake_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        }
        if (acceptor_.joinable()) {
            acceptor_.join();
        }
        std::list<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& connection : connections) {
            connection.join();
        }
        for (int* fd : {&listen_, &wake_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    int port() const { return port_; }

private:
    // Waits until fd is ready for `events`, the listener stops or `seconds` pass (< 0: no limit).
    // True when fd is ready.
    bool wait(int fd, short events, double seconds) const {
        // Seconds become whole milliseconds, cut off: 0.25 gives 250, and 0.0005 gives 0, which
        // only looks without waiting.
        pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
        const int timeout = seconds < 0 ? -1 : static_cast<int>(seconds * 1000);
        while (true) {
            const int ready = ::poll(fds, fd < 0 ? 0 : 2, timeout);
            // A signal interrupted the poll; it starts again with the full timeout.
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // The stop is checked before fd, so a client that keeps sending cannot hold the
            // listener up.
            if (ready <= 0 || (fds[1].revents & POLLIN) != 0) {
                return false;
            }
            // Accepts any event, not just those asked for: a hang-up or an error also counts as
            // ready, and the recv or send that follows reports it.
            return fds[0].revents != 0;
        }
    }

    // Sleeps by polling the stop event alone. A result of 0 means the time ran out undisturbed, so
    // true lets the reply go on and false abandons it.
    bool pause(double seconds) const {
        if (seconds <= 0) {
            return true;
        }
        pollfd fds[1] = {{wake_, POLLIN, 0}};
        return ::poll(fds, 1, static_cast<int>(seconds * 1000)) == 0;
    }

    // Ends when wait reports the stop. The thread of a finished connection stays in the list until
    // stop() joins it; its socket is closed as soon as serve returns.
    void acceptLoop() {
        while (wait(listen_, POLLIN, -1)) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] {
                serve(fd);
                ::close(fd);
            });
        }
    }

    // Reads one request; false when the client went away or sent something that is no request.
    bool readRequest(int fd, std::string& buffer, ServerRequest& request) const {
        constexpr std::size_t kMaximumHead = 1u << 20;
        std::size_t headEnd = std::string::npos;
        // `buffer` may already hold the next request, left from the previous read, so it is
        // searched before the socket is read. The limit of 1 MiB is tested before each further
        // read, so a head without an end cannot grow without bound.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaximumHead || !readMore(fd, buffer)) {
                return false;
            }
        }
        const std::string_view head(buffer.data(), headEnd);
        const auto lineEnd = head.find("\r\n");
        const std::string_view requestLine = head.substr(0, lineEnd);
        const auto space = requestLine.find(' ');
        const auto secondSpace = requestLine.find(' ', space + 1);
        // The request line needs two spaces, as in "GET /a?b=1 HTTP/1.1"; this one gives the
        // method GET, the path "/a" and the query "b=1".
        if (space == std::string_view::npos || secondSpace == std::string_view::npos) {
            return false;
        }
        request.method = std::string(requestLine.substr(0, space));
        const std::string target(requestLine.substr(space + 1, secondSpace - space - 1));
        const auto question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) {
            request.query = target.substr(question + 1);
        }
        std::size_t contentLength = 0;
        std::string_view rest =
            lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
        while (!rest.empty()) {
            const auto end = rest.find("\r\n");
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') {
                value.remove_prefix(1);
            }
            request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
            if (sameName(line.substr(0, colon), "Content-Length")) {
                // Text that is no number gives 0, so the request counts as having no body. If the
                // header is repeated, the last one decides. The length is the only sign of a body
                // here: chunked transfer coding is not decoded.
                contentLength = std::strtoul(std::string(value).c_str(), nullptr, 10);
            }
        }
        // Ends the life of `head` and the views cut from it, which point into the buffer; what is
        // needed from them has been copied by now.
        buffer.erase(0, headEnd + 4);
        while (buffer.size() < contentLength) {
            if (!readMore(fd, buffer)) {
                return false;
            }
        }
        request.body = buffer.substr(0, contentLength);
        // Bytes beyond the body belong to the client's next request and stay for the next call.
        // With a length of 5 and 8 bytes buffered, 3 remain.
        buffer.erase(0, contentLength);
        // Only the query fills `params` here; a form sent to the raw listener has to be read from
        // `body`.
        parseFields(request.query, request.params);
        return true;
    }

    // Gives up after five seconds of silence, counted anew for each read, so a slow but steady
    // client is not cut off. A recv of 0 means that the client closed its side.
    bool readMore(int fd, std::string& buffer) const {
        if (!wait(fd, POLLIN, 5)) {
            return false;
        }
        char chunk[16384];
        const auto got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    bool send(int fd, std::string_view bytes) const {
        while (!bytes.empty()) {
            if (!wait(fd, POLLOUT, 5)) {
                return false;
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the whole test process. The call may take just part of the bytes, and the
            // loop sends the rest.
            const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Answers the requests of one connection in turn. The buffer lives outside the loop so that
    // bytes read past one request reach the next. It returns without closing the socket, which the
    // caller does.
    void serve(int fd) {
        std::string buffer;
        while (true) {
            ServerRequest request;
            if (!readRequest(fd, buffer, request)) {
                return;
            }
            // Copied first, because the request is moved into the record and the path is still
            // needed for the lookup. Recording comes before the reply, so a test that has its
            // answer also finds the request.
            const std::string path = request.path;
            if (!record_(std::move(request))) {
                return;
            }
            const RawReply reply = lookup_(path);
            for (const auto& chunk : reply.chunks) {
                if (!pause(chunk.pause) || !send(fd, chunk.bytes)) {
                    return;
                }
            }
            switch (reply.end) {
            // Shuts down just the sending side, so the client reads the bytes sent so far and then
            // the end of the stream.
            case RawReply::End::Close:
                ::shutdown(fd, SHUT_WR);
                return;
            case RawReply::End::Stall: {
                // Until the client hangs up or the listener stops.
                char sink[4096];
                // What the client still sends is read and thrown away, so that its hang-up is
                // noticed: recv then returns 0 and the loop ends.
                while (wait(fd, POLLIN, -1) && ::recv(fd, sink, sizeof sink, 0) > 0) {
                }
                return;
            }
            case RawReply::End::KeepAlive:
                break;
            }
        }
    }

    Record record_;
    Lookup lookup_;
    int listen_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::list<std::thread> connections_;
};

// ---- server ---------------------------------------------------------------------------------

struct TestServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    // Woken by TestServer::stop to cut short the delayed replies, which wait on it with
    // `stopRequested` as the condition.
    std::condition_variable stopping;
    bool stopRequested = false;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    Handler fallback;
    std::vector<ServerRequest> received;
    bool recording = true;
    // Shared and const, so a connection thread can go on using a reply after the test has replaced
    // or cleared its route.
    std::map<std::string, std::shared_ptr<const RawReply>> rawRoutes;
    RawListener raw;

    void keep(ServerRequest&& request) {
        std::lock_guard lock(mutex);
        if (recording) {
            received.push_back(std::move(request));
        }
    }

    bool startRaw() {
        return raw.start(
            [this](ServerRequest&& request) {
                keep(std::move(request));
                return true;
            },
            [this](const std::string& path) {
                std::shared_ptr<const RawReply> reply;
                {
                    std::lock_guard lock(mutex);
                    auto found = rawRoutes.find(path);
                    if (found != rawRoutes.end()) {
                        reply = found->second;
                    }
                }
                // The reply is copied after the lock is released, which the shared pointer makes
                // possible. Raw routes go by path alone, whatever the method.
                return reply ? *reply : RawReply::http(404, "not found", "text/plain");
            });
    }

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

    // Brings a library request into the form the tests read. The query is cut from the raw target
    // and stays encoded in `query`, while `params` holds it decoded. Fields of a urlencoded body
    // and multipart fields without a file name join the same `params`, so a handler need not know
    // how a value was sent.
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
        // Tests for a prefix, so a type followed by "; charset=utf-8" counts as a form too.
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

    // Runs on a library thread. The request is recorded before its handler and any delay, so a
    // test can see a request whose answer is still pending.
    void answer(const httplib::Request& request, httplib::Response& response) {
        ServerRequest made = record(request);
        Handler handler;
        {
            std::lock_guard lock(mutex);
            if (recording) {
                received.push_back(made);
            }
            // A route for the exact method wins over one for "*", and the fallback comes after
            // both. The handler is copied out and called without the lock, so it may itself add
            // routes or read the recorded requests; the mutex is not recursive.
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
            // The wait gives up the mutex while it sleeps, so other requests go on. A stop ends it
            // early, and the reply is then still made.
            std::unique_lock lock(mutex);
            stopping.wait_for(lock, std::chrono::duration<double>(reply.delay),
                              [this] { return stopRequested; });
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        // A body of 10 bytes is announced as 10 and 5 are sent. An empty or one-byte body is
        // announced as 2 with nothing sent, so the client misses bytes in this case as well.
        if (reply.dropConnection) {
            // Promise the whole body, send half of it, then hang up.
            const std::size_t promised = std::max<std::size_t>(reply.body.size(), 2);
            // The library calls the provider after this function has returned, when `reply` is
            // gone, so the provider shares ownership of a copy of the body.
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

// Does nothing when already running. The port is bound before the thread starts, so its number is
// known to this thread without waiting for the other.
bool TestServer::start() {
    if (isRunning()) {
        return true;
    }
    {
        std::lock_guard lock(impl_->mutex);
        // Left set by an earlier stop, the flag would make every delayed reply go out at once.
        impl_->stopRequested = false;
    }
    // As many threads as the library's own pool, each started when a request needs it.
    impl_->server.new_task_queue = [] { return new standin::OnDemandPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
        return false;
    }
    if (!impl_->startRaw()) {
        return false;
    }
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // The listening thread needs a moment to come up. The loop looks up to 5000 times with at
    // least 200 microseconds between, so it gives up after a second or somewhat more.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
        std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return impl_->server.is_running();
}

// The flag is set under the mutex, so a delayed reply cannot miss it between testing the condition
// and falling asleep. This comes before the join, which would otherwise have to sit out the
// delays. Calling it again, as the destructor may, does no harm.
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
    impl_->raw.stop();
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
    // The handler keeps its own copy of the reply and returns a fresh copy for each request.
    route(std::move(method), std::move(path), Handler([reply](const ServerRequest&) { return reply; }));
}

// A second call for the same method and path replaces the first. The path is compared whole and
// without the query. Routes can be changed while the server runs.
void TestServer::route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void TestServer::setFallback(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

// Clears both listeners' routes but keeps the recorded requests; clearRequests() is for those.
void TestServer::clearRoutes() {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.clear();
    impl_->rawRoutes.clear();
    impl_->fallback = nullptr;
}

void TestServer::routeRaw(std::string path, RawReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->rawRoutes[std::move(path)] = std::make_shared<const RawReply>(std::move(reply));
}

int TestServer::rawPort() const {
    return impl_->raw.port();
}

std::string TestServer::rawURL(std::string_view pathAndQuery, std::string_view host) const {
    return "http://" + std::string(host) + ":" + std::to_string(rawPort()) + std::string(pathAndQuery);
}

void TestServer::setRecording(bool recording) {
    std::lock_guard lock(impl_->mutex);
    impl_->recording = recording;
}

// Returns a copy, as server threads may append while the test looks through it. Requests to both
// listeners are in it, in the order they were recorded.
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
    // These settings are shared by the whole process, so a value changed by one test would
    // otherwise reach the next. The fixtures call this before and after each test.
    kit::net::HTTPRequestOperation::setMaximumResponseLength(
        kit::net::HTTPRequestOperation::kDefaultMaximumResponseLength);
    kit::net::HTTPRequestSerializer::setPreferredLanguages(std::nullopt);
    kit::net::Reachability::reset();
    kit::NetworkActivity::reset();
}

void cancelNetworkWork() {
    // Hang guards: on a loaded machine the ends take many times what they take on an idle one, and
    // an end that came after the wait would reach the next test's run loop.
    const double guard = 10 * kHangGuardStretch;
    auto& session = kit::net::Session::shared();
    // The waits come in this order because an exchange must end before its end can be handed on:
    // first the transfers finish, then their pending deliveries reach the run loop.
    session.cancelAll();
    EXPECT_TRUE(session.waitUntilIdle(guard)) << session.activeTransferCount() << " exchanges did not end";
    EXPECT_TRUE(kit::net::HTTPRequestOperation::waitForPendingDeliveries(guard))
        << "ended exchanges were not handed to the run loop";
}

void ServerTest::SetUp() {
    Test::SetUp();
    resetNetworkState();
    ASSERT_TRUE(server.start());
}

void ServerTest::TearDown() {
    // Client exchanges end while the server still runs, so they end as cancelled and not as broken
    // connections. The reset comes last, after the base fixture's own clean-up.
    cancelNetworkWork();
    server.stop();
    Test::TearDown();
    resetNetworkState();
}

} // namespace kit::testing
