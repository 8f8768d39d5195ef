// The app's resident memory after a person has seen the home screen, the user centre and a web
// page, beside a program doing the least a screen of the same size needs, in the same run:
//  - BM_AppPeakResident: the app assembled as main assembles it, in a process of its own, launched
//    against the stand-in servers (which run in another process, so their memory is not the
//    app's), the guide skipped and the seeded student signed in on the drawn login screen (the
//    home screen's first-use tips seen before), then the home screen, the "校园通知" tile's web
//    page and the user centre shown, each drawn as the window draws it (750 x 1334 pixels).
//    Reports the process's peak resident set (VmHWM);
//  - BM_AnchorPeakResident: a process that draws a list of 12 rows of text into a surface of the
//    same size with Cairo and Pango alone (the same renderer), and reports its peak.
// Both processes are forked from this one before it starts anything, so they begin alike. The
// counter peak_over_anchor of the app is the ratio of the two.
// The clock is a manual one, as in the journeys: waiting for a transition moves it on at once.

#include "ProcessStatus.h"
#include "RunSize.h"
#include "StandInProcess.h"
#include "app/AppMainController.h"
#include "bench/Main.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Pixels.h"
#include "kit/net/Session.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "main/Assembly.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <pango/pangocairo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// What a measuring process reports, in bytes; peak is -1 when it failed.
struct Figures {
    long peak = -1;          // VmHWM
    long heap = 0;           // malloc's bytes in use at the end
    long namedPictures = 0;  // the bundle pictures' cache
    long loadedPictures = 0; // the downloaded pictures' memory cache
};

// Runs work in a child process and answers what it wrote back (peak -1 when it failed or the
// child died).
Figures inChild(const std::function<Figures()>& work) {
    int ends[2];
    if (pipe(ends) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const Figures answer = work();
        const bool written = write(ends[1], &answer, sizeof answer) == sizeof answer;
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    Figures answer;
    if (child < 0 || read(ends[0], &answer, sizeof answer) != sizeof answer) {
        answer.peak = -1;
    }
    close(ends[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return answer;
}

std::filesystem::path freshFolder(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("pellak-bench-memory-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs the app until no request is in flight and nothing is due, then moves the clock on and
// does it again, as a person waiting for the screen to settle.
void settle(double seconds = 1) {
    auto& session = kit::net::Session::shared();
    for (int round = 0; round < 16; ++round) {
        kit::testing::runUntil([&] { return session.workingTransferCount() == 0; }, 20);
        kit::testing::runUntilIdle();
        if (session.workingTransferCount() == 0) {
            break;
        }
    }
    if (seconds > 0) {
        kit::testing::advance(seconds);
        settle(0);
    }
}

bool waitDrawn(const std::string& text, int rounds = 10) {
    for (int i = 0; i < rounds && !kit::testing::isDrawn(text); ++i) {
        settle(0.5);
    }
    return kit::testing::isDrawn(text);
}

bool tapOn(const std::string& text) {
    const bool tapped = kit::testing::tapText(text);
    settle();
    return tapped;
}

// What the window does for each frame: the whole screen drawn at twice its size into the one
// canvas it keeps for its life (made at the first frame), over black where the screen leaves it
// open as the window paints it, and
// the digests of its rows kept as the window keeps those of the picture it last showed, to tell
// whether the next differs.
void drawFrame() {
    static kit::Canvas canvas(kit::Screen::main().size(), 2, /*opaque*/ true);
    static std::vector<std::uint64_t> shown;
    kit::Application::shared().layoutWindows();
    kit::render::paintUncovered(canvas, kit::Color::blackColor());
    kit::render::drawScreen(canvas);
    cairo_surface_t* picture = cairo_get_target(static_cast<cairo_t*>(canvas.nativeContext()));
    cairo_surface_flush(picture);
    auto digests = kit::imagesupport::rowDigests(picture);
    if (!digests.empty() && digests != shown) {
        shown = std::move(digests);
    }
    benchmark::DoNotOptimize(shown.data());
}

// The heap in use: malloc's bytes in its arenas and the blocks it mapped on their own.
long heapBytes() {
    const auto info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

void listOwnLargestMappings() {
    std::ifstream smaps("/proc/self/smaps");
    pellak::bench::listLargestMappings("app", smaps);
}

// With PELLAK_BENCH_STEPS set, the resident set, its peak so far and the heap after each step, on
// stderr: when the memory came (and with PELLAK_BENCH_SMAPS too, where it sits at each step).
void step(const char* name) {
    if (std::getenv("PELLAK_BENCH_STEPS")) {
        std::fprintf(stderr, "%-12s resident %6ld kB  peak %6ld kB  heap %6ld kB\n", name,
                     pellak::bench::statusBytes("VmRSS") / 1024, pellak::bench::statusBytes("VmHWM") / 1024,
                     heapBytes() / 1024);
        listOwnLargestMappings();
    }
}

// The walk; false (with the reason on stderr) when a step finds its screen missing.
bool walk() {
    kit::Application::shared().launch();
    kit::Application::shared().becomeActive();
    settle();
    drawFrame();
    step("launched");
    if (waitDrawn("跳过", 4)) {
        kit::testing::swipeFrom({280, 300}, kit::testing::SwipeDirection::Left, 200);
        settle();
        tapOn("跳过");
    }
    if (!waitDrawn("欢迎登录") || !kit::testing::tapField("请输入手机号") ||
        !kit::testing::type("13800000001") || !kit::testing::tapField("请输入密码") ||
        !kit::testing::type("xuesheng123") || !tapOn("登录")) {
        std::fprintf(stderr, "no login screen: %s\n", kit::testing::describeScreen().c_str());
        return false;
    }
    step("login");
    if (waitDrawn("发现新版本", 4)) {
        tapOn("以后再说");
    }
    if (!waitDrawn("首页")) {
        std::fprintf(stderr, "no home screen: %s\n", kit::testing::describeScreen().c_str());
        return false;
    }
    drawFrame();
    step("home");
    if (!tapOn("校园通知")) {
        std::fprintf(stderr, "no notice tile: %s\n", kit::testing::describeScreen().c_str());
        return false;
    }
    settle();
    drawFrame();
    step("web page");
    kit::testing::press(kit::testing::Key::Escape);
    settle();
    if (!kit::testing::tapTab("我的")) {
        std::fprintf(stderr, "no user centre tab: %s\n", kit::testing::describeScreen().c_str());
        return false;
    }
    settle();
    if (!waitDrawn("钱包")) {
        std::fprintf(stderr, "no user centre: %s\n", kit::testing::describeScreen().c_str());
        return false;
    }
    drawFrame();
    step("user centre");
    return true;
}

Figures appPeak(const std::map<std::string, std::string>& settings, bool returning) {
    kit::RunLoop::resetMain();
    kit::Clock::install(std::make_shared<kit::ManualClock>(kit::testing::kFixtureNow));
    if (auto shanghai = kit::TimeZone::named("Asia/Shanghai")) {
        kit::TimeZone::setDefault(*shanghai);
    }
    const auto home = freshFolder("app");
    kit::Sandbox::setHome(home);
    kit::Screen::main().setSize(kit::Size(kWidth / 2, kHeight / 2));
    for (const auto& [key, value] : settings) {
        kit::Settings::override(key, kit::Value(value));
    }
    if (returning) {
        kit::UserDefaults::standard().setBool(true, "isFirst");
    }
    // The home screen's first-use tips seen before, as in the other walks: their layer over the
    // home screen would take the walk's taps (the newest tip's number, and more).
    kit::UserDefaults::standard().setObject(kit::Value("1000000"), pellak::AppMainController::kGuideTipsKey);
    auto delegate = pellak::assembleApp();
    Figures figures;
    const bool walked = walk();
    figures.peak = walked ? pellak::bench::statusBytes("VmHWM") : -1;
    listOwnLargestMappings();
    figures.heap = heapBytes();
    figures.namedPictures = static_cast<long>(kit::Image::namedCacheBytes());
    figures.loadedPictures = static_cast<long>(kit::ImageLoader::shared().memoryCost());
    std::filesystem::remove_all(home);
    return figures;
}

// Twelve rows of a list, each a title and a detail line over a separator, drawn with Cairo and
// Pango into a surface of the screen's size.
Figures anchorPeak() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 15");
    pango_layout_set_font_description(layout, font);
    const double rowHeight = (kHeight / 2.0) / 12;
    for (int row = 0; row < 12; ++row) {
        const double top = row * rowHeight;
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, 16, top + 8);
        const std::string title = "第" + std::to_string(row + 1) + "行 校园通知 Campus notice";
        pango_layout_set_text(layout, title.c_str(), -1);
        pango_cairo_show_layout(cr, layout);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_rectangle(cr, 16, top + rowHeight - 0.5, kWidth / 2.0 - 16, 0.5);
        cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    Figures figures;
    figures.peak = pellak::bench::statusBytes("VmHWM");
    step("anchor");
    listOwnLargestMappings();
    figures.heap = heapBytes();
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return figures;
}

double& anchorBytes() {
    static double bytes = 0;
    return bytes;
}

void report(benchmark::State& state, const Figures& figures) {
    state.counters["peak_bytes"] = static_cast<double>(figures.peak);
    state.counters["heap_bytes"] = static_cast<double>(figures.heap);
    state.counters["named_pictures_bytes"] = static_cast<double>(figures.namedPictures);
    state.counters["loaded_pictures_bytes"] = static_cast<double>(figures.loadedPictures);
}

void BM_AnchorPeakResident(benchmark::State& state) {
    Figures figures;
    for (auto _ : state) {
        figures = inChild(anchorPeak);
    }
    if (figures.peak < 0) {
        state.SkipWithError("the anchor process failed");
        return;
    }
    anchorBytes() = static_cast<double>(figures.peak);
    report(state, figures);
}
BENCHMARK(BM_AnchorPeakResident)->Iterations(1)->Unit(benchmark::kMillisecond);

// A first launch on a new device (the guide shown), and a returning one (the guide seen before).
void BM_AppPeakResident(benchmark::State& state) {
    const bool returning = state.range(0) == 1;
    state.SetLabel(returning ? "returning" : "new device");
    Figures figures;
    for (auto _ : state) {
        pellak::bench::StandInProcess standIn;
        if (standIn.settings().empty()) {
            break;
        }
        figures = inChild([&] { return appPeak(standIn.settings(), returning); });
    }
    if (figures.peak < 0) {
        state.SkipWithError("the app process failed");
        return;
    }
    report(state, figures);
    if (anchorBytes() > 0) {
        state.counters["peak_over_anchor"] = static_cast<double>(figures.peak) / anchorBytes();
    }
}
// PELLAK_BENCH_APP_WALKS=1 walks the returning device only (the smoke run).
BENCHMARK(BM_AppPeakResident)
    ->Apply([](benchmark::internal::Benchmark* walks) {
        if (pellak::bench::runSize("PELLAK_BENCH_APP_WALKS", 2) > 1) {
            walks->Arg(0);
        }
        walks->Arg(1);
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
