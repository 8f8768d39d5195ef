#pragma once
// Helpers the route handlers share: the user a request speaks for, public user cards, times,
// JSON texts sent as fields, paging.

#include "standin/src/Http.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// The user the request acts for: the one whose login went with its session token, as
// sessionUser. A "userId" field never names the actor by itself.
std::optional<json> userOf(Context& context, const Request& request);
std::optional<json> userById(Context& context, std::int64_t id);
// The user who acts: the one who logged in with the session token of the request's "token"
// header. Nothing for a request without a token, or with one no login went with.
std::optional<std::int64_t> actingUserId(Context& context, const Request& request);
// Whether the request's session token is one the handshake handed to the client that sends it
// (the address it was handed to): only that client may sign in with it.
bool tokenHandedToCaller(Context& context, const Request& request);
// Ties the request's session token to the user who just logged in with it (a token handed to
// another client is left as it was).
void bindSessionToken(Context& context, const Request& request, const json& user);
// Ends every session of the user (their tokens speak for nobody from now on) but the one of
// `keep`: after a password change or reset.
void endSessions(Context& context, std::int64_t userId, const std::optional<std::string>& keep);
// The author card shown beside posts and comments.
json userCard(const json& user);

// The user a login made with the request's session token ("token" header) speaks for; nothing
// for a missing token or one no login was made with.
std::optional<json> tokenUser(Context& context, const Request& request);

// The signed-in user a request speaks for: the user whose login went with the request's session
// token. A request that also names a "userId" must name that same user. Nothing otherwise.
std::optional<json> sessionUser(Context& context, const Request& request);

// Guessing a pay password: after kPayPasswordTries wrong answers in a row the user's pay password
// is checked no more for kPayPasswordLockSeconds; a right answer clears the count.
inline constexpr int kPayPasswordTries = 5;
inline constexpr double kPayPasswordLockSeconds = 30 * 60;
// The refusal while the user's pay password checks are locked; nothing when a check may be made.
std::optional<std::string> payPasswordLocked(Context& context, const json& user);
// Counts a check of the user's pay password (and stores the user): a wrong one towards the
// lock, a right one clears the count. Answers the refusal when this one locked the checks.
std::optional<std::string> notePayPasswordCheck(Context& context, json& user, bool right);

// The server's "now" as "yyyy-MM-dd HH:mm:ss" and as a date "yyyy-MM-dd", in the device's zone:
// the stand-in runs beside the app, and the app shows the times a server stamps as they come.
std::string nowText();
std::string todayText();
// The server's clock: the stand-in's own (Options::now) when it has one, else the machine's.
double nowSeconds(const Context& context);
// A time as "yyyy-MM-dd HH:mm:ss" in the device's zone.
std::string timeText(double secondsSince1970);

// A JSON text sent as a field (id lists, time slots, picture lists): parsed with limits on size
// and nesting; nothing for anything else.
std::optional<json> parseField(const std::string& text);

// An integer field, or the fallback when missing or not a whole number.
std::int64_t intField(const Request& request, const std::string& name, std::int64_t fallback);

// Rows ordered newest first (by id) and cut to a page: either after a cursor id ("minQueriedId":
// older than, "maxQueriedId": newer than) or by page number (counted from 1; 0 reads as 1).
std::vector<json> pageOf(std::vector<json> rows, const Request& request, std::int64_t defaultRows = 10);

// A school of the seed by its id text.
std::optional<json> schoolOf(Context& context, const std::string& schoolId);
// The school's teaching week today (China time): week 1 starts on the Monday of the week that
// holds the term start ("schoolOpen", "yyyy-MM-dd"); 0 or less before the term. The seed's
// "week" when the term start cannot be read.
std::int64_t teachingWeek(Context& context, const json& school);
// The MD5 digest the app sends for the user's password (seeded users keep their password
// readable in the seed; registered users only ever sent the digest).
std::string passwordDigestOf(const json& user);

// The id a row holds under a key; -1 when it is missing or not a whole number.
std::int64_t idIn(const json& row, const char* key);

// The id of a row as text.
std::string idText(const json& row);

// The field value when it names a stored row of the kind.
std::optional<json> rowOf(Context& context, const std::string& kind, const std::string& idField,
                          const Request& request);

} // namespace standin

namespace standin {

// Photos uploaded for market goods, lost-and-found notices, activities and notices: a multipart
// "filename" part stored as a file and served by the image host. The reply names its address
// ("fileAddress", "listFileAddress") and its "photoId", which posts then list in "imageIds".
Reply uploadPhoto(Context& context, const Request& request, const char* module);
// The stored photos named by a list of ids joined by ",", as {id, imgPath}; unknown ids are left
// out.
json photosFor(Context& context, const std::string& imageIds);
// Stores uploaded bytes for the image host under a key; false when they cannot be written.
bool storeObject(Context& context, const std::string& key, const std::string& bytes,
                 const std::string& contentType);

} // namespace standin
