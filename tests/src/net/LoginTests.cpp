// The API client's frame and the login: request fields and transport, the session written from a
// successful reply, refusals and every reply that is not a usable envelope (nothing stored), the
// token renewal, and the four message helpers.

#include "CoreLib/String+XTDigest.h"
#include "Entity/PrivilegeVO.h"
#include "PortAPIFixture.h"
#include "kit/foundation/Json.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Message.h"
#include "net/PortAPI+Shell.h"
#include "store/ConfigureServiceTool.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "util/Common.h"

#include "FolderWrites.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// The login's route. It is the key for scripting a reply and for reading back what was sent, not a
// URL path: the requests go to /index.php, and the token tests below find the route in the
// parameter r.
constexpr const char* kLogin = "user/identification/login";

// A full reply with deliberately mixed types: userId is a number, schoolId a text, system a comma
// list, and there is no admin field. Several tests edit this text by searching it, so the term
// start, the lastUpdate number and the exact spelling of the error field must each stay findable,
// and the first two must appear once.
const char* kGoodLogin = R"({"error":0,"message":"ok","data":{
    "userId":7,"name":"林晓","nickname":"晓","account":"13800000001","sex":"2","header":"http://h/1.png",
    "identity":"2","authed":1,"schoolId":"10","schoolName":"示范大学","organizationId":3,
    "organizationName":"信息学院","professionalId":4,"professionalName":"软件工程","classGradeId":501,
    "classGradeName":"软工1班","week":9,"appName":"校园","system":"2,3","level":2,"visible":1,
    "schoolOpen":"2025-09-01","privilege":{"activity":2,"lostfound":1,"product":0,"notice":2,"circle":1},
    "edu":[{"type":"new_edu","account":"2021001","password":"edu-secret"}],
    "mainConfig":{"lastUpdate":1449888000,"modules":[{"name":"课程表","moduleCode":"1"}]}}})";

// The tests lean on a session that exists before their own login: user 42, school 10 and the token
// "tok". A userIdNumber that still reads 42 afterwards is therefore the sign that a failed login
// left the session alone, while 7 is the sign that kGoodLogin was written.
class LoginTest : public PortAPITest {
protected:
    // Both arguments are optional so that a test can leave one out, which is different from
    // sending an empty text. The callbacks belong to the local outcome, so finish has to run
    // before it is returned; callers can then read the counters straight away.
    Outcome login(std::optional<std::string> account = "13800000001",
                  std::optional<std::string> password = "secret") {
        Outcome outcome;
        PortAPI::login(*sender, account, password, outcome.success(), outcome.failed());
        finish(outcome);
        return outcome;
    }
    // Returns the raw value, so that a test can tell a key that was not written (isNone) from one
    // that holds an empty text.
    static kit::Value defaultsValue(const char* key) {
        return kit::UserDefaults::standard().objectForKey(key);
    }
};

TEST_F(LoginTest, SendsTheAccountDigestClientAndVersionByTokenPost) {
    scriptServed(kLogin, kGoodLogin);
    // The version field is read from this key, so it is set before the login; the expectation on
    // version below depends on it.
    kit::UserDefaults::standard().setObject(kit::Value("1.4.1"), "appVersion");
    login();
    const auto requests = sent(kLogin);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/index.php");
    EXPECT_EQ(request.header("token"), "tok");
    EXPECT_EQ(request.param("account"), "13800000001");
    // The password is checked twice on purpose. Comparing with md5Digest shows that the app's own
    // digest is used; the literal on the next line pins its result, so a change inside md5Digest
    // that altered both sides of this line would still be noticed.
    EXPECT_EQ(request.param("password"), XTDigest::md5Digest("secret"));
    EXPECT_EQ(request.param("password"), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_EQ(request.param("client"),
              "ios:" + Common::getDeviceMode() + "-" + Common::getDeviceSysVersion());
    EXPECT_EQ(request.param("version"), "1.4.1");
    EXPECT_EQ(request.param("schoolId"), "10");
    EXPECT_EQ(request.param("from"), "ios");
    EXPECT_EQ(request.param("userId"), "42");
    // No configuration stored yet: no lastUpdate.
    EXPECT_FALSE(request.hasParam("lastUpdate"));

    // The configuration the first login stored is named by the next one.
    login();
    // The reply holds lastUpdate as a number and the next request carries it as text. The userId
    // sent has moved from 42 to 7, because the first login rewrote the session; schoolId stays 10
    // only because the reply names the same school.
    EXPECT_EQ(sent(kLogin).back().param("lastUpdate"), "1449888000");
    EXPECT_EQ(sent(kLogin).back().param("schoolId"), "10");
    EXPECT_EQ(sent(kLogin).back().param("userId"), "7");
}

// The fields are a list of pairs that ends at its first absent value: the pairs after it are not
// sent (the transport adds the version whatever the pairs hold).
TEST_F(LoginTest, AnAbsentValueEndsTheFieldsAtItsPlace) {
    scriptServed(kLogin, kGoodLogin);
    struct Case {
        std::optional<std::string> account, password;
        std::vector<const char*> present, absent;
    };
    // In the second row the password is absent, so account is sent and the list stops there:
    // client is missing although it has a value. In the first row the account is absent, so even
    // the given password "pw" is not sent.
    const Case cases[] = {
        {std::nullopt, "pw", {}, {"account", "password", "client"}},
        {"138", std::nullopt, {"account"}, {"password", "client"}},
        {"138", "pw", {"account", "password", "client"}, {}},
    };
    for (const auto& c : cases) {
        // The request read below is the first one in the log. Without this clearing, the second
        // and third rows would look at the first row's request.
        server.clearRequests();
        login(c.account, c.password);
        const auto request = sent(kLogin).at(0);
        for (const char* key : c.present) {
            EXPECT_TRUE(request.hasParam(key)) << key;
        }
        for (const char* key : c.absent) {
            EXPECT_FALSE(request.hasParam(key)) << key;
        }
    }
}

TEST_F(LoginTest, SuccessWritesTheSessionTermStartConfigurationAndPrivileges) {
    scriptServed(kLogin, kGoodLogin);
    const Outcome outcome = login();
    EXPECT_EQ(outcome.successes, 1);

    // The stored keys often differ from the reply's: account becomes tel, header headImg, week
    // TeachWeek, classGradeId userClassNumber, and the account inside edu userNewStudyNumber.
    // Values are compared as text, so the number 501 matches "501". The reply has no admin field,
    // which is stored as "NotAdmin" and not left out.
    const std::pair<const char*, const char*> expected[] = {
        {"userIdNumber", "7"},
        {"name", "林晓"},
        {"nickName", "晓"},
        {"tel", "13800000001"},
        {"headImg", "http://h/1.png"},
        {"authed", "1"},
        {"organizationId", "3"},
        {"TeachWeek", "9"},
        {"userClassNumber", "501"},
        {"userSchoolId", "10"},
        {"userSchoolName", "示范大学"},
        {"admin", "NotAdmin"},
        {"userNewStudyNumber", "2021001"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaultsValue(key).stringValue(), value) << key;
    }
    EXPECT_EQ(defaultsValue("userType").integerValue(), 2);
    EXPECT_EQ(defaultsValue("userLevel").integerValue(), 2);
    EXPECT_EQ(defaultsValue("userVisible").integerValue(), 1);
    // The comma list "2,3" is split and kept as an array of texts, not as numbers and not as the
    // original string.
    EXPECT_EQ(defaultsValue("system"), kit::Value(kit::Array{"2", "3"}));

    // Passwords are kept in the secure store only.
    EXPECT_EQ(LoginSession::password(), "secret");
    EXPECT_TRUE(defaultsValue("password").isNone());
    EXPECT_TRUE(defaultsValue("userNewStudyPassword").isNone());
    EXPECT_EQ(kit::SecureStore::standard().objectForKey("userNewStudyPassword").textOr(), "edu-secret");

    EXPECT_EQ(CourceDataService::getSchoolOpenTime(ObjectStore::context()), "2025-09-01");
    // The module in the reply has no type field and is found under type 0. The count is asserted,
    // so a module filed under another type or stored twice ends the test here.
    const auto modules = GetConfigureInfoTool::getConfigureByType(0);
    ASSERT_EQ(modules.count(), 1u);
    const auto privilege = PrivilegeVO::stored();
    // An ASSERT and not an EXPECT, because the lines after it dereference the stored privileges.
    ASSERT_TRUE(privilege);
    EXPECT_EQ(privilege->activity, 2);
    EXPECT_EQ(privilege->circle, 1);
    // A bound student is not reminded.
    EXPECT_TRUE(toasts().empty());
}

TEST_F(LoginTest, ALoginWritesEachFileOnceAndARepeatedOneWritesNothing) {
    scriptServed(kLogin, kGoodLogin);
    // The store is opened before the folders are watched, so that files written by the opening
    // itself are not counted as writes of the login.
    ObjectStore::context();
    const auto defaultsFile = kit::UserDefaults::standard().filePath();
    const auto secureFile = kit::SecureStore::standard().filePath();
    const auto storeFile = ObjectStore::storePath(ObjectStore::kCurrentStore);
    // The watchers sit on the parent folders because a save ends by renaming a file into place.
    // Reading a watcher also empties it: the same object reports one write after the first login
    // and none after the second, so each read covers only what happened since the last one.
    FolderWrites preferences(defaultsFile.parent_path());
    FolderWrites secure(secureFile.parent_path());
    FolderWrites documents(storeFile.parent_path());
    const std::string name = defaultsFile.filename().string();
    const std::string copy = name + kit::ValueStore::kCopySuffix;

    // About thirty keys of the user defaults, two secrets, the term start and the configuration.
    ASSERT_EQ(login().successes, 1);
    // One rename for the file and one for its copy. A login that saved after each key would show a
    // higher number here, since many keys land in this single file.
    EXPECT_EQ(preferences.renamedInto(), (std::map<std::string, int>{{name, 1}, {copy, 1}}));
    const std::string secureName = secureFile.filename().string();
    EXPECT_EQ(secure.renamedInto(),
              (std::map<std::string, int>{{secureName, 1}, {secureName + kit::ValueStore::kCopySuffix, 1}}));
    // The store is only asked whether something was written, not how many times, so this holds
    // however many files one commit touches.
    EXPECT_FALSE(documents.take().second.empty()) << "the store was written";
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(ObjectStore::context()), "2025-09-01");

    // The same reply again changes nothing: no file is written, the store commits nothing.
    ASSERT_EQ(login().successes, 1);
    EXPECT_TRUE(preferences.renamedInto().empty());
    EXPECT_TRUE(secure.renamedInto().empty());
    const auto [renamed, modified] = documents.take();
    EXPECT_TRUE(renamed.empty() && modified.empty());

    // A changed term start and configuration are written again.
    std::string changed = kGoodLogin;
    // Old and new text are both ten characters long, so the rest of the reply keeps its place and
    // stays valid JSON. If the searched text were gone from kGoodLogin, find would give npos and
    // replace would throw, which fails the test loudly.
    changed.replace(changed.find("2025-09-01"), 10, "2026-02-23");
    changed.replace(changed.find("1449888000"), 10, "1449888001");
    scriptServed(kLogin, changed);
    ASSERT_EQ(login().successes, 1);
    EXPECT_FALSE(documents.take().second.empty());
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(ObjectStore::context()), "2026-02-23");
    // Three requests for three logins: the repeated login did reach the server, so its lack of
    // writes comes from comparing the values and not from skipping the call.
    EXPECT_EQ(sent(kLogin).size(), 3u);
    ASSERT_EQ(login().successes, 1);
    // The fourth login names the changed configuration, which shows that the new number was stored
    // and not only received.
    EXPECT_EQ(sent(kLogin).back().param("lastUpdate"), "1449888001");
}

TEST_F(LoginTest, RefusalHandsOnTheServerTextAndStoresNothing) {
    // Seeded so that an overwrite can be seen. A login that wrote the session before looking at
    // the error would replace "old" with "NotAdmin".
    kit::UserDefaults::standard().setObject(kit::Value("old"), "admin");
    // Two forms of refusal: a numeric error with a message, and an error given as text without
    // one. The second shows that "2" counts as a refusal although it is not a number.
    for (const char* body : {R"({"error":1,"message":"密码错误"})", R"({"error":"2"})"}) {
        script(kLogin, body);
        const Outcome outcome = login();
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_FALSE(outcome.failure->isNetworkFailure());
        // For a refusal the failure's value is the message itself, not the whole reply. The second
        // body has no message, so there the value must equal the lookup of a missing key.
        EXPECT_EQ(outcome.failure->value, kit::json::parse(body)["message"]);
        EXPECT_EQ(defaultsValue("userIdNumber").stringValue(), "42");
        EXPECT_EQ(defaultsValue("admin").stringValue(), "old");
        EXPECT_TRUE(toasts().empty());
    }
}

TEST_F(LoginTest, ARepliesThatIsNoUsableEnvelopeIsANetworkFailureAndStoresNothing) {
    // The shared bad replies come first, then those particular to the login. Both replies with an
    // unusable userId also carry admin "1", so a session written before the id was checked would
    // leave a trace in the admin key tested below.
    auto cases = hostileReplies();
    cases.emplace_back("success without data", ServerReply::json(R"({"error":0})"));
    cases.emplace_back("data is a text", ServerReply::json(R"({"error":0,"data":"ok"})"));
    cases.emplace_back("data is null", ServerReply::json(R"({"error":0,"data":null})"));
    cases.emplace_back("error is a list", ServerReply::json(R"({"error":[],"data":{"userId":1}})"));
    cases.emplace_back("user id is null",
                       ServerReply::json(R"({"error":0,"data":{"userId":null,"admin":"1"}})"));
    cases.emplace_back("user id is empty",
                       ServerReply::json(R"({"error":0,"data":{"userId":"","admin":"1"}})"));
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        script(kLogin, reply);
        const Outcome outcome = login();
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(defaultsValue("userIdNumber").stringValue(), "42");
        EXPECT_TRUE(defaultsValue("admin").isNone());
        // The caller did give a password, so this shows that it is kept only after the reply has
        // been accepted.
        EXPECT_FALSE(LoginSession::password());
        EXPECT_FALSE(outcome.failure->text().empty());
    }
    // Which of them counted as network failures: all but the envelope refusals.
    script(kLogin, ServerReply::json(R"({"error":0})"));
    EXPECT_TRUE(login().failure->isNetworkFailure());
}

// The route envelope reads a missing `error` as 0: such a reply signs in.
TEST_F(LoginTest, AReplyWithoutAnErrorFieldSignsIn) {
    std::string reply = kGoodLogin;
    // The comma is removed together with the field; leaving it behind would make the reply invalid
    // JSON and the test would then fail for a different reason.
    reply.erase(reply.find(R"("error":0,)"), std::string_view(R"("error":0,)").size());
    script(kLogin, reply);
    const Outcome outcome = login();
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(defaultsValue("userIdNumber").stringValue(), "7");
}

// A user id that prints as nothing names nobody: every road that writes the session from a reply
// fails on it and writes nothing, as for a missing one.
TEST_F(LoginTest, ARecordWhoseUserIdIsEmptyFailsEveryRoadThatWritesTheSession) {
    // The other fields are valid and would be stored if the id were good. They are here so that a
    // partial write shows: admin, name and level map to the three keys checked below, and
    // schoolOpen to the term start.
    const std::string reply = R"({"error":0,"data":{"userId":"","admin":"1","schoolOpen":"2025-09-01",
        "name":"丁","level":2}})";
    struct Case {
        const char* name;
        const char* key;
        std::function<void(kit::Object&, Outcome&)> call;
    };
    const Case cases[] = {
        {"login", kLogin,
         [](kit::Object& s, Outcome& o) {
             PortAPI::login(s, "13800000001", "secret", o.success(), o.failed());
         }},
        {"registration", "user/identification/regist",
         [](kit::Object& s, Outcome& o) {
             PortAPI::userRegist(s, "138", "pw", "1234", 1, "丁", "12", "http://h", 2, o.success(),
                                 o.failed());
         }},
        {"the user's record", "user/identification/UserInfo",
         [](kit::Object& s, Outcome& o) {
             PortAPI::getUserInfoWithUserId(s, "42", o.success(), o.failed());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.key, reply);
        Outcome outcome;
        c.call(*sender, outcome);
        finish(outcome);
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(defaultsValue("userIdNumber").stringValue(), "42");
        for (const char* key : {"admin", "name", "userLevel"}) {
            EXPECT_TRUE(defaultsValue(key).isNone()) << key;
        }
        EXPECT_EQ(CourceDataService::getSchoolOpenTime(ObjectStore::context()), "");
        EXPECT_FALSE(LoginSession::password());
    }
}

// Texts the app keeps in the user defaults, from answers that would otherwise be kept whole: a
// value longer than any id or address a server sends fails its operation, and nothing of the
// answer is written.
TEST_F(LoginTest, AnswersWithTextsTooLongToKeepFailAndWriteNothing) {
    // One character over the limit, and made of digits, so that in the id fields the length is the
    // only thing wrong with it.
    const std::string tooLong(PortAPI::kMaximumKeptText + 1, '7');
    // Parses the base anew on each call, so one case's change cannot leak into the next. The data
    // dictionary is copied, changed and put back into the reply. For edu the value has to go
    // inside a list, as the account of a new_edu entry, because that is the text which is kept.
    const auto withField = [&](const char* base, const std::string& path, const kit::Value& value) {
        kit::Value reply = kit::json::parse(base);
        kit::Dictionary data = *reply["data"].dictionary();
        if (path == "edu") {
            data.set("edu", kit::Value(kit::Array{kit::Value(kit::Dictionary{
                                {"type", "new_edu"}, {"account", value}, {"password", "x"}})}));
        } else {
            data.set(path, value);
        }
        reply.dictionary()->set("data", kit::Value(data));
        return *kit::json::write(reply);
    };
    struct Case {
        std::string name;
        std::string key;
        std::string reply;
        std::function<void(kit::Object&, Outcome&)> call;
    };
    const auto login = [](kit::Object& s, Outcome& o) {
        PortAPI::login(s, "13800000001", "secret", o.success(), o.failed());
    };
    std::vector<Case> cases;
    // The field admin does not occur in kGoodLogin, so that case adds it; the others replace a
    // value that is already there.
    for (const char* field : {"header", "userId", "schoolId", "organizationId", "nickname", "admin", "edu"}) {
        cases.push_back({std::string("login, ") + field, kLogin,
                         withField(kGoodLogin, field, kit::Value(tooLong)), login});
    }
    // The list holds as many single digits as the limit allows characters. The digits alone just
    // reach the limit, and whatever the list's text form puts between or around them takes it
    // over. A length check made only on values that are already texts would miss this case.
    cases.push_back(
        {"login, an id of many digits as a number list", kLogin,
         withField(kGoodLogin, "organizationId",
                   kit::Value(kit::Array(std::vector<kit::Value>(PortAPI::kMaximumKeptText, kit::Value(1))))),
         login});
    cases.push_back({"registration", "user/identification/regist",
                     withField(kGoodLogin, "header", kit::Value(tooLong)), [](kit::Object& s, Outcome& o) {
                         PortAPI::userRegist(s, "138", "pw", "1234", 1, "丁", "12", "http://h", 2,
                                             o.success(), o.failed());
                     }});
    cases.push_back({"the user's record", "user/identification/UserInfo",
                     withField(kGoodLogin, "header", kit::Value(tooLong)), [](kit::Object& s, Outcome& o) {
                         PortAPI::getUserInfoWithUserId(s, "42", o.success(), o.failed());
                     }});
    // These replies do not all share one envelope: this one and the push reply report success with
    // result 1, the login and the tips with error 0. The length rule has to hold behind both.
    cases.push_back({"recommendation address", "/pellak/rest/system/getRecommendAddress",
                     R"({"result":1,"recommendAddress":"http://r/)" + tooLong + R"(","version":"2.0"})",
                     [](kit::Object& s, Outcome& o) {
                         PortAPI::getRecommendAddressAndVersion(s, "55", o.success(), o.failed());
                     }});
    cases.push_back({"guide tip id", "config/Tips", R"({"error":0,"data":[{"id":")" + tooLong + R"("}]})",
                     [](kit::Object& s, Outcome& o) {
                         // This callback takes an argument, so it counts its success by hand
                         // instead of using the outcome's plain success callback.
                         PortAPI::guideTIps(
                             s, kit::Value(), [&o](const auto&) { ++o.successes; }, o.failed());
                     }});
    cases.push_back(
        {"push cursor", std::string("/pellak/") + PortAPI::kPushChannelPath,
         R"({"result":1,"pushes":[],"next":")" + tooLong + R"("})", [](kit::Object& s, Outcome& o) {
             PortAPI::pushMessages(
                 s, "0", 0, [&o](const kit::Array&, const std::string&) { ++o.successes; }, o.failed());
         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.key, c.reply);
        Outcome outcome;
        c.call(*sender, outcome);
        finish(outcome);
        EXPECT_EQ(outcome.successes, 0);
        ASSERT_EQ(outcome.failures, 1);
        // An overlong text is reported like an unreadable reply and not like a refusal, even
        // though the envelope itself says success.
        EXPECT_TRUE(outcome.failure->isNetworkFailure());
        EXPECT_EQ(defaultsValue("userIdNumber").stringValue(), "42");
        for (const char* key : {"headImg", "admin", "recommendAddress", "organizationId",
                                "userNewStudyNumber", "kGuideTipsID"}) {
            EXPECT_TRUE(defaultsValue(key).isNone()) << key;
        }
        EXPECT_FALSE(LoginSession::password());
    }
    // The same answers with texts of a usable length are kept.
    scriptServed(kLogin, withField(kGoodLogin, "header", kit::Value("http://h/" + std::string(1000, 'a'))));
    Outcome kept;
    // Called in full because the lambda named login in this test hides the fixture's helper. The
    // address is 1009 characters long, so the limit has to stay at or above that for this part to
    // hold.
    PortAPI::login(*sender, "13800000001", "secret", kept.success(), kept.failed());
    finish(kept);
    EXPECT_EQ(kept.successes, 1);
    EXPECT_EQ(defaultsValue("headImg").textOr(), "http://h/" + std::string(1000, 'a'));
}

TEST_F(LoginTest, AnExpiredTokenIsRenewedAndTheLoginSentAgain) {
    const std::string address = R"({"error":0,"data":{"ip":"10.0.0.1"}})";
    const std::string issued = R"({"error":0,"data":{"token":"fresh"}})";
    for (const auto& reply : {address, issued}) {
        kit::testing::served::expectServedRoute("user/identification/getcookie", reply);
    }
    kit::testing::served::expectServedRoute(kLogin, kGoodLogin);
    // Atomic because the server's handler may run on another thread than the test. The handler
    // holds references to this counter and to the two replies, so they must outlive the login.
    std::atomic<int> logins{0};
    server.setFallback([&](const kit::testing::ServerRequest& request) {
        const std::string r = request.param("r");
        if (r == "user/identification/getcookie") {
            // The handshake has two steps on the same route. The first request has no un and is
            // answered with the address; the second carries it and gets the token.
            return ServerReply::json(request.hasParam("un") ? issued : address);
        }
        ++logins;
        return request.header("token") == "fresh" ? ServerReply::json(kGoodLogin)
                                                  : ServerReply::json(R"({"error":401})");
    });
    const Outcome outcome = login();
    EXPECT_EQ(outcome.successes, 1);
    // The full order is: login with "tok" refused with 401, address, new token, login with
    // "fresh". Exactly two logins means one retry after the renewal, not a loop.
    EXPECT_EQ(logins.load(), 2);
    EXPECT_EQ(defaultsValue("userIdNumber").stringValue(), "7");
}

TEST_F(LoginTest, ARefusedHandshakeIsAFailureWithItsReply) {
    server.setFallback([](const kit::testing::ServerRequest& request) {
        if (request.param("r") == "user/identification/getcookie") {
            return ServerReply::json(R"({"error":5,"message":"busy"})");
        }
        return ServerReply::json(R"({"error":401})");
    });
    const Outcome outcome = login();
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_TRUE(outcome.failure->isNetworkFailure());
    // Here the failure's value is the handshake's whole reply, so the message is looked up inside
    // it. A refusal by the login route itself hands on only the message.
    EXPECT_EQ(outcome.failure->value["message"].textOr(), "busy");
    EXPECT_EQ(outcome.failure->text(), "busy");
}

TEST_F(LoginTest, MessageHelpersShowTheRightText) {
    struct Case {
        const char* name;
        kit::Value argument;
        const char* shown;
    };
    // The order of choice is msg, then message, then the default text. An empty, blank or null msg
    // is passed over, and a numeric message is shown as text, so 12 gives "12". An argument that
    // is itself a text is shown directly unless it is empty.
    const Case cases[] = {
        {"msg wins", kit::json::parse(R"({"msg":"a","message":"b"})"), "a"},
        {"empty msg falls to message", kit::json::parse(R"({"msg":"","message":"b"})"), "b"},
        {"blank msg falls to message", kit::json::parse(R"({"msg":"  ","message":"b"})"), "b"},
        {"neither", kit::json::parse(R"({"error":1})"), "服务器错误"},
        {"msg not a text", kit::json::parse(R"({"msg":null,"message":12})"), "12"},
        {"a text", kit::Value("直接"), "直接"},
        {"an empty text", kit::Value(""), "服务器错误"},
        {"nothing", kit::Value(), "服务器错误"},
        {"a list", kit::Value(kit::Array{"x"}), "服务器错误"},
    };
    for (const auto& c : cases) {
        // Toasts pile up in the default center, so it is reset for each row; otherwise the count
        // of one would hold only for the first.
        kit::ToastCenter::resetDefaultCenter();
        PortAPI::errorShowMessage(*sender, c.argument);
        ASSERT_EQ(toasts().size(), 1u) << c.name;
        EXPECT_EQ(toasts()[0], c.shown) << c.name;
    }

    kit::ToastCenter::resetDefaultCenter();
    NetworkObject::setReachable(true);
    EXPECT_TRUE(PortAPI::checkNet(*sender));
    PortAPI::errorMessageNotice(*sender);
    // The whole list is compared, which also shows that checkNet puts up no toast of its own while
    // the network is reachable.
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器错误"});

    kit::ToastCenter::resetDefaultCenter();
    NetworkObject::setReachable(false);
    EXPECT_FALSE(PortAPI::checkNet(*sender));
    // Reset once more after checkNet, so that the comparison below sees only the toast of
    // errorMessageNotice.
    kit::ToastCenter::resetDefaultCenter();
    PortAPI::errorMessageNotice(*sender);
    EXPECT_EQ(toasts(), std::vector<std::string>{"当前网络不可用，请检查你的网络设置"});
}

} // namespace
} // namespace pellak::testing
