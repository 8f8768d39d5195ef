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

class ReachabilityTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        Reachability::reset();
        kit::NotificationCenter::defaultCenter().addObserver(
            kit::net::kReachabilityChangedNotification, nullptr,
            [this](const kit::Notification& notification) {
                auto monitor = std::dynamic_pointer_cast<Reachability>(notification.object);
                seen.push_back(monitor ? monitor->currentReachabilityStatus() : NetworkStatus::NotReachable);
                senders.push_back(monitor);
                onMain = onMain && kit::dispatch::isMainThread();
            });
    }
    void TearDown() override {
        Reachability::reset();
        Test::TearDown();
    }

    std::vector<NetworkStatus> seen;
    std::vector<std::shared_ptr<Reachability>> senders;
    bool onMain = true;
};

TEST_F(ReachabilityTest, WiFiUnlessSet) {
    auto monitor = Reachability::reachabilityWithHostName("example.invalid");
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_TRUE(monitor->isReachableViaWiFi());
    EXPECT_FALSE(monitor->isReachableViaWWAN());
    Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_TRUE(monitor->isReachableViaWWAN());
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    EXPECT_FALSE(monitor->isReachable());
    EXPECT_EQ(static_cast<int>(NetworkStatus::NotReachable), 0);
    EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWWAN), 1);
    EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWiFi), 2);
}

TEST_F(ReachabilityTest, StartedMonitorReportsOnceThenEveryChangeOnMain) {
    auto monitor = Reachability::reachabilityWithHostName("example.invalid");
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
    senders.clear();
    monitor.reset();
    Reachability::setDeviceStatus(NetworkStatus::NotReachable);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

} // namespace
