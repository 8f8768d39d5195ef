#pragma once
// The desktop host feeds the kit's reachability (kit/net/Reachability.h) from the machine's own
// routes: a watched host is reachable when its name resolves and the kernel has a route to one of
// its addresses, asked as its monitor starts and again whenever the kernel reports a change of the
// machine's links, addresses or routes (its netlink route messages). The loopback is reachable while
// its link is up (always, on a running machine); a remote host is not once the machine's last
// route out is gone (or its name no longer resolves).
//
// Only the resolver of GIO is used: its network monitor would have GIO load its proxy resolvers
// and settings backend (with the libraries under them) for each answer, which an app whose
// requests never go through GIO's proxies has no use for.

namespace kit::host {

// Once, on the main thread, after GTK has started.
void installNetworkMonitor();

} // namespace kit::host
