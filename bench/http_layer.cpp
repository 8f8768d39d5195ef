// The HTTP layer against the loopback server: a batch of requests for 2 KB JSON replies sent
// through an object's queue (all at once, parsed, delivered on the main run loop), beside the
// same requests made one after another with a plain libcurl easy handle and parsed the same way;
// and the decryption of a 64 KB encrypted reply.

#include "kit/foundation/Json.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/RunLoop.h"
#include "net/Object+HTTP.h"
#include "net/ReplyDecryption.h"
#include "support/ReplyCipher.h"
#include "support/TestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

namespace {

using kit::testing::ServerReply;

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
        auto* s = new kit::testing::TestServer();
        s->start();
        s->route("GET", "/reply", ServerReply::json(makeReply(2048)));
        return s;
    }();
    return *made;
}

class Sender : public kit::Object {};

void BM_HTTPLayerBatch(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const std::string url = server().url("/reply");
    auto sender = kit::create<Sender>();
    for (auto _ : state) {
        int done = 0;
        int failed = 0;
        for (int i = 0; i < count; ++i) {
            pellak::HTTP::GET(
                *sender, url, kit::Value(), i,
                [&](const pellak::HTTP::OperationPtr&, const kit::Value& reply) {
                    benchmark::DoNotOptimize(reply.count());
                    ++done;
                },
                [&](const pellak::HTTP::OperationPtr&, const kit::Error&) {
                    ++done;
                    ++failed;
                });
        }
        kit::RunLoop::main().runUntil([&] { return done == count; }, 60);
        if (failed > 0) {
            state.SkipWithError("requests failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HTTPLayerBatch)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void BM_PlainCurlBatch(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const std::string url = server().url("/reply");
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            body.clear();
            if (curl_easy_perform(easy) != CURLE_OK) {
                state.SkipWithError("request failed");
                break;
            }
            benchmark::DoNotOptimize(kit::json::parseDroppingNulls(body).count());
        }
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainCurlBatch)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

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

BENCHMARK_MAIN();
