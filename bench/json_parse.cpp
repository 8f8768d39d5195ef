// Parsing a reply of the app's shape (a list of 500 records of 20 fields, about 200 KB) into
// kit::Value, beside nlohmann-json's own DOM parse of the same text, so the ratio shows.

#include "kit/foundation/Json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

std::string makeReply() {
    std::string text = R"({"error":0,"message":"成功","data":[)";
    for (int i = 0; i < 500; ++i) {
        if (i > 0) {
            text += ',';
        }
        std::string n = std::to_string(i);
        text += R"({"id":)" + n + R"(,"userId":")" + std::to_string(100000 + i) + R"(","nickname":"同学)" +
                n + R"(","header":"http://img.example.invalid/head/)" + n +
                R"(.jpg","sex":"1","schoolId":"10","title":"二手自行车九成新，价格可议)" + n +
                R"(","content":"在校内使用一年，车况良好，有意者私信联系。","price":128.5,"status":1,)"
                R"("collectId":0,"commentCount":)" +
                n +
                R"(,"likeCount":3,"gmtCreate":"2026-12-01 08:30:00","gmtModified":null,)"
                R"("type":"2","isTop":false,"pics":["a.jpg","b.jpg"],"address":"东区食堂门口",)"
                R"("phone":"13800000000","remark":""})";
    }
    text += "]}";
    return text;
}

const std::string& reply() {
    static const std::string text = makeReply();
    return text;
}

void BM_KitValueParse(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(kit::json::parse(reply()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_KitValueParse);

void BM_NlohmannDomParse(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(reply()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_NlohmannDomParse);

} // namespace

BENCHMARK_MAIN();
