// The app's launch to its first frame, beside a bare program doing the least the same frame needs.
//  - BM_AppLaunchToFirstFrame: a later launch of the app in-process (the bundle's Info.json and
//    the settings file read, the object store opened, the delegate's launch sequence run, the
//    first screen laid out and every window drawn to a picture of 750 x 1334 pixels);
//  - BM_BareStoreAndCairoFrame: opening the same SQLite file and reading from it, then drawing one
//    frame of the same size with Cairo.
// The ratio of the two is the app's own start-up cost. Starting the process itself is the same
// for both and is left out. The servers point at a closed loopback port, so no request waits.

#include "app/AppDelegate.h"
#include "app/DefaultService.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/Analytics.h"
#include "kit/services/LocalNotifications.h"
#include "kit/services/PushService.h"
#include "kit/services/ShareHub.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "main/Assembly.h"
#include "store/ObjectStore.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// A sandbox of a device that has run the app before (so the launch opens an existing store and
// picks the login screen), and a settings file pointing every server at a closed port.
struct Device {
    std::filesystem::path home;
    Device() {
        home = std::filesystem::temp_directory_path() / ("pellak-bench-launch-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        kit::Sandbox::setHome(home);
        // The phone the host shows by default.
        kit::Screen::main().setSize(kit::Size(kWidth / 2, kHeight / 2));
        const auto settings = home / "settings.json";
        std::ofstream(settings)
            << R"({"RouteServer":"http://127.0.0.1:9/index.php?",)"
            << R"("RestServer":"http://127.0.0.1:9/pellak/","WebServer":"http://127.0.0.1:9/"})";
        ::setenv(kit::Settings::kEnvironmentVariable, settings.c_str(), 1);
        kit::UserDefaults::standard().setBool(true, "isFirst");
        pellak::ObjectStore::context();
        pellak::ObjectStore::reset();
    }
    ~Device() {
        kit::Sandbox::setHome({});
        std::filesystem::remove_all(home);
    }
};

Device& device() {
    static Device* d = new Device();
    return *d;
}

// Everything a process holds after a launch, let go as a process end would.
void endProcess() {
    pellak::DefaultService::distroyInstance();
    kit::Application::reset();
    pellak::ObjectStore::reset();
    kit::LocalNotifications::reset();
    kit::PushService::reset();
    kit::Analytics::reset();
    kit::ShareHub::reset();
    kit::NotificationCenter::resetDefaultCenter();
    kit::UserDefaults::resetStandard();
    kit::SecureStore::resetStandard();
    kit::RunLoop::main().runUntilIdle();
}

void BM_AppLaunchToFirstFrame(benchmark::State& state) {
    device();
    for (auto _ : state) {
        kit::Bundle::resetMain();
        kit::Settings::reset();
        auto delegate = pellak::assembleApp();
        delegate->managedObjectContext();
        kit::Application::shared().launch();
        kit::RunLoop::main().runUntilIdle();
        auto frame = kit::render::snapshotScreen(2);
        benchmark::DoNotOptimize(frame.get());
        state.PauseTiming();
        state.counters["frame_width"] = frame ? frame->pixelWidth() : 0;
        endProcess();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppLaunchToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareStoreAndCairoFrame(benchmark::State& state) {
    const auto store = pellak::ObjectStore::storePath(pellak::ObjectStore::kCurrentStore);
    device();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
        sqlite3_step(statement);
        benchmark::DoNotOptimize(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.2, 0.8, 0.73);
        cairo_rectangle(cr, 0, 0, kWidth, 128);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        sqlite3_close_v2(db);
    }
}
BENCHMARK(BM_BareStoreAndCairoFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
