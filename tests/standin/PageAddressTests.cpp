// Every page address the app can compose, taken from the app's own builders (the page opener's
// typed pages and tap targets, the activity and club detail pages, the score pages, the Discover
// page, the click router's table) and from what the stand-in's seed and replies name, walked
// against the stand-in: each server page answers 200 with a page, each local page is a file of the
// page package the stand-in serves, and every bridge command a page holds is one the screen that
// shows it takes, written whole with the command's own separators. The pages' own links, scripts
// and style sheets are followed one step.

#include "Entity/ClickIOSVO.h"
#include "Entity/ModuleVO.h"
#include "activity/AdminActivityController.h"
#include "app/CanBeConfigureTool.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/TaggedJson.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "main/Assembly.h"
#include "net/Object+HttpWithSession.h"
#include "org/OrgCommon.h"
#include "src/app/AppFixture.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"
#include "support/StandIn.h"
#include "timetable/ScoreMainViewController.h"
#include "web/BridgeCommands.h"
#include "web/FileTool.h"
#include "web/GoWebTool.h"

#include "StandInClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace pellak;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSourceRoot = fs::path(PELLAK_TEST_DATA_DIR).parent_path().parent_path();

struct Page {
    int status = 0;
    std::string contentType;
    std::string body;
    std::string url; // after redirects
};

// A GET of an address on one of the stand-in's loopback servers, the path as given (a double
// slash kept), redirects followed on the same server.
Page get(const std::string& url) {
    static const std::regex shape(R"(http://127\.0\.0\.1:(\d+)(/[^#]*)?)");
    std::string address = url;
    for (int redirects = 0; redirects < 5; ++redirects) {
        std::smatch match;
        if (!std::regex_match(address, match, shape)) {
            return {};
        }
        httplib::Client client("127.0.0.1", std::stoi(match[1]));
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        const std::string path = match[2].matched ? match[2].str() : "/";
        auto reply = client.Get(path.c_str());
        if (!reply) {
            return {};
        }
        if (reply->status == 303 || reply->status == 302) {
            address = reply->get_header_value("Location");
            continue;
        }
        return {reply->status, reply->get_header_value("Content-Type"), reply->body, address};
    }
    return {};
}

// The relative pages, scripts and style sheets a page names: attributes and quoted ".html" texts
// of its scripts; commands, scripts run in place and outside addresses are not followed.
std::set<std::string> relativeLinks(const std::string& html) {
    static const std::regex attribute(R"((?:href|src)=["']([^"']+)["'])");
    static const std::regex quoted(R"(['"]([A-Za-z0-9_./-]+\.html))");
    std::set<std::string> links;
    for (const auto* pattern : {&attribute, &quoted}) {
        for (auto it = std::sregex_iterator(html.begin(), html.end(), *pattern); it != std::sregex_iterator();
             ++it) {
            std::string link = (*it)[1].str();
            link = link.substr(0, link.find_first_of("?#"));
            if (link.empty() || link.find(':') != std::string::npos || link.front() == '/' ||
                link.front() == '#') {
                continue;
            }
            links.insert(link);
        }
    }
    return links;
}

// The address a relative link of a page at the address leads to, with "." and ".." resolved as a
// browser resolves them.
std::string resolved(const std::string& pageURL, const std::string& link) {
    const std::string base = pageURL.substr(0, pageURL.find_first_of("?#"));
    const auto pathStart = base.find('/', std::string("http://").size());
    std::vector<std::string> segments = kit::text::componentsSeparatedBy(base.substr(pathStart + 1), "/");
    segments.pop_back(); // the page's own name
    for (const auto& segment : kit::text::componentsSeparatedBy(link, "/")) {
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string out = base.substr(0, pathStart);
    for (const auto& segment : segments) {
        out += "/" + segment;
    }
    return out;
}

std::string withoutReferences(std::string text) {
    for (const auto& [reference, character] :
         {std::pair{"&quot;", "\""}, std::pair{"&#39;", "'"}, std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"},
          std::pair{"&amp;", "&"}}) {
        text = kit::text::replaceAll(text, reference, character);
    }
    return text;
}

// A command a page holds, and what follows it in the page.
struct Written {
    std::string command;
    char quote = 0;
    std::string after;
};

// Every bridge command in the page's text (attributes with their character references read, and
// script texts): from its scheme to the quote that closes it.
std::vector<Written> commandsIn(const std::string& html) {
    static const std::regex written(R"((["'])((?:ios|iossend|iosouturl)://[^"']*)(["'])(.{0,3}))");
    std::vector<Written> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), written); it != std::sregex_iterator();
         ++it) {
        out.push_back({withoutReferences((*it)[2].str()), (*it)[3].str()[0], (*it)[4].str()});
    }
    return out;
}

// What a page's script fills in: each {name} becomes a sample value.
std::string withSamples(const std::string& command) {
    static const std::regex placeholder(R"(\{[A-Za-z0-9_]+\})");
    return std::regex_replace(command, placeholder, "1");
}

// Which screen shows a page: the table of commands it takes, its page code, and whether the
// screen hides the app's bar over the page, which then needs a back control of its own.
struct Screen {
    BridgeTable table = BridgeTable::ServerPages;
    long code = 0;
    bool needsBack = true;
};

// A server page's screen as the opening shows it.
Screen screenOf(const WebOpening& opening) {
    return {BridgeTable::ServerPages, opening.webUrl, !opening.isShowNav};
}

// The handlers that take the person back from a page.
bool isBack(const std::string& handler) {
    static const std::set<std::string> back = {"gobackButton",     "leftButtonClick2", "closeWebCon",
                                               "closeContronller", "leftButtonClick",  "gobackWithNumber",
                                               "goBackAndRefresh"};
    return back.contains(handler);
}

class PageAddressTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        // The app's services as the app installs them (the score pages follow its configuration).
        pellak::testing::resetShellState();
        delegate = assembleApp();
        // A signed-in student, with the session the stand-in gave her.
        standin::testing::Client client(standIn);
        token = client.token();
        ASSERT_FALSE(token.empty());
        ASSERT_EQ(client.login("13800000001", "xuesheng123", token).value("error", -1), 0);
        auto& d = kit::UserDefaults::standard();
        d.setObject(kit::Value("1"), "userIdNumber");
        d.setObject(kit::Value("10"), "userSchoolId");
        d.setObject(kit::Value("1.4.1"), "appVersion");
        d.setObject(kit::Value("2"), "userType");
        kit::Dictionary session;
        session.set("token", kit::Value(token));
        kit::SecureStore::standard().setObject(kit::Value(session), HttpWithSession::kCookieSession);
        // The package as the app installs it from the stand-in's download.
        auto archive = kit::FileManager::readData(standIn.pagePackagePath());
        ASSERT_TRUE(archive);
        ASSERT_TRUE(FileTool::unzip(*archive, FileTool::kPackageFolder));
        package = FileTool::getDocumentPathWith(FileTool::kPackageFolder);
    }
    void TearDown() override {
        ObjectStore::reset();
        pellak::testing::resetShellState();
        kit::testing::StandInTest::TearDown();
    }

    // Every command of the page is written whole (its script fills in values, never joins
    // parts) and is one the screen takes: a handler runs for it.
    void expectCommandsTaken(const std::string& html, const Screen& screen, const std::string& page) {
        // A page that fills in commands does it with the bridge's script.
        if (kit::text::contains(html, "send(")) {
            EXPECT_TRUE(kit::text::contains(html, "bridge.js"))
                << page << " sends without the bridge's script";
        }
        bool back = false;
        for (const auto& written : commandsIn(html)) {
            SCOPED_TRACE(page + " sends " + written.command);
            EXPECT_EQ(written.after.find('+'), std::string::npos) << "a command put together in the page";
            const std::string command = withSamples(written.command);
            const BridgeDecision decision = decideBridge(screen.table, command, screen.code, true);
            EXPECT_TRUE(decision.command);
            EXPECT_FALSE(decision.calls.empty()) << decision.refusal;
            for (const auto& call : decision.calls) {
                back = back || isBack(call.handler);
            }
            if (command.rfind("ios://shareIOS/", 0) == 0) {
                expectShareText(command.substr(15));
            }
        }
        EXPECT_TRUE(back || !screen.needsBack) << page << " has no way back under a hidden bar";
    }

    // A page's share: Base64 of title "--" description "--" link; the link names the module and
    // the item as pairs after "&", and carries no session.
    void expectShareText(const std::string& base64) {
        auto bytes = kit::tagged::base64Decode(base64);
        ASSERT_TRUE(bytes) << base64;
        const std::string text(bytes->begin(), bytes->end());
        const auto parts = kit::text::componentsSeparatedBy(text, "--");
        ASSERT_EQ(parts.size(), 3u) << text;
        EXPECT_FALSE(parts[0].empty()) << text;
        EXPECT_NE(parts[2].find("&module="), std::string::npos) << text;
        EXPECT_NE(parts[2].find("&id="), std::string::npos) << text;
        EXPECT_EQ(parts[2].find(token), std::string::npos) << "the share carries the session: " << text;
    }

    // The server page answers with a page that takes the bridge's script, and so do the pages,
    // scripts and style sheets it names (one step).
    Page expectServed(const std::string& url, const std::string& from, const Screen& screen = {}) {
        SCOPED_TRACE(from + ": " + url);
        const Page page = get(url);
        EXPECT_EQ(page.status, 200);
        if (page.status != 200) {
            return page;
        }
        EXPECT_TRUE(kit::text::contains(page.contentType, "text/html")) << page.contentType;
        expectCommandsTaken(page.body, screen, url);
        for (const auto& link : relativeLinks(page.body)) {
            SCOPED_TRACE("named by the page: " + link);
            const Page named = get(resolved(page.url, link));
            EXPECT_EQ(named.status, 200);
            if (kit::text::contains(link, ".html")) {
                expectCommandsTaken(named.body, screen, link);
            }
        }
        return page;
    }

    // The local page of the code is a file of the package, and so is each file it names; its
    // commands are those the local page screen takes.
    void expectPackaged(long code, const std::string& from) {
        SCOPED_TRACE(from + ": page code " + std::to_string(code));
        const std::string address = FileTool::findHtmlFilePath(code);
        ASSERT_FALSE(FileTool::isNoPage(address));
        const auto end = address.find('?');
        expectPackagedFile(address.substr(7, end == std::string::npos ? std::string::npos : end - 7), code);
    }

    void expectPackagedFile(const std::string& path, long code) {
        auto html = kit::FileManager::readText(path);
        ASSERT_TRUE(html) << path;
        // The servers' placeholders became their addresses when the package was made.
        EXPECT_FALSE(kit::text::contains(*html, "{page}")) << path;
        // The forgotten-password page shows under the app's bar (the login screen's way in).
        expectCommandsTaken(*html, {BridgeTable::LocalPages, code, code != 1}, path);
        for (const auto& link : relativeLinks(*html)) {
            EXPECT_TRUE(fs::is_regular_file(fs::path(path).parent_path() / link))
                << path << " names " << link;
        }
    }

    // The school configuration's records entry for the student, its score source of the type.
    static void configureScoreType(const std::string& type) {
        ConfigureServiceTool::createOrUpdateConfigureData(
            kit::Value(R"({"edu":[{"identity":"2","info":{"url":"u"},"score":{"type":")" + type + R"("}}]})"),
            ObjectStore::context());
    }

    std::shared_ptr<AppDelegate> delegate;
    std::string token;
    std::string package;
};

TEST_F(PageAddressTest, TypedPagesOfThePageOpener) {
    int pages = 0;
    for (long type = -1; type <= 16; ++type) {
        const WebOpening opening = GoWebTool::typedPage(type, "101");
        if (opening.kind == WebOpening::Kind::Nothing) {
            continue;
        }
        ASSERT_EQ(opening.kind, WebOpening::Kind::ServerPage) << type;
        expectServed(opening.url, "typed page " + std::to_string(type), screenOf(opening));
        ++pages;
    }
    EXPECT_EQ(pages, 12);
}

// Both activity lists and the club screens open one activity's page with a double slash after the
// host; the page carries the viewer's state and the commands of an activity's page.
TEST_F(PageAddressTest, TheActivityDetailPageAsTheListsAndClubsComposeIt) {
    // Activities the student has neither joined nor collected.
    for (const auto& [address, from] : {std::pair{activityPageAddress("114"), "activity lists"},
                                        std::pair{orgActivityPageAddress("115"), "club screens"}}) {
        ASSERT_NE(address.find("//activity/activedetail.html?"), std::string::npos) << address;
        const Page page = expectServed(address, from);
        std::set<std::string> handlers;
        for (const auto& written : commandsIn(page.body)) {
            for (const auto& call : decideBridge(BridgeTable::ServerPages, written.command, 0, true).calls) {
                handlers.insert(call.handler);
            }
        }
        for (const char* handler :
             {"closeWebCon", "cheekPicDetail", "saveImageToLoacl", "showOtherUser", "shareIOS"}) {
            EXPECT_TRUE(handlers.contains(handler)) << from << " lacks " << handler;
        }
        // The viewer is the signed-in student, who may sign up, collect and comment.
        for (const char* form :
             {"name=\"action\" value=\"join\"", "value=\"collect\"", "value=\"comment\""}) {
            EXPECT_NE(page.body.find(form), std::string::npos) << from << " lacks " << form;
        }
    }
}

TEST_F(PageAddressTest, TheDiscoverPageAndThePanelsTheUserCentreReplyNames) {
    // The Discover page is a tab's root: nothing to go back to.
    expectServed(MainTabViewController::discoverURL(), "Discover tab", {BridgeTable::ServerPages, 0, false});
    standin::testing::Client client(standIn);
    const auto reply =
        standin::testing::decrypted(client.route("user/info/Y29sbGVjdA", {{"userId", "1"}}, token));
    ASSERT_EQ(reply.value("error", -1), 0) << reply.dump();
    for (const char* panel : {"wallet", "order"}) {
        const std::string url = reply["data"][panel].value("url", "");
        ASSERT_FALSE(url.empty()) << panel;
        expectServed(url, std::string("user centre ") + panel);
    }
    const std::string page = kit::Settings::shared().text("WebServer");
    EXPECT_EQ(get(page + "html5.zip").status, 200);
}

// The records menu's score row: an "out" tap action on "score/score.html" or
// "score/scoreImg.html" by the school's score source, which the router opens as the local score page
// whose file the same source picks.
TEST_F(PageAddressTest, TheScorePagesOfTheRecordsMenu) {
    for (const auto& [type, path, file] : {std::tuple{"1", "score/scoreImg.html", "scoreImg.html"},
                                           std::tuple{"0", "score/score.html", "score.html"}}) {
        SCOPED_TRACE(path);
        configureScoreType(type);
        auto module = ReturnEduScoreModuleTool::returnEduScoreModuleVO();
        ASSERT_TRUE(module && module->clickIos);
        EXPECT_EQ(module->clickIos->data, std::optional<std::string>(path));
        // An "out" record not beginning with "http://" is a local page (kind 2).
        const WebOpening opening = GoWebTool::tapTarget(*module->clickIos, 2);
        ASSERT_EQ(opening.kind, WebOpening::Kind::LocalPage);
        EXPECT_NE(FileTool::findHtmlFilePath(opening.webUrl).find(file), std::string::npos);
        expectPackaged(opening.webUrl, path);
    }
}

// Every address and tap action of the seed, as the click router hands them to the page opener.
TEST_F(PageAddressTest, EveryPageTheSeedNames) {
    const std::string page = kit::Settings::shared().text("WebServer");
    const std::string rest = kit::Settings::shared().text("RestServer");
    int addresses = 0;
    int taps = 0;
    std::function<void(const json&, const std::string&)> walk = [&](const json& value,
                                                                    const std::string& file) {
        if (value.is_object()) {
            if (value.contains("type") && value.contains("data") && value["type"].is_string() &&
                value["data"].is_string()) {
                auto vo = std::make_shared<ClickIOSVO>();
                vo->type = value["type"].get<std::string>();
                std::string data = value["data"].get<std::string>();
                for (const auto& [placeholder, base] :
                     {std::pair{"{page}", page}, std::pair{"{rest}", rest}}) {
                    if (data.rfind(placeholder, 0) == 0) {
                        data = base + data.substr(std::string(placeholder).size());
                    }
                }
                vo->data = data;
                const std::string from = file + " tap " + *vo->type + " " + data;
                ++taps;
                if (*vo->type == "out" || *vo->type == "outtitle") {
                    const long kind = *vo->type == "outtitle" ? 7 : data.rfind("http://", 0) == 0 ? 0 : 2;
                    const WebOpening opening = GoWebTool::tapTarget(*vo, kind);
                    EXPECT_NE(opening.kind, WebOpening::Kind::Nothing) << from;
                    if (opening.kind == WebOpening::Kind::ServerPage) {
                        expectServed(opening.url, from, screenOf(opening));
                    } else if (opening.kind == WebOpening::Kind::LocalPage) {
                        expectPackaged(opening.webUrl, from);
                    }
                }
            }
            for (const auto& [key, item] : value.items()) {
                walk(item, file);
            }
        } else if (value.is_array()) {
            for (const auto& item : value) {
                walk(item, file);
            }
        } else if (value.is_string()) {
            const std::string text = value.get<std::string>();
            if (text.rfind("{page}", 0) == 0) {
                ++addresses;
                expectServed(page + text.substr(6), file);
            }
        }
    };
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "standin" / "seed")) {
        if (entry.path().extension() == ".json") {
            walk(json::parse(kit::FileManager::readText(entry.path()).value_or("null")),
                 entry.path().filename().string());
        }
    }
    EXPECT_GT(addresses, 3);
    EXPECT_GT(taps, 10);
}

// Tap actions of every kind of the click router's table ("in" taps of the seed and of pages name
// its codes): its local pages are in the package, its typed pages are served.
TEST_F(PageAddressTest, EveryPageOfTheClickRoutersTable) {
    for (const auto& row : clickEventRows()) {
        const std::string from = std::string("event code ") + row.code;
        if (row.action == ClickAction::LocalPage) {
            const long code = GoWebTool::tranHtmlToWebUrl(std::string("html5/") + row.target);
            EXPECT_NE(code, 13) << row.target; // a name the page codes do not know
            if (code == 10 || code == 11) {
                configureScoreType("1");
            }
            // The class address book opens natively; its page is in the package all the same.
            expectPackaged(code, from);
        } else if (row.action == ClickAction::WebPage) {
            const WebOpening opening = GoWebTool::typedPage(row.webType, "101");
            ASSERT_EQ(opening.kind, WebOpening::Kind::ServerPage) << from;
            expectServed(opening.url, from, screenOf(opening));
        }
    }
}

// Every page code the app opens a local page with: the login screen's forgotten password (1), the
// own page (2), the side menu's pages (5), the notice detail (13), the binding page (14), and the
// score and timetable pages in both their variants.
TEST_F(PageAddressTest, EveryLocalPageIsInThePackage) {
    for (long code : {1L, 2L, 4L, 5L, 6L, 7L, 8L, 12L, 13L, 14L}) {
        expectPackaged(code, "page code");
    }
    for (const char* type : {"0", "1"}) {
        configureScoreType(type);
        expectPackaged(10, std::string("score type ") + type);
        expectPackaged(11, std::string("score type ") + type);
    }
}

// What must never answer as a page: a code without a page gives the address of no file, and the
// page host serves nothing outside its folder.
TEST_F(PageAddressTest, MissingPagesAreToldAsMissing) {
    for (long code : {0L, 3L, 9L, 15L, 99L}) {
        EXPECT_TRUE(FileTool::isNoPage(FileTool::findHtmlFilePath(code))) << code;
    }
    const std::string page = kit::Settings::shared().text("WebServer");
    for (const char* missing :
         {"nothing.html", "../seed/users.json", "%2e%2e/seed/users.json", "find/", "//../seed/users.json"}) {
        EXPECT_NE(get(page + missing).status, 200) << missing;
    }
    EXPECT_EQ(get(page + "activity/activedetail.html?activityId=999").status, 404);
}

} // namespace
