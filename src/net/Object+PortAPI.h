#pragma once
// The API client: one operation per server call, offered to every object of the system, so that
// a screen calls an operation on itself and the request runs on that object's queue (HTTP layer).
// Each operation knows its server family and route, its fields and transport, reads the reply's
// envelope, builds records and calls exactly one of the caller's two blocks, on the main run
// loop, on every road:
//  - the success block with what the operation's entry gives (nothing, a value, records);
//  - the failed block with a Failure: the server's text or reply, or the transport's error.
// A reply that is not a dictionary (an empty body, an encrypted reply that would not decrypt)
// where an envelope is expected is a network failure, never a success.
//
// This header holds what all operations share (the families, the failure value, the four message
// helpers) and the login. The other operations live in the PortAPI+*.h headers.

#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "net/Object+HTTP.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellak::PortAPI {

// The settings that hold the base address of each server family.
inline constexpr const char* kRouteServerSetting = "RouteServer";     // ends in "index.php?"
inline constexpr const char* kRestServerSetting = "RestServer";       // ends in "/pellak/"
inline constexpr const char* kRecordsServerSetting = "RecordsServer"; // ends in "/pellak/"
inline constexpr const char* kAlternateRecordsServerSetting = "AlternateRecordsServer"; // ends in "/pellak/"
inline constexpr const char* kBuyServerSetting = "BuyServer"; // ends in "index.php?"

inline constexpr const char* kServerErrorText = "服务器错误";

// The longest text from a server that the app keeps in the user defaults (ids, addresses, names,
// cursors): no server sends longer ones, and a value of megabytes there would slow every later
// write of the defaults. An answer carrying a longer one fails its operation.
inline constexpr std::size_t kMaximumKeptText = 2048;
// Whether the value fits the user defaults by that bound: missing, a number or flag, or a text
// (or anything else written as text) of at most kMaximumKeptText bytes.
bool keepable(const kit::Value& value);
inline constexpr const char* kNoNetworkText = "当前网络不可用，请检查你的网络设置";

// What a failed block receives. `value` is what the operation's entry hands on (the server's text,
// the whole reply, or none); `error` is set when the exchange itself failed (no answer, an answer
// that is not an envelope, or the refused token handshake, whose reply is then in `value`).
struct Failure {
    kit::Value value;
    std::optional<kit::Error> error;

    bool isNetworkFailure() const { return error.has_value(); }
    // A text to show: the value's text, a reply's "msg" or "message", the error's description,
    // else "服务器错误".
    std::string text() const;
};

using DoneBlock = std::function<void()>;
using FailedBlock = std::function<void(const Failure&)>;
template <class T> using ResultBlock = std::function<void(const T&)>;

// The base address of a family followed by a route or path.
std::string serverURL(const char* setting, std::string_view route);

// Shows the text as a toast.
void scussesShowMessage(kit::Object& sender, const std::optional<std::string>& text);
// Shows a reply's "msg", else its "message", else "服务器错误"; a text is shown as it is (an
// empty one as "服务器错误").
void errorShowMessage(kit::Object& sender, const kit::Value& replyOrText);
// True when the network is reachable; otherwise shows the network text and answers false.
bool checkNet(kit::Object& sender);
// "服务器错误" when the network is reachable; otherwise only checkNet's text.
void errorMessageNotice(kit::Object& sender);

// Services of the app's upper layers that some operations use: hiding the shared progress
// indicator their callers show, and setting the push tags after the user is reloaded. The app
// fills them at start-up; an empty one does nothing.
struct AppServices {
    std::function<void()> hideProgressIndicator;
    std::function<void()> setPushTags;
};
AppServices& appServices();

// Logs in with the phone number and the password as typed (sent as its MD5 digest). On success
// the session is written (LoginSession), with "admin", "userLevel", "userVisible" and the term
// start date, and success runs; a refusal hands the server's "message" to failed and stores
// nothing; a network failure hands the error.
HTTP::OperationPtr login(kit::Object& sender, const std::optional<std::string>& account,
                         const std::optional<std::string>& password, DoneBlock success, FailedBlock failed);

// Writes the session of a successful login or registration reply (LoginSession).
void dealLoginAndResisterResult(kit::Object& sender, const kit::Value& reply,
                                const std::optional<std::string>& password);

} // namespace pellak::PortAPI
