#pragma once
// The fixture of the transport tests: the loopback server, the route API server pointed at it,
// and a sending object.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace pellak::testing {

// Any object of the system can send; a plain kit::Object stands for a screen.
class Sender : public kit::Object {
public:
    std::string className() const override { return "Sender"; }
};

// What a call delivered to its blocks.
struct Delivery {
    int successes = 0;
    int failures = 0;
    bool onMain = true;
    HTTP::OperationPtr operation;
    kit::Value reply;
    std::optional<kit::Error> error;
    bool done() const { return successes + failures > 0; }

    HTTP::SuccessBlock success() {
        return [this](const HTTP::OperationPtr& op, const kit::Value& value) {
            ++successes;
            onMain = onMain && kit::dispatch::isMainThread();
            operation = op;
            reply = value;
        };
    }
    HTTP::FailureBlock failure() {
        return [this](const HTTP::OperationPtr& op, const kit::Error& e) {
            ++failures;
            onMain = onMain && kit::dispatch::isMainThread();
            operation = op;
            error = e;
        };
    }
};

class NetLayerTest : public kit::testing::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        kit::Settings::override("RouteServer", kit::Value(server.url("/index.php?")));
        NetworkObject::reset();
        sender = kit::create<Sender>();
    }
    void TearDown() override {
        sender.reset();
        ServerTest::TearDown();
        NetworkObject::reset();
        kit::Settings::reset();
    }

    // Waits for the delivery and checks that nothing more arrives.
    void finish(Delivery& delivery) {
        ASSERT_TRUE(kit::testing::runUntil([&] { return delivery.done(); }, 20));
        kit::testing::runUntilIdle();
        EXPECT_EQ(delivery.successes + delivery.failures, 1);
        EXPECT_TRUE(delivery.onMain);
    }

    std::string route(const std::string& route) const { return server.url("/index.php?" + route); }

    static void storeSession(const char* school, const char* user, const char* version) {
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(kit::Value(school), "userSchoolId");
        if (user) {
            defaults.setObject(kit::Value(user), "userIdNumber");
        }
        defaults.setObject(kit::Value(version), "appVersion");
    }

    std::shared_ptr<Sender> sender;
};

} // namespace pellak::testing
