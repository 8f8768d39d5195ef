#include "kit/host/NetworkMonitor.h"

#include "kit/net/Reachability.h"

#include <gio/gio.h>

#include <string>

namespace kit::host {

namespace {

// Any port: the monitor asks whether the host can be routed to, not whether a server listens.
constexpr guint16 kProbePort = 80;

void probe(GNetworkMonitor* monitor, const std::string& host) {
    if (host.empty()) {
        return;
    }
    GSocketConnectable* address = g_network_address_new(host.c_str(), kProbePort);
    g_network_monitor_can_reach_async(
        monitor, address, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* host = static_cast<std::string*>(data);
            GError* error = nullptr;
            const bool reachable =
                g_network_monitor_can_reach_finish(G_NETWORK_MONITOR(source), result, &error);
            if (error) {
                g_error_free(error);
            }
            net::Reachability::setHostStatus(*host, reachable ? net::NetworkStatus::ReachableViaWiFi
                                                              : net::NetworkStatus::NotReachable);
            delete host;
        },
        new std::string(host));
    g_object_unref(address);
}

} // namespace

void installNetworkMonitor() {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    if (!monitor) {
        return;
    }
    net::Reachability::setProber([monitor](const std::string& host) { probe(monitor, host); });
    g_signal_connect(
        monitor, "network-changed",
        G_CALLBACK(+[](GNetworkMonitor*, gboolean, gpointer) { net::Reachability::probeAgain(); }), nullptr);
    net::Reachability::probeAgain();
}

} // namespace kit::host
