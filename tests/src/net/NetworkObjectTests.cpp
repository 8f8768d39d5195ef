// The app's reachability watch: start, the network flag and the three questions.

#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ToastCenter.h"
#include "net/NetworkObject.h"
#include "util/PellakUitlCommon.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

using kit::net::NetworkStatus;
using kit::net::Reachability;

// Drives the app's network watch by setting a simulated device status and checking the flag, the
// connection questions and the toasts. The status behind them is shared static state, so the
// fixture resets the monitor, the watch and the toast history around every test. initNetwork
// starts the watch, but the reachable flag follows a status change only once the main loop has
// handled it, so the tests run the loop until idle before expecting a new flag or toast.
class NetworkObjectTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        Reachability::reset();
        NetworkObject::reset();
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        NetworkObject::reset();
        Reachability::reset();
        kit::Settings::reset();
        Test::TearDown();
    }
};

TEST_F(NetworkObjectTest, StartClearsTheSoundFlagAndWatchesTheProbeHost) {
    kit::Settings::override("RouteServer", kit::Value("http://api.example.invalid:9527/index.php?"));
    // Starts from true, so that the false read after initNetwork can only come from its own write.
    kit::UserDefaults::standard().setBool(true, PellakUitlCommon::kPlayAudioMy);
    EXPECT_FALSE(NetworkObject::hostReach());
    EXPECT_FALSE(NetworkObject::isWifiConnect()); // no monitor yet
    NetworkObject::initNetwork();
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey(PellakUitlCommon::kPlayAudioMy));
    // The key must hold a stored boolean, which tells a written false from a removed entry.
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(PellakUitlCommon::kPlayAudioMy).isBool());
    ASSERT_TRUE(NetworkObject::hostReach());
    // The host is taken from the RouteServer address, with the scheme, port 9527 and path left
    // off.
    EXPECT_EQ(NetworkObject::hostReach()->hostName(), "api.example.invalid");
    EXPECT_TRUE(NetworkObject::hostReach()->isNotifying());

    // Once set, this setting wins over the host from RouteServer, which is still overridden at
    // this point.
    kit::Settings::override(NetworkObject::kReachabilityHostSetting, kit::Value("probe.example.invalid"));
    EXPECT_EQ(NetworkObject::probeHost(), "probe.example.invalid");
}

TEST_F(NetworkObjectTest, LaunchWithoutNetworkTurnsTheFlagOffWithTheFirstNotification) {
    // The status is set before the start, so that the monitor's first report already says there is
    // no network.
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    NetworkObject::initNetwork();
    EXPECT_TRUE(NetworkObject::isReachable()); // the launch value until the monitor reports
    EXPECT_FALSE(NetworkObject::isAvalible()); // the monitor itself already knows
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().history().empty());
    kit::testing::runUntilIdle();
    EXPECT_FALSE(NetworkObject::isReachable());
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history(),
              std::vector<std::string>{"当前网络不可用，请检查你的网络设置"});

    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_FALSE(NetworkObject::isReachable()); // until the change is handled on the main loop
    kit::testing::runUntilIdle();
    EXPECT_TRUE(NetworkObject::isReachable());
    EXPECT_TRUE(NetworkObject::isWWANConnect());
    EXPECT_FALSE(NetworkObject::isWifiConnect());
}

TEST_F(NetworkObjectTest, SwitchingBetweenWiFiAndCellularKeepsTheFlag) {
    NetworkObject::initNetwork();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(NetworkObject::isReachable());
    EXPECT_TRUE(NetworkObject::isWifiConnect());
    EXPECT_TRUE(NetworkObject::isAvalible());
    const std::vector<NetworkStatus> steps = {NetworkStatus::ReachableViaWWAN,
                                              NetworkStatus::ReachableViaWiFi, NetworkStatus::NotReachable,
                                              NetworkStatus::ReachableViaWiFi};
    const std::vector<bool> flags = {true, true, false, true};
    // Toast counts are running totals, as the history is not cleared between steps: the loss at
    // index 2 adds the first toast, and the return to WiFi at index 3 leaves it at 1.
    const std::vector<std::size_t> toasts = {0, 0, 1, 1};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Reachability::setDeviceStatus(steps[i]);
        // The loop has to settle within each step; otherwise the flag would still show the status
        // before the change.
        kit::testing::runUntilIdle();
        EXPECT_EQ(NetworkObject::isReachable(), flags[i]) << i;
        EXPECT_EQ(NetworkObject::isWWANConnect(), steps[i] == NetworkStatus::ReachableViaWWAN) << i;
        // Only the loss of the network is told, once per change.
        EXPECT_EQ(kit::ToastCenter::defaultCenter().history().size(), toasts[i]) << i;
    }
}

} // namespace
} // namespace pellak
