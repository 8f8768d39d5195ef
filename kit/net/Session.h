#pragma once
// kit::net::Session: the process's one HTTP engine. One libcurl multi handle is driven by the
// main run loop, which watches its sockets and its timer: an exchange started on the loop thread
// goes to the library at once and ends there, without a hand-off between threads; starts and
// cancellations from other threads are handed to the loop. Any number of exchanges run at once,
// at most kMaximumConnectionsPerHost connections to one host, connections reused. Exchanges move
// while the main run loop runs (run(), runUntil(), runUntilIdle(), the desktop host's loop) or
// while its thread waits in waitUntilIdle().
//
// Callbacks of start() run on the main run loop's thread, inside the engine: they must be quick
// and must not wait for the network; the kit's request operations hand everything on to a task
// of the loop. Each exchange ends with exactly one didComplete, never inside start() itself.
//
// Behaviour the app relies on:
//  - only http and https, for the request and for redirects; at most kMaximumRedirects
//    redirects (then URLError::HTTPTooManyRedirects); a redirect to another scheme, host or port
//    carries only the general header fields (User-Agent, Accept, Accept-Language), never those
//    the caller added for its own server; 303, and 301 or 302 after a POST, go on as a GET;
//  - the time-out is an idle time-out: the exchange fails with URLError::TimedOut when no byte
//    moved for the request's timeoutInterval, counted from when it was started, so a request
//    waiting for a free connection times out too (real time: it is about the network);
//  - a reply that ends inside its header block fails with URLError::NetworkConnectionLost; a
//    status line or header line the client cannot read, or a header block of more than
//    kMaximumHeaderBlock bytes, with URLError::CannotParseResponse;
//  - "Accept-Encoding: gzip, deflate" is sent and such bodies are decoded; loopback addresses
//    never go through a proxy;
//  - transport failures are kit::Error values of URLErrorDomain with the platform's codes.

#include "kit/foundation/Error.h"
#include "kit/net/URLRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kit::net {

class Session {
public:
    using TransferId = std::uint64_t;

    static constexpr int kMaximumRedirects = 16;
    static constexpr long kMaximumConnectionsPerHost = 6;
    // Below the library's own limit, which it reports as a lost connection.
    static constexpr std::size_t kMaximumHeaderBlock = 256 * 1024;

    struct Callbacks {
        // The final response's status and header fields, once, before its first body bytes.
        std::function<void(const HTTPURLResponse&)> didReceiveResponse;
        // Body bytes as they arrive. Answer 0 to go on, or a URLError code to end the exchange
        // with that error.
        std::function<long(const std::uint8_t* bytes, std::size_t length)> didReceiveData;
        // Request body bytes sent: this step, in all, expected in all.
        std::function<void(std::int64_t sent, std::int64_t totalSent, std::int64_t expected)> didSendBodyData;
        // The end: the response when one was received (also on most failures), and the error,
        // both handed over to the block.
        std::function<void(std::optional<HTTPURLResponse>&&, std::optional<Error>&&)> didComplete;
        // Kept by the session until didComplete has run, or until the exchange is dropped
        // unfinished (at exit): what the blocks point at without owning it.
        std::shared_ptr<void> owner;
    };

    static Session& shared();

    // The network library is opened with the first exchange, or held back until openLibrary:
    // a program that shows its first screen before anything it sends can answer (the desktop
    // window) calls holdLibrary before its first exchange, and openLibrary once the screen is
    // shown. Meanwhile exchanges start as ever but wait, in order, and go out when the library
    // is open; cancelling one ends it then; isValidURL tells an address by its form alone (an
    // http or https scheme, an authority, only characters allowed in URLs), and the exchange's
    // start checks it whole. Main thread only.
    static void holdLibrary();
    static void openLibrary();

    // Starts an exchange; didComplete always follows (an unusable URL completes with
    // URLError::BadURL or URLError::UnsupportedURL). Safe from any thread.
    TransferId start(URLRequest request, Callbacks callbacks);
    // The same for a request the caller keeps: the session reads it and never copies it (a
    // redirect works on its own copy). The request must not change until the exchange ended.
    TransferId start(std::shared_ptr<const URLRequest> request, Callbacks callbacks);
    // Ends an exchange that has not completed yet with URLError::Cancelled, on the loop's next
    // round. Safe from any thread.
    void cancel(TransferId id);
    // Cancels every exchange started before the call. Safe from any thread.
    void cancelAll();
    // Exchanges started and not yet completed.
    std::size_t activeTransferCount() const;
    // Of those, the ones that are work under way: all but the exchanges the server holds open
    // until it has news (URLRequest::heldByServer), which are the client waiting, not working.
    std::size_t workingTransferCount() const;
    // Waits (real time) until no exchange is running; false on time-out. On the loop thread it
    // drives the exchanges meanwhile (no task of the loop runs).
    bool waitUntilIdle(double realTimeoutSeconds) const;

    // Whether a URL text is one the session can send: http or https with a host, only characters
    // allowed in URLs and well-formed percent escapes.
    static bool isValidURL(const std::string& url);

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    Session();
    ~Session();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit::net
