// The campus circle feed:
//  - BM_FeedPageFromReply: one page of 20 posts with pictures, from the reply's text to laid-out
//    rows: the reply parsed, the post records built, the rows measured, the table reloaded and
//    laid out; beside BM_FeedPageBareNlohmannPango, the same text parsed by nlohmann-json and the
//    same post texts laid out by Pango alone;
//  - BM_FeedScrollFrame: one frame of the feed scrolled by 24 points, laid out and drawn; beside
//    BM_FeedScrollFrameBarePangoCairo, the rows in sight drawn straight with Pango and Cairo, their
//    texts laid out once before the frames (the app's labels and drawn lines keep theirs too) and
//    their pictures scaled once to the size they are drawn at (the app's canvas keeps such a copy);
//  - BM_CachePage: the cache's page query over 10,000 cached posts, for the first page (0) and the
//    last (1): paging by key keeps the last page as cheap as the first.

#include "Entity/CircleListVO.h"
#include "circle/CircleListCell.h"
#include "circle/CircleListService.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/store/Database.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Circle.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;
using pellak::CircleListCell;
using pellak::CircleListService;
using pellak::CircleListVO;

constexpr std::size_t kPagePosts = 20;
constexpr double kFrameStep = 24;
constexpr int kCachedPosts = 10000;

// A reply of the post details, as the server sends it: 20 posts with 0 to 9 pictures each.
std::string replyText() {
    nlohmann::json data = nlohmann::json::array();
    for (std::size_t i = 0; i < kPagePosts; ++i) {
        nlohmann::json pictures = nlohmann::json::array();
        for (std::size_t k = 0; k < (i * 7) % 10; ++k) {
            pictures.push_back({{"type", "image"},
                                {"path", "http://127.0.0.1:9/circle/" + std::to_string((i + k) % 8)},
                                {"size", "86.4K"}});
        }
        std::string text = "图书馆五楼的晚霞，今天复习也值了。";
        for (std::size_t k = 0; k < i % 4; ++k) {
            text += "期末周大家一起加油，晚上的星空也很好看。";
        }
        data.push_back({{"userId", std::to_string(i % 6 + 1)},
                        {"nickname", "同学" + std::to_string(i)},
                        {"sex", std::to_string(i % 3)},
                        {"header", "mem://head/" + std::to_string(i % 8)},
                        {"schoolId", "10"},
                        {"circleId", 1000 + i},
                        {"circleRedisKey", "circle:" + std::to_string(1000 + i)},
                        {"gmtCreate", "2026-12-12 10:" + std::to_string(10 + i) + ":00"},
                        {"text", text},
                        {"info", pictures.dump()},
                        {"type", pictures.empty() ? "1" : "2"},
                        {"groupId", 1 + i % 3},
                        {"settop", i < 2 ? 1 : 0},
                        {"comments", i % 5},
                        {"thumbs", i % 7},
                        {"thumbed", 0},
                        {"collected", 0},
                        {"thumbsUser", "一鸣、晓婷"}});
    }
    return nlohmann::json{{"error", 0}, {"data", data}}.dump();
}

void fillPictureCache() {
    for (int i = 0; i < 8; ++i) {
        const auto png = Image::imageWithColor(Color(0.1 * i, 0.6, 0.9 - 0.1 * i), {80, 80})->pngData();
        ImageLoader::shared().store("mem://head/" + std::to_string(i), png);
        ImageLoader::shared().store(
            "http://127.0.0.1:9/circle/" + std::to_string(i) + "?imageView2/1/w/160/h/160/q/50", png);
    }
}

class Feed : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::shared_ptr<CircleListVO>> posts;
    std::vector<double> heights;
    std::shared_ptr<TableView> table;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();

    void loadView() override {
        table = kit::create<TableView>(Screen::main().bounds());
        table->registerClass<CircleListCell>(CircleListCell::kIdentifier);
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(sharedAs<Feed>()));
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(sharedAs<Feed>()));
        setView(table);
    }
    // The reply's text to rows on screen.
    void show(const std::string& text) {
        const Value reply = json::parse(text);
        posts.clear();
        heights.clear();
        for (const auto& item : reply["data"].array().value_or(Array())) {
            if (auto post = pellak::PortAPI::createCircleVOWithDic(*sender, item)) {
                heights.push_back(CircleListCell::caculateCellHeight(*post, true));
                posts.push_back(post);
            }
        }
        table->reloadData();
        table->layoutIfNeeded();
    }
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return posts.size(); }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override {
        return heights[path.row];
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath&) override {
        return tableView.dequeueReusableCellWithIdentifier(CircleListCell::kIdentifier);
    }
    void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>& cell,
                         const IndexPath& path) override {
        if (auto row = std::dynamic_pointer_cast<CircleListCell>(cell)) {
            row->setCellWithVO(posts[path.row], 0, true);
        }
    }
};

struct FeedScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<Feed> feed;
    FeedScreen() {
        fillPictureCache();
        feed = kit::create<Feed>();
        window = kit::create<Window>();
        window->setRootViewController(feed);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }
    ~FeedScreen() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Application::reset();
        RunLoop::main().runUntilIdle();
    }
};

void BM_FeedPageFromReply(benchmark::State& state) {
    FeedScreen screen;
    const std::string text = replyText();
    for (auto _ : state) {
        screen.feed->show(text);
        benchmark::DoNotOptimize(screen.feed->heights.data());
    }
    state.SetItemsProcessed(state.iterations() * kPagePosts);
}
BENCHMARK(BM_FeedPageFromReply)->Unit(benchmark::kMillisecond);

// The same reply parsed by nlohmann-json, each post's pictures parsed, and each text laid out by
// Pango at the row's width: the floor of reading and measuring a page.
void BM_FeedPageBareNlohmannPango(benchmark::State& state) {
    const std::string text = replyText();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 15px");
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>((Screen::main().size().width - 40) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    for (auto _ : state) {
        const auto reply = nlohmann::json::parse(text);
        double total = 0;
        for (const auto& post : reply["data"]) {
            const auto pictures = nlohmann::json::parse(post.value("info", std::string("[]")));
            pango_layout_set_text(layout, post.value("text", std::string()).c_str(), -1);
            int w = 0, h = 0;
            pango_layout_get_pixel_size(layout, &w, &h);
            total += h + 114 + 85.0 * static_cast<double>((pictures.size() + 2) / 3);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kPagePosts);
    g_object_unref(layout);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_FeedPageBareNlohmannPango)->Unit(benchmark::kMillisecond);

void BM_FeedScrollFrame(benchmark::State& state) {
    FeedScreen screen;
    screen.feed->show(replyText());
    Canvas canvas(Screen::main().size(), 2);
    auto& table = screen.feed->table;
    for (auto _ : state) {
        Point offset = table->contentOffset();
        double next = offset.y + kFrameStep;
        if (next > table->maximumContentOffset().y) {
            next = table->minimumContentOffset().y;
        }
        table->setContentOffset({offset.x, next});
        screen.window->layoutIfNeeded();
        // As the window draws a frame: black only where the screen leaves the canvas open.
        render::paintUncovered(canvas, Color::blackColor());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeedScrollFrame)->Unit(benchmark::kMillisecond);

// The rows in sight drawn with Pango and Cairo alone: the card, the head, the name, the wrapped
// text and the picture tiles, a frame at a time.
void BM_FeedScrollFrameBarePangoCairo(benchmark::State& state) {
    const auto reply = nlohmann::json::parse(replyText());
    const Size screen = Screen::main().size();
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 15px");
    auto* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 160);
    {
        cairo_t* t = cairo_create(tile);
        cairo_set_source_rgb(t, 0.3, 0.6, 0.8);
        cairo_paint(t);
        cairo_destroy(t);
    }
    // The head and the picture tiles scaled once to the size they are drawn at, as the app's
    // canvas keeps a scaled copy of a picture, and drawn at whole device pixels.
    auto scaledCopy = [](cairo_surface_t* from, double width, double height) {
        const int w = static_cast<int>(width * 2);
        const int h = static_cast<int>(height * 2);
        auto* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* c = cairo_create(copy);
        cairo_scale(c, w / static_cast<double>(cairo_image_surface_get_width(from)),
                    h / static_cast<double>(cairo_image_surface_get_height(from)));
        cairo_set_source_surface(c, from, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_set_device_scale(copy, 2, 2);
        return copy;
    };
    auto* head = scaledCopy(tile, 160, 160);
    auto* picture = scaledCopy(tile, 80, 100);
    auto pixel = [](double points) { return std::round(points * 2) / 2; };
    std::vector<double> tops;
    std::vector<double> textHeights;
    std::vector<std::size_t> pictureCounts;
    PangoLayout* measure = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(measure, font);
    pango_layout_set_width(measure, static_cast<int>((screen.width - 40) * PANGO_SCALE));
    double y = 0;
    for (const auto& post : reply["data"]) {
        pango_layout_set_text(measure, post.value("text", std::string()).c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(measure, &w, &h);
        const auto pictures = nlohmann::json::parse(post.value("info", std::string("[]"))).size();
        tops.push_back(y);
        textHeights.push_back(h);
        pictureCounts.push_back(pictures);
        y += h + 114 +
             (pictures == 0   ? 0
              : pictures == 1 ? 150
                              : 85.0 * static_cast<double>((pictures + 2) / 3));
    }
    const double contentHeight = y;
    double offset = 0;
    // Each post's name, time and text laid out once, as a toolkit's labels keep their layouts
    // (the app's rows keep theirs).
    std::vector<std::array<PangoLayout*, 3>> texts;
    for (const auto& post : reply["data"]) {
        std::array<PangoLayout*, 3> layouts{};
        std::size_t k = 0;
        for (const char* key : {"nickname", "gmtCreate", "text"}) {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, static_cast<int>((screen.width - 40) * PANGO_SCALE));
            pango_layout_set_text(layout, post.value(key, std::string()).c_str(), -1);
            layouts[k++] = layout;
        }
        texts.push_back(layouts);
    }
    for (auto _ : state) {
        offset += kFrameStep;
        if (offset > contentHeight - screen.height) {
            offset = 0;
        }
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_paint(cr);
        for (std::size_t i = 0; i < tops.size(); ++i) {
            const double top = tops[i] - offset;
            const double bottom = (i + 1 < tops.size() ? tops[i + 1] : contentHeight) - offset;
            if (bottom >= 0 && top <= screen.height) {
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_rectangle(cr, 0, top, screen.width, bottom - top - 8);
                cairo_fill(cr);
                cairo_set_source_surface(cr, head, 10, pixel(top + 10));
                cairo_paint(cr);
                cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
                for (std::size_t k = 0; k < 3; ++k) {
                    cairo_move_to(cr, 20, top + (k == 2 ? 60 : 12));
                    pango_cairo_show_layout(cr, texts[i][k]);
                }
                for (std::size_t k = 0; k < pictureCounts[i]; ++k) {
                    cairo_set_source_surface(
                        cr, picture, 20 + 85.0 * static_cast<double>(k % 3),
                        pixel(top + 64 + textHeights[i] + 85.0 * static_cast<double>(k / 3)));
                    cairo_paint(cr);
                }
            }
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations());
    for (const auto& layouts : texts) {
        for (PangoLayout* layout : layouts) {
            g_object_unref(layout);
        }
    }
    g_object_unref(measure);
    pango_font_description_free(font);
    cairo_surface_destroy(picture);
    cairo_surface_destroy(head);
    cairo_surface_destroy(tile);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_FeedScrollFrameBarePangoCairo)->Unit(benchmark::kMillisecond);

// 10,000 cached posts of one school, in a sandbox of their own (the school is read from the user
// defaults).
struct Cache {
    std::filesystem::path home;
    kit::sql::Database db;
    std::vector<CircleListService::PageKey> pageStarts;

    Cache() {
        home = std::filesystem::temp_directory_path() / ("pellak-bench-circle-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        kit::Sandbox::setHome(home);
        kit::UserDefaults::resetStandard();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        db.open(home / "circle.sqlite");
        auto& cache = *CircleListService::sharedInstance();
        kit::sql::Transaction tx(db);
        for (int i = 0; i < kCachedPosts; ++i) {
            auto post = CircleListVO::create();
            post->circleId = std::to_string(100000 + i);
            post->circleRedisKey = "circle:" + *post->circleId;
            post->schoolId = "10";
            post->groupId = std::to_string(1 + i % 3);
            post->text = "图书馆五楼的晚霞，今天复习也值了。" + std::to_string(i);
            post->nickname = "同学";
            char time[32];
            std::snprintf(time, sizeof time, "2026-%02d-%02d %02d:%02d:00", 1 + i / 1000, 1 + (i / 40) % 25,
                          (i / 2) % 24, i % 60);
            post->gmtCreate = time;
            cache.saveCircle(*post, db);
        }
        tx.commit();
        // The key after which each page starts, walking the whole list once.
        std::optional<CircleListService::PageKey> after;
        while (true) {
            auto page = cache.getCircleListPage(0, after, 20, db);
            if (page.empty()) {
                break;
            }
            pageStarts.push_back(after.value_or(CircleListService::PageKey{}));
            after = CircleListService::PageKey{*page.back()->gmtCreate, *page.back()->circleId};
        }
    }
    ~Cache() {
        db.close();
        kit::Sandbox::setHome({});
        std::filesystem::remove_all(home);
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

void BM_CachePage(benchmark::State& state) {
    auto& c = cache();
    const bool last = state.range(0) == 1;
    std::optional<CircleListService::PageKey> after;
    if (last && !c.pageStarts.empty()) {
        after = c.pageStarts.back();
    }
    auto& service = *CircleListService::sharedInstance();
    for (auto _ : state) {
        auto page = service.getCircleListPage(0, after, 20, c.db);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetLabel(last ? "last page" : "first page");
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_CachePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
