#pragma once
// NetworkObject: the app's one reachability watch (class operations only). initNetwork starts a
// monitor for the probe host and observes its change notifications; each notification sets the
// network flag (`isReachable`, YES at launch) and, when the network is gone, turns it off and
// tells the user. The monitor and the flag are held here for the application delegate, which
// reads and writes them through hostReach()/isReachable().

#include "kit/net/Reachability.h"

#include <memory>
#include <string>

namespace kit {
struct Notification;
}

namespace pellak {

class NetworkObject {
public:
    NetworkObject() = delete;

    // The setting holding the probe host; without it the route API server's host is probed.
    static constexpr const char* kReachabilityHostSetting = "ReachabilityHost";
    static constexpr const char* kNoNetworkMessage = "当前网络不可用，请检查你的网络设置";

    // Starts the watch: observer, monitor, "PlayAudioMy" set to NO, notifications on. Called once
    // at launch.
    static void initNetwork();
    static void reachabilityChanged(const kit::Notification& notification);

    static bool isWifiConnect();
    static bool isWWANConnect();
    static bool isAvalible();

    // The application delegate's monitor and network flag.
    static std::shared_ptr<kit::net::Reachability> hostReach();
    static void setHostReach(std::shared_ptr<kit::net::Reachability> monitor);
    static bool isReachable();
    static void setReachable(bool reachable);

    // The host the monitor is made for.
    static std::string probeHost();

    // Stops the watch and forgets the monitor; the flag back to YES (tests).
    static void reset();
};

} // namespace pellak
