#pragma once
// What a page's bridge command does to the server page screen, as one table run against every web
// engine: the headless one in the web screens' tests (tests/src/web) and the desktop browser engine
// under a virtual display (tests/host/web). The screen shows the own host's pages "/p1", "/p2",
// "/p3" in turn (as many as a case says), then the page shown sends the command; the effect is
// read from the screen, its web view and what the app asked of the other subsystems, the same on
// both engines. "{own}" in a command stands for the own host's address ("http://host:port/"),
// "{own//}" for the same written as the pages write an address in a command ("http//host:port/").

#include <string>
#include <utility>
#include <vector>

namespace bridgecases {

// What the screen shows after the command, as both runners read it.
struct Effect {
    // The page shown ("p1".."p3").
    std::string page;
    // The screen's title ("" when it has none).
    std::string title;
    bool barHidden = false;
    // How many screens the navigation holds (the root below the page screen counts).
    int screens = 2;
    // The last address handed to the desktop to open ("" none), and the data of the last tap
    // action dispatched ("" none).
    std::string opened;
    std::string tapped;
    // The phone number the profile's pages stored ("" none).
    std::string tel;

    bool operator==(const Effect&) const = default;
};

struct Case {
    const char* name;
    // How many of the pages the screen goes through before the command (1 to 3).
    int pages;
    std::string command;
    Effect expected;
};

// The command with the own host's address put in.
inline std::string commandFor(const Case& c, const std::string& own) {
    std::string out = c.command;
    const std::string written =
        own.substr(0, 4) == "http" && own.compare(4, 3, "://") == 0 ? "http//" + own.substr(7) : own;
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{own//}", written}, {"{own}", own}}) {
        for (auto at = out.find(name); at != std::string::npos; at = out.find(name, at + value.size())) {
            out.replace(at, name.size(), value);
        }
    }
    return out;
}

// Expected effects name the own host as "{own}" too.
inline Effect effectFor(const Case& c, const std::string& own) {
    Effect e = c.expected;
    for (std::string* text : {&e.opened, &e.tapped}) {
        for (auto at = text->find("{own}"); at != std::string::npos;
             at = text->find("{own}", at + own.size())) {
            text->replace(at, 5, own);
        }
    }
    return e;
}

inline std::string describe(const Effect& e) {
    return "page=" + e.page + " title=" + e.title + " bar=" + (e.barHidden ? "hidden" : "shown") +
           " screens=" + std::to_string(e.screens) + " opened=" + e.opened + " tapped=" + e.tapped +
           " tel=" + e.tel;
}

inline const std::vector<Case>& cases() {
    // The screen's title is the page's ("p1".."p3") until a command changes it; its bar is hidden
    // until one shows it. Fields: page, title, bar
    // hidden, screens, opened, tapped, tel.
    static const std::vector<Case> table = {
        {"gobackWithNumber two pages back", 3, "ios://gobackWithNumber-2", {"p1", "p1", true, 2, "", "", ""}},
        {"gobackWithNumber one page back", 3, "ios://gobackWithNumber-1", {"p2", "p2", true, 2, "", "", ""}},
        {"gobackWithNumber past the history's start",
         3,
         "ios://gobackWithNumber-9",
         {"p1", "p1", true, 2, "", "", ""}},
        {"gobackWithNumber of nothing", 2, "ios://gobackWithNumber-0", {"p2", "p2", true, 2, "", "", ""}},
        {"updateTitleName", 1, "ios://updateTitleName/活动详情", {"p1", "活动详情", true, 2, "", "", ""}},
        {"showNav", 1, "ios://showNav", {"p1", "p1", false, 2, "", "", ""}},
        {"telSucceed", 1, "ios://telSucceed/13912345678", {"p1", "个人信息", true, 2, "", "", "13912345678"}},
        {"openYuanShenPageWithTitle with an address",
         2,
         "ios://openYuanShenPageWithTitle--{own}p3--0--关于我们",
         {"p2", "p2", true, 2, "", "{own}p3", ""}},
        {"openNewWebView", 1, "ios://openNewWebView--{own//}p2", {"p1", "p1", true, 3, "", "", ""}},
        {"openBrowser",
         1,
         "ios://openBrowser--http//elsewhere.example/a?b=1",
         {"p1", "p1", true, 2, "http://elsewhere.example/a?b=1", "", ""}},
        {"outNetURL",
         1,
         "iosouturl://x-http//www.example.com/a",
         {"p1", "p1", true, 2, "http://www.example.com/a", "", ""}},
    };
    return table;
}

} // namespace bridgecases
