#pragma once
// The fixture of the API operations' tests: every server family pointed at the loopback server,
// a signed-in user with a session token, and scripted replies by route ("r" of the route API and
// buy servers) or by path (REST and records servers).

#include "NetLayerFixture.h"
#include "kit/foundation/SecureStore.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+PortAPI.h"
#include "support/ServedReplies.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pellak::testing {

// What an operation delivered to its blocks.
struct Outcome {
    int successes = 0;
    int failures = 0;
    kit::Value value;
    std::optional<PortAPI::Failure> failure;

    bool done() const { return successes + failures > 0; }
    PortAPI::DoneBlock success() {
        return [this] { ++successes; };
    }
    PortAPI::FailedBlock failed() {
        return [this](const PortAPI::Failure& f) {
            ++failures;
            failure = f;
        };
    }
    template <class T> PortAPI::ResultBlock<T> result(T& into) {
        return [this, &into](const T& value) {
            ++successes;
            into = value;
        };
    }
    PortAPI::ResultBlock<kit::Value> received() { return result(value); }
};

// A list of records as one value, for checks.
template <class T> kit::Value listValue(const std::vector<std::shared_ptr<T>>& list) {
    kit::Array array;
    for (const auto& item : list) {
        array.add(kit::Value(item));
    }
    return kit::Value(array);
}

// One operation as the tables of the operation tests describe it.
struct OperationCase {
    const char* name;
    std::string key; // route ("r") or path
    const char* method;
    bool token;
    std::string okReply;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> absent;
    std::function<void(kit::Object&, Outcome&)> call;
    // Checks what a successful reply gave (the outcome, the toasts so far).
    std::function<void(const Outcome&)> check{};
    // Toasts of a success, of a refusal ({"result":0,"msg":"拒绝"} or {"error":1,"message":"拒绝"}) and
    // of a network failure while online ({"*"}: one toast, whatever its text).
    std::vector<std::string> successToasts{};
    std::vector<std::string> refusalToasts = {"拒绝"};
    std::vector<std::string> networkToasts = {"服务器错误"};
    // The refusal reply, when another than the envelope's usual one.
    std::string refusal{};
};

// Replies no envelope reader may take for a success, whatever the operation.
inline std::vector<std::pair<const char*, kit::testing::ServerReply>> hostileReplies() {
    using kit::testing::ServerReply;
    std::string deep(600, '[');
    deep += std::string(600, ']');
    ServerReply dropped = ServerReply::json(R"({"error":0,"data":{"userId":1}})");
    dropped.dropConnection = true;
    return {
        {"status 500", ServerReply::json(R"({"error":0})", 500)},
        {"empty body", ServerReply::text("", "application/json")},
        {"blank body", ServerReply::text(" ", "application/json")},
        {"a list", ServerReply::json("[1,2]")},
        {"a bare text", ServerReply::json(R"("hello")")},
        {"a number", ServerReply::json("0")},
        {"cut short", ServerReply::json(R"({"error":0,"data":{"us)")},
        {"deep nesting", ServerReply::json(deep)},
        {"NUL byte", ServerReply::json(std::string("{\"error\":0,\"da\0ta\":{}}", 22))},
        {"connection dropped", dropped},
        {"not JSON", ServerReply::text("<html>oops</html>", "text/html")},
    };
}

class PortAPITest : public NetLayerTest {
protected:
    void SetUp() override {
        NetLayerTest::SetUp();
        storeSession("10", "42", "1.4.1");
        kit::Settings::override("RestServer", kit::Value(server.url("/pellak/")));
        kit::Settings::override("RecordsServer", kit::Value(server.url("/records/pellak/")));
        kit::Settings::override("AlternateRecordsServer", kit::Value(server.url("/alternate/pellak/")));
        kit::Settings::override("BuyServer", kit::Value(server.url("/buy/index.php?")));
        kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", "tok"}}),
                                               "kCookieSession");
        server.setFallback([this](const kit::testing::ServerRequest& request) { return answer(request); });
    }

    // The key a request is scripted under: its "r" on "index.php" addresses, else its path.
    static std::string keyOf(const kit::testing::ServerRequest& request) {
        if (request.path.ends_with("index.php")) {
            return request.param("r");
        }
        return request.path;
    }

    void script(const std::string& key, kit::testing::ServerReply reply) {
        std::lock_guard lock(mutex_);
        replies_[key] = std::move(reply);
    }
    void script(const std::string& key, const std::string& json) {
        script(key, kit::testing::ServerReply::json(json));
    }
    // Scripts a success the server sends for the route, held to the route's model reply
    // (ServedReplies.h).
    void scriptServed(const std::string& key, const std::string& json) {
        kit::testing::served::expectServedRoute(key, json);
        script(key, json);
    }

    // The requests sent under a key.
    std::vector<kit::testing::ServerRequest> sent(const std::string& key) const {
        std::vector<kit::testing::ServerRequest> out;
        for (auto& request : server.requests()) {
            if (keyOf(request) == key) {
                out.push_back(request);
            }
        }
        return out;
    }

    // Waits for the outcome and checks that exactly one block ran, once.
    void finish(Outcome& outcome) {
        ASSERT_TRUE(kit::testing::runUntil([&] { return outcome.done(); }, 20));
        kit::testing::runUntilIdle();
        EXPECT_EQ(outcome.successes + outcome.failures, 1);
    }

    static std::vector<std::string> toasts() { return kit::ToastCenter::defaultCenter().history(); }

    // Each operation's request, success, refusal and every hostile reply: exactly one block runs
    // each time, with the toasts the case names. The success is the shape the server sends for the
    // route (ServedReplies.h).
    void checkOperations(const std::vector<OperationCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            if (checksServedShapes) {
                kit::testing::served::expectServedRoute(c.key, c.okReply);
            }
            const bool route = !c.key.starts_with("/");
            server.clearRequests();
            kit::ToastCenter::resetDefaultCenter();
            script(c.key, c.okReply);
            Outcome outcome;
            c.call(*sender, outcome);
            finish(outcome);
            EXPECT_EQ(outcome.successes, 1);
            const auto requests = sent(c.key);
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().method, c.method);
            // The token layer's requests (`c.token`) carry the session token, and so does every
            // other request to the app's own servers: the route API and buy servers, the REST
            // server and the records hosts.
            const bool rest = c.key.starts_with("/pellak/") || c.key.starts_with("/records/pellak/") ||
                              c.key.starts_with("/alternate/pellak/");
            EXPECT_EQ(requests.back().header("token").has_value(), c.token || route || rest);
            for (const auto& [key, value] : c.fields) {
                EXPECT_EQ(requests.back().param(key), value) << key;
            }
            for (const auto& key : c.absent) {
                EXPECT_FALSE(requests.back().hasParam(key)) << key;
            }
            if (c.check) {
                c.check(outcome);
            }
            EXPECT_EQ(toasts(), c.successToasts);

            kit::ToastCenter::resetDefaultCenter();
            script(c.key, !c.refusal.empty() ? c.refusal
                          : route            ? std::string(R"({"error":1,"message":"拒绝","msg":"拒绝"})")
                                             : std::string(R"({"result":0,"msg":"拒绝"})"));
            Outcome refused;
            c.call(*sender, refused);
            finish(refused);
            EXPECT_EQ(refused.failures, 1);
            EXPECT_EQ(toasts(), c.refusalToasts);

            auto replies = hostileReplies();
            replies.emplace_back(
                "envelope without payload",
                kit::testing::ServerReply::json(route ? R"({"error":0,"data":"x","obj":"x"})"
                                                      : R"({"result":1,"obj":"x","blackUserDTOList":"x"})"));
            for (const auto& [name, reply] : replies) {
                kit::ToastCenter::resetDefaultCenter();
                script(c.key, reply);
                Outcome failed;
                c.call(*sender, failed);
                finish(failed);
                if (failed.failures == 1 && std::string(name) != "envelope without payload") {
                    if (c.networkToasts == std::vector<std::string>{"*"}) {
                        EXPECT_EQ(toasts().size(), 1u) << name;
                    } else {
                        EXPECT_EQ(toasts(), c.networkToasts) << name;
                    }
                }
                if (std::string(name) != "envelope without payload") {
                    EXPECT_EQ(failed.failures, 1) << name;
                }
            }
        }
    }

    // Whether checkOperations holds each success to its route's model reply; a table whose
    // routes have no model yet turns it off.
    bool checksServedShapes = true;

private:
    kit::testing::ServerReply answer(const kit::testing::ServerRequest& request) {
        std::lock_guard lock(mutex_);
        auto found = replies_.find(keyOf(request));
        if (found == replies_.end()) {
            return kit::testing::ServerReply::text("not scripted", "text/plain", 404);
        }
        return found->second;
    }

    mutable std::mutex mutex_;
    std::map<std::string, kit::testing::ServerReply> replies_;
};

} // namespace pellak::testing
