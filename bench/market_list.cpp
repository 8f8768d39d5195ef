// One page of the market: the reply text of ten goods read into records and laid out as the
// list's rows (two goods a row, picture, name, price and view count), then one scroll frame of the
// list drawn.
//  - BM_MarketPageToCells: the app's road: the kit's JSON reader, the goods records filled by their
//    field table, the list's cells laid out in a table;
//  - BM_MarketPageBareJson: the reply read with nlohmann alone into plain structs, the floor of
//    reading it;
//  - BM_MarketScrollFrame: one frame of the laid-out list moved by 24 points and drawn by the
//    renderer;
//  - BM_MarketScrollFrameBarePangoCairo: the same frame drawn with Pango and Cairo alone.

#include "Entity/MarketEntity.h"
#include "Market.h"
#include "board/BoardCommon.h"
#include "board/MarketMainCell.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;
using pellak::MarketEntity;
using pellak::MarketMainCell;

constexpr double kFrameStep = 24;

std::string pageText() {
    std::string text = R"({"result":1,"obj":[)";
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            text += ",";
        }
        text += R"({"id":)" + std::to_string(80 - i) + R"(,"name":"九成新机械键盘)" + std::to_string(i) +
                R"(","price":")" + std::to_string(100 + i * 7) + R"(","listImg":"mem://goods/)" +
                std::to_string(i % 4) + R"(","status":"selling","seeNumber":)" + std::to_string(i * 3) +
                R"(,"recommend":)" + (i == 0 ? "true" : "false") + R"(,"imgDTOList":[{"id":)" +
                std::to_string(i) + R"(,"imgPath":"mem://goods/)" + std::to_string(i % 4) + R"("}]})";
    }
    return text + "]}";
}

void fillPictureCache() {
    for (int i = 0; i < 4; ++i) {
        const auto png = Image::imageWithColor(Color(0.2 * i, 0.6, 0.8), {300, 300})->pngData();
        ImageLoader::shared().store("mem://goods/" + std::to_string(i), png);
    }
}

std::vector<std::shared_ptr<MarketEntity>> readPage(const std::string& text) {
    std::vector<std::shared_ptr<MarketEntity>> goods;
    const Value reply = json::parse(text);
    for (const Value& item : reply["obj"].array().value_or(Array())) {
        auto record = MarketEntity::create();
        record->fill(
            item, {"idNumber", "name", "price", "listImg", "status", "seeNumber", "recommend", "imgDTOList"});
        goods.push_back(record);
    }
    return goods;
}

struct GoodsScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<pellak::bench::GoodsList> list;
    GoodsScreen() {
        fillPictureCache();
        list = kit::create<pellak::bench::GoodsList>();
        window = kit::create<Window>();
        window->setRootViewController(list);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
    }
    ~GoodsScreen() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Application::reset();
        RunLoop::main().runUntilIdle();
    }
};

void BM_MarketPageToCells(benchmark::State& state) {
    GoodsScreen screen;
    const std::string text = pageText();
    for (auto _ : state) {
        screen.list->goods = readPage(text);
        screen.list->table->reloadData();
        screen.window->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.list->table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_MarketPageToCells)->Unit(benchmark::kMicrosecond);

struct BareGoods {
    std::string id;
    std::string name;
    std::string price;
    std::string picture;
    int seen = 0;
    bool recommend = false;
};

std::vector<BareGoods> readBare(const std::string& text) {
    std::vector<BareGoods> goods;
    const auto reply = nlohmann::json::parse(text);
    for (const auto& item : reply.at("obj")) {
        BareGoods g;
        g.id = std::to_string(item.value("id", 0));
        g.name = item.value("name", "");
        g.price = item.value("price", "");
        g.seen = item.value("seeNumber", 0);
        g.recommend = item.value("recommend", false);
        if (item.contains("imgDTOList") && !item["imgDTOList"].empty()) {
            g.picture = item["imgDTOList"][0].value("imgPath", "");
        }
        goods.push_back(std::move(g));
    }
    return goods;
}

void BM_MarketPageBareJson(benchmark::State& state) {
    const std::string text = pageText();
    for (auto _ : state) {
        auto goods = readBare(text);
        benchmark::DoNotOptimize(goods.data());
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_MarketPageBareJson)->Unit(benchmark::kMicrosecond);

void BM_MarketScrollFrame(benchmark::State& state) {
    GoodsScreen screen;
    screen.list->goods = readPage(pageText());
    screen.list->table->reloadData();
    screen.window->layoutIfNeeded();
    Canvas canvas(Screen::main().size(), 2);
    auto& table = screen.list->table;
    for (auto _ : state) {
        Point offset = table->contentOffset();
        double next = offset.y + kFrameStep;
        if (next > table->maximumContentOffset().y) {
            next = table->minimumContentOffset().y;
        }
        table->setContentOffset({offset.x, next});
        screen.window->layoutIfNeeded();
        canvas.clearRect(Screen::main().bounds());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarketScrollFrame)->Unit(benchmark::kMillisecond);

// The same frame with Pango and Cairo alone: for every panel in sight its white card, picture and
// three texts.
void BM_MarketScrollFrameBarePangoCairo(benchmark::State& state) {
    const auto goods = readBare(pageText());
    const Size screen = Screen::main().size();
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 14px");
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 4; ++i) {
        auto* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
        cairo_t* p = cairo_create(picture);
        cairo_set_source_rgb(p, 0.2 * i, 0.6, 0.8);
        cairo_paint(p);
        cairo_destroy(p);
        pictures.push_back(picture);
    }
    const double rowHeight = MarketMainCell::kRowHeight;
    const double panelWidth = (screen.width - 45) / 2;
    const double contentHeight = rowHeight * static_cast<double>((goods.size() + 1) / 2);
    double offset = 0;
    for (auto _ : state) {
        offset += kFrameStep;
        if (offset > contentHeight - screen.height) {
            offset = 0;
        }
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.96);
        cairo_paint(cr);
        for (std::size_t i = 0; i < goods.size(); ++i) {
            const double top = rowHeight * static_cast<double>(i / 2) - offset + 7;
            if (top + rowHeight < 0 || top > screen.height) {
                continue;
            }
            const double left = i % 2 == 0 ? 15 : 30 + panelWidth;
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, left, top, panelWidth, rowHeight - 15);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_rectangle(cr, left, top, panelWidth, rowHeight - 77);
            cairo_clip(cr);
            cairo_translate(cr, left, top);
            cairo_scale(cr, panelWidth / 300, panelWidth / 300);
            cairo_set_source_surface(cr, pictures[i % 4], 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            const std::string price = "￥" + goods[i].price;
            const std::string seen = "浏览" + std::to_string(goods[i].seen) + "次";
            const std::string* texts[] = {&goods[i].name, &price, &seen};
            const double xs[] = {left + 8, left + 8, left + panelWidth / 2};
            const double ys[] = {top + rowHeight - 73, top + rowHeight - 45, top + rowHeight - 45};
            for (int k = 0; k < 3; ++k) {
                PangoLayout* layout = pango_cairo_create_layout(cr);
                pango_layout_set_font_description(layout, font);
                pango_layout_set_width(layout, static_cast<int>((panelWidth - 16) * PANGO_SCALE));
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                pango_layout_set_text(layout, texts[k]->c_str(), -1);
                cairo_move_to(cr, xs[k], ys[k]);
                cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
            }
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations());
    for (auto* picture : pictures) {
        cairo_surface_destroy(picture);
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_MarketScrollFrameBarePangoCairo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
