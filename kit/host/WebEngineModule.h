#pragma once
// The browser engine's module and the host window: what each gives the other.
//
// WebKitGTK and the ~150 libraries under it are not linked by the app. On X11 they run in the
// engine's own process (kit/host/WebProcess.h); elsewhere, or when that process cannot start, they
// load with the module (kWebEngineModuleFile, built from kit/host/webengine/) the first time a web
// view is made, so a launch that opens no page never waits for them. The host finds the module beside its own
// executable and opens it with dlopen; the module asks nothing of the kit's libraries (the app
// links them statically, so the module could not share their state): whatever it needs of the
// app comes through WebEngineHost, and its web views reach the app through WebEngine::Client.
// Both sides are built together by the same compiler; the version guards against a stale module
// left beside a newer executable.

#include "kit/web/WebEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace kit {
class WebView;
}

namespace kit::host {

// The module's file name, beside the executable.
inline constexpr const char* kWebEngineModuleFile = "pellak-webengine.so";
// The function the module exports (extern "C"), of type WebEngineModuleEntry.
inline constexpr const char* kWebEngineModuleEntry = "pellak_web_engine_open";
// Changes whenever WebEngineHost, WebEngineModule or kit::WebEngine change.
inline constexpr int kWebEngineModuleVersion = 7;

// A browser widget's place in the window, in window pixels.
struct WidgetPlace {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
};

// Where a page goes (kit/host/PageCover.h): the whole page; the largest part of it nothing of the
// app's drawing covers, to show live (nothing: none); and what the app draws over the rest. The
// last two are relative to the page's place.
struct PagePlacement {
    WidgetPlace page;
    std::optional<WidgetPlace> live;
    std::vector<WidgetPlace> covers;
    // The page's pixels a point of the phone's screen takes: a CSS pixel of the page, as the
    // phone's pages are made for.
    double zoom = 1;

    bool whole() const {
        return covers.empty() && live && live->x == 0 && live->y == 0 && live->width == page.width &&
               live->height == page.height;
    }
};

// Pixels of a part of a page as the window shows them: premultiplied ARGB (0xAARRGGBB), a row of
// width values after another.
struct PagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Reads the part (relative to the page) of the page as shown now; false when it cannot.
using PageCapture = std::function<bool(const WidgetPlace& part, PagePixels& out)>;

// What the host gives the module.
struct WebEngineHost {
    // The overlay that holds the drawing area; browser widgets are laid over it.
    GtkWidget* overlay = nullptr;
    // Where the view's page goes, or nothing when the view is not on screen. Before the live part
    // shrinks, what leaves it is read through capture and kept, for the app to draw where the page
    // no longer shows.
    std::function<std::optional<PagePlacement>(WebView&, const PageCapture& capture)> place;
    // The view's page is gone: what was kept of it too.
    std::function<void(WebView&)> forget;
    // A page told its client something: the window draws what that changed.
    std::function<void()> changed;
    // The folder whose files pages may load (pictures, scripts, style sheets), if any.
    std::function<std::optional<std::string>()> pageFolder;
    // A private folder for the engine's compiled content rules.
    std::function<std::string()> rulesFolder;
    // Tells the client that the load failed with the engine's error code and message.
    std::function<void(WebEngine::Client&, long code, const std::string& message)> failLoad;
    // Tells the client that the page went away with what ran it (the engine's web process ended):
    // the load fails as the engine's ended page (WebEngine::kEndedErrorDomain).
    std::function<void(WebEngine::Client&, const std::string& why)> pageEnded;
    // The module waits for the engine alone (true) or no longer (false): meanwhile none of the
    // app's own sources on GLib's default main context may run.
    std::function<void(bool)> holdApp;
};

// What the module gives the host.
struct WebEngineModule {
    // An engine for the view, drawing in a browser widget over the overlay.
    std::unique_ptr<WebEngine> (*make)(WebView& view, WebEngine::Client& client);
    // Forgets every page's cookies, caches and storage (the call waits a bounded time).
    void (*clearWebsiteData)();
    // Moves, sizes, shows or hides every browser widget after its view.
    void (*placeAll)();
};

// The module's entry: null when the version is not its own. The host must outlive the module's
// use (the host window keeps it for the process).
using WebEngineModuleEntry = const WebEngineModule* (*)(const WebEngineHost* host, int version);

} // namespace kit::host
