// The app's own API operations against the stand-in: the login writes the session the servers
// hand out, refusals reach the failed block with the server's text, and list operations read the
// seed.

#include "support/StandIn.h"

#include "Entity/GuideTipsVO.h"
#include "Entity/SchoolSelectVO.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/UserDefaults.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Shell.h"
#include "net/PortAPI+UserCentre.h"

#include <gtest/gtest.h>

namespace {

// The operations take a calling object as their first argument; this one brings nothing but a
// class name.
class Caller : public kit::Object {
public:
    std::string className() const override { return "Caller"; }
};

// Resets the network layer on both sides of each test, since the login test counts on starting
// without a token and a later test must not inherit one.
class ClientOperationsTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        pellak::NetworkObject::reset();
        // Client settings are put in place before an operation runs.
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        kit::UserDefaults::standard().setObject(kit::Value("1.4.1"), "appVersion");
        caller = kit::create<Caller>();
    }
    void TearDown() override {
        caller.reset();
        StandInTest::TearDown();
        pellak::NetworkObject::reset();
    }

    // Runs the main run loop until one of the blocks ran.
    void waitFor(const int& calls) {
        // Both blocks of an operation raise the counter, so success and refusal each end the wait.
        // The assertion is fatal just for this helper: after a timeout the calling test still goes
        // on.
        ASSERT_TRUE(kit::testing::runUntil([&] { return calls > 0; }, 30));
        // Lets remaining work finish, so that a block wrongly run twice would show up as calls ==
        // 2.
        kit::testing::runUntilIdle();
    }

    std::shared_ptr<Caller> caller;
};

TEST_F(ClientOperationsTest, LoginOfEachKindOfSeedUserWritesTheSessionOrTheRefusal) {
    struct Case {
        const char* account;
        const char* password;
        bool accepted;
        const char* userIdOrMessage;
    };
    // The order matters for the counts at the end: the first entry is the one that meets the
    // missing token. The two refusals pair a known account with another user's password, and an
    // unknown account with a valid one.
    const Case cases[] = {
        {"13800000001", "xuesheng123", true, "1"},
        {"13800000002", "jiaoshi123", true, "2"},
        {"13800000003", "ganbu123", true, "3"},
        {"13800000001", "jiaoshi123", false, "密码错误"},
        {"13911112222", "xuesheng123", false, "用户不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        // Clears what the previous case stored. Otherwise an accepted login could pass on an old
        // id, and a refused one would find an id where nil is expected.
        kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
        int calls = 0;
        std::optional<pellak::PortAPI::Failure> failure;
        // The blocks write to locals by reference, so the wait below has to come before this
        // iteration ends.
        pellak::PortAPI::login(
            *caller, std::string(c.account), std::string(c.password), [&] { ++calls; },
            [&](const pellak::PortAPI::Failure& f) {
                ++calls;
                failure = f;
            });
        waitFor(calls);
        EXPECT_EQ(calls, 1);
        if (c.accepted) {
            EXPECT_FALSE(failure.has_value()) << (failure ? failure->text() : "");
            EXPECT_EQ(kit::UserDefaults::standard().objectForKey("userIdNumber").textOr(), c.userIdOrMessage);
        } else {
            ASSERT_TRUE(failure.has_value());
            // The refusal must count as the server's answer, not as a failed connection.
            EXPECT_FALSE(failure->isNetworkFailure());
            EXPECT_EQ(failure->text(), c.userIdOrMessage);
            EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("userIdNumber").isNil());
        }
    }
    // The first login went without a token, was answered 401 and sent again after the handshake;
    // every later one carried the token.
    int handshakes = 0;
    int withoutToken = 0;
    // Counts over the whole run of five logins. A getcookie request counts as a handshake when it
    // carries "un"; the step that just asks for the address has no such field and is left out.
    for (const auto& request : standIn.requests()) {
        handshakes +=
            request.route == "user/identification/getcookie" && request.fields.contains("un") ? 1 : 0;
        withoutToken += request.route == "user/identification/login" && !request.hadToken ? 1 : 0;
    }
    EXPECT_EQ(withoutToken, 1);
    EXPECT_EQ(handshakes, 1);
}

TEST_F(ClientOperationsTest, BothReadersOfTheRecommendationAddressGetIt) {
    int calls = 0;
    pellak::PortAPI::getRecommendAddressAndVersion(
        *caller, std::string("10"), [&] { ++calls; }, [&](const pellak::PortAPI::Failure&) { ++calls; });
    waitFor(calls);
    const auto stored = kit::UserDefaults::standard().stringForKey("recommendAddress");
    // Fatal, because the stored value is dereferenced below.
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->find("download.html"), std::string::npos);

    // The counter must go back to zero, or waitFor would return at once on the previous
    // operation's call.
    calls = 0;
    kit::Value shared;
    pellak::PortAPI::singleCenterSettingShare(
        *caller,
        [&](const kit::Value& reply) {
            ++calls;
            shared = reply;
        },
        [&](const pellak::PortAPI::Failure&) { ++calls; });
    waitFor(calls);
    // The first operation leaves the address in the user defaults, the second hands it to its
    // block; both must agree.
    EXPECT_EQ(shared["recommendAddress"].textOr(), *stored);
}

TEST_F(ClientOperationsTest, ListsComeFromTheSeed) {
    int calls = 0;
    std::vector<std::shared_ptr<pellak::SchoolSelectVO>> schools;
    pellak::PortAPI::getCollectionSchool(
        *caller,
        [&](const auto& list) {
            ++calls;
            // Kept outside the block so that the list can be examined after the wait.
            schools = list;
        },
        [&](const pellak::PortAPI::Failure&) { ++calls; });
    waitFor(calls);
    // A failure also raises the counter but leaves the list empty, so the size tells the two
    // apart.
    ASSERT_EQ(schools.size(), 3u);

    calls = 0;
    std::vector<std::shared_ptr<pellak::GuideTipsVO>> tips;
    pellak::PortAPI::guideTIps(
        *caller, kit::Value("1"),
        [&](const auto& list) {
            ++calls;
            tips = list;
        },
        [&](const pellak::PortAPI::Failure&) { ++calls; });
    waitFor(calls);
    // The seed's three tips come after the first one a new device has seen.
    EXPECT_EQ(tips.size(), 3u);
}

} // namespace
