// Every link a page of the page host writes leads to someone or something the stand-in holds: the
// pages are walked from each of the host's files, each activity's page and each user's orders,
// following the pages they link to. A person a page opens (its organiser, a commenter) is a user
// whose profile answers; an activity, an order or a good it names is one the state holds; a page or
// a picture it links to answers. A list and the page it opens count one record: the views and
// comments a club's activity row shows are the ones its page shows.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/State.h"

#include "kit/foundation/TaggedJson.h"
#include "kit/foundation/Text.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace page_links {
namespace {

using namespace standin::testing;
using standin::Family;
namespace fs = std::filesystem;

constexpr const char* kViewerQuery = "userId=1&schoolId=10&from=IOS&version=1.4.1&verify=";

std::string htmlUnescaped(std::string text) {
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

class PageLinksTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    std::string loggedIn(const std::string& account, const std::string& password) {
        const std::string token = client.token();
        EXPECT_EQ(client.login(account, password, token).value("error", -1), 0) << account;
        return token;
    }

    std::set<std::int64_t> idsOf(const std::string& kind) const {
        std::set<std::int64_t> ids;
        for (const auto& text : standIn.rowsOf(kind)) {
            const json row = json::parse(text);
            if (row.contains("id") && row["id"].is_number_integer()) {
                ids.insert(row["id"].get<std::int64_t>());
            }
        }
        return ids;
    }

    // The pages to walk from: every file of the page host, each activity's page (the campus
    // activities', the organisations' and the clubs'), and every signed-in user's orders.
    std::vector<std::string> startingPages(const std::string& viewer) {
        std::vector<std::string> pages;
        const fs::path folder = standin::StandIn::defaultDataFolder() / "pages";
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() == ".html") {
                pages.push_back("/" + fs::relative(entry.path(), folder).generic_string() + "?" +
                                kViewerQuery + viewer);
            }
        }
        for (const char* kind : {"campusActivities", "activities", "clubActivities"}) {
            for (const auto id : idsOf(kind)) {
                pages.push_back("//activity/activedetail.html?" + std::string(kViewerQuery) + viewer +
                                "&activityId=" + std::to_string(id));
            }
        }
        for (const auto& text : standIn.rowsOf("users")) {
            const json user = json::parse(text);
            if (user.value("password", json()).is_string() && user.value("account", json()).is_string()) {
                pages.push_back("/orders.html?verify=" +
                                loggedIn(user.value("account", ""), user.value("password", "")));
            }
        }
        return pages;
    }

    // The family and path of an address on one of the stand-in's hosts; nullopt elsewhere.
    std::optional<std::pair<Family, std::string>> onStandIn(const std::string& address) const {
        const std::string whole = address.find("://") == std::string::npos ? "http://" + address : address;
        for (Family family : standin::allFamilies()) {
            const std::string origin = standIn.origin(family);
            if (whole.starts_with(origin + "/")) {
                return std::make_pair(family, whole.substr(origin.size()));
            }
        }
        return std::nullopt;
    }

    // What one page writes as links: its addresses and the commands its scripts send, with the
    // activities its cards open by script.
    static std::vector<std::string> linksOf(const std::string& html, const std::string& pageHost) {
        std::vector<std::string> links;
        static const std::regex attribute(R"re((?:href|src)="([^"]*)")re");
        static const std::regex sent(R"re(send\('([^']*)'\))re");
        static const std::regex card(R"re(openActivity\((\d+)\))re");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute);
             it != std::sregex_iterator(); ++it) {
            links.push_back(htmlUnescaped((*it)[1]));
        }
        for (auto it = std::sregex_iterator(html.begin(), html.end(), sent); it != std::sregex_iterator();
             ++it) {
            links.push_back((*it)[1]);
        }
        for (auto it = std::sregex_iterator(html.begin(), html.end(), card); it != std::sregex_iterator();
             ++it) {
            links.push_back(pageHost + "activity/activedetail.html?activityId=" + std::string((*it)[1]));
        }
        return links;
    }

    // An address relative to the page that names it, as a browser reads it: its path from the
    // host's root, without a leading slash.
    static std::string resolved(const std::string& page, const std::string& link) {
        const std::string base = page.substr(0, page.find('?'));
        const auto query = link.find('?');
        const std::string path = link.substr(0, query);
        const fs::path whole =
            path.starts_with("/") ? fs::path(path) : fs::path(base.substr(0, base.rfind('/') + 1)) / path;
        const std::string normal = ("/" / whole).lexically_normal().generic_string();
        return normal.substr(normal.find_first_not_of('/')) +
               (query == std::string::npos ? std::string() : link.substr(query));
    }

    void walk(const std::string& viewer) {
        const std::string pageHost = standIn.origin(Family::Page) + "/";
        std::deque<std::string> queue;
        for (auto& page : startingPages(viewer)) {
            queue.push_back(std::move(page));
        }
        std::set<std::string> seen(queue.begin(), queue.end());
        auto follow = [&](const std::string& address, const std::string& from) {
            const auto at = onStandIn(address);
            if (!at) {
                ADD_FAILURE() << from << " links to " << address << ", on none of the stand-in's hosts";
                return;
            }
            const std::string path = at->second.substr(0, at->second.find('?'));
            if (at->first == Family::Page && path.ends_with(".html")) {
                if (seen.insert(at->second).second) {
                    queue.push_back(at->second);
                }
                return;
            }
            const Answer answer = client.get(at->first, at->second);
            EXPECT_EQ(answer.status, 200) << from << " links to " << address;
        };
        while (!queue.empty()) {
            const std::string page = queue.front();
            queue.pop_front();
            const Answer answer = client.get(Family::Page, page);
            if (answer.status != 200) {
                ADD_FAILURE() << page << " answers " << answer.status << ": " << answer.body.substr(0, 300);
                continue;
            }
            static const std::regex token("verify=[^&]*");
            const std::string from = std::regex_replace(page, token, "verify=…");
            for (const auto& link : linksOf(answer.body, pageHost)) {
                if (link.empty() || link.starts_with("#") || link.find('{') != std::string::npos) {
                    continue; // the page's script fills it from a field or its query
                }
                if (link.starts_with("ios://")) {
                    checkCommand(link.substr(6), from, follow);
                } else if (link.find("://") != std::string::npos) {
                    follow(link, from);
                } else {
                    follow(pageHost + resolved(page, link), from);
                }
            }
            ++walked;
        }
    }

    template <class Follow>
    void checkCommand(const std::string& command, const std::string& from, Follow& follow) {
        const std::string decoded = kit::text::replacingPercentEscapes(command).value_or(command);
        const auto parts = split(decoded, "--");
        const std::string name = parts.front();
        if (name == "showOtherUser") {
            ASSERT_EQ(parts.size(), 2u) << from << ": " << command;
            const auto id = standin::idOf(parts[1]);
            ASSERT_TRUE(id && users.contains(*id))
                << from << " opens user " << parts[1] << ", whom the seed lacks";
            const Answer profile = client.get(Family::Rest, "/pellak/rest/user/queryOther",
                                              {{"myUserId", "1"}, {"otherUserId", parts[1]}}, viewerToken);
            ASSERT_EQ(profile.value.value("result", 0), 1) << from << ": " << profile.body;
            EXPECT_FALSE(profile.value["obj"]["schoolDTO"].value("name", "").empty())
                << from << ": " << parts[1];
            EXPECT_FALSE(profile.value["obj"]["organizationDTO"].value("name", "").empty())
                << from << ": " << parts[1];
            ++people;
        } else if (name == "CheekPicDetail" || name == "savaImg") {
            ASSERT_GE(parts.size(), 2u) << from << ": " << command;
            const auto pictures = split(parts[1], "|");
            if (name == "CheekPicDetail") {
                ASSERT_EQ(parts.size(), 3u) << from << ": " << command;
                EXPECT_LT(standin::idOf(parts[2]).value_or(-1), static_cast<std::int64_t>(pictures.size()))
                    << from << ": " << command;
            }
            for (const auto& picture : pictures) {
                follow(picture, from);
            }
        } else if (name == "openNewWebView" && parts.size() == 2) {
            // The command writes its address with "http//", which the app mends.
            follow(parts[1].starts_with("http//") ? "http://" + parts[1].substr(6) : parts[1], from);
        } else if (name == "openYuanShenPageWithTitle") {
            ASSERT_GE(parts.size(), 2u) << from << ": " << command;
            follow(parts[1], from);
        } else if (name == "AliPayIOS" || name == "iosAlipyShare") {
            // The money (or the good), the order (or "2"), its kind and the page to show after.
            ASSERT_EQ(parts.size(), 2u) << from << ": " << command;
            const auto pieces = split(parts[1], "||");
            ASSERT_GE(pieces.size(), 3u) << from << ": " << command;
            if (name == "AliPayIOS") {
                EXPECT_TRUE(orders.contains(standin::idOf(pieces[1]).value_or(-1)))
                    << from << ": " << command;
            } else {
                EXPECT_TRUE(goods.contains(standin::idOf(pieces[0]).value_or(-1))) << from << ": " << command;
            }
            follow(pieces.back(), from);
        } else if (name.starts_with("shareIOS/")) {
            const auto text = kit::tagged::base64Decode(name.substr(9));
            ASSERT_TRUE(text) << from << ": " << command;
            const auto shared = split(std::string(text->begin(), text->end()), "--");
            follow(shared.back(), from);
        }
    }

    std::set<std::int64_t> users;
    std::set<std::int64_t> orders;
    std::set<std::int64_t> goods;
    std::string viewerToken;
    int walked = 0;
    int people = 0;
};

TEST_F(PageLinksTest, EveryLinkAPageWritesLeadsToWhatTheSeedHolds) {
    users = idsOf("users");
    orders = idsOf("orders");
    goods = idsOf("market");
    ASSERT_FALSE(goods.empty());
    viewerToken = loggedIn("13800000001", "xuesheng123");
    walk(viewerToken);
    // Every activity's page and its organiser were among them.
    EXPECT_GT(walked, static_cast<int>(idsOf("campusActivities").size() + idsOf("clubActivities").size()));
    EXPECT_GT(people, static_cast<int>(idsOf("clubActivities").size()));
}

// The club's latest activities and the page a row opens count the same views and comments, and a
// view of the page is one more in both.
TEST_F(PageLinksTest, AClubActivitysRowAndItsPageCountOneRecord) {
    const std::string token = loggedIn("13800000001", "xuesheng123");
    auto row = [&] {
        const json list = client
                              .route("yardmesh/ClubOrganization/DynamicList",
                                     {{"schoolId", "10"}, {"userId", "1"}, {"page", "1"}}, token)
                              .value;
        for (const auto& activity : list.value("data", json::array())) {
            if (activity.value("activityId", "") == "805") {
                return activity;
            }
        }
        return json();
    };
    const json before = row();
    ASSERT_TRUE(before.is_object());
    EXPECT_EQ(before.value("browse", ""), "203");
    EXPECT_EQ(before.value("comments", 0), 9);

    const Answer page = client.get(Family::Page, "//activity/activedetail.html?" + std::string(kViewerQuery) +
                                                     token + "&activityId=805");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("204人浏览 · 9条评论"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("话剧社 · "), std::string::npos) << page.body;
    EXPECT_EQ(row().value("browse", ""), "204");
}

} // namespace
} // namespace page_links
