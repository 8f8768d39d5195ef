/*
 * Runs one local HTTP server for each family of addresses, all answering from one shared state.
 * StandIn::start works through an ordered list of parts, and the first that fails undoes the
 * start. Each request then passes through Impl::answer on a worker thread: it is converted,
 * dispatched to a handler or file host, held back if its route is held, written, and recorded. The
 * setters flip switches that those threads read, while mutexes guard the records, the held routes
 * and the log. Stopping has to release waiting replies before it joins the server threads.
 */
#include "standin/src/StandIn.h"

#include "kit/foundation/ConditionVariable.h"
#include "standin/src/Addresses.h"
#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/OnDemandPool.h"
#include "standin/src/PagePackage.h"
#include "standin/src/State.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <set>
#include <thread>

namespace standin {

namespace fs = std::filesystem;

// The order also decides the ports, since startServers walks this list. With a port base of 9000,
// Route gets 9000, Rest 9001 and Lookup 9009, so a family put in the middle moves the ports after
// it.
const std::vector<Family>& allFamilies() {
    static const std::vector<Family> families = {
        Family::Route, Family::Rest,  Family::Records, Family::AlternateRecords, Family::Buy,
        Family::Page,  Family::Image, Family::Upload,  Family::Weather,          Family::Lookup};
    return families;
}

// The name goes into Request::family, the log and start's error texts. The last return is reached
// only by a value outside the enum.
const char* familyName(Family family) {
    switch (family) {
    case Family::Route:
        return "route";
    case Family::Rest:
        return "rest";
    case Family::Records:
        return "records";
    case Family::AlternateRecords:
        return "alternate-records";
    case Family::Buy:
        return "buy";
    case Family::Page:
        return "page";
    case Family::Image:
        return "image";
    case Family::Upload:
        return "upload";
    case Family::Weather:
        return "weather";
    case Family::Lookup:
        return "lookup";
    }
    return "?";
}

// A field that was not sent and one sent empty read the same.
std::string RecordedRequest::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

namespace {

// Requests larger than this are refused before a handler sees them.
constexpr std::size_t kMaxBody = 16 * 1024 * 1024;
// Requests kept for requests(); the oldest go first.
constexpr std::size_t kMaxRecorded = 10000;

// These families answer at "/index.php" and take their route from the "r" parameter.
bool isIndexFamily(Family family) {
    return family == Family::Route || family == Family::Buy;
}

// These families take their route from the path, after "/pellak/".
bool isRestFamily(Family family) {
    return family == Family::Rest || family == Family::Records || family == Family::AlternateRecords;
}

// Gathers the query, the form fields, the headers and the uploaded parts into one Request, so that
// handlers read a field the same way however it was sent.
Request convert(Family family, const httplib::Request& in) {
    Request out;
    out.family = familyName(family);
    out.method = in.method;
    out.path = in.path;
    out.remoteAddress = in.remote_addr;
    for (const auto& [name, value] : in.params) {
        out.fields.emplace(name, value);
    }
    for (const auto& [name, value] : in.headers) {
        std::string lower = name;
        // HTTP header names ignore case; Request::header looks them up in lower case, so they are
        // stored that way. The cast is needed because tolower is undefined for negative char
        // values.
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out.headers.emplace(lower, value);
    }
    // Form bodies: httplib decodes them into params for urlencoded POSTs; multipart parts come
    // separately.
    for (const auto& [name, file] : in.files) {
        // A part with neither a file name nor a type is a plain form field. One with a type but no
        // file name is kept both as a file and as a field, so a handler finds it either way.
        if (file.filename.empty() && file.content_type.empty()) {
            out.fields.emplace(name, file.content);
        } else {
            out.files.push_back({name, file.filename, file.content_type, file.content});
            if (file.filename.empty()) {
                out.fields.emplace(name, file.content);
            }
        }
    }
    // The path "/pellak/rest/video/addCollect" gives the route "rest/video/addCollect". A path
    // outside "/pellak/" leaves the route empty, and the log line then shows the path instead.
    if (isIndexFamily(family)) {
        out.route = out.field("r");
    } else if (isRestFamily(family)) {
        static const std::string base = "/pellak/";
        if (out.path.rfind(base, 0) == 0) {
            out.route = out.path.substr(base.size());
        }
    } else {
        out.route = out.path;
    }
    return out;
}

} // namespace

std::string Request::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// The name has to be given in lower case, as convert stores them. A header sent empty gives an
// empty string, a missing one nullopt.
std::optional<std::string> Request::header(const std::string& lowerCaseName) const {
    auto it = headers.find(lowerCaseName);
    if (it == headers.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Gives the first part of that name. The pointer leads into this request's own list, so it must
// not outlive the request.
const Request::File* Request::file(const std::string& name) const {
    for (const auto& file : files) {
        if (file.name == name) {
            return &file;
        }
    }
    return nullptr;
}

// A field sent empty counts as missing. The order of the names decides which one is reported, and
// an empty result means that none is missing.
std::string Request::firstMissing(std::initializer_list<const char*> names) const {
    for (const char* name : names) {
        if (field(name).empty()) {
            return name;
        }
    }
    return {};
}

// Held by pointer so that its address stays the same: the server's thread and its socket callback
// both keep it. The thread must be joined before this is destroyed, as destroying a joinable
// std::thread ends the program.
struct Server {
    Family family;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    int socket = -1; // the listening socket, once made
};

// The server library listens with a queue of five connections. A burst of more clients than that
// (a page's pictures, guesses sent at once) on a busy machine overflowed it: the kernel dropped
// connections their clients took as made, and some of those clients read no answer at all.
constexpr int kListenQueue = 128;

// All that one start builds. StandIn::start replaces it whole, so the routes, records, switches
// and holds of an earlier run do not carry over.
struct StandIn::Impl {
    // A destructor's body runs before the members are destroyed, so the state still exists when
    // its pushes are forgotten.
    ~Impl() { forgetPushes(state); }
    Options options;
    State state;
    Addresses addresses;
    // Filled by addRoutes before a server listens and only read afterwards, which is why the
    // request threads use them without a lock.
    RouteTable routeTable, buyTable, restTable, recordsTable, alternateTable, pageTable;
    HostFolders folders;
    std::vector<std::unique_ptr<Server>> servers;
    std::string publicKey;

    mutable kit::Mutex recordMutex;
    std::deque<RecordedRequest> recorded KIT_GUARDED_BY(recordMutex);
    // The three switches are atomic because the setters write them while request threads read
    // them.
    std::atomic<bool> failingSends{false};
    std::atomic<bool> failingAll{false};
    std::atomic<bool> refusingAll{false};
    kit::Mutex logMutex;

    // Held routes and how many replies each has waiting; stopping lets them all go.
    mutable kit::Mutex holdMutex;
    // Serves two kinds of waiters: replies waiting for their route's release, and awaitHeldReply
    // waiting for a reply to arrive. That is why every change wakes all of them.
    mutable kit::ConditionVariable holdChanged;
    std::set<std::string, std::less<>> heldRoutes KIT_GUARDED_BY(holdMutex);
    // A route has an entry only while at least one reply waits, since awaitHeldReply looks for the
    // key and not at the number.
    std::map<std::string, int, std::less<>> waitingReplies KIT_GUARDED_BY(holdMutex);
    bool stopping KIT_GUARDED_BY(holdMutex) = false;

    // Holds back the calling worker thread while its route is held. The wake on arrival is for
    // awaitHeldReply, which may already be waiting for this reply.
    void awaitRelease(const std::string& route) {
        kit::UniqueLock lock(holdMutex);
        if (stopping || !heldRoutes.contains(route)) {
            return;
        }
        ++waitingReplies[route];
        holdChanged.notifyAll();
        // The condition is tested again after each wake, because a wake may be spurious or meant
        // for another route.
        while (!stopping && heldRoutes.contains(route)) {
            holdChanged.wait(lock);
        }
        if (--waitingReplies[route] == 0) {
            waitingReplies.erase(route);
        }
    }

    // The mutex passes the lines to the callback one at a time, though many threads log. The
    // callback must not cause another log line on the same thread, which would wait for this lock.
    void log(const std::string& line) {
        if (options.log) {
            kit::MutexLock lock(logMutex);
            options.log(line);
        }
    }

    // The order is the rule here: path, route, failing sends, token, access, and only then the
    // handler. A handler reached through a table can therefore rely on its route's token and
    // access settings having been applied.
    Reply dispatchTable(const RouteTable& table, Context& context, const Request& request, Family family) {
        const bool index = isIndexFamily(family);
        if (index && request.path != "/index.php") {
            return withStatus(envelope::routeFail(404, envelope::kUnknownRoute), 404);
        }
        // The exact name is tried first, so a route registered with a number in it wins over one
        // with "{id}".
        auto it = table.find(request.route);
        if (it == table.end()) {
            // A path that names a record by its number ("rest/user/7/updateHead").
            it = table.find(numberedRoute(request.route));
        }
        if (it == table.end()) {
            return withStatus(index ? envelope::routeFail(404, envelope::kUnknownRoute)
                                    : envelope::restFail(envelope::kUnknownRoute),
                              404);
        }
        const Route& route = it->second;
        // Placed before the token check and the handler, so a send that is made to fail stores
        // nothing and answers 500 whatever its token.
        if (failingSends && request.route == "rest/userMessage/sendUserMessage") {
            return withStatus(envelope::restFail("服务器内部错误"), 500);
        }
        if (route.needsToken && !tokenIssued(request)) {
            // The same answer on every family that checks tokens: the client renews on 401.
            return envelope::routeFail(401, envelope::kBadToken);
        }
        if (route.access != Access::Open) {
            if (auto refusal = accessRefusal(context, request, route, family)) {
                return *refusal;
            }
        }
        Reply reply = route.handler(context, request);
        // Either side can ask for encryption: a route for all its replies, a handler for a single
        // one. Neither can switch off what the other asked for.
        reply.encrypted = reply.encrypted || route.encrypted;
        return reply;
    }

    // The route with each segment of digits written "{id}".
    static std::string numberedRoute(const std::string& route) {
        std::string out;
        std::size_t start = 0;
        while (start <= route.size()) {
            auto end = route.find('/', start);
            if (end == std::string::npos) {
                end = route.size();
            }
            const std::string segment = route.substr(start, end - start);
            // Only a segment made up wholly of digits is replaced: "12" becomes "{id}", "v2"
            // stays. An empty segment stays empty, so a double slash is kept as it came.
            const bool digits =
                !segment.empty() && segment.find_first_not_of("0123456789") == std::string::npos;
            out += digits ? "{id}" : segment;
            // A slash is written only where one stood, so the last segment does not gain one.
            if (end < route.size()) {
                out += '/';
            }
            start = end + 1;
        }
        return out;
    }

    // A route for signed-in sessions acts for the user whose login went with the request's
    // session token: without one (no token, an unknown one, or one only the handshake issued)
    // the request speaks for nobody, and an actor field naming anyone else is refused.
    static std::optional<Reply> accessRefusal(Context& context, const Request& request, const Route& route,
                                              Family family) {
        // The client reads a refusal in its family's own envelope, so the family and not the route
        // picks the form.
        auto refuse = [family](const char* message) {
            if (family == Family::Route) {
                return envelope::routeRefused(message);
            }
            if (family == Family::Buy) {
                return envelope::buyRefused(message);
            }
            return envelope::restRefused(message);
        };
        const auto actor = actingUserId(context, request);
        // A session whose user no longer has a row is treated like a request without a session.
        if (!actor || !userById(context, *actor)) {
            if (route.access == Access::Guest) {
                return std::nullopt; // read as nobody
            }
            return refuse(envelope::kNotSignedIn);
        }
        // Each value sent under an actor field is compared, not just the first: for user 5,
        // userId=5 followed by userId=9 is refused. A value that is no id is refused too, since an
        // empty optional differs from a set one, while a field that was not sent passes.
        for (const std::string& field : route.actorFields) {
            auto range = request.fields.equal_range(field);
            for (auto it = range.first; it != range.second; ++it) {
                if (idOf(it->second) != actor) {
                    return refuse(envelope::kNotYou);
                }
            }
        }
        return std::nullopt;
    }

    static Reply withStatus(Reply reply, int status) {
        reply.status = status;
        return reply;
    }

    // An empty token is turned away before the search, because a row without a token reads as ""
    // and would match it.
    bool tokenIssued(const Request& request) {
        auto token = request.header("token");
        if (!token || token->empty()) {
            return false;
        }
        return state.first("tokens", [&](const json& row) { return row.value("token", "") == *token; })
            .has_value();
    }

    // The families with route tables go through dispatchTable; the file hosts, the weather and the
    // lookup have one handler each, which reads the path itself.
    Reply dispatch(Family family, Context& context, const Request& request) {
        switch (family) {
        case Family::Route:
            return dispatchTable(routeTable, context, request, family);
        case Family::Buy:
            return dispatchTable(buyTable, context, request, family);
        case Family::Rest:
            return dispatchTable(restTable, context, request, family);
        case Family::Records:
            return dispatchTable(recordsTable, context, request, family);
        case Family::AlternateRecords:
            return dispatchTable(alternateTable, context, request, family);
        case Family::Page:
            // Pages the server makes for each request, by their path (the app may compose it
            // with a double slash), else the page host's files.
            if (auto it = pageTable.find(pagePath(request.path)); it != pageTable.end()) {
                // The handler is called directly, not through dispatchTable, so the route's token,
                // access and encryption settings have no effect on pages.
                return it->second.handler(context, request);
            }
            return servePage(context, request, folders);
        case Family::Image:
            return serveImage(context, request, folders);
        case Family::Upload:
            return serveUpload(context, request);
        case Family::Weather:
            return serveWeather(context, request);
        case Family::Lookup:
            return serveLookup(context, request);
        }
        return Reply::file("", "text/plain", 404);
    }

    // Runs on a worker thread of the family's server. Each request gets a Context of its own, but
    // the state and the addresses in it are shared by all.
    void answer(Family family, const httplib::Request& in, httplib::Response& out) {
        Request request = convert(family, in);
        Context context{state, addresses, [this](const std::string& line) { log(line); }, options.now};
        Reply reply;
        try {
            // Failing wins when both switches are on. Either one bypasses dispatch, so no handler
            // runs and the request changes nothing in the state.
            reply = failingAll    ? serverError(family)
                    : refusingAll ? refusal(family)
                                  : dispatch(family, context, request);
        } catch (const std::exception&) {
            // An exception from a handler, such as a JSON value of the wrong type, becomes a 500
            // reply here, so the request is still held, written and recorded like any other.
            reply = isRestFamily(family) ? envelope::restFail("服务器内部错误")
                                         : envelope::routeFail(500, "服务器内部错误");
            reply.status = 500;
        }
        // The handler has already run, so a held request has made its changes to the state while
        // its client still waits. It shows up in requests() only after its release.
        awaitRelease(request.route);
        record(request, reply, write(reply, out));
    }

    // What a server that fails answers: its family's error envelope, or for a host of files a
    // short page saying so.
    static Reply serverError(Family family) {
        if (isIndexFamily(family)) {
            return withStatus(envelope::routeFail(500, "服务器内部错误"), 500);
        }
        if (isRestFamily(family)) {
            return withStatus(envelope::restFail("服务器内部错误"), 500);
        }
        return Reply::file(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>服务器错误</title></head>"
            "<body><p>服务器内部错误</p></body></html>",
            "text/html;charset=utf-8", 500);
    }

    // What a server that turns every step down answers: its family's refusal, in its envelope.
    static Reply refusal(Family family) {
        if (family == Family::Route) {
            return envelope::routeFail(1, kRefusingText);
        }
        if (family == Family::Buy) {
            return envelope::buyFail(kRefusingText);
        }
        if (isRestFamily(family)) {
            // Sets each of the result fields and both message fields, so a client finds the
            // refusal whichever of them it reads.
            return Reply::of({{"result", 0},
                              {"code", 1},
                              {"error", 1},
                              {"msg", kRefusingText},
                              {"message", kRefusingText}});
        }
        // A host of files, the weather and the lookup have no refusal envelope, so they answer as
        // a failing server does.
        return serverError(family);
    }

    // Answers the JSON text written, before any encryption ("" for a file's bytes).
    std::string write(const Reply& reply, httplib::Response& out) {
        out.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            out.set_header(name, value);
        }
        // Raw bytes go out as they are, with no addresses filled in and no encryption, and are
        // recorded as an empty text.
        if (reply.raw) {
            out.set_content(reply.bytes, reply.contentType.c_str());
            return {};
        }
        // Addresses are filled in on the finished text, so a placeholder works at any depth of the
        // reply. This has to come before encryption, after which the placeholders could no longer
        // be found.
        const std::string plain = state.withAddresses(reply.body.dump());
        std::string text = plain;
        if (reply.encrypted) {
            // Each reply gets a new key of 16 characters, sent in the "sk" header encrypted with
            // the reply key whose public half settings() hands out.
            const std::string key = crypto::randomText(16);
            const std::string sk =
                crypto::encryptKey({key}, options.dataFolder / "keys/reply_private_key.pem");
            const std::string body = crypto::encryptBody(text, key);
            // The header and the encrypted body are set together or not at all, so a client never
            // gets one without the other.
            if (!sk.empty() && !body.empty()) {
                out.set_header("sk", sk);
                // The quotes make the encrypted text a JSON string, in keeping with the content
                // type set below.
                text = "\"" + body + "\"";
            }
        }
        out.set_content(text, "application/json;charset=utf-8");
        return plain;
    }

    // Keeps the request for requests() and writes its log line. The text in `answered` is the one
    // before encryption, so a reader of the records needs no key.
    void record(const Request& request, const Reply& reply, std::string answered) {
        RecordedRequest entry;
        entry.family = request.family;
        entry.method = request.method;
        entry.path = request.path;
        entry.route = request.route;
        entry.fields = request.fields;
        // Tells only whether the header was sent; an empty or unknown token counts as well.
        entry.hadToken = request.header("token").has_value();
        entry.status = reply.status;
        entry.reply = std::move(answered);
        std::string line = request.family + " " + request.method + " " +
                           (request.route.empty() ? request.path : request.route) + " -> " +
                           std::to_string(reply.status);
        if (!reply.raw) {
            // The first of these keys that the body has ends the line. The REST refusal carries
            // all three, with error 1, so its line ends in " error=1".
            for (const char* key : {"error", "result", "code"}) {
                if (reply.body.is_object() && reply.body.contains(key)) {
                    line += std::string(" ") + key + "=" + reply.body[key].dump();
                    break;
                }
            }
        }
        // Logged before recordMutex is taken, so a slow log callback holds up neither requests()
        // nor the recording of other requests.
        log(line);
        kit::MutexLock lock(recordMutex);
        recorded.push_back(std::move(entry));
        // Each call adds one entry, so dropping one is enough to keep the limit.
        if (recorded.size() > kMaxRecorded) {
            recorded.pop_front();
        }
    }

    // ---- What start starts, each returning why it could not (empty when it did) -------------

    std::string needStateFolder() { return options.stateFolder.empty() ? "no state folder given" : ""; }

    // Deriving the public key here also shows at the start that the key file can be read, before
    // write needs it for an encrypted reply.
    std::string readReplyKey() {
        publicKey = crypto::publicKeyPem(options.dataFolder / "keys/reply_private_key.pem");
        return publicKey.empty() ? "cannot read the reply key in " + (options.dataFolder / "keys").string()
                                 : "";
    }

    // The archive is placed in the state folder and not beside the pages, since buildPackage makes
    // it anew at each start.
    std::string openState() {
        std::string error;
        if (!state.open(options.stateFolder, options.dataFolder / "seed", options.keep, &error)) {
            return error.empty() ? "cannot open the state" : error;
        }
        folders = {options.dataFolder / "pages", options.pictureFolder, options.stateFolder / "html5.zip"};
        return "";
    }

    std::string startPushChannel() {
        startPushes(state);
        return "";
    }

    // Needs the state open, as the version is a field of the stored "appVersion" row. An empty
    // option leaves the stored version as it is.
    std::string offerNewestVersion() {
        if (!options.newestVersion.empty()) {
            auto newest = state.object("appVersion");
            newest["version"] = options.newestVersion;
            state.update("appVersion", 1, newest);
        }
        return "";
    }

    std::string addRoutes() {
        addIdentificationRoutes(routeTable);
        addCircleRoutes(routeTable);
        addCommentRoutes(routeTable);
        addMessageRoutes(routeTable);
        addCourseRoutes(routeTable);
        addReminderRoutes(routeTable);
        addConfigRoutes(routeTable);
        addCampusActivityRoutes(routeTable);
        addClubRoutes(routeTable);
        addClubAdminRoutes(routeTable);
        addBuyRoutes(buyTable);
        addRestUserPaths(restTable);
        addRestMessagePaths(restTable);
        addRestMarketPaths(restTable);
        addRestLostFoundPaths(restTable);
        addRestActivityPaths(restTable);
        addRestVideoPaths(restTable);
        addRestDiscoverPaths(restTable);
        addRestPhotoPaths(restTable);
        addRecordsPaths(recordsTable);
        addAlternateRecordsPaths(alternateTable);
        addActivityPagePaths(pageTable);
        addPasswordPagePaths(pageTable);
        addOrdersPagePaths(pageTable);
        return "";
    }

    // One server a family, on the ports from the base on (or free ones), each listening on a thread
    // of its own once all are bound.
    std::string startServers() {
        int next = options.portBase;
        for (Family family : allFamilies()) {
            auto server = std::make_unique<Server>();
            server->family = family;
            auto& http = server->http;
            // The REST server also keeps a thread for each push ask it holds.
            http.new_task_queue = [family] { return new OnDemandPool(family == Family::Rest ? 12 : 4); };
            // One request per connection: an idle client never holds one of the few worker threads,
            // and a stop never waits for one.
            http.set_keep_alive_max_count(1);
            http.set_read_timeout(10, 0);
            http.set_write_timeout(10, 0);
            http.set_payload_max_length(kMaxBody);
            // The callback is the way to get hold of the listening socket, which is needed for the
            // longer queue below. Setting it replaces the library's own, so the default options
            // are applied first.
            http.set_socket_options([s = server.get()](socket_t socket) {
                httplib::default_socket_options(socket);
                s->socket = socket;
            });
            auto handle = [this, family](const httplib::Request& in, httplib::Response& out) {
                answer(family, in, out);
            };
            // The pattern takes every path, and answer does the routing, so unknown paths also get
            // a reply in the family's form and are recorded.
            http.Get(".*", handle);
            http.Post(".*", handle);
            // A fixed port that is taken fails the start instead of being skipped, because clients
            // may count on the numbers. With a base of 0 or less the system picks each port.
            if (options.portBase > 0) {
                if (!http.bind_to_port("127.0.0.1", next)) {
                    return "port " + std::to_string(next) + " is in use (" + familyName(family) + ")";
                }
                server->port = next++;
            } else {
                server->port = http.bind_to_any_port("127.0.0.1");
                if (server->port <= 0) {
                    return std::string("no free port for the ") + familyName(family) + " server";
                }
            }
            // Binding already made the socket listen; calling listen again on it only sets the
            // longer queue. The first test catches a socket the callback never delivered.
            if (server->socket < 0 || ::listen(server->socket, kListenQueue) != 0) {
                return std::string("the ") + familyName(family) + " server could not queue its connections";
            }
            servers.push_back(std::move(server));
        }
        // The threads start after the whole list is bound, so a port in use is reported before any
        // server runs.
        for (auto& server : servers) {
            Server* s = server.get();
            s->thread = std::thread([s] { s->http.listen_after_bind(); });
        }
        for (auto& server : servers) {
            // Waits for each server to accept connections, so a client may connect as soon as
            // start returns. The 5000 waits of 200 microseconds come to at least one second before
            // giving up.
            for (int i = 0; i < 5000 && !server->http.is_running(); ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (!server->http.is_running()) {
                return std::string("the ") + familyName(server->family) + " server did not start";
            }
        }
        return "";
    }

    std::string origin(Family family) const {
        for (const auto& server : servers) {
            if (server->family == family) {
                return "http://127.0.0.1:" + std::to_string(server->port);
            }
        }
        return "http://127.0.0.1:0";
    }

    // The servers' addresses, as the settings hand them out and the seed's texts name them.
    std::string publishAddresses() {
        Addresses& a = addresses;
        a.route = origin(Family::Route) + "/index.php?";
        a.buy = origin(Family::Buy) + "/index.php?";
        a.rest = origin(Family::Rest) + "/pellak/";
        a.records = origin(Family::Records) + "/pellak/";
        a.alternateRecords = origin(Family::AlternateRecords) + "/pellak/";
        a.page = origin(Family::Page) + "/";
        a.image = origin(Family::Image) + "/";
        a.upload = origin(Family::Upload) + "/";
        a.weather = origin(Family::Weather);
        a.lookup = origin(Family::Lookup);
        state.setAddresses({{"{route}", a.route},
                            {"{buy}", a.buy},
                            {"{rest}", a.rest},
                            {"{records}", a.records},
                            {"{alternateRecords}", a.alternateRecords},
                            {"{page}", a.page},
                            {"{image}", a.image},
                            // The bridge's picture commands take addresses without their scheme.
                            {"{imageHost}", a.image.substr(std::string("http://").size())},
                            // Pages write an address for the bridge's "http//" form without its scheme.
                            {"{pageHost}", a.page.substr(std::string("http://").size())}});
        return "";
    }

    // The package's pages name the servers as the page host's do: built once the ports are known.
    std::string buildPackage() {
        PagePackage package;
        std::string packageError;
        // Only page texts have placeholders replaced; the bytes of pictures and other files must
        // go into the package unchanged.
        const auto withAddresses = [this](const std::string& name, std::string bytes) {
            return isPageText(name) ? state.withAddresses(std::move(bytes)) : bytes;
        };
        if (!buildPagePackage(folders.pages, folders.archive, &package, &packageError, withAddresses)) {
            return packageError.empty() ? "cannot build the page package" : packageError;
        }
        addresses.pagePackageVersion = package.version;
        char size[32];
        // Gives the size in units of 1024 bytes with one decimal: 1536 bytes become "1.5K".
        std::snprintf(size, sizeof size, "%.1fK", static_cast<double>(package.size) / 1024.0);
        addresses.pagePackageSize = size;
        return "";
    }
};

fs::path StandIn::defaultDataFolder() {
    return STANDIN_DATA_DIR;
}

fs::path StandIn::defaultPictureFolder() {
    return STANDIN_PICTURE_DIR;
}

// An Impl exists from the beginning, so the setters and queries work before start. What is set
// that early is lost, however, because start makes a new Impl.
StandIn::StandIn() : impl_(std::make_unique<Impl>()) {}

// The server threads use the Impl, so they have to be joined before it goes.
StandIn::~StandIn() {
    stop();
}

// Starting again stops the running servers first. After a failure the object remains usable, with
// isRunning false, and `error` may be null if the reason is not wanted.
bool StandIn::start(const Options& options, std::string* error) {
    stop();
    impl_ = std::make_unique<Impl>();
    impl_->options = options;
    // What starts, in order; the first that cannot names why, and what started before it stops.
    using Part = std::string (Impl::*)();
    // The order carries dependencies: the pushes and the version need the open state, the servers
    // need filled route tables, the addresses need bound ports, and the package needs the
    // addresses that its pages name.
    const Part parts[] = {
        &Impl::needStateFolder,    // where the state lives
        &Impl::readReplyKey,       // the key the replies are encrypted with
        &Impl::openState,          // the state, from the seed unless kept
        &Impl::startPushChannel,   // the pushes the app reads
        &Impl::offerNewestVersion, // the version the update check offers
        &Impl::addRoutes,          // every family's routes
        &Impl::startServers,       // one server a family, listening
        &Impl::publishAddresses,   // the servers' addresses, in the settings and the seed's texts
        &Impl::buildPackage,       // the page package, naming those addresses
    };
    for (Part part : parts) {
        if (std::string problem = ((*impl_).*part)(); !problem.empty()) {
            if (error) {
                *error = problem;
            }
            stop();
            return false;
        }
    }
    return true;
}

// Frees the waiting threads first and joins afterwards; a reply still held would otherwise keep
// its worker, and the join, waiting without end. A second call finds no servers and does no harm.
void StandIn::stop() {
    if (!impl_) {
        return;
    }
    // The REST server keeps a thread for each push ask it holds, so the asks have to end before
    // that server can.
    stopPushes(impl_->state);
    {
        // Set under the lock so that a reply that has just tested the flag, but does not wait yet,
        // cannot miss the wake that follows.
        kit::MutexLock lock(impl_->holdMutex);
        impl_->stopping = true;
    }
    impl_->holdChanged.notifyAll();
    for (auto& server : impl_->servers) {
        // All servers are told to stop before the first is joined, so they wind down side by side.
        server->http.stop();
    }
    for (auto& server : impl_->servers) {
        // A start that failed while binding leaves servers whose thread never began, and joining
        // such a thread would throw.
        if (server->thread.joinable()) {
            server->thread.join();
        }
    }
    // The empty list is what isRunning and port go by. The state and the records stay readable
    // until the next start.
    impl_->servers.clear();
}

bool StandIn::isRunning() const {
    return !impl_->servers.empty();
}

int StandIn::port(Family family) const {
    for (const auto& server : impl_->servers) {
        if (server->family == family) {
            return server->port;
        }
    }
    return 0;
}

std::string StandIn::origin(Family family) const {
    return "http://127.0.0.1:" + std::to_string(port(family));
}

// The addresses are those published by the last start, and they stay after a stop. The three web
// entries all name the page server.
std::map<std::string, std::string> StandIn::settings() const {
    const Addresses& a = impl_->addresses;
    return {{"RouteServer", a.route},
            {"RestServer", a.rest},
            {"RecordsServer", a.records},
            {"AlternateRecordsServer", a.alternateRecords},
            {"BuyServer", a.buy},
            {"WebServer", a.page},
            {"WebAddress", a.page},
            {"PagePackageServer", a.page},
            {"ImageServer", a.image},
            {"UploadServer", a.upload},
            {"WeatherServer", a.weather},
            {"StoreLookupServer", a.lookup + "/CN/lookup"},
            {"ReplyPublicKey", impl_->publicKey}};
}

std::string StandIn::settingsJSON() const {
    json out = json::object();
    for (const auto& [key, value] : settings()) {
        out[key] = value;
    }
    return out.dump(2) + "\n";
}

// Lists the families that have a route table; image, upload, weather and lookup have none. An
// entry with both flags false is for signed-in sessions.
std::vector<RegisteredRoute> StandIn::routes() const {
    std::vector<RegisteredRoute> out;
    const Impl& d = *impl_;
    const std::pair<Family, const RouteTable*> tables[] = {
        {Family::Route, &d.routeTable},     {Family::Rest, &d.restTable},
        {Family::Records, &d.recordsTable}, {Family::AlternateRecords, &d.alternateTable},
        {Family::Buy, &d.buyTable},         {Family::Page, &d.pageTable}};
    for (const auto& [family, table] : tables) {
        for (const auto& [name, route] : *table) {
            out.push_back({family, name, route.access == Access::Open, route.access == Access::Guest});
        }
    }
    return out;
}

// Returns a copy made under the lock, so the caller can read it while new requests come in.
std::vector<RecordedRequest> StandIn::requests() const {
    kit::MutexLock lock(impl_->recordMutex);
    return {impl_->recorded.begin(), impl_->recorded.end()};
}

void StandIn::clearRequests() {
    kit::MutexLock lock(impl_->recordMutex);
    impl_->recorded.clear();
}

std::vector<std::string> StandIn::rowsOf(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& row : impl_->state.all(kind)) {
        out.push_back(row.dump());
    }
    return out;
}

// Merges the given fields into the row: those named are replaced, the others stay. The parse is
// told not to throw, so malformed text gives a value that is no object and the call returns false,
// as it does for an unknown row.
bool StandIn::updateRow(const std::string& kind, std::int64_t id, const std::string& fields) {
    const json changes = json::parse(fields, nullptr, false);
    auto row = impl_->state.get(kind, id);
    if (!changes.is_object() || !row) {
        return false;
    }
    row->update(changes);
    return impl_->state.update(kind, id, *row);
}

// Gives the last code stored for the phone, whatever its purpose and even if it is used or
// expired.
std::optional<std::string> StandIn::smsCode(const std::string& phone) const {
    auto rows =
        impl_->state.where("smsCodes", [&](const json& row) { return row.value("tel", "") == phone; });
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.back().value("code", "");
}

// Works on the state directly and not over HTTP, so the message is not in requests() and the
// failing switches do not touch it.
void StandIn::sendMessage(std::int64_t fromUserId, std::int64_t toUserId, const std::string& content) {
    Context context{impl_->state, impl_->addresses, [this](const std::string& line) { impl_->log(line); },
                    impl_->options.now};
    message::sendAs(context, fromUserId, toUserId, content);
}

int StandIn::publishNotice(const std::string& schoolId, int kind, const std::string& title,
                           const std::string& content) {
    Context context{impl_->state, impl_->addresses, [this](const std::string& line) { impl_->log(line); },
                    impl_->options.now};
    return standin::publishNotice(context, schoolId, kind, title, content);
}

std::size_t StandIn::heldPushAsks(const std::string& token) const {
    return impl_->servers.empty() ? 0 : standin::heldPushAsks(impl_->state, token);
}

// Affects only "rest/userMessage/sendUserMessage"; the other routes go on answering.
void StandIn::setFailingSends(bool failing) {
    impl_->failingSends = failing;
}

void StandIn::setFailingAll(bool failing) {
    impl_->failingAll = failing;
}

void StandIn::setRefusingAll(bool refusing) {
    impl_->refusingAll = refusing;
}

void StandIn::setNewestVersion(const std::string& version) {
    auto newest = impl_->state.object("appVersion");
    newest["version"] = version;
    impl_->state.update("appVersion", 1, newest);
}

// The name has to match the request's own route: for a numbered path that is
// "rest/user/7/updateHead" and not the "{id}" form. A reply that has already passed awaitRelease
// is not called back.
void StandIn::holdReplies(const std::string& route) {
    kit::MutexLock lock(impl_->holdMutex);
    impl_->heldRoutes.insert(route);
}

// The lock is given up before the wake, so the woken replies do not run straight into it.
void StandIn::releaseReplies(const std::string& route) {
    {
        kit::MutexLock lock(impl_->holdMutex);
        impl_->heldRoutes.erase(route);
    }
    impl_->holdChanged.notifyAll();
}

// The deadline is fixed once, so wakes for other routes do not prolong the wait. The last look is
// made under the same lock and decides the answer, so a reply that arrives just at the deadline
// still counts.
bool StandIn::awaitHeldReply(const std::string& route, double seconds) const {
    const auto deadline = kit::ConditionVariable::deadlineAfter(seconds);
    kit::UniqueLock lock(impl_->holdMutex);
    while (!impl_->waitingReplies.contains(route) && impl_->holdChanged.waitUntil(lock, deadline)) {
    }
    return impl_->waitingReplies.contains(route);
}

std::string StandIn::pagePackageVersion() const {
    return impl_->addresses.pagePackageVersion;
}

fs::path StandIn::pagePackagePath() const {
    return impl_->folders.archive;
}

} // namespace standin
