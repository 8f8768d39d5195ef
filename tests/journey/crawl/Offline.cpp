// The walks with the servers failing: what every screen near the tabs says when the servers refuse
// each request with a server error, and at the tabs when they are gone.

#include "Crawl.h"

namespace pellak::testing::crawl {

void walkFailing(const Run& run) {
    run.servers.refuse(Crawl::Refusing::WithServerError);
    run.startAnew();
    Crawl(run.role + " failing", run.startAnew, run.servers, {kFailingDepth, true, run.me}).walk();
    run.servers.refuse(Crawl::Refusing::No);
    run.startAnew();
}

void walkOffline(const Run& run) {
    run.stopServers();
    run.startAnew();
    Crawl(run.role + " offline", run.startAnew, run.servers, {kOfflineDepth, true, run.me, false}).walk();
}

} // namespace pellak::testing::crawl
