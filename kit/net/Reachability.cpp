/*
 * Turns what is reported about hosts and the device into a status per host, and changes into
 * notifications on the main run loop. The prober is only asked; its answers come back through
 * setHostStatus. One mutex guards the monitor list, the host answers and the prober, while the
 * device status is an atomic of its own. The prober is copied under the lock and called after it
 * is released, so it may answer from inside the call. Monitors are listed weakly: watching a host
 * keeps no monitor alive.
 */
#include "kit/net/Reachability.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>
#include <map>
#include <vector>

namespace kit::net {

namespace {

std::atomic<NetworkStatus> status{NetworkStatus::ReachableViaWiFi};
Mutex monitorsMutex;
std::vector<std::weak_ptr<Reachability>> monitors KIT_GUARDED_BY(monitorsMutex);
// What the prober said of each host, and the prober.
std::map<std::string, NetworkStatus> hostStatuses KIT_GUARDED_BY(monitorsMutex);
Reachability::Prober prober KIT_GUARDED_BY(monitorsMutex);

// The monitor is looked up again when the task runs, so one destroyed or stopped in the meantime
// posts nothing.
void notifyLater(const std::weak_ptr<Reachability>& weak) {
    dispatch::main([weak] {
        auto monitor = weak.lock();
        if (monitor && monitor->isNotifying()) {
            NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, monitor);
        }
    });
}

} // namespace

Reachability::Reachability(std::string hostName) : hostName_(std::move(hostName)) {}

Reachability::~Reachability() = default;

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string hostName) {
    return kit::create<Reachability>(std::move(hostName));
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    {
        MutexLock lock(monitorsMutex);
        // A host's own answer wins over the device status, even one set later, until reset()
        // forgets it.
        if (const auto it = hostStatuses.find(hostName_); it != hostStatuses.end()) {
            return it->second;
        }
    }
    return status.load();
}

bool Reachability::startNotifier() {
    // The exchange lets one caller through: a second start neither lists the monitor twice nor
    // asks the prober again.
    if (notifying_.exchange(true)) {
        return true;
    }
    std::weak_ptr<Reachability> self = std::dynamic_pointer_cast<Reachability>(weak_from_this().lock());
    {
        MutexLock lock(monitorsMutex);
        // The destructor doesn't unlist a monitor, so dead entries are swept out here and in
        // stopNotifier.
        std::erase_if(monitors, [](const auto& weak) { return weak.expired(); });
        monitors.push_back(self);
    }
    // The first report comes soon after starting, whatever the status; the prober's answer, when
    // it differs, follows.
    notifyLater(self);
    Prober ask;
    {
        MutexLock lock(monitorsMutex);
        ask = prober;
    }
    if (ask) {
        ask(hostName_);
    }
    return true;
}

void Reachability::stopNotifier() {
    notifying_ = false;
    MutexLock lock(monitorsMutex);
    std::erase_if(monitors, [this](const auto& weak) {
        auto monitor = weak.lock();
        return !monitor || monitor.get() == this;
    });
}

void Reachability::setDeviceStatus(NetworkStatus value) {
    if (status.exchange(value) == value) {
        return;
    }
    std::vector<std::weak_ptr<Reachability>> listening;
    {
        MutexLock lock(monitorsMutex);
        listening = monitors;
    }
    for (const auto& weak : listening) {
        notifyLater(weak);
    }
}

void Reachability::setProber(Prober ask) {
    MutexLock lock(monitorsMutex);
    prober = std::move(ask);
}

void Reachability::probeAgain() {
    Prober ask;
    std::vector<std::string> hosts;
    {
        MutexLock lock(monitorsMutex);
        ask = prober;
        for (const auto& weak : monitors) {
            // Several monitors may watch one host; the search through hosts makes the prober hear
            // its name once.
            if (auto monitor = weak.lock();
                monitor && monitor->isNotifying() &&
                std::find(hosts.begin(), hosts.end(), monitor->hostName()) == hosts.end()) {
                hosts.push_back(monitor->hostName());
            }
        }
    }
    if (ask) {
        for (const auto& host : hosts) {
            ask(host);
        }
    }
}

void Reachability::setHostStatus(const std::string& host, NetworkStatus value) {
    std::vector<std::weak_ptr<Reachability>> listening;
    {
        MutexLock lock(monitorsMutex);
        const auto it = hostStatuses.find(host);
        // What the host's monitors have seen so far. With the device on Wi-Fi, a first answer of
        // ReachableViaWiFi is stored but notifies nobody, while NotReachable does.
        const NetworkStatus before = it != hostStatuses.end() ? it->second : status.load();
        hostStatuses[host] = value;
        if (before == value) {
            return;
        }
        for (const auto& weak : monitors) {
            if (auto monitor = weak.lock(); monitor && monitor->hostName() == host) {
                listening.push_back(weak);
            }
        }
    }
    for (const auto& weak : listening) {
        notifyLater(weak);
    }
}

void Reachability::reset() {
    status.store(NetworkStatus::ReachableViaWiFi);
    std::vector<std::weak_ptr<Reachability>> listening;
    {
        MutexLock lock(monitorsMutex);
        listening.swap(monitors);
        hostStatuses.clear();
        prober = nullptr;
    }
    // Clearing the flag also silences notifications already queued for these monitors, and lets
    // startNotifier list them again.
    for (const auto& weak : listening) {
        if (auto monitor = weak.lock()) {
            monitor->notifying_ = false;
        }
    }
}

} // namespace kit::net
