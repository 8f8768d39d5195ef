#pragma once
// kit::net::Reachability: whether a host can be reached, and how. Linux gives no phone radio to
// watch: a host's status is what the device's prober last said of it (the desktop host asks the
// system's network monitor whether the host can be routed to, and asks again whenever the
// networks change), else the device's one network status, Wi-Fi unless set (tests set it to play
// a network going away or coming back; without a prober, as headless, nothing else changes it).
// A monitor whose notifier is started posts kReachabilityChangedNotification (object: the
// monitor) on the main run loop once soon after starting and then whenever its status changes.

#include "kit/foundation/Object.h"

#include <atomic>
#include <functional>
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

    // Change notifications on (true) and off.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }

    // The device's network status. Setting another value notifies every started monitor (on the
    // main run loop's next turn). Safe from any thread.
    static void setDeviceStatus(NetworkStatus status);
    // Wi-Fi again, no monitor notifying, no prober and nothing it said (tests).
    static void reset();

    // Who finds out whether a host can be reached: asked (on the main thread) for each host whose
    // monitor starts notifying, and again whenever it calls probeAgain; it answers through
    // setHostStatus, now or later, from any thread.
    using Prober = std::function<void(const std::string& host)>;
    static void setProber(Prober prober);
    // The networks changed: the prober is asked again about every host being watched.
    static void probeAgain();
    // What the prober found of the host; every started monitor of it whose status changes hears
    // of it. Safe from any thread.
    static void setHostStatus(const std::string& host, NetworkStatus status);

    std::string className() const override { return "Reachability"; }

private:
    std::string hostName_;
    std::atomic<bool> notifying_{false};
};

} // namespace kit::net
