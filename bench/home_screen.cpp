// The home screen's frame: the header picture with its date, week and countdown texts over a grid
// of 12 module tiles (a bordered tile with its icon and title each), in a navigation controller.
//  - BM_HomeScreenFrame: a frame of the screen as the app draws it: the whole screen drawn by the
//    renderer into one canvas kept from frame to frame;
//  - BM_HomeScreenBarePangoCairo: the same rectangles, pictures and texts drawn straight with Cairo
//    and Pango, the floor of what drawing them can cost: the tiles the screen shows (nine of the
//    twelve, the rest on the grid's second page), the bar's gradient picture and the header's
//    texts as the screen sets them (their large digits and their shadows included).
// Both sides lay out before the frames and draw inside them: the app its views and their texts
// (a label keeps its lines, and a line drawn once keeps its shaped glyphs), the bare side its
// Pango layouts, made once as a toolkit's label keeps its own. Both draw the icons, pictures of
// one pixel to a pixel, at whole pixels, and both hand Cairo their opaque pictures without alpha
// (as Cairo's own PNG reader makes an opaque picture), which it copies instead of blending.
// The "ratio" counter of the first is its processor time per frame over the second's, the bare side
// drawing as many frames right after the app's in the same repetition.

#include "Entity/ClickIOSVO.h"
#include "Entity/ModuleVO.h"
#include "app/AppMainController.h"
#include "app/BSNavigationController.h"
#include "app/KLTileView.h"
#include "bench/Main.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/net/OperationQueue.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "widgets/MyMBProgressHUD.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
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

// The calling thread's processor time: both sides of the ratio are measured in it.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A header text as the home screen shows it: the string, the size of each UTF-8 byte range whose
// font differs from the label's, the label's frame in the window and its shadow offset.
struct HeaderText {
    std::string text;
    double size = 14;
    std::vector<std::pair<std::pair<int, int>, double>> sizes;
    Rect frame;
    std::optional<Size> shadow;
};

std::vector<HeaderText> headerTexts(const HomeFrame& frame) {
    std::vector<HeaderText> out;
    for (const auto& label :
         {frame.home->timeLabel, frame.home->teaherWeekLabel, frame.home->schoolDayLabel}) {
        if (!label || label->displayText().empty()) {
            continue;
        }
        HeaderText header;
        header.text = label->displayText();
        header.size = label->font().pointSize();
        header.frame = label->convertRectTo(label->bounds(), nullptr);
        if (label->shadowColor()) {
            header.shadow = label->shadowOffset();
        }
        if (const auto& rich = label->attributedText()) {
            // Walk the characters, UTF-16 index beside the byte offset.
            const std::string& t = header.text;
            std::size_t utf16 = 0;
            for (std::size_t byte = 0; byte < t.size();) {
                const unsigned char c = static_cast<unsigned char>(t[byte]);
                const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                const auto font = rich->attributesAt(utf16).font;
                if (font && font->pointSize() != header.size) {
                    header.sizes.push_back(
                        {{static_cast<int>(byte), static_cast<int>(byte + n)}, font->pointSize()});
                }
                byte += n;
                utf16 += n == 4 ? 2 : 1;
            }
        }
        out.push_back(std::move(header));
    }
    return out;
}

// Sets the bare side up, hands `frames` a function that draws one frame, and frees it all after.
template <class Frames> void withBareFrame(const std::vector<HeaderText>& headers, Frames&& frames) {
    const Size screen = Screen::main().size();
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoFontDescription* small = pango_font_description_from_string("Noto Sans CJK SC 13px");
    PangoFontDescription* header = pango_font_description_from_string("Noto Sans CJK SC 14px");
    std::vector<cairo_surface_t*> icons;
    for (int i = 0; i < kTiles; ++i) {
        auto* icon = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 88, 88);
        cairo_t* c = cairo_create(icon);
        const Color color = iconColor(i);
        cairo_set_source_rgb(c, color.red(), color.green(), color.blue());
        cairo_paint(c);
        cairo_destroy(c);
        icons.push_back(icon);
    }
    auto* banner = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(screen.width * 2), 300);
    {
        cairo_t* c = cairo_create(banner);
        cairo_set_source_rgb(c, 0.56, 0.89, 0.85);
        cairo_paint(c);
        cairo_destroy(c);
    }
    // The bar's gradient, a picture made once as the app's bars keep theirs.
    auto* bar = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(screen.width * 2), 128);
    {
        cairo_t* c = cairo_create(bar);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 128, screen.width * 2, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0x42 / 255.0, 0xde / 255.0, 0x8e / 255.0);
        cairo_set_source(c, gradient);
        cairo_paint(c);
        cairo_pattern_destroy(gradient);
        cairo_destroy(c);
    }
    // A text laid out once, drawn every frame.
    struct Placed {
        PangoLayout* layout = nullptr;
        double x = 0;
        double y = 0;
        std::optional<Size> shadow;
        double gray = 0.33; // the colour of the tiles' titles; header texts are white
        bool white = false;
    };
    std::vector<Placed> texts;
    auto place = [&](const char* value, PangoFontDescription* font, double x, double y) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, value, -1);
        texts.push_back({layout, x, y, std::nullopt, 0.33, false});
        return &texts.back();
    };
    const double tileW = screen.width / 3;
    const double tileH = screen.width / 3 - 12;
    place("青澜大学", header, screen.width / 2 - 28, 40)->white = true;
    for (const auto& h : headers) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_copy(header);
        pango_font_description_set_absolute_size(font, h.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout, h.text.c_str(), -1);
        PangoAttrList* attributes = pango_attr_list_new();
        for (const auto& [range, size] : h.sizes) {
            PangoAttribute* a = pango_attr_size_new_absolute(static_cast<int>(size * PANGO_SCALE));
            a->start_index = static_cast<guint>(range.first);
            a->end_index = static_cast<guint>(range.second);
            pango_attr_list_insert(attributes, a);
        }
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        pango_layout_set_width(layout, static_cast<int>(h.frame.width() * PANGO_SCALE));
        int w = 0, ht = 0;
        pango_layout_get_pixel_size(layout, &w, &ht);
        texts.push_back({layout, h.frame.x(), h.frame.midY() - ht / 2.0, h.shadow, 0, true});
    }
    // The icons at the whole device pixels nearest to where the tiles centre them.
    auto pixel = [](double points) { return std::round(points * 2) / 2; };
    std::vector<Point> iconAt;
    for (int i = 0; i < kTiles && i < 9; ++i) {
        const double x = (i % 3) * tileW;
        const double y = 214 + (i / 3) * tileH;
        iconAt.push_back({pixel(x + (tileW - 44) / 2), pixel(y + tileH * 0.18)});
        place(kNames[i], small, x + tileW / 2 - 26, y + tileH * 0.18 + 52);
    }
    auto draw = [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The bar and the header picture.
        cairo_save(cr);
        cairo_scale(cr, 0.5, 0.5);
        cairo_set_source_surface(cr, bar, 0, 0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, banner, 0, 128);
        cairo_paint(cr);
        cairo_restore(cr);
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
            cairo_translate(cr, iconAt[static_cast<std::size_t>(i)].x, iconAt[static_cast<std::size_t>(i)].y);
            cairo_scale(cr, 0.5, 0.5);
            cairo_set_source_surface(cr, icons[static_cast<std::size_t>(i)], 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        // The texts: the bar's title, the header's (with their shadows) and the tiles' titles.
        for (const Placed& t : texts) {
            if (t.shadow) {
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, t.x + t.shadow->width, t.y + t.shadow->height);
                pango_cairo_show_layout(cr, t.layout);
            }
            if (t.white) {
                cairo_set_source_rgb(cr, 1, 1, 1);
            } else {
                cairo_set_source_rgb(cr, t.gray, t.gray, t.gray);
            }
            cairo_move_to(cr, t.x, t.y);
            pango_cairo_show_layout(cr, t.layout);
        }
        // The page indicator and the tab bar.
        for (int p = 0; p < 2; ++p) {
            cairo_set_source_rgb(cr, p == 0 ? 0.2 : 0.9, p == 0 ? 0.8 : 0.9, p == 0 ? 0.73 : 0.9);
            cairo_arc(cr, screen.width / 2 - 8 + 16 * p, screen.height - 123, 3.5, 0, 2 * G_PI);
            cairo_fill(cr);
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    };
    frames(draw);
    for (const Placed& t : texts) {
        g_object_unref(t.layout);
    }
    for (auto* icon : icons) {
        cairo_surface_destroy(icon);
    }
    cairo_surface_destroy(banner);
    cairo_surface_destroy(bar);
    pango_font_description_free(small);
    pango_font_description_free(header);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
void BM_HomeScreenBarePangoCairo(benchmark::State& state) {
    std::vector<HeaderText> headers;
    {
        HomeFrame frame;
        headers = headerTexts(frame);
    }
    withBareFrame(headers, [&](auto& draw) {
        for (auto _ : state) {
            draw();
        }
    });
    state.SetItemsProcessed(state.iterations());
    state.counters["headerTexts"] = static_cast<double>(headers.size());
}
BENCHMARK(BM_HomeScreenBarePangoCairo)->Unit(benchmark::kMillisecond);

void BM_HomeScreenFrame(benchmark::State& state) {
    HomeFrame frame;
    Canvas canvas(Screen::main().size(), 2);
    const double start = threadSeconds();
    frame.window->layoutIfNeeded();
    for (auto _ : state) {
        // As the window draws a frame: black only where the screen leaves the canvas open.
        render::paintUncovered(canvas, Color::blackColor());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    const double seconds = threadSeconds() - start;
    state.SetItemsProcessed(state.iterations());
    // The ratio is over the bare side drawing as many frames right after, in this repetition (after
    // a few warm frames, as the app's were before its timed ones).
    if (state.iterations() > 0) {
        withBareFrame(headerTexts(frame), [&](auto& draw) {
            for (int i = 0; i < 3; ++i) {
                draw();
            }
            const double bareStart = threadSeconds();
            for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
                draw();
            }
            const double bare = threadSeconds() - bareStart;
            if (bare > 0) {
                state.counters["ratio"] = seconds / bare;
            }
        });
    }
    state.counters["tiles"] = static_cast<double>(frame.home->tileView()->cells.size());
    state.counters["headerTexts"] = static_cast<double>(headerTexts(frame).size());
}
BENCHMARK(BM_HomeScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
