#pragma once
// Replies that unit tests script for routes the stand-in also serves. They live here, in one
// table, so that the route contract test (tests/src/net/RouteContractTests.cpp) holds each against
// the stand-in's own reply to the same request: every member a scripted reply has, the stand-in's
// has too, of the same JSON kind, so no unit test passes with a shape the server never sends.

#include "standin/src/StandIn.h"

#include <vector>

namespace kit::testing::served {

// The plain captcha of the records server ("rest/user/getValidCode?schoolId=...").
inline constexpr const char* kPlainCaptcha =
    R"({"result":1,"msg":"成功","obj":{"url":"http://img/c.png","state":"s1","eventNotification":"edu"}})";

struct ScriptedReply {
    standin::Family family;
    // The path and query the app asks, below the server's address.
    const char* target;
    const char* reply;
};

inline const std::vector<ScriptedReply>& scriptedReplies() {
    static const std::vector<ScriptedReply> table = {
        {standin::Family::Records, "/pellak/rest/user/getValidCode?schoolId=10", kPlainCaptcha},
    };
    return table;
}

} // namespace kit::testing::served
