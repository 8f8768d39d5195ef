// Replies of the app's shape (about 200 KB each) read two ways, each beside its references in the
// same run, so the ratios show:
//  - a list of 500 records of 20 fields into kit::Value, beside nlohmann-json's own DOM parse of
//    the same text and simdjson's DOM parse (the physical limit: a tape, no tree of objects);
//  - a market list reply all the way to its records (MarketEntity, with their photos and sellers),
//    beside the same two references on that text.
//  - a reply of 2 million bare zeros (4 MB, the densest text there is), which the kit refuses as
//    soon as what it built would take more memory than the text's length allows: the refusal is
//    timed alone, and what nlohmann's tree of it keeps is reported beside it untimed (counters
//    heap_per_text_byte and nlohmann_heap_per_text_byte: what a result keeps for each byte of the
//    text);
//  - a reply of 40,000 records of eight short fields (4 MB, the densest shape real replies take),
//    which the kit reads whole within that bound, beside nlohmann.
// Each parse also reports the heap its result keeps (counter heap_kept, bytes). The smoke run
// makes the last two texts a tenth as long (PELLAK_BENCH_JSON_ZEROS, PELLAK_BENCH_JSON_RECORDS):
// the zeros are still refused and the records still read whole.

#include "Entity/MarketEntity.h"
#include "Market.h"
#include "RunSize.h"
#include "bench/Main.h"
#include "kit/foundation/Json.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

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

const std::string& marketReply() {
    // The market list as the server sends it: goods under "commodityDTO", each with its photos and
    // its seller, and the fields the list does not read.
    static const std::string text = pellak::bench::makeMarketReply(330);
    return text;
}

// The heap a parse result keeps while it is held.
template <class Parse> double heapKept(Parse parse) {
    const std::size_t before = mallinfo2().uordblks;
    auto result = parse();
    const std::size_t after = mallinfo2().uordblks;
    benchmark::DoNotOptimize(result);
    return static_cast<double>(after - before);
}

// Reports the heap the parse's result keeps (counter heap_kept), then times the parse; answers
// what `kept` makes of that untimed result, so that a counter of the result costs no parse of
// its own.
template <class Parse, class Kept>
double run(benchmark::State& state, const std::string& text, Parse parse, Kept kept) {
    double made = 0;
    state.counters["heap_kept"] = heapKept([&] {
        auto result = parse();
        made = kept(result);
        return result;
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    return made;
}

template <class Parse> void run(benchmark::State& state, const std::string& text, Parse parse) {
    run(state, text, parse, [](const auto&) { return 0.0; });
}

// 1 when the kit built a tree of the text, 0 when it refused it.
double builtOf(const kit::Value& tree) {
    return tree.isNone() ? 0 : 1;
}

void BM_KitValueParse(benchmark::State& state) {
    run(state, reply(), [] { return kit::json::parse(reply()); });
}
BENCHMARK(BM_KitValueParse);

void BM_NlohmannDomParse(benchmark::State& state) {
    run(state, reply(), [] { return nlohmann::json::parse(reply()); });
}
BENCHMARK(BM_NlohmannDomParse);

// The parser keeps its buffers between documents, as a real user of it would.
void simdjsonParse(benchmark::State& state, const std::string& text) {
    const simdjson::padded_string padded(text);
    state.counters["heap_kept"] = heapKept([&] {
        auto parser = std::make_unique<simdjson::dom::parser>();
        benchmark::DoNotOptimize(parser->parse(padded).error());
        return parser;
    });
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        auto error = parser.parse(padded).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SimdjsonDomParse(benchmark::State& state) {
    simdjsonParse(state, reply());
}
BENCHMARK(BM_SimdjsonDomParse);

void BM_MarketReplyToRecords(benchmark::State& state) {
    run(state, marketReply(), [] {
        const kit::Value tree = kit::json::parse(marketReply());
        return pellak::MarketEntity::listFromArray(tree["commodityDTO"]);
    });
}
BENCHMARK(BM_MarketReplyToRecords);

void BM_MarketNlohmannDomParse(benchmark::State& state) {
    run(state, marketReply(), [] { return nlohmann::json::parse(marketReply()); });
}
BENCHMARK(BM_MarketNlohmannDomParse);

void BM_MarketSimdjsonDomParse(benchmark::State& state) {
    simdjsonParse(state, marketReply());
}
BENCHMARK(BM_MarketSimdjsonDomParse);

const std::string& denseReply() {
    static const std::string text = [] {
        const int count = pellak::bench::runSize("PELLAK_BENCH_JSON_ZEROS", 2000000);
        std::string zeros = "[0";
        for (int i = 1; i < count; ++i) {
            zeros += ",0";
        }
        return zeros + "]";
    }();
    return text;
}

template <class Parse, class Kept> double runDense(benchmark::State& state, Parse parse, Kept kept) {
    const double made = run(state, denseReply(), parse, kept);
    state.counters["heap_per_text_byte"] =
        state.counters["heap_kept"].value / static_cast<double>(denseReply().size());
    return made;
}

// The time is that of the refusal alone: a refusal has no reference to be timed against (what
// nlohmann would keep for the same text is reported untimed, as nlohmann_heap_per_text_byte).
void BM_DenseSmallValuesKitRefuses(benchmark::State& state) {
    state.counters["built"] = runDense(
        state, [] { return kit::json::parse(denseReply()); }, builtOf);
    state.counters["nlohmann_heap_per_text_byte"] =
        heapKept([] { return nlohmann::json::parse(denseReply()); }) /
        static_cast<double>(denseReply().size());
}
BENCHMARK(BM_DenseSmallValuesKitRefuses);

const std::string& shortRecordsReply() {
    static const std::string text = [] {
        const int count = pellak::bench::runSize("PELLAK_BENCH_JSON_RECORDS", 40000);
        std::string records = R"({"error":0,"data":[)";
        for (int i = 0; i < count; ++i) {
            records +=
                std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
                R"(,"name":"课程","day":1,"begin":2,"end":3,"week":"1-16","room":"A101","teacher":"王"})";
        }
        return records + "]}";
    }();
    return text;
}

template <class Parse, class Kept> double runShortRecords(benchmark::State& state, Parse parse, Kept kept) {
    const double made = run(state, shortRecordsReply(), parse, kept);
    state.counters["heap_per_text_byte"] =
        state.counters["heap_kept"].value / static_cast<double>(shortRecordsReply().size());
    return made;
}

void BM_ShortRecordsKit(benchmark::State& state) {
    state.counters["built"] = runShortRecords(
        state, [] { return kit::json::parse(shortRecordsReply()); }, builtOf);
}
BENCHMARK(BM_ShortRecordsKit);

void BM_ShortRecordsNlohmann(benchmark::State& state) {
    runShortRecords(
        state, [] { return nlohmann::json::parse(shortRecordsReply()); }, [](const auto&) { return 0.0; });
    state.counters["built"] = 1;
}
BENCHMARK(BM_ShortRecordsNlohmann);

} // namespace

PELLAK_BENCHMARK_MAIN();
