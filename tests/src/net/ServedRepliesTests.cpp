// The model replies of ServedReplies.h against the stand-in: each route asked with the request the
// app sends, in the table's order (a removal follows the addition whose id it names), and every
// member of the model found in the reply, of the same kind. One stand-in serves the whole table.

#include "standin/StandInClient.h"
#include "standin/src/Crypto.h"
#include "support/ApiStandIn.h"
#include "support/ServedReplies.h"

#include <gtest/gtest-spi.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace pellak::testing {
namespace {

using kit::testing::served::ServedModel;

class ServedRepliesTest : public ApiStandInTest {
protected:
    // The session token of a seeded person, signed in once; a fresh token of nobody for "".
    std::string tokenOf(const standin::testing::Client& client, const std::string& account) {
        if (account.empty()) {
            return client.token();
        }
        if (auto found = tokens_.find(account); found != tokens_.end()) {
            return found->second;
        }
        static const std::map<std::string, std::string> passwords = {
            {"13800000001", "xuesheng123"}, {"13800000002", "jiaoshi123"}, {"13800000003", "ganbu123"}};
        const std::string token = client.token();
        EXPECT_EQ(client.login(account, passwords.at(account), token)["error"], 0) << account;
        return tokens_[account] = token;
    }

    // The code the seeded captcha pictures show.
    static std::string captchaCode() {
        std::ifstream in(standin::StandIn::defaultDataFolder() / "seed" / "exams.json");
        const auto seed = standin::testing::json::parse(in, nullptr, false);
        return seed.is_object() ? seed["exams"].value("captchaCode", "") : std::string();
    }

    // The id an addition handed out: "id" or "circleId" of the reply, its "obj" or its "data".
    static std::string handedOutId(const standin::testing::json& reply) {
        for (const auto* where : {&reply, reply.contains("obj") ? &reply["obj"] : nullptr,
                                  reply.contains("data") ? &reply["data"] : nullptr}) {
            if (!where || !where->is_object()) {
                continue;
            }
            for (const char* key : {"id", "circleId"}) {
                if (where->contains(key)) {
                    const auto& id = (*where)[key];
                    return id.is_string() ? id.get<std::string>() : id.dump();
                }
            }
        }
        return "";
    }

private:
    std::map<std::string, std::string> tokens_;
};

TEST_F(ServedRepliesTest, EveryModelHasTheShapeTheStandInSendsForTheAppsRequest) {
    standin::testing::Client client(standIn);
    const std::string code = captchaCode();
    ASSERT_FALSE(code.empty());
    std::string lastId;
    std::string lastAddress;
    for (const ServedModel& model : kit::testing::served::servedModels()) {
        SCOPED_TRACE(model.target);
        const std::string token = tokenOf(client, model.account);
        standin::testing::Fields fields;
        for (auto [name, value] : model.fields) {
            if (value == "{captcha}") {
                const auto captcha = client.get(standin::Family::Records,
                                                "/pellak/rest/user/getValidCode?schoolId=10", {}, token);
                value = captcha.value.is_object()
                            ? captcha.value.value("obj", standin::testing::json::object()).value("url", "")
                            : std::string();
                EXPECT_FALSE(value.empty()) << captcha.body;
            } else if (value == "{captchaCode}") {
                value = code;
            } else if (value == "{id}") {
                value = lastId;
            } else if (value == "{handshake}") {
                value = standin::crypto::md5Hex(standin::crypto::md5Hex(lastAddress));
            } else if (value.starts_with("{sms:")) {
                value = standIn.smsCode(value.substr(5, value.size() - 6)).value_or("");
            }
            fields.emplace_back(name, value);
        }
        SCOPED_TRACE("the last row handed out " + lastId);
        const std::string method = model.method;
        const auto answer = method == "GET" ? client.get(model.family, model.target, fields, token)
                                            : client.post(model.family, model.target, fields, token);
        ASSERT_EQ(answer.status, 200) << answer.body;
        // The route API server's replies come encrypted.
        const auto reply = answer.header("sk").empty() ? answer.value : standin::testing::decrypted(answer);
        // The id the last row handed out, for the steps on that row after it (an edit, then a delete).
        if (auto id = handedOutId(reply); !id.empty()) {
            lastId = std::move(id);
        }
        if (reply.is_object() && reply.contains("data") && reply["data"].is_object()) {
            lastAddress = reply["data"].value("ip", "");
        }
        std::vector<std::string> problems;
        kit::testing::served::sameShape(kit::json::parse(model.reply), kit::json::parse(reply.dump()),
                                        "reply", problems);
        for (const auto& problem : problems) {
            ADD_FAILURE() << problem << "\nserved: " << reply.dump().substr(0, 1500);
        }
    }
}

// What a table's success is held to: the route found from the key a table names it by (the
// records hosts' prefixes, the academic system's addresses), any of its models, and a failure
// that names the member.
TEST(ServedRouteCheck, FindsTheRouteAndNamesWhatTheServerNeverSends) {
    using kit::testing::served::expectServedRoute;
    expectServedRoute("/records/pellak/rest/user/getValidCode", R"({"code":0,"obj":{"url":"u"}})");
    expectServedRoute("/alternate/pellak/rest/user/getValidCode", R"({"result":1,"obj":{"state":"s"}})");
    expectServedRoute("/edu/code", R"({"code":0,"obj":{"url":"u"}})");
    expectServedRoute("user/identification/getcookie", R"({"error":0,"data":{"token":"t"}})");
    // The first element stands for a list; a member the model lacks or a kind it does not have
    // fails, and so does a route without a model.
    expectServedRoute("circle/main/mine", R"({"error":0,"data":[{"circleId":1},"x",null]})");
    EXPECT_NONFATAL_FAILURE(expectServedRoute("circle/main/info", R"({"error":0,"data":{"x":1}})"),
                            "reply.data.x: missing");
    EXPECT_NONFATAL_FAILURE(expectServedRoute("/pellak/rest/lostFound/queryDetail",
                                              R"({"result":1,"obj":{"commentNumber":"4"}})"),
                            "reply.obj.commentNumber: string against number");
    EXPECT_NONFATAL_FAILURE(expectServedRoute("nothing/at/all", R"({"error":0})"), "has no model reply");
}

} // namespace
} // namespace pellak::testing
