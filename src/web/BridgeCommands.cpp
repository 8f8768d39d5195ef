#include "web/BridgeCommands.h"

#include "kit/foundation/Text.h"
#include "web/BridgeText.h"

#include <algorithm>
#include <cstdio>

namespace pellak {

namespace {

using kit::text::componentsSeparatedBy;

// How a prefix command's rest becomes arguments.
enum class Shape {
    None,          // no arguments
    Parts,         // rest split on the separator: exactly `parts` parts, parts 2.. are the args
    PictureList,   // rest split on "--": exactly 3 parts, the first empty; part 2 split on "|"
    AllParts,      // rest split on the separator, every part in the list
    Whole,         // rest passed whole
    WholeTextDash, // the whole command text split on "-": the second part (none: no call)
    DashParts,     // rest split on "-": parts 2 .. `parts` used (fewer: no call)
};

struct PrefixCommand {
    const char* prefix;
    // Leading characters dropped before the arguments are read (0: none).
    int cut;
    Shape shape;
    // Read for Parts and DashParts only; PictureList and WholeTextDash have their counts fixed in
    // prefixCall, and AllParts accepts any number.
    int parts;
    const char* handler;
    // The command exists only on pages of this code (0: on every page); elsewhere the address
    // is not a command.
    long onlyPageCode = 0;
};

// Server pages' prefix commands, in test order.
const PrefixCommand kServerPrefixes[] = {
    {"ios://CheekPicDetail", 20, Shape::PictureList, 3, "cheekPicDetail"},
    {"ios://showOtherUser", 19, Shape::Parts, 2, "showOtherUser"},
    {"ios://savaImg", 13, Shape::Parts, 2, "saveImageToLoacl"},
    {"ios://gobackWithNumber", 0, Shape::WholeTextDash, 2, "gobackWithNumber"},
    {"ios://signin", 0, Shape::None, 0, "zbarScan"},
    {"ios://goBackAndRefresh", 0, Shape::None, 0, "goBackAndRefresh"},
    {"ios://openNewWebView", 20, Shape::Parts, 2, "openNewWebView"},
    {"ios://openBrowser", 17, Shape::Parts, 2, "openBrowser"},
    {"ios://openYuanShenPageWithTitle", 33, Shape::AllParts, 0, "openYuanShenPageWithTitle"},
    {"ios://openYuanShenPage", 24, Shape::AllParts, 0, "openYuanShenPage"},
    {"iossend://", 10, Shape::DashParts, 3, "sendMessagePage", 3},
    {"iosouturl://", 12, Shape::DashParts, 2, "outNetURL"},
    {"ios://shareIOS", 15, Shape::Whole, 0, "shareIOS"},
    {"ios://AliPayIOS", 17, Shape::Whole, 0, "AliPayIOS"},
    {"ios://iosAlipyShare", 21, Shape::Whole, 0, "alipyShare"},
    {"ios://iosPayPassword", 0, Shape::None, 0, "alipyPayPassword"},
};

// Local pages' prefix commands, in test order.
const PrefixCommand kLocalPrefixes[] = {
    {"ios://CheekPicDetail", 20, Shape::PictureList, 3, "cheekPicDetail"},
    {"ios://gobackWithNumber", 0, Shape::WholeTextDash, 2, "gobackWithNumber"},
    {"iosouturl://", 12, Shape::DashParts, 2, "outNetURL"},
    {"ios://goBackAndRefresh", 0, Shape::None, 0, "goBackAndRefresh"},
    {"ios://openNewWebView", 20, Shape::Parts, 2, "openNewWebView"},
    {"ios://openBrowser", 17, Shape::Parts, 2, "openBrowser"},
    {"ios://openYuanShenPageWithTitle", 33, Shape::AllParts, 0, "openYuanShenPageWithTitle"},
    {"ios://openYuanShenPage", 24, Shape::AllParts, 0, "openYuanShenPage"},
    {"ios://shareIOS", 15, Shape::Whole, 0, "shareIOS"},
    {"ios://updateUserInfo", 0, Shape::None, 0, "updateUserInfo"},
};

// Bit flags, so that one row can belong to both tables; findGeneric tests them with &.
enum TableMask : unsigned { Server = 1, Local = 2, Both = 3 };

// Generic "ios://" commands: name, number of arguments (parts after the name), tables.
struct GenericCommand {
    const char* name;
    // Must match the address exactly. genericCalls caps the count at 2, so a row asking for 3
    // would never be found.
    int arguments;
    unsigned tables;
};

// The whole name is compared here, so the order of rows does not matter, unlike in the prefix
// tables.
const GenericCommand kGenericCommands[] = {
    {"gotoLoginPage", 0, Both},
    {"updateUserInfo", 0, Both},
    {"userRetrunMessage", 0, Both},
    {"showNav", 0, Both},
    {"hiddenNav", 0, Both},
    {"leftButtonClick", 0, Both},
    {"leftButtonClick2", 0, Both},
    {"gobackButton", 0, Both},
    {"closeWebCon", 0, Both},
    {"closeContronller", 0, Both},
    {"reloadWebView", 0, Both},
    {"zhuru", 0, Server},
    {"selectPhotoImag", 0, Both},
    {"selectCameraImag", 0, Both},
    {"getHeadImageURl", 0, Both},
    {"shareApp", 0, Both},
    {"createRefrechButton", 0, Server},
    {"checkBlackName", 0, Local},
    {"delteBlackName", 0, Local},
    {"rightButtonClick", 0, Local},
    {"telSucceed", 1, Both},
    {"passwordSucceed", 1, Both},
    {"nickNameSucceed", 1, Both},
    {"updatePassword", 1, Both},
    {"updateTel", 1, Both},
    {"updateTitleName", 1, Both},
    {"updateNoSeeMessage", 1, Both},
    {"selectImag", 1, Both},
    {"loadUrl", 1, Local},
    {"gotoMainPage", 2, Both},
    {"saveNewStudyNumber", 2, Both},
    {"saveOldStudyNumber", 2, Both},
    {"saveTelAndName", 2, Both},
    {"copyTelAndName", 2, Both},
    {"showOrHiddenNavRight", 2, Local},
};

// Generic commands whose optional third argument "1" closes the screen afterwards.
bool closesOnOne(std::string_view name) {
    return name == "saveNewStudyNumber" || name == "saveOldStudyNumber";
}

constexpr std::string_view kGenericScheme = "ios://";

// Logs at most the first 200 bytes of the address, which keeps a long argument from flooding the
// log. The reason is printed with an explicit length because a string_view need not end in a null
// character.
void logRefusal(std::string_view text, std::string_view why) {
    std::string shown(text.substr(0, 200));
    std::fprintf(stderr, "bridge: refused \"%s\": %.*s\n", shown.c_str(), static_cast<int>(why.size()),
                 why.data());
}

// The text after the first `cut` characters (UTF-16 units, as the page counts them); nothing
// when the text is shorter.
std::optional<std::string> rest(const std::string& text, int cut) {
    if (kit::text::length16(text) < static_cast<std::size_t>(cut)) {
        return std::nullopt;
    }
    return kit::text::substringFrom16(text, static_cast<std::size_t>(cut));
}

// The arguments of a recognised prefix command; nothing when they have the wrong shape.
std::optional<BridgeCall> prefixCall(const PrefixCommand& row, const std::string& text) {
    BridgeCall call{row.handler, {}, {}};
    if (row.shape == Shape::None) {
        return call;
    }
    if (row.shape == Shape::WholeTextDash) {
        auto parts = componentsSeparatedBy(text, "-");
        if (parts.size() < 2) {
            return std::nullopt;
        }
        call.args = {parts[1]};
        return call;
    }
    auto tail = rest(text, row.cut);
    if (!tail) {
        return std::nullopt;
    }
    switch (row.shape) {
    case Shape::Whole:
        call.args = {*tail};
        return call;
    case Shape::Parts: {
        auto parts = componentsSeparatedBy(*tail, "--");
        if (static_cast<int>(parts.size()) != row.parts) {
            return std::nullopt;
        }
        call.args.assign(parts.begin() + 1, parts.end());
        return call;
    }
    case Shape::PictureList: {
        auto parts = componentsSeparatedBy(*tail, "--");
        if (parts.size() != 3 || !parts[0].empty()) {
            return std::nullopt;
        }
        call.list = componentsSeparatedBy(parts[1], "|");
        call.args = {parts[2]};
        return call;
    }
    case Shape::AllParts:
        call.list = componentsSeparatedBy(*tail, "--");
        return call;
    case Shape::DashParts: {
        auto parts = componentsSeparatedBy(*tail, "-");
        if (static_cast<int>(parts.size()) < row.parts) {
            return std::nullopt;
        }
        call.args.assign(parts.begin() + 1, parts.begin() + row.parts);
        return call;
    }
    // None and WholeTextDash have already returned above, so they do not reach the switch.
    default:
        return std::nullopt;
    }
}

const GenericCommand* findGeneric(std::string_view name, int arguments, unsigned table) {
    for (const auto& row : kGenericCommands) {
        if (row.name == name && row.arguments == arguments && (row.tables & table)) {
            return &row;
        }
    }
    return nullptr;
}

std::vector<BridgeCall> genericCalls(BridgeTable table, const std::string& text, long pageCode) {
    auto parts = componentsSeparatedBy(std::string_view(text).substr(kGenericScheme.size()), "/");
    const std::string& name = parts[0];
    const unsigned mask = table == BridgeTable::ServerPages ? Server : Local;
    // On page code 1 every generic name except updateTitleName becomes a call to gotoLoginPage,
    // even an unknown one, since this comes before the lookup. Prefix commands never get here and
    // are unaffected.
    if (pageCode == 1 && name != "updateTitleName") {
        return {{"gotoLoginPage", {}, {}}};
    }
    // closeNav stands outside the table because it takes two or more arguments and passes the
    // first two.
    if (table == BridgeTable::ServerPages && name == "closeNav") {
        if (parts.size() >= 3) {
            return {{"closeNav", {parts[1], parts[2]}, {}}};
        }
        return {};
    }
    // Parts after the second argument do not count, so "saveTelAndName/a/b/c" still finds the
    // two-argument row. A trailing slash does count: "showNav/" has one empty argument and finds
    // no row.
    const int arguments = static_cast<int>(std::min<std::size_t>(parts.size() - 1, 2));
    const GenericCommand* row = findGeneric(name, arguments, mask);
    if (!row) {
        return {};
    }
    BridgeCall call{row->name, {parts.begin() + 1, parts.begin() + 1 + arguments}, {}};
    std::vector<BridgeCall> calls{call};
    // "saveNewStudyNumber/12/34/1" gives two calls, the save first and closeWebCon after it.
    if (closesOnOne(name) && parts.size() >= 4 && parts[3] == "1") {
        calls.push_back({"closeWebCon", {}, {}});
    }
    return calls;
}

} // namespace

bool isBridgeAddress(std::string_view address) {
    return kit::text::hasPrefix(address, "ios://") || kit::text::hasPrefix(address, "iossend://") ||
           kit::text::hasPrefix(address, "iosouturl://");
}

BridgeDecision decideBridge(BridgeTable table, std::string_view address, long pageCode, bool trusted) {
    BridgeDecision decision;
    auto text = BridgeText::commandText(address);
    // Without decoded text only the raw address can be tested. One with a bridge scheme is refused
    // rather than loaded; any other keeps the default decision.
    if (!text) {
        if (isBridgeAddress(address)) {
            decision.load = false;
            decision.command = true;
            decision.refusal = "its percent escapes do not decode";
            logRefusal(address, decision.refusal);
        }
        return decision;
    }
    const PrefixCommand* begin =
        table == BridgeTable::ServerPages ? std::begin(kServerPrefixes) : std::begin(kLocalPrefixes);
    const PrefixCommand* end =
        table == BridgeTable::ServerPages ? std::end(kServerPrefixes) : std::end(kLocalPrefixes);
    const PrefixCommand* match = nullptr;
    // The first matching row wins, so a longer prefix must stand before a shorter one it begins
    // with: openYuanShenPageWithTitle before openYuanShenPage. A new generic command whose name
    // begins like a prefix row would be caught here too.
    for (const PrefixCommand* row = begin; row != end; ++row) {
        if (kit::text::hasPrefix(*text, row->prefix)) {
            match = row;
            break;
        }
    }
    if (match && match->onlyPageCode != 0 && match->onlyPageCode != pageCode) {
        return decision; // not a command on this page: it loads
    }
    if (!match && !kit::text::hasPrefix(*text, kGenericScheme)) {
        return decision;
    }
    // Set before the trust check, so that a recognised command is never loaded as a page, even
    // when it is refused.
    decision.load = false;
    decision.command = true;
    if (!trusted) {
        decision.refusal = "it does not come from a main-frame document of the operator's pages";
        logRefusal(*text, decision.refusal);
        return decision;
    }
    if (match) {
        if (auto call = prefixCall(*match, *text)) {
            decision.calls.push_back(std::move(*call));
        } else {
            decision.refusal = "its arguments do not have the command's shape";
            logRefusal(*text, decision.refusal);
        }
        return decision;
    }
    decision.calls = genericCalls(table, *text, pageCode);
    if (decision.calls.empty()) {
        decision.refusal = "no command of that name takes that many arguments";
    }
    return decision;
}

} // namespace pellak
