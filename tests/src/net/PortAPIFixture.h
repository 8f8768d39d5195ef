#pragma once
// The fixture of the API operations' tests: every server family pointed at the loopback server,
// a signed-in user with a session token, and scripted replies by route ("r" of the route API and
// buy servers) or by path (REST and records servers).

#include "NetLayerFixture.h"
#include "kit/foundation/SecureStore.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+PortAPI.h"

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

} // namespace pellak::testing
