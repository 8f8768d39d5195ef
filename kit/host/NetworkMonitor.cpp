#include "kit/host/NetworkMonitor.h"

#include "kit/net/Reachability.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <cerrno>
#include <memory>
#include <string>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kit::host {

namespace {

// Any port: the question is whether the address can be routed to, not whether a server listens.
constexpr guint16 kProbePort = 80;

// Whether the kernel has a route to the address: connecting a datagram socket sends nothing, it
// only picks the route, and fails when there is none.
bool routable(GInetAddress* address) {
    GSocketAddress* socketAddress = g_inet_socket_address_new(address, kProbePort);
    sockaddr_storage native{};
    bool routed = false;
    if (g_socket_address_to_native(socketAddress, &native, sizeof native, nullptr)) {
        const int fd = socket(native.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            routed = connect(fd, reinterpret_cast<const sockaddr*>(&native),
                             static_cast<socklen_t>(g_socket_address_get_native_size(socketAddress))) == 0;
            close(fd);
        }
    }
    g_object_unref(socketAddress);
    return routed;
}

GResolver* resolver() {
    static GResolver* const shared = g_resolver_get_default();
    return shared;
}

// The host's name is looked up (a literal address answers at once, a name on GLib's resolver
// threads); the routes are read when the answer comes, so a later answer always sees the later
// routes.
void probe(const std::string& host) {
    if (host.empty()) {
        return;
    }
    g_resolver_lookup_by_name_async(
        resolver(), host.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::string> host(static_cast<std::string*>(data));
            GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(source), result, nullptr);
            bool reachable = false;
            for (GList* each = addresses; each && !reachable; each = each->next) {
                reachable = routable(G_INET_ADDRESS(each->data));
            }
            g_resolver_free_addresses(addresses);
            net::Reachability::setHostStatus(*host, reachable ? net::NetworkStatus::ReachableViaWiFi
                                                              : net::NetworkStatus::NotReachable);
        },
        new std::string(host));
}

// Every message the kernel sends of the machine's links, addresses and routes is read (a full
// queue counts as a change too), and the watched hosts are asked about again once per wake.
gboolean routesChanged(gint fd, GIOCondition condition, gpointer) {
    if (condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) {
        close(fd);
        return G_SOURCE_REMOVE;
    }
    char buffer[8192];
    bool heard = false;
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0 || (got < 0 && errno == ENOBUFS)) {
            heard = true;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (heard) {
        net::Reachability::probeAgain();
    }
    return G_SOURCE_CONTINUE;
}

void watchRoutes() {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        return;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups =
        RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return;
    }
    g_unix_fd_add(fd, G_IO_IN, routesChanged, nullptr);
}

} // namespace

void installNetworkMonitor() {
    // Without the kernel's messages (a sandbox that forbids them) each host is still asked about as
    // its monitor starts.
    static const bool watching = (watchRoutes(), true);
    (void)watching;
    net::Reachability::setProber(probe);
    net::Reachability::probeAgain();
}

} // namespace kit::host
