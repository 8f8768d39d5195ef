// One page of the market: the reply text of ten goods read into records and laid out as the
// list's rows (two goods a row, picture, name, price and view count), then one scroll frame of the
// list drawn.
//  - BM_MarketPageToCells: the app's road: the kit's JSON reader, the goods records filled by their
//    field table, the list's cells laid out in a table;
//  - BM_MarketPageBareJson: the reply read with nlohmann alone into plain structs, the floor of
//    reading it;
//  - BM_MarketScrollFrame: one frame of the laid-out list moved by 24 points and drawn by the
//    renderer, its goods' pictures (300 x 300 pixels) fetched from a local server by the list's
//    own road before the frames;
//  - BM_MarketScrollFrameBarePangoCairo: the same frame drawn with Pango and Cairo alone: for each
//    goods in sight its white rounded card, its picture filling the top of the card, its three
//    texts and the card's border, and the rows' separators.
// The frames scroll a list of 60 goods (30 rows) down to its end and back up, so rows leave sight
// and their cells come back for the rows coming into it: the app's list reuses its cells (each
// given its goods' texts and, from the image loader's memory, its picture: the counter
// fetched_while_timed says how many requests the frames made, none once the pictures are kept)
// and keeps the last 256 lines it has shaped (the list's 180 texts among them); the bare side
// (BM_MarketScrollFrameBarePangoCairo/<texts>) lays each goods' texts out once and keeps them
// (texts 0), or keeps one set of layouts for each row the screen holds, given the texts of the row
// that takes its place (texts 1), so shaped again whenever a row comes back. Both draw each picture from a
// copy scaled once to its drawn size, at whole pixels, as the app's canvas keeps one, handed to Cairo without
// alpha as the opaque picture it is.

#include "Entity/MarketEntity.h"
#include "Market.h"
#include "bench/Main.h"
#include "board/BoardCommon.h"
#include "board/MarketMainCell.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "support/TestServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bare frames this process has drawn, in every run of the benchmark (frames_run): what a
// profile of the whole program is divided by for one frame's cost.
std::size_t framesRun = 0;

using namespace kit;
using pellak::MarketEntity;
using pellak::MarketMainCell;

constexpr double kFrameStep = 24;
// The scroll frames' list: six pages of ten, far more rows than the screen holds.
constexpr int kScrolledGoods = 60;

// The goods' pictures are at base + "/goods/<n>".
std::string pageText(const std::string& base = "mem:/", int count = 10) {
    std::string text = R"({"result":1,"obj":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += ",";
        }
        text += R"({"id":)" + std::to_string(80 - i) + R"(,"name":"九成新机械键盘)" + std::to_string(i) +
                R"(","price":")" + std::to_string(100 + i * 7) + R"(","listImg":")" + base + "/goods/" +
                std::to_string(i % 4) + R"(","status":"selling","seeNumber":)" + std::to_string(i * 3) +
                R"(,"recommend":)" + (i == 0 ? "true" : "false") + R"(,"imgDTOList":[{"id":)" +
                std::to_string(i) + R"(,"imgPath":")" + base + "/goods/" + std::to_string(i % 4) + R"("}]})";
    }
    return text + "]}";
}

Color pictureColor(int i) {
    return Color(0.2 * i, 0.6, 0.8);
}

void fillPictureCache() {
    for (int i = 0; i < 4; ++i) {
        const auto png = Image::imageWithColor(pictureColor(i), {300, 300})->pngData();
        ImageLoader::shared().store("mem://goods/" + std::to_string(i), png);
    }
}

// The four goods pictures, served as a picture server would.
kit::testing::TestServer& pictureServer() {
    static kit::testing::TestServer* made = [] {
        auto* s = new kit::testing::TestServer();
        s->start();
        s->setRecording(false);
        for (int i = 0; i < 4; ++i) {
            const auto png = Image::imageWithColor(pictureColor(i), {300, 300})->pngData();
            s->route("GET", "/goods/" + std::to_string(i),
                     kit::testing::ServerReply::text(std::string(png.begin(), png.end()), "image/png"));
        }
        return s;
    }();
    return *made;
}

// The offsets the frames go through: down to the end of the list and back up, so rows leave
// sight and come into it (their cells reused).
std::vector<double> frameOffsets(double rowHeight, double screenHeight, std::size_t rows) {
    std::vector<double> offsets;
    const double reach = static_cast<double>(rows) * rowHeight - screenHeight;
    for (double y = 0; y < reach; y += kFrameStep) {
        offsets.push_back(y);
    }
    for (std::size_t i = offsets.size() - 1; i-- > 1;) {
        offsets.push_back(offsets[i]);
    }
    return offsets;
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
    screen.list->goods = readPage(pageText(pictureServer().baseURL(), kScrolledGoods));
    screen.list->table->reloadData();
    screen.window->layoutIfNeeded();
    auto& table = screen.list->table;
    // The pictures in sight arrive before the frames.
    auto shown = [&] {
        for (const auto& cell : table->visibleCells()) {
            auto row = std::dynamic_pointer_cast<MarketMainCell>(cell);
            for (const auto* panel : {&row->leftPanel, &row->rightPanel}) {
                const auto& image = panel->image->image();
                if (!panel->view->isHidden() && (!image || image->pixelWidth() != 300)) {
                    return false;
                }
            }
        }
        return true;
    };
    RunLoop::main().runUntil(shown, 10);
    if (!shown()) {
        state.SkipWithError("the goods pictures did not arrive");
        return;
    }
    const auto offsets = frameOffsets(MarketMainCell::kRowHeight, Screen::main().size().height,
                                      (screen.list->goods.size() + 1) / 2);
    Canvas canvas(Screen::main().size(), 2);
    std::size_t frame = 0;
    // Requests are counted while the frames are timed: a reused cell finds its picture kept.
    pictureServer().setRecording(true);
    const std::size_t fetchedBefore = pictureServer().requests().size();
    for (auto _ : state) {
        table->setContentOffset({0, offsets[frame++ % offsets.size()]});
        screen.window->layoutIfNeeded();
        // A reused cell's picture comes from the loader's memory at once; whatever else the
        // window runs between frames runs here too.
        RunLoop::main().runUntilIdle();
        // As the window draws a frame: black only where the screen leaves the canvas open.
        render::paintUncovered(canvas, Color::blackColor());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.counters["fetched_while_timed"] =
        static_cast<double>(pictureServer().requests().size() - fetchedBefore);
    pictureServer().setRecording(false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarketScrollFrame)->Unit(benchmark::kMillisecond);

// The same frame with Pango and Cairo alone.
void BM_MarketScrollFrameBarePangoCairo(benchmark::State& state) {
    const auto goods = readBare(pageText("mem:/", kScrolledGoods));
    const Size screen = Screen::main().size();
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 4; ++i) {
        auto* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 300);
        cairo_t* p = cairo_create(picture);
        const Color color = pictureColor(i);
        cairo_set_source_rgb(p, color.red(), color.green(), color.blue());
        cairo_paint(p);
        cairo_destroy(p);
        pictures.push_back(picture);
    }
    // The card's layout as the list's cells make it.
    const double rowHeight = MarketMainCell::kRowHeight;
    const double panelWidth = (screen.width - 45) / 2;
    const double cardHeight = rowHeight - 15;
    const double pictureHeight = cardHeight - 62;
    const double side = std::max(panelWidth, pictureHeight); // the picture fills its part
    // Each picture scaled once to the size it is drawn at (the app keeps such a copy too), then
    // drawn at whole pixels.
    const int sidePixels = static_cast<int>(std::round(side * 2));
    std::vector<cairo_surface_t*> scaled;
    for (auto* picture : pictures) {
        auto* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sidePixels, sidePixels);
        cairo_t* c = cairo_create(copy);
        cairo_scale(c, sidePixels / 300.0, sidePixels / 300.0);
        cairo_set_source_surface(c, picture, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_set_device_scale(copy, 2, 2);
        scaled.push_back(copy);
    }
    auto pixel = [](double points) { return std::round(points * 2) / 2; };
    auto roundedCard = [&](double left, double top, double inset) {
        const double r = 5 - inset;
        const double x0 = left + inset, y0 = top + inset;
        const double x1 = left + panelWidth - inset, y1 = top + cardHeight - inset;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -G_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, G_PI / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, G_PI / 2, G_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, G_PI, 3 * G_PI / 2);
        cairo_close_path(cr);
    };
    struct Texts {
        PangoLayout* name;
        PangoLayout* price;
        PangoLayout* seen;
    };
    auto makeLayout = [&](const std::string& text, const char* font, double width, PangoAlignment align) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, align);
        pango_layout_set_text(layout, text.c_str(), -1);
        return layout;
    };
    // One set of layouts per row of the list, each filled when its row first comes into sight; or
    // one per row the screen holds at once.
    const std::size_t rows = (goods.size() + 1) / 2;
    const std::size_t slots =
        state.range(0) != 0 ? static_cast<std::size_t>(std::ceil(screen.height / rowHeight)) + 1 : rows;
    std::vector<Texts> texts;
    for (std::size_t i = 0; i < slots * 2; ++i) {
        texts.push_back({makeLayout("", "Noto Sans CJK SC 14px", panelWidth - 16, PANGO_ALIGN_LEFT),
                         makeLayout("", "Noto Sans CJK SC Bold 14px", panelWidth / 2, PANGO_ALIGN_LEFT),
                         makeLayout("", "Noto Sans CJK SC 11px", panelWidth / 2 - 8, PANGO_ALIGN_RIGHT)});
    }
    std::vector<std::size_t> slotRow(slots, rows);
    auto fillSlot = [&](std::size_t row) {
        const std::size_t slot = row % slots;
        if (slotRow[slot] == row) {
            return;
        }
        slotRow[slot] = row;
        for (std::size_t side = 0; side < 2 && row * 2 + side < goods.size(); ++side) {
            const BareGoods& g = goods[row * 2 + side];
            const Texts& t = texts[slot * 2 + side];
            pango_layout_set_text(t.name, g.name.c_str(), -1);
            pango_layout_set_text(t.price, ("￥" + g.price).c_str(), -1);
            pango_layout_set_text(t.seen, ("浏览" + std::to_string(g.seen) + "次").c_str(), -1);
        }
    };
    const auto offsets = frameOffsets(rowHeight, screen.height, rows);
    std::size_t frame = 0;
    for (auto _ : state) {
        ++framesRun;
        const double offset = offsets[frame++ % offsets.size()];
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The rows' separators.
        cairo_set_source_rgb(cr, 0.78, 0.78, 0.8);
        for (std::size_t row = 1; row <= (goods.size() + 1) / 2; ++row) {
            const double y = rowHeight * static_cast<double>(row) - offset;
            if (y >= 0 && y <= screen.height) {
                cairo_rectangle(cr, 15, y - 0.5, screen.width - 15, 0.5);
            }
        }
        cairo_fill(cr);
        for (std::size_t i = 0; i < goods.size(); ++i) {
            const double top = rowHeight * static_cast<double>(i / 2) - offset + 7;
            if (top + cardHeight < 0 || top > screen.height) {
                continue;
            }
            const double left = i % 2 == 0 ? 15 : 30 + panelWidth;
            fillSlot(i / 2);
            cairo_set_source_rgb(cr, 1, 1, 1);
            roundedCard(left, top, 0);
            cairo_fill(cr);
            // The picture inside the card's rounded corners.
            cairo_save(cr);
            roundedCard(left, top, 0);
            cairo_clip(cr);
            cairo_rectangle(cr, left, top, panelWidth, pictureHeight);
            cairo_clip(cr);
            cairo_set_source_surface(cr, scaled[i % 4], pixel(left + (panelWidth - side) / 2),
                                     pixel(top + (pictureHeight - side) / 2));
            cairo_paint(cr);
            cairo_restore(cr);
            const Texts& t = texts[(i / 2) % slots * 2 + i % 2];
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_move_to(cr, left + 8, top + cardHeight - 58);
            pango_cairo_show_layout(cr, t.name);
            cairo_set_source_rgb(cr, 1, 0.37, 0.42);
            cairo_move_to(cr, left + 8, top + cardHeight - 30);
            pango_cairo_show_layout(cr, t.price);
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
            cairo_move_to(cr, left + panelWidth / 2, top + cardHeight - 30);
            pango_cairo_show_layout(cr, t.seen);
            // The card's white border, inside its edge.
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 0.8);
            roundedCard(left, top, 0.4);
            cairo_stroke(cr);
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["frames_run"] = static_cast<double>(framesRun);
    state.SetItemsProcessed(state.iterations());
    for (const Texts& t : texts) {
        g_object_unref(t.name);
        g_object_unref(t.price);
        g_object_unref(t.seen);
    }
    for (auto* picture : pictures) {
        cairo_surface_destroy(picture);
    }
    for (auto* copy : scaled) {
        cairo_surface_destroy(copy);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_MarketScrollFrameBarePangoCairo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
