// The session token layer against a scripted route API server: the two-step handshake, the
// token header, renewal on 401 (once per call), refusals and transport failures.

#include "CoreLib/String+XTDigest.h"
#include "NetLayerFixture.h"
#include "kit/foundation/SecureStore.h"
#include "kit/net/URLError.h"
#include "net/Object+HttpWithSession.h"
#include "support/ServedReplies.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;
using kit::testing::ServerRequest;

// What a token call delivered.
struct TokenDelivery {
    // Counters rather than a flag, so that a call which delivers twice, or both succeeds and
    // fails, is noticed: wait() requires the two to add up to exactly 1.
    int successes = 0;
    int failures = 0;
    kit::Value reply;
    HttpWithSession::Failure failure;
    bool done() const { return successes + failures > 0; }
    // The block holds this object's address. A TokenDelivery must therefore stay in place and
    // alive until its call has ended, and must not be copied or moved in between.
    HttpWithSession::SuccessBlock onSuccess() {
        return [this](const HTTP::OperationPtr&, const kit::Value& value) {
            ++successes;
            reply = value;
        };
    }
    HttpWithSession::FailureBlock onFailure() {
        return [this](const HTTP::OperationPtr&, const HttpWithSession::Failure& value) {
            ++failures;
            failure = value;
        };
    }
};

// Plays the route API server on one path, /index.php, where the "r" parameter tells handshake
// steps from ordinary calls. Tests steer it through the members at the end: the two step replies,
// the expired reply and alwaysExpired. tokensIssued links both halves, as handshake() raises it
// and api() accepts just the token with that number.
class SessionTokenTest : public NetLayerTest {
protected:
    void SetUp() override {
        NetLayerTest::SetUp();
        // School "10" and user "42" come back below as the common parameters schoolId and userId.
        storeSession("10", "42", "1.4.1");
        // The handshake: the first step tells the address, the second hands out a token.
        server.route("*", "/index.php", [this](const ServerRequest& request) {
            if (request.param("r") == "user/identification/getcookie") {
                return handshake(request);
            }
            return api(request);
        });
    }

    ServerReply handshake(const ServerRequest& request) {
        // Both steps use the same route; the "un" parameter marks the second one.
        if (!request.hasParam("un")) {
            return firstStep;
        }
        // The second step must prove it read the first: "un" is the MD5 digest of the MD5 digest
        // of the address in firstStep. The address is written out here again, so a change to
        // firstStep has to be made in both places.
        EXPECT_EQ(request.param("un"), XTDigest::md5Digest(XTDigest::md5Digest("203.0.113.9")));
        // Raised before the reply is built, so the first token is "tok-1" and the count always
        // matches the newest token handed out.
        ++tokensIssued;
        // Status 0 means that the test scripted no second step, and a fresh numbered token is
        // issued. A test that sets secondStep gets that reply instead.
        return secondStep.status != 0 ? secondStep : ServerReply::json(issued(tokensIssued));
    }
    // The second step's answer as the server sends it: the token under "token".
    static std::string issued(int number) {
        return R"({"error":0,"data":{"token":"tok-)" + std::to_string(number) + R"("}})";
    }

    ServerReply api(const ServerRequest& request) {
        const std::string token = request.header("token").value_or("");
        // A missing token and an outdated one are both answered as expired. Before a handshake the
        // count is 0, so a test that stores "tok-0" would hold a valid token; after one renewal
        // "tok-0" is stale and "tok-1" is valid.
        if (alwaysExpired || token.empty() || token != "tok-" + std::to_string(tokensIssued)) {
            return ServerReply::json(expiredReply);
        }
        // Echoes the token back, so a test can tell from the delivered reply which token the
        // successful request carried.
        return ServerReply::json(R"({"error":0,"data":{"token":")" + token + R"("}})");
    }

    // Leaves out the handshake steps and keeps the order of arrival, so index 0 is the first send
    // of a call and index 1 its repeat.
    std::vector<ServerRequest> apiRequests() const {
        std::vector<ServerRequest> out;
        for (const auto& request : server.requests("/index.php")) {
            if (request.param("r") != "user/identification/getcookie") {
                out.push_back(request);
            }
        }
        return out;
    }

    void wait(TokenDelivery& delivery) {
        // A fatal failure here leaves just this helper, and the calling test runs on. That is why
        // the tests check the counts again themselves before they use the reply or the error.
        ASSERT_TRUE(kit::testing::runUntil([&] { return delivery.done(); }, 20));
        // Lets work still queued run to its end, so that a second delivery would be counted before
        // the check below.
        kit::testing::runUntilIdle();
        EXPECT_EQ(delivery.successes + delivery.failures, 1);
    }

    ServerReply firstStep = ServerReply::json(R"({"error":0,"data":{"ip":"203.0.113.9"}})");
    // Status 0 marks the reply as not scripted; see handshake().
    ServerReply secondStep{0, "", "", {}, 0, false};
    std::string expiredReply = R"({"error":401,"message":"expired"})";
    bool alwaysExpired = false;
    int tokensIssued = 0;
};

TEST_F(SessionTokenTest, FirstRequestRenewsTheTokenAndIsSentAgain) {
    // Holds the handwritten handshake replies to the shape of the model reply for this route, so
    // that the script cannot drift away from it unnoticed.
    kit::testing::served::expectServedRoute("user/identification/getcookie", firstStep.body);
    kit::testing::served::expectServedRoute("user/identification/getcookie", issued(1));
    kit::Dictionary params{{"page", 1}};
    TokenDelivery delivery;
    auto operation = HttpWithSession::CookiesGET(*sender, route("r=market/list"), kit::Value(params), 5,
                                                 delivery.onSuccess(), delivery.onFailure());
    ASSERT_TRUE(operation);
    wait(delivery);
    ASSERT_EQ(delivery.successes, 1);
    EXPECT_EQ(delivery.reply["data"]["token"].textOr(), "tok-1");

    const auto sent = apiRequests();
    // The first send has no token and is answered 401; the handshake then yields "tok-1" and the
    // same call goes out again with it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].header("token"));
    EXPECT_EQ(sent[1].header("token"), "tok-1");
    for (const auto& request : sent) {
        EXPECT_EQ(request.param("page"), "1");
        EXPECT_EQ(request.param("userId"), "42");
        EXPECT_EQ(request.param("from"), "ios");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    }
    // With a token the token is the only field the layer sets.
    EXPECT_FALSE(sent[1].header("User-Agent"));
    EXPECT_FALSE(sent[1].header("Accept-Language"));
    // The first send had no token to set, and so still carries the User-Agent field.
    EXPECT_TRUE(sent[0].header("User-Agent"));

    // The handshake went out without common parameters.
    const auto handshakes = server.requests("/index.php");
    // The unfiltered list starts with the refused call at index 0, so the two handshake steps are
    // at 1 and 2.
    ASSERT_GE(handshakes.size(), 3u);
    EXPECT_EQ(handshakes[1].query, "r=user/identification/getcookie");
    EXPECT_EQ(handshakes[2].query, "r=user/identification/getcookie&un=" +
                                       XTDigest::md5Digest(XTDigest::md5Digest("203.0.113.9")));

    // The token is kept under its key in the secure store, never in the user defaults.
    EXPECT_EQ(HttpWithSession::cookieSession()["token"].textOr(), "tok-1");
    EXPECT_EQ(kit::SecureStore::standard().objectForKey("kCookieSession")["token"].textOr(), "tok-1");
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("kCookieSession").isNone());

    // The next call uses the stored token straight away.
    TokenDelivery next;
    HttpWithSession::CookiesPOST(*sender, route("r=market/add"), kit::Value(kit::Dictionary{}), 5,
                                 next.onSuccess(), next.onFailure());
    wait(next);
    EXPECT_EQ(next.successes, 1);
    // Two sends from the first call and one from this one. A fourth would mean that the stored
    // token was not used or not accepted.
    EXPECT_EQ(apiRequests().size(), 3u);
    EXPECT_EQ(apiRequests().back().method, "POST");
    EXPECT_EQ(tokensIssued, 1);
}

// Every call of a launch goes out at once without a token and is answered 401 together: one
// token serves them all, so that the one a login goes out with stays the session's.
TEST_F(SessionTokenTest, CallsAnsweredExpiredTogetherShareOneRenewal) {
    // Created at full size before the first call, because the blocks keep pointers to the elements
    // and a growing vector would move them.
    std::vector<TokenDelivery> deliveries(4);
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        // The loop sends the calls without waiting in between, so each goes out before any renewal
        // could have stored a token.
        HttpWithSession::CookiesGET(*sender, route("r=a/b" + std::to_string(i)),
                                    kit::Value(kit::Dictionary{}), 0, deliveries[i].onSuccess(),
                                    deliveries[i].onFailure());
    }
    ASSERT_TRUE(kit::testing::runUntil(
        [&] {
            return std::all_of(deliveries.begin(), deliveries.end(),
                               [](const TokenDelivery& d) { return d.done(); });
        },
        20));
    kit::testing::runUntilIdle();
    for (const auto& delivery : deliveries) {
        ASSERT_EQ(delivery.successes, 1);
        EXPECT_EQ(delivery.reply["data"]["token"].textOr(), "tok-1");
    }
    // Four expired answers, one handshake. With a renewal per call the count would reach 4, and
    // each new token would make the earlier ones invalid on this server.
    EXPECT_EQ(tokensIssued, 1);
    EXPECT_EQ(HttpWithSession::cookieSession()["token"].textOr(), "tok-1");

    // A call sent with the token before a renewal and answered after it is sent again with the
    // new token, not renewed once more.
    server.clearRequests();
    // One token has been issued by now, so the server accepts "tok-1" and treats the "tok-0"
    // stored here as expired.
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok-0"}}), "kCookieSession");
    server.route("*", "/index.php", [this](const ServerRequest& request) {
        if (request.param("r") == "user/identification/getcookie") {
            return handshake(request);
        }
        if (request.header("token") == "tok-0") {
            // Another call renewed the token while this one was out.
            kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok-1"}}),
                                                   "kCookieSession");
        }
        // The store already holds "tok-1" when this request, still carrying "tok-0", is answered
        // 401. The layer has to notice that the stored token differs from the one it sent.
        return api(request);
    });
    TokenDelivery late;
    HttpWithSession::CookiesGET(*sender, route("r=a/late"), kit::Value(kit::Dictionary{}), 0,
                                late.onSuccess(), late.onFailure());
    wait(late);
    ASSERT_EQ(late.successes, 1);
    EXPECT_EQ(late.reply["data"]["token"].textOr(), "tok-1");
    EXPECT_EQ(tokensIssued, 1);
    // One send with "tok-0" and one with "tok-1"; the unchanged count of issued tokens shows that
    // no handshake came between them.
    EXPECT_EQ(apiRequests().size(), 2u);
}

TEST_F(SessionTokenTest, ResendingAddsTheCommonParametersStoredThen) {
    kit::Dictionary params{{"q", "x"}};
    server.route("*", "/index.php", [this](const ServerRequest& request) {
        if (request.param("r") == "user/identification/getcookie") {
            // A login elsewhere changes the stored user while the token is renewed.
            if (request.hasParam("un")) {
                // Changed during the second step, thus after the first send and before the repeat.
                // The repeat must carry user 77, which it would not if the parameters of the first
                // send were reused as they were.
                kit::UserDefaults::standard().setObject(kit::Value("77"), "userIdNumber");
            }
            return handshake(request);
        }
        return api(request);
    });
    TokenDelivery delivery;
    HttpWithSession::CookiesGET(*sender, route("r=a/b"), kit::Value(params), 0, delivery.onSuccess(),
                                delivery.onFailure());
    wait(delivery);
    const auto sent = apiRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].param("userId"), "42");
    EXPECT_EQ(sent[1].param("userId"), "77");
    EXPECT_EQ(params.get("userId").textOr(), "77"); // the same dictionary both times
}

TEST_F(SessionTokenTest, SecondExpiredAnswerReachesTheCaller) {
    // The code counts as expired both as a number and as a string.
    for (const char* expired : {R"({"error":401})", R"({"error":"401"})"}) {
        SCOPED_TRACE(expired);
        server.clearRequests();
        // Makes the server refuse even the token it has just issued, so the renewal cannot help.
        alwaysExpired = true;
        expiredReply = expired;
        TokenDelivery delivery;
        HttpWithSession::CookiesGET(*sender, route("r=a/b"), kit::Value(kit::Dictionary{}), 0,
                                    delivery.onSuccess(), delivery.onFailure());
        wait(delivery);
        // The second 401 arrives through the success block as an ordinary reply. Callers have to
        // look at "error" themselves, since the failure block is not used for it.
        ASSERT_EQ(delivery.successes, 1);
        EXPECT_EQ(delivery.reply["error"].integerValue(), 401);
        EXPECT_EQ(apiRequests().size(), 2u); // sent, renewed, sent once more: no endless loop
    }
}

TEST_F(SessionTokenTest, RefusedHandshakeGivesTheCallerTheRefusingReply) {
    struct Case {
        const char* name;
        ServerReply first;
        ServerReply second;
    };
    // An "error" of 0 is not enough for a step to pass: a first step without the address and a
    // second without a token end the call just like an outright refusal.
    const std::vector<Case> cases = {
        {"first step refused", ServerReply::json(R"({"error":3,"message":"no"})"), ServerReply{}},
        {"second step refused", ServerReply::json(R"({"error":0,"data":{"ip":"203.0.113.9"}})"),
         ServerReply::json(R"({"error":5,"message":"no"})")},
        {"no address", ServerReply::json(R"({"error":0,"data":{}})"), ServerReply{}},
        {"no token", ServerReply::json(R"({"error":0,"data":{"ip":"203.0.113.9"}})"),
         ServerReply::json(R"({"error":0,"data":{}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        firstStep = c.first;
        secondStep = c.second;
        TokenDelivery delivery;
        HttpWithSession::CookiesGET(*sender, route("r=a/b"), kit::Value(), 0, delivery.onSuccess(),
                                    delivery.onFailure());
        wait(delivery);
        ASSERT_EQ(delivery.failures, 1);
        // A refusal is told from a transport failure by which member is set: here there is a reply
        // and no error.
        EXPECT_FALSE(delivery.failure.error);
        EXPECT_TRUE(delivery.failure.reply.isDictionary());
        // A failed handshake must leave nothing in the store. It also means that the next case
        // starts without a token and has to go through the handshake again.
        EXPECT_TRUE(HttpWithSession::cookieSession().isNone());
    }
}

TEST_F(SessionTokenTest, TransportFailuresReachTheCallerAsErrors) {
    // The call itself is answered 401 first; it is the handshake behind it that fails with status
    // 500, and that error has to reach the caller of the original request.
    firstStep = ServerReply::json("{}", 500);
    TokenDelivery handshakeFailed;
    HttpWithSession::CookiesGET(*sender, route("r=a/b"), kit::Value(), 0, handshakeFailed.onSuccess(),
                                handshakeFailed.onFailure());
    wait(handshakeFailed);
    ASSERT_EQ(handshakeFailed.failures, 1);
    ASSERT_TRUE(handshakeFailed.failure.error);
    EXPECT_EQ(handshakeFailed.failure.error->code(), kit::net::URLError::BadServerResponse);

    // Here the call's own answer is the failing one, with no handshake involved.
    server.route("GET", "/down", ServerReply::json("{}", 503));
    TokenDelivery direct;
    HttpWithSession::CookiesGET(*sender, server.url("/down"), kit::Value(), 0, direct.onSuccess(),
                                direct.onFailure());
    wait(direct);
    ASSERT_TRUE(direct.failure.error);
    EXPECT_EQ(direct.failure.error->code(), kit::net::URLError::BadServerResponse);

    TokenDelivery unbuildable;
    // A request that cannot be built returns no operation and reports its failure before the call
    // returns, which is why the count is checked below without waiting.
    EXPECT_FALSE(HttpWithSession::CookiesPOST(*sender, "not a url", kit::Value(), 0, unbuildable.onSuccess(),
                                              unbuildable.onFailure()));
    ASSERT_EQ(unbuildable.failures, 1);
    EXPECT_EQ(unbuildable.failure.error->localizedDescription(), "请求失败");
}

TEST_F(SessionTokenTest, RegistrationTravelsWithoutCommonParameters) {
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok-0"}}), "kCookieSession");
    server.route("POST", "/index.php", ServerReply::json(R"({"error":0})"));
    TokenDelivery registration;
    HttpWithSession::CookiesPOST(*sender, route("r=user/identification/regist"),
                                 kit::Value(kit::Dictionary{{"tel", "123"}}), 0, registration.onSuccess(),
                                 registration.onFailure());
    wait(registration);
    auto received = server.lastRequest();
    // The whole body is compared, so a userId, schoolId or any other added parameter would fail
    // the test.
    EXPECT_EQ(received->body, "tel=123");
    // Leaving out the common parameters does not leave out the token.
    EXPECT_EQ(received->header("token"), "tok-0");

    TokenDelivery other;
    HttpWithSession::CookiesPOST(*sender, route("r=user/identification/login"),
                                 kit::Value(kit::Dictionary{{"tel", "123"}}), 0, other.onSuccess(),
                                 other.onFailure());
    wait(other);
    // The same body sent to the login route does get the school, so the exemption belongs to the
    // registration route and not to POST requests in general.
    EXPECT_EQ(server.lastRequest()->param("schoolId"), "10");
}

TEST_F(SessionTokenTest, TokenStaysWithOurServerWhenARequestIsSentElsewhere) {
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok-0"}}), "kCookieSession");
    struct Case {
        const char* name;
        std::string target;
        bool keepsToken;
    };
    const std::vector<Case> cases = {
        {"our server", server.url("/landing"), true},
        {"another host", server.url("/landing").replace(7, 9, "localhost"), false},
        {"another port", server.rawURL("/landing"), false},
    };
    server.route("GET", "/landing", ServerReply::json(R"({"error":0,"landed":1})"));
    server.routeRaw("/landing", kit::testing::RawReply::http(200, R"({"error":0,"landed":1})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The route is set anew for each case, as the redirect has to point to that case's target.
        server.route("GET", "/moved",
                     ServerReply::text("", "text/html", 302).withHeader("Location", c.target));
        TokenDelivery delivery;
        HttpWithSession::CookiesGET(*sender, server.url("/moved"), kit::Value(), 0, delivery.onSuccess(),
                                    delivery.onFailure());
        wait(delivery);
        ASSERT_EQ(delivery.successes, 1);
        EXPECT_EQ(delivery.reply["landed"].intValue(), 1);
        // The first hop carries the token in each case; what differs is the request that follows
        // the redirect.
        EXPECT_EQ(server.requests("/moved").at(0).header("token"), "tok-0");
        const auto landed = server.requests("/landing");
        ASSERT_EQ(landed.size(), 1u);
        EXPECT_EQ(landed[0].header("token").has_value(), c.keepsToken);
    }
}

TEST_F(SessionTokenTest, HandshakeOnItsOwn) {
    int successes = 0;
    // Starts as a string, so that an empty value afterwards proves that the block was given none
    // and not that it was never called.
    kit::Value given = kit::Value("unset");
    HttpWithSession::getCookieSession(
        *sender,
        [&](const HTTP::OperationPtr& operation, const kit::Value& value) {
            ++successes;
            given = value;
            EXPECT_TRUE(operation);
        },
        nullptr);
    ASSERT_TRUE(kit::testing::runUntil([&] { return successes > 0; }));
    EXPECT_TRUE(given.isNone());
    // The success block receives no token; it has to be read from the store through
    // cookieSession().
    EXPECT_EQ(HttpWithSession::cookieSession()["token"].textOr(), "tok-1");

    // The token is the answer's one member, whatever the server names it.
    secondStep = ServerReply::json(R"({"error":0,"data":{"t":"tok-2"}})");
    HttpWithSession::getCookieSession(
        *sender, [&](const HTTP::OperationPtr&, const kit::Value&) { ++successes; }, nullptr);
    // The first handshake left the count at 1, so the wait is for the second delivery.
    ASSERT_TRUE(kit::testing::runUntil([&] { return successes > 1; }));
    // The server named the member "t", yet it is stored under "token", the key by which the rest
    // of the layer finds it.
    EXPECT_EQ(HttpWithSession::cookieSession()["token"].textOr(), "tok-2");
}

} // namespace
} // namespace pellak::testing
