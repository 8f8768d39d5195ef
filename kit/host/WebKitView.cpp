// The host's side of the browser engine: the module (kit/host/WebEngineModule.h) is opened the
// first time a web view is made, never at start.

#include "kit/host/WebKitView.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Sandbox.h"
#include "kit/host/WebEngineModule.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace kit::host {

namespace {

struct LoaderState {
    ScreenMapping mapping;
    WebEngineHost host;
    bool installed = false;
    // Whether the module was looked for yet, and what it gave.
    bool tried = false;
    const WebEngineModule* module = nullptr;
};

// Never destroyed: web views may still go at exit after static objects have.
LoaderState& loader() {
    static LoaderState* s = new LoaderState;
    return *s;
}

// The view and everything above it shown, inside a window on screen.
bool onScreen(const View& view) {
    auto window = view.window();
    if (!window || window->isHidden()) {
        return false;
    }
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01) {
            return false;
        }
    }
    return true;
}

std::optional<WidgetPlace> placeOf(WebView& view) {
    const ScreenMapping& mapping = loader().mapping;
    if (!onScreen(view) || !mapping.toWindow || !mapping.pixelsPerPoint) {
        return std::nullopt;
    }
    Rect frame = view.convertRectTo(view.bounds(), view.window());
    Point origin = mapping.toWindow(frame.origin);
    const double scale = mapping.pixelsPerPoint();
    return WidgetPlace{static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)),
                       std::max(1, static_cast<int>(std::lround(frame.size.width * scale))),
                       std::max(1, static_cast<int>(std::lround(frame.size.height * scale)))};
}

// Opens the module once; null (said once, on the standard error) when it is not there or does not
// load, and web views then use the headless engine.
const WebEngineModule* module() {
    LoaderState& s = loader();
    if (s.tried || !s.installed) {
        return s.module;
    }
    s.tried = true;
    const auto path = Bundle::besideExecutable(kWebEngineModuleFile);
    std::string problem;
    if (path.empty()) {
        problem = "the executable's folder is unknown";
    } else if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        auto entry = reinterpret_cast<WebEngineModuleEntry>(dlsym(handle, kWebEngineModuleEntry));
        s.module = entry ? entry(&s.host, kWebEngineModuleVersion) : nullptr;
        if (!s.module) {
            // The handle stays open: a module that loaded may have registered types with GLib.
            problem = entry ? "it is of another version than the app" : "it has no entry point";
        }
    } else {
        const char* why = dlerror();
        problem = why ? why : "it could not be loaded";
    }
    if (!s.module) {
        std::fprintf(stderr,
                     "web view: the browser engine %s is not available (%s); pages show in the headless "
                     "engine\n",
                     path.empty() ? kWebEngineModuleFile : path.c_str(), problem.c_str());
    }
    return s.module;
}

void clearWebsiteData() {
    // Nothing to forget before the first page: the engine keeps its data in memory alone.
    if (loader().module) {
        loader().module->clearWebsiteData();
    }
}

} // namespace

bool webEngineAvailable() {
#if PELLAK_WEBKIT
    return module() != nullptr;
#else
    return false;
#endif
}

void installWebEngine(GtkWidget* overlay, ScreenMapping mapping) {
#if PELLAK_WEBKIT
    LoaderState& s = loader();
    s.mapping = std::move(mapping);
    s.host.overlay = overlay;
    s.host.place = placeOf;
    s.host.pageFolder = [] { return WebFileAccess::folder(); };
    s.host.rulesFolder = [] { return (Sandbox::caches() / "WebContentRules").string(); };
    s.host.failLoad = [](WebEngine::Client& client, long code, const std::string& message) {
        client.engineDidFailLoad(Error::withDescription("WebKitErrorDomain", code, message));
    };
    s.installed = overlay != nullptr;
    WebEngine::setWebsiteDataCleaner(clearWebsiteData);
    WebEngine::setFactory([](WebView& view, WebEngine::Client& client) -> std::unique_ptr<WebEngine> {
        const WebEngineModule* engine = module();
        return engine ? engine->make(view, client) : nullptr;
    });
#else
    (void)overlay;
    (void)mapping;
#endif
}

void placeWebViews() {
    if (loader().module) {
        loader().module->placeAll();
    }
}

} // namespace kit::host
