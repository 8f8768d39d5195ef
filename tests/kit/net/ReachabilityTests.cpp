// The reachability monitor: default status, change notifications on the main run loop.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/Reachability.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kit::net::NetworkStatus;
using kit::net::Reachability;

// Drives the process-wide network status through static setters and checks which monitors report
// it. An observer registered in SetUp appends one status and one sender for each notification it
// gets, so both vectors grow in step. Reports arrive through the main run loop, so a test changes
// the status, runs the loop until idle and only then reads the vectors. Reset runs before and
// after a test because the status, the host answers and the prober are shared by all monitors.
class ReachabilityTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        Reachability::reset();
        // The null object sets no filter on the sender, so reports from different monitors land in
        // the same vectors.
        kit::NotificationCenter::defaultCenter().addObserver(
            kit::net::kReachabilityChangedNotification, nullptr,
            [this](const kit::Notification& notification) {
                // The status is read from the monitor at delivery, not carried in the
                // notification. A sender of another type would be recorded as NotReachable with a
                // null pointer.
                auto monitor = std::dynamic_pointer_cast<Reachability>(notification.object);
                seen.push_back(monitor ? monitor->currentReachabilityStatus() : NetworkStatus::NotReachable);
                senders.push_back(monitor);
                // Latches: one delivery off the main thread leaves it false for the rest of the
                // test.
                onMain = onMain && kit::dispatch::isMainThread();
            });
    }
    void TearDown() override {
        Reachability::reset();
        Test::TearDown();
    }

    std::vector<NetworkStatus> seen;
    // These are strong references, so a recorded monitor stays alive until the vector is cleared.
    std::vector<std::shared_ptr<Reachability>> senders;
    bool onMain = true;
};

TEST_F(ReachabilityTest, WiFiUnlessSet) {
    auto monitor = Reachability::reachabilityWithHostName("example.invalid");
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(monitor->isReachable());
    // The monitor was never started, yet its status follows the device: reading needs no notifier.
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
    EXPECT_TRUE(monitor->isReachable());
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    EXPECT_FALSE(monitor->isReachable());
    EXPECT_EQ(static_cast<int>(NetworkStatus::NotReachable), 0);
    EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWWAN), 1);
    EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWiFi), 2);
}

TEST_F(ReachabilityTest, StartedMonitorReportsOnceThenEveryChangeOnMain) {
    auto monitor = Reachability::reachabilityWithHostName("example.invalid");
    // Shares the device status with the started monitor, so any report from it would show up as an
    // extra entry in seen.
    auto silent = Reachability::reachabilityWithHostName("other.invalid"); // never started
    EXPECT_TRUE(monitor->startNotifier());
    EXPECT_TRUE(seen.empty()); // nothing synchronously
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen, std::vector<NetworkStatus>{NetworkStatus::ReachableViaWiFi});
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], monitor);

    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWiFi); // no change
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);

    // The join makes sure the change is made before the loop runs. Draining the loop between the
    // two changes matters, since the observer reads the status at delivery and could otherwise
    // record the later value for both.
    std::thread([] { Reachability::setDeviceStatus(NetworkStatus::NotReachable); }).join();
    kit::testing::runUntilIdle();
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen, (std::vector<NetworkStatus>{NetworkStatus::ReachableViaWiFi, NetworkStatus::NotReachable,
                                                NetworkStatus::ReachableViaWWAN}));
    EXPECT_TRUE(onMain);

    monitor->stopNotifier();
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWiFi);
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ReachabilityTest, AMonitorThatWentAwayIsNotReported) {
    auto monitor = Reachability::reachabilityWithHostName("example.invalid");
    monitor->startNotifier();
    kit::testing::runUntilIdle();
    seen.clear();
    // Without this the recorded pointer would keep the monitor alive past the reset below, and the
    // test would prove nothing.
    senders.clear();
    monitor.reset();
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

// The device's prober (the desktop's network monitor) speaks per host: asked as a monitor starts
// and whenever the networks change; its answer reaches the monitors of that host alone, once per
// change, and hosts it has not answered for keep the device's status.
TEST_F(ReachabilityTest, TheProbersAnswerForAHostReachesThatHostsMonitorsWhenItChanges) {
    std::vector<std::string> asked;
    // The prober refers to the local vector, so it must be dropped before the test returns; the
    // reset near the end does that.
    Reachability::setProber([&](const std::string& host) { asked.push_back(host); });
    auto server = Reachability::reachabilityWithHostName("server.example");
    auto loopback = Reachability::reachabilityWithHostName("127.0.0.1");
    auto idle = Reachability::reachabilityWithHostName("idle.example"); // never started
    server->startNotifier();
    loopback->startNotifier();
    EXPECT_EQ(asked, (std::vector<std::string>{"server.example", "127.0.0.1"}));
    kit::testing::runUntilIdle();
    seen.clear();
    senders.clear();

    // The networks are gone: the server cannot be routed to, the loopback still can.
    std::thread([] {
        // Both hosts start from the device's WiFi status. Only the server's answer differs from
        // it, so two answers give one report.
        Reachability::setHostStatus("server.example", NetworkStatus::NotReachable);
        Reachability::setHostStatus("127.0.0.1", NetworkStatus::ReachableViaWiFi);
    }).join();
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen, std::vector<NetworkStatus>{NetworkStatus::NotReachable});
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], server);
    EXPECT_FALSE(server->isReachable());
    EXPECT_TRUE(loopback->isReachable());
    EXPECT_TRUE(idle->isReachable());

    // Asked again about every host watched, once each; the same answer again says nothing.
    asked.clear();
    auto second = Reachability::reachabilityWithHostName("server.example");
    second->startNotifier();
    // Leaves only the hosts asked about by probeAgain: three started monitors share two hosts, so
    // two names are expected.
    asked.clear();
    Reachability::probeAgain();
    EXPECT_EQ(asked, (std::vector<std::string>{"server.example", "127.0.0.1"}));
    kit::testing::runUntilIdle();
    seen.clear();
    Reachability::setHostStatus("server.example", NetworkStatus::NotReachable);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(seen.empty());
    Reachability::setHostStatus("server.example", NetworkStatus::ReachableViaWiFi);
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen.size(), 2u); // both monitors of the server

    // Reset: no prober, nothing it said.
    Reachability::setHostStatus("server.example", NetworkStatus::NotReachable);
    Reachability::reset();
    // The host was set to NotReachable just before the reset, so being reachable again shows that
    // the answer was forgotten.
    EXPECT_TRUE(server->isReachable());
    asked.clear();
    server->startNotifier();
    EXPECT_TRUE(asked.empty());
}

} // namespace
