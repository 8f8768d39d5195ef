// The browser engine's module: kit::WebEngine on WebKitGTK inside the app's process, each web view
// a WebKitGTK widget laid over the host window's drawing area (kit/host/WebKitView.h tells how it
// behaves, kit/host/WebEngineModule.h how the host loads it). It is the road where the engine
// cannot run in a process of its own (a display other than X11). Nothing here links the kit's
// libraries: what the module needs of the app comes through the host's WebEngineHost.

#include "kit/host/WebEngineModule.h"
#include "kit/host/webengine/PageEngine.h"
#include "kit/host/webengine/PageScripts.h"

#include <dlfcn.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A widget that shows its one child (the page) over the page's place, but for the holes where the
// app draws over the page (a toast, an alert): there the page is neither drawn (the app's drawing
// beneath shows) nor takes the pointer (it goes to the app), and everywhere else it is live. The
// child keeps the page's size at the widget's origin. It asks for no size of its own: the overlay
// gives it its size request.
struct PellakPageClip {
    GtkWidget parent;
    GtkWidget* child;
    int x;
    int y;
    int width;
    int height;
    // Relative to the page; owned (made in init, freed in finalize).
    std::vector<kit::host::WidgetPlace>* holes;
};
struct PellakPageClipClass {
    GtkWidgetClass parent;
};

G_DEFINE_TYPE(PellakPageClip, pellak_page_clip, GTK_TYPE_WIDGET)

namespace {

bool inHole(const PellakPageClip& clip, double x, double y) {
    for (const auto& hole : *clip.holes) {
        if (x >= hole.x && x < hole.x + hole.width && y >= hole.y && y < hole.y + hole.height) {
            return true;
        }
    }
    return false;
}

// The parts of the width x height area outside every hole.
std::vector<kit::host::WidgetPlace> partsOutside(int width, int height,
                                                 const std::vector<kit::host::WidgetPlace>& holes) {
    std::vector<kit::host::WidgetPlace> parts{{0, 0, width, height}};
    for (const auto& hole : holes) {
        std::vector<kit::host::WidgetPlace> next;
        for (const auto& part : parts) {
            const int left = std::max(part.x, hole.x),
                      right = std::min(part.x + part.width, hole.x + hole.width);
            const int top = std::max(part.y, hole.y),
                      bottom = std::min(part.y + part.height, hole.y + hole.height);
            if (left >= right || top >= bottom) {
                next.push_back(part);
                continue;
            }
            if (top > part.y) {
                next.push_back({part.x, part.y, part.width, top - part.y});
            }
            if (bottom < part.y + part.height) {
                next.push_back({part.x, bottom, part.width, part.y + part.height - bottom});
            }
            if (left > part.x) {
                next.push_back({part.x, top, left - part.x, bottom - top});
            }
            if (right < part.x + part.width) {
                next.push_back({right, top, part.x + part.width - right, bottom - top});
            }
        }
        parts = std::move(next);
    }
    return parts;
}

// The page widget's own answer to whether it holds a point, before the holes were cut.
gboolean (*pageContains)(GtkWidget*, double, double) = nullptr;

// The page takes no pointer in a hole of its clip (the widget lies at the clip's origin).
gboolean pageContainsOutsideHoles(GtkWidget* widget, double x, double y) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent && G_TYPE_CHECK_INSTANCE_TYPE(parent, pellak_page_clip_get_type()) &&
        inHole(*reinterpret_cast<PellakPageClip*>(parent), x, y)) {
        return FALSE;
    }
    return pageContains ? pageContains(widget, x, y) : TRUE;
}

} // namespace

static void pellak_page_clip_dispose(GObject* object) {
    auto* clip = reinterpret_cast<PellakPageClip*>(object);
    if (clip->child) {
        gtk_widget_unparent(clip->child);
        clip->child = nullptr;
    }
    G_OBJECT_CLASS(pellak_page_clip_parent_class)->dispose(object);
}

static void pellak_page_clip_finalize(GObject* object) {
    auto* clip = reinterpret_cast<PellakPageClip*>(object);
    delete clip->holes;
    clip->holes = nullptr;
    G_OBJECT_CLASS(pellak_page_clip_parent_class)->finalize(object);
}

static void pellak_page_clip_measure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural,
                                     int* minimumBaseline, int* naturalBaseline) {
    *minimum = 0;
    *natural = 0;
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

static void pellak_page_clip_size_allocate(GtkWidget* widget, int, int, int) {
    auto* clip = reinterpret_cast<PellakPageClip*>(widget);
    if (clip->child) {
        GtkAllocation place{clip->x, clip->y, clip->width, clip->height};
        gtk_widget_size_allocate(clip->child, &place, -1);
    }
}

static void pellak_page_clip_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* clip = reinterpret_cast<PellakPageClip*>(widget);
    if (!clip->child) {
        return;
    }
    if (clip->holes->empty()) {
        gtk_widget_snapshot_child(widget, clip->child, snapshot);
        return;
    }
    for (const auto& part :
         partsOutside(gtk_widget_get_width(widget), gtk_widget_get_height(widget), *clip->holes)) {
        const graphene_rect_t area =
            GRAPHENE_RECT_INIT(float(part.x), float(part.y), float(part.width), float(part.height));
        gtk_snapshot_push_clip(snapshot, &area);
        gtk_widget_snapshot_child(widget, clip->child, snapshot);
        gtk_snapshot_pop(snapshot);
    }
}

static gboolean pellak_page_clip_contains(GtkWidget* widget, double x, double y) {
    auto* clip = reinterpret_cast<PellakPageClip*>(widget);
    return x >= 0 && y >= 0 && x < gtk_widget_get_width(widget) && y < gtk_widget_get_height(widget) &&
           !inHole(*clip, x, y);
}

static void pellak_page_clip_class_init(PellakPageClipClass* type) {
    G_OBJECT_CLASS(type)->dispose = pellak_page_clip_dispose;
    G_OBJECT_CLASS(type)->finalize = pellak_page_clip_finalize;
    GTK_WIDGET_CLASS(type)->measure = pellak_page_clip_measure;
    GTK_WIDGET_CLASS(type)->size_allocate = pellak_page_clip_size_allocate;
    GTK_WIDGET_CLASS(type)->snapshot = pellak_page_clip_snapshot;
    GTK_WIDGET_CLASS(type)->contains = pellak_page_clip_contains;
}

static void pellak_page_clip_init(PellakPageClip* clip) {
    clip->child = nullptr;
    clip->x = clip->y = 0;
    clip->width = clip->height = 1;
    clip->holes = new std::vector<kit::host::WidgetPlace>();
    gtk_widget_set_overflow(GTK_WIDGET(clip), GTK_OVERFLOW_HIDDEN);
}

namespace kit::host {

namespace {

// The engine's code for an address it cannot show (its policy error "cannot show URI").
constexpr long kCannotShowCode = 101;

class WebKitEngine;

struct ModuleState {
    // What the host gave when it opened the module.
    const WebEngineHost* host = nullptr;
    std::vector<WebKitEngine*> engines;
};

// Never destroyed: web views may still go at exit after static objects have.
ModuleState& moduleState() {
    static ModuleState* s = new ModuleState;
    return *s;
}

class WebKitEngine : public WebEngine, private PageEvents {
public:
    WebKitEngine(WebView& view, Client& client) : view_(view), client_(client), page_(*this) {
        // Held by the engine as well as by the overlay: at exit the window (and its overlay) may go
        // before the web view does.
        clip_ = static_cast<PellakPageClip*>(
            g_object_ref_sink(g_object_new(pellak_page_clip_get_type(), nullptr)));
        GtkWidget* clip = GTK_WIDGET(clip_);
        clip_->child = page_.widget();
        gtk_widget_set_parent(page_.widget(), clip);
        // The page's widgets take no pointer where the app draws over them (the class's answer,
        // once for all of them).
        auto* pageClass = GTK_WIDGET_GET_CLASS(page_.widget());
        if (pageClass->contains != pageContainsOutsideHoles) {
            pageContains = pageClass->contains;
            pageClass->contains = pageContainsOutsideHoles;
        }
        gtk_widget_set_halign(clip, GTK_ALIGN_START);
        gtk_widget_set_valign(clip, GTK_ALIGN_START);
        gtk_widget_set_visible(clip, FALSE);
        gtk_overlay_add_overlay(GTK_OVERLAY(moduleState().host->overlay), clip);
        moduleState().engines.push_back(this);
    }

    ~WebKitEngine() override {
        auto& engines = moduleState().engines;
        engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
        page_.stopLoading();
        GtkWidget* clip = GTK_WIDGET(clip_);
        if (gtk_widget_get_parent(clip)) {
            gtk_overlay_remove_overlay(GTK_OVERLAY(moduleState().host->overlay), clip);
        }
        g_object_unref(clip_);
        if (moduleState().host->forget) {
            moduleState().host->forget(view_);
        }
    }

    void loadURL(const std::string& url) override { page_.loadURL(url); }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override {
        page_.loadHTMLString(html, baseURL);
    }
    void stopLoading() override { page_.stopLoading(); }
    void reload() override { page_.reload(); }
    void goBack() override { page_.goBack(); }
    void goBackBy(int steps) override { page_.goBackBy(steps); }
    void goForward() override { page_.goForward(); }
    bool canGoBack() const override { return page_.canGoBack(); }
    bool canGoForward() const override { return page_.canGoForward(); }
    bool isLoading() const override { return page_.isLoading(); }
    std::string currentURL() const override { return page_.currentURL(); }
    std::string committedURL() const override { return page_.committedURL(); }
    std::string title() const override { return page_.title(); }
    double estimatedProgress() const override { return page_.estimatedProgress(); }
    void evaluateJavaScript(const std::string& script, Answer done) override {
        page_.evaluate(script, std::move(done));
    }
    void readDocumentTitle(Answer done) override { page_.readTitle(std::move(done)); }
    std::string documentReadyState() const override { return page_.readyState(); }
    void viewGeometryChanged() override { place(); }

    void place() {
        GtkWidget* clip = GTK_WIDGET(clip_);
        const auto placement = moduleState().host->place(
            view_, [this](const WidgetPlace& part, PagePixels& out) { return read(part, out); });
        if (!placement || !placement->live) {
            gtk_widget_set_visible(clip, FALSE);
            return;
        }
        // The whole page shows live but where the app draws over it, not only the largest part
        // nothing covers: a tap anywhere beside a toast reaches the page.
        const WidgetPlace& page = placement->page;
        page_.setZoom(placement->zoom);
        gtk_widget_set_margin_start(clip, page.x);
        gtk_widget_set_margin_top(clip, page.y);
        gtk_widget_set_size_request(clip, std::max(1, page.width), std::max(1, page.height));
        gtk_widget_set_size_request(page_.widget(), std::max(1, page.width), std::max(1, page.height));
        if (clip_->x != 0 || clip_->y != 0 || clip_->width != page.width || clip_->height != page.height) {
            clip_->x = 0;
            clip_->y = 0;
            clip_->width = std::max(1, page.width);
            clip_->height = std::max(1, page.height);
            gtk_widget_queue_allocate(clip);
        }
        if (!sameHoles(*clip_->holes, placement->covers)) {
            *clip_->holes = placement->covers;
            gtk_widget_queue_draw(clip);
        }
        gtk_widget_set_visible(clip, TRUE);
    }

private:
    static bool sameHoles(const std::vector<WidgetPlace>& a, const std::vector<WidgetPlace>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const WidgetPlace& p, const WidgetPlace& q) {
                              return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
                          });
    }

    // The part of the page as it is drawn now, rendered by the window's renderer.
    bool read(const WidgetPlace& part, PagePixels& out) {
        GtkWidget* widget = page_.widget();
        GtkNative* native = gtk_widget_get_native(widget);
        GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
        if (!renderer || !gtk_widget_get_mapped(widget) || part.width <= 0 || part.height <= 0) {
            return false;
        }
        GdkPaintable* paintable = gtk_widget_paintable_new(widget);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), clip_->width, clip_->height);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        bool read = false;
        if (node) {
            graphene_rect_t bounds =
                GRAPHENE_RECT_INIT(float(part.x), float(part.y), float(part.width), float(part.height));
            if (GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds)) {
                if (gdk_texture_get_width(texture) == part.width &&
                    gdk_texture_get_height(texture) == part.height) {
                    out.width = part.width;
                    out.height = part.height;
                    out.argb.resize(static_cast<std::size_t>(part.width) *
                                    static_cast<std::size_t>(part.height));
                    gdk_texture_download(texture, reinterpret_cast<guchar*>(out.argb.data()),
                                         static_cast<gsize>(part.width) * 4);
                    read = true;
                }
                g_object_unref(texture);
            }
            gsk_render_node_unref(node);
        }
        g_object_unref(paintable);
        return read;
    }

    // The delegate answers at once, inside the engine's question. Whatever the client changed as
    // it heard is drawn next.
    void shouldStart(const WebRequest& request, WebViewNavigationType type, std::uint64_t decision) override {
        changed();
        page_.decide(decision, client_.engineShouldStartLoad(request, type));
    }
    // An address the engine cannot show: the delegate hears of it; letting it go loads nothing,
    // and the load fails as any address that cannot be loaded does.
    void commandSent(const WebRequest& request, WebViewNavigationType type) override {
        changed();
        if (client_.engineShouldStartLoad(request, type)) {
            moduleState().host->failLoad(client_, kCannotShowCode, "The URL can't be shown");
        }
    }
    void didStart() override {
        changed();
        client_.engineDidStartLoad();
    }
    void didFinish() override {
        changed();
        client_.engineDidFinishLoad();
    }
    void didFail(long code, const std::string& message) override {
        changed();
        moduleState().host->failLoad(client_, code, message);
    }
    void pageEnded(const std::string& why) override {
        changed();
        moduleState().host->pageEnded(client_, why);
    }
    void titleChanged() override {
        changed();
        client_.engineDidChangeTitle();
    }
    void progressChanged(double progress) override {
        changed();
        client_.engineDidChangeProgress(progress);
    }
    // (Asked before the client hears: it may drop this engine.)
    static void changed() {
        if (moduleState().host->changed) {
            moduleState().host->changed();
        }
    }

    WebView& view_;
    Client& client_;
    PageEngine page_;
    PellakPageClip* clip_ = nullptr;
};

std::unique_ptr<WebEngine> makeEngine(WebView& view, WebEngine::Client& client) {
    return std::make_unique<WebKitEngine>(view, client);
}

void clearAll() {
    PageEngine::clearWebsiteDataAndWait();
}

void placeAll() {
    for (WebKitEngine* engine : moduleState().engines) {
        engine->place();
    }
}

} // namespace

} // namespace kit::host

extern "C" __attribute__((visibility("default"))) const kit::host::WebEngineModule*
pellak_web_engine_open(const kit::host::WebEngineHost* host, int version) {
    using namespace kit::host;
    if (version != kWebEngineModuleVersion || !host || !host->overlay || !host->place) {
        return nullptr;
    }
    static const WebEngineModule module{makeEngine, clearAll, placeAll};
    moduleState().host = host;
    // The page scripts' module is kept beside this one.
    Dl_info self{};
    const bool found = dladdr(reinterpret_cast<void*>(&pellak_web_engine_open), &self) != 0 && self.dli_fname;
    configurePages(
        host->pageFolder, host->rulesFolder,
        found ? (std::filesystem::absolute(self.dli_fname).parent_path() / kPageScriptsFolder).string()
              : std::string());
    holdWhileWaiting(host->holdApp);
    return &module;
}
