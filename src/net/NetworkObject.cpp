/*
 * Watches whether the probe host can be reached and keeps the latest answer for the rest of the
 * app. Change notifications drive reachabilityChanged, which updates an atomic flag and shows a
 * toast when the network is gone. The connection-type queries skip that flag and ask the stored
 * monitor directly. The monitor and the observer token are shared state under one mutex.
 */
#include "net/NetworkObject.h"

#include "kit/foundation/Mutex.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+HttpWithSession.h"
#include "util/PellakUitlCommon.h"

#include <atomic>

namespace pellak {

namespace {

kit::Mutex stateMutex;
std::shared_ptr<kit::net::Reachability> monitor KIT_GUARDED_BY(stateMutex);
kit::ObserverToken observer KIT_GUARDED_BY(stateMutex);
std::atomic<bool> reachable{true};

// "http://host:port/path" -> "host".
std::string hostOf(const std::string& url) {
    const auto scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

std::string NetworkObject::probeHost() {
    std::string host = kit::Settings::shared().text(kReachabilityHostSetting);
    if (host.empty()) {
        host = hostOf(HttpWithSession::routeServer());
    }
    return host;
}

void NetworkObject::initNetwork() {
    auto& center = kit::NotificationCenter::defaultCenter();
    {
        kit::MutexLock lock(stateMutex);
        // Dropping the earlier observer keeps a repeated call from handling each change twice.
        if (observer) {
            center.removeObserver(observer);
        }
        observer = center.addObserver(
            kit::net::kReachabilityChangedNotification, nullptr,
            [](const kit::Notification& notification) { reachabilityChanged(notification); });
    }
    // The lock above is released by now, since setHostReach takes stateMutex itself.
    auto made = kit::net::Reachability::reachabilityWithHostName(probeHost());
    setHostReach(made);
    kit::UserDefaults::standard().setBool(false, PellakUitlCommon::kPlayAudioMy);
    // Started last, so the observer and the stored monitor are in place before notifications
    // begin.
    made->startNotifier();
}

void NetworkObject::reachabilityChanged(const kit::Notification& notification) {
    auto changed = std::dynamic_pointer_cast<kit::net::Reachability>(notification.object);
    // A notification whose object is not a Reachability counts as no network.
    const auto status =
        changed ? changed->currentReachabilityStatus() : kit::net::NetworkStatus::NotReachable;
    setReachable(true);
    if (status == kit::net::NetworkStatus::NotReachable) {
        kit::ToastCenter::defaultCenter().addToast(std::string(kNoNetworkMessage));
        setReachable(false);
    }
}

bool NetworkObject::isWifiConnect() {
    auto current = hostReach();
    return current && current->currentReachabilityStatus() == kit::net::NetworkStatus::ReachableViaWiFi;
}

bool NetworkObject::isWWANConnect() {
    auto current = hostReach();
    return current && current->currentReachabilityStatus() == kit::net::NetworkStatus::ReachableViaWWAN;
}

// Asks the monitor now, whereas isReachable gives the last recorded flag; false while no monitor
// is set.
bool NetworkObject::isAvalible() {
    auto current = hostReach();
    return current && current->isReachable();
}

// Hands out a shared copy, so a caller's monitor stays alive even if reset drops the stored one
// meanwhile.
std::shared_ptr<kit::net::Reachability> NetworkObject::hostReach() {
    kit::MutexLock lock(stateMutex);
    return monitor;
}

void NetworkObject::setHostReach(std::shared_ptr<kit::net::Reachability> made) {
    kit::MutexLock lock(stateMutex);
    monitor = std::move(made);
}

bool NetworkObject::isReachable() {
    return reachable.load();
}

void NetworkObject::setReachable(bool value) {
    reachable.store(value);
}

void NetworkObject::reset() {
    std::shared_ptr<kit::net::Reachability> old;
    {
        kit::MutexLock lock(stateMutex);
        // Moved out under the lock and stopped after it, so stopNotifier never runs with
        // stateMutex held.
        old = std::move(monitor);
        if (observer) {
            kit::NotificationCenter::defaultCenter().removeObserver(observer);
            observer = kit::ObserverToken();
        }
    }
    if (old) {
        old->stopNotifier();
    }
    reachable.store(true);
}

} // namespace pellak
