// Routes the app's pages and lists lean on: the pictures the pages upload (a notice's, an
// identity photo, the head picture), the captcha of the plain form and its picture, drawn anew for
// each captcha handed out, the collections of the lost-and-found board paged by the collection the
// list last drew, and the orders page, which lists the viewer's own orders.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "kit/graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace served_pages {
namespace {

using namespace standin::testing;
using standin::Family;

class ServedPagesTest : public kit::testing::StandInTest {
protected:
    std::string signedIn(const std::string& phone, const std::string& password) {
        const std::string token = client.token();
        EXPECT_EQ(client.login(phone, password, token)["error"], 0) << phone;
        return token;
    }
    json userRow(int id) const {
        for (const auto& text : standIn.rowsOf("users")) {
            const json row = json::parse(text);
            if (row.value("id", 0) == id) {
                return row;
            }
        }
        return json();
    }

    Client client{standIn};
};

const std::vector<Client::Part> kPicture = {{"filename", "JPEGDATA", "login_zhuche.jpg", "image/jpeg"}};

TEST_F(ServedPagesTest, APagesPictureIsStoredForTheUserOfTheSession) {
    const std::string student = signedIn("13800000001", "xuesheng123");
    std::vector<Client::Part> notice = {{"userId", "1"}, {"schoolId", "10"}};
    notice.insert(notice.end(), kPicture.begin(), kPicture.end());
    const Answer answer = client.multipart(Family::Rest, "/pellak/rest/notice/upload", notice, student);
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_EQ(answer.value["result"], 1) << answer.body;
    const std::string address = answer.value.value("fileAddress", "");
    const std::string image = standIn.origin(Family::Image);
    ASSERT_EQ(address.rfind(image, 0), 0u) << address;
    const Answer served = client.get(Family::Image, address.substr(image.size()));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "JPEGDATA");
    // Nobody's picture without a session.
    EXPECT_NE(client.multipart(Family::Rest, "/pellak/rest/notice/upload", notice).value["result"], 1);
}

TEST_F(ServedPagesTest, AHeadPictureBecomesTheHeadOfTheUserThePathNamesOnlyForThatUser) {
    const std::string student = signedIn("13800000001", "xuesheng123");
    const std::string officer = signedIn("13800000003", "ganbu123");
    const std::string before = userRow(1).value("header", "");

    // The officer cannot change the student's head picture, nor can a path without a number.
    for (const auto& [path, token] :
         std::vector<std::pair<std::string, std::string>>{{"/pellak/rest/user/1/updateHead", officer},
                                                          {"/pellak/rest/user/1/updateHead", ""},
                                                          {"/pellak/rest/user/x1/updateHead", student},
                                                          {"/pellak/rest/user//updateHead", student}}) {
        const Answer refused = client.multipart(Family::Rest, path, kPicture, token);
        EXPECT_NE(refused.value.value("result", 0), 1) << path << ": " << refused.body;
    }
    EXPECT_EQ(userRow(1).value("header", ""), before);

    const Answer answer = client.multipart(Family::Rest, "/pellak/rest/user/1/updateHead", kPicture, student);
    ASSERT_EQ(answer.value["result"], 1) << answer.body;
    const std::string address = answer.value.value("fileAddress", "");
    EXPECT_FALSE(address.empty());
    // The stored row names the image host by its placeholder.
    const std::string stored = userRow(1).value("header", "");
    EXPECT_NE(stored, before);
    EXPECT_EQ(stored.substr(stored.find("photos/")), address.substr(address.find("photos/")));
}

TEST_F(ServedPagesTest, ThePlainCaptchaHandsItsAddressStateAndEventInOneObject) {
    const Answer answer = client.get(Family::Records, "/pellak/rest/user/getValidCode?schoolId=10", {},
                                     signedIn("13800000001", "xuesheng123"));
    ASSERT_EQ(answer.value["result"], 1) << answer.body;
    const json& obj = answer.value["obj"];
    ASSERT_TRUE(obj.is_object()) << answer.body;
    EXPECT_EQ(obj.value("url", "").rfind(standIn.origin(Family::Image), 0), 0u) << answer.body;
    EXPECT_FALSE(obj.value("state", "").empty());
    EXPECT_TRUE(obj["eventNotification"].is_string());
}

// Each captcha handed out has a picture of its own, drawn over the seed's (whose code it reads) and
// the same each time it is asked for; the seed's picture asked without a captcha stays the seed's.
TEST_F(ServedPagesTest, EachCaptchaHandedOutIsDrawnAnew) {
    const std::string student = signedIn("13800000001", "xuesheng123");
    const std::string image = standIn.origin(Family::Image);
    auto captcha = [&] {
        const Answer answer =
            client.get(Family::Records, "/pellak/rest/user/getValidCode?schoolId=10", {}, student);
        return answer.value["obj"].value("url", "");
    };
    auto picture = [&](const std::string& path) {
        const Answer answer = client.get(Family::Image, path);
        EXPECT_EQ(answer.status, 200) << path;
        return kit::Image::decode(kit::Data(answer.body.begin(), answer.body.end()));
    };
    const std::string first = captcha();
    const std::string second = captcha();
    ASSERT_EQ(first.rfind(image, 0), 0u) << first;
    ASSERT_EQ(second.rfind(image, 0), 0u) << second;
    const auto seed = picture("/seed/captcha@2x.png");
    const auto one = picture(first.substr(image.size()));
    const auto other = picture(second.substr(image.size()));
    const auto again = picture(first.substr(image.size()));
    ASSERT_TRUE(seed && one && other && again);
    for (const auto& drawn : {one, other, again}) {
        EXPECT_EQ(drawn->pixelWidth(), seed->pixelWidth());
        EXPECT_EQ(drawn->pixelHeight(), seed->pixelHeight());
    }
    EXPECT_FALSE(one->pixels() == seed->pixels()) << "a captcha shows the seed's picture as it is";
    EXPECT_FALSE(one->pixels() == other->pixels()) << "two captchas show the same picture";
    EXPECT_TRUE(one->pixels() == again->pixels()) << "a captcha's picture changes when asked again";
}

// Collections made in another order than the notices: each page goes on from the "collectId" of
// the last row drawn, and every collected notice is drawn once.
TEST_F(ServedPagesTest, CollectedNoticesArePagedByTheCollection) {
    const std::string student = signedIn("13800000001", "xuesheng123");
    std::set<int> collected = {2, 9, 33}; // the seed's
    for (int notice : {30, 4, 27, 11, 38, 1, 20, 15, 6, 25}) {
        const Answer made = client.rest("rest/lostFound/addCollect",
                                        {{"userId", "1"}, {"lostFoundId", std::to_string(notice)}}, student);
        ASSERT_EQ(made.value["result"], 1) << made.body;
        collected.insert(notice);
    }
    ASSERT_EQ(collected.size(), 13u);
    std::vector<int> drawn;
    std::string cursor;
    for (int page = 0; page < 10; ++page) {
        Fields fields = {{"userId", "1"}, {"pageRowNo", "5"}};
        if (!cursor.empty()) {
            fields.emplace_back("minQueriedId", cursor);
        }
        const Answer answer = client.rest("rest/lostFound/queryCollect", fields, student);
        ASSERT_EQ(answer.value["result"], 1) << answer.body;
        const json& rows = answer.value["lostFundDTOList"];
        if (rows.empty()) {
            break;
        }
        for (const auto& row : rows) {
            drawn.push_back(row.value("id", 0));
            EXPECT_NE(row.value("collectId", 0), 0);
        }
        cursor = std::to_string(rows.back().value("collectId", 0));
    }
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()), collected);
    EXPECT_EQ(drawn.size(), collected.size());
    // The newest collection first.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 25);
}

TEST_F(ServedPagesTest, TheOrdersPageListsTheViewersOwnOrders) {
    // The app's query: its user and its session token.
    auto page = [&](const std::string& user, const std::string& token) {
        return client.get(Family::Page, "/orders.html", {{"userId", user}, {"verify", token}}).body;
    };
    // A command's "||" and its result page's colon, "?" and "=" are escaped, as a browser engine
    // takes an address only without them in its host; unescaped, the command is the app's.
    auto decoded = [](std::string text) {
        for (const auto& [escape, plain] :
             {std::pair<std::string, std::string>{"%7C", "|"}, {"%3A", ":"}, {"%3F", "?"}, {"%3D", "="}}) {
            for (auto at = text.find(escape); at != std::string::npos; at = text.find(escape, at)) {
                text.replace(at, escape.size(), plain);
            }
        }
        return text;
    };
    const std::string token = signedIn("13800000001", "xuesheng123");
    const std::string student = page("1", token);
    const auto command = student.find("ios://AliPayIOS--");
    ASSERT_NE(command, std::string::npos) << student;
    const std::string href = student.substr(command, student.find('"', command) - command);
    EXPECT_EQ(href.find('|'), std::string::npos) << href;
    // Its host, up to the first "/" after the scheme's, holds no colon.
    const std::string host = href.substr(6, href.find('/', 6) - 6);
    EXPECT_EQ(host.find(':'), std::string::npos) << href;
    // The result page is this page for the same viewer.
    EXPECT_EQ(decoded(href), "ios://AliPayIOS--29.90||1001||goods||" + standIn.origin(Family::Page) +
                                 "/orders.html?verify=" + token);
    EXPECT_NE(student.find("运动会纪念T恤"), std::string::npos);
    const std::string officer = decoded(page("3", signedIn("13800000003", "ganbu123")));
    EXPECT_NE(officer.find("||1003||"), std::string::npos) << officer;
    EXPECT_EQ(officer.find("||1001||"), std::string::npos) << officer;
    const std::string teacher = decoded(page("2", signedIn("13800000002", "jiaoshi123")));
    EXPECT_NE(teacher.find("||1004||"), std::string::npos) << teacher;
    EXPECT_EQ(teacher.find("||1001||"), std::string::npos) << teacher;
    // The student in no club has none, and a page without a session lists nothing.
    for (const std::string& none : {page("4", signedIn("13800000004", "xuesheng456")), page("1", "")}) {
        EXPECT_EQ(none.find("AliPayIOS"), std::string::npos) << none;
        EXPECT_NE(none.find("暂无订单"), std::string::npos) << none;
    }
}

} // namespace
} // namespace served_pages
