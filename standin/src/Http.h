#pragma once
// What a stand-in route handler sees and answers: the request with its fields from the query,
// a form body or a multipart body, and a reply that is JSON (optionally sent encrypted) or raw
// bytes. Handlers are plain functions registered by route (the "r" value of an index.php
// server) or by path (below "/pellak/" of a REST server).

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

class State;
struct Addresses;

using json = nlohmann::json;

struct Request {
    struct File {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
    };

    std::string family;
    std::string method;
    std::string path;
    // The "r" value of an index.php server, or the path below "/pellak/" of a REST server.
    std::string route;
    std::multimap<std::string, std::string> fields;
    std::map<std::string, std::string> headers; // names in lower case
    std::vector<File> files;
    std::string remoteAddress;

    bool has(const std::string& name) const { return fields.contains(name); }
    // The first value of a field, "" when missing.
    std::string field(const std::string& name) const;
    std::optional<std::string> header(const std::string& lowerCaseName) const;
    const File* file(const std::string& name) const;
    // The first of the names that is missing or empty; "" when all are there.
    std::string firstMissing(std::initializer_list<const char*> names) const;
};

struct Reply {
    int status = 200;
    json body;
    bool encrypted = false;
    // Raw replies (pictures, pages, archives) carry their bytes instead of a JSON body.
    bool raw = false;
    std::string bytes;
    std::string contentType = "application/json";
    // Further header fields of the reply ("Location" of a redirect).
    std::vector<std::pair<std::string, std::string>> headers;

    static Reply of(json body) {
        Reply reply;
        reply.body = std::move(body);
        return reply;
    }
    // A page's answer to a form it sent: go on to the address (303 See Other).
    static Reply redirect(std::string location) {
        Reply reply = file("", "text/plain", 303);
        reply.headers.emplace_back("Location", std::move(location));
        return reply;
    }
    static Reply file(std::string bytes, std::string contentType, int status = 200) {
        Reply reply;
        reply.raw = true;
        reply.bytes = std::move(bytes);
        reply.contentType = std::move(contentType);
        reply.status = status;
        return reply;
    }
};

// Everything a handler may use.
struct Context {
    State& state;
    const Addresses& addresses;
    // One line to the stand-in's log (never a token or a password).
    std::function<void(const std::string&)> log;
    // The server's time in seconds since 1970; none: the machine's clock.
    std::function<double()> now = nullptr;
};

using Handler = std::function<Reply(Context&, const Request&)>;

// Who may call a route, checked before its handler runs.
enum class Access {
    // Anyone: the token handshake, login, registration, SMS codes, the configuration and the
    // other reads the app makes before anyone signs in.
    Open,
    // Anyone reads it: what the school shows everyone (its clubs, goods, lost-and-found notices,
    // activities and their comments) that a guest looks at. A request without a signed-in session
    // reads as nobody, and its handler shows no viewer's own state; one with a session acts for
    // its user, its actor fields checked as for SignedIn.
    Guest,
    // A signed-in session only: the request's session token must be one a login went with, and
    // each of the route's actor fields that the request sends must name that user. Rights
    // beyond that (the organiser of an activity, an officer of a club, the owner of a row) are
    // the handler's to check.
    SignedIn,
};

struct Route {
    Handler handler;
    // The request must carry a token the route server issued.
    bool needsToken = false;
    // The reply travels encrypted (the "sk" road).
    bool encrypted = false;
    // Closed to all but a signed-in session unless a route says otherwise.
    Access access = Access::SignedIn;
    // The fields that name the acting user when a request sends them. A route whose "userId"
    // names someone else (a participant, an applicant, a member) lists its own.
    std::vector<std::string> actorFields = {"userId"};
};

using RouteTable = std::map<std::string, Route, std::less<>>;

} // namespace standin
