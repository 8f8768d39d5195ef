// The user-centre, account-change and pay-password operations, and payment, order posts and
// share reports: one table each of requests, results, toasts and failure roads, then the rules
// that differ (password forms, the pay-password envelope, the payment precondition, size texts).

#include "CoreLib/String+XTDigest.h"
#include "Entity/NewSingleCenterConVO.h"
#include "Entity/QiNiuImageVO.h"
#include "PortAPIFixture.h"
#include "kit/foundation/Json.h"
#include "net/PortAPI+Payment.h"
#include "net/PortAPI+UserCentre.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// The shared NewSingleCenterConVO outlives a single test, and the user centre call fills it. This
// fixture empties it on both sides of each test, so a record left by one test cannot satisfy the
// check of another.
class UserCentreTest : public PortAPITest {
protected:
    // The base fixture is set up first, and the shared record is emptied after it, before the test
    // body runs.
    void SetUp() override {
        PortAPITest::SetUp();
        NewSingleCenterConVO::resetShared();
    }
    // This undoes SetUp in reverse order: the record goes while the base fixture still stands,
    // then the base is torn down.
    void TearDown() override {
        NewSingleCenterConVO::resetShared();
        PortAPITest::TearDown();
    }
};

// An empty list of toasts, spelled out in rows that must say "no toast here" to reach a later
// field or to replace a default. A row that ends before the toast fields keeps the defaults of
// OperationCase.
const std::vector<std::string> kNone{};

// Each row gives a path, a method, a scripted reply, the parameters to find, the parameters that
// must be absent, the call, and a check of what the caller received. The toast lists follow. A row
// may also bring its own refusing reply as its last field, as the share address does.
TEST_F(UserCentreTest, UserCentreAndAccountChangesByTheTable) {
    checkOperations({
        {"registration setting",
         "config/fastregister",
         "POST",
         true,
         R"({"error":0,"data":1})",
         {},
         {},
         [](auto& s, auto& o) { PortAPI::fasterregister(s, o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value.integerValue(), 1); },
         kNone,
         kNone,
         // A network failure shows its description.
         {"*"}},
        {"user centre",
         "user/info/Y29sbGVjdA",
         "POST",
         true,
         R"({"error":0,"data":{"wallet":{"cash":"1.00"},"activeRank":3,"modules":[{"moduleCode":"107","name":"倒计时"}]}})",
         {{"from", "ios"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             // singleCenter hands over a typed record, which o.received() is not used for here.
             // The lambda therefore counts the success itself and wraps the record in a Value, and
             // the check below unwraps it again.
             PortAPI::singleCenter(
                 s, [&o](const auto& record) { ++o.successes, o.value = kit::Value(record); }, o.failed());
         },
         [](const Outcome& o) {
             // The check needs the typed record back, because the fields it reads belong to
             // NewSingleCenterConVO and not to the raw reply.
             const auto record = o.value.objectAs<NewSingleCenterConVO>();
             EXPECT_EQ(record->activeRank, "3");
             // The scripted reply has no "order" at all, and the record must show that as none.
             EXPECT_TRUE(record->order.isNone());
             // A wrong count has to stop the check here, since the next line reads element 0.
             ASSERT_EQ(record->modules->size(), 1u);
             EXPECT_EQ((*record->modules)[0]->modulevo->name, "倒计时");
             // One call must have two effects: the caller gets the record, and the shared record
             // carries the same modules.
             EXPECT_EQ(NewSingleCenterConVO::sharedConVO()->modules, record->modules);
             // The server sends the rank as a number: the record holds its text, the stored
             // dictionary the reply as it came.
             EXPECT_EQ(kit::UserDefaults::standard()
                           .objectForKey("userSingleCenterConVOByDic")["activeRank"]
                           .integerValue(),
                       3);
         },
         kNone,
         kNone,
         kNone},
        {"phone number",
         "/pellak/rest/user/updateTel",
         "POST",
         false,
         R"({"result":1})",
         {{"newTel", "139"}, {"smsValidCode", "4321"}, {"password", "typed pw"}},
         {},
         [](auto& s, auto& o) {
             // The password travels exactly as typed in this call. The password change in the next
             // row sends digests instead, so the two forms must not be unified.
             PortAPI::updateTelPhone(s, "139", "4321", "typed pw", o.success(), o.failed());
         }},
        {"password",
         "/pellak/rest/user/updatePassword",
         "POST",
         false,
         R"({"result":1})",
         {{"oldPassword", XTDigest::md5Digest("old")},
          {"newPassword", XTDigest::md5Digest("new")},
          {"confirmNewPassword", XTDigest::md5Digest("new2")},
          {"encryption", "1"}},
         {},
         [](auto& s, auto& o) {
             // The new password and its confirmation differ on purpose. Each must arrive as the
             // digest of its own argument, which shows that the confirmation is neither copied
             // from the new password nor compared with it before sending.
             PortAPI::updatePassword(s, "old", "new", "new2", "1", o.success(), o.failed());
         }},
        {"sex",
         "user/info/Y2hhbmdl",
         "POST",
         true,
         R"({"error":0,"data":2})",
         {{"sex", "2"}},
         {},
         [](auto& s, auto& o) {
             // The reply carries the number 2 but the callback takes a string, so the check
             // expects the text "2". The lambda counts the success and stores the text, as the
             // user centre row does for its record.
             PortAPI::updateUserSex(
                 s, "2", [&o](const std::string& t) { ++o.successes, o.value = kit::Value(t); }, o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "2"); }},
        {"QR-code picture",
         "/pellak/rest/system/getQRCode",
         "GET",
         false,
         R"({"error":0,"obj":"http://qr.png"})",
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::getSingleCenterSetting(s, o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "http://qr.png"); },
         kNone,
         kNone,
         kNone},
        {"share address",
         "/pellak/rest/system/getRecommendAddress",
         "GET",
         false,
         R"({"error":0})",
         {{"plateform", "IOS"}},
         {},
         [](auto& s, auto& o) { PortAPI::singleCenterSettingShare(s, o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value, kit::json::parse(R"({"recommendAddress":""})")); },
         kNone,
         {"拒绝"},
         {"服务器错误"},
         R"({"error":1,"message":"拒绝","msg":"拒绝"})"},
    });
}

// The operations differ in how they send a password: verify sends "123456" as typed, while set,
// change and both reset steps send MD5 digests. Set, change and reset also share one path, so the
// parameter names are what tells them apart.
TEST_F(UserCentreTest, PayPasswordByTheTable) {
    std::vector<OperationCase> cases = {
        {"exists?",
         "user/password/aW5pdGlhbGl6ZQ",
         "POST",
         false,
         R"({"error":0,"data":true})",
         {},
         {},
         [](auto& s, auto& o) { PortAPI::judgeHavePayPassword(s, o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_TRUE(o.value.boolValue()); }},
        {"verify",
         "user/password/VmVyaWZ5",
         "POST",
         true,
         R"({"error":0,"data":{"result":true}})",
         {{"payPassword", "123456"}},
         {},
         [](auto& s, auto& o) { PortAPI::yanzhenOldPayPassword(s, "123456", o.received(), o.failed()); }},
        {"set",
         "user/password/U2V0",
         "POST",
         true,
         R"({"error":0,"data":{"result":true}})",
         {{"payPassword", XTDigest::md5Digest("654321")}, {"password", XTDigest::md5Digest("login")}},
         {},
         [](auto& s, auto& o) {
             // The login password comes first in the arguments and the pay password second.
             // Swapping them would still compile, but the two digests would arrive under each
             // other's names.
             PortAPI::settingPayPasswordLoginPayPassword(s, "login", "654321", o.received(), o.failed());
         }},
        {"change",
         "user/password/U2V0",
         "POST",
         true,
         R"({"error":0,"data":{"result":true}})",
         {{"oldPayPassword", XTDigest::md5Digest("login")},
          {"newPayPassword", XTDigest::md5Digest("111111")}},
         {},
         [](auto& s, auto& o) {
             // The first argument goes out as oldPayPassword, whatever its text says, and the
             // second as newPayPassword.
             PortAPI::modifyOldPayPassword(s, "login", "111111", o.received(), o.failed());
         }},
        {"reset check",
         "user/password/U2V0",
         "POST",
         true,
         R"({"error":0,"data":{"result":true,"msg":"验证通过"}})",
         {{"password", XTDigest::md5Digest("login")}, {"code", "9999"}},
         {"newPayPassword"},
         [](auto& s, auto& o) {
             // Passing nullopt as the new password makes this the checking step: password and code
             // are sent, and newPayPassword must be absent rather than empty.
             PortAPI::findonePayPassword(s, "login", "9999", std::nullopt, o.received(), o.failed());
         }},
        {"reset",
         "user/password/U2V0",
         "POST",
         true,
         R"({"error":0,"data":{"result":true}})",
         {{"newPayPassword", XTDigest::md5Digest("222222")}},
         {},
         [](auto& s, auto& o) {
             // The same method with a new password given is the step that sets it, so
             // newPayPassword must now appear as a digest.
             PortAPI::findonePayPassword(s, "login", "9999", "222222", o.received(), o.failed());
         }},
    };
    // The rows are changed through a reference before they are checked, which is why the table is
    // not const. Both lists become empty for every row, so a refusal and a network failure alike
    // must stay silent here.
    for (auto& c : cases) {
        c.refusalToasts = {};
        c.networkToasts = {};
    }
    checkOperations(cases);

    // A refusal inside data hands on data.msg; a success hands on the whole data.
    struct Case {
        // The scripted reply, which is also printed when an expectation fails, so the message
        // names the case.
        const char* reply;
        bool succeeds;
        // What the caller must be given: the value passed to the success callback, or the value
        // inside the failure.
        kit::Value handed;
    };
    // An envelope with "error":0 is not enough for success. The second reply has no result and
    // still counts as a refusal, the third is refused with error 5, and the last one must arrive
    // whole, its "extra" field included.
    const Case replies[] = {
        {R"({"error":0,"data":{"result":false,"msg":"支付密码错误"}})", false, kit::Value("支付密码错误")},
        {R"({"error":0,"data":{"msg":"无结果"}})", false, kit::Value("无结果")},
        {R"({"error":5,"data":{"msg":"稍后再试"}})", false, kit::Value("稍后再试")},
        {R"({"error":0,"data":{"result":true,"extra":1}})", true,
         kit::json::parse(R"({"result":true,"extra":1})")},
    };
    // The same call runs once for each reply. The Outcome is created inside the loop, so its
    // counters start at zero every time.
    for (const auto& c : replies) {
        script("user/password/VmVyaWZ5", c.reply);
        Outcome outcome;
        PortAPI::yanzhenOldPayPassword(*sender, "123456", outcome.received(), outcome.failed());
        finish(outcome);
        // Comparing with exactly 1 also catches a success reported twice: two successes make the
        // left side false where true is expected.
        EXPECT_EQ(outcome.successes == 1, c.succeeds) << c.reply;
        // The value is looked for where the expected result puts it. The failure is dereferenced
        // only for a case that should be refused, because a success leaves none to read.
        EXPECT_EQ(c.succeeds ? outcome.value : outcome.failure->value, c.handed) << c.reply;
    }
    // The refusals above are handed to the caller, and showing them is left to the caller: none
    // may appear as a toast.
    EXPECT_TRUE(toasts().empty());
}

// Payment hands on the inner data.obj, while an order post hands on data itself. The reports have
// no value to check.
TEST_F(UserCentreTest, PaymentOrderPostsAndReportsByTheTable) {
    auto small = kit::create<QiNiuImageVO>();
    small->imageURL = "http://img/1.jpg";
    // Exactly one mebibyte, 1048576 bytes, is the largest size still written in K. The second
    // picture is one byte larger and must switch to M, so the pair covers both units.
    small->sizes = 1024 * 1024;
    auto large = kit::create<QiNiuImageVO>();
    large->imageURL = "http://img/2.jpg";
    large->sizes = 1024 * 1024 + 1;
    // The order rows capture these lists by reference and pass their addresses on, so both lists
    // must outlive the checkOperations call below.
    const std::vector<std::shared_ptr<QiNiuImageVO>> pictures{small, large};
    const std::vector<std::shared_ptr<QiNiuImageVO>> none;

    std::vector<OperationCase> cases = {
        {"pay cash",
         "cbuy/order/UGF5",
         "POST",
         true,
         R"({"error":0,"data":{"obj":{"orderId":1001,"channel":"cash","status":"paid","balance":"56.60"}}})",
         {{"orderId", "O1"},
          {"money", "9.90"},
          {"channel", "cash"},
          {"orderType", "1"},
          {"password", XTDigest::md5Digest("123456")}},
         {},
         [](auto& s, auto& o) {
             // The reply nests the order under data.obj, and the check reads "status" directly
             // from the value, so the caller gets the inner object. The pay password is sent as
             // its digest.
             PortAPI::getPayCerOrderId(s, kit::Value("O1"), kit::Value("9.90"), kit::Value("cash"),
                                       kit::Value("1"), "123456", o.received(), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value["status"].textOr(), "paid"); }},
        {"pay online",
         "cbuy/order/UGF5",
         "POST",
         true,
         R"({"error":0,"data":{"obj":{"credential":"c"}}})",
         {{"channel", "alipay"}},
         {"password"},
         [](auto& s, auto& o) {
             // Without a pay password the parameter must be left out altogether. The call also
             // shows that the amount may be a number and that an empty order type does not stop
             // the request.
             PortAPI::getPayCerOrderId(s, kit::Value("O1"), kit::Value(5), kit::Value("alipay"), kit::Value(),
                                       std::nullopt, o.received(), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value["credential"].textOr(), "c"); }},
        {"order post",
         "cbuy/circle/QWRk",
         "POST",
         true,
         R"({"error":0,"data":{"circleId":3,"msg":"分享成功"}})",
         {{"goodsId", ""}, {"cycleId", "C"}, {"text", "好物"}},
         {},
         [&pictures](auto& s, auto& o) {
             // A missing goods id is still sent, as an empty string, which differs from the
             // missing password of an online payment.
             PortAPI::shareOrderGoodsId(s, std::nullopt, "C", "好物", &pictures, o.received(), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value["circleId"].integerValue(), 3); }},
        {"order post without pictures",
         "cbuy/circle/QWRk",
         "POST",
         true,
         R"({"error":0,"data":{}})",
         {},
         {"image"},
         [&none](auto& s, auto& o) {
             // An empty list is passed here, not a null pointer, and it must leave out "image"
             // instead of sending an empty JSON array.
             PortAPI::shareOrderGoodsId(s, "G", std::nullopt, std::nullopt, &none, o.received(), o.failed());
         }},
        {"circle report",
         "share/share",
         "POST",
         false,
         R"({"error":0})",
         {{"circleId", "7"}, {"module", "circle"}},
         {},
         [](auto& s, auto& o) { PortAPI::circleShangBao(s, "7", o.success(), o.failed()); }},
        {"page report",
         "share/share",
         "POST",
         false,
         R"({"error":0})",
         {{"productId", "8"}, {"module", "product"}},
         {},
         [](auto& s, auto& o) { PortAPI::html5ShangBao(s, "product", "8", o.success(), o.failed()); }},
    };
    // As with the pay password, these operations must keep quiet on refusal and on network
    // failure, so both lists are emptied before the check.
    for (auto& c : cases) {
        c.refusalToasts = {};
        c.networkToasts = {};
    }
    checkOperations(cases);

    // The pictures' JSON.
    script("cbuy/circle/QWRk", R"({"error":0,"data":{}})");
    Outcome posted;
    // This post is made outside the table because its "image" parameter is JSON. The expectation
    // below parses both sides, so spacing and the order of keys do not matter, while the order of
    // the pictures does.
    PortAPI::shareOrderGoodsId(*sender, "G", "C", "t", &pictures, posted.received(), posted.failed());
    finish(posted);
    EXPECT_EQ(
        kit::json::parse(sent("cbuy/circle/QWRk").back().param("image")),
        kit::json::parse(
            R"([{"path":"http://img/1.jpg","size":"1024.0K"},{"path":"http://img/2.jpg","size":"1.0M"}])"));

    // The buy server's refusal hands on data.msg.
    script("cbuy/order/UGF5", R"({"error":2,"data":{"msg":"余额不足"}})");
    Outcome refused;
    PortAPI::getPayCerOrderId(*sender, kit::Value("O1"), kit::Value("1"), kit::Value("cash"), kit::Value("1"),
                              "1", refused.received(), refused.failed());
    finish(refused);
    // The text comes from inside data, as with the pay password, and reaches the caller as the
    // failure's value.
    EXPECT_EQ(refused.failure->value.textOr(), "余额不足");
}

TEST_F(UserCentreTest, AnIncompleteOrderIsNotSentButTheCallerHearsBack) {
    // Each tuple spoils one of the three required fields in its own way: no order id, an amount of
    // nothing but white space, and a channel holding the literal text "(null)". The other two
    // fields are filled, so the spoiled one must be what stops the payment.
    for (const auto& [orderId, money, channel] :
         {std::tuple{kit::Value(), kit::Value("1"), kit::Value("cash")},
          std::tuple{kit::Value("O"), kit::Value(" \n"), kit::Value("cash")},
          std::tuple{kit::Value("O"), kit::Value("1"), kit::Value("(null)")}}) {
        // Requests are cleared in every round, so that the emptiness check at the end speaks of
        // this call alone.
        server.clearRequests();
        Outcome outcome;
        PortAPI::getPayCerOrderId(*sender, orderId, money, channel, kit::Value("1"), "1", outcome.received(),
                                  outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.failures, 1);
        // The failure must be distinguishable from a lost connection, since no request was
        // attempted.
        EXPECT_FALSE(outcome.failure->isNetworkFailure());
        EXPECT_TRUE(server.requests().empty());
    }
}

// Sizes are divided by 1024 or by 1048576 and shown with one decimal: 512 bytes give 0.5K. The
// switch to M needs more than 1048576 bytes, so exactly that many still read 1024.0K, and one more
// byte reads 1.0M.
TEST_F(UserCentreTest, PictureSizeTexts) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0.0K"},
        {512, "0.5K"},
        {1024 * 1024, "1024.0K"},
        {1024 * 1024 + 1, "1.0M"},
        {5 * 1024 * 1024, "5.0M"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(PortAPI::pictureSizeText(bytes), text) << bytes;
    }
}

} // namespace
} // namespace pellak::testing
