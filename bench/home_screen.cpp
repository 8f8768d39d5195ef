// The home screen's frame: the header picture with its date, week and countdown texts over a grid
// of 12 module tiles (a bordered tile with its icon and title each), in a navigation controller.
//  - BM_HomeScreenFrame: a frame of the screen as the app builds it: the grid laid out afresh and
//    the whole screen drawn by the renderer into one canvas kept from frame to frame;
//  - BM_HomeScreenBarePangoCairo: the same rectangles, pictures and texts drawn straight with Cairo
//    and Pango, the floor of what drawing them can cost.
// The "ratio" counter of the first is its time per frame over the second's, measured in the same
// run.

#include "Entity/ClickIOSVO.h"
#include "Entity/ModuleVO.h"
#include "app/AppMainController.h"
#include "app/BSNavigationController.h"
#include "app/KLTileView.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/net/OperationQueue.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "widgets/MyMBProgressHUD.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;

constexpr int kTiles = 12;
const char* const kNames[kTiles] = {"校园通知", "课程表",     "成绩查询", "社团组织", "二手市场", "失物招领",
                                    "倒计时",   "班级通讯录", "空闲教室", "校园地图", "校园活动", "四六级"};

std::string iconURL(int i) {
    return "http://127.0.0.1/bench/icon" + std::to_string(i) + ".png";
}

Color iconColor(int i) {
    return Color(0.05 * i, 0.7, 0.9 - 0.05 * i);
}

// The icons, in the picture cache, as they are after the first launch.
void fillPictureCache() {
    for (int i = 0; i < kTiles; ++i) {
        ImageLoader::shared().store(iconURL(i), Image::imageWithColor(iconColor(i), {44, 44}, 2)->pngData());
    }
}

struct HomeFrame {
    std::shared_ptr<Window> window;
    std::shared_ptr<pellak::AppMainController> home;

    HomeFrame() {
        fillPictureCache();
        home = kit::create<pellak::AppMainController>();
        window = kit::create<Window>(kit::Screen::main().bounds());
        window->setRootViewController(kit::create<pellak::BSNavigationController>(home));
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
        // The countdowns asked for at load: answered (or refused) before the frames start.
        auto queue = pellak::HTTP::httpOperationQueue(*home);
        RunLoop::main().runUntil([&] { return !queue || queue->operationCount() == 0; }, 10);
        pellak::MyMBProgressHUD::hidden(); // as after the guide run
        for (int i = 0; i < kTiles; ++i) {
            auto module = std::make_shared<pellak::ModuleVO>();
            module->module_code = std::to_string(100 + i);
            module->name = kNames[i];
            module->ic = iconURL(i);
            module->clickIos = pellak::ClickIOSVO::createByType("in", std::to_string(100 + i), "");
            home->contentArray.push_back(module);
        }
        home->tileView()->reloadData();
        RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }
    ~HomeFrame() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        home = nullptr;
        pellak::MyMBProgressHUD::reset();
        Application::reset();
        RunLoop::main().runUntilIdle();
    }
};

double g_bareSecondsPerFrame = 0;

void BM_HomeScreenBarePangoCairo(benchmark::State& state) {
    const Size screen = Screen::main().size();
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoFontDescription* small = pango_font_description_from_string("Noto Sans CJK SC 13px");
    PangoFontDescription* header = pango_font_description_from_string("Noto Sans CJK SC 14px");
    PangoFontDescription* big = pango_font_description_from_string("Noto Sans CJK SC 40px");
    std::vector<cairo_surface_t*> icons;
    for (int i = 0; i < kTiles; ++i) {
        auto* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 88, 88);
        cairo_t* c = cairo_create(icon);
        const Color color = iconColor(i);
        cairo_set_source_rgb(c, color.red(), color.green(), color.blue());
        cairo_paint(c);
        cairo_destroy(c);
        icons.push_back(icon);
    }
    auto* banner = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), 300);
    {
        cairo_t* c = cairo_create(banner);
        cairo_set_source_rgb(c, 0.56, 0.89, 0.85);
        cairo_paint(c);
        cairo_destroy(c);
    }
    auto text = [&](const char* value, PangoFontDescription* font, double x, double y) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, value, -1);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    };
    const double tileW = screen.width / 3;
    const double tileH = screen.width / 3 - 12;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The bar, the header picture and its texts.
        cairo_set_source_rgb(cr, 0.2, 0.8, 0.73);
        cairo_rectangle(cr, 0, 0, screen.width, 64);
        cairo_fill(cr);
        text("青澜大学", header, screen.width / 2 - 28, 40);
        cairo_save(cr);
        cairo_translate(cr, 0, 64);
        cairo_scale(cr, 0.5, 0.5);
        cairo_set_source_surface(cr, banner, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        text("12", big, 15, 84);
        text("月13日 周日", header, 60, 110);
        text("第12教学周", header, 15, 154);
        text("离四级考试还有8天", header, screen.width / 2, 154);
        // The grid and its tiles.
        cairo_set_source_rgb(cr, 0xfc / 255.0, 0xfc / 255.0, 0xfc / 255.0);
        cairo_rectangle(cr, 0, 214, screen.width, screen.height - 282);
        cairo_fill(cr);
        for (int i = 0; i < kTiles && i < 9; ++i) {
            const double x = (i % 3) * tileW;
            const double y = 214 + (i / 3) * tileH;
            cairo_set_source_rgb(cr, 0xf1 / 255.0, 0xf1 / 255.0, 0xf1 / 255.0);
            cairo_set_line_width(cr, 0.5);
            cairo_rectangle(cr, x + 0.25, y + 0.25, tileW - 0.5, tileH - 0.5);
            cairo_stroke(cr);
            cairo_save(cr);
            cairo_translate(cr, x + (tileW - 44) / 2, y + tileH * 0.18);
            cairo_scale(cr, 0.5, 0.5);
            cairo_set_source_surface(cr, icons[static_cast<std::size_t>(i)], 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_set_source_rgb(cr, 0.33, 0.33, 0.33);
            text(kNames[i], small, x + tileW / 2 - 26, y + tileH * 0.18 + 52);
        }
        // The page indicator and the tab bar.
        for (int p = 0; p < 2; ++p) {
            cairo_set_source_rgb(cr, p == 0 ? 0.2 : 0.9, p == 0 ? 0.8 : 0.9, p == 0 ? 0.73 : 0.9);
            cairo_arc(cr, screen.width / 2 - 8 + 16 * p, screen.height - 123, 3.5, 0, 2 * G_PI);
            cairo_fill(cr);
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) {
        g_bareSecondsPerFrame = seconds / static_cast<double>(state.iterations());
    }
    state.SetItemsProcessed(state.iterations());
    for (auto* icon : icons) {
        cairo_surface_destroy(icon);
    }
    cairo_surface_destroy(banner);
    pango_font_description_free(small);
    pango_font_description_free(header);
    pango_font_description_free(big);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_HomeScreenBarePangoCairo)->Unit(benchmark::kMillisecond);

void BM_HomeScreenFrame(benchmark::State& state) {
    HomeFrame frame;
    Canvas canvas(Screen::main().size(), 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame.home->tileView()->setNeedsLayout();
        frame.home->view()->setNeedsLayout();
        frame.window->layoutIfNeeded();
        canvas.clearRect(Screen::main().bounds());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    if (state.iterations() > 0 && g_bareSecondsPerFrame > 0) {
        state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / g_bareSecondsPerFrame;
    }
    state.counters["tiles"] = static_cast<double>(frame.home->tileView()->cells.size());
}
BENCHMARK(BM_HomeScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
