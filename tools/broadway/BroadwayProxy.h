#pragma once
// broadway::Proxy: the only door to the window served to a web browser. GTK's Broadway daemon
// serves its page and its WebSocket on a Unix socket in a folder only the user reaches; this proxy
// listens on a loopback port and lets through only what carries the secret of the address it
// printed:
//  - every request's path begins with "/<secret>/" (the page's own requests keep it: its script and
//    its WebSocket are addressed relative to the page); the daemon gets the path without it;
//  - the Host is the proxy's own loopback address (a page of another site that made its name
//    point to 127.0.0.1 is not let in);
//  - a WebSocket upgrade comes from the page's own origin (the browser says so in Origin);
//  - only GET, a request head of at most 16 KiB that arrives within the head time-out.
// Anything else gets a short refusal and never reaches the daemon. An admitted WebSocket is then
// relayed byte for byte both ways until either side closes; any other admitted request is the
// connection's only one: the daemon is asked to close after its answer, and nothing the browser
// sends after the head (a further request, unjudged) reaches the daemon.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace broadway {

inline constexpr std::size_t kMaxHead = 16 * 1024;
inline constexpr int kMaxConnections = 64;

// What a request head gets: the head to send on (its path without the secret), or the reply that
// refuses it.
struct Admission {
    std::optional<std::string> forward;
    std::string reply;
    // A WebSocket: once the daemon takes it, bytes go both ways until either side closes.
    bool upgrade = false;
};

// Judges one complete request head (up to and including its empty line) for a proxy on `port`.
Admission admit(std::string_view head, std::string_view secret, int port);

// 32 random bytes from the system, as 64 hexadecimal digits; empty when the system has none.
std::string makeSecret();

class Proxy {
public:
    struct Options {
        std::string upstream; // the daemon's Unix socket
        std::string secret;
        int port = 0;            // 0: a free one
        double headTimeout = 10; // seconds for a request head to arrive
    };

    explicit Proxy(Options options);
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // Listens on 127.0.0.1; false with the reason when it cannot.
    bool listen(std::string* error);
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/<secret>/"
    std::string address() const;
    // Serves connections, each on a thread of its own, until stop() (from any thread).
    void serve();
    // Ends serve() and every connection; the destructor waits for their threads.
    void stop();

private:
    void handle(int client);
    // The sockets of the connections under way, ended by stop().
    bool track(int fd);
    void untrack(int fd);

    Options options_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::set<int> active_;
    std::vector<std::thread> threads_;
};

} // namespace broadway
