#pragma once
// kit::net::Reachability: whether a host can be reached, and how. Linux gives no phone radio to
// watch, so the status is the device's one network status, Wi-Fi unless set (tests set it to
// play a network going away or coming back). A monitor whose notifier is started posts
// kReachabilityChangedNotification (object: the monitor) on the main run loop once soon after
// starting and then whenever the status changes.

#include "kit/foundation/Object.h"

#include <atomic>
#include <string>

namespace kit::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class Reachability : public Object {
public:
    explicit Reachability(std::string hostName);
    ~Reachability() override;
    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string hostName);

    const std::string& hostName() const { return hostName_; }
    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
    bool isReachableViaWiFi() const { return currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi; }
    bool isReachableViaWWAN() const { return currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN; }

    // Change notifications on (true) and off.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }

    // The device's network status. Setting another value notifies every started monitor (on the
    // main run loop's next turn). Safe from any thread.
    static NetworkStatus deviceStatus();
    static void setDeviceStatus(NetworkStatus status);
    // Wi-Fi again, and no monitor notifying (tests).
    static void reset();

    std::string className() const override { return "Reachability"; }

private:
    std::string hostName_;
    std::atomic<bool> notifying_{false};
};

} // namespace kit::net
