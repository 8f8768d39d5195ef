// The desktop's network monitor feeds the kit's reachability per host: the loopback (where the
// stand-in servers listen) is reachable whatever the machine's networks, a name that resolves
// nowhere is not, and the app's monitor of that host hears of it.

#include "kit/host/NetworkMonitor.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/net/Reachability.h"
#include "kit/testing/Fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

using kit::net::NetworkStatus;
using kit::net::Reachability;

class HostNetworkMonitorTest : public kit::testing::Test {
protected:
    void TearDown() override {
        Reachability::reset();
        kit::testing::Test::TearDown();
    }
};

TEST_F(HostNetworkMonitorTest, EachWatchedHostIsAskedOfTheSystemsMonitor) {
    int heard = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        kit::net::kReachabilityChangedNotification, nullptr, [&](const kit::Notification&) { ++heard; });
    kit::host::installNetworkMonitor();
    auto loopback = Reachability::reachabilityWithHostName("127.0.0.1");
    auto nowhere = Reachability::reachabilityWithHostName("no-such-host.invalid");
    loopback->startNotifier();
    nowhere->startNotifier();
    // The monitor answers on GLib's main loop (the name's lookup failing takes a moment).
    const bool answered = kit::testing::runUntil(
        [&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return !nowhere->isReachable();
        },
        10);
    EXPECT_TRUE(answered);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(loopback->isReachable());
    EXPECT_GE(heard, 3); // each one's first report, then the change for the name
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
