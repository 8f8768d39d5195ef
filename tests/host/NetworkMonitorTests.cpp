// The desktop's network monitor feeds the kit's reachability per host from the machine's routes:
// the loopback (where the stand-in servers listen) is reachable, a name that resolves nowhere is
// not, and the app's monitor of a host hears when the machine's networks go and come back.

#include "kit/host/NetworkMonitor.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/net/Reachability.h"
#include "kit/testing/Fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kit::net::NetworkStatus;
using kit::net::Reachability;

class HostNetworkMonitorTest : public kit::testing::Test {
protected:
    void TearDown() override {
        Reachability::reset();
        kit::testing::Test::TearDown();
    }
};

// Runs GLib's main loop (where the monitor's answers and the kernel's messages arrive) and the
// kit's until the predicate holds.
bool answeredUntil(const std::function<bool()>& predicate) {
    return kit::testing::runUntil(
        [&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return predicate();
        },
        10);
}

TEST_F(HostNetworkMonitorTest, EachWatchedHostIsAskedOfTheMachinesRoutes) {
    int heard = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        kit::net::kReachabilityChangedNotification, nullptr, [&](const kit::Notification&) { ++heard; });
    kit::host::installNetworkMonitor();
    auto loopback = Reachability::reachabilityWithHostName("127.0.0.1");
    auto nowhere = Reachability::reachabilityWithHostName("no-such-host.invalid");
    loopback->startNotifier();
    nowhere->startNotifier();
    // The name's lookup failing takes a moment.
    EXPECT_TRUE(answeredUntil([&] { return !nowhere->isReachable(); }));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(loopback->isReachable());
    EXPECT_GE(heard, 3); // each one's first report, then the change for the name
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

// The network going and coming back is played in a network of the test's own (a new user and
// network namespace, made by running this test again under `unshare`), whose only link is the
// loopback's, down at first: the test brings it up and gives it a route to a remote network, and
// takes the route away again.
constexpr const char* kOwnNetwork = "PELLAK_TEST_OWN_NETWORK";
constexpr const char* kRemoteHost = "192.0.2.1";

bool bringLoopbackUp() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool done = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (done) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        done = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    close(fd);
    return done;
}

// Adds (or deletes) the route to 192.0.2.0/24 through the loopback's link.
bool routeRemoteNetwork(bool add) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    rtentry route{};
    auto* destination = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    destination->sin_family = AF_INET;
    inet_pton(AF_INET, "192.0.2.0", &destination->sin_addr);
    auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    mask->sin_family = AF_INET;
    inet_pton(AF_INET, "255.255.255.0", &mask->sin_addr);
    route.rt_flags = RTF_UP;
    char device[] = "lo";
    route.rt_dev = device;
    const bool done = ioctl(fd, add ? SIOCADDRT : SIOCDELRT, &route) == 0;
    close(fd);
    return done;
}

// Runs argv to its end; its exit status, and what it wrote to its output and errors.
int runToEnd(const std::vector<std::string>& arguments, std::string& output) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = -1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                      &status, &error)) {
        output = error->message;
        g_error_free(error);
        return -1;
    }
    output = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HostNetworkMonitorTest, AWatchedHostGoesAndComesBackWithTheMachinesNetwork) {
    if (!std::getenv(kOwnNetwork)) {
        const std::vector<std::string> ownNetwork = {"unshare", "--user", "--map-root-user", "--net"};
        std::string output;
        auto probe = ownNetwork;
        probe.push_back("true");
        if (runToEnd(probe, output) != 0) {
            GTEST_SKIP() << "no network of the test's own can be made here: " << output;
        }
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        gchar* self = g_file_read_link("/proc/self/exe", nullptr);
        ASSERT_NE(self, nullptr);
        auto again = ownNetwork;
        again.insert(again.end(),
                     {"env", std::string(kOwnNetwork) + "=1", self,
                      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
        g_free(self);
        EXPECT_EQ(runToEnd(again, output), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }

    int heard = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        kit::net::kReachabilityChangedNotification, nullptr, [&](const kit::Notification&) { ++heard; });
    kit::host::installNetworkMonitor();
    auto remote = Reachability::reachabilityWithHostName(kRemoteHost);
    remote->startNotifier();
    EXPECT_TRUE(answeredUntil([&] { return !remote->isReachable(); })) << "no route at first";

    ASSERT_TRUE(bringLoopbackUp());
    ASSERT_TRUE(routeRemoteNetwork(true));
    EXPECT_TRUE(answeredUntil([&] { return remote->isReachable(); })) << "the network came";
    kit::testing::runUntilIdle();
    const int heardCome = heard;

    ASSERT_TRUE(routeRemoteNetwork(false));
    EXPECT_TRUE(answeredUntil([&] { return !remote->isReachable(); })) << "the network went";
    kit::testing::runUntilIdle();
    EXPECT_GT(heard, heardCome);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
