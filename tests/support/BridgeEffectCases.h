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
    // The server page screen starts with its bar hidden.
    bool barHidden = true;
    // How many screens the navigation holds (the root below the page screen counts).
    int screens = 2;
    // The last address handed to the desktop to open ("" none), and the data of the last tap
    // action dispatched ("" none).
    std::string opened;
    std::string tapped;
    // What the command left stored, as "key=value" pairs in a fixed order of the keys the
    // bridge writes (user defaults, then the secure store).
    std::string stored;
    // The last toast posted ("" none).
    std::string toast;
    // The last thing asked of the other subsystems: a login, the user's info, a chat, the
    // picker, the scanner, a picture's download, a contact saved, pictures shown ("" none).
    std::string call;
    // The class of the last screen the app made for another subsystem ("" none).
    std::string made;
    // The pasteboard's text, and the last share sheet's title and link ("title|link").
    std::string pasteboard;
    std::string shared;
    // Whether a screen is presented over the navigation.
    bool presented = false;
    // The buttons of an action sheet on screen, joined by "|" ("" none).
    std::string sheet;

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
           " stored=[" + e.stored + "] toast=" + e.toast + " call=[" + e.call + "] made=" + e.made +
           " pasteboard=" + e.pasteboard + " shared=" + e.shared +
           " presented=" + (e.presented ? "yes" : "no") + " sheet=" + e.sheet;
}

inline const std::vector<Case>& cases() {
    // The screen's title is the page's ("p1".."p3") until a command changes it; its bar is hidden
    // until one shows it; an effect names only what differs from that.
    static const std::vector<Case> table = {
        {"gobackWithNumber two pages back", 3, "ios://gobackWithNumber-2", {.page = "p1", .title = "p1"}},
        {"gobackWithNumber one page back", 3, "ios://gobackWithNumber-1", {.page = "p2", .title = "p2"}},
        {"gobackWithNumber past the history's start",
         3,
         "ios://gobackWithNumber-9",
         {.page = "p1", .title = "p1"}},
        {"gobackWithNumber of nothing", 2, "ios://gobackWithNumber-0", {.page = "p2", .title = "p2"}},
        {"updateTitleName", 1, "ios://updateTitleName/活动详情", {.page = "p1", .title = "活动详情"}},
        {"showNav", 1, "ios://showNav", {.page = "p1", .title = "p1", .barHidden = false}},
        {"telSucceed",
         1,
         "ios://telSucceed/13912345678",
         {.page = "p1", .title = "个人信息", .stored = "tel=13912345678"}},
        {"openYuanShenPageWithTitle with an address",
         2,
         "ios://openYuanShenPageWithTitle--{own}p3--0--关于我们",
         {.page = "p2", .title = "p2", .tapped = "{own}p3"}},
        {"openNewWebView",
         1,
         "ios://openNewWebView--{own//}p2?x=1",
         {.page = "p1", .title = "p1", .screens = 3}},
        {"openBrowser",
         1,
         "ios://openBrowser--http//elsewhere.example/a?b=1",
         {.page = "p1", .title = "p1", .opened = "http://elsewhere.example/a?b=1"}},
        {"outNetURL",
         1,
         "iosouturl://x-http//www.example.com/a",
         {.page = "p1", .title = "p1", .opened = "http://www.example.com/a"}},
        // Bar, back and close.
        {"hiddenNav", 1, "ios://hiddenNav", {.page = "p1", .title = "p1"}},
        {"leftButtonClick with a page behind", 2, "ios://leftButtonClick", {.page = "p1", .title = "p1"}},
        {"leftButtonClick on the first page",
         1,
         "ios://leftButtonClick",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 1}},
        {"leftButtonClick2 with a page behind", 2, "ios://leftButtonClick2", {.page = "p1", .title = "p1"}},
        {"leftButtonClick2 on the first page",
         1,
         "ios://leftButtonClick2",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 1}},
        {"gobackButton with a page behind", 3, "ios://gobackButton", {.page = "p2", .title = "p2"}},
        {"gobackButton on the first page",
         1,
         "ios://gobackButton",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 1}},
        {"closeWebCon",
         2,
         "ios://closeWebCon",
         {.page = "p2", .title = "p2", .barHidden = false, .screens = 1}},
        {"closeContronller with a page behind", 2, "ios://closeContronller", {.page = "p1", .title = "p1"}},
        {"closeContronller on the first page",
         1,
         "ios://closeContronller",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 1}},
        {"goBackAndRefresh",
         2,
         "ios://goBackAndRefresh",
         {.page = "p2", .title = "p2", .barHidden = false, .screens = 1}},
        {"reloadWebView", 2, "ios://reloadWebView", {.page = "p2", .title = "p2"}},
        {"zhuru", 1, "ios://zhuru", {.page = "p1", .title = "p1"}},
        {"createRefrechButton", 1, "ios://createRefrechButton", {.page = "p1", .title = "p1"}},
        // Toasts, stored values and the pasteboard.
        {"updatePassword",
         1,
         "ios://updatePassword/ok",
         {.page = "p1", .title = "p1", .toast = "修改密码后ok"}},
        {"updateTel", 1, "ios://updateTel/ok", {.page = "p1", .title = "p1", .toast = "修改手机后ok"}},
        {"passwordSucceed",
         1,
         "ios://passwordSucceed/s3cret",
         {.page = "p1", .title = "个人信息", .stored = "password=s3cret"}},
        {"nickNameSucceed",
         1,
         "ios://nickNameSucceed/小明",
         {.page = "p1", .title = "个人信息", .stored = "nickName=小明"}},
        {"copyTelAndName",
         1,
         "ios://copyTelAndName/13900001111/张三",
         {.page = "p1", .title = "p1", .toast = "复制成功", .pasteboard = "13900001111 张三"}},
        {"saveTelAndName",
         1,
         "ios://saveTelAndName/张三/13900001111",
         {.page = "p1", .title = "p1", .toast = "保存通讯录到本地成功", .call = "contact 张三 13900001111"}},
        // Stored study numbers and the user's info.
        {"saveNewStudyNumber",
         1,
         "ios://saveNewStudyNumber/2019001/pw1",
         {.page = "p1",
          .title = "p1",
          .stored = "userNewStudyNumber=2019001 userNewStudyPassword=pw1",
          .call = "getUserInfo 7"}},
        {"saveNewStudyNumber that closes",
         1,
         "ios://saveNewStudyNumber/2019001/pw1/1",
         {.page = "p1",
          .title = "p1",
          .barHidden = false,
          .screens = 1,
          .stored = "userNewStudyNumber=2019001 userNewStudyPassword=pw1",
          .call = "getUserInfo 7"}},
        {"saveOldStudyNumber",
         1,
         "ios://saveOldStudyNumber/2015001/pw2",
         {.page = "p1",
          .title = "p1",
          .stored = "userOldStudyNumber=2015001 userOldStudyPassword=pw2",
          .call = "getUserInfo 7"}},
        {"closeNav",
         1,
         "ios://closeNav/2019001/pw1",
         {.page = "p1",
          .title = "p1",
          .stored = "userNewStudyNumber=2019001 userNewStudyPassword=pw1",
          .call = "getUserInfo 7"}},
        {"updateUserInfo", 1, "ios://updateUserInfo", {.page = "p1", .title = "p1", .call = "getUserInfo 7"}},
        {"updateNoSeeMessage of a notice not kept",
         1,
         "ios://updateNoSeeMessage/5",
         {.page = "p1", .title = "p1"}},
        {"getHeadImageURl", 1, "ios://getHeadImageURl", {.page = "p1", .title = "p1"}},
        // The device's picker, scanner and sheets, and the other subsystems' screens.
        {"selectPhotoImag", 1, "ios://selectPhotoImag", {.page = "p1", .title = "p1", .call = "pick album"}},
        {"selectCameraImag",
         1,
         "ios://selectCameraImag",
         {.page = "p1", .title = "p1", .call = "pick camera"}},
        {"signin", 1, "ios://signin", {.page = "p1", .title = "p1", .call = "scan"}},
        {"iosPayPassword", 1, "ios://iosPayPassword", {.page = "p1", .title = "p1", .call = "payPassword"}},
        {"CheekPicDetail",
         1,
         "ios://CheekPicDetail--a.example/1.jpg|a.example/2.jpg--1",
         {.page = "p1", .title = "p1", .call = "pictures http://a.example/1.jpg http://a.example/2.jpg @1"}},
        {"CheekPicDetail with the addresses' schemes",
         1,
         "ios://CheekPicDetail--https://a.example/1.jpg|http://a.example/2.jpg--0",
         {.page = "p1", .title = "p1", .call = "pictures https://a.example/1.jpg http://a.example/2.jpg @0"}},
        {"savaImg that cannot be fetched",
         1,
         "ios://savaImg--a.example/p.jpg",
         {.page = "p1", .title = "p1", .toast = "保存图片失败", .call = "download http://a.example/p.jpg"}},
        {"savaImg with the address's scheme",
         1,
         "ios://savaImg--https://a.example/p.jpg",
         {.page = "p1", .title = "p1", .toast = "保存图片失败", .call = "download https://a.example/p.jpg"}},
        {"showOtherUser of another user",
         1,
         "ios://showOtherUser--42",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 3, .made = "OtherHomeCon"}},
        {"gotoLoginPage",
         1,
         "ios://gotoLoginPage",
         {.page = "p1",
          .title = "p1",
          .barHidden = false,
          .screens = 3,
          .toast = "密码重置成功，请用新密码重新登录",
          .made = "LoginCon"}},
        {"iossend, a command only of the chat's pages, loads as an address that fails",
         1,
         "iossend://x-http//pic.example/a.png-张三",
         {.page = "p1", .title = "p1", .toast = "加载出错，请重试"}},
        {"openYuanShenPage",
         2,
         "ios://openYuanShenPage--{own}p3--5",
         {.page = "p2", .title = "p2", .tapped = "{own}p3"}},
        {"shareIOS",
         1,
         "ios://shareIOS-VGl0bGUtLURlc2MtLWh0dHA6Ly9hLmV4YW1wbGUvcz9pZD0zJm1vZHVsZT1hY3Q=",
         {.page = "p1", .title = "p1", .shared = "Title|http://a.example/s?id=3&module=act|"}},
        // Sharing the app, with its recommendation address kept: the version as the title, the address
        // in the text.
        {"shareApp",
         1,
         "ios://shareApp",
         {.page = "p1", .title = "p1", .shared = "1.4.1||http://a.example/app"}},
        {"userRetrunMessage",
         1,
         "ios://userRetrunMessage",
         {.page = "p1", .title = "p1", .stored = "isFirstReturn=1", .call = "chat 0  Quolmi校园 "}},
        {"selectImag",
         1,
         "ios://selectImag/head",
         {.page = "p1", .title = "p1", .sheet = "拍照|从相册中选择|取消"}},
        {"updateNoSeeMessage", 1, "ios://updateNoSeeMessage/5", {.page = "p1", .title = "p1"}},
        // A login, which puts the main screens in the window in place of the page's navigation.
        {"gotoMainPage",
         1,
         "ios://gotoMainPage/13900001111/pw3",
         {.page = "p1",
          .title = "p1",
          .barHidden = false,
          .call = "login 13900001111 pw3",
          .made = "MainTabViewController"}},
        // The double bars written escaped: the browser engine takes no address with a bare bar
        // in its host part.
        {"AliPayIOS",
         1,
         "ios://AliPayIOS--12.5%7C%7CO1%7C%7C2%7C%7Cx",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 3, .made = "PayMainCon"}},
        {"iosAlipyShare",
         1,
         "ios://iosAlipyShare--g1%7C%7Cc1%7C%7Cx",
         {.page = "p1", .title = "p1", .barHidden = false, .screens = 3, .made = "PublicOrderCon"}},
    };
    return table;
}

} // namespace bridgecases
