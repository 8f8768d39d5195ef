// Account and user operations: one table of requests, results, toasts and failure roads, then
// the notifications, the stored values and the roads that differ from the table's.

#include "CoreLib/String+XTDigest.h"
#include "Entity/BlackUserEntity.h"
#include "Entity/OtherUserEntity.h"
#include "Entity/UserInfoEntity.h"
#include "PortAPIFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "net/LoginSession.h"
#include "net/PortAPI+Account.h"
#include "support/ServedReplies.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// Runs the account and user calls of PortAPI against scripted replies and checks what was sent,
// what the callbacks received, which toasts appeared and what was stored. The first test feeds a
// table of operations to checkOperations; the others script a reply, make the call, wait for its
// outcome or its effect, then inspect requests, toasts, notifications and the two stores. Hooks
// installed in SetUp count how often an operation reached the app's services. The table's rows
// share one signed-in state, so their order matters: registration changes the user that the last
// row reloads.
class AccountOperationsTest : public PortAPITest {
protected:
    void SetUp() override {
        PortAPITest::SetUp();
        // Both hooks capture the fixture itself, so they must not outlive it; TearDown takes them
        // out again.
        PortAPI::appServices().hideProgressIndicator = [this] { ++hidden; };
        PortAPI::appServices().setPushTags = [this] { ++tagged; };
    }
    void TearDown() override {
        // Assigning an empty value clears the whole set of hooks, not just the two from SetUp.
        // Left in place, they would count into a fixture that is already destroyed when a later
        // test calls them.
        PortAPI::appServices() = {};
        PortAPITest::TearDown();
    }
    // Counts over a whole test, and googletest builds a new fixture for each test, so it starts at
    // zero. The table test can only ask for more than zero, because all rows add to the same
    // number.
    int hidden = 0;
    int tagged = 0;
};

// A new account is nobody's administrator: its record names no "admin".
const char* kRegistered = R"({"error":0,"data":{"userId":8,"schoolId":"10","level":1,"identity":"1",
    "schoolOpen":"2025-09-01","mainConfig":{"lastUpdate":3}}})";
// The record of an administrator.
const char* kAdministrator = R"({"error":0,"data":{"userId":8,"schoolId":"10","level":1,"admin":"A",
    "identity":"1","schoolOpen":"2025-09-01","mainConfig":{"lastUpdate":3}}})";

TEST_F(AccountOperationsTest, EveryOperationByTheTable) {
    // The stored school is what the captcha and recommendation rows expect to see sent as
    // schoolId. The SMS and registration rows pass their own school, 12, and expect that one
    // instead.
    kit::UserDefaults::standard().setObject(kit::Value("9"), "userSchoolId");
    checkOperations({
        {"add to blacklist",
         "/pellak/rest/blackUser/add",
         "POST",
         false,
         R"({"result":1,"id":31})",
         {{"userId", "42"}, {"blackUserId", "77"}},
         {},
         [](auto& s, auto& o) {
             // This callback takes the new entry's id, so the row counts the success itself
             // instead of using o.success(). The reply holds the number 31 and the caller gets the
             // text "31".
             PortAPI::addBlack(
                 s, "77", [&o](const std::string& id) { ++o.successes, o.value = kit::Value(id); },
                 o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "31"); },
         {"操作成功"},
         {"拒绝"},
         // A blacklisting the servers fail is told: silent, it would pass for done.
         {"服务器错误"}},
        {"remove from blacklist",
         "/pellak/rest/blackUser/delete",
         "POST",
         false,
         R"({"result":1})",
         {{"id", "31"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::deleteBlack(s, "31", o.success(), o.failed()); },
         nullptr,
         {"操作成功"}},
        {"blacklist",
         "/pellak/rest/blackUser/getBlackUser",
         "GET",
         false,
         R"({"result":1,"blackUserDTOList":[{"id":3,"userId":42,"blackUserId":"77","blackUserName":"甲",
             "blackUserHeadImg":"h"},"junk",{"id":"x"}]})",
         {{"userId", "42"}},
         {"page", "pageRowNo", "currentPageNo"},
         [](auto& s, auto& o) {
             // Page 2 and 20 rows are passed in, but the expected parameters hold only userId: the
             // call does not page on the server, unlike the participants row below.
             PortAPI::getBlacks(
                 s, 2, 20, [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             // The reply lists three elements. The bare string "junk" is dropped, while the object
             // with an unusable id is kept, which leaves two. The count is asserted because the
             // lines below index into the list.
             ASSERT_EQ(o.value.count(), 2u);
             const auto row = o.value.at(0).objectAs<BlackUserEntity>();
             EXPECT_EQ(row->idNumber, "3");
             EXPECT_EQ(row->userId, "42");
             EXPECT_EQ(row->blackUserId, "77");
             EXPECT_EQ(row->name, "甲");
             // The id "x" is no number and is read as "0"; the entry is not rejected for it.
             EXPECT_EQ(o.value.at(1).objectAs<BlackUserEntity>()->idNumber, "0");
         }},
        {"other user",
         "/pellak/rest/user/queryOther",
         "GET",
         false,
         R"({"result":1,"obj":{"headImg":"h","nickName":"乙","sex":2,"blackUserId":5,"schoolDTO":{"name":"示范"},
             "classGradeDTO":{"team":"1班","grade":"2021"},"organizationDTO":{"name":"学院"}}})",
         {{"myUserId", "42"}, {"otherUserId", "77"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::getOtherUser(
                 s, "77", [&o](const auto& user) { ++o.successes, o.value = kit::Value(user); }, o.failed());
         },
         [](const Outcome& o) {
             // The nested objects of the reply are flattened into plain fields: schoolDTO.name
             // becomes schoolName, and className takes the team "1班", not the grade "2021". The
             // numeric blackUserId 5 arrives as text, while sex stays a number.
             const auto user = o.value.objectAs<OtherUserEntity>();
             EXPECT_EQ(user->schoolName, "示范");
             EXPECT_EQ(user->className, "1班");
             EXPECT_EQ(user->blackUserId, "5");
             EXPECT_EQ(user->sex, 2);
         }},
        {"participants",
         "/pellak/rest/activity/queryPartUser",
         "GET",
         false,
         R"({"result":1,"obj":[{"id":4,"name":"丙","headImgPath":"p"}]})",
         {{"activityId", "9"}, {"currentPageNo", "2"}, {"pageRowNo", "20"}},
         {},
         [](auto& s, auto& o) {
             // Here the paging does reach the server: 2 goes out as currentPageNo and 20 as
             // pageRowNo.
             PortAPI::getPartUser(
                 s, "9", 2, 20, [&o](const auto& list) { ++o.successes, o.value = listValue(list); },
                 o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 1u);
             // The server's id and headImgPath land in userId and headImg, so the entity's field
             // names differ from those of the reply.
             EXPECT_EQ(o.value.at(0).objectAs<UserInfoEntity>()->userId, "4");
             EXPECT_EQ(o.value.at(0).objectAs<UserInfoEntity>()->headImg, "p");
         },
         {},
         {},
         {}},
        {"send SMS code",
         "/pellak/rest/user/sendSmsShortCode",
         "POST",
         false,
         R"({"result":1})",
         {{"tel", "138"}, {"smsType", "REGIST"}, {"schoolId", "12"}},
         {"from", "userId", "version"},
         [](auto& s, auto& o) {
             PortAPI::getsendSmsShort(s, "138", "REGIST", "12", o.success(), o.failed());
         }},
        {"check SMS code",
         "/pellak/rest/user/validSmsCode",
         "POST",
         false,
         R"({"result":1})",
         {{"tel", "138"}, {"smsCode", "1234"}, {"from", "ios"}},
         {},
         [](auto& s, auto& o) { PortAPI::getValidSmsCode(s, "138", "1234", o.success(), o.failed()); }},
        {"captcha",
         "/records/pellak/rest/user/getValidCode",
         "GET",
         false,
         kit::testing::served::kPlainCaptcha,
         {{"schoolId", "9"}},
         {"from", "userId"},
         [](auto& s, auto& o) { PortAPI::getValidCode(s, o.received(), o.failed()); },
         [](const Outcome& o) {
             // The reply is the shared kPlainCaptcha text, so these three values have to change
             // together with it.
             EXPECT_EQ(o.value["url"].textOr(), "http://img/c.png");
             EXPECT_EQ(o.value["state"].textOr(), "s1");
             EXPECT_EQ(o.value["eventNotification"].textOr(), "edu");
         }},
        {"nickname",
         "/pellak/rest/user/updateNickName",
         "POST",
         false,
         R"({"result":1,"msg":"ok"})",
         {{"nickName", "新名"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::updateNickName(s, "新名", "999", o.received(), o.failed()); },
         [](const Outcome& o) {
             // The caller passes 999 as the user, yet the request is expected to name 42: the
             // argument does not decide whose nickname changes.
             EXPECT_EQ(o.value["msg"].textOr(), "ok");
             // The reply carries no nickname, so the stored one can only come from the name that
             // was sent.
             EXPECT_EQ(kit::UserDefaults::standard().objectForKey("nickName").textOr(), "新名");
         }},
        {"recommendation address",
         "/pellak/rest/system/getRecommendAddress",
         "GET",
         false,
         R"({"result":1,"recommendAddress":"http://r","version":"2.0"})",
         {{"plateform", "ios"}, {"schoolId", "9"}},
         {},
         [](auto& s, auto& o) { PortAPI::getRecommendAddressAndVersion(s, "55", o.success(), o.failed()); },
         [](const Outcome&) {
             // The school argument 55 is not what goes out; the row expects the stored 9. Both
             // values of the reply are kept in the defaults, the version under the key
             // versionServer.
             EXPECT_EQ(kit::UserDefaults::standard().objectForKey("recommendAddress").textOr(), "http://r");
             EXPECT_EQ(kit::UserDefaults::standard().objectForKey("versionServer").textOr(), "2.0");
         }},
        {"registration",
         "user/identification/regist",
         "POST",
         true,
         kRegistered,
         {{"schoolId", "12"},
          {"account", "138"},
          {"password", XTDigest::md5Digest("pw")},
          {"code", "1234"},
          {"sex", "1"},
          {"nickname", "丁"},
          {"header", "http://h"},
          {"identity", "2"}},
         {"from", "userId"},
         [](auto& s, auto& o) {
             // The password travels as its MD5 digest, as the expected parameters show, while the
             // session keeps the typed text, checked below.
             PortAPI::userRegist(s, "138", "pw", "1234", 1, "丁", "12", "http://h", 2, o.success(),
                                 o.failed());
         },
         [](const Outcome&) {
             auto& defaults = kit::UserDefaults::standard();
             EXPECT_EQ(defaults.objectForKey("userIdNumber").textOr(), "8");
             // The reply names no admin, and the missing field is stored as the explicit word
             // "NotAdmin" rather than left unset.
             EXPECT_EQ(defaults.objectForKey("admin").textOr(), "NotAdmin");
             EXPECT_EQ(LoginSession::password(), "pw");
         }},
        // The registration above signed user 8 in.
        {"reload the user",
         "user/identification/UserInfo",
         "GET",
         true,
         kAdministrator,
         {{"userId", "8"}},
         {},
         [](auto& s, auto& o) { PortAPI::getUserInfoWithUserId(s, "1", o.success(), o.failed()); }},
    });
    // The operations that hide the indicator did.
    EXPECT_GT(hidden, 0);
}

TEST_F(AccountOperationsTest, BlacklistNotifications) {
    std::vector<kit::Value> posted;
    auto owner = std::make_shared<int>(0);
    for (const char* name : {"SelectIsBlackUserSuccess", "AddBlackSuccess"}) {
        // The name is captured by value because the loop variable is gone when a notification
        // arrives; the copied pointer stays valid, since it points to a string literal.
        kit::NotificationCenter::defaultCenter().addObserver(
            owner, name, nullptr, [&posted, name](const kit::Notification& n) {
                // Both notifications go into one list with their names, so the checks below can
                // rely on order: index 0 is the answer to the question, index 1 the removal.
                posted.push_back(kit::Value(kit::Dictionary{{"name", name}, {"info", n.userInfo}}));
            });
    }
    script("/pellak/rest/blackUser/isBlackUser", kit::testing::served::kIsBlackUser);
    // Both callbacks count into the same variable because neither may run: a positive answer is
    // told by notification alone, which is also why the wait below watches the list and not an
    // outcome.
    int calls = 0;
    PortAPI::isBlackUser(
        *sender, "77", [&] { ++calls; }, [&](const auto&) { ++calls; });
    ASSERT_TRUE(kit::testing::runUntil([&] { return !posted.empty(); }, 20));
    EXPECT_EQ(posted[0]["info"]["blackId"].textOr(), "12");
    // The question names the other user as userBlackId, whereas adding to the blacklist sends
    // blackUserId.
    EXPECT_EQ(sent("/pellak/rest/blackUser/isBlackUser")[0].param("userBlackId"), "77");

    script("/pellak/rest/blackUser/delete", R"({"result":1})");
    Outcome removed;
    PortAPI::deleteBlack(*sender, "12", removed.success(), removed.failed());
    finish(removed);
    ASSERT_EQ(posted.size(), 2u);
    // A removal is announced under this name and without any info, so an observer cannot tell from
    // it which entry has gone and has to load the list again.
    EXPECT_EQ(posted[1]["name"].textOr(), "AddBlackSuccess");
    EXPECT_TRUE(posted[1]["info"].isNone());

    // A refused or failed question shows the server error and posts nothing.
    for (auto reply : {ServerReply::json(R"({"result":0})"), ServerReply::json("{}", 500)}) {
        // Without the reset, the toast of the first pass would end the second pass's wait at once
        // and the list would hold two texts.
        kit::ToastCenter::resetDefaultCenter();
        script("/pellak/rest/blackUser/isBlackUser", reply);
        // Null callbacks are passed on purpose: the call has to get through a refusal and a
        // failure without them.
        PortAPI::isBlackUser(*sender, "77", nullptr, nullptr);
        ASSERT_TRUE(kit::testing::runUntil([&] { return !toasts().empty(); }, 20));
        EXPECT_EQ(toasts(), std::vector<std::string>{"服务器错误"});
    }
    // Still the two from above, so neither pass of the loop posted anything.
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(calls, 0);
}

TEST_F(AccountOperationsTest, RegistrationWithoutAPictureStillSendsTheIdentity) {
    script("user/identification/regist", kRegistered);
    Outcome outcome;
    // With no picture the header parameter must be left out altogether, not sent empty, and the
    // identity that follows it in the argument list must not be lost with it.
    PortAPI::userRegist(*sender, "138", "pw", "1", 2, "x", "10", std::nullopt, 3, outcome.success(),
                        outcome.failed());
    finish(outcome);
    const auto request = sent("user/identification/regist").back();
    EXPECT_FALSE(request.hasParam("header"));
    EXPECT_EQ(request.param("identity"), "3");
}

TEST_F(AccountOperationsTest, ReloadingTheUserKeepsThePasswordAndTagsThePush) {
    // The reply to a reload carries no password, so one is planted first; a reload that stored the
    // session afresh would overwrite it.
    kit::SecureStore::standard().setObject(kit::Value("typed"), "password");
    script("user/identification/UserInfo", kAdministrator);
    Outcome outcome;
    PortAPI::getUserInfoWithUserId(*sender, "1", outcome.success(), outcome.failed());
    finish(outcome);
    EXPECT_EQ(LoginSession::password(), "typed");
    EXPECT_EQ(tagged, 1);
    // The reply does name an admin, "A", but a reload does not write it to the defaults, where
    // registration does set this key.
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("admin").isNone());

    // A refusal hands on the server's message and shows it.
    script("user/identification/UserInfo", R"({"error":3,"message":"停用"})");
    // A fresh outcome is needed, as the first one already holds a success.
    Outcome refused;
    PortAPI::getUserInfoWithUserId(*sender, "1", refused.success(), refused.failed());
    finish(refused);
    EXPECT_EQ(refused.failure->value.textOr(), "停用");
    // Only the last toast is compared, because the toasts are not reset between the two calls.
    EXPECT_EQ(toasts().back(), "停用");
}

TEST_F(AccountOperationsTest, OfflineFailuresShowTheNetworkTextOnce) {
    // Only the reported reachability changes. The server still answers, here with a 500, so the
    // test shows that being offline decides the text.
    NetworkObject::setReachable(false);
    script("/pellak/rest/blackUser/add", ServerReply::json("{}", 500));
    Outcome outcome;
    PortAPI::addBlack(
        *sender, "1", [](const std::string&) {}, outcome.failed());
    finish(outcome);
    // Comparing the whole list proves two things: the network text replaces the server error that
    // the table's row names, and it is shown once.
    EXPECT_EQ(toasts(), std::vector<std::string>{"当前网络不可用，请检查你的网络设置"});
}

TEST_F(AccountOperationsTest, SecondHandshakeKeepsItsAnswerInTheSecureStore) {
    // The server tells the asking address first, then hands out a token for its digest.
    const std::string address = R"({"error":0,"data":{"ip":"203.0.113.9"}})";
    const std::string token = R"({"error":0,"data":{"token":"head"}})";
    kit::testing::served::expectServedRoute("user/identification/getcookie", address);
    kit::testing::served::expectServedRoute("user/identification/getcookie", token);
    // Both steps of the handshake ask the same route, so the reply is chosen by the request:
    // without "un" the address comes back, with it the token.
    server.setFallback([address, token](const kit::testing::ServerRequest& request) {
        return ServerReply::json(request.hasParam("un") ? token : address);
    });
    Outcome outcome;
    PortAPI::getCookie(*sender, outcome.success(), outcome.failed());
    finish(outcome);
    // Two requests are made, but the caller hears of one success, after the second.
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(kit::SecureStore::standard().objectForKey("kCookieHead")["token"].textOr(), "head");
    // The token must not be left in the plain defaults as well.
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("kCookieHead").isNone());
    // The last request is the second step; its "un" is the address from the first reply, put
    // through MD5 twice.
    EXPECT_EQ(server.lastRequest()->param("un"), XTDigest::md5Digest(XTDigest::md5Digest("203.0.113.9")));
}

} // namespace
} // namespace pellak::testing
