// Every page address the app can build, walked against the stand-in: the web page server's pages
// (typed pages of the page opener, the Discover page, the user centre's panels, every address and
// tap action of the seed) must answer, and the page package the stand-in serves must hold every
// local page the app opens. The pages' own links, scripts and style sheets are followed one step.

#include "Entity/ClickIOSVO.h"
#include "app/CanBeConfigureTool.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "support/StandIn.h"
#include "web/FileTool.h"
#include "web/GoWebTool.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace pellak;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSourceRoot = fs::path(PELLAK_TEST_DATA_DIR).parent_path().parent_path();

struct Answer {
    int status = 0;
    std::string body;
};

// A GET of an address on one of the stand-in's loopback servers.
Answer get(const std::string& url) {
    static const std::regex shape(R"(http://127\.0\.0\.1:(\d+)(/[^#]*)?)");
    std::smatch match;
    if (!std::regex_match(url, match, shape)) {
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
    return {reply->status, reply->body};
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
            if (link.empty() || link.find(':') != std::string::npos || link.front() == '/') {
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
    std::vector<std::string> segments;
    for (const auto& segment : kit::text::componentsSeparatedBy(base.substr(pathStart + 1), "/")) {
        segments.push_back(segment);
    }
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

class PageAddressesTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        auto& d = kit::UserDefaults::standard();
        d.setObject(kit::Value("1"), "userIdNumber");
        d.setObject(kit::Value("10"), "userSchoolId");
        d.setObject(kit::Value("1.4.1"), "appVersion");
        d.setObject(kit::Value("2"), "userType");
        // The package as the app installs it from the stand-in's download.
        auto archive = kit::FileManager::readData(standIn.pagePackagePath());
        ASSERT_TRUE(archive);
        ASSERT_TRUE(FileTool::unzip(*archive, FileTool::kPackageFolder));
        package = FileTool::getDocumentPathWith(FileTool::kPackageFolder);
    }

    // The server page answers, and so does each page, script and style sheet it names.
    void expectServed(const std::string& url, const std::string& from) {
        SCOPED_TRACE(from + ": " + url);
        const Answer answer = get(url);
        EXPECT_EQ(answer.status, 200);
        if (answer.status != 200 || kit::text::contains(url, ".zip")) {
            return;
        }
        for (const auto& link : relativeLinks(answer.body)) {
            SCOPED_TRACE("named by the page: " + link);
            EXPECT_EQ(get(resolved(url, link)).status, 200);
        }
    }

    // The local page of the code is a file of the package, and so is each file it names.
    void expectPackaged(long code, const std::string& from) {
        SCOPED_TRACE(from + ": page code " + std::to_string(code));
        const std::string address = FileTool::findHtmlFilePath(code);
        ASSERT_FALSE(FileTool::isNoPage(address));
        const std::string path = address.substr(
            7, address.find('?') == std::string::npos ? std::string::npos : address.find('?') - 7);
        expectFileLinks(path);
    }

    void expectFileLinks(const std::string& path) {
        auto html = kit::FileManager::readText(path);
        ASSERT_TRUE(html) << path;
        for (const auto& link : relativeLinks(*html)) {
            EXPECT_TRUE(fs::is_regular_file(fs::path(path).parent_path() / link))
                << path << " names " << link;
        }
    }

    std::string package;
};

TEST_F(PageAddressesTest, TypedPagesOfThePageOpener) {
    for (long type = -1; type <= 16; ++type) {
        const WebOpening opening = GoWebTool::typedPage(type, "1");
        if (opening.kind == WebOpening::Kind::Nothing) {
            continue;
        }
        ASSERT_EQ(opening.kind, WebOpening::Kind::ServerPage) << type;
        expectServed(opening.url, "typed page " + std::to_string(type));
    }
}

TEST_F(PageAddressesTest, DiscoverPageAndTheUserCentrePanels) {
    expectServed(MainTabViewController::discoverURL(), "Discover tab");
    // The user centre's wallet and order panels carry the addresses the stand-in gives them.
    const std::string page = kit::Settings::shared().text("WebServer");
    for (const char* panel : {"wallet.html", "orders.html"}) {
        expectServed(page + panel, "user centre");
    }
    expectServed(page + "html5.zip", "page package download");
}

// Every address and tap action of the seed, as the click router hands them to the page opener.
TEST_F(PageAddressesTest, EveryPageTheSeedNames) {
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
                if (*vo->type == "in") {
                    // An event code whose target is a page of the package.
                    for (const auto& row : clickEventRows()) {
                        if (data == row.code && row.action == ClickAction::LocalPage) {
                            const long code = GoWebTool::tranHtmlToWebUrl(std::string("html5/") + row.target);
                            // The address book opens natively; the score and timetable pages
                            // by the school's configuration (their variants are checked below).
                            if (code != 8 && code != 10 && code != 11) {
                                expectPackaged(code, from);
                            }
                        }
                    }
                } else if (*vo->type == "out" || *vo->type == "outtitle") {
                    const long kind = *vo->type == "outtitle" ? 7 : data.rfind("http://", 0) == 0 ? 0 : 2;
                    const WebOpening opening = GoWebTool::tapTarget(*vo, kind);
                    EXPECT_NE(opening.kind, WebOpening::Kind::Nothing) << from;
                    if (opening.kind == WebOpening::Kind::ServerPage) {
                        expectServed(opening.url, from);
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

// Every page code the app opens a local page with: the login screen's forgotten password (1), the
// own page (2), the side menu's pages (5), the notice detail (13), the score and binding pages (10,
// 14), and the codes of the click router's table.
TEST_F(PageAddressesTest, EveryLocalPageIsInThePackage) {
    for (long code : {1L, 2L, 4L, 5L, 6L, 7L, 8L, 12L, 13L, 14L}) {
        expectPackaged(code, "page code");
    }
    // The score and timetable pages come in two variants, chosen by the school's configuration.
    for (const char* name : {"score.html", "scoreImg.html", "course.html", "courseImg.html"}) {
        auto path = FileTool::findFileWithName(name, package);
        ASSERT_TRUE(path) << name;
        expectFileLinks(*path);
    }
    for (const auto& row : clickEventRows()) {
        if (row.action == ClickAction::LocalPage) {
            const long code = GoWebTool::tranHtmlToWebUrl(std::string("html5/") + row.target);
            EXPECT_NE(code, 13) << row.target; // a name the page codes do not know
            if (code != 10 && code != 11) {
                expectPackaged(code, std::string("event code ") + row.code);
            }
        }
    }
}

// What the package must never answer: a code without a page gives the address of no file, and a
// server page the stand-in does not have is a 404 the walk above would have caught.
TEST_F(PageAddressesTest, MissingPagesAreToldAsMissing) {
    for (long code : {0L, 3L, 9L, 15L, 99L}) {
        EXPECT_TRUE(FileTool::isNoPage(FileTool::findHtmlFilePath(code))) << code;
    }
    const std::string page = kit::Settings::shared().text("WebServer");
    for (const char* missing : {"nothing.html", "../seed/users.json", "%2e%2e/seed/users.json", "find/"}) {
        EXPECT_NE(get(page + missing).status, 200) << missing;
    }
}

} // namespace
