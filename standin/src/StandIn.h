#pragma once
// standin::StandIn: the stand-in for the operator's servers, each family on its own loopback
// port: the route API, REST, REST records (the port-81 address), alternate records and buy
// servers, the page, image and upload hosts, and the outside weather and store-lookup services.
// State lives in a SQLite file in the state folder (fresh from the seed unless kept).
//
//     standin::StandIn standIn;
//     standin::StandIn::Options options;
//     options.stateFolder = folder;
//     if (!standIn.start(options, &error)) { ... }
//     standIn.settingsJSON();   // the settings override that points the app at it
//
// Requests are answered on the servers' own threads; every method here is safe from any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

enum class Family { Route, Rest, Records, AlternateRecords, Buy, Page, Image, Upload, Weather, Lookup };

// Every family, in port order (a port base gives them base, base + 1, ...).
const std::vector<Family>& allFamilies();
// A short name for logs and the help text ("route", "rest", ...).
const char* familyName(Family family);
// The text every family turns a step down with while StandIn::setRefusingAll is on.
inline constexpr const char* kRefusingText = "暂时无法完成此操作，请稍后再试";

// One request as the stand-in saw it (fields decoded; the token header only as present or not).
struct RecordedRequest {
    std::string family;
    std::string method;
    std::string path;
    std::string route;
    std::multimap<std::string, std::string> fields;
    bool hadToken = false;
    int status = 0;
    // The JSON text answered, as the app reads it once decrypted ("" for a file's bytes).
    std::string reply;

    std::string field(const std::string& name) const;
};

// A route of the stand-in as registered: the "r" value, the path below "/pellak/" of a JSON
// server family (route API, REST, records, alternate records, buy), or the path of a page the
// page host makes for each request; whether it is open to callers that are not signed in, and
// whether a guest reads it (as nobody; a signed-in caller acts for itself).
struct RegisteredRoute {
    Family family;
    std::string route;
    bool open = false;
    bool guest = false;
};

class StandIn {
public:
    static std::filesystem::path defaultDataFolder();
    static std::filesystem::path defaultPictureFolder();

    struct Options {
        std::filesystem::path stateFolder;
        bool keep = false;
        // 0: free ports chosen by the system; otherwise the families take base, base + 1, ...
        int portBase = 0;
        // Seed files, pages and the reply key (the source folder by default).
        std::filesystem::path dataFolder = defaultDataFolder();
        // Pictures drawn at build time for the seed.
        std::filesystem::path pictureFolder = defaultPictureFolder();
        // One line per request and per SMS code "sent"; none: quiet.
        std::function<void(const std::string&)> log;
        // The date the servers reckon the teaching week by, in seconds since 1970; none: the
        // machine's clock.
        std::function<double()> now;
        // The version the update check names as the newest; none: the seed's.
        std::string newestVersion;
    };

    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool start(const Options& options, std::string* error = nullptr);
    void stop();
    bool isRunning() const;

    int port(Family family) const;
    // "http://127.0.0.1:<port>"
    std::string origin(Family family) const;

    // The settings keys that name server addresses, pointing at these servers, and the reply
    // key pointing at the public half of the key the replies are encrypted with.
    std::map<std::string, std::string> settings() const;
    std::string settingsJSON() const;

    // Every registered route, family by family in port order, each in route order.
    std::vector<RegisteredRoute> routes() const;

    // What was asked so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    // The rows of a kind as stored now ("courses", ...), each as JSON text, in id order.
    std::vector<std::string> rowsOf(const std::string& kind) const;
    // Sets fields of the stored row of the kind with the id (the members of a JSON object's text),
    // as someone acting elsewhere changes it meanwhile: a club's officers closing its intake, an
    // activity ended early. False when there is no such row or the text is no object.
    bool updateRow(const std::string& kind, std::int64_t id, const std::string& fields);
    // The last SMS code "sent" to the phone number, if any.
    std::optional<std::string> smsCode(const std::string& phone) const;
    // A chat message sent as a seeded user would send it (stored, and pushed to the receiver).
    void sendMessage(std::int64_t fromUserId, std::int64_t toUserId, const std::string& content);
    // A school notice (kind 2) or a system notice (5, 8) published to every user of the school, as
    // the operator publishes them: stored and pushed. Answers how many users it went to.
    int publishNotice(const std::string& schoolId, int kind, const std::string& title,
                      const std::string& content);
    // How many push asks the REST server holds now, waiting for news: all, or those of one session
    // token. An ask counts as answered from the moment news for its user is stored.
    std::size_t heldPushAsks(const std::string& token = {}) const;
    // While on, every chat send is answered with a server error (status 500).
    void setFailingSends(bool failing);
    // While on, every request of every family is answered with a server error (status 500): the
    // family's error envelope, or a short error page from the hosts of files.
    void setFailingAll(bool failing);
    // While on, every request of a family with an envelope is turned down in that envelope, as a
    // server refuses a step in its own words: status 200 and the text kRefusingText, the route API's
    // {error 1, message, msg}, the buy server's {error 1, data.msg}, and on the REST and records
    // hosts one body each of their readers takes as a refusal (result 0, code and error 1, msg and
    // message). The hosts of files fail as under setFailingAll. Nothing is handled, so nothing kept
    // changes.
    void setRefusingAll(bool refusing);
    // The version the update check names as the newest from now on (a release while the app runs).
    void setNewestVersion(const std::string& version);
    // While a route is held, its replies, once made, wait until it is released: a test times a
    // reply against what the app shows meanwhile. The route is named as RecordedRequest::route
    // names it, on every family. Stopping lets every held reply go.
    void holdReplies(const std::string& route);
    void releaseReplies(const std::string& route);
    // Waits, at most the seconds given, until a reply to the route is held; false when none was.
    bool awaitHeldReply(const std::string& route, double seconds) const;

    // The page package's version and the path of its archive.
    std::string pagePackageVersion() const;
    std::filesystem::path pagePackagePath() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
