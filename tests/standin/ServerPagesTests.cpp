// The pages the stand-in makes for each request. An activity's page: its forms sign the viewer up,
// collect and comment only for the user of the session token the query carries, answer with a
// redirect that names the outcome, and show what others wrote as text. The forgotten password:
// the code it "sends" is the one it takes, once and for ten minutes, and only a right code with a
// good password changes the password and reaches the page that sends the app to its login screen.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/Common.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using namespace standin::testing;
using standin::Family;

class ServerPagesTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    std::string loggedIn(const std::string& account, const std::string& password) {
        const std::string token = client.token();
        const json session = client.login(account, password, token);
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }

    // The activity's page for the viewer (the query the lists compose, with a double slash).
    static std::string page(const std::string& activity, const std::string& user, const std::string& token) {
        return "//activity/activedetail.html?userId=" + user + "&schoolId=10&verify=" + token +
               "&activityId=" + activity + "&from=IOS&version=1.4.1";
    }

    // Sends the page's form and answers the outcome its redirect names ("" when none).
    std::string submit(const std::string& address, const Fields& form) {
        const Answer answer = client.post(Family::Page, address, form);
        EXPECT_EQ(answer.status, 303) << answer.body;
        const std::string location = answer.header("Location");
        const auto done = location.find("&done=");
        return done == std::string::npos ? "" : location.substr(done + 6);
    }

    std::string shown(const std::string& address) {
        const Answer answer = client.get(Family::Page, address);
        EXPECT_EQ(answer.status, 200);
        return answer.body;
    }

    json participantList(const std::string& token, const Fields& by) {
        Fields fields = {{"schoolId", "10"}};
        fields.insert(fields.end(), by.begin(), by.end());
        return client.route("Bactivity/main/TGlzdA", fields, token).value;
    }

    static bool lists(const json& reply, const std::string& activity) {
        for (const auto& row : reply["data"]["data"]) {
            if (row.value("activityId", "") == activity) {
                return true;
            }
        }
        return false;
    }

    // The SMS code the stand-in "sent" for a password reset.
    std::string sentCode(const std::string& phone) {
        for (const auto& line : standInLog()) {
            if (line.starts_with("SMS to " + phone + " (RESET_PASSWORD): ")) {
                code = line.substr(line.rfind(' ') + 1);
            }
        }
        return code;
    }
    std::string code;
};

TEST_F(ServerPagesTest, AStudentSignsUpCollectsAndCommentsOnTheActivitysPage) {
    const std::string token = loggedIn("13800000001", "xuesheng123");
    const std::string address = page("114", "1", token);
    const std::string before = shown(address);
    EXPECT_NE(before.find("吉他弹唱夜"), std::string::npos);
    EXPECT_NE(before.find("value=\"join\""), std::string::npos);

    EXPECT_EQ(submit(address, {{"action", "join"}}), "joined");
    EXPECT_EQ(submit(address, {{"action", "join"}}), "already");
    EXPECT_EQ(submit(address, {{"action", "collect"}}), "collected");
    EXPECT_EQ(submit(address, {{"action", "comment"}, {"content", "  <b>一起去</b> & 带上吉他  "}}),
              "commented");

    // What the page then shows: the state, the outcome, the comment as text, the un-collect form.
    const std::string after = shown(address + "&done=commented");
    EXPECT_NE(after.find("报名审核中"), std::string::npos);
    EXPECT_NE(after.find("评论成功"), std::string::npos);
    EXPECT_NE(after.find("&lt;b&gt;一起去&lt;/b&gt; &amp; 带上吉他"), std::string::npos);
    EXPECT_EQ(after.find("<b>一起去"), std::string::npos);
    EXPECT_NE(after.find("value=\"uncollect\""), std::string::npos);

    // The lists the app reads agree: her own tab under review, her collection, the comment count.
    const json mine = participantList(token, {{"attendUserId", "1"}});
    ASSERT_TRUE(lists(mine, "114"));
    for (const auto& row : mine["data"]["data"]) {
        if (row.value("activityId", "") == "114") {
            EXPECT_EQ(row.value("auditedStatus", -9), 0);
            EXPECT_EQ(row["activityInfo"].value("commentCount", ""), "4");
        }
    }
    EXPECT_TRUE(lists(participantList(token, {{"collectUserId", "1"}}), "114"));
    EXPECT_EQ(submit(address, {{"action", "uncollect"}}), "uncollected");
    EXPECT_FALSE(lists(participantList(token, {{"collectUserId", "1"}}), "114"));
}

// Times are stamped in the device's zone, which the app shows them in: a comment made at 08:16 on a
// machine in another zone than the school's reads 08:16.
TEST_F(ServerPagesTest, ACommentIsStampedInTheDevicesZone) {
    for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
        SCOPED_TRACE(zone);
        kit::TimeZone::setDefault(*kit::TimeZone::named(zone));
        kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
        clock().set(formatter.dateFromString("2025-12-12 08:16")->timeIntervalSince1970());
        const std::string token = loggedIn("13800000001", "xuesheng123");
        const std::string address = page("112", "1", token);
        EXPECT_EQ(submit(address, {{"action", "comment"}, {"content", std::string("早上好") + zone}}),
                  "commented");
        const std::string html = shown(address + "&done=commented");
        const auto mine = html.find(std::string("早上好") + zone);
        ASSERT_NE(mine, std::string::npos);
        const auto stamp = html.rfind("<span class=\"time\">", mine);
        EXPECT_EQ(html.substr(stamp + 19, 16), "2025-12-12 08:16");
        // What the servers stamp by the machine's clock (posts, comments) is in that zone too.
        kit::DateFormatter machine("yyyy-MM-dd HH:mm");
        const auto before = machine.stringFromDate(kit::Date(static_cast<double>(std::time(nullptr))));
        const std::string stamped = standin::nowText().substr(0, 16);
        const auto after = machine.stringFromDate(kit::Date(static_cast<double>(std::time(nullptr))));
        EXPECT_TRUE(stamped == before || stamped == after) << stamped << " at " << before;
    }
}

TEST_F(ServerPagesTest, FormsAreRefusedWithTheirReasonAndChangeNothing) {
    const std::string student = loggedIn("13800000001", "xuesheng123");
    const std::string officer = loggedIn("13800000003", "ganbu123");
    const std::string unbound = client.token();
    struct Case {
        const char* name;
        std::string address;
        Fields form;
        const char* outcome;
    };
    const Case cases[] = {
        {"no token", page("114", "1", ""), {{"action", "join"}}, "login"},
        {"a token no login went with", page("114", "1", unbound), {{"action", "join"}}, "login"},
        {"another user's token",
         page("114", "1", officer),
         {{"action", "comment"}, {"content", "冒名"}},
         "login"},
        {"an ended activity", page("104", "1", student), {{"action", "join"}}, "ended"},
        {"the organiser's own", page("101", "3", officer), {{"action", "join"}}, "own"},
        {"an empty comment",
         page("114", "1", student),
         {{"action", "comment"}, {"content", " \n "}},
         "empty"},
        {"a long comment",
         page("114", "1", student),
         {{"action", "comment"}, {"content", std::string(201 * 3, 'a')}},
         "long"},
        {"an unknown action", page("114", "1", student), {{"action", "delete"}}, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(submit(c.address, c.form), c.outcome);
    }
    EXPECT_FALSE(lists(participantList(student, {{"attendUserId", "1"}}), "114"));
    EXPECT_EQ(shown(page("114", "1", student)).find("冒名"), std::string::npos);
    // A page of no activity is a page saying so.
    EXPECT_EQ(client.get(Family::Page, page("999", "1", student)).status, 404);
}

TEST_F(ServerPagesTest, TheOrganiserScansAndEveryViewCountsOnce) {
    const std::string officer = loggedIn("13800000003", "ganbu123");
    const std::string own = shown(page("101", "3", officer));
    EXPECT_NE(own.find("ios://signin"), std::string::npos);
    EXPECT_EQ(own.find("value=\"join\""), std::string::npos);
    // A view counts; the page shown after a form does not.
    const auto views = [&] {
        const std::string html = shown(page("103", "3", officer) + "&done=collected");
        const auto end = html.find("人浏览");
        return std::stoi(html.substr(html.rfind('>', end) + 1, end - html.rfind('>', end) - 1));
    };
    const int first = views();
    shown(page("103", "3", officer));
    EXPECT_EQ(views(), first + 1);
    // The page opener's one activity is the same page.
    const Answer info = client.get(Family::Page, "/activity/gotoInfo.html?activityId=103&userId=3");
    EXPECT_EQ(info.status, 303);
    EXPECT_NE(info.header("Location").find("activedetail.html?activityId=103"), std::string::npos);
}

TEST_F(ServerPagesTest, AnOrganisationsAndAClubsActivityHavePagesWithoutForms) {
    const std::string student = loggedIn("13800000001", "xuesheng123");
    struct Case {
        const char* id;
        const char* title;
        const char* sponsor;
    };
    const Case cases[] = {
        {"1", "秋季田径运动会", "青年志愿者协会"},
        {"805", "原创话剧《归途》公演", "话剧社"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string html = shown(page(c.id, "1", student));
        EXPECT_NE(html.find(c.title), std::string::npos);
        EXPECT_NE(html.find(c.sponsor), std::string::npos);
        EXPECT_EQ(html.find("<form"), std::string::npos);
        // Their sign-up lives elsewhere: a form sent anyway changes nothing here.
        EXPECT_EQ(submit(page(c.id, "1", student), {{"action", "join"}}), "unknown");
    }
}

TEST_F(ServerPagesTest, AForgottenPasswordIsResetWithTheCodeSentToThePhone) {
    const std::string phone = "13800000001";
    const Answer sent = client.post(Family::Page, "/password/code", {{"tel", phone}});
    EXPECT_EQ(sent.status, 303);
    EXPECT_NE(sent.header("Location").find("reset.html?tel=" + phone + "&done=sent"), std::string::npos);
    ASSERT_EQ(sentCode(phone).size(), 6u);
    const std::string wrong = code == "111111" ? "222222" : "111111";
    auto reset = [&](const std::string& typed, const std::string& password, const std::string& confirm) {
        const Answer answer =
            client.post(Family::Page, "/password/reset",
                        {{"tel", phone}, {"code", typed}, {"password", password}, {"confirm", confirm}});
        EXPECT_EQ(answer.status, 303);
        return answer.header("Location");
    };
    // Refusals go back to the form with the reason, and the page says it.
    EXPECT_NE(reset(wrong, "newpass88", "newpass88").find("done=code"), std::string::npos);
    EXPECT_NE(reset(code, "short", "short").find("done=length"), std::string::npos);
    EXPECT_NE(reset(code, "newpass88", "newpass99").find("done=differ"), std::string::npos);
    EXPECT_NE(shown("/password/reset.html?tel=" + phone + "&done=code").find("验证码错误"),
              std::string::npos);
    // Nothing so far tells the app to go to its login screen.
    EXPECT_EQ(shown("/password/reset.html?tel=" + phone + "&done=sent").find("gotoLoginPage"),
              std::string::npos);
    EXPECT_EQ(client.login(phone, "xuesheng123", client.token()).value("error", -1), 0);

    EXPECT_NE(reset(code, "newpass88", "newpass88").find("password/done.html"), std::string::npos);
    EXPECT_NE(shown("/password/done.html").find("ios://gotoLoginPage"), std::string::npos);
    EXPECT_EQ(client.login(phone, "newpass88", client.token()).value("error", -1), 0);
    EXPECT_NE(client.login(phone, "xuesheng123", client.token()).value("error", 0), 0);
    // A code resets once: used, it has expired.
    EXPECT_NE(reset(code, "again123", "again123").find("done=expired"), std::string::npos);
}

TEST_F(ServerPagesTest, ACodeOlderThanTenMinutesOrForAnotherPhoneIsRefused) {
    EXPECT_NE(client.post(Family::Page, "/password/code", {{"tel", "13911112222"}})
                  .header("Location")
                  .find("done=unknown"),
              std::string::npos);
    EXPECT_NE(client.post(Family::Page, "/password/code", {{"tel", "1380000"}})
                  .header("Location")
                  .find("done=phone"),
              std::string::npos);
    client.post(Family::Page, "/password/code", {{"tel", "13800000002"}});
    const std::string teachers = sentCode("13800000002");
    auto reset = [&](const std::string& phone) {
        return client
            .post(Family::Page, "/password/reset",
                  {{"tel", phone}, {"code", teachers}, {"password", "newpass88"}, {"confirm", "newpass88"}})
            .header("Location");
    };
    EXPECT_NE(reset("13800000001").find("done=code"), std::string::npos);
    kit::testing::advance(11 * 60);
    EXPECT_NE(reset("13800000002").find("done=expired"), std::string::npos);
    EXPECT_EQ(client.login("13800000002", "jiaoshi123", client.token()).value("error", -1), 0);
    // A reset is a form sent: a link to it changes nothing.
    EXPECT_EQ(client.get(Family::Page, "/password/reset?tel=13800000002&code=" + teachers).status, 303);
}

} // namespace
