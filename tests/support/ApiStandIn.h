#pragma once
// pellak::testing::ApiStandInTest: the fixture of tests that run the app's API layer against the
// stand-in: kit::testing::StandInTest with the app's stores emptied, the device's school and
// version set as a fresh install sends them, and a sender to make calls from.

#include "kit/foundation/UserDefaults.h"
#include "src/net/NetworkObject.h"
#include "src/store/ObjectStore.h"
#include "support/StandIn.h"

#include <memory>

namespace pellak::testing {

class ApiStandInTest : public kit::testing::StandInTest {
protected:
    class Sender : public kit::Object {};

    void SetUp() override {
        StandInTest::SetUp();
        ObjectStore::reset();
        NetworkObject::reset();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        kit::UserDefaults::standard().setObject(kit::Value("1.4.1"), "appVersion");
        sender = kit::create<Sender>();
    }
    void TearDown() override {
        sender.reset();
        ObjectStore::reset();
        StandInTest::TearDown();
    }

    std::shared_ptr<Sender> sender;
};

} // namespace pellak::testing
