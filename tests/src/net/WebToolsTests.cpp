// The request wrappers: which common parameters each adds, the screen's own "userId" kept or
// replaced, the session token as a header, replies handed on whatever their envelope, errors
// handed on.

#include "NetLayerFixture.h"
#include "kit/foundation/SecureStore.h"
#include "net/WebTools.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

class WebToolsTest : public NetLayerTest {};

TEST_F(WebToolsTest, EachWrapperSendsItsCommonParameters) {
    // The session belongs to user 42 while the request below names user 7, so the userId that
    // arrives shows whether a wrapper kept the screen's value or put in the session's.
    storeSession("10", "42", "1.4.1");
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok"}}), "kCookieSession");
    server.route("GET", "/index.php", ServerReply::json(R"({"error":3,"message":"no"})"));
    using Wrapper = void (*)(const std::string&, const kit::Value&, WrapperSuccess, WrapperFailure);
    struct Case {
        const char* name;
        Wrapper wrapper;
        const char* userId;
    };
    // Three wrappers keep the 7 passed in. The decode-URL wrapper replaces it with the session's
    // 42.
    const Case cases[] = {
        {"organisation", &OriginizationWebTool::Org_GetRequest, "7"},
        {"web tools", &WebTools::webTools_GetRequest, "7"},
        {"user temp", &WebTools::webTools_UserTempGetRequest, "7"},
        {"decode URL", &WebTools::webTools_GetRequestWithDecodeURL, "42"},
    };
    for (const auto& c : cases) {
        kit::Value reply;
        int calls = 0;
        // Both callbacks count, so a failure ends the wait as well. It would leave the reply
        // empty, and the check for error 3 would then report it.
        c.wrapper(
            route("r=yardmesh/ClubOrganization/list"), kit::Value(kit::Dictionary{{"userId", "7"}}),
            [&](const kit::Value& value) { ++calls, reply = value; }, [&](const kit::Error&) { ++calls; });
        ASSERT_TRUE(kit::testing::runUntil([&] { return calls > 0; }, 20)) << c.name;
        // The loop runs on after the first callback so that a late second one is still counted by
        // the next line.
        kit::testing::runUntilIdle();
        EXPECT_EQ(calls, 1) << c.name;
        // A refusing envelope still reaches the success block.
        EXPECT_EQ(reply["error"].integerValue(), 3) << c.name;
        const auto request = server.lastRequest();
        EXPECT_EQ(request->param("userId"), c.userId) << c.name;
        EXPECT_EQ(request->param("schoolId"), "10") << c.name;
        EXPECT_EQ(request->param("from"), "ios") << c.name;
        // The route is part of the address given, and it must survive the adding of the common
        // parameters.
        EXPECT_EQ(request->param("r"), "yardmesh/ClubOrganization/list") << c.name;
        EXPECT_EQ(request->header("token"), std::optional<std::string>("tok")) << c.name;
    }
}

// The token is stored just as in the test above, but the address is not the route server's index
// page. The wrapper must then send the request without the header.
TEST_F(WebToolsTest, TheTokenStaysWithTheRouteServer) {
    storeSession("10", "42", "1.4.1");
    kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok"}}), "kCookieSession");
    server.route("GET", "/elsewhere", ServerReply::json(R"({"error":0})"));
    int calls = 0;
    WebTools::webTools_GetRequest(
        server.url("/elsewhere"), kit::Value(kit::Dictionary{}.mutableCopy()),
        [&](const kit::Value&) { ++calls; }, [&](const kit::Error&) { ++calls; });
    ASSERT_TRUE(kit::testing::runUntil([&] { return calls > 0; }, 20));
    kit::testing::runUntilIdle();
    // The header is optional, so this asks for its absence: a header sent with an empty value
    // would fail too.
    EXPECT_FALSE(server.lastRequest()->header("token"));
}

TEST_F(WebToolsTest, ErrorsReachTheFailureBlock) {
    // The body is valid JSON, so it is the status 500 that has to turn this reply into a failure.
    server.route("GET", "/index.php", ServerReply::json("{}", 500));
    std::optional<kit::Error> error;
    int calls = 0;
    WebTools::webTools_GetRequest(
        route("r=a/b/c"), kit::Value(), [&](const kit::Value&) { ++calls; },
        [&](const kit::Error& e) { ++calls, error = e; });
    ASSERT_TRUE(kit::testing::runUntil([&] { return calls > 0; }, 20));
    kit::testing::runUntilIdle();
    // Either callback raises the count. One call together with a stored error means that the
    // failure block ran and the success block did not.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error);
}

} // namespace
} // namespace pellak::testing
