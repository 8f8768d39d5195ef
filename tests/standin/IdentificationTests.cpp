// The token handshake, login and registration of the route API server, and the encrypted reply
// road, against the stand-in started in-process.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "kit/foundation/FileManager.h"
#include "standin/src/Crypto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace standin::testing;
using standin::Family;
namespace crypto = standin::crypto;

class IdentificationTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};
};

TEST_F(IdentificationTest, HandshakeGivesTheAddressThenATokenForItsDigestOnly) {
    // Without "un" the server answers with the address it sees the client under; the second step
    // needs that address for its digest.
    const Answer first = client.get(Family::Route, "/index.php?r=user/identification/getcookie");
    ASSERT_EQ(first.value.value("error", -1), 0);
    const std::string ip = first.value["data"].value("ip", "");
    EXPECT_EQ(ip, "127.0.0.1");

    struct Case {
        const char* name;
        std::string un;
        bool accepted;
    };
    // The accepted value is the digest of the digest's hex text. The length 7 is passed for the
    // NUL case because a string built from the bare literal would stop after "abc".
    const Case cases[] = {
        {"digest of the digest", crypto::md5Hex(crypto::md5Hex(ip)), true},
        {"single digest", crypto::md5Hex(ip), false},
        {"the address itself", ip, false},
        {"empty", "", false},
        {"NUL inside", std::string("abc\0def", 7), false},
        {"huge", std::string(100000, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer second =
            client.get(Family::Route, "/index.php?r=user/identification/getcookie", {{"un", c.un}});
        if (c.accepted) {
            ASSERT_TRUE(second.value.is_object());
            EXPECT_EQ(second.value["error"], 0);
            ASSERT_TRUE(second.value["data"].is_object());
            // Exactly one member is expected. It is read through begin(), so its key plays no part
            // in this check.
            ASSERT_EQ(second.value["data"].size(), 1u);
            EXPECT_EQ(second.value["data"].begin().value().get<std::string>().size(), 32u);
        } else {
            // Refused in the envelope, or before it for an address too long to read.
            const bool refused =
                second.status >= 400 || (second.value.is_object() && second.value.value("error", 0) != 0 &&
                                         !second.value.value("message", "").empty());
            EXPECT_TRUE(refused) << second.status << " " << second.body;
        }
    }
}

TEST_F(IdentificationTest, TokenRoutesAnswer401UntilATokenIsIssued) {
    const Fields login = {{"account", "13800000001"}, {"password", crypto::md5Hex("xuesheng123")}};
    // A missing token, a made-up one and an overlong one must get the same answer.
    for (const std::string& token : {std::string(), std::string("never-issued"), std::string(5000, 'x')}) {
        const Answer answer = client.route("user/identification/login", login, token);
        // The refusal sits in the envelope's "error" field while HTTP itself reports 200, so a
        // client that looks at the status alone would miss it.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.value.value("error", 0), 401);
        EXPECT_EQ(answer.value.value("message", ""), "登录凭证无效，请重新获取");
        // Without the "sk" header the reply is plain JSON, which is why this loop reads it without
        // decrypted().
        EXPECT_TRUE(answer.header("sk").empty());
    }
    const std::string token = client.token();
    ASSERT_FALSE(token.empty());
    // The same fields with an issued token are accepted, so the token alone made the difference.
    const json reply = decrypted(client.route("user/identification/login", login, token));
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["error"], 0);
}

TEST_F(IdentificationTest, LoginRefusesWhatARealServerWould) {
    const std::string token = client.token();
    struct Case {
        const char* name;
        Fields fields;
        int error;
        const char* message;
    };
    // The route takes the password as an MD5 hex digest, not as typed.
    const std::string digest = crypto::md5Hex("xuesheng123");
    // The error code says how far the login got: 1 for a missing or empty field, 2 for an unknown
    // account, 3 for a password that does not match. The "upper-case digest" case changes just the
    // first character to a capital F and keeps the rest.
    const Case cases[] = {
        {"no account", {{"password", digest}}, 1, "缺少参数：account"},
        {"no password", {{"account", "13800000001"}}, 1, "缺少参数：password"},
        {"empty password", {{"account", "13800000001"}, {"password", ""}}, 1, "缺少参数：password"},
        {"unknown user", {{"account", "13900000000"}, {"password", digest}}, 2, "用户不存在"},
        {"password as typed", {{"account", "13800000001"}, {"password", "xuesheng123"}}, 3, "密码错误"},
        {"upper-case digest",
         {{"account", "13800000001"}, {"password", "F" + digest.substr(1)}},
         3,
         "密码错误"},
        {"another user's password",
         {{"account", "13800000001"}, {"password", crypto::md5Hex("jiaoshi123")}},
         3,
         "密码错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One token serves all the cases, so a refused login does not use it up.
        const json reply = decrypted(client.route("user/identification/login", c.fields, token));
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply.value("error", 0), c.error);
        EXPECT_EQ(reply.value("message", ""), c.message);
        // A refusal carries no session data at all.
        EXPECT_FALSE(reply.contains("data"));
    }
}

TEST_F(IdentificationTest, EachSeedUserLogsInWithTheSessionTheAppKeeps) {
    const std::string token = client.token();
    struct Case {
        const char* account;
        const char* password;
        int userId;
        const char* identity;
        bool admin;
    };
    // Student and officer share identity "2" and the teacher has "1"; what sets the officer apart
    // is the "admin" member.
    const Case cases[] = {
        {"13800000001", "xuesheng123", 1, "2", false},
        {"13800000002", "jiaoshi123", 2, "1", false},
        {"13800000003", "ganbu123", 3, "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        const json reply = client.login(c.account, c.password, token);
        ASSERT_TRUE(reply.is_object());
        ASSERT_EQ(reply["error"], 0);
        const json& data = reply["data"];
        // userId is a JSON number while identity and schoolId are strings. JSON comparison keeps
        // the types apart, so a change from 1 to "1" would fail here.
        EXPECT_EQ(data["userId"], c.userId);
        EXPECT_EQ(data["account"], c.account);
        EXPECT_EQ(data["identity"], c.identity);
        EXPECT_EQ(data["schoolId"], "10");
        // The presence of the key is what counts: for the other two users it must be absent, not
        // false.
        EXPECT_EQ(data.contains("admin"), c.admin);
        EXPECT_FALSE(data["schoolOpen"].get<std::string>().empty());
        ASSERT_TRUE(data["mainConfig"].is_object());
        EXPECT_FALSE(data["mainConfig"]["modules"].empty());
        // Addresses in the configuration name this run's servers.
        EXPECT_EQ(data["mainConfig"]["edu"][0]["course"]["codeUrl"],
                  standIn.settings().at("RecordsServer") + "edu/code");
        // rfind with position 0 can match only at the start, so this asks whether the address
        // begins with the image server's.
        EXPECT_EQ(data["header"].get<std::string>().rfind(standIn.settings().at("ImageServer"), 0), 0u);
    }
}

// A profile names the viewer's blacklist row of its user, 0 when there is none: the profile page
// offers a message only on 0, so a missing value would hide it for everyone.
TEST_F(IdentificationTest, AProfileNamesTheViewersBlacklistRowOrZero) {
    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    // A missing field comes back as null, which is not equal to json(0), so leaving the field out
    // cannot pass as "not blocked".
    const auto blackUserId = [&] {
        const Answer other = client.get(Family::Rest, "/pellak/rest/user/queryOther",
                                        {{"myUserId", "1"}, {"otherUserId", "4"}}, token);
        EXPECT_EQ(other.value["result"], 1) << other.body;
        return other.value["obj"].value("blackUserId", json());
    };
    EXPECT_EQ(blackUserId(), json(0));
    const Answer added = client.rest("rest/blackUser/add", {{"userId", "1"}, {"blackUserId", "4"}}, token);
    ASSERT_EQ(added.value["result"], 1) << added.body;
    // The profile gives the id of the new blacklist row, not the blocked user's id 4.
    EXPECT_EQ(blackUserId(), added.value["id"]);
    // The row is deleted by its own id, the value the profile has just given; dump() turns it into
    // text for the form.
    const Answer removed =
        client.rest("rest/blackUser/delete", {{"userId", "1"}, {"id", added.value["id"].dump()}}, token);
    ASSERT_EQ(removed.value["result"], 1) << removed.body;
    EXPECT_EQ(blackUserId(), json(0));
}

TEST_F(IdentificationTest, RegistrationNeedsTheSmsCodeSentToThatNumber) {
    const std::string token = client.token();
    const std::string phone = "13700000009";
    // Just the code and the nickname vary, so a different answer can be traced to one of them. The
    // password goes as a digest, as in the login.
    auto regist = [&](const std::string& code, const std::string& nickname = "新同学") {
        return decrypted(client.route("user/identification/regist",
                                      {{"schoolId", "10"},
                                       {"account", phone},
                                       {"password", crypto::md5Hex("mima2026")},
                                       {"code", code},
                                       {"version", "1.4.1"},
                                       {"sex", "2"},
                                       {"nickname", nickname}},
                                      token));
    };
    // No code has been sent to this number yet, so a guess is refused.
    EXPECT_EQ(regist("123456").value("message", ""), "验证码错误或已过期");
    EXPECT_EQ(
        client.rest("rest/user/sendSmsShortCode", {{"tel", phone}, {"smsType", "REGIST"}, {"schoolId", "10"}})
            .value["result"],
        1);
    const auto code = standIn.smsCode(phone);
    ASSERT_TRUE(code.has_value());
    // The code is logged as "sent", never the password.
    bool logged = false;
    // One pass, two rules: the code must occur in at least one line, and the password's digest in
    // none. The refused attempt above has already sent that digest, so there was something that
    // could have been logged.
    for (const auto& line : standInLog()) {
        logged = logged || line.find(*code) != std::string::npos;
        EXPECT_EQ(line.find(crypto::md5Hex("mima2026")), std::string::npos) << line;
    }
    EXPECT_TRUE(logged);

    // A nickname longer than a later change may make is refused, and nothing is registered.
    EXPECT_EQ(regist(*code, std::string(61, 'n')).value("message", ""), "昵称过长");
    // The refusal of the long nickname did not use up the code, as the same one registers the
    // number now.
    const json reply = regist(*code);
    ASSERT_EQ(reply.value("error", -1), 0) << reply.dump();
    EXPECT_EQ(reply["data"]["nickname"], "新同学");
    // The nickname is no real name: that comes with the certification.
    EXPECT_EQ(reply["data"]["name"], "");
    // The registration signs the app in: its session speaks for the new user at once.
    const json centre =
        decrypted(client.route("user/info/Y29sbGVjdA", {{"userId", reply["data"]["userId"].dump()}}, token));
    EXPECT_EQ(centre.value("error", -1), 0) << centre.dump();
    // A repeated registration is told that the number is taken, not that its code is wrong.
    EXPECT_EQ(regist(*code).value("message", ""), "该手机号已注册，请直接登录");
    EXPECT_EQ(client.login(phone, "mima2026", token)["error"], 0);
}

// One request from a second client on the machine (another loopback address), read until the
// server closes: its status, the "sk" header and the body.
Answer fromAnotherClient(const standin::StandIn& standIn, const std::string& target, const std::string& form,
                         const std::string& token) {
    // On any failure to connect, send or read a full head, this is returned without a parsed
    // reply, so callers test value.is_object() or an expected field first.
    Answer answer;
    // The port is what follows the last colon of the origin: an origin ending in ":8080" gives
    // 8080. stoi stops at the first character that is no digit.
    const std::string origin = standIn.origin(Family::Route);
    const int port = std::stoi(origin.substr(origin.rfind(':') + 1));
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the local port stays 0 and the system picks a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr("127.0.0.2");
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    // INADDR_LOOPBACK is in host byte order and needs htonl, while inet_addr above already returns
    // network order.
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    // The order matters: bind sets the source address before connect uses it. Without it the
    // system would choose the address, and the server could not tell this client from the ordinary
    // one. The conditions short-circuit, so no step runs after a failed one.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return answer;
    }
    // An empty form makes a GET, any other a POST with its length. "Connection: close" is needed
    // because the read loop below ends when the server closes.
    const std::string request = std::string(form.empty() ? "GET " : "POST ") + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                (token.empty() ? "" : "token: " + token + "\r\n") +
                                (form.empty() ? ""
                                              : "Content-Type: application/x-www-form-urlencoded\r\n"
                                                "Content-Length: " +
                                                    std::to_string(form.size()) + "\r\n") +
                                "\r\n" + form;
    std::string reply;
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would
    // end the whole test process. A partial send counts as a failure and leaves the reply empty.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // recv gives 0 once the server has closed and a negative value on an error; both end the
        // loop.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const auto headEnd = reply.find("\r\n\r\n");
    // Twelve characters are the length of "HTTP/1.1 200", the least that holds a status code.
    if (reply.size() < 12 || headEnd == std::string::npos) {
        return answer;
    }
    // "HTTP/1.1 " takes nine characters, so the three digits start at index 9.
    answer.status = std::stoi(reply.substr(9, 3));
    // Starts behind the status line, at the first header.
    std::size_t line = reply.find("\r\n") + 2;
    while (line < headEnd) {
        // For the last header this finds the start of the blank line, so end equals headEnd and
        // the next step moves past it and ends the loop.
        const auto end = reply.find("\r\n", line);
        const std::string field = reply.substr(line, end - line);
        if (const auto colon = field.find(':'); colon != std::string::npos) {
            answer.headers[field.substr(0, colon)] = field.substr(field.find_first_not_of(' ', colon + 1));
        }
        line = end + 2;
    }
    answer.body = reply.substr(headEnd + 4);
    // With exceptions switched off, a body that is no JSON gives a discarded value, for which
    // is_object() is false.
    answer.value = json::parse(answer.body, nullptr, false);
    return answer;
}

// A token the handshake handed to one client signs in only that client: another that learnt it
// is told it is invalid, and the token still speaks for no one.
TEST_F(IdentificationTest, OnlyTheClientATokenWasHandedToSignsInWithIt) {
    // Digits and a hex digest need no escaping in a form.
    const std::string form = "account=13800000001&password=" + crypto::md5Hex("xuesheng123");
    const std::string login = "/index.php?r=user/identification/login";
    const std::string mine = client.token();
    ASSERT_FALSE(mine.empty());
    // (The login's answers travel encrypted, refusals too.)
    const json stolen = decrypted(fromAnotherClient(standIn, login, form, mine));
    ASSERT_TRUE(stolen.is_object());
    EXPECT_EQ(stolen.value("error", 0), 401) << stolen.dump();
    // A route that acts for a user must refuse the token too, which shows that the other client's
    // attempt did not sign it in. The default of 1 makes a reply without "result" fail.
    EXPECT_EQ(
        client.rest("rest/user/updateNickName", {{"nickName", "偷来的"}}, mine).value.value("result", 1), 0);
    // The client it was handed to signs in with it.
    EXPECT_EQ(client.login("13800000001", "xuesheng123", mine)["error"], 0);

    // The other client's own handshake and login work, and its token is its own.
    const Answer first = fromAnotherClient(standIn, "/index.php?r=user/identification/getcookie", "", "");
    const std::string ip = first.value.is_object() ? first.value["data"].value("ip", "") : "";
    // Also proves that the bind took effect: the server sees the second loopback address and not
    // the first client's.
    ASSERT_EQ(ip, "127.0.0.2") << first.body;
    // The digest is made from this client's own address, as the handshake asks.
    const Answer second = fromAnotherClient(
        standIn, "/index.php?r=user/identification/getcookie&un=" + crypto::md5Hex(crypto::md5Hex(ip)), "",
        "");
    const std::string theirs = second.value.is_object() ? second.value["data"].value("token", "") : "";
    ASSERT_FALSE(theirs.empty()) << second.body;
    EXPECT_EQ(decrypted(fromAnotherClient(standIn, login, form, theirs)).value("error", -1), 0);
    // The rule holds the other way round: the first client gets 401 for a token that has just
    // worked for the second.
    const json refused = decrypted(
        client.route("user/identification/login",
                     {{"account", "13800000001"}, {"password", crypto::md5Hex("xuesheng123")}}, theirs));
    ASSERT_TRUE(refused.is_object());
    EXPECT_EQ(refused.value("error", 0), 401);
}

TEST_F(IdentificationTest, WhatWasWrittenSurvivesARestartWithKeepOnly) {
    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    ASSERT_EQ(client.rest("rest/user/updateNickName", {{"userId", "1"}, {"nickName", "雨天"}}, token)
                  .value["result"],
              1);

    // true keeps the written state; the restart with false further down begins from the seed
    // again.
    restartStandIn(true);
    std::string kept = client.token();
    EXPECT_EQ(client.login("13800000001", "xuesheng123", kept)["data"]["nickname"], "雨天");
    // Tokens are state as well: the one issued before the restart still works.
    EXPECT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);

    restartStandIn(false);
    // The fields are left empty on purpose: the token is looked at before the parameters, so the
    // answer is 401 and not the error for a missing account.
    EXPECT_EQ(client.route("user/identification/login", {}, token).value.value("error", 0), 401);
    // A new token is needed because the old one went with the state; the nickname is the seed's
    // again.
    EXPECT_EQ(client.login("13800000001", "xuesheng123", client.token())["data"]["nickname"], "小雨");
}

// A process loads a seed once and copies what it loaded into later fresh starts: a seed that
// changed meanwhile is read again.
TEST_F(IdentificationTest, AFreshStartServesTheSeedAsItIsNow) {
    namespace fs = std::filesystem;
    // The test edits a seed file, so it works on a copy in its own home folder and leaves the
    // shared data as it is.
    const fs::path data = home() / "data";
    fs::create_directories(data);
    for (const char* folder : {"seed", "pages", "keys"}) {
        fs::copy(standin::StandIn::defaultDataFolder() / folder, data / folder, fs::copy_options::recursive);
    }
    standin::StandIn own;
    standin::StandIn::Options options;
    options.stateFolder = home() / "own-state";
    options.dataFolder = data;
    // Signs in anew on each call, so it reports what the server holds at that moment.
    const auto nickname = [&] {
        Client ownClient(own);
        return ownClient.login("13800000001", "xuesheng123", ownClient.token())["data"]["nickname"];
    };
    // The second round is the point: the first one has changed the nickname, and a start with the
    // same state folder must still show the seed's name. Neither the written state nor the copy
    // kept in the process may carry the change over.
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(own.start(options));
        EXPECT_EQ(nickname(), "小雨");
        Client ownClient(own);
        const std::string session = ownClient.token();
        ASSERT_EQ(ownClient.login("13800000001", "xuesheng123", session)["error"], 0);
        ownClient.rest("rest/user/updateNickName", {{"userId", "1"}, {"nickName", "雨天"}}, session);
        EXPECT_EQ(nickname(), "雨天");
        own.stop();
    }

    const fs::path users = data / "seed" / "users.json";
    std::string text = *kit::FileManager::readText(users);
    // The quotes are part of the search, so it matches a whole JSON string and not a piece of a
    // longer one. The first match is replaced.
    text.replace(text.find("\"小雨\""), std::string("\"小雨\"").size(), "\"小晴天\"");
    ASSERT_TRUE(kit::FileManager::writeAtomically(users, text));
    // The options are the same as before; only the seed file differs, so the new name must come
    // from reading it again.
    ASSERT_TRUE(own.start(options));
    EXPECT_EQ(nickname(), "小晴天");
    own.stop();
}

// A second login leaves the first session going; a password change ends the user's other
// sessions (the one that made it goes on, a push ask it held included), a reset ends them all;
// another user's sessions stay, and the new password logs in.
TEST_F(IdentificationTest, APasswordChangeOrResetEndsTheUsersOtherSessions) {
    // Each call asks for a token of its own, so two logins of one user are two sessions.
    auto signedIn = [&](const std::string& phone, const std::string& password) {
        const std::string token = client.token();
        EXPECT_EQ(client.login(phone, password, token)["error"], 0) << phone << " " << password;
        return token;
    };
    // A request that needs the session's own user serves as a probe: it succeeds exactly while the
    // token still speaks for that user.
    auto acts = [&](const std::string& token, const std::string& userId) {
        return client.rest("rest/blackUser/getBlackUser", {{"userId", userId}}, token).value["result"] == 1;
    };
    const std::string here = signedIn("13800000001", "xuesheng123");
    const std::string elsewhere = signedIn("13800000001", "xuesheng123");
    const std::string teacher = signedIn("13800000002", "jiaoshi123");
    EXPECT_TRUE(acts(here, "1"));
    EXPECT_TRUE(acts(elsewhere, "1"));

    // The other device waits on the push channel, caught up.
    auto ask = [&](const std::string& token, const std::string& after, int wait) {
        return client
            .get(Family::Rest, "/pellak/rest/userMessage/push",
                 {{"after", after}, {"wait", std::to_string(wait)}}, token)
            .value;
    };
    // An ask without a mark and without waiting returns at once; its "next" is the point from
    // which the held ask goes on.
    const std::string next = ask(elsewhere, "", 0).value("next", "");
    // The ask blocks until it is answered, so it needs its own thread; std::launch::async
    // guarantees one instead of a deferred call.
    auto held = std::async(std::launch::async, [&] { return ask(elsewhere, next, 30); });
    // The server must hold the ask before the password changes. Otherwise the ask could arrive
    // later and be refused as a new request, which would not test the held one.
    ASSERT_TRUE(kit::testing::runUntil([&] { return standIn.heldPushAsks() == 1; }, 10));

    // Made with the token "here", which makes that session the one to survive.
    const json changed = client
                             .rest("rest/user/updatePassword",
                                   {{"userId", "1"},
                                    {"oldPassword", crypto::md5Hex("xuesheng123")},
                                    {"newPassword", crypto::md5Hex("newpass88")},
                                    {"confirmNewPassword", crypto::md5Hex("newpass88")}},
                                   here)
                             .value;
    ASSERT_EQ(changed.value("result", 0), 1) << changed.dump();
    EXPECT_TRUE(acts(here, "1"));
    EXPECT_FALSE(acts(elsewhere, "1"));
    EXPECT_TRUE(acts(teacher, "2"));
    // The ask it held hears nothing more of the user's messages.
    standIn.sendMessage(2, 1, "改密码之后的消息");
    // A wait of zero seconds just asks for the state, so the main run loop keeps turning in
    // between. The future comes from std::async, so its destructor waits for the ask to end even
    // if this assertion leaves the test.
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return held.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10));
    const json heard = held.get();
    // The default of 1 makes an answer without "result" fail, so the ask has to be refused openly.
    EXPECT_NE(heard.value("result", 1), 1) << heard.dump();
    // The message was sent after the change, so it must not reach the ended session.
    EXPECT_TRUE(heard.value("pushes", json::array()).empty()) << heard.dump();

    // Opens a second live session, so the reset below has two to end.
    const std::string again = signedIn("13800000001", "newpass88");
    EXPECT_TRUE(acts(again, "1"));

    // A reset, from the forgotten-password page, ends every session of the user.
    client.post(Family::Page, "/password/code", {{"tel", "13800000001"}});
    // With no code the text stays empty and the reset below is what fails, rather than an access
    // to an empty optional.
    const std::string code = standIn.smsCode("13800000001").value_or("");
    const Answer reset = client.post(
        Family::Page, "/password/reset",
        {{"tel", "13800000001"}, {"code", code}, {"password", "again1234"}, {"confirm", "again1234"}});
    // The page answers with a redirect, so success is read from its target.
    ASSERT_NE(reset.header("Location").find("password/done.html"), std::string::npos)
        << reset.header("Location");
    // This session came through the password change; a reset has no session of its own to spare,
    // so it ends as well.
    EXPECT_FALSE(acts(here, "1"));
    EXPECT_FALSE(acts(again, "1"));
    EXPECT_TRUE(acts(teacher, "2"));
    // The password set on the page signs in, and the new session works.
    EXPECT_TRUE(acts(signedIn("13800000001", "again1234"), "1"));
}

TEST_F(IdentificationTest, TheAliasIsBoundForTheSignedInUserOnly) {
    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    EXPECT_EQ(client.rest("rest/user/bindAlias", {{"userId", "1"}}, token).value["result"], 1);
    // The token is valid, so the refusal comes from the id that is not the session's.
    EXPECT_NE(client.rest("rest/user/bindAlias", {{"userId", "999999"}}, token).value["result"], 1);
    // A missing userId is refused here and not filled in from the session.
    EXPECT_NE(client.rest("rest/user/bindAlias", {}, token).value["result"], 1);
    // The id is right but there is no token, so the request speaks for no one.
    EXPECT_NE(client.rest("rest/user/bindAlias", {{"userId", "1"}}).value["result"], 1);
}

} // namespace
