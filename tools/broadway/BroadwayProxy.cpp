#include "BroadwayProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <list>
#include <system_error>
#include <thread>
#include <vector>

namespace broadway {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Equal texts, in a time that does not tell where they differ.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

std::string refusal(int status, std::string_view reason) {
    const std::string body = std::string(reason) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

Admission refuse(int status, std::string_view reason) {
    return {std::nullopt, refusal(status, reason), false};
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies both ways until both directions have ended (or one side fails).
void relay(int a, int b) {
    char buffer[16 * 1024];
    bool open[2] = {true, true}; // a -> b, b -> a
    while (open[0] || open[1]) {
        pollfd fds[2] = {{a, static_cast<short>(open[0] ? POLLIN : 0), 0},
                         {b, static_cast<short>(open[1] ? POLLIN : 0), 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (!open[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            const int from = i == 0 ? a : b, to = i == 0 ? b : a;
            ssize_t n = recv(from, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                open[i] = false;
                shutdown(to, SHUT_WR);
                if (n < 0) {
                    return;
                }
                continue;
            }
            if (!writeAll(to, buffer, static_cast<std::size_t>(n))) {
                return;
            }
        }
    }
}

// The daemon's answer to the one request sent on, copied to the browser until the daemon closes.
// Whatever the browser sends meanwhile (a further request on the same connection) is read and
// dropped. Then the browser's side is closed once it has read the answer: after a half close, its
// input is drained for at most `linger` seconds, so that an unread request does not cut the
// answer off with a reset.
void answerOnce(int client, int upstream, double linger) {
    char buffer[16 * 1024];
    bool clientOpen = true;
    for (;;) {
        pollfd fds[2] = {{upstream, POLLIN, 0}, {client, static_cast<short>(clientOpen ? POLLIN : 0), 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (clientOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EINTR)) {
                clientOpen = false;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = recv(upstream, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            if (!writeAll(client, buffer, static_cast<std::size_t>(n))) {
                return;
            }
        }
    }
    shutdown(client, SHUT_WR);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(linger * 1000));
    while (clientOpen) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd fd{client, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) {
            return;
        }
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return;
        }
    }
}

// The daemon's answer to an upgrade, up to and including its head's empty line (and whatever came
// with it); less when the daemon closes first or the head runs past its bound.
std::string answerHead(int upstream) {
    std::string answer;
    char buffer[4096];
    while (answer.find("\r\n\r\n") == std::string::npos && answer.size() <= kMaxHead) {
        const ssize_t n = recv(upstream, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

// Whether the daemon's answer switches the connection to the WebSocket.
bool switched(std::string_view answer) {
    const auto lineEnd = answer.find("\r\n");
    if (lineEnd == std::string_view::npos || answer.find("\r\n\r\n") == std::string_view::npos) {
        return false;
    }
    const std::string_view line = answer.substr(0, lineEnd);
    return (line.starts_with("HTTP/1.1 101") || line.starts_with("HTTP/1.0 101")) &&
           (line.size() == 12 || line[12] == ' ');
}

} // namespace

Admission admit(std::string_view head, std::string_view secret, int port) {
    if (secret.empty()) {
        return refuse(403, "Forbidden");
    }
    if (head.size() > kMaxHead || head.find('\0') != std::string_view::npos) {
        return refuse(400, "Bad Request");
    }
    const auto lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos) {
        return refuse(400, "Bad Request");
    }
    const std::string_view line = head.substr(0, lineEnd);
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) {
        return refuse(400, "Bad Request");
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = line.substr(lastSpace + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return refuse(400, "Bad Request");
    }
    if (method != "GET") {
        return refuse(405, "Method Not Allowed");
    }

    // The header fields this judges; a field given twice is refused (which one would count?).
    std::optional<std::string> host, origin, upgrade;
    std::string_view rest = head.substr(lineEnd + 2);
    while (!rest.empty() && rest.substr(0, 2) != "\r\n") {
        const auto end = rest.find("\r\n");
        if (end == std::string_view::npos) {
            return refuse(400, "Bad Request");
        }
        const std::string_view field = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        const auto colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return refuse(400, "Bad Request");
        }
        const std::string name = lower(field.substr(0, colon));
        const std::string value(trim(field.substr(colon + 1)));
        std::optional<std::string>* slot = name == "host"      ? &host
                                           : name == "origin"  ? &origin
                                           : name == "upgrade" ? &upgrade
                                                               : nullptr;
        if (slot) {
            if (*slot) {
                return refuse(400, "Bad Request");
            }
            *slot = value;
        }
    }

    const std::string portText = std::to_string(port);
    const std::string hostLower = lower(host.value_or(""));
    if (hostLower != "127.0.0.1:" + portText && hostLower != "localhost:" + portText) {
        return refuse(403, "Forbidden");
    }

    // "/<secret>/..." -> "/...". The bare "/<secret>" is sent on to its folder, so that the page's
    // relative addresses keep the secret.
    const std::string_view path = target.substr(0, target.find('?'));
    if (path.size() == secret.size() + 1 && path.front() == '/' && sameSecret(path.substr(1), secret)) {
        return {std::nullopt,
                "HTTP/1.1 301 Moved Permanently\r\nLocation: /" + std::string(secret) +
                    "/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                false};
    }
    if (target.size() < secret.size() + 2 || target.front() != '/' ||
        !sameSecret(target.substr(1, secret.size()), secret) || target[secret.size() + 1] != '/') {
        return refuse(404, "Not Found");
    }

    if (upgrade) {
        // A page may open a WebSocket to any address: only the window's own page may open this one.
        const std::string originLower = lower(origin.value_or(""));
        if (originLower != "http://127.0.0.1:" + portText && originLower != "http://localhost:" + portText) {
            return refuse(403, "Forbidden");
        }
    }

    std::string forward = std::string(method) + " " + std::string(target.substr(secret.size() + 1)) + " " +
                          std::string(version) + "\r\n";
    if (upgrade) {
        forward += head.substr(lineEnd + 2);
        return {forward, "", true};
    }
    // Anything but the WebSocket is one request to a connection: the door judges only the head it
    // read, so the daemon is asked to close after answering, and nothing more is sent on.
    std::string_view fields = head.substr(lineEnd + 2);
    while (!fields.empty() && fields.substr(0, 2) != "\r\n") {
        const auto end = fields.find("\r\n");
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view field = fields.substr(0, end + 2);
        fields.remove_prefix(end + 2);
        const std::string name = lower(trim(field.substr(0, field.find(':'))));
        if (name != "connection" && name != "keep-alive") {
            forward += field;
        }
    }
    forward += "Connection: close\r\n\r\n";
    return {forward, "", false};
}

std::string makeSecret() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return "";
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Proxy::Proxy(Options options) : options_(std::move(options)) {}

Proxy::~Proxy() {
    stop();
    reapWorkers(true);
    if (listener_ >= 0) {
        close(listener_);
    }
    for (int fd : wake_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool Proxy::listen(std::string* error) {
    auto fail = [&](const char* what) {
        if (error) {
            *error = std::string(what) + ": " + std::strerror(errno);
        }
        return false;
    };
    if (options_.secret.empty()) {
        errno = EINVAL;
        return fail("no secret");
    }
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return fail("pipe");
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) {
        return fail("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return fail("bind");
    }
    // A long queue: while others flood the door, the browser's connection waits its turn in it
    // instead of being dropped.
    if (::listen(listener_, SOMAXCONN) != 0) {
        return fail("listen");
    }
    socklen_t length = sizeof address;
    if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return fail("getsockname");
    }
    port_ = ntohs(address.sin_port);
    return true;
}

std::string Proxy::address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + options_.secret + "/";
}

void Proxy::serve() {
    using Clock = std::chrono::steady_clock;
    // Connections whose head has not come yet, the longest waiting first.
    struct Waiting {
        int fd;
        std::string head;
        Clock::time_point deadline;
    };
    std::list<Waiting> waiting;
    const auto headTimeout = std::chrono::milliseconds(static_cast<long>(options_.headTimeout * 1000));
    // Refusals are a few hundred bytes: they fit the socket's buffer, and a peer that reads
    // nothing holds up no one.
    auto answer = [](int fd, const std::string& reply) {
        [[maybe_unused]] auto n = send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        close(fd);
    };
    // Reads what has come of the head; true once the connection is no longer waiting (closed,
    // answered or handed to its thread).
    auto readHead = [&](Waiting& entry) {
        char buffer[4096];
        for (;;) {
            if (entry.head.size() > kMaxHead) {
                answer(entry.fd, admit(entry.head, options_.secret, port_).reply);
                return true;
            }
            const ssize_t n = recv(entry.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return false;
            }
            if (n <= 0) {
                close(entry.fd); // cut off
                return true;
            }
            entry.head.append(buffer, static_cast<std::size_t>(n));
            const auto end = entry.head.find("\r\n\r\n");
            if (end == std::string::npos) {
                continue;
            }
            std::string early = entry.head.substr(end + 4);
            entry.head.resize(end + 4);
            Admission admission = admit(entry.head, options_.secret, port_);
            if (!admission.forward) {
                answer(entry.fd, admission.reply);
            } else if (!startWorker(entry.fd, std::move(admission), std::move(early))) {
                answer(entry.fd, refusal(503, "Service Unavailable"));
            }
            return true;
        }
    };
    // At most this many new connections a turn: one that came in a turn is read in the next ones
    // before newer ones can push it out of the waiting list.
    constexpr int kAcceptsPerTurn = 16;
    Clock::time_point listenerRests{};
    std::vector<pollfd> fds;
    while (!stopping_) {
        reapWorkers(false);
        auto now = Clock::now();
        while (!waiting.empty() && waiting.front().deadline <= now) {
            close(waiting.front().fd); // too slow
            waiting.pop_front();
        }
        const bool listening = now >= listenerRests;
        fds.assign({{wake_[0], POLLIN, 0}, {listening ? listener_ : -1, POLLIN, 0}});
        for (const auto& entry : waiting) {
            fds.push_back({entry.fd, POLLIN, 0});
        }
        auto until = [&](Clock::time_point when) {
            return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
        };
        int timeout = waiting.empty() ? -1 : until(waiting.front().deadline);
        if (!listening) {
            timeout = timeout < 0 ? until(listenerRests) : std::min(timeout, until(listenerRests));
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents || stopping_) {
            break;
        }
        // The heads first: a connection already waiting is read before new ones come in.
        auto entry = waiting.begin();
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents && readHead(*entry)) {
                entry = waiting.erase(entry);
            } else {
                ++entry;
            }
        }
        if (!(fds[1].revents & POLLIN)) {
            continue;
        }
        for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: the connection waiting longest gives its own up; with
                    // none waiting, the listener rests a moment instead of waking the loop at once.
                    if (!waiting.empty()) {
                        close(waiting.front().fd);
                        waiting.pop_front();
                        continue;
                    }
                    listenerRests = Clock::now() + std::chrono::milliseconds(100);
                }
                break;
            }
            if (waiting.size() >= static_cast<std::size_t>(kMaxWaiting)) {
                close(waiting.front().fd);
                waiting.pop_front();
            }
            waiting.push_back({client, {}, Clock::now() + headTimeout});
            if (readHead(waiting.back())) {
                waiting.pop_back();
            }
        }
    }
    for (const auto& entry : waiting) {
        close(entry.fd);
    }
}

void Proxy::stop() {
    stopping_ = true;
    if (wake_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = write(wake_[1], &byte, 1);
    }
    kit::MutexLock lock(mutex_);
    for (int fd : active_) {
        shutdown(fd, SHUT_RDWR);
    }
}

bool Proxy::startWorker(int client, Admission admission, std::string early) {
    kit::MutexLock lock(mutex_);
    if (stopping_) {
        return false;
    }
    int running = 0;
    for (const auto& worker : workers_) {
        running += worker.done ? 0 : 1;
    }
    if (running >= kMaxConnections) {
        return false;
    }
    // The thread waits on its sockets.
    const int flags = fcntl(client, F_GETFL);
    if (flags < 0 || fcntl(client, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    active_.insert(client);
    Worker& worker = workers_.emplace_back();
    try {
        worker.thread =
            std::thread([this, client, &worker, admission = std::move(admission), early = std::move(early)] {
                forward(client, admission, early);
                untrack(client);
                close(client);
                worker.done = true;
            });
    } catch (const std::system_error&) {
        workers_.pop_back();
        active_.erase(client);
        return false;
    }
    return true;
}

void Proxy::reapWorkers(bool all) {
    std::list<Worker> ended;
    {
        kit::MutexLock lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            auto next = std::next(it);
            if (all || it->done) {
                ended.splice(ended.end(), workers_, it);
            }
            it = next;
        }
    }
    for (auto& worker : ended) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

bool Proxy::track(int fd) {
    kit::MutexLock lock(mutex_);
    if (stopping_) {
        return false;
    }
    active_.insert(fd);
    return true;
}

void Proxy::untrack(int fd) {
    kit::MutexLock lock(mutex_);
    active_.erase(fd);
}

void Proxy::forward(int client, const Admission& admission, const std::string& early) {
    int upstream = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (upstream < 0 || options_.upstream.size() >= sizeof address.sun_path) {
        if (upstream >= 0) {
            close(upstream);
        }
        const auto reply = refusal(502, "Bad Gateway");
        writeAll(client, reply.data(), reply.size());
        return;
    }
    std::memcpy(address.sun_path, options_.upstream.c_str(), options_.upstream.size() + 1);
    if (!track(upstream)) {
        close(upstream);
        return;
    }
    if (connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !writeAll(upstream, admission.forward->data(), admission.forward->size())) {
        untrack(upstream);
        close(upstream);
        const auto reply = refusal(502, "Bad Gateway");
        writeAll(client, reply.data(), reply.size());
        return;
    }
    if (!admission.upgrade) {
        // What came after the head is a further request, which is never sent on.
        answerOnce(client, upstream, options_.headTimeout);
    } else if (const std::string answer = answerHead(upstream); switched(answer)) {
        // What came after a WebSocket's head is the page's own, once the daemon has switched.
        if (writeAll(client, answer.data(), answer.size()) &&
            writeAll(upstream, early.data(), early.size())) {
            relay(client, upstream);
        }
    } else if (answer.empty()) {
        const auto reply = refusal(502, "Bad Gateway");
        writeAll(client, reply.data(), reply.size());
    } else {
        // Refused: the connection is a plain one now, and whatever the browser sent or sends
        // behind the upgrade is a further request the door never judged. The daemon hears that
        // nothing more comes, and its answer goes back whole.
        shutdown(upstream, SHUT_WR);
        if (writeAll(client, answer.data(), answer.size())) {
            answerOnce(client, upstream, options_.headTimeout);
        }
    }
    untrack(upstream);
    close(upstream);
}

} // namespace broadway
