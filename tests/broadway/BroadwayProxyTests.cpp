// The browser road's door: which request heads get through to the Broadway daemon and how they
// are rewritten; the proxy on real sockets in front of a stand-in daemon (a Unix socket that
// answers pages and echoes a WebSocket's bytes); the proxy program and its address file; and,
// where Debian's Chromium and GTK's Broadway daemon are installed, a real browser against a real
// window, and the app itself fitted to a small tab.

#include "BroadwayProxy.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/TaggedJson.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/testing/Fixture.h"
#ifdef PELLAK_APP
#include "standin/src/StandIn.h"
#include "support/VirtualDisplay.h"
#endif

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kPort = 8123;
const std::string kSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string head(const std::string& target, const std::vector<std::string>& fields) {
    std::string out = "GET " + target + " HTTP/1.1\r\n";
    for (const auto& field : fields) {
        out += field + "\r\n";
    }
    return out + "\r\n";
}

const std::string kHost = "Host: 127.0.0.1:8123";
const std::string kUpgrade = "Upgrade: websocket";
const std::string kOwnOrigin = "Origin: http://127.0.0.1:8123";

TEST(BroadwayAdmission, OnlyTheSecretsPathFromTheWindowsOwnPageGetsThrough) {
    struct Case {
        const char* name;
        std::string head;
        std::string forwardedLine; // "" when refused
        int status = 0;
    };
    const std::string s = kSecret;
    const std::vector<Case> cases = {
        {"the page", head("/" + s + "/", {kHost}), "GET / HTTP/1.1", 0},
        {"its script", head("/" + s + "/broadway.js", {kHost}), "GET /broadway.js HTTP/1.1", 0},
        {"with a query", head("/" + s + "/?debug=decoding", {kHost}), "GET /?debug=decoding HTTP/1.1", 0},
        {"the other loopback name", head("/" + s + "/", {"Host: LOCALHOST:8123"}), "GET / HTTP/1.1", 0},
        {"its WebSocket", head("/" + s + "/socket", {kHost, kUpgrade, kOwnOrigin}), "GET /socket HTTP/1.1",
         0},
        {"the bare secret goes to its folder", head("/" + s, {kHost}), "", 301},
        {"no secret", head("/", {kHost}), "", 404},
        {"the daemon's own script", head("/broadway.js", {kHost}), "", 404},
        {"another secret", head("/" + std::string(64, 'f') + "/", {kHost}), "", 404},
        {"the secret cut short", head("/" + s.substr(0, 63) + "/", {kHost}), "", 404},
        {"the secret and more", head("/" + s + "0/", {kHost}), "", 404},
        {"the secret later in the path", head("/x/" + s + "/", {kHost}), "", 404},
        {"a WebSocket from another site",
         head("/" + s + "/socket", {kHost, kUpgrade, "Origin: http://evil.example"}), "", 403},
        {"a WebSocket from another port",
         head("/" + s + "/socket", {kHost, kUpgrade, "Origin: http://127.0.0.1:9"}), "", 403},
        {"a WebSocket with no origin", head("/" + s + "/socket", {kHost, kUpgrade}), "", 403},
        {"a WebSocket with two origins", head("/" + s + "/socket", {kHost, kUpgrade, kOwnOrigin, kOwnOrigin}),
         "", 400},
        {"a name that points to the loopback", head("/" + s + "/", {"Host: evil.example:8123"}), "", 403},
        {"no host", head("/" + s + "/", {}), "", 403},
        {"another method", "POST /" + s + "/ HTTP/1.1\r\n" + kHost + "\r\n\r\n", "", 405},
        {"another protocol", "GET /" + s + "/ SPDY/3\r\n" + kHost + "\r\n\r\n", "", 400},
        {"a NUL byte", head("/" + s + "/", {kHost, std::string("X-A: a\0b", 8)}), "", 400},
        {"a field without a colon", head("/" + s + "/", {kHost, "nonsense"}), "", 400},
        {"a head cut off", "GET /" + s + "/ HTTP/1.1\r\n" + kHost, "", 400},
        {"a request line alone", "GET\r\n\r\n", "", 400},
        {"an empty head", "", "", 400},
        {"a huge head", head("/" + s + "/", {kHost, "X-Long: " + std::string(broadway::kMaxHead, 'a')}), "",
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto admission = broadway::admit(c.head, kSecret, kPort);
        if (c.forwardedLine.empty()) {
            ASSERT_FALSE(admission.forward);
            EXPECT_EQ(admission.reply.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u)
                << admission.reply;
            if (c.status != 301) {
                EXPECT_EQ(admission.reply.find(kSecret), std::string::npos);
            }
        } else {
            ASSERT_TRUE(admission.forward);
            EXPECT_EQ(admission.forward->substr(0, admission.forward->find("\r\n")), c.forwardedLine);
            // The secret never reaches the daemon; the other fields go as they came.
            EXPECT_EQ(admission.forward->find(kSecret), std::string::npos);
            EXPECT_NE(admission.forward->find("\r\n" + kHost.substr(0, 6)), std::string::npos);
        }
    }
    // No secret, no door.
    EXPECT_FALSE(broadway::admit(head("//", {kHost}), "", kPort).forward);
    const auto a = broadway::makeSecret(), b = broadway::makeSecret();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

// ---- On sockets ----------------------------------------------------------------------------------

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Everything the peer sends until it closes, or until `until` appears, within a bound that only
// stops a hang.
std::string readFrom(int fd, const std::string& until = "") {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(static_cast<int>(10 * kit::testing::kHangGuardStretch));
    char buffer[4096];
    while (until.empty() || out.find(until) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void sendText(int fd, const std::string& text) {
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// The daemon's stand-in: answers pages, one after another on a connection until a request says
// "Connection: close" (as a server that keeps connections does), or switches to a WebSocket that
// echoes (or, at "/refused", refuses the WebSocket and keeps the connection); records each request
// head it reads.
class StandInDaemon {
public:
    explicit StandInDaemon(const std::filesystem::path& path) : path_(path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInDaemon() {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::vector<std::string> heads() {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    void serve() {
        for (;;) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            std::string pending;
            for (;;) {
                if (pending.find("\r\n\r\n") == std::string::npos) {
                    const std::string more = readFrom(fd, "\r\n\r\n");
                    if (more.empty()) {
                        break;
                    }
                    pending += more;
                    continue;
                }
                const auto end = pending.find("\r\n\r\n") + 4;
                const std::string in = pending.substr(0, end);
                pending.erase(0, end);
                {
                    std::lock_guard lock(mutex_);
                    heads_.push_back(in);
                }
                if (in.find("Upgrade: websocket") != std::string::npos && in.rfind("GET /refused ", 0) == 0) {
                    // A WebSocket it will not open: refused, and the connection kept for more.
                    const std::string reply = "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\nno";
                    send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                    continue;
                }
                if (in.find("Upgrade: websocket") != std::string::npos) {
                    const std::string reply =
                        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";
                    send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                    char buffer[256];
                    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
                    }
                    break;
                }
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nwindow";
                send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                if (in.find("\r\nConnection: close\r\n") != std::string::npos) {
                    break;
                }
            }
            close(fd);
        }
    }

    std::filesystem::path path_;
    int listener_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> heads_;
};

class BroadwayProxyTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        daemon = std::make_unique<StandInDaemon>(home() / "http.socket");
    }
    void TearDown() override {
        daemon.reset();
        kit::testing::Test::TearDown();
    }
    std::string hostField(int port) { return "Host: 127.0.0.1:" + std::to_string(port); }

    std::unique_ptr<StandInDaemon> daemon;
};

TEST_F(BroadwayProxyTest, TheWindowComesThroughOnlyWithTheSecretAndFromItsOwnPage) {
    broadway::Proxy proxy({(home() / "http.socket").string(), kSecret, 0, 10});
    std::string error;
    ASSERT_TRUE(proxy.listen(&error)) << error;
    std::thread serving([&] { proxy.serve(); });
    const int port = proxy.port();
    EXPECT_EQ(proxy.address(), "http://127.0.0.1:" + std::to_string(port) + "/" + kSecret + "/");

    auto exchange = [&](const std::string& request) {
        int fd = connectTo(port);
        EXPECT_GE(fd, 0);
        sendText(fd, request);
        std::string reply = readFrom(fd);
        close(fd);
        return reply;
    };
    // The printed address shows the window.
    std::string page = exchange(head("/" + kSecret + "/", {hostField(port)}));
    EXPECT_NE(page.find("window"), std::string::npos) << page;
    // Without its secret, or from another site, nothing of it.
    for (const auto& refused :
         {head("/", {hostField(port)}), head("/broadway.js", {hostField(port)}),
          head("/" + kSecret + "/socket", {hostField(port), kUpgrade, "Origin: http://evil.example"}),
          head("/" + kSecret + "/socket", {hostField(port), kUpgrade})}) {
        const std::string reply = exchange(refused);
        EXPECT_EQ(reply.find("window"), std::string::npos) << reply;
        EXPECT_EQ(reply.rfind("HTTP/1.1 40", 0), 0u) << reply;
    }
    ASSERT_EQ(daemon->heads().size(), 1u);
    EXPECT_EQ(daemon->heads()[0].rfind("GET / HTTP/1.1\r\n", 0), 0u);

    // The window's own page opens its WebSocket, and bytes go both ways.
    int socketFd = connectTo(port);
    sendText(socketFd, head("/" + kSecret + "/socket",
                            {hostField(port), kUpgrade, "Origin: http://127.0.0.1:" + std::to_string(port)}));
    EXPECT_NE(readFrom(socketFd, "\r\n\r\n").find("101 Switching Protocols"), std::string::npos);
    sendText(socketFd, "ping");
    EXPECT_EQ(readFrom(socketFd, "ping"), "ping");
    close(socketFd);

    proxy.stop();
    serving.join();
}

// The door judges a connection's first request: a second one sent behind it on the same
// connection (another site's, or one without the secret) never reaches the daemon, which is asked
// to close after its one answer, and the browser gets that answer whole.
TEST_F(BroadwayProxyTest, ASecondRequestOnAConnectionNeverReachesTheDaemon) {
    broadway::Proxy proxy({(home() / "http.socket").string(), kSecret, 0, 10});
    ASSERT_TRUE(proxy.listen(nullptr));
    std::thread serving([&] { proxy.serve(); });
    const int port = proxy.port();
    const std::string first = head("/" + kSecret + "/", {hostField(port), "Connection: keep-alive"});
    const std::vector<std::string> followers = {
        head("/", {hostField(port)}),
        head("/" + kSecret + "/socket", {hostField(port), kUpgrade, "Origin: http://evil.example"}),
        head("/" + kSecret + "/", {"Host: evil.example:" + std::to_string(port)}),
        head("/" + kSecret + "/", {hostField(port)}),
    };
    for (const auto& follower : followers) {
        int fd = connectTo(port);
        sendText(fd, first + follower);
        const std::string reply = readFrom(fd);
        close(fd);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
        EXPECT_EQ(reply.find("window"), reply.rfind("window")) << reply;
        EXPECT_NE(reply.find("window"), std::string::npos) << reply;
    }
    // One request each, sent on as one that ends its connection.
    const auto heads = daemon->heads();
    ASSERT_EQ(heads.size(), followers.size());
    for (const auto& seen : heads) {
        EXPECT_EQ(seen, "GET / HTTP/1.1\r\n" + hostField(port) + "\r\nConnection: close\r\n\r\n");
    }
    proxy.stop();
    serving.join();
}

TEST_F(BroadwayProxyTest, BrokenSlowAndHugeRequestsNeverReachTheDaemon) {
    broadway::Proxy proxy({(home() / "http.socket").string(), kSecret, 0, 0.3});
    ASSERT_TRUE(proxy.listen(nullptr));
    std::thread serving([&] { proxy.serve(); });
    const int port = proxy.port();

    // Cut off half-way through the head.
    int cut = connectTo(port);
    sendText(cut, "GET /" + kSecret + "/ HTTP/1.1\r\nHo");
    shutdown(cut, SHUT_WR);
    EXPECT_EQ(readFrom(cut), "");
    close(cut);
    // A head that never ends: closed once its time is up, without a word.
    int slow = connectTo(port);
    sendText(slow, "GET /" + kSecret + "/ HTTP/1.1\r\n");
    EXPECT_EQ(readFrom(slow), "");
    close(slow);
    // A head past the bound, and one with a NUL byte.
    int huge = connectTo(port);
    const std::string endless =
        "GET /" + kSecret + "/ HTTP/1.1\r\nX-Long: " + std::string(broadway::kMaxHead + 10, 'a');
    send(huge, endless.data(), endless.size(), MSG_NOSIGNAL);
    EXPECT_EQ(readFrom(huge).rfind("HTTP/1.1 400 ", 0), 0u);
    close(huge);
    int nul = connectTo(port);
    sendText(nul, head("/" + kSecret + "/" + std::string(1, '\0'), {hostField(port)}));
    EXPECT_EQ(readFrom(nul).rfind("HTTP/1.1 400 ", 0), 0u);
    close(nul);
    EXPECT_TRUE(daemon->heads().empty());

    // The proxy still serves the next one.
    int good = connectTo(port);
    sendText(good, head("/" + kSecret + "/", {hostField(port)}));
    EXPECT_NE(readFrom(good).find("window"), std::string::npos);
    close(good);

    // No daemon: the browser hears so, nothing hangs.
    daemon.reset();
    std::filesystem::remove(home() / "http.socket");
    int orphan = connectTo(port);
    sendText(orphan, head("/" + kSecret + "/", {hostField(port)}));
    EXPECT_EQ(readFrom(orphan).rfind("HTTP/1.1 502 ", 0), 0u);
    close(orphan);

    proxy.stop();
    serving.join();
}

// A WebSocket the daemon refuses leaves a plain connection behind: what the browser sent after the
// upgrade's head, with it or once the refusal came, is a further request the door never judged.
TEST_F(BroadwayProxyTest, ARequestBehindARefusedUpgradeNeverReachesTheDaemon) {
    broadway::Proxy proxy({(home() / "http.socket").string(), kSecret, 0, 10});
    ASSERT_TRUE(proxy.listen(nullptr));
    std::thread serving([&] { proxy.serve(); });
    const int port = proxy.port();
    const std::string origin = "Origin: http://127.0.0.1:" + std::to_string(port);
    const std::string refused = head("/" + kSecret + "/refused", {hostField(port), kUpgrade, origin});
    const std::string follower = head("/", {hostField(port)});
    for (const bool together : {true, false}) {
        SCOPED_TRACE(together ? "sent with the upgrade" : "sent after the refusal");
        int fd = connectTo(port);
        sendText(fd, together ? refused + follower : refused);
        const std::string reply = readFrom(fd, "\r\n\r\nno");
        EXPECT_EQ(reply, "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\nno");
        if (!together) {
            send(fd, follower.data(), follower.size(), MSG_NOSIGNAL);
        }
        EXPECT_EQ(readFrom(fd), "");
        close(fd);
    }
    // The upgrades went on, the followers never.
    const auto heads = daemon->heads();
    ASSERT_EQ(heads.size(), 2u);
    for (const auto& seen : heads) {
        EXPECT_EQ(seen.rfind("GET /refused HTTP/1.1\r\n", 0), 0u) << seen;
    }

    // An upgrade the daemon takes gets what the page sent behind its head, once the daemon has
    // switched.
    int fd = connectTo(port);
    sendText(fd, head("/" + kSecret + "/socket", {hostField(port), kUpgrade, origin}) + "ping");
    const std::string open = readFrom(fd, "ping");
    EXPECT_EQ(open.rfind("HTTP/1.1 101 ", 0), 0u) << open;
    EXPECT_NE(open.find("\r\n\r\nping"), std::string::npos) << open;
    close(fd);
    proxy.stop();
    serving.join();
}

// Memory mappings of this process: each thread's stack is one while the thread is kept.
std::size_t mappings() {
    std::ifstream in("/proc/self/maps");
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        ++count;
    }
    return count;
}

// Whether the peer has closed the connection (rather than the bound running out first).
bool closedByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(10000 * kit::testing::kHangGuardStretch)) <= 0) {
        return false;
    }
    char byte;
    return recv(fd, &byte, 1, 0) <= 0;
}

// A neighbour on the machine floods the door: short refused connections leave nothing behind in
// the process, and connections that never send their head (more than the door keeps) neither lock
// the window out nor stay open past their turn.
TEST_F(BroadwayProxyTest, TheWindowStillGetsInWhileANeighbourFloodsTheDoor) {
    broadway::Proxy proxy({(home() / "http.socket").string(), kSecret, 0, 10});
    ASSERT_TRUE(proxy.listen(nullptr));
    std::thread serving([&] { proxy.serve(); });
    const int port = proxy.port();
    auto window = [&] {
        int fd = connectTo(port);
        if (fd < 0) {
            return std::string();
        }
        sendText(fd, head("/" + kSecret + "/", {hostField(port)}));
        std::string reply = readFrom(fd);
        close(fd);
        return reply;
    };
    auto refusedOnce = [&] {
        int fd = connectTo(port);
        if (fd < 0) {
            return false;
        }
        const std::string request = head("/", {hostField(port)});
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        const bool answered = readFrom(fd).rfind("HTTP/1.1 404 ", 0) == 0;
        close(fd);
        return answered;
    };

    // Refused connections, one after another: the process keeps nothing of them.
    ASSERT_TRUE(refusedOnce());
    const std::size_t before = mappings();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(refusedOnce()) << i;
    }
    EXPECT_LT(mappings(), before + 200);

    // Idle connections as many as the door once kept: the window's own request still gets in.
    std::vector<int> idle;
    for (int i = 0; i < broadway::kMaxConnections; ++i) {
        idle.push_back(connectTo(port));
    }
    EXPECT_NE(window().find("window"), std::string::npos);
    // Far more idle ones than it keeps: the oldest are closed to make room, and the window still
    // gets in.
    for (int i = 0; i < 4 * broadway::kMaxWaiting; ++i) {
        idle.push_back(connectTo(port));
    }
    EXPECT_TRUE(closedByPeer(idle.front()));
    EXPECT_NE(window().find("window"), std::string::npos);
    for (int fd : idle) {
        close(fd);
    }

    // While another flood runs (refused and idle connections by turns), the window gets in each
    // time it asks.
    std::atomic<bool> done{false};
    std::thread flood([&] {
        std::vector<int> held;
        for (int i = 0; i < 20000 && !done; ++i) {
            if (i % 2) {
                refusedOnce();
            } else {
                held.push_back(connectTo(port));
                if (held.size() > 100) {
                    close(held.front());
                    held.erase(held.begin());
                }
            }
        }
        for (int fd : held) {
            close(fd);
        }
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_NE(window().find("window"), std::string::npos) << i;
    }
    done = true;
    flood.join();
    proxy.stop();
    serving.join();
}

// ---- The program ---------------------------------------------------------------------------------

struct Child {
    pid_t pid = 0;
    ~Child() { end(); }
    void end() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            pid = 0;
        }
    }
};

bool spawn(Child& child, std::vector<std::string> args, std::vector<std::string> env = {},
           const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The given names replace the inherited ones: of two, a child reads the first.
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        const auto name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(env.begin(), env.end(),
                         [&](const std::string& given) { return given.starts_with(name); })) {
            all.push_back(*e);
        }
    }
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : all) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        child.pid = 0;
    }
    return spawned == 0;
}

// Asks, a moment apart, until done() holds or the bound (which only stops a hang) passes; answers
// whether it held. For what another process does: the browser, the daemon, the app.
template <class Done> bool eventually(double seconds, Done done, int pauseMilliseconds = 20) {
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<long>(seconds * 1000 * kit::testing::kHangGuardStretch));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        poll(nullptr, 0, pauseMilliseconds);
    }
    return true;
}

// Waits until the file exists, and reads it.
std::string awaitFile(const std::filesystem::path& path, double seconds = 10) {
    if (!eventually(seconds, [&] { return std::filesystem::exists(path); })) {
        return "";
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// Whether a daemon takes connections on the Unix socket. Its file alone says less: the file is
// made when the socket is bound, and until the daemon then listens (later, on a busy machine) a
// connection to it is refused.
bool accepting(const std::filesystem::path& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return connected;
}

// "http://127.0.0.1:PORT/SECRET/\n" -> PORT and SECRET.
bool readAddress(const std::string& text, int& port, std::string& secret) {
    const std::string prefix = "http://127.0.0.1:";
    if (text.rfind(prefix, 0) != 0 || text.back() != '\n') {
        return false;
    }
    const auto slash = text.find('/', prefix.size());
    if (slash == std::string::npos) {
        return false;
    }
    port = std::stoi(text.substr(prefix.size(), slash - prefix.size()));
    secret = text.substr(slash + 1, text.size() - slash - 3);
    return text.substr(text.size() - 2) == "/\n";
}

TEST_F(BroadwayProxyTest, TheProgramWritesItsAddressForTheUserAloneAndServesIt) {
    Child proxy;
    const auto addressFile = home() / "address";
    ASSERT_TRUE(spawn(proxy, {PELLAK_BROADWAY_PROXY, "--upstream", (home() / "http.socket").string(),
                              "--address-out", addressFile.string()}));
    const std::string text = awaitFile(addressFile);
    int port = 0;
    std::string secret;
    ASSERT_TRUE(readAddress(text, port, secret)) << text;
    EXPECT_EQ(secret.size(), 64u);
    struct stat info {};
    ASSERT_EQ(stat(addressFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    int fd = connectTo(port);
    sendText(fd, head("/" + secret + "/", {hostField(port)}));
    EXPECT_NE(readFrom(fd).find("window"), std::string::npos);
    close(fd);

    // A bad argument is refused.
    Child bad;
    ASSERT_TRUE(
        spawn(bad, {PELLAK_BROADWAY_PROXY, "--port", "70000", "--upstream", "x", "--address-out", "y"}));
    int status = 0;
    waitpid(bad.pid, &status, 0);
    bad.pid = 0;
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// ---- A real browser ------------------------------------------------------------------------------

// GTK's Broadway daemon on a display of its own, serving on the Unix socket `run`/http.socket (the
// daemon ends at once when the number is taken: the next is tried). Answers the display, empty
// when none could be had.
std::string startDaemon(Child& broadwayd, const std::filesystem::path& run) {
    for (int n = 40 + (getpid() % 40); n < 120; ++n) {
        std::filesystem::remove(run / "http.socket");
        if (!spawn(broadwayd,
                   {"/usr/bin/gtk4-broadwayd", "--unixsocket", (run / "http.socket").string(),
                    ":" + std::to_string(n)},
                   {"XDG_RUNTIME_DIR=" + run.string()})) {
            return "";
        }
        int status = 0;
        bool ended = false;
        eventually(5, [&] {
            if (waitpid(broadwayd.pid, &status, WNOHANG) == broadwayd.pid) {
                ended = true;
                broadwayd.pid = 0;
            }
            return ended || accepting(run / "http.socket");
        });
        if (!ended && accepting(run / "http.socket")) {
            return ":" + std::to_string(n);
        }
        broadwayd.end();
    }
    return "";
}

// The road a real browser takes to the window: a folder of its own under home, GTK's daemon on a
// display of its own and the door in front of it, with the address the door wrote (its text as
// written, and without the line's end).
struct BrowserRoad {
    std::filesystem::path run;
    Child broadwayd;
    std::string display;
    Child proxy;
    std::string text;
    std::string address;
};

// Starts the road; false (with what failed said) when the daemon or the door could not start.
::testing::AssertionResult startBrowserRoad(const std::filesystem::path& home, BrowserRoad& road) {
    road.run = home / "run";
    std::filesystem::create_directories(road.run);
    std::filesystem::permissions(road.run, std::filesystem::perms::owner_all);
    road.display = startDaemon(road.broadwayd, road.run);
    if (road.display.empty()) {
        return ::testing::AssertionFailure() << "GTK's Broadway daemon did not start";
    }
    if (!spawn(road.proxy, {PELLAK_BROADWAY_PROXY, "--upstream", (road.run / "http.socket").string(),
                            "--address-out", (road.run / "address").string()})) {
        return ::testing::AssertionFailure() << "the door did not start";
    }
    road.text = awaitFile(road.run / "address");
    if (road.text.empty()) {
        return ::testing::AssertionFailure() << "the door wrote no address";
    }
    road.address = road.text.substr(0, road.text.size() - 1);
    return ::testing::AssertionSuccess();
}

// Debian's headless Chromium driven over its debugging pipe (descriptors 3 and 4, one JSON message
// each, ended by a NUL byte), with a tab of a given size: what the tab shows, clicks in it.
class Browser {
public:
    bool start(const std::filesystem::path& profile, const std::filesystem::path& log) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 3);
        posix_spawn_file_actions_adddup2(&actions, out[1], 4);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A fresh profile, nothing fetched or synced beside the page, no sandbox of its own (it
        // needs user namespaces a test machine may not give, and refuses to run as root with one).
        std::vector<std::string> args = {"/usr/bin/chromium",
                                         "--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + profile.string(),
                                         "--remote-debugging-pipe",
                                         "about:blank"};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::string homeVar = "HOME=" + profile.parent_path().string();
        std::vector<char*> envp = {homeVar.data(), nullptr};
        const bool spawned =
            posix_spawn(&child_.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toBrowser_ = in[1];
        fromBrowser_ = out[0];
        if (!spawned) {
            child_.pid = 0;
            return false;
        }
        const kit::Value targets = call("Target.getTargets", "{}");
        for (std::size_t i = 0; i < targets["targetInfos"].count(); ++i) {
            const kit::Value target = targets["targetInfos"].at(i);
            if (target["type"].textOr() == "page") {
                session_ = call("Target.attachToTarget", R"({"targetId":")" + target["targetId"].textOr() +
                                                             R"(","flatten":true})")["sessionId"]
                               .textOr();
                break;
            }
        }
        return !session_.empty();
    }
    ~Browser() {
        if (toBrowser_ >= 0) {
            close(toBrowser_);
            close(fromBrowser_);
        }
    }

    // A tab of its own, which the page commands below then act on until it is closed (its page
    // and what the page is told stay with it).
    bool openTab() {
        closeTab();
        tab_ = call("Target.createTarget", R"({"url":"about:blank"})")["targetId"].textOr();
        if (tab_.empty()) {
            return false;
        }
        tabSession_ =
            call("Target.attachToTarget", R"({"targetId":")" + tab_ + R"(","flatten":true})")["sessionId"]
                .textOr();
        return !tabSession_.empty();
    }
    void closeTab() {
        if (!tab_.empty()) {
            call("Target.closeTarget", R"({"targetId":")" + tab_ + R"("})");
        }
        tab_.clear();
        tabSession_.clear();
    }

    // The tab's size in CSS pixels, as the page sees it (and is told of, as of a resized window).
    void resize(int width, int height) {
        page("Emulation.setDeviceMetricsOverride", R"({"width":)" + std::to_string(width) + R"(,"height":)" +
                                                       std::to_string(height) +
                                                       R"(,"deviceScaleFactor":1,"mobile":false})");
    }
    void open(const std::string& url) { page("Page.navigate", R"({"url":")" + url + R"("})"); }
    // What the tab shows, as a PNG file.
    bool screenshot(const std::filesystem::path& path) {
        const auto bytes =
            kit::tagged::base64Decode(page("Page.captureScreenshot", R"({"format":"png"})")["data"].textOr());
        if (!bytes) {
            return false;
        }
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        return true;
    }
    // A click of the mouse's first button at the tab's point.
    void click(int x, int y) {
        for (const char* type : {"mouseMoved", "mousePressed", "mouseReleased"}) {
            page("Input.dispatchMouseEvent",
                 std::string(R"({"type":")") + type + R"(","x":)" + std::to_string(x) + R"(,"y":)" +
                     std::to_string(y) + R"(,"button":")" +
                     (std::strcmp(type, "mouseMoved") == 0 ? "none" : "left") + R"(","clickCount":1})");
        }
    }
    // An expression's value in the page, as text.
    std::string evaluate(const std::string& expression) {
        return page("Runtime.evaluate",
                    R"({"expression":")" + expression + R"(","returnByValue":true})")["result"]["value"]
            .stringValue();
    }
    // The tab's document once the page at the url has loaded (an error page's too), as markup.
    std::string documentAt(const std::string& url) {
        open(url);
        eventually(
            20, [&] { return evaluate("document.readyState") == "complete"; }, 50);
        return evaluate("document.documentElement.outerHTML");
    }

private:
    kit::Value page(const std::string& method, const std::string& params) {
        return call(method, params, tabSession_.empty() ? session_ : tabSession_);
    }

    // Sends the command and answers its result (none when it failed or no answer came).
    kit::Value call(const std::string& method, const std::string& params, const std::string& session = "") {
        const int id = ++lastId_;
        std::string message = R"({"id":)" + std::to_string(id) + R"(,"method":")" + method +
                              R"(","params":)" + params +
                              (session.empty() ? "" : R"(,"sessionId":")" + session + "\"") + "}";
        message.push_back('\0');
        if (write(toBrowser_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
            return {};
        }
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::seconds(static_cast<int>(20 * kit::testing::kHangGuardStretch));
        while (std::chrono::steady_clock::now() < deadline) {
            const auto end = buffer_.find('\0');
            if (end == std::string::npos) {
                pollfd reader{fromBrowser_, POLLIN, 0};
                char chunk[65536];
                ssize_t got = poll(&reader, 1, 1000) > 0 ? read(fromBrowser_, chunk, sizeof chunk) : 0;
                if (got < 0 || (got == 0 && reader.revents & POLLHUP)) {
                    return {};
                }
                buffer_.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
                continue;
            }
            const kit::Value reply = kit::json::parse(std::string_view(buffer_).substr(0, end));
            buffer_.erase(0, end + 1);
            if (reply["id"].intValue() == id) {
                return reply["result"];
            }
        }
        return {};
    }

    Child child_;
    int toBrowser_ = -1, fromBrowser_ = -1;
    int lastId_ = 0;
    std::string buffer_;
    std::string session_;
    std::string tab_;
    std::string tabSession_;
};

// Chromium takes seconds of processor time to start: the real-browser tests share one, each taking
// its tab to a road of its own. Its profile is a folder of its own for the run; none when it could
// not start.
Browser* sharedBrowser() {
    struct Shared {
        std::filesystem::path folder;
        std::unique_ptr<Browser> browser;
        ~Shared() {
            browser.reset();
            if (!folder.empty()) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        }
    };
    static Shared shared;
    if (!shared.browser) {
        if (shared.folder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "pellak-browser-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) {
                return nullptr;
            }
            shared.folder = pattern;
        }
        auto browser = std::make_unique<Browser>();
        if (!browser->start(shared.folder / "chromium", shared.folder / "chromium.log")) {
            return nullptr;
        }
        shared.browser = std::move(browser);
    }
    return shared.browser.get();
}

// A tab of the shared browser for one test, closed when the test ends: before its road, whose
// window page would otherwise hold the tab in an alert that the window went.
class BrowserTab {
public:
    BrowserTab() : browser_(sharedBrowser()) {
        if (browser_ != nullptr && !browser_->openTab()) {
            browser_ = nullptr;
        }
    }
    ~BrowserTab() {
        if (browser_ != nullptr) {
            browser_->closeTab();
        }
    }
    BrowserTab(const BrowserTab&) = delete;
    BrowserTab& operator=(const BrowserTab&) = delete;
    explicit operator bool() const { return browser_ != nullptr; }
    Browser& operator*() const { return *browser_; }
    Browser* operator->() const { return browser_; }

private:
    Browser* browser_;
};

#ifdef PELLAK_HOST_DEMO
// The host's demo program in a window served by GTK's Broadway daemon, behind the proxy. A client
// at the printed address gets the window's page and, on its WebSocket, the window's pictures.
// Debian's headless Chromium then plays the other side: the address without its secret shows
// nothing of the window, and a page of another origin that opens the window's WebSocket is
// refused. (The picture check goes first, its socket open until the window's page has been asked
// for.)
TEST_F(BroadwayProxyTest, ARealBrowserGetsNothingOfTheWindowWithoutTheSecretOrFromAnotherPage) {
    const char* chromium = "/usr/bin/chromium";
    const char* daemonProgram = "/usr/bin/gtk4-broadwayd";
    if (access(chromium, X_OK) != 0 || access(daemonProgram, X_OK) != 0) {
        GTEST_SKIP() << "Chromium or GTK's Broadway daemon is not installed";
    }
    daemon.reset();
    BrowserRoad road;
    ASSERT_TRUE(startBrowserRoad(home(), road));
    const auto& run = road.run;
    const std::string& display = road.display;
    const std::string& text = road.text;
    const std::string& address = road.address;
    int port = 0;
    std::string secret;
    ASSERT_TRUE(readAddress(text, port, secret)) << text;
    Child app;
    ASSERT_TRUE(spawn(app, {PELLAK_HOST_DEMO},
                      {"GDK_BACKEND=broadway", "BROADWAY_DISPLAY=" + display,
                       "XDG_RUNTIME_DIR=" + run.string(), "PELLAK_HOME=" + (home() / "sandbox").string(),
                       "ASAN_OPTIONS=" + pellak::testing::childSanitizerOptions()}));

    // The printed address: the window's page, and its pictures on the WebSocket.
    int fd = connectTo(port);
    sendText(fd, head("/" + secret + "/", {hostField(port)}));
    EXPECT_NE(readFrom(fd).find("broadway.js"), std::string::npos);
    close(fd);
    const std::string origin = "Origin: http://127.0.0.1:" + std::to_string(port);
    std::string pictures;
    // The picture check's client: once it has its pictures, what more the daemon sends is read and
    // dropped, so that the daemon is never held up writing to it.
    struct Socket {
        int fd = -1;
        std::thread drain;
        ~Socket() { reset(); }
        void drop() {
            drain = std::thread([fd = fd] {
                char buffer[4096];
                while (recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
            });
        }
        void reset(int next = -1) {
            if (fd >= 0) {
                shutdown(fd, SHUT_RDWR);
                if (drain.joinable()) {
                    drain.join();
                }
                close(fd);
            }
            fd = next;
        }
    } client;
    // Asked again until the window's pictures come (the daemon has none before the app's window
    // shows, which a busy machine puts off).
    eventually(
        60,
        [&] {
            client.reset(connectTo(port));
            sendText(client.fd,
                     head("/" + secret + "/socket",
                          {hostField(port), "Upgrade: websocket", "Connection: Upgrade", origin,
                           "Sec-WebSocket-Version: 13", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==",
                           "Sec-WebSocket-Protocol: broadway"}));
            pictures = readFrom(client.fd, "PNG");
            return pictures.find("PNG") != std::string::npos;
        },
        250);
    client.drop();
    EXPECT_NE(pictures.find("101 Switching Protocols"), std::string::npos) << pictures.substr(0, 200);
    EXPECT_NE(pictures.find("PNG"), std::string::npos) << "no picture of the window came";

    // One browser reads every page below, each in turn in its tab.
    BrowserTab tab;
    ASSERT_TRUE(tab) << "the browser did not start";
    Browser& browser = *tab;
    // Without its secret: nothing of the window.
    const std::string bare = browser.documentAt("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_NE(bare.find("Not Found"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("broadway"), std::string::npos) << bare;
    // A page of another origin that knows the whole address still cannot open the window's socket.
    const auto probe = home() / "probe.html";
    std::ofstream(probe) << "<html><body>waiting<script>"
                            "var ws = new WebSocket('ws://127.0.0.1:"
                         << port << "/" << secret
                         << "/socket', 'broadway');"
                            "ws.onopen = function () { document.body.textContent = 'opened'; };"
                            "ws.onerror = function () { document.body.textContent = 'refused'; };"
                            "</script></body></html>";
    browser.documentAt("file://" + probe.string());
    // The page says so once the socket has opened or been refused; until then the body's text is
    // "waiting" and the script's own source, which is neither.
    std::string outcome;
    eventually(
        20,
        [&] {
            outcome = browser.evaluate("document.body.textContent");
            return outcome == "opened" || outcome == "refused";
        },
        50);
    EXPECT_EQ(outcome, "refused");
    // The printed address gives the browser the window's page.
    const std::string page = browser.documentAt(address);
    EXPECT_NE(page.find("broadway.js"), std::string::npos) << page;
    client.reset();
}
#endif

#ifdef PELLAK_APP

// Where the app's tab bar (the bottom 49 points of its picture, drawn at `scale` pixels a point)
// lies in the browser tab's picture: the offset of the app's picture in the tab, or none when the
// bar is not drawn inside the tab.
std::optional<std::pair<int, int>> tabBarIn(const kit::Image& tab, const kit::Image& app, double scale) {
    const int bar = static_cast<int>(std::lround(49 * scale));
    const int top = app.pixelHeight() - bar;
    // At most one sample in fifty may differ (a badge's count may have changed in between).
    const int barSamples = ((bar + 2) / 3) * ((app.pixelWidth() + 2) / 3);
    auto near = [](const kit::Color& a, const kit::Color& b) {
        return std::abs(a.red() - b.red()) < 0.06 && std::abs(a.green() - b.green()) < 0.06 &&
               std::abs(a.blue() - b.blue()) < 0.06;
    };
    for (int dy = 0; dy + app.pixelHeight() <= tab.pixelHeight(); ++dy) {
        for (int dx = 0; dx + app.pixelWidth() <= tab.pixelWidth(); ++dx) {
            int alike = 0, seen = 0;
            for (int y = top; y < app.pixelHeight(); y += 3) {
                for (int x = 0; x < app.pixelWidth(); x += 3) {
                    ++seen;
                    alike += near(app.colorAt(x, y), tab.colorAt(x + dx, y + dy)) ? 1 : 0;
                }
                if ((seen - alike) * 50 > barSamples) {
                    break;
                }
            }
            if ((seen - alike) * 50 <= barSamples) {
                return std::pair{dx, dy};
            }
        }
    }
    return std::nullopt;
}

// The steps that sign the seeded student in on the drawn login screen and pass the first
// launch's three guides.
constexpr const char* kStudentSignsIn =
    "tap 325 48\nwait-label 欢迎登录\n"
    "tap 187 212\ntype 13800000001\ntap 187 266\ntype xuesheng123\ntap 187 362\n"
    "wait-label 校园通知\n"
    "wait-label 点这里查看本周课程表\ntap 187 330\n"
    "wait-label 闲置物品可以在二手市场出售\ntap 187 330\n"
    "wait-label 给重要的考试设一个倒计时吧\ntap 187 330\nwait-idle\n";

// The steps as the app takes them on a busy machine: each waits first for the app to settle up to a
// bound that only stops a hang, and so does every wait that names no bound (the window's own, 30 s,
// is what a busy machine can take); a mark is made settled or not.
std::string stretched(const std::string& steps) {
    const std::string hangBound = std::to_string(static_cast<int>(20 * kit::testing::kHangGuardStretch));
    std::string out = "wait-bound " + hangBound + "\n";
    std::istringstream lines(steps);
    for (std::string line; std::getline(lines, line);) {
        if (line == "wait-idle") {
            out += "wait-idle " + hangBound + "\n";
            continue;
        }
        if (!line.empty() && line[0] != '#' && line.rfind("wait-idle", 0) != 0 &&
            line.rfind("mark ", 0) != 0) {
            out += "wait-idle " + hangBound + "\n";
        }
        out += line + "\n";
    }
    return out;
}

// The app on the browser road: the stand-in finds it current (no dialog over the first screen), a
// 420 x 760 tab is open at the door's address before the app starts, and the app runs its steps
// by its own scripted input, waiting for the test at each stage it marks.
struct AppOnBrowserRoad {
    BrowserRoad road;
    standin::StandIn standIn;
    std::optional<BrowserTab> browser;
    Child app;
    std::filesystem::path log;

    std::string appLog() const {
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

::testing::AssertionResult startAppOnBrowserRoad(const std::filesystem::path& home, const std::string& steps,
                                                 const std::vector<std::string>& moreEnvironment,
                                                 AppOnBrowserRoad& on) {
    if (auto started = startBrowserRoad(home, on.road); !started) {
        return started;
    }
    standin::StandIn::Options options;
    options.stateFolder = home / "standin";
    options.newestVersion = "1.4.1";
    std::string error;
    if (!on.standIn.start(options, &error)) {
        return ::testing::AssertionFailure() << "the stand-in did not start: " << error;
    }
    kit::Dictionary servers;
    for (const auto& [key, value] : on.standIn.settings()) {
        servers.set(key, value);
    }
    const auto settings = home / "settings.json";
    std::ofstream(settings) << kit::json::write(kit::Value(servers)).value_or("{}");
    if (!on.browser.emplace()) {
        return ::testing::AssertionFailure() << "the browser did not start";
    }
    (*on.browser)->resize(420, 760);
    (*on.browser)->open(on.road.address);
    const auto script = home / "steps.txt";
    std::ofstream(script) << stretched(steps);
    std::vector<std::string> environment = {"GDK_BACKEND=broadway",
                                            "BROADWAY_DISPLAY=" + on.road.display,
                                            "XDG_RUNTIME_DIR=" + on.road.run.string(),
                                            "PELLAK_HOME=" + (home / "sandbox").string(),
                                            "PELLAK_SETTINGS=" + settings.string(),
                                            "PELLAK_RESOURCES=" PELLAK_APP_RESOURCES,
                                            "ASAN_OPTIONS=" + pellak::testing::childSanitizerOptions()};
    environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
    on.log = home / "app.log";
    if (!spawn(on.app, {PELLAK_APP, "--script", script.string()}, environment, on.log.string())) {
        return ::testing::AssertionFailure() << "the app did not start";
    }
    return ::testing::AssertionSuccess();
}

// The app served to a real browser through the door, in a tab smaller than its window at the
// default scale: the window fits the tab, so the tab bar is drawn inside it and a click on one of
// its tabs through the browser switches tabs; made smaller still, the window shrinks with the tab.
TEST_F(BroadwayProxyTest, TheAppFitsASmallBrowserTabWithItsTabBarInReach) {
    if (access("/usr/bin/chromium", X_OK) != 0 || access("/usr/bin/gtk4-broadwayd", X_OK) != 0) {
        GTEST_SKIP() << "Chromium or GTK's Broadway daemon is not installed";
    }
    daemon.reset();
    // What the app shows at each stage is checked through the browser.
    const auto stage = [&](const char* name) { return (home() / name).string(); };
    std::string steps = kStudentSignsIn;
    steps += "screenshot " + stage("home.png") + "\nmark " + stage("home") + "\n" + "wait-file " +
             stage("clicked") + "\nwait-label 我的圈子\nwait-idle\n" + "screenshot " + stage("mine.png") +
             "\nmark " + stage("mine") + "\n" + "wait-file " + stage("resized") + "\nwait-idle\n" +
             "screenshot " + stage("smaller.png") + "\nmark " + stage("smaller") + "\n" + "wait-file " +
             stage("seen") + "\nquit\n";
    AppOnBrowserRoad on;
    ASSERT_TRUE(startAppOnBrowserRoad(home(), steps, {}, on));
    Browser& browser = **on.browser;
    const auto appLog = [&] { return on.appLog(); };
    // (A stage's mark is an empty file.)
    const auto awaitStage = [&](const char* name) {
        awaitFile(home() / name, 300);
        return std::filesystem::exists(home() / name);
    };
    // The tab's picture with the app's tab bar found in it (the browser draws what the daemon sent
    // a moment after the app drew it: looked at again until it does).
    const auto findTabBar = [&](const char* shown,
                                const char* appPicture) -> std::optional<std::pair<int, int>> {
        const auto own = kit::Image::fromFile(home() / appPicture);
        if (!own) {
            return std::nullopt;
        }
        const double scale = own->pixelWidth() / 375.0;
        std::optional<std::pair<int, int>> offset;
        eventually(
            30,
            [&] {
                if (browser.screenshot(home() / shown)) {
                    if (const auto tab = kit::Image::fromFile(home() / shown)) {
                        offset = tabBarIn(*tab, *own, scale);
                    }
                }
                return offset.has_value();
            },
            250);
        return offset;
    };

    ASSERT_TRUE(awaitStage("home")) << appLog();
    const auto home1 = kit::Image::fromFile(home() / "home.png");
    ASSERT_TRUE(home1);
    const double scale = home1->pixelWidth() / 375.0;
    const auto offset = findTabBar("tab-home.png", "home.png");
    ASSERT_TRUE(offset) << "the tab bar is not drawn inside the 420 x 760 tab (tab-home.png)";
    EXPECT_LE(offset->second + home1->pixelHeight(), 760);

    // 我的, the last tab, clicked through the browser.
    browser.click(offset->first + static_cast<int>(std::lround(337 * scale)),
                  offset->second + static_cast<int>(std::lround(645 * scale)));
    std::ofstream(home() / "clicked").close();
    ASSERT_TRUE(awaitStage("mine")) << appLog();
    EXPECT_TRUE(findTabBar("tab-mine.png", "mine.png")) << "the browser does not show the switched tab";

    // A smaller tab: the window shrinks to fit it, nothing of it reaching past the tab (its title
    // bar and its shadow included, which take more than a window manager's frame would).
    browser.resize(420, 590);
    const bool fits = eventually(
        30,
        [&] {
            return browser.evaluate("String(document.documentElement.scrollHeight <= innerHeight && "
                                    "document.documentElement.scrollWidth <= innerWidth)") == "true";
        },
        250);
    EXPECT_TRUE(fits) << "the window reaches past the 420 x 590 tab: "
                      << browser.evaluate("document.documentElement.scrollWidth + ' x ' + "
                                          "document.documentElement.scrollHeight");
    std::ofstream(home() / "resized").close();
    ASSERT_TRUE(awaitStage("smaller")) << appLog();
    const auto smaller = findTabBar("tab-smaller.png", "smaller.png");
    EXPECT_TRUE(smaller) << "the tab bar is not drawn inside the 420 x 590 tab (tab-smaller.png)";
    std::ofstream(home() / "seen").close();
}

// A page of the app served to a real browser: with no X display the browser engine draws inside the
// app's window, and the tab shows the page, not the white the app draws under it. Signed in, 我的 ›
// the wallet: its two teal buttons show in the tab below the page's header.
TEST_F(BroadwayProxyTest, APageOfTheAppShowsInTheBrowserTab) {
    if (access("/usr/bin/chromium", X_OK) != 0 || access("/usr/bin/gtk4-broadwayd", X_OK) != 0) {
        GTEST_SKIP() << "Chromium or GTK's Broadway daemon is not installed";
    }
    daemon.reset();
    const auto stage = [&](const char* name) { return (home() / name).string(); };
    std::string steps = kStudentSignsIn;
    steps += "tap 337 645\nwait-label 我的圈子\nwait-idle\ntap 60 286\nwait-pages\nwait-idle\n"
             "mark " +
             stage("wallet") + "\nwait-file " + stage("seen") + "\nquit\n";
    AppOnBrowserRoad on;
    ASSERT_TRUE(startAppOnBrowserRoad(home(), steps,
                                      {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1",
                                       "WEBKIT_DISABLE_COMPOSITING_MODE=1", "LIBGL_ALWAYS_SOFTWARE=1"},
                                      on));
    Browser& browser = **on.browser;
    const auto appLog = [&] { return on.appLog(); };
    awaitFile(home() / "wallet", 300);
    ASSERT_TRUE(std::filesystem::exists(home() / "wallet")) << appLog();
    // The page's teal (its buttons) below the top quarter of the tab, where the window shows the
    // page's light ground and buttons; the browser draws what the daemon sent a moment later.
    const kit::Color teal(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
    auto near = [](const kit::Color& a, const kit::Color& b) {
        return std::abs(a.red() - b.red()) < 0.04 && std::abs(a.green() - b.green()) < 0.04 &&
               std::abs(a.blue() - b.blue()) < 0.04;
    };
    int tealShown = 0;
    eventually(
        30,
        [&] {
            if (browser.screenshot(home() / "tab.png")) {
                if (const auto tab = kit::Image::fromFile(home() / "tab.png")) {
                    tealShown = 0;
                    for (int y = tab->pixelHeight() / 4; y < tab->pixelHeight(); ++y) {
                        for (int x = 0; x < tab->pixelWidth(); ++x) {
                            tealShown += near(tab->colorAt(x, y), teal) ? 1 : 0;
                        }
                    }
                }
            }
            return tealShown >= 2 * 300 * 40;
        },
        250);
    std::ofstream(home() / "seen") << "seen\n";
    EXPECT_GE(tealShown, 2 * 300 * 40) << appLog();
}
#endif

} // namespace
