// Logins against the stand-in servers, started in-process on loopback ports: 1,000 of them
// through the whole client (fields, the token transport, the encrypted reply, the envelope, the
// session written to user defaults and the store), beside the same 1,000 requests made with plain
// libcurl and read with nlohmann-json, so the client's own cost shows as the ratio of the two: in
// processor time, the process's less the stand-in's threads' (client_cpu_ms; the stand-in serves
// both sides in the same process, standin_cpu_ms).
// Both sides run the token handshake once before they start and decrypt the reply with the same
// RSA and AES routines; the stand-in costs both sides the same. The calling thread runs on the
// first processor the run is given, the stand-in's threads on the others (see bench/Processors.h).
//
// What the client waited on: after each reply the login writes the session, about 25 user-default
// keys, two secrets and the school's term start and configuration. Each key was written through
// to its file and the file's last-good copy (an atomic write with its own fsync of the file and
// the folder), and the store committed twice, so a run of 200 logins made 218 fdatasync, 120 fsync
// and 61 renames. The login now writes inside one batch of each value store and one store
// transaction: the user defaults and the secure store are written once each when it ends, and a
// login that brings the term start and configuration unchanged writes nothing. The same run now
// makes 15 fdatasync, 20 fsync and 11 renames, of which the plain libcurl run makes 4, 8 and 5 too
// (the stand-in's start and the sandbox's first settings). Count them with
//   PELLAK_BENCH_LOGINS=200 strace -f -c -e trace=fsync,fdatasync,rename bench_standin_client
//
// What the client read: each login checked the shapes of four store tables and asked the sandbox
// for its folders at every store access (2,531 stat calls in 200 logins, against libcurl's 477),
// and wrote the school configuration out as JSON text to compare it with the stored one. Each
// table is now checked once while the store stays open, the store is found without the folders
// being looked at, and an unchanged configuration is compared as a tree: 532 stat calls and two
// store read transactions a login (3,767 fcntl in 200 logins). The term start and configuration a
// login brings are now compared with the last ones read while the store's data version holds
// (nothing written or rolled back, no other connection's commit, the store not reopened), and the
// login's store transaction begins only with a change: a login that brings nothing new runs no
// statement in the store (2,979 fcntl in 200 logins, libcurl's side 2,912, most of them the
// stand-in's own store).

#include "CoreLib/String+XTDigest.h"
#include "bench/Main.h"
#include "bench/Processors.h"
#include "bench/RunSize.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "net/DES3Util.h"
#include "net/Object+PortAPI.h"
#include "net/RSAUtil.h"
#include "net/ReplyDecryption.h"
#include "standin/src/StandIn.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

const int kLogins = pellak::bench::runSize("PELLAK_BENCH_LOGINS", 1000);
constexpr const char* kAccount = "13800000001";
constexpr const char* kPassword = "xuesheng123";

// The process's threads (their ids).
std::vector<pid_t> threadsNow() {
    std::vector<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.push_back(static_cast<pid_t>(std::atol(entry.path().filename().c_str())));
    }
    return threads;
}

// The processor time the threads have run so far, in seconds (the scheduler's own count, in
// nanoseconds; a thread gone counts nothing).
double threadsSeconds(const std::vector<pid_t>& threads) {
    double total = 0;
    for (const pid_t thread : threads) {
        std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
        double ns = 0;
        if (stat >> ns) {
            total += ns * 1e-9;
        }
    }
    return total;
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The stand-in and a sandbox of its own, made once for the whole run.
struct World {
    std::filesystem::path home;
    standin::StandIn standIn;
    std::string route;                 // the route API server's base address
    std::vector<pid_t> standInThreads; // the threads the stand-in started, serving both sides

    World() {
        home =
            std::filesystem::temp_directory_path() / ("pellak-bench-standin-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        kit::Sandbox::setHome(home);
        standin::StandIn::Options options;
        options.stateFolder = home / "standin";
        std::string error;
        const auto before = threadsNow();
        const pellak::bench::Processors processors;
        processors.beforeServer();
        if (!standIn.start(options, &error)) {
            std::fprintf(stderr, "stand-in: %s\n", error.c_str());
            std::abort();
        }
        processors.afterServer();
        for (const pid_t thread : threadsNow()) {
            if (std::find(before.begin(), before.end(), thread) == before.end()) {
                standInThreads.push_back(thread);
            }
        }
        for (const auto& [key, value] : standIn.settings()) {
            kit::Settings::override(key, kit::Value(value));
        }
        route = standIn.settings().at(pellak::PortAPI::kRouteServerSetting);
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        kit::UserDefaults::standard().setObject(kit::Value("1.4.1"), "appVersion");
    }
    ~World() {
        standIn.stop();
        std::filesystem::remove_all(home);
    }
};

World& world() {
    static World* made = new World();
    return *made;
}

// The processor time of a side's logins apart from the stand-in's: the whole process's, less
// what the stand-in's threads ran meanwhile (counters client_cpu_ms and standin_cpu_ms, per run).
class ClientTime {
public:
    explicit ClientTime(const World& world)
        : world_(world), process_(processSeconds()), standIn_(threadsSeconds(world.standInThreads)) {}
    void report(benchmark::State& state) const {
        const double standIn = threadsSeconds(world_.standInThreads) - standIn_;
        const double process = processSeconds() - process_;
        state.counters["client_cpu_ms"] = (process - standIn) * 1e3;
        state.counters["standin_cpu_ms"] = standIn * 1e3;
    }

private:
    const World& world_;
    double process_;
    double standIn_;
};

class Sender : public kit::Object {};

void BM_ClientLogin(benchmark::State& state) {
    const World& w = world();
    auto sender = kit::create<Sender>();
    const ClientTime time(w);
    for (auto _ : state) {
        int done = 0;
        int failed = 0;
        std::function<void()> next;
        auto success = [&] {
            ++done;
            if (done < kLogins) {
                next();
            }
        };
        auto failure = [&](const pellak::PortAPI::Failure&) {
            ++done;
            ++failed;
            if (done < kLogins) {
                next();
            }
        };
        next = [&] {
            pellak::PortAPI::login(*sender, std::string(kAccount), std::string(kPassword), success, failure);
        };
        next();
        kit::RunLoop::main().runUntil([&] { return done == kLogins; }, 600);
        if (failed > 0 || done != kLogins) {
            state.SkipWithError("logins failed");
            break;
        }
    }
    time.report(state);
    state.SetItemsProcessed(state.iterations() * kLogins);
}
BENCHMARK(BM_ClientLogin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Plain libcurl: the body and the "sk" header of one exchange.
struct Exchange {
    std::string body;
    std::string sk;
};

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* exchange) {
    static_cast<Exchange*>(exchange)->body.append(data, size * count);
    return size * count;
}

std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* exchange) {
    std::string line(data, size * count);
    if (line.size() > 3 &&
        (line.rfind("sk:", 0) == 0 || line.rfind("Sk:", 0) == 0 || line.rfind("SK:", 0) == 0)) {
        std::string value = line.substr(3);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n ") + 1);
        static_cast<Exchange*>(exchange)->sk = value;
    }
    return size * count;
}

std::string escaped(CURL* easy, const std::string& text) {
    char* out = curl_easy_escape(easy, text.c_str(), static_cast<int>(text.size()));
    std::string result(out);
    curl_free(out);
    return result;
}

// One request; the reply read as JSON, decrypted first when it came with "sk".
nlohmann::json perform(CURL* easy, const std::string& url, const std::string* body,
                       const std::string& publicKey) {
    Exchange exchange;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    if (body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_easy_perform(easy) != CURLE_OK) {
        return nlohmann::json();
    }
    std::string text = exchange.body;
    if (!exchange.sk.empty()) {
        const auto parsed = nlohmann::json::parse(text, nullptr, false);
        const auto keyText = pellak::RSAUtil::decryptString(exchange.sk, publicKey);
        const auto plain =
            keyText && parsed.is_string()
                ? pellak::DES3Util::AES128Decrypt(parsed.get<std::string>(), *keyText, *keyText)
                : std::nullopt;
        if (!plain) {
            return nlohmann::json();
        }
        text = *plain;
        while (!text.empty() && static_cast<unsigned char>(text.back()) < 0x20) {
            text.pop_back();
        }
    }
    return nlohmann::json::parse(text, nullptr, false);
}

void BM_CurlLogin(benchmark::State& state) {
    World& w = world();
    const std::string publicKey = pellak::ReplyDecryption::publicKeyText().value_or("");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &collectHeader);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The handshake: the server names the caller's address, the caller answers with its digest.
    const auto ip = perform(easy, w.route + "r=user/identification/getcookie", nullptr, publicKey);
    const std::string address = ip.is_object() && ip["data"].is_object() ? ip["data"].value("ip", "") : "";
    const std::string un = pellak::XTDigest::md5Digest(pellak::XTDigest::md5Digest(address));
    const auto issued =
        perform(easy, w.route + "r=user/identification/getcookie&un=" + un, nullptr, publicKey);
    const std::string token =
        issued.is_object() && issued["data"].is_object() ? issued["data"].value("token", "") : "";
    curl_slist* headers = curl_slist_append(nullptr, ("token: " + token).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    const std::string body =
        "account=" + escaped(easy, kAccount) + "&client=" + escaped(easy, "ios:bench-1") + "&from=ios" +
        "&password=" + pellak::XTDigest::md5Digest(kPassword) + "&schoolId=10&version=1.4.1";
    const std::string url = w.route + "r=user/identification/login";
    const ClientTime time(w);
    for (auto _ : state) {
        for (int i = 0; i < kLogins; ++i) {
            const auto reply = perform(easy, url, &body, publicKey);
            if (!reply.is_object() || reply.value("error", -1) != 0 || !reply["data"].is_object()) {
                state.SkipWithError("login failed");
                break;
            }
            benchmark::DoNotOptimize(reply["data"].value("userId", nlohmann::json()).dump());
        }
    }
    time.report(state);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * kLogins);
}
BENCHMARK(BM_CurlLogin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

PELLAK_BENCHMARK_MAIN();
