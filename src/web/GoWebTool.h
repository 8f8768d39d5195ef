#pragma once
// GoWebTool: opens web pages for other screens (class operations only). A caller names a page by
// a type, by a tap action or by an address, and passes the screen it is on (the "father"); the
// opener builds the address with the signed-in user's query and pushes the right screen on the
// father's navigation stack, with the bottom bar hidden. The user's id, school and session token
// are added only to addresses on the operator's own hosts.

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ViewController;
}

namespace pellak {

struct ClickIOSVO;

// What an opening shows: nothing, a server page, a local page or a native screen.
struct WebOpening {
    enum class Kind { Nothing, ServerPage, LocalPage, Native };
    Kind kind = Kind::Nothing;
    std::string url;       // server pages: the escaped address
    long webUrl = 0;       // page code
    std::string className; // native screens
    bool isStaus = false;
    bool isShowMyTitle = false;
    bool isShowNav = false;
    std::optional<std::string> titleName;
};

class GoWebTool {
public:
    GoWebTool() = delete;

    // Typed server pages (1, 3, 4, 5, 8 to 15); the id is the activity of type 5.
    static void goToWebWithFather(const std::shared_ptr<kit::ViewController>& father, long type,
                                  const std::string& activeDetilInfoId);
    // The target of a tap action: kind 0 server page, 7 server page with title, 2 local page.
    static void goToWebOther(const std::shared_ptr<kit::ViewController>& father,
                             const std::shared_ptr<ClickIOSVO>& clickVO, long type);
    // A page by address: kind 2 local page, any other a server page.
    static void goToWebOther(const std::shared_ptr<kit::ViewController>& father, const std::string& url,
                             const std::string& infoId, long type);
    // The page code of a local page path ("folder/file.html"); 15 for none.
    static long tranHtmlToWebUrl(const std::string& path);

    // What each operation opens, without opening it.
    static WebOpening typedPage(long type, const std::string& activeDetilInfoId);
    static WebOpening tapTarget(const ClickIOSVO& clickVO, long type);
    static WebOpening pageByAddress(const std::string& url, const std::string& infoId, long type);
    // Makes the screen of an opening and pushes it on the father's navigation stack.
    static void open(const std::shared_ptr<kit::ViewController>& father, const WebOpening& opening);
    // True when the address carries the signed-in user's session token ("verify=", as written or
    // escaped) and is not the operator's as the engine reads it: nothing may load there, whoever
    // built the address and whatever rewrote it on the way.
    static bool takesSessionAway(const std::string& address);
    // The app version gate of the activity module: the version's parts compared in order.
    static bool versionAtLeast(const std::string& version, const std::string& minimum);
};

} // namespace pellak
