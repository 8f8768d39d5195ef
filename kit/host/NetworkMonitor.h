#pragma once
// The desktop host feeds the kit's reachability (kit/net/Reachability.h) from the system's network
// monitor (GIO's): whether each watched host can be routed to, asked as its monitor starts and
// again whenever the machine's networks change. A host on the loopback stays reachable; a remote
// one does not once the machine's last network is gone (or its name no longer resolves).

namespace kit::host {

// Once, on the main thread, after GTK has started.
void installNetworkMonitor();

} // namespace kit::host
