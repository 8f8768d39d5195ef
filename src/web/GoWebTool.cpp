/*
 * Decides which screen a tap or page type leads to and opens it. typedPage, tapTarget and
 * pageByAddress only describe the target as a WebOpening, reading the user defaults, the settings
 * and the session token; open alone builds the screen and pushes it. The goToWeb functions join
 * the two steps. A target that cannot be opened travels as an opening of kind Nothing, which open
 * ignores.
 */
#include "web/GoWebTool.h"

#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "Entity/ClickIOSVO.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/URLRequest.h"
#include "kit/ui/NavigationController.h"
#include "net/Object+HttpWithSession.h"
#include "web/VornWebViewController.h"
#include "web/WebAddress.h"
#include "web/WebServices.h"
#include "web/WebViewCon.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace pellak {

namespace {

constexpr const char* kPageServerSetting = "WebServer";
constexpr const char* kRestServerSetting = "RestServer";
constexpr const char* kActivityModule = "201";
constexpr const char* kActivityMinimumVersion = "1.4.1";
// Page codes as tranHtmlToWebUrl gives them. They are a separate set from the type numbers of
// typedPage: 8 is the address book here and the rank page there.
constexpr long kNoPage = 15;
constexpr long kAddressBookPage = 8;

// A stored text, or "(null)" when nothing is stored.
std::string stored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("(null)");
}

// The session token, when one is stored (a JSON null counts as none). It lives in the secure
// store, as the session writer keeps it.
std::optional<std::string> token() {
    auto session = kit::SecureStore::standard().dictionaryForKey(HttpWithSession::kCookieSession);
    if (!session) {
        return std::nullopt;
    }
    kit::Value value = session->get("token");
    if (value.isNone() || value.isNull()) {
        return std::nullopt;
    }
    return value.description();
}

std::string escaped(const std::string& url) {
    return OAURLEncodingAdditions::encodeUTF8(url);
}

// The address as the engine gets it: escaped, with the session's query when the engine takes that
// very address to one of the operator's servers; else escaped as written, without the session.
std::string withSessionIfOwn(const std::string& address, const std::string& sessionQuery) {
    // The test runs on the finished, escaped address, the same text that is returned, so the
    // answer cannot be about a different address from the one loaded. On a no, the session's query
    // is left out and the bare address is escaped again.
    std::string withSession = escaped(address + sessionQuery);
    return WebAddress::isOperatorAddress(withSession) ? withSession : escaped(address);
}

WebOpening serverPage(std::string url) {
    WebOpening opening;
    // Anything that is not a web address leaves the opening without a kind or url, so open does
    // nothing with it.
    if (!kit::net::isWebAddress(url)) {
        return opening;
    }
    opening.kind = WebOpening::Kind::ServerPage;
    opening.url = std::move(url);
    // The default for server pages; the school page and taps of type 7 turn it off again
    // afterwards.
    opening.isStaus = true;
    return opening;
}

WebOpening localPage(long code) {
    WebOpening opening;
    // Code 15 stands for "no page" and must not reach a web screen.
    if (code == kNoPage) {
        return opening;
    }
    opening.kind = WebOpening::Kind::LocalPage;
    opening.webUrl = code;
    return opening;
}

// Q1: user, school, token, app version.
std::string withSessionQuery(const std::string& page) {
    return page + "userId=" + stored("userIdNumber") + "&schoolId=" + stored("userSchoolId") +
           "&verify=" + token().value_or("(null)") + "&from=IOS&version=" + stored("appVersion");
}

std::vector<long> versionParts(const std::string& version) {
    std::vector<long> parts;
    for (const auto& piece : kit::text::componentsSeparatedBy(version, ".")) {
        // strtol stops at the first character that is not a digit and gives 0 when there is none:
        // "1.4.1" becomes 1, 4, 1 and "2.0b" becomes 2, 0.
        parts.push_back(std::strtol(piece.c_str(), nullptr, 10));
    }
    return parts;
}

} // namespace

// Tells whether an address outside the operator's servers carries the current session token in a
// "verify=" field. With no token or an empty one there is nothing to carry, and the answer is
// false.
bool GoWebTool::takesSessionAway(const std::string& address) {
    auto verify = token();
    if (!verify || verify->empty() || WebAddress::isOperatorAddress(address)) {
        return false;
    }
    // Every "verify=" value, as written and with its escapes read, as a server reads it.
    const std::string lowered = kit::text::lowercase(address);
    constexpr std::string_view kField = "verify=";
    // The field name is found in the lowered copy, so "Verify=" counts too, but the value is cut
    // from the address itself to compare the token in its own case; positions must therefore match
    // in both texts. The search resumes one character further on, so a field inside another's
    // value is also seen: "verify=verify=T" yields "verify=T", then "T".
    for (auto at = lowered.find(kField); at != std::string::npos; at = lowered.find(kField, at + 1)) {
        const auto start = at + kField.size();
        // When neither "&" nor "#" follows, the count is larger than what is left and substr stops
        // at the end of the address.
        const std::string value = address.substr(start, address.find_first_of("&#", start) - start);
        if (value == *verify || kit::text::replacingPercentEscapes(value) == *verify) {
            return true;
        }
    }
    return false;
}

bool GoWebTool::versionAtLeast(const std::string& version, const std::string& minimum) {
    auto a = versionParts(version);
    auto b = versionParts(minimum);
    const std::size_t n = std::max(a.size(), b.size());
    // Filled up with zeros, both lists compare number by number: "1.4" becomes 1, 4, 0 and is
    // below "1.4.1", while "1.10" is above it, which a comparison of texts would get wrong. An
    // empty version counts as all zeros.
    a.resize(n, 0);
    b.resize(n, 0);
    return a >= b;
}

long GoWebTool::tranHtmlToWebUrl(const std::string& path) {
    if (path.find('/') == std::string::npos) {
        return kNoPage;
    }
    // Takes the piece after the first slash, which is sure to exist after the test above:
    // "html5/index.html" gives "index.html" and code 4. In a deeper path such as "a/b/index.html"
    // the piece is "b", which is not in the table and gives 13.
    const std::string file = kit::text::componentsSeparatedBy(path, "/")[1];
    // Both variants of the score page share code 10 and both of the timetable code 11, because
    // FileTool picks the variant from the school configuration.
    static const std::pair<const char*, long> kPages[] = {
        {"retrievePassword.html", 1}, {"about.html", 5},      {"userIndex.html", 2}, {"index.html", 4},
        {"classRoom.html", 6},        {"courseImg.html", 11}, {"course.html", 11},   {"address.html", 8},
        {"scoreImg.html", 10},        {"score.html", 10},     {"map.html", 12},      {"BindEdu.html", 14},
        {"notice.html", 7},
    };
    for (const auto& [name, code] : kPages) {
        if (file == name) {
            return code;
        }
    }
    // Names must match exactly; everything else counts as 13, the notice detail page.
    return 13;
}

WebOpening GoWebTool::typedPage(long type, const std::string& activeDetilInfoId) {
    // Page paths are appended directly, so the setting has to end in a slash.
    const std::string base = kit::Settings::shared().text(kPageServerSetting);
    const std::string user = stored("userIdNumber");
    const std::string school = stored("userSchoolId");
    const std::string version = stored("appVersion");
    if (type == 1) {
        // The school page comes from the RestServer setting, unlike the others, and carries
        // neither user nor token. If serverPage turned the address down, the fields set below have
        // no effect, as open stops at the kind.
        WebOpening opening = serverPage(kit::Settings::shared().text(kRestServerSetting) +
                                        "school/school.do?schoolId=" + school);
        opening.isStaus = false;
        opening.webUrl = 9;
        opening.isShowMyTitle = true;
        opening.titleName = "学校概况";
        opening.isShowNav = true;
        return opening;
    }
    // These pages get user, school and version, but no token. Each path ends in "?" for the query
    // appended in the loop below.
    static const std::pair<long, const char*> kPersonalPages[] = {
        {8, "personage/rank.html?"},           {9, "personage/aboutus.html?"},
        {10, "authed/approve.html?"},          {11, "authed/eduBind.html?"},
        {12, "personage/protocol.html?"},      {13, "personage/certification.html?"},
        {14, "personage/teacapproving.html?"}, {15, "personage/teacapprove.html?"},
    };
    switch (type) {
    case 3:
        return serverPage(escaped(withSessionQuery(base + "orientation/newsemester.html?")));
    case 4:
        return serverPage(escaped(withSessionQuery(base + "activity/activity.html?")));
    case 5:
        return serverPage(escaped(base + "activity/gotoInfo.html?userId=" + user + "&schoolId=" + school +
                                  "&verify=" + token().value_or("(null)") +
                                  "&activityId=" + activeDetilInfoId + "&from=IOS&version=" + version));
    default:
        break;
    }
    for (const auto& [code, page] : kPersonalPages) {
        if (code == type) {
            return serverPage(
                escaped(base + page + "userId=" + user + "&schoolId=" + school + "&version=" + version));
        }
    }
    // Types without a page, such as 2 or 6, end here and open nothing.
    return {};
}

WebOpening GoWebTool::tapTarget(const ClickIOSVO& clickVO, long type) {
    const std::string version = kit::UserDefaults::standard().stringForKey("appVersion").value_or("");
    // Tested before the type, so an activity tap goes to a native screen whatever type it came
    // with. A missing app version reads as empty, stays below the minimum and leaves the tap to
    // the types below.
    if (clickVO.newdata == std::optional<std::string>(kActivityModule) &&
        versionAtLeast(version, kActivityMinimumVersion)) {
        WebOpening opening;
        opening.kind = WebOpening::Kind::Native;
        // Only the stored text "NotAdmin" leads to UserActivityController.
        const bool organiser =
            kit::UserDefaults::standard().stringForKey("admin") != std::optional<std::string>("NotAdmin");
        opening.className = organiser ? "AdminActivityController" : "UserActivityController";
        return opening;
    }
    const std::string data = clickVO.data.value_or("(null)");
    if (type == 0 || type == 7) {
        auto verify = token();
        WebOpening opening = serverPage(withSessionIfOwn(
            data, "?userId=" + stored("userIdNumber") + "&schoolId=" + stored("userSchoolId") +
                      (verify ? "&verify=" + *verify : std::string()) +
                      "&from=IOS&version=" + stored("appVersion")));
        if (type == 7) {
            opening.isStaus = false;
            opening.isShowMyTitle = true;
            opening.isShowNav = true;
            // The title is the tap's nameClick, or its descriptionC when that is not set.
            opening.titleName = clickVO.nameClick ? clickVO.nameClick : clickVO.descriptionC;
        }
        return opening;
    }
    if (type == 2) {
        const long code = tranHtmlToWebUrl(data);
        // The address book has a native screen, so its page code does not become a local page.
        // Missing data reads "(null)", has no slash, and so ends as code 15 and opens nothing.
        if (code == kAddressBookPage) {
            WebOpening opening;
            opening.kind = WebOpening::Kind::Native;
            opening.className = "AddresslistMainController";
            return opening;
        }
        return localPage(code);
    }
    return {};
}

// Unlike tapTarget, type 2 here opens the address book as a local page too. Every other type is
// taken as a server address, and an empty infoId leaves the "activityId" field out.
WebOpening GoWebTool::pageByAddress(const std::string& url, const std::string& infoId, long type) {
    if (type == 2) {
        return localPage(tranHtmlToWebUrl(url));
    }
    return serverPage(withSessionIfOwn(
        url, "?userId=" + stored("userIdNumber") + "&schoolId=" + stored("userSchoolId") + "&verify=" +
                 token().value_or("(null)") + (infoId.empty() ? "" : "&activityId=" + infoId) + "&from=IOS"));
}

void GoWebTool::open(const std::shared_ptr<kit::ViewController>& father, const WebOpening& opening) {
    if (!father) {
        return;
    }
    auto navigation = father->navigationController();
    if (!navigation) {
        return; // the screen would be made and dropped
    }
    std::shared_ptr<kit::ViewController> screen;
    switch (opening.kind) {
    case WebOpening::Kind::Nothing:
        return;
    case WebOpening::Kind::ServerPage: {
        // The fields are filled in before the push below, so the screen has them by the time it is
        // shown.
        auto web = VornWebViewController::initWithURLString(opening.url);
        web->isStaus = opening.isStaus;
        web->isShowMyTitle = opening.isShowMyTitle;
        web->isShowNav = opening.isShowNav;
        web->titleName = opening.titleName;
        web->webUrl = opening.webUrl;
        screen = web;
        break;
    }
    case WebOpening::Kind::LocalPage: {
        auto local = kit::create<WebViewCon>();
        local->webUrl = opening.webUrl;
        local->isShowNav = false;
        screen = local;
        break;
    }
    case WebOpening::Kind::Native:
        screen = WebServices::shared().makeScreen(opening.className, {});
        break;
    }
    // makeScreen may give no screen for a class name; nothing is pushed then.
    if (!screen) {
        return;
    }
    screen->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(screen, true);
}

void GoWebTool::goToWebWithFather(const std::shared_ptr<kit::ViewController>& father, long type,
                                  const std::string& activeDetilInfoId) {
    open(father, typedPage(type, activeDetilInfoId));
}

void GoWebTool::goToWebOther(const std::shared_ptr<kit::ViewController>& father,
                             const std::shared_ptr<ClickIOSVO>& clickVO, long type) {
    // A tap without its data object opens nothing; the check must come before tapTarget, which
    // takes a reference.
    if (clickVO) {
        open(father, tapTarget(*clickVO, type));
    }
}

void GoWebTool::goToWebOther(const std::shared_ptr<kit::ViewController>& father, const std::string& url,
                             const std::string& infoId, long type) {
    open(father, pageByAddress(url, infoId, type));
}

} // namespace pellak
