// Every page of the page host that is opened for a record shows that record: each activity's page
// (campus, organisation and club activities alike, and the page opener's road to it), each school
// notice the app opens by its message, each notice and activity a list page links to. And what the
// seed shows beside a record is that record's: the pictures of goods and lost-and-found notices
// are pictures of the thing named, and a person's college is a college.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/Pages.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace record_pages {
namespace {

using namespace standin::testing;
using standin::Family;

json row(const std::string& text) {
    return json::parse(text);
}

std::vector<json> rows(const standin::StandIn& standIn, const std::string& kind) {
    std::vector<json> out;
    for (const auto& text : standIn.rowsOf(kind)) {
        out.push_back(row(text));
    }
    return out;
}

std::string idText(const json& record) {
    return record["id"].is_string() ? record["id"].get<std::string>()
                                    : std::to_string(record["id"].get<std::int64_t>());
}

// The text of the first element of the tag after `from` in the page ("" when none).
std::string firstOf(const std::string& html, const std::string& tag, const std::string& from = "") {
    const auto start = html.find(from);
    if (start == std::string::npos) {
        return "";
    }
    const auto open = html.find("<" + tag + ">", start);
    const auto close = html.find("</" + tag + ">", open);
    if (open == std::string::npos || close == std::string::npos) {
        return "";
    }
    return html.substr(open + tag.size() + 2, close - open - tag.size() - 2);
}

class RecordPagesTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    std::string signedIn() {
        const std::string token = client.token();
        EXPECT_EQ(client.login("13800000001", "xuesheng123", token).value("error", -1), 0);
        return token;
    }

    std::string page(const std::string& path) {
        const Answer answer = client.get(Family::Page, path);
        EXPECT_EQ(answer.status, 200) << path;
        return answer.body;
    }
};

TEST_F(RecordPagesTest, EachActivitysPageShowsThatActivity) {
    const std::string token = signedIn();
    struct Kind {
        const char* kind;
        const char* title;
    };
    const Kind kinds[] = {{"campusActivities", "title"}, {"activities", "name"}, {"clubActivities", "title"}};
    for (const Kind& kind : kinds) {
        const auto records = rows(standIn, kind.kind);
        ASSERT_FALSE(records.empty()) << kind.kind;
        for (const json& record : records) {
            const std::string id = idText(record);
            SCOPED_TRACE(std::string(kind.kind) + " " + id);
            const std::string query = "userId=1&schoolId=10&verify=" + token + "&activityId=" + id;
            const std::string html = page("//activity/activedetail.html?" + query + "&done=viewed");
            EXPECT_EQ(firstOf(html, "h2", "class=\"card\""),
                      standin::htmlEscaped(record.value(kind.title, "")));
            // The page opener's road leads to the same activity's page.
            const Answer opener = client.get(Family::Page, "/activity/gotoInfo.html?" + query);
            EXPECT_EQ(opener.status, 303);
            EXPECT_NE(opener.header("Location").find("activedetail.html?"), std::string::npos);
            EXPECT_NE(opener.header("Location").find("activityId=" + id + "&"), std::string::npos)
                << opener.header("Location");
        }
    }
}

// The list pages name each activity by the title its page shows, and carry the viewer's query (as
// the page was opened with) into its link, so the activity's page acts for the same viewer.
TEST_F(RecordPagesTest, TheActivityListsLinkEachActivityByItsTitleForTheSameViewer) {
    const std::string token = signedIn();
    std::map<std::string, std::string> titles;
    for (const json& record : rows(standIn, "campusActivities")) {
        titles[idText(record)] = record.value("title", "");
    }
    const std::string viewer = "userId=1&schoolId=10&from=IOS&version=1.4.1&verify=" + token;
    const std::string list = page("/find/activity.html?" + viewer);
    const std::regex card(R"re(href="([^"]*activedetail\.html\?activityId=(\d+)[^"]*)"><h2>([^<]*)</h2>)re");
    int cards = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), card); it != std::sregex_iterator(); ++it) {
        ++cards;
        const std::string id = (*it)[2];
        SCOPED_TRACE(id);
        ASSERT_TRUE(titles.contains(id));
        EXPECT_EQ((*it)[3], titles[id]);
        const std::string link = std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&");
        EXPECT_NE(link.find("verify=" + token), std::string::npos) << link;
        EXPECT_NE(link.find("userId=1"), std::string::npos) << link;
        // The page it opens is the viewer's: its forms are there, not the guest's line.
        const std::string shown = page(link.substr(link.find("/activity/")));
        EXPECT_NE(shown.find("value=\"comment\""), std::string::npos) << shown;
        EXPECT_EQ(shown.find("登录后可以报名"), std::string::npos);
    }
    EXPECT_EQ(cards, 3);
    // The discover page hands the same viewer on to the list.
    const std::string home = page("/find/findhome.html?" + viewer + "&activityId=9");
    const std::regex listLink(R"re(href="activity\.html\?([^"]*)")re");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(home, found, listLink)) << home;
    const std::string handed = "&" + std::regex_replace(found[1].str(), std::regex("&amp;"), "&") + "&";
    for (const auto& pair : kit::text::componentsSeparatedBy(viewer, "&")) {
        EXPECT_NE(handed.find("&" + pair + "&"), std::string::npos) << pair << " in " << handed;
    }
    EXPECT_EQ(handed.find("activityId"), std::string::npos) << handed;
    // A guest's list leads to a guest's page, and nothing else of the query is carried.
    const std::string guests = page("/find/activity.html?appbar=7&activityId=9");
    EXPECT_NE(guests.find("activityId=113&amp;appbar=1&amp;\""), std::string::npos) << guests;
    // What the query holds stays inside the link's address, whatever it is.
    const std::string hostile =
        page("/find/activity.html?userId=%22%3E%3Cb%3Ex%26activityId%3D1&verify=%00%27");
    EXPECT_EQ(hostile.find("<b>"), std::string::npos) << hostile;
    EXPECT_EQ(hostile.find('\0'), std::string::npos);
    EXPECT_NE(hostile.find("userId=%22%3E%3Cb%3Ex%26activityId%3D1&amp;verify=%00%27\""), std::string::npos)
        << hostile;
}

// The notice page is the package's: it looks each notice up in its own table, by the key the
// notices page links it with and by the message id of each school notice the servers send.
TEST_F(RecordPagesTest, TheNoticePageShowsEachSchoolNoticeItIsOpenedFor) {
    const std::string html = page("/noticeDetail.html");
    const std::string open = "<script type=\"application/json\" id=\"notices\">";
    const auto start = html.find(open);
    ASSERT_NE(start, std::string::npos);
    const auto end = html.find("</script>", start);
    const json table = json::parse(html.substr(start + open.size(), end - start - open.size()));
    int notices = 0;
    for (const json& message : rows(standIn, "messages")) {
        if (message.value("headType", 0) != 2) {
            continue;
        }
        ++notices;
        SCOPED_TRACE(idText(message));
        const std::string key = table["messages"].value(idText(message), "");
        ASSERT_TRUE(table["notices"].contains(key)) << key;
        EXPECT_EQ(table["notices"][key].value("title", ""), message.value("title", ""));
        EXPECT_EQ(table["notices"][key].value("content", ""), message.value("content", ""));
    }
    EXPECT_GE(notices, 2);
    // The notices page's links each open the notice they name.
    const std::string list = page("/notice.html");
    const std::regex link(R"re(href="noticeDetail\.html\?notice=([a-z]+)"><h2>([^<]*)</h2>)re");
    int links = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), link); it != std::sregex_iterator(); ++it) {
        ++links;
        ASSERT_TRUE(table["notices"].contains((*it)[1].str())) << (*it)[1];
        EXPECT_EQ(table["notices"][(*it)[1].str()].value("title", ""), (*it)[2].str());
    }
    EXPECT_EQ(links, 3);
}

// The words drawn on each seed picture (its table's last "text" command), by its name.
std::map<std::string, std::string> pictureWords() {
    const auto table =
        kit::FileManager::readText(standin::StandIn::defaultDataFolder() / "seed" / "pictures.tsv")
            .value_or("");
    std::map<std::string, std::string> words;
    for (const auto& line : kit::text::componentsSeparatedBy(table, "\n")) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto name = line.substr(0, line.find('\t'));
        const auto text = line.rfind(" b ");
        if (text != std::string::npos) {
            words[name] = line.substr(text + 3);
        }
    }
    return words;
}

TEST_F(RecordPagesTest, TheSeedsPicturesOfGoodsAndLostThingsShowTheThingNamed) {
    const auto words = pictureWords();
    const std::regex picture(R"(seed/([a-z_]+)@2x\.png)");
    for (const char* kind : {"market", "lostFound"}) {
        for (const json& record : rows(standIn, kind)) {
            const std::string name = record.value("name", "");
            SCOPED_TRACE(std::string(kind) + " " + idText(record) + " " + name);
            const std::string shown = record.dump();
            for (auto it = std::sregex_iterator(shown.begin(), shown.end(), picture);
                 it != std::sregex_iterator(); ++it) {
                ASSERT_TRUE(words.contains((*it)[1].str())) << (*it)[1];
                EXPECT_NE(name.find(words.at((*it)[1].str())), std::string::npos)
                    << (*it)[1] << " shows " << words.at((*it)[1].str());
            }
        }
    }
}

TEST_F(RecordPagesTest, APersonsCollegeIsACollegeNotAClub) {
    std::set<std::string> clubs;
    for (const char* kind : {"clubs", "organisations"}) {
        for (const json& record : rows(standIn, kind)) {
            clubs.insert(record.value("name", ""));
        }
    }
    ASSERT_TRUE(clubs.contains("青年志愿者协会"));
    for (const json& user : rows(standIn, "users")) {
        EXPECT_FALSE(clubs.contains(user.value("organizationName", ""))) << user.dump();
    }
}

} // namespace
} // namespace record_pages
