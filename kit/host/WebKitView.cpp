// The host's side of the browser engine, reached the first time a web view is made, never at
// start: on X11 its own process (kit/host/WebProcess.h) shows the pages inside the window; on
// another display, or when that process is missing or cannot start, the module
// (kit/host/WebEngineModule.h) is opened into the app.

#include "kit/host/WebKitView.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Sandbox.h"
#include "kit/host/WebEngineModule.h"
#include "kit/host/WebProcess.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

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
    // The engine's process, once started; whether it could not be.
    std::shared_ptr<WebProcess> process;
    bool processRefused = false;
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

#ifdef GDK_WINDOWING_X11
// The host window's top-level X window (realized now if it was not yet), or none on another display.
std::optional<unsigned long> topLevelWindow() {
    GtkWidget* overlay = loader().host.overlay;
    GtkNative* native = overlay ? gtk_widget_get_native(overlay) : nullptr;
    if (!native) {
        return std::nullopt;
    }
    gtk_widget_realize(GTK_WIDGET(native));
    GdkSurface* surface = gtk_native_get_surface(native);
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return std::nullopt;
    }
    return gdk_x11_surface_get_xid(surface);
}

// The pages' windows lie inside the host window's X window: before that goes, they are put back
// under the root, so that the engine's process does not see its windows destroyed under it (it
// ends once the app's end of its socket closes).
void releasePageWindows(GtkWidget* native, gpointer) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(native));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return;
    }
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const ::Window parent = gdk_x11_surface_get_xid(surface);
    ::Window root = 0;
    ::Window above = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &above, &children, &count)) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        XUnmapWindow(display, children[i]);
        XReparentWindow(display, children[i], root, 0, 0);
    }
    if (children) {
        XFree(children);
    }
    XSync(display, False);
}

// A place in the overlay's pixels as the top-level X window's pixels.
std::optional<WidgetPlace> placeInTopLevel(WebView& view) {
    auto where = placeOf(view);
    GtkWidget* overlay = loader().host.overlay;
    GtkNative* native = overlay ? gtk_widget_get_native(overlay) : nullptr;
    if (!where || !native || !gtk_native_get_surface(native)) {
        return where;
    }
    double x = 0;
    double y = 0;
    gtk_widget_translate_coordinates(overlay, GTK_WIDGET(native), 0, 0, &x, &y);
    double surfaceX = 0;
    double surfaceY = 0;
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    const int scale = gdk_surface_get_scale_factor(gtk_native_get_surface(native));
    return WidgetPlace{static_cast<int>(std::lround((where->x + x + surfaceX) * scale)),
                       static_cast<int>(std::lround((where->y + y + surfaceY) * scale)), where->width * scale,
                       where->height * scale};
}
#endif

// The engine's process, started when first asked for on an X11 display; null (said nowhere: the
// module is the road then) where it cannot run. A process that ended is started again for the
// next web view.
std::shared_ptr<WebProcess> webProcess() {
    LoaderState& s = loader();
    if (s.process && s.process->isRunning()) {
        return s.process;
    }
    if (s.processRefused || !s.installed) {
        return nullptr;
    }
#ifdef GDK_WINDOWING_X11
    const auto parent = topLevelWindow();
    if (!parent) {
        s.processRefused = true;
        return nullptr;
    }
    WebProcess::Start start;
    start.program = Bundle::besideExecutable(kWebProcessFile).string();
    start.parentWindow = *parent;
    start.rulesFolder = s.host.rulesFolder();
    start.pageFolder = s.host.pageFolder();
    std::string problem;
    s.process = WebProcess::start(start, problem);
    if (!s.process) {
        s.processRefused = true;
        return nullptr;
    }
    s.process->setPlacer(placeInTopLevel);
    static bool watched = false;
    if (!watched) {
        watched = true;
        g_signal_connect(gtk_widget_get_native(s.host.overlay), "unrealize", G_CALLBACK(releasePageWindows),
                         nullptr);
    }
    return s.process;
#else
    s.processRefused = true;
    return nullptr;
#endif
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
    if (loader().process) {
        loader().process->clearWebsiteData();
    }
    if (loader().module) {
        loader().module->clearWebsiteData();
    }
}

} // namespace

bool webEngineAvailable() {
#if PELLAK_WEBKIT
    return webProcess() != nullptr || module() != nullptr;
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
        if (auto process = webProcess()) {
            return process->makeEngine(view, client);
        }
        const WebEngineModule* engine = module();
        return engine ? engine->make(view, client) : nullptr;
    });
#else
    (void)overlay;
    (void)mapping;
#endif
}

void placeWebViews() {
    if (loader().process) {
        loader().process->placeAll();
    }
    if (loader().module) {
        loader().module->placeAll();
    }
}

} // namespace kit::host
