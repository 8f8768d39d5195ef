// The HTTP layer against the loopback server, beside plain libcurl doing the same work in the same
// run: 1,000 requests for a 2 KB JSON reply, each parsed as the layer parses it,
//  - one at a time: the layer waits for each reply on the main run loop before it sends the next;
//    libcurl runs one easy handle;
//  - six connections: the layer queues all of them (six connections to the host at most);
//    libcurl runs a multi handle with six connections to the host.
// Both sides send the same request (the layer's header fields: "Accept-Encoding: gzip, deflate",
// "Accept-Language" and "User-Agent") and keep their connections; the server's reply is made once
// and sent as it stands (no compression, nothing recorded), so the server costs both sides the
// same and little. And the decryption of a 64 KB encrypted reply.
// Compare with repetitions interleaved, pinned to two cores:
//   taskset -c 2,3 bench_http_layer --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// The calling thread runs on the first processor it is given and the server's threads on the
// others (see bench/Processors.h), so the server never takes the caller's processor mid-work. The
// CPU column is the whole process's (caller and server threads). "caller_ms" is the calling
// thread's CPU time per iteration ("caller_sys_ms" of it in the kernel): with six connections
// that thread is busy all the time (it waits about once per iteration, "caller_waits"), so it is
// what the real time is made of. Both sides run their requests on one thread: the layer's engine
// is driven by the main run loop, as the caller's libcurl handle is driven by the caller. What the
// layer pays that plain libcurl does not is its own work on that thread: building the request
// (address check, header fields), the operation and its queue, the run loop's descriptor
// handling, one posted task per reply and the blocks.
// On a machine others keep busy the times spread too far to compare; the calling thread's
// instructions and cache misses do not (valgrind --tool=callgrind --cache-sim=yes
// --separate-threads=yes, the thread's file "-01", the timed loop's inclusive counts): with six
// connections the layer's loop ran 1.02 times the instructions of libcurl's (376 against 370
// million per 1,000 requests, the reply's parse 267 million of each), with 2.29 against 1.78
// million instruction-cache misses and 505 against 374 thousand first-level data misses.

#include "bench/Main.h"
#include "bench/Processors.h"
#include "bench/RunSize.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/RequestSerializer.h"
#include "net/Object+HTTP.h"
#include "net/ReplyDecryption.h"
#include "support/ReplyCipher.h"
#include "support/TestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <array>
#include <string>
#include <sys/resource.h>

namespace {

using kit::testing::RawReply;

const int kRequests = pellak::bench::runSize("PELLAK_BENCH_REQUESTS", 1000);
constexpr long kConnections = 6;
constexpr const char* kAcceptEncoding = "gzip, deflate";

std::string makeReply(std::size_t size) {
    std::string text = R"({"error":0,"message":"成功","data":[)";
    for (int i = 0; text.size() < size - 120; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += R"({"id":)" + std::to_string(i) + R"(,"name":"同学)" + std::to_string(i) +
                R"(","note":null,"price":12.5})";
    }
    text += "]}";
    return text;
}

kit::testing::TestServer& server() {
    static kit::testing::TestServer* made = [] {
        const pellak::bench::Processors processors;
        processors.beforeServer();
        auto* s = new kit::testing::TestServer();
        s->start();
        s->setRecording(false);
        s->routeRaw("/reply",
                    RawReply::http(200, makeReply(2048), "application/json", {}, RawReply::End::KeepAlive));
        processors.afterServer();
        return s;
    }();
    return *made;
}

class Sender : public kit::Object {};

// CPU seconds of the calling thread, in all and in the kernel: what the requests cost the thread
// that makes them, apart from the server's threads.
struct ThreadCPU {
    double total = 0;
    double system = 0;
    // Context switches: the thread waited (voluntary), or another took its core (involuntary).
    double waits = 0;
    double preemptions = 0;

    static ThreadCPU now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        const auto seconds = [](const timeval& time) {
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
        };
        return {seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_stime),
                static_cast<double>(usage.ru_nvcsw), static_cast<double>(usage.ru_nivcsw)};
    }
};

// Reports the calling thread's CPU time per iteration, in milliseconds: "caller_ms" in all,
// "caller_sys_ms" of it in the kernel; and how often per iteration it waited ("caller_waits") or
// lost its core to another thread ("caller_preempted").
class CallerCPU {
public:
    explicit CallerCPU(benchmark::State& state) : state_(state), start_(ThreadCPU::now()) {}
    ~CallerCPU() {
        const double iterations =
            static_cast<double>(std::max<benchmark::IterationCount>(1, state_.iterations()));
        const ThreadCPU end = ThreadCPU::now();
        state_.counters["caller_ms"] = (end.total - start_.total) * 1000.0 / iterations;
        state_.counters["caller_sys_ms"] = (end.system - start_.system) * 1000.0 / iterations;
        state_.counters["caller_waits"] = (end.waits - start_.waits) / iterations;
        state_.counters["caller_preempted"] = (end.preemptions - start_.preemptions) / iterations;
    }
    CallerCPU(const CallerCPU&) = delete;
    CallerCPU& operator=(const CallerCPU&) = delete;

private:
    benchmark::State& state_;
    ThreadCPU start_;
};

// Sends kRequests requests through the layer, `inFlight` at a time at most (0: all at once). The
// blocks capture one pointer, as small blocks do, so that copying them per request costs the
// harness nothing the reference does not pay.
void runLayer(benchmark::State& state, int inFlight) {
    struct Run {
        std::string url;
        std::shared_ptr<Sender> sender;
        int inFlight = 0;
        int sent = 0;
        int done = 0;
        int failed = 0;
        pellak::HTTP::SuccessBlock success;
        pellak::HTTP::FailureBlock failure;

        void sendNext() { pellak::HTTP::GET(*sender, url, kit::Value(), sent++, success, failure); }
        void ended() {
            ++done;
            if (inFlight > 0 && sent < kRequests) {
                sendNext();
            }
        }
    };
    Run run;
    run.url = server().rawURL("/reply");
    run.sender = kit::create<Sender>();
    run.inFlight = inFlight;
    Run* const current = &run;
    run.success = [current](const pellak::HTTP::OperationPtr&, const kit::Value& reply) {
        benchmark::DoNotOptimize(reply.count());
        current->ended();
    };
    run.failure = [current](const pellak::HTTP::OperationPtr&, const kit::Error&) {
        ++current->failed;
        current->ended();
    };
    CallerCPU caller(state);
    for (auto _ : state) {
        run.sent = 0;
        run.done = 0;
        run.failed = 0;
        const int first = inFlight > 0 ? inFlight : kRequests;
        for (int i = 0; i < first; ++i) {
            run.sendNext();
        }
        kit::RunLoop::main().runUntil([&] { return run.done == kRequests; }, 60);
        if (run.failed > 0 || run.done != kRequests) {
            state.SkipWithError("requests failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_LayerOneAtATime(benchmark::State& state) {
    runLayer(state, 1);
}
BENCHMARK(BM_LayerOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LayerSixConnections(benchmark::State& state) {
    runLayer(state, 0);
}
BENCHMARK(BM_LayerSixConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LayerSixInFlight(benchmark::State& state) {
    runLayer(state, 6);
}
BENCHMARK(BM_LayerSixInFlight)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The header fields the layer's requests carry besides the library's own (its request serializer's
// "Accept-Language" and "User-Agent"), as one list made once: the reference sends the same
// request, as a plain client with fixed header fields would.
curl_slist* requestHeaderLines() {
    static curl_slist* lines = [] {
        curl_slist* list = nullptr;
        const kit::net::HTTPRequestSerializer serializer;
        for (const auto& [name, value] : serializer.HTTPRequestHeaders()) {
            list = curl_slist_append(list, (name + ": " + value).c_str());
        }
        return list;
    }();
    return lines;
}

CURL* makeEasy(const std::string& url, std::string& body) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaderLines());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    return easy;
}

void BM_CurlOneAtATime(benchmark::State& state) {
    const std::string url = server().rawURL("/reply");
    std::string body;
    CURL* easy = makeEasy(url, body);
    CallerCPU caller(state);
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            body.clear();
            if (curl_easy_perform(easy) != CURLE_OK) {
                state.SkipWithError("request failed");
                break;
            }
            benchmark::DoNotOptimize(kit::json::parseDroppingNulls(body).count());
        }
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_CurlSixConnections(benchmark::State& state) {
    const std::string url = server().rawURL("/reply");
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnections);
    std::array<std::string, kConnections> bodies;
    std::array<CURL*, kConnections> handles{};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        handles[i] = makeEasy(url, bodies[i]);
        curl_easy_setopt(handles[i], CURLOPT_PRIVATE, reinterpret_cast<void*>(i));
    }
    CallerCPU caller(state);
    for (auto _ : state) {
        int sent = 0;
        int done = 0;
        for (CURL* easy : handles) {
            curl_multi_add_handle(multi, easy);
            ++sent;
        }
        while (done < kRequests) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                CURL* easy = message->easy_handle;
                const CURLcode result = message->data.result;
                void* slot = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
                std::string& body = bodies[reinterpret_cast<std::size_t>(slot)];
                if (result != CURLE_OK) {
                    state.SkipWithError("request failed");
                    done = kRequests;
                    break;
                }
                benchmark::DoNotOptimize(kit::json::parseDroppingNulls(body).count());
                body.clear();
                ++done;
                curl_multi_remove_handle(multi, easy);
                if (sent < kRequests) {
                    curl_multi_add_handle(multi, easy);
                    ++sent;
                }
            }
            if (done < kRequests) {
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        for (CURL* easy : handles) {
            curl_multi_remove_handle(multi, easy);
        }
    }
    for (CURL* easy : handles) {
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlSixConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_DecryptReply(benchmark::State& state) {
    const std::string key = "0123456789abcdef";
    const std::string sk = kit::testing::ReplyCipher::encryptKey(key);
    const std::string body = kit::testing::ReplyCipher::encryptBody(makeReply(64 * 1024), key);
    if (pellak::ReplyDecryption::decryptReply(sk, body).isNone()) {
        state.SkipWithError("the reply does not decrypt");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(pellak::ReplyDecryption::decryptReply(sk, body).count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_DecryptReply)->Unit(benchmark::kMicrosecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
