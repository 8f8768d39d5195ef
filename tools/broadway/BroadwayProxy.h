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
// relayed byte for byte both ways until either side closes, once the daemon has switched to it (a
// WebSocket the daemon refuses is answered like any other request); any other admitted request is
// the connection's only one: the daemon is asked to close after its answer, and nothing the
// browser sends after the head (a further request, unjudged) reaches the daemon.
//
// Heads are read by one loop, which also answers refusals: a connection costs no thread until its
// request is admitted, and the thread of an admitted one ends with it. The loop keeps at most
// kMaxWaiting connections whose head has not come; one more closes the one that has waited
// longest, so that connections opened and left idle by anyone on the machine cannot keep the
// browser's own request out.

#include "kit/foundation/Mutex.h"

#include <atomic>
#include <cstddef>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace broadway {

inline constexpr std::size_t kMaxHead = 16 * 1024;
// Admitted connections under way at once (each holds a thread and the daemon's socket).
inline constexpr int kMaxConnections = 64;
// Connections waiting for their head.
inline constexpr int kMaxWaiting = 256;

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
    // Serves connections until stop() (from any thread): heads are read here, each admitted
    // request is served on a thread of its own.
    void serve();
    // Ends serve() and every connection; the destructor waits for their threads.
    void stop();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    // Sends the admitted request on and relays the answer (on the worker's thread).
    void forward(int client, const Admission& admission, const std::string& early);
    // Starts an admitted connection's thread; false when too many are under way.
    bool startWorker(int client, Admission admission, std::string early);
    // Joins the threads of the connections that have ended.
    void reapWorkers(bool all);
    // The sockets of the connections under way, ended by stop().
    bool track(int fd);
    void untrack(int fd);

    Options options_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    kit::Mutex mutex_;
    std::set<int> active_ KIT_GUARDED_BY(mutex_);
    std::list<Worker> workers_ KIT_GUARDED_BY(mutex_);
};

} // namespace broadway
