// The memory a long reply costs on its way to the screen: a market list reply of 100,000 goods
// (about 80 MB of text, each goods with its photos and its seller) read by the market list's own
// road (the response serializer of a sending object as the HTTP layer makes it, reading the list
// as PortAPI::queryMarket asks: each goods made into its record, MarketEntity with its photos and
// no seller, as the reply is read), then the records handed to a table's data source that lays
// the list out, two goods a row. Beside it in the same run:
//  - BM_RecordsMemoryKitWholeRecords: the whole reply read into a tree, then every field of each
//    goods read, sellers included, as the records' general reading makes them;
//  - BM_RecordsMemoryNlohmann: nlohmann-json's DOM of the same text, the reference;
//  - BM_RecordsMemoryKitTree: the kit's value tree alone, to show where the bytes go.
//
// Each case runs in a child process of its own, so that no case inherits another's heap: the
// reply text is made before the fork (the network layer holds it before anyone reads it, and it
// is not counted), the child returns the free memory it inherited to the system and starts its
// peak from its resident size, and reports the growth of its peak resident set (VmHWM) while the
// whole road's results are held. Counters: peak_bytes, reply_bytes and peak_over_reply (the goal
// is at most 3).
//
// PELLAK_BENCH_RECORDS names fewer goods (the smoke run reads a few hundred).

#include "Entity/MarketEntity.h"
#include "Market.h"
#include "ProcessStatus.h"
#include "RunSize.h"
#include "bench/Main.h"
#include "board/MarketMainCell.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "net/PortAPI+Market.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kit;
using pellak::MarketEntity;
using pellak::MarketMainCell;

int recordCount() {
    return pellak::bench::runSize("PELLAK_BENCH_RECORDS", 100000);
}

// The reply's body as the network layer holds it.
const Data& replyBody() {
    static const Data body = [] {
        const std::string text = pellak::bench::makeMarketReply(recordCount());
        return Data(text.begin(), text.end());
    }();
    return body;
}

std::string_view reply() {
    return {reinterpret_cast<const char*>(replyBody().data()), replyBody().size()};
}

constexpr const char* kListURL = "http://127.0.0.1:8080/pellak/rest/schoolMarket/queryMyPublishCommodity";

// Where a child's measure starts: what the road sets up before the reply arrives is not counted.
class Meter {
public:
    void start() {
        malloc_trim(0);
        // Writing 5 starts the peak anew from the present resident set.
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        start_ = pellak::bench::statusBytes("VmRSS");
        // A system that does not let the peak start anew would report the parent's peak.
        reset_ = pellak::bench::statusBytes("VmHWM") <= start_ + (1l << 20);
    }
    // The growth of the peak since start(), or -1 when it cannot be told.
    long growth() const { return reset_ ? pellak::bench::statusBytes("VmHWM") - start_ : -1; }

private:
    long start_ = 0;
    bool reset_ = false;
};

// Runs road(meter) in a child process and answers the growth of the child's peak resident set
// from meter.start() while the road's result was held, or -1 when the child failed.
template <class Road> long peakGrowth(Road road) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Meter meter;
        meter.start();
        long growth = -1;
        {
            auto held = road(meter);
            benchmark::DoNotOptimize(held);
            growth = meter.growth();
        }
        const ssize_t written = write(pipeEnds[1], &growth, sizeof growth);
        _exit(written == sizeof growth ? 0 : 1);
    }
    close(pipeEnds[1]);
    long growth = -1;
    if (child < 0 || read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) {
        growth = -1;
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) {
        waitpid(child, &status, 0);
    }
    return growth;
}

template <class Road> void measure(benchmark::State& state, Road road) {
    const std::string_view text = reply();
    long peak = -1;
    for (auto _ : state) {
        peak = peakGrowth(road);
    }
    if (peak < 0) {
        state.SkipWithError("the measuring child failed");
        return;
    }
    state.counters["reply_bytes"] = static_cast<double>(text.size());
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_over_reply"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

struct Shown {
    Value tree;
    std::shared_ptr<pellak::bench::GoodsList> list;
    std::shared_ptr<Window> window;
};

// The window and its empty list exist before the reply arrives, as on the market screen.
// readReply makes the reply object; makeRecords the goods from its list.
template <class ReadReply, class MakeRecords> auto showRoad(ReadReply readReply, MakeRecords makeRecords) {
    return [readReply, makeRecords](Meter& meter) {
        auto shown = std::make_unique<Shown>();
        shown->list = kit::create<pellak::bench::GoodsList>();
        shown->window = kit::create<Window>();
        shown->window->setRootViewController(shown->list);
        shown->window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
        auto read = readReply();
        meter.start();
        shown->tree = read();
        shown->list->goods = makeRecords(shown->tree["commodityDTO"]);
        shown->list->table->reloadData();
        shown->window->layoutIfNeeded();
        return shown;
    };
}

// The market list's road: the sending object's serializer, set up before the reply arrives.
auto marketListReply() {
    auto sender = kit::create<Object>();
    auto serializer = pellak::HTTP::avaliableHttpResponseSerializer(*sender);
    pellak::PortAPI::readGoodsAsTheyArrive(*serializer, kListURL, "commodityDTO");
    return [sender, serializer] {
        net::HTTPURLResponse response;
        response.url = std::string(kListURL) + "?userId=42&currentPageNo=1&pageRowNo=100000";
        response.statusCode = 200;
        response.headers.set("Content-Type", "application/json;charset=UTF-8");
        std::optional<Error> error;
        return serializer->responseObject(response, replyBody(), error);
    };
}

std::vector<std::shared_ptr<MarketEntity>> listGoods(const Value& list) {
    std::vector<std::shared_ptr<MarketEntity>> goods;
    pellak::PortAPI::goodsList(list, goods);
    return goods;
}

// The whole reply read into a tree.
auto wholeReply() {
    return [] { return json::parse(reply()); };
}

void BM_RecordsMemoryKit(benchmark::State& state) {
    measure(state, showRoad(&marketListReply, &listGoods));
}
BENCHMARK(BM_RecordsMemoryKit)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with every field of each goods read, its seller's record (with a school and an
// organisation) included, as the records' general reading makes them.
void BM_RecordsMemoryKitWholeRecords(benchmark::State& state) {
    measure(state, showRoad(wholeReply, [](const Value& list) { return MarketEntity::listFromArray(list); }));
}
BENCHMARK(BM_RecordsMemoryKitWholeRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecordsMemoryKitTree(benchmark::State& state) {
    measure(state, [](Meter&) { return std::make_unique<Value>(json::parse(reply())); });
}
BENCHMARK(BM_RecordsMemoryKitTree)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecordsMemoryNlohmann(benchmark::State& state) {
    measure(state, [](Meter&) { return std::make_unique<nlohmann::json>(nlohmann::json::parse(reply())); });
}
BENCHMARK(BM_RecordsMemoryNlohmann)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
