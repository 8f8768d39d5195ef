#include "kit/net/Reachability.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kit::net {

namespace {

std::atomic<NetworkStatus> status{NetworkStatus::ReachableViaWiFi};
std::mutex monitorsMutex;
std::vector<std::weak_ptr<Reachability>> monitors;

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
    return status.load();
}

bool Reachability::startNotifier() {
    if (notifying_.exchange(true)) {
        return true;
    }
    std::weak_ptr<Reachability> self = std::dynamic_pointer_cast<Reachability>(weak_from_this().lock());
    {
        std::lock_guard lock(monitorsMutex);
        std::erase_if(monitors, [](const auto& weak) { return weak.expired(); });
        monitors.push_back(self);
    }
    // The first report comes soon after starting, whatever the status.
    notifyLater(self);
    return true;
}

void Reachability::stopNotifier() {
    notifying_ = false;
    std::lock_guard lock(monitorsMutex);
    std::erase_if(monitors, [this](const auto& weak) {
        auto monitor = weak.lock();
        return !monitor || monitor.get() == this;
    });
}

NetworkStatus Reachability::deviceStatus() {
    return status.load();
}

void Reachability::setDeviceStatus(NetworkStatus value) {
    if (status.exchange(value) == value) {
        return;
    }
    std::vector<std::weak_ptr<Reachability>> listening;
    {
        std::lock_guard lock(monitorsMutex);
        listening = monitors;
    }
    for (const auto& weak : listening) {
        notifyLater(weak);
    }
}

void Reachability::reset() {
    status.store(NetworkStatus::ReachableViaWiFi);
    std::vector<std::weak_ptr<Reachability>> listening;
    {
        std::lock_guard lock(monitorsMutex);
        listening.swap(monitors);
    }
    for (const auto& weak : listening) {
        if (auto monitor = weak.lock()) {
            monitor->notifying_ = false;
        }
    }
}

} // namespace kit::net
