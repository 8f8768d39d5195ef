/*
 * Gathers the helpers the club screens call to send a request and read its reply, to copy stored
 * user values into parameters, to push screens, to build the activity page's address and to fit
 * labels. The functions keep no state of their own: stored values, settings and the session are
 * read anew at each call, so a change shows up at the next one. For a web page, control runs from
 * orgOpenActivityPage through the address builder, which escapes each value before joining it, to
 * GoWebTool.
 */
#include "org/OrgCommon.h"

#include "kit/graphics/Font.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "web/GoWebTool.h"
#include "web/WebAddress.h"
#include "widgets/GradualColorLayerTool.h"

#include <cctype>

namespace pellak {

void orgGet(const std::string& route, const kit::Dictionary& params,
            std::function<void(const kit::Value&)> success, std::function<void(const kit::Error&)> failure) {
    OriginizationWebTool::Org_GetRequest(HttpWithSession::routeServer() + route, kit::Value(params),
                                         std::move(success), std::move(failure));
}

std::int64_t orgErrorOf(const kit::Value& reply) {
    // This test comes first so that a list or a bare text is not taken for an object without
    // `error`, which would read as 0, a success.
    if (!reply.isDictionary()) {
        return -1;
    }
    const kit::Value error = reply["error"];
    if (error.isNil()) {
        // Read as an integer, a missing `error` is 0.
        return 0;
    }
    if (!error.isNumber() && !error.isText()) {
        return -1;
    }
    return error.integerValue();
}

std::optional<std::string> orgMessageOf(const kit::Value& reply) {
    // `message` goes before `msg`, and an empty or non-text value falls through to the next key:
    // an empty `message` with `msg` "full" gives "full".
    for (const char* key : {"message", "msg"}) {
        const kit::Value value = reply[key];
        if (value.isText() && !value.text()->empty()) {
            return *value.text();
        }
    }
    return std::nullopt;
}

std::optional<std::string> orgStored(const char* key) {
    const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    if (value.isText()) {
        return *value.text();
    }
    if (value.isNumber()) {
        return value.stringValue();
    }
    return std::nullopt;
}

std::int64_t orgStoredInteger(const char* key) {
    return kit::UserDefaults::standard().integerForKey(key);
}

void orgSetStored(kit::Dictionary& params, const char* key, const char* storedKey) {
    // With no stored value the key is left as it was, so it is normally absent from the request
    // rather than sent empty. A stored empty text is still set.
    if (auto value = orgStored(storedKey)) {
        params.set(key, kit::Value(*value));
    }
}

kit::Color orgHex(const char* hex) {
    return Custom::colorWithHexString(kit::Value(hex));
}

kit::Color orgGradient(const kit::Rect& frame) {
    return GradualColorLayerTool::BgImageFromColors({orgHex("#32cbbb"), orgHex("#42de8e")}, frame);
}

double orgScreenWidth() {
    return kit::Screen::main().bounds().width();
}

double orgScreenHeight() {
    return kit::Screen::main().bounds().height();
}

void orgPush(const std::shared_ptr<kit::ViewController>& from,
             const std::shared_ptr<kit::ViewController>& screen) {
    if (from && screen) {
        if (auto navigation = from->navigationController()) {
            navigation->pushViewController(screen, true);
        }
    }
}

std::shared_ptr<kit::ViewController> orgScreenOf(const std::shared_ptr<kit::View>& view) {
    // The view itself is asked before its superviews, and a view with no screen above it, or a
    // null view, gives null.
    for (auto current = view; current; current = current->superview()) {
        if (auto screen = current->viewController()) {
            return screen;
        }
    }
    return nullptr;
}

namespace {

// Percent-encodes each byte that is not a letter, a digit or one of the four marks, so '&' becomes
// %26 and cannot start a new parameter, and "中" becomes %E4%B8%AD. The bytes must be unsigned:
// isalnum is undefined for negative values, and `c >> 4` has to stay within 0 to 15 to index the
// digits.
std::string orgQueryValue(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

std::string orgActivityPageAddress(const std::string& activityId) {
    const std::string base = kit::Settings::shared().text("WebServer");
    std::string address = base + "/activity/activedetail.html?" +
                          "userId=" + orgQueryValue(orgStored("userIdNumber").value_or("")) +
                          "&schoolId=" + orgQueryValue(orgStored("userSchoolId").value_or(""));
    // The session token goes to the operator's own pages only.
    const kit::Value session = HttpWithSession::cookieSession();
    // Without a text token the `verify` parameter is left out altogether, while a missing stored
    // value elsewhere in the address keeps its key with an empty value.
    if (WebAddress::isOperatorAddress(base) && session["token"].isText()) {
        address += "&verify=" + orgQueryValue(*session["token"].text());
    }
    address += "&activityId=" + orgQueryValue(activityId) +
               "&from=IOS&version=" + orgQueryValue(orgStored("appVersion").value_or(""));
    return address;
}

void orgOpenActivityPage(const std::shared_ptr<kit::ViewController>& from, const std::string& activityId) {
    WebOpening opening;
    opening.kind = WebOpening::Kind::ServerPage;
    opening.url = orgActivityPageAddress(activityId);
    opening.isStaus = true;
    opening.isShowMyTitle = false;
    opening.isShowNav = false;
    GoWebTool::open(from, opening);
}

void orgFitLabel(const std::shared_ptr<kit::Label>& label) {
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.7);
    label->truncationIntended = true;
}

void orgFitName(const std::shared_ptr<kit::Label>& label, int lines) {
    const auto bounds = label->bounds();
    label->setNumberOfLines(1);
    label->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.7);
    // The text is measured on one line with no width limit, then scaled by the same 0.7 as the
    // minimum set above; the two must change together. A label 100 wide takes a text of 142 (99.4
    // when shrunk) but not one of 143 (100.1).
    if (label->sizeThatFits(kit::Size(0, 0)).width * 0.7 <= bounds.width()) {
        label->truncationIntended = false;
        return;
    }
    label->setAdjustsFontSizeToFitWidth(false);
    label->setLineBreakMode(kit::LineBreakMode::CharWrap);
    // Zero lines means no limit, so the measured height is that of the whole name; the real limit
    // goes on only afterwards, or the cut could not be noticed.
    label->setNumberOfLines(0);
    const double whole = label->sizeThatFits(kit::Size(bounds.width(), 0)).height;
    label->setNumberOfLines(lines);
    // Half a point is allowed for rounding: in a label 40 high, 40.4 counts as fitting and 41 as
    // cut.
    label->truncationIntended = whole > bounds.height() + 0.5;
}

void orgToast(const std::shared_ptr<kit::View>&, const std::string& text) {
    kit::ToastCenter::defaultCenter().addToast(text);
}

} // namespace pellak
