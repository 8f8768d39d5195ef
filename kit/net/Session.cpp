#include "kit/net/Session.h"

#include "kit/foundation/ConditionVariable.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/URLError.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kit::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A parsed address. The library only reads the address handed to it (it works on a copy of its
// own), so every exchange of one address shares one parse.
using ParsedURL = std::shared_ptr<CURLU>;

ParsedURL sharedURL(CURLU* url) {
    return url != nullptr ? ParsedURL(url, &curl_url_cleanup) : ParsedURL();
}

// The header lines handed to the library for a set of header fields. The exchanges whose fields
// are the same (those one serializer makes usually are) share them: making them is an allocation
// or two per field.
struct HeaderLines {
    HeaderFields fields;
    curl_slist* list = nullptr;

    explicit HeaderLines(const HeaderFields& from) : fields(from) {
        // No "Expect: 100-continue" round trip: the body goes out at once.
        list = curl_slist_append(list, "Expect:");
        std::string line;
        for (const auto& [name, value] : fields) {
            if (name.find_first_of("\r\n:") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos) {
                continue; // a field that would break the header block is never sent
            }
            line.assign(name);
            if (value.empty()) {
                line += ';';
            } else {
                line += ": ";
                line += value;
            }
            list = curl_slist_append(list, line.c_str());
        }
    }
    HeaderLines(const HeaderLines&) = delete;
    HeaderLines& operator=(const HeaderLines&) = delete;
    ~HeaderLines() { curl_slist_free_all(list); }
};

struct Transfer {
    // Made as it is declared (not zeroed first: it is large and made for every exchange).
    Transfer() {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Session::TransferId id = 0;
    // The request as the caller made it, shared with the caller (never copied), and, after a
    // redirect, the request as it is sent now: a redirect changes its address, and may change its
    // method, body and header fields.
    std::shared_ptr<const URLRequest> original;
    // (Held apart: few exchanges are redirected, and every exchange waiting for a connection
    // would carry the room for it.)
    std::unique_ptr<URLRequest> redirected;
    const URLRequest& request() const { return redirected ? *redirected : *original; }
    Session::Callbacks callbacks;
    CURL* easy = nullptr;
    std::shared_ptr<const HeaderLines> headerLines;
    // The address parsed once, handed to the library as it stands (it parses a text address
    // again otherwise), shared with the other exchanges of the address; none after a redirect,
    // whose address goes as text.
    ParsedURL parsed;

    // The header block being received (each redirect or interim response starts a new one).
    long status = 0;
    HeaderFields headers;
    // The block's blank line arrived: a reply that ends before it is cut off.
    bool headerComplete = false;
    // Bytes of the header blocks of this exchange so far, interim ones included: past
    // kMaximumHeaderBlock the reply is malformed.
    size_t headerBytes = 0;
    // The block is a redirect that will be followed: its body is not read.
    bool following = false;
    int redirects = 0;
    bool responseDelivered = false;
    std::optional<HTTPURLResponse> response;

    curl_off_t uploaded = 0;
    // The idle time-out counts from here: when the request was handed over (waiting for a free
    // connection counts too), then from the last byte that moved.
    SteadyClock::time_point lastActivity;
    // Set when the exchange is ended on purpose (time-out, a refusal by didReceiveData).
    long endCode = 0;
    // The scheme, host and port of the address the caller asked for: the exchange holds one of
    // that origin's connection slots from when it was handed to the library until it ends. It
    // points at the engine's entry for the origin, which stays while the origin has exchanges.
    const std::string* origin = nullptr;
    bool holdsSlot = false;
};

std::string_view trimLine(std::string_view line) {
    while (!line.empty() &&
           (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

// The time of the engine's current round. The loop hands the engine its work in rounds (a ready
// socket, the timer, starts) that take microseconds; what happens in one (bytes moved, time-outs
// set and checked) is timed by one reading of the clock taken as it began rather than by one
// reading per step: a reading costs as much as the work on a header line. Outside a round each
// step reads the clock.
class Round {
public:
    Round() : outer_(current) { current = SteadyClock::now(); }
    ~Round() { current = outer_; }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

    static SteadyClock::time_point now() { return current ? *current : SteadyClock::now(); }

private:
    std::optional<SteadyClock::time_point> outer_;
    static thread_local std::optional<SteadyClock::time_point> current;
};

thread_local std::optional<SteadyClock::time_point> Round::current;

long mapCurlCode(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Addresses are checked before they are handed over (redirects too), so this is a reply
        // that does not speak HTTP: a broken status line.
        return URLError::CannotParseResponse;
    case CURLE_URL_MALFORMAT:
        return URLError::BadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return URLError::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return URLError::CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return URLError::TimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
        return URLError::HTTPTooManyRedirects;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return URLError::NetworkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
        return URLError::SecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return URLError::ServerCertificateUntrusted;
    case CURLE_BAD_CONTENT_ENCODING:
        return URLError::CannotDecodeRawData;
    case CURLE_WEIRD_SERVER_REPLY:
        return URLError::CannotParseResponse;
    default:
        return URLError::Unknown;
    }
}

bool isURLCharacter(unsigned char c) {
    if (std::isalnum(c)) {
        return true;
    }
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != 0;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location value with the bytes URLs cannot hold (spaces, non-ASCII text) percent-escaped.
std::string escapedLocation(std::string_view location) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : location) {
        const auto byte = static_cast<unsigned char>(c);
        if (isURLCharacter(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr) {
        out = text;
    }
    curl_free(text);
    return out;
}

Origin originParts(CURLU* url) {
    Origin origin{urlPart(url, CURLUPART_SCHEME), urlPart(url, CURLUPART_HOST),
                  urlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    for (auto* text : {&origin.scheme, &origin.host}) {
        std::transform(text->begin(), text->end(), text->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return origin;
}

// The address parsed, after a check of its characters and percent escapes; nullptr when it does
// not parse. The caller frees it with curl_url_cleanup.
CURLU* parsedURL(const std::string& url) {
    if (url.empty()) {
        return nullptr;
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!isURLCharacter(c)) {
            return nullptr;
        }
        if (c == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(url[i + 2])))) {
            return nullptr;
        }
    }
    CURLU* parsed = curl_url();
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        curl_url_cleanup(parsed);
        return nullptr;
    }
    return parsed;
}

// Set by Session::holdLibrary until Session::openLibrary.
std::atomic<bool> libraryHeld{false};

// What can be told of an address without the library: only characters allowed in URLs and
// well-formed percent escapes (as parsedURL checks first), an http or https scheme and an
// authority after it.
bool hasSendableForm(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!isURLCharacter(c)) {
            return false;
        }
        if (c == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(url[i + 2])))) {
            return false;
        }
    }
    const auto separator = url.find("://");
    if (separator == std::string_view::npos) {
        return false;
    }
    std::string scheme(url.substr(0, separator));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto authorityEnd = url.find_first_of("/?#", separator + 3);
    return (scheme == "http" || scheme == "https") && authorityEnd != separator + 3 &&
           separator + 3 < url.size();
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// "scheme://authority" of an address, or nothing when it has no "://" or an empty authority (the
// library then finds the host further on: "http:///x" is host x).
std::string_view authorityPrefix(std::string_view url) {
    const auto separator = url.find("://");
    if (separator == std::string_view::npos) {
        return {};
    }
    const auto end = url.find_first_of("/?#", separator + 3);
    if (end == separator + 3) {
        return {};
    }
    return url.substr(0, end);
}

// Per thread: the origins of the scheme-and-authority texts seen lately (each part read from a
// parsed address is an allocation, and an app talks to few servers), and the address the thread
// checked last, parsed once: the requests made of it share that parse, and checking it again
// costs a comparison.
struct AddressCache {
    static constexpr std::size_t kOriginLimit = 64;
    // "" for an authority the session does not send to (not http or https, or no host).
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> origins;
    std::string checkedText;
    std::string checkedOrigin;
    ParsedURL checked;

    AddressCache() = default;
    AddressCache(const AddressCache&) = delete;
    AddressCache& operator=(const AddressCache&) = delete;

    static AddressCache& current() {
        thread_local AddressCache cache;
        return cache;
    }

    // Whether the address is the one checked last (and found sendable).
    bool isChecked(const std::string& url) const { return checked != nullptr && checkedText == url; }

    // The address parsed (see parsedURL) and its origin (see originOf): the one checked last
    // when it is the same text.
    ParsedURL take(const std::string& url, const std::string*& origin) {
        if (isChecked(url)) {
            origin = &checkedOrigin;
            return checked;
        }
        ParsedURL parsed = sharedURL(parsedURL(url));
        origin = parsed ? &originOf(url, parsed.get()) : nullptr;
        return parsed;
    }

    // Keeps a checked address that can be sent, with its origin.
    void keep(const std::string& url, ParsedURL parsed, const std::string& origin) {
        checked = std::move(parsed);
        checkedText.assign(url);
        checkedOrigin.assign(origin);
    }

    // The origin of a parsed address ("scheme://host:port", scheme and host lower-case), or ""
    // when the session does not send to it.
    const std::string& originOf(const std::string& url, CURLU* parsed) {
        const std::string_view prefix = authorityPrefix(url);
        if (!prefix.empty()) {
            if (auto found = origins.find(prefix); found != origins.end()) {
                return found->second;
            }
        }
        const Origin parts = originParts(parsed);
        std::string made;
        if ((parts.scheme == "http" || parts.scheme == "https") && !parts.host.empty()) {
            made = parts.scheme + "://" + parts.host + ":" + parts.port;
        }
        if (prefix.empty()) {
            uncached = std::move(made);
            return uncached;
        }
        if (origins.size() >= kOriginLimit) {
            origins.clear();
        }
        return origins.emplace(std::string(prefix), std::move(made)).first->second;
    }

private:
    std::string uncached;
};

// Header fields that say nothing about the caller and may go to any server.
bool isGeneralField(std::string_view name) {
    return HeaderFields::namesEqual(name, "User-Agent") || HeaderFields::namesEqual(name, "Accept") ||
           HeaderFields::namesEqual(name, "Accept-Language");
}

// One libcurl multi handle and the exchanges on it, driven by the session on the main run loop.
struct Engine {
    using TransferId = Session::TransferId;
    static constexpr int kMaximumRedirects = Session::kMaximumRedirects;
    static constexpr long kMaximumConnectionsPerHost = Session::kMaximumConnectionsPerHost;
    static constexpr std::size_t kMaximumHeaderBlock = Session::kMaximumHeaderBlock;

    CURLM* multi = nullptr;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> transfers;
    // Per origin: the exchanges handed to the library, and those waiting for one of them to end.
    // Only as many exchanges as can have a connection are handed over, so the library never
    // holds a long queue (it walks it on every change) and its handles are reused.
    struct OriginSlots {
        long running = 0;
        std::deque<TransferId> waiting;
    };
    std::unordered_map<std::string, OriginSlots> origins;
    // No transfer times out before this.
    SteadyClock::time_point nextDeadline = SteadyClock::time_point::max();
    static constexpr std::size_t kIdleHandleLimit = 16;
    std::vector<CURL*> idleHandles;
    // Exchanges that ended before they reached the library (an unusable address): they complete
    // on the owner's next round, never inside the call that started them.
    std::vector<std::pair<TransferId, long>> failing;
    // Called after each completion, with whether the server held the exchange open.
    std::function<void(bool held)> ended;
    // Called with each connection's socket as it is opened, and before it is closed (the library
    // closes its connections' sockets only through the engine).
    std::function<void(curl_socket_t)> socketOpened;
    std::function<void(curl_socket_t)> socketClosing;
    // While set, completions wait in `deferred` for the owner's next round instead of being
    // called (the engine is working inside a caller's start()).
    bool deferCompletions = false;
    std::vector<std::function<void()>> deferred;
    // A connection that carries an exchange the server holds open sits silent for long: keep-alive
    // probes find a peer gone meanwhile. The other exchanges end within their idle time-out, and
    // the probes' options cost three system calls per connection, so only held exchanges get
    // them. Set when the owner switches them on for every connection a held exchange uses, reused
    // ones too (see setKeepAlive); otherwise the library does it for the connections such an
    // exchange opens.
    bool probesHeldConnections = false;

    Engine() = default;
    ~Engine() {
        dropAll();
        if (multi) {
            curl_multi_cleanup(multi);
        }
    }
    // The library's multi handle; before it, no exchange is handed to the engine.
    void open() {
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaximumConnectionsPerHost);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void fail(TransferId id, long code) { failing.emplace_back(id, code); }

    // The exchange a handle in the library works for, if any.
    static Transfer* transferOf(CURL* easy) {
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        return transfer;
    }

    // Drops every exchange without calling anybody back (the process is going away).
    void dropAll() {
        for (auto& [id, transfer] : transfers) {
            if (transfer->easy != nullptr) {
                curl_multi_remove_handle(multi, transfer->easy);
            }
            release(*transfer);
        }
        transfers.clear();
        for (CURL* easy : idleHandles) {
            curl_easy_cleanup(easy);
        }
        idleHandles.clear();
    }

    // Completes what the library finished and what failed before reaching it, follows
    // redirects, and ends exchanges that were idle too long. Answers whether anything completed.
    bool settle() {
        bool completed = !deferred.empty();
        runDeferred();
        completed = collectFinished() || completed;
        completed = settleRest() || completed;
        return completed;
    }

    // Completes (or follows) what the library finished.
    bool collectFinished() {
        bool completed = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            const Transfer* owner = transferOf(message->easy_handle);
            if (owner == nullptr) {
                continue;
            }
            const TransferId id = owner->id;
            auto found = transfers.find(id);
            if (found == transfers.end()) {
                continue;
            }
            Transfer& transfer = *found->second;
            const CURLcode result = message->data.result;
            completed = true;
            if (transfer.following && transfer.endCode == 0 &&
                (result == CURLE_OK || result == CURLE_WRITE_ERROR)) {
                if (const long code = follow(transfer); code != 0) {
                    finish(id, code, CURLE_OK);
                }
                continue;
            }
            finish(id, transfer.endCode, result);
        }
        return completed;
    }

    // Completes what failed before reaching the library and what was idle too long.
    bool settleRest() {
        bool completed = false;
        while (!failing.empty()) {
            std::vector<std::pair<TransferId, long>> now;
            now.swap(failing);
            for (const auto& [id, code] : now) {
                finish(id, code, CURLE_OK);
                completed = true;
            }
        }
        const auto now = Round::now();
        // Activity only moves deadlines later, so the earliest one found by the last look is a
        // bound: nothing can expire before it.
        if (now >= nextDeadline) {
            nextDeadline = SteadyClock::time_point::max();
            std::vector<TransferId> expired;
            for (const auto& [id, transfer] : transfers) {
                const auto deadline = deadlineOf(*transfer);
                if (deadline <= now) {
                    expired.push_back(id);
                } else {
                    nextDeadline = std::min(nextDeadline, deadline);
                }
            }
            for (TransferId id : expired) {
                finish(id, URLError::TimedOut, CURLE_OK);
                completed = true;
            }
        }
        return completed;
    }

    void cancel(TransferId id) {
        if (transfers.contains(id)) {
            finish(id, URLError::Cancelled, CURLE_OK);
        }
    }

    void cancelAll() { cancelStartedBefore(std::numeric_limits<TransferId>::max()); }

    void cancelStartedBefore(TransferId below) {
        std::vector<TransferId> ending;
        for (const auto& [id, transfer] : transfers) {
            if (id < below) {
                ending.push_back(id);
            }
        }
        // In the order they were started.
        std::sort(ending.begin(), ending.end());
        for (TransferId id : ending) {
            cancel(id);
        }
    }

    static SteadyClock::time_point deadlineOf(const Transfer& transfer) {
        return transfer.lastActivity +
               std::chrono::duration_cast<SteadyClock::duration>(
                   std::chrono::duration<double>(std::max(0.0, transfer.request().timeoutInterval)));
    }

    // A handle back to the pool: making one afresh (or resetting it) for every exchange costs
    // more than the exchange itself on a fast network.
    void release(Transfer& transfer) {
        if (transfer.easy != nullptr) {
            if (idleHandles.size() < kIdleHandleLimit) {
                // The handle keeps its settings (the next exchange sets its own request on it);
                // only what pointed at this exchange's memory goes.
                curl_easy_setopt(transfer.easy, CURLOPT_PRIVATE, nullptr);
                curl_easy_setopt(transfer.easy, CURLOPT_CURLU, nullptr);
                curl_easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, nullptr);
                idleHandles.push_back(transfer.easy);
            } else {
                curl_easy_cleanup(transfer.easy);
            }
            transfer.easy = nullptr;
        }
        transfer.headerLines.reset();
        transfer.parsed.reset();
    }

    void begin(std::unique_ptr<Transfer> owned) {
        Transfer& transfer = *owned;
        const TransferId id = transfer.id;
        transfers.emplace(id, std::move(owned));
        nextDeadline = std::min(nextDeadline, deadlineOf(transfer));

        const std::string* origin = nullptr;
        if (const long code = unusableURLCode(transfer.request().url, &origin, &transfer.parsed); code != 0) {
            fail(id, code);
            return;
        }
        const auto entry = origins.try_emplace(*origin).first;
        transfer.origin = &entry->first;
        OriginSlots& slots = entry->second;
        if (slots.running >= kMaximumConnectionsPerHost) {
            slots.waiting.push_back(id);
            return;
        }
        ++slots.running;
        transfer.holdsSlot = true;
        attach(transfer);
    }

    // Gives the slot of an exchange that ended to the next one waiting for its origin.
    void releaseSlot(const std::string& origin) {
        auto found = origins.find(origin);
        if (found == origins.end()) {
            return;
        }
        OriginSlots& slots = found->second;
        while (!slots.waiting.empty()) {
            const TransferId next = slots.waiting.front();
            slots.waiting.pop_front();
            auto waiting = transfers.find(next);
            if (waiting != transfers.end()) {
                waiting->second->holdsSlot = true;
                attach(*waiting->second);
                return;
            }
        }
        if (--slots.running <= 0) {
            origins.erase(found);
        }
    }

    // Hands an exchange to the library on a pooled handle.
    void attach(Transfer& transfer) {
        const TransferId id = transfer.id;
        CURL* easy = nullptr;
        if (!idleHandles.empty()) {
            easy = idleHandles.back();
            idleHandles.pop_back();
        } else {
            easy = curl_easy_init();
            if (easy == nullptr) {
                fail(id, URLError::Unknown);
                return;
            }
            // What every exchange shares, set once per handle.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            // Redirects are followed here, not by the library, so that what is sent to another
            // server can be chosen.
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::onWrite);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
            curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Engine::onOpenSocket);
            curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
            curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Engine::onCloseSocket);
            curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        }
        transfer.easy = easy;

        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        applyRequest(transfer);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_setopt(easy, CURLOPT_PRIVATE, nullptr);
            fail(id, URLError::Unknown);
        }
    }

    // 0 for an address the session can send, else the error it fails with; the address's origin
    // (lower-case scheme and host, and the port; valid until the next address is looked at) goes
    // to origin and the parsed address to parsed when asked for.
    static long unusableURLCode(const std::string& url, const std::string** origin = nullptr,
                                ParsedURL* parsed = nullptr) {
        AddressCache& cache = AddressCache::current();
        const std::string* found = nullptr;
        ParsedURL address = cache.take(url, found);
        if (!address) {
            return URLError::BadURL;
        }
        const std::string& made = *found;
        if (made.empty()) {
            return url.find("://") != std::string::npos ? URLError::UnsupportedURL : URLError::BadURL;
        }
        if (origin != nullptr) {
            *origin = &made;
        }
        if (parsed != nullptr) {
            *parsed = std::move(address);
        }
        return 0;
    }

    // The header lines made last, for the next exchange with the same fields.
    std::shared_ptr<const HeaderLines> lastHeaderLines;

    // Sets the address, method, body and header fields of the request on its handle.
    void applyRequest(Transfer& transfer) {
        CURL* easy = transfer.easy;
        const URLRequest& request = transfer.request();
        if (transfer.parsed) {
            curl_easy_setopt(easy, CURLOPT_CURLU, transfer.parsed.get());
        } else {
            curl_easy_setopt(easy, CURLOPT_CURLU, nullptr);
            curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        }

        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        // Keep-alive probes only for a connection opened for an exchange the server holds open
        // (see probesHeldConnections).
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE,
                         request.heldByServer && !probesHeldConnections ? 1L : 0L);
        // Progress is only watched for a body being sent: the library calls it on every turn.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, request.httpBody.empty() ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
        const std::string& method = request.httpMethod;
        if (method == "GET" || method.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.httpBody.size()));
            curl_easy_setopt(
                easy, CURLOPT_POSTFIELDS,
                request.httpBody.empty() ? "" : reinterpret_cast<const char*>(request.httpBody.data()));
            if (method != "POST") {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
        }

        if (!lastHeaderLines || lastHeaderLines->fields.fields() != request.headers.fields()) {
            lastHeaderLines = std::make_shared<const HeaderLines>(request.headers);
        }
        transfer.headerLines = lastHeaderLines;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerLines->list);
    }

    // Sends the request again to the address of the redirect just received; 0 when it is on its
    // way, else the error the exchange ends with. A redirect to another scheme, host or port
    // carries only the general header fields: what the caller added for its own server (a
    // session token) never reaches another one. 303, and 301 or 302 after a POST, go on as a GET
    // without the body.
    long follow(Transfer& transfer) {
        if (transfer.redirects >= kMaximumRedirects) {
            return URLError::HTTPTooManyRedirects;
        }
        ++transfer.redirects;
        const std::string* found = transfer.headers.find("Location");
        const std::string location = escapedLocation(found != nullptr ? *found : std::string());
        const std::string& currentURL = transfer.request().url;

        CURLU* from = curl_url();
        CURLU* to = curl_url();
        std::string next;
        bool sameOrigin = false;
        if (curl_url_set(from, CURLUPART_URL, currentURL.c_str(), 0) == CURLUE_OK &&
            curl_url_set(to, CURLUPART_URL, currentURL.c_str(), 0) == CURLUE_OK &&
            curl_url_set(to, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
            next = urlPart(to, CURLUPART_URL);
            sameOrigin = originParts(from) == originParts(to);
        }
        curl_url_cleanup(from);
        curl_url_cleanup(to);
        if (const long code = next.empty() ? URLError::BadURL : unusableURLCode(next); code != 0) {
            return code;
        }

        URLRequest request = transfer.request();
        request.url = next;
        const bool toGet = request.httpMethod != "HEAD" &&
                           (transfer.status == 303 || ((transfer.status == 301 || transfer.status == 302) &&
                                                       request.httpMethod == "POST"));
        if (toGet) {
            request.httpMethod = "GET";
            request.httpBody.clear();
            request.headers.remove("Content-Type");
            request.headers.remove("Content-Length");
        }
        if (!sameOrigin) {
            HeaderFields kept;
            for (const auto& [name, value] : request.headers) {
                if (isGeneralField(name)) {
                    kept.set(name, value);
                }
            }
            request.headers = std::move(kept);
        }

        curl_multi_remove_handle(multi, transfer.easy);
        // The handle is out of the multi handle: the body and address it pointed at may go now.
        transfer.redirected = std::make_unique<URLRequest>(std::move(request));
        curl_easy_setopt(transfer.easy, CURLOPT_CURLU, nullptr);
        transfer.parsed.reset();
        transfer.status = 0;
        transfer.headers.clear();
        transfer.headerComplete = false;
        transfer.headerBytes = 0;
        transfer.following = false;
        transfer.uploaded = 0;
        transfer.lastActivity = Round::now();
        applyRequest(transfer);
        if (curl_multi_add_handle(multi, transfer.easy) != CURLM_OK) {
            return URLError::Unknown;
        }
        return 0;
    }

    static curl_socket_t onOpenSocket(void* data, curlsocktype, curl_sockaddr* address) {
        const curl_socket_t socket =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        auto* engine = static_cast<Engine*>(data);
        if (socket != CURL_SOCKET_BAD && engine->socketOpened) {
            engine->socketOpened(socket);
        }
        return socket;
    }

    static int onCloseSocket(void* data, curl_socket_t socket) {
        auto* engine = static_cast<Engine*>(data);
        if (engine->socketClosing) {
            engine->socketClosing(socket);
        }
        return ::close(socket);
    }

    static size_t onHeader(char* buffer, size_t size, size_t count, void* data) {
        auto& transfer = *static_cast<Transfer*>(data);
        const size_t length = size * count;
        transfer.lastActivity = Round::now();
        const std::string_view line = trimLine(std::string_view(buffer, length));
        // Interim blocks (1xx) count with the final one, as the library counts them toward its own
        // limit.
        transfer.headerBytes += length;
        if (transfer.headerBytes > kMaximumHeaderBlock) {
            // Ended here, before the library's own limit would end it as a lost connection: a
            // block this large is a malformed reply, not a network fault.
            transfer.endCode = URLError::CannotParseResponse;
            return 0;
        }
        if (line.starts_with("HTTP/")) {
            transfer.headers.clear();
            // Room for a usual header block at once, rather than growing field by field.
            transfer.headers.reserve(8);
            transfer.status = 0;
            transfer.headerComplete = false;
            transfer.following = false;
            const auto space = line.find(' ');
            if (space != std::string_view::npos) {
                const std::string_view code = line.substr(space + 1, 3);
                long status = 0;
                std::from_chars(code.data(), code.data() + code.size(), status);
                transfer.status = status;
            }
        } else if (!line.empty()) {
            const auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string_view value = line.substr(colon + 1);
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                    value.remove_prefix(1);
                }
                const std::string_view name = line.substr(0, colon);
                // A repeated field keeps both values, comma-separated, as the platform does.
                transfer.headers.add(name, value);
            }
        } else {
            transfer.headerComplete = true;
            const std::string* location = transfer.headers.find("Location");
            transfer.following =
                isRedirectStatus(transfer.status) && location != nullptr && !location->empty();
        }
        return length;
    }

    static void deliverResponse(Transfer& transfer) {
        if (transfer.responseDelivered || transfer.status == 0) {
            return;
        }
        transfer.responseDelivered = true;
        HTTPURLResponse& response = transfer.response.emplace();
        // The session follows redirects itself, so the request it sent last is the one answered.
        // (The library's own "effective" address can name an address a reused handle was given
        // before, when the request's address comes as a parsed handle.)
        response.url = transfer.request().url;
        response.statusCode = transfer.status;
        // The final block's fields move to the response: nothing reads them here any more.
        response.headers = std::move(transfer.headers);
        transfer.headers.clear();
        if (transfer.callbacks.didReceiveResponse) {
            transfer.callbacks.didReceiveResponse(response);
        }
    }

    static size_t onWrite(char* buffer, size_t size, size_t count, void* data) {
        auto& transfer = *static_cast<Transfer*>(data);
        const size_t length = size * count;
        transfer.lastActivity = Round::now();
        if (transfer.following) {
            return CURL_WRITEFUNC_ERROR; // the redirect's body is of no use: go on at once
        }
        deliverResponse(transfer);
        if (transfer.callbacks.didReceiveData && length > 0) {
            const long refusal =
                transfer.callbacks.didReceiveData(reinterpret_cast<const std::uint8_t*>(buffer), length);
            if (refusal != 0) {
                transfer.endCode = refusal;
                return CURL_WRITEFUNC_ERROR;
            }
        }
        return length;
    }

    static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow) {
        auto& transfer = *static_cast<Transfer*>(data);
        if (uploadNow > transfer.uploaded) {
            const curl_off_t step = uploadNow - transfer.uploaded;
            transfer.uploaded = uploadNow;
            transfer.lastActivity = Round::now();
            if (transfer.callbacks.didSendBodyData) {
                const curl_off_t expected = uploadTotal > 0
                                                ? uploadTotal
                                                : static_cast<curl_off_t>(transfer.request().httpBody.size());
                transfer.callbacks.didSendBodyData(step, uploadNow, expected);
            }
        }
        return 0;
    }

    // Completes a transfer: removes it, then calls didComplete.
    void finish(TransferId id, long endCode, CURLcode result) {
        auto found = transfers.find(id);
        if (found == transfers.end()) {
            return;
        }
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        transfers.erase(found);
        if (transfer->holdsSlot) {
            transfer->holdsSlot = false;
            releaseSlot(*transfer->origin);
        }

        long code = endCode != 0 ? endCode : mapCurlCode(result);
        if (endCode == 0 && result == CURLE_OUT_OF_MEMORY && !transfer->headerComplete) {
            code = URLError::CannotParseResponse; // a header line longer than the client takes
        }
        if (transfer->easy != nullptr) {
            if (code == 0 && !transfer->headerComplete) {
                // The connection closed inside the header block: the reply is incomplete.
                code =
                    transfer->status == 0 ? URLError::CannotParseResponse : URLError::NetworkConnectionLost;
            }
            if (code == 0) {
                deliverResponse(*transfer);
            }
            curl_multi_remove_handle(multi, transfer->easy);
        }
        std::optional<Error> error;
        if (code != 0) {
            error = makeURLError(code, transfer->original->url);
        }
        std::optional<HTTPURLResponse> response = std::move(transfer->response);
        auto completion = std::move(transfer->callbacks.didComplete);
        // Released after the completion ran.
        auto owner = std::move(transfer->callbacks.owner);
        const bool held = transfer->original->heldByServer;
        release(*transfer);
        transfer.reset();
        if (deferCompletions) {
            deferred.push_back([this, completion = std::move(completion), owner = std::move(owner),
                                response = std::move(response), error = std::move(error), held]() mutable {
                if (completion) {
                    completion(std::move(response), std::move(error));
                }
                owner.reset();
                if (ended) {
                    ended(held);
                }
            });
            return;
        }
        if (completion) {
            completion(std::move(response), std::move(error));
        }
        owner.reset();
        if (ended) {
            ended(held);
        }
    }

    void runDeferred() {
        while (!deferred.empty()) {
            std::vector<std::function<void()>> now;
            now.swap(deferred);
            for (auto& completion : now) {
                completion();
            }
        }
    }
};

// The monotonic clock's time as a timerfd expiry; never all zero (that would disarm it).
itimerspec expiryAt(SteadyClock::time_point when) {
    const auto since = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    itimerspec expiry{};
    expiry.it_value.tv_sec = static_cast<time_t>(seconds.count());
    expiry.it_value.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    if (expiry.it_value.tv_sec <= 0 && expiry.it_value.tv_nsec <= 0) {
        expiry.it_value.tv_nsec = 1;
    }
    return expiry;
}

} // namespace

// The session's engine runs on the main run loop: the loop watches the library's sockets, one
// timer descriptor (the library's time-outs and the exchanges' idle time-outs) and one event
// descriptor through which other threads hand over their starts and cancellations. A start on the
// loop thread goes to the library at once, so an exchange costs no hand-off between threads.
struct Session::Impl {
    Engine engine; // loop thread only

    mutable Mutex mutex;
    mutable ConditionVariable idle;
    std::vector<std::unique_ptr<Transfer>> incoming KIT_GUARDED_BY(mutex);
    std::vector<TransferId> cancellations KIT_GUARDED_BY(mutex);
    // cancelAll ends every exchange started before it: those with an id below this.
    TransferId cancelBelow KIT_GUARDED_BY(mutex) = 0;
    // requestFd was written and not read yet: one write covers any number of hand-overs.
    bool signalled KIT_GUARDED_BY(mutex) = false;
    bool stopping KIT_GUARDED_BY(mutex) = false;
    // The library is open (see Session::holdLibrary): until then every start waits in incoming.
    bool opened KIT_GUARDED_BY(mutex) = false;
    // Started and not completed.
    std::size_t active KIT_GUARDED_BY(mutex) = 0;
    // Of those, the ones the server holds open until it has news.
    std::size_t held KIT_GUARDED_BY(mutex) = 0;
    std::atomic<TransferId> nextId{1};

    int requestFd = -1;
    int timerFd = -1;
    // The library's sockets are watched by the loop itself (one wait per wake-up): the sockets
    // ready at a turn are handed to the library one after the other, in one round, and what they
    // finished is settled once when the loop has run the batch's handlers, so that a round reads
    // every reply that is there, then ends those exchanges and sends what waited for their
    // connections, each step's code running for all of them in turn.
    RunLoop::ObserverId batchObserver = 0;
    // Sockets of the current batch were handed to the library and not settled yet.
    bool socketsUnsettled = false;
    // Loop thread only.
    SteadyClock::time_point libraryDeadline = SteadyClock::time_point::max();
    SteadyClock::time_point armedFor = SteadyClock::time_point::max();
    // Inside the engine (the library's calls, a completion): starts wait for the next round.
    bool busy = false;

    Impl() {
        requestFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        engine.ended = [this](bool held) { ended(held); };
        engine.probesHeldConnections = true;
        engine.socketOpened = [this](curl_socket_t socket) { socketOpened(socket); };
        engine.socketClosing = [this](curl_socket_t socket) { socketClosing(socket); };
        RunLoop& loop = RunLoop::main();
        loop.watch(requestFd, RunLoop::kReadable, [this](unsigned) { takeRequests(); });
        loop.watch(timerFd, RunLoop::kReadable, [this](unsigned) { onTimer(); });
        batchObserver = loop.addDescriptorBatchObserver([this] { endSocketRound(); });
        if (!libraryHeld.load()) {
            openLibrary(false);
        }
    }

    // Opens the library and its multi handle, once; the exchanges started meanwhile go to it on
    // the loop's next round (wake). Loop thread only (or before the loop runs).
    void openLibrary(bool wake) {
        {
            MutexLock lock(mutex);
            if (opened) {
                return;
            }
        }
        curl_global_init(CURL_GLOBAL_DEFAULT);
        engine.open();
        curl_multi_setopt(engine.multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocketChange);
        curl_multi_setopt(engine.multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(engine.multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimerChange);
        curl_multi_setopt(engine.multi, CURLMOPT_TIMERDATA, this);
        {
            MutexLock lock(mutex);
            opened = true;
        }
        if (wake) {
            signal();
        }
    }

    void shutdown() {
        {
            MutexLock lock(mutex);
            if (stopping) {
                return;
            }
            stopping = true;
        }
        // Nothing is called back: the process is going away.
        engine.dropAll();
        RunLoop::main().unwatch(requestFd);
        RunLoop::main().unwatch(timerFd);
        RunLoop::main().removeDescriptorBatchObserver(batchObserver);
        for (const Watched& entry : watched) {
            RunLoop::main().unwatch(entry.socket);
        }
        watched.clear();
    }

    void ended(bool wasHeld) {
        bool nowIdle = false;
        {
            MutexLock lock(mutex);
            if (active > 0) {
                --active;
            }
            if (wasHeld && held > 0) {
                --held;
            }
            nowIdle = active == 0;
        }
        if (nowIdle) {
            idle.notifyAll();
        }
    }

    // Wakes the loop to take what other threads handed over (or what waits for the next round).
    void signal() {
        {
            MutexLock lock(mutex);
            if (signalled) {
                return;
            }
            signalled = true;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(requestFd, &one, sizeof one);
    }

    // ---- loop thread ---------------------------------------------------------------------------

    // A start on the loop thread: the request goes out at once, as a network thread would send
    // it, instead of on the loop's next round; whatever ends meanwhile completes on that round,
    // never inside start().
    void begin(std::unique_ptr<Transfer> transfer) {
        const Round round;
        busy = true;
        engine.deferCompletions = true;
        engine.begin(std::move(transfer));
        if (Round::now() >= libraryDeadline) {
            libraryDeadline = SteadyClock::time_point::max();
            int running = 0;
            curl_multi_socket_action(engine.multi, CURL_SOCKET_TIMEOUT, 0, &running);
            // Finished exchanges wait in the library's messages: collect them, not calling back.
            engine.collectFinished();
        }
        engine.deferCompletions = false;
        busy = false;
        if (!engine.failing.empty() || !engine.deferred.empty()) {
            signal();
        }
        armTimer();
    }

    void takeRequests() {
        const Round round;
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(requestFd, &count, sizeof count);
        std::vector<std::unique_ptr<Transfer>> starting;
        std::vector<TransferId> cancelling;
        TransferId below = 0;
        {
            MutexLock lock(mutex);
            signalled = false;
            if (stopping || !opened) {
                return;
            }
            starting.swap(incoming);
            cancelling.swap(cancellations);
            std::swap(below, cancelBelow);
        }
        busy = true;
        for (auto& transfer : starting) {
            engine.begin(std::move(transfer));
        }
        if (below != 0) {
            engine.cancelStartedBefore(below);
        }
        for (TransferId id : cancelling) {
            engine.cancel(id);
        }
        settle();
    }

    static int onSocketChange(CURL* easy, curl_socket_t socket, int what, void* data, void*) {
        static_cast<Impl*>(data)->socketChanged(easy, socket, what);
        return 0;
    }

    // The events the engine's set watches for on each of the library's sockets.
    struct Watched {
        curl_socket_t socket;
        unsigned events;
        // Opened by the engine: it is closed only through the engine, which drops it first.
        bool own;
        // The library no longer looks at it (a kept connection between exchanges); the loop still
        // watches it for the same events.
        bool parked;
    };
    // Loop thread only; a handful of entries, one per connection.
    std::vector<Watched> watched;

    Watched* watchedEntry(curl_socket_t socket) {
        for (auto& entry : watched) {
            if (entry.socket == socket) {
                return &entry;
            }
        }
        return nullptr;
    }

    void unwatchSocket(curl_socket_t socket) {
        RunLoop::main().unwatch(socket);
        std::erase_if(watched, [socket](const Watched& entry) { return entry.socket == socket; });
    }

    // A connection done with one exchange is let go by the library and taken up again by the next
    // exchange, in the same round or later, watched for the same events: it stays watched in
    // between (parked) rather than leaving the loop's set and coming back, or being changed there
    // (a system call per exchange). A parked connection that turns ready (the server closed it) is
    // let go then; one closed by the library leaves with its descriptor.
    void socketChanged(CURL* easy, curl_socket_t socket, int what) {
        Watched* entry = watchedEntry(socket);
        if (what == CURL_POLL_REMOVE) {
            if (entry == nullptr) {
                return; // never in the set, or gone with its descriptor
            }
            if (entry->own) {
                entry->parked = true;
                return;
            }
            // Not the engine's: it may be closed behind the engine's back.
            unwatchSocket(socket);
            return;
        }
        const unsigned events = (what == CURL_POLL_IN || what == CURL_POLL_INOUT ? RunLoop::kReadable : 0u) |
                                (what == CURL_POLL_OUT || what == CURL_POLL_INOUT ? RunLoop::kWritable : 0u);
        if (entry == nullptr || entry->parked) {
            // Taken up by an exchange.
            probeIfHeld(easy, socket);
        }
        if (entry != nullptr && entry->events == events) {
            entry->parked = false;
            return;
        }
        RunLoop::main().watch(socket, events,
                              [this, socket](unsigned ready) { onSocketReady(socket, ready); });
        if (entry != nullptr) {
            entry->events = events;
            entry->parked = false;
        } else {
            watched.push_back(Watched{socket, events, ownSockets.contains(socket), false});
        }
    }

    // A connection taken up by an exchange the server holds open is probed from then on.
    void probeIfHeld(CURL* easy, curl_socket_t socket) {
        const auto own = ownSockets.find(socket);
        if (own == ownSockets.end() || own->second) {
            return;
        }
        const Transfer* transfer = Engine::transferOf(easy);
        if (transfer != nullptr && transfer->request().heldByServer) {
            setKeepAlive(socket);
            own->second = true;
        }
    }

    // The library's own probe timing: the first probe after a minute of silence, then one a minute.
    static void setKeepAlive(curl_socket_t socket) {
        const int on = 1;
        const int seconds = 60;
        ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
        ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
    }

    // The sockets the engine opened and has not closed yet, each with whether it has keep-alive
    // probes.
    std::unordered_map<curl_socket_t, bool> ownSockets;

    void socketOpened(curl_socket_t socket) {
        // A number seen before belonged to a descriptor closed behind the engine's back, which
        // left the loop's set with it.
        std::erase_if(watched, [socket](const Watched& entry) { return entry.socket == socket; });
        RunLoop::main().unwatchClosing(socket);
        ownSockets.insert_or_assign(socket, false);
    }

    void socketClosing(curl_socket_t socket) {
        ownSockets.erase(socket);
        std::erase_if(watched, [socket](const Watched& entry) { return entry.socket == socket; });
        // Closing it takes it out of the loop's set: no system call for that (nor for a watch
        // the library had let go of, still in the set).
        RunLoop::main().unwatchClosing(socket);
    }

    static int onTimerChange(CURLM*, long milliseconds, void* data) {
        auto* self = static_cast<Impl*>(data);
        self->libraryDeadline = milliseconds < 0 ? SteadyClock::time_point::max()
                                                 : Round::now() + std::chrono::milliseconds(milliseconds);
        // Inside the engine's own work the timer is set once that work is done.
        if (!self->busy) {
            self->armTimer();
        }
        return 0;
    }

    // A socket ready: handed to the library at once; what the batch's sockets finished is settled
    // when the loop has run all of their handlers (endSocketRound).
    void onSocketReady(curl_socket_t socket, unsigned events) {
        if (Watched* entry = watchedEntry(socket); entry != nullptr && entry->parked) {
            // A kept connection between exchanges: the server closed it, or says what nobody
            // asked. The library finds it gone when it takes it up again; the loop lets it go.
            unwatchSocket(socket);
            return;
        }
        const Round round;
        busy = true;
        socketsUnsettled = true;
        const int flags = ((events & RunLoop::kReadable) != 0 ? CURL_CSELECT_IN : 0) |
                          ((events & RunLoop::kWritable) != 0 ? CURL_CSELECT_OUT : 0) |
                          ((events & RunLoop::kFailed) != 0 ? CURL_CSELECT_ERR : 0);
        int running = 0;
        curl_multi_socket_action(engine.multi, socket, flags, &running);
    }

    void endSocketRound() {
        if (!socketsUnsettled) {
            return;
        }
        socketsUnsettled = false;
        const Round round;
        settle();
    }

    void onTimer() {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto read = ::read(timerFd, &expirations, sizeof expirations);
        armedFor = SteadyClock::time_point::max();
        const Round round;
        busy = true;
        if (Round::now() >= libraryDeadline) {
            // Cleared first: the library sets its next time-out while it works.
            libraryDeadline = SteadyClock::time_point::max();
            int running = 0;
            curl_multi_socket_action(engine.multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        settle();
    }

    void settle() {
        busy = true;
        engine.settle();
        // What the library wants done at once (an exchange that took a freed connection) is done
        // now rather than after a round through the timer; a few rounds at most, then the timer.
        for (int turn = 0; turn < 4 && Round::now() >= libraryDeadline; ++turn) {
            libraryDeadline = SteadyClock::time_point::max();
            int running = 0;
            curl_multi_socket_action(engine.multi, CURL_SOCKET_TIMEOUT, 0, &running);
            engine.settle();
        }
        busy = false;
        if (!engine.failing.empty()) {
            signal();
        }
        armTimer();
    }

    // One timer for the library's next time-out and the earliest idle time-out. It is only ever
    // brought forward: a timer that fires early costs a look, where moving it on every change
    // would cost a system call per exchange.
    void armTimer() {
        const auto due = std::min(libraryDeadline, engine.nextDeadline);
        if (due >= armedFor) {
            return;
        }
        armedFor = due;
        const itimerspec expiry = expiryAt(due);
        ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &expiry, nullptr);
    }
};

void Session::holdLibrary() {
    libraryHeld.store(true);
}

void Session::openLibrary() {
    libraryHeld.store(false);
    shared().impl_->openLibrary(true);
}

Session& Session::shared() {
    static Session* session = [] {
        auto* made = new Session();
        std::atexit([] { Session::shared().impl_->shutdown(); });
        return made;
    }();
    return *session;
}

Session::Session() : impl_(std::make_unique<Impl>()) {}

Session::~Session() {
    impl_->shutdown();
}

Session::TransferId Session::start(URLRequest request, Callbacks callbacks) {
    return start(std::make_shared<const URLRequest>(std::move(request)), std::move(callbacks));
}

Session::TransferId Session::start(std::shared_ptr<const URLRequest> request, Callbacks callbacks) {
    if (!request) {
        request = std::make_shared<const URLRequest>();
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = impl_->nextId.fetch_add(1);
    transfer->original = std::move(request);
    transfer->lastActivity = SteadyClock::now();
    transfer->callbacks = std::move(callbacks);
    const TransferId id = transfer->id;
    {
        MutexLock lock(impl_->mutex);
        ++impl_->active;
        if (transfer->original->heldByServer) {
            ++impl_->held;
        }
        if (!impl_->opened || !(RunLoop::main().isLoopThread() && !impl_->busy)) {
            impl_->incoming.push_back(std::move(transfer));
        }
    }
    if (transfer) {
        impl_->begin(std::move(transfer));
    } else {
        impl_->signal();
    }
    return id;
}

void Session::cancel(TransferId id) {
    {
        MutexLock lock(impl_->mutex);
        impl_->cancellations.push_back(id);
    }
    impl_->signal();
}

void Session::cancelAll() {
    {
        MutexLock lock(impl_->mutex);
        impl_->cancelBelow = impl_->nextId.load();
    }
    impl_->signal();
}

std::size_t Session::activeTransferCount() const {
    MutexLock lock(impl_->mutex);
    return impl_->active;
}

std::size_t Session::workingTransferCount() const {
    MutexLock lock(impl_->mutex);
    return impl_->active - std::min(impl_->held, impl_->active);
}

bool Session::waitUntilIdle(double realTimeoutSeconds) const {
    if (RunLoop::main().isLoopThread()) {
        // The exchanges move only while the loop looks at their sockets.
        return RunLoop::main().serviceDescriptorsUntil([this] { return activeTransferCount() == 0; },
                                                       realTimeoutSeconds);
    }
    const auto deadline = ConditionVariable::deadlineAfter(realTimeoutSeconds);
    UniqueLock lock(impl_->mutex);
    while (impl_->active != 0 && impl_->idle.waitUntil(lock, deadline)) {
    }
    return impl_->active == 0;
}

bool Session::isValidURL(const std::string& url) {
    if (libraryHeld.load()) {
        return hasSendableForm(url);
    }
    AddressCache& cache = AddressCache::current();
    if (cache.isChecked(url)) {
        return true;
    }
    ParsedURL parsed = sharedURL(parsedURL(url));
    if (!parsed) {
        return false;
    }
    const std::string& origin = cache.originOf(url, parsed.get());
    if (origin.empty()) {
        return false;
    }
    // Kept for the requests usually made of the address next: it is not parsed again.
    cache.keep(url, std::move(parsed), origin);
    return true;
}

} // namespace kit::net
