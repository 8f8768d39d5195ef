#pragma once
// The page-to-app bridge's decision for one navigation: which handler of the web screen runs,
// with which arguments, and whether the web view may load the address. The two screens take
// commands from two tables (server pages and local pages), kept as data in BridgeCommands.cpp:
// prefix commands tested in table order (prefix, cut, separator, argument shape, page code),
// then the generic "ios://name/arg/arg" form with its names by number of arguments.
//
// The decision never runs anything; the screens map each handler name to their operation.

#include <string>
#include <string_view>
#include <vector>

namespace pellak {

enum class BridgeTable { ServerPages, LocalPages };

// One handler to run: its operation name and its arguments (texts as the page sent them,
// unescaped). "list" carries the list arguments (pictures, tap-action items).
struct BridgeCall {
    std::string handler;
    std::vector<std::string> args;
    std::vector<std::string> list;
    bool operator==(const BridgeCall&) const = default;
};

struct BridgeDecision {
    // The web view may load the address.
    bool load = true;
    // The address was a command (refused whether or not a handler runs).
    bool command = false;
    // Handlers to run, in order (empty when the command's arguments have the wrong shape).
    std::vector<BridgeCall> calls;
    // Why a command was refused without a handler, for the log ("" otherwise).
    std::string refusal;
};

// The load-progress completion address, refused and handled before any command.
inline constexpr const char* kProgressCompleteURL = "webviewprogress:///complete";

// Decides one navigation. address: the request's address as the page wrote it; pageCode: the
// screen's webUrl; trusted: the navigation comes from a main-frame document of the operator's
// own pages (see BridgeOrigin.h): a command from anywhere else is refused without a handler.
BridgeDecision decideBridge(BridgeTable table, std::string_view address, long pageCode, bool trusted);

// True when the address begins with one of the bridge's schemes ("ios://", "iossend://",
// "iosouturl://").
bool isBridgeAddress(std::string_view address);

} // namespace pellak
