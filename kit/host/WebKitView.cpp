// The host's side of the browser engine, reached the first time a web view is made, never at
// start: on X11 its own process (kit/host/WebProcess.h) shows the pages inside the window; on
// another display, or when that process is missing or cannot start, the module
// (kit/host/WebEngineModule.h) is opened into the app.

#include "kit/host/WebKitView.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Sandbox.h"
#include "kit/host/Host.h"
#include "kit/host/PageCover.h"
#include "kit/host/RunLoopSource.h"
#include "kit/host/WebEngineModule.h"
#include "kit/host/WebProcess.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <unistd.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
#if PELLAK_XI
#include <X11/extensions/XInput2.h>
#endif
#if PELLAK_XPICTURES
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#endif
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kit::host {

namespace {

struct LoaderState {
    ScreenMapping mapping;
    WebEngineHost host;
    bool installed = false;
    // Whether the module was looked for yet, and what it gave.
    bool tried = false;
    const WebEngineModule* module = nullptr;
    // The module's pages as the window shows them, by view, and where each was placed last.
    struct ModulePage {
        std::unique_ptr<PageShow> show;
        std::optional<PagePlacement> last;
        // How the page's parts are read (its engine's), to read again after the window paints.
        PageCapture capture;
    };
    bool readsAfterPaint = false;
    std::map<const WebView*, ModulePage> modulePages;
    // The engine's process, once started; whether it could not be; where its pages lie.
    std::shared_ptr<WebProcess> process;
    bool processRefused = false;
    std::shared_ptr<PageWindows> pageWindows;
};

// Never destroyed: web views may still go at exit after static objects have.
LoaderState& loader() {
    static LoaderState* s = new LoaderState;
    return *s;
}

// The window painted, the module's pages with it (a page draws as a widget of the window): where a
// page shows in part, the app's picture of the rest is read again, so that it shows there as the
// page draws, also where it was covered from the first time it drew (not white). A page covered
// whole was read as it went under.
void readModulePagesAfterPaint(GdkFrameClock*, gpointer) {
    for (auto& [view, page] : loader().modulePages) {
        if (!page.show || !page.last || !page.last->live || page.last->whole() || !page.capture) {
            continue;
        }
        for (const WidgetPlace& part : subtractPlaces(
                 WidgetPlace{0, 0, page.last->page.width, page.last->page.height}, {*page.last->live})) {
            PagePixels pixels;
            if (page.capture(part, pixels)) {
                page.show->keep(part, pixels);
            }
        }
    }
}

// The module's page of the view as the window shows it (its pixels are the overlay's): the
// module shows all of it but the covers, live and taking the pointer; what leaves the largest part
// nothing covers is read first.
std::optional<PagePlacement> placeModulePage(WebView& view, const PageCapture& capture) {
    LoaderState& s = loader();
    auto& page = s.modulePages[&view];
    if (!page.show) {
        page.show = std::make_unique<PageShow>(view, s.mapping.toWindow, s.mapping.pixelsPerPoint);
    }
    auto placement = page.show->update();
    if (placement && page.last && page.last->live && capture &&
        page.last->page.width == placement->page.width && page.last->page.height == placement->page.height) {
        std::vector<WidgetPlace> still;
        if (placement->live) {
            still.push_back(*placement->live);
        }
        for (const WidgetPlace& part : subtractPlaces(*page.last->live, still)) {
            PagePixels pixels;
            if (capture(part, pixels)) {
                page.show->keep(part, pixels);
            }
        }
    }
    page.last = placement;
    page.capture = capture;
    if (!s.readsAfterPaint) {
        GtkNative* native = s.host.overlay ? gtk_widget_get_native(s.host.overlay) : nullptr;
        GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
        if (GdkFrameClock* clock = surface ? gdk_surface_get_frame_clock(surface) : nullptr) {
            g_signal_connect(clock, "after-paint", G_CALLBACK(readModulePagesAfterPaint), nullptr);
            s.readsAfterPaint = true;
        }
    }
    return placement;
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

// The surface scale and the overlay's offset in the top-level window: top-level pixels of overlay
// pixels are (overlay + offset) x scale.
struct TopLevelPixels {
    double offsetX = 0;
    double offsetY = 0;
    int scale = 1;
};

TopLevelPixels topLevelPixels() {
    TopLevelPixels pixels;
    GtkWidget* overlay = loader().host.overlay;
    GtkNative* native = overlay ? gtk_widget_get_native(overlay) : nullptr;
    if (!native || !gtk_native_get_surface(native)) {
        return pixels;
    }
    double x = 0;
    double y = 0;
    gtk_widget_translate_coordinates(overlay, GTK_WIDGET(native), 0, 0, &x, &y);
    double surfaceX = 0;
    double surfaceY = 0;
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    pixels.offsetX = x + surfaceX;
    pixels.offsetY = y + surfaceY;
    pixels.scale = std::max(1, gdk_surface_get_scale_factor(gtk_native_get_surface(native)));
    return pixels;
}

// Escape is the app's even while the pointer rests on a page: X would hand the key to the window
// under the pointer (the engine's), so the top-level window takes it first, with a passive grab.
void grabEscape(Display* display, ::Window topLevel) {
#if PELLAK_XI
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
        return;
    }
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    if (!escape) {
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
    XIGrabKeycode(display, XIAllMasterDevices, escape, topLevel, XIGrabModeAsync, XIGrabModeAsync, True,
                  &mask, 1, &modifiers);
#else
    (void)display;
    (void)topLevel;
#endif
}

// The pages of the engine's process lie in X windows of the app's own, one per web view, at the
// page's place and of its size, into which the process puts the page's window. The app shapes its
// window to the page minus what the app draws over it (so the page shows and takes input
// everywhere else), and unmaps it when nothing is left: at once, without waiting for the process,
// after reading what is about to be covered, and before the frame that draws the covers. More of a
// page shows only once the frame that draws its picture there is on screen: once the page's own
// window is inside, these windows paint no background, so that picture keeps showing until the
// page's window draws; before it is (its process is starting), they show a blank page's white, as
// the page's window does where its engine has yet to draw. Never the server's black.
// The picture under the covers is the page's own, also where the page was covered from the first
// time it drew (buttons the app lays over a page's header as it loads): the server keeps the
// engine's window whole off screen (composite) and draws it into the window from there, so what it
// draws under the covers can be read, and it is read as it is drawn (damage).
class X11PageWindows : public PageWindows {
public:
    X11PageWindows(Display* display, ::Window topLevel) : display_(display), topLevel_(topLevel) {
        grabEscape(display_, topLevel_);
        // Where a page's window goes away or moves (a navigation, a screen sliding over), the
        // server would paint the app's window's background, black, until the app draws there
        // again: with none, what showed there (the page's last picture) stays until then.
        XSetWindowBackgroundPixmap(display_, topLevel_, None);
#if PELLAK_XPICTURES
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        keepsPictures_ = XCompositeQueryExtension(display_, &event, &error) &&
                         XCompositeQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 2) &&
                         XFixesQueryExtension(display_, &event, &error) &&
                         XDamageQueryExtension(display_, &damageEvent_, &error);
#endif
        XFlush(display_);
    }

    unsigned long open(WebView& view) override {
        close(view);
        if (released_) {
            return 0;
        }
        Slot slot;
        // Until the engine's window is inside it (the first page waits for the process to start)
        // it shows a blank page's white, as the engine's window does where its page has yet to
        // draw: never what the display showed there before (the screen the page opened from).
        // (arrange() takes the background away once the engine's window has shown.)
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
        attributes.border_pixel = 0;
        slot.window = XCreateWindow(display_, topLevel_, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWBackPixel | CWBorderPixel, &attributes);
#if PELLAK_XPICTURES
        if (keepsPictures_) {
            XCompositeRedirectSubwindows(display_, slot.window, CompositeRedirectAutomatic);
        }
#endif
        // A round trip: the server has made the window before the engine's process, another
        // client whose requests it may take first, hears its id.
        XSync(display_, False);
        const auto scale = [] {
            const auto pixels = topLevelPixels();
            return loader().mapping.pixelsPerPoint ? loader().mapping.pixelsPerPoint() * pixels.scale : 1.0;
        };
        const auto toPixels = [](Point point) {
            const auto pixels = topLevelPixels();
            const Point at = loader().mapping.toWindow ? loader().mapping.toWindow(point) : point;
            return Point{(at.x + pixels.offsetX) * pixels.scale, (at.y + pixels.offsetY) * pixels.scale};
        };
        slot.show = std::make_unique<PageShow>(view, toPixels, scale);
        const unsigned long window = slot.window;
        slots_.emplace(&view, std::move(slot));
        return window;
    }

    std::optional<PageSpot> place(WebView& view) override {
        const auto it = slots_.find(&view);
        if (it == slots_.end()) {
            return std::nullopt;
        }
        Slot& slot = it->second;
        if (released_) {
            return std::nullopt;
        }
        const auto placement = slot.show->update();
        arrange(slot, placement);
        if (!placement) {
            return std::nullopt;
        }
        return PageSpot{WidgetPlace{0, 0, placement->page.width, placement->page.height}, placement->zoom};
    }

    void close(WebView& view) override {
        const auto it = slots_.find(&view);
        if (it == slots_.end()) {
            return;
        }
        if (!released_) {
            forgetEngine(it->second);
            release(it->second);
            XDestroyWindow(display_, it->second.window);
            XFlush(display_);
        }
        slots_.erase(it);
    }

    void drawn(WebView& view) override {
        const auto it = slots_.find(&view);
        if (it != slots_.end() && !released_) {
            readDrawnUnderCovers(it->second);
        }
    }

    // An X event: when it tells that a page's engine drew, what it drew under the covers is read.
    void heard(const XEvent& event) {
#if PELLAK_XPICTURES
        if (!keepsPictures_ || released_ || event.type != damageEvent_ + XDamageNotify) {
            return;
        }
        const auto& notice = reinterpret_cast<const XDamageNotifyEvent&>(event);
        for (auto& [view, slot] : slots_) {
            if (slot.damage && slot.damage == notice.damage) {
                readDrawnUnderCovers(slot);
                return;
            }
        }
#else
        (void)event;
#endif
    }

    // Before the top-level window goes, the pages' windows are put back under the root, so that
    // the engine's process does not see its windows destroyed under it (it ends once the app's
    // end of its socket closes).
    void releaseAll() {
        for (auto& [view, slot] : slots_) {
            release(slot);
        }
        XSync(display_, False);
        // The app's windows go with the top-level one: nothing is asked of them any longer.
        released_ = true;
    }

    // The frame drawn under the pages is on screen: what was to show now shows.
    void framePainted() {
        if (released_) {
            return;
        }
        bool changed = false;
        for (auto& [view, slot] : slots_) {
            if (slot.due) {
                apply(slot, *slot.due);
                slot.due.reset();
                changed = true;
            }
        }
        if (changed) {
            XFlush(display_);
        }
    }

    bool settled() const {
        return std::none_of(slots_.begin(), slots_.end(), [](const auto& entry) { return entry.second.due; });
    }

private:
    // The window's place and what is cut out of it.
    struct Shape {
        WidgetPlace page;
        std::vector<WidgetPlace> covers;
    };
    struct Slot {
        ::Window window = 0;
        std::unique_ptr<PageShow> show;
        // What the window shows now (nothing: unmapped), and what it is to show once the frame
        // now drawn is on screen.
        std::optional<Shape> now;
        std::optional<Shape> due;
        // The engine's window has shown inside it.
        bool engineInside = false;
        // The engine's window inside while its picture is kept whole, where it lies in the window,
        // and what notes what it draws (0: none).
        ::Window engine = 0;
        int engineX = 0;
        int engineY = 0;
        unsigned long damage = 0;
    };

    // The shown window inside the window (the engine's page, put there by its process), and where
    // it lies; 0 when there is none.
    ::Window shownWindow(::Window window, int* x = nullptr, int* y = nullptr) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        ::Window shown = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !shown; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state != IsUnmapped) {
                    shown = children[i];
                    if (x && y) {
                        *x = attributes.x;
                        *y = attributes.y;
                    }
                }
            }
            if (children) {
                XFree(children);
            }
        }
        gdk_x11_display_error_trap_pop_ignored(gdk);
        return shown;
    }
    bool showsWindow(::Window window) {
        return shownWindow(window) != 0;
    }

    // Finds the engine's window once it is inside the slot (a page has one for its slot's life: the
    // process that takes over after one ended gets a slot of its own): what it draws is noted from
    // then on. True when it was found now.
    bool watchEngine(Slot& slot) {
#if PELLAK_XPICTURES
        if (!keepsPictures_ || !slot.now || slot.engine) {
            return false;
        }
        int x = 0;
        int y = 0;
        const ::Window engine = shownWindow(slot.window, &x, &y);
        if (!engine) {
            return false;
        }
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        const Damage damage = XDamageCreate(display_, engine, XDamageReportNonEmpty);
        XSync(display_, False);
        if (gdk_x11_display_error_trap_pop(gdk) != 0) {
            return false;
        }
        slot.engine = engine;
        slot.engineX = x;
        slot.engineY = y;
        slot.damage = damage;
        return true;
#else
        (void)slot;
        return false;
#endif
    }

    void forgetEngine(Slot& slot) {
#if PELLAK_XPICTURES
        if (slot.damage) {
            // The engine's window may be gone already (its process ended).
            GdkDisplay* gdk = gdk_display_get_default();
            gdk_x11_display_error_trap_push(gdk);
            XDamageDestroy(display_, slot.damage);
            gdk_x11_display_error_trap_pop_ignored(gdk);
        }
#endif
        slot.engine = 0;
        slot.damage = 0;
    }

    // What the engine drew under the window's covers since it was last read (all of the page: an
    // engine's window just found), read from its picture kept whole. Without covers nothing is
    // read, and nothing more is told until there are.
    void readDrawnUnderCovers(Slot& slot, bool all = false) {
#if PELLAK_XPICTURES
        if (!slot.damage || !slot.now || slot.now->covers.empty()) {
            return;
        }
        std::vector<WidgetPlace> drawn;
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        const XserverRegion region = XFixesCreateRegion(display_, nullptr, 0);
        XDamageSubtract(display_, slot.damage, None, region);
        int count = 0;
        XRectangle* rectangles = XFixesFetchRegion(display_, region, &count);
        for (int i = 0; i < count; ++i) {
            drawn.push_back(WidgetPlace{rectangles[i].x + slot.engineX, rectangles[i].y + slot.engineY,
                                        rectangles[i].width, rectangles[i].height});
        }
        if (rectangles) {
            XFree(rectangles);
        }
        XFixesDestroyRegion(display_, region);
        gdk_x11_display_error_trap_pop_ignored(gdk);
        if (all) {
            drawn = {WidgetPlace { 0, 0, slot.now->page.width, slot.now->page.height }};
        }
        for (const WidgetPlace& cover : slot.now->covers) {
            for (const WidgetPlace& part : drawn) {
                const int x0 = std::max(cover.x, part.x);
                const int y0 = std::max(cover.y, part.y);
                const int x1 = std::min(cover.x + cover.width, part.x + part.width);
                const int y1 = std::min(cover.y + cover.height, part.y + part.height);
                const WidgetPlace under{x0, y0, x1 - x0, y1 - y0};
                PagePixels pixels;
                if (x1 > x0 && y1 > y0 && read(slot, under, pixels)) {
                    slot.show->keep(under, pixels);
                }
            }
        }
#else
        (void)slot;
        (void)all;
#endif
    }

    static bool samePlace(const WidgetPlace& a, const WidgetPlace& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    static bool sameCovers(const std::vector<WidgetPlace>& a, const std::vector<WidgetPlace>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), samePlace);
    }
    // Every part of `some` lies under `all`.
    static bool coveredBy(const std::vector<WidgetPlace>& some, const std::vector<WidgetPlace>& all) {
        return std::all_of(some.begin(), some.end(),
                           [&](const WidgetPlace& part) { return subtractPlaces(part, all).empty(); });
    }

    void arrange(Slot& slot, const std::optional<PagePlacement>& placement) {
        slot.due.reset();
        // Once the engine's window has shown inside it, the window paints no background again:
        // shown anew (an overlay that hid the whole page closed), it keeps the page's picture the
        // app drew there until the engine's window has drawn, rather than a blank page's white.
        if (!slot.engineInside && slot.now && showsWindow(slot.window)) {
            XSetWindowBackgroundPixmap(display_, slot.window, None);
            slot.engineInside = true;
        }
        const bool newEngine = watchEngine(slot);
        const auto coversBefore = slot.now ? slot.now->covers : std::vector<WidgetPlace>();
        reshape(slot, placement);
        // All of a new engine's page under the covers; and with covers changed, what was drawn
        // under them since (this also has the engine tell again what it draws).
        if (slot.now && (newEngine || !sameCovers(coversBefore, slot.now->covers))) {
            readDrawnUnderCovers(slot, newEngine);
        }
    }

    void reshape(Slot& slot, const std::optional<PagePlacement>& placement) {
        const bool shown = placement && placement->live;
        // What was live and is about to be covered or hidden is read while it still shows.
        if (slot.now && placement && samePlace(slot.now->page, placement->page)) {
            const auto& leaving =
                shown ? placement->covers
                      : std::vector<WidgetPlace>{{0, 0, placement->page.width, placement->page.height}};
            for (const WidgetPlace& cover : leaving) {
                for (const WidgetPlace& part : subtractPlaces(cover, slot.now->covers)) {
                    PagePixels pixels;
                    if (read(slot, part, pixels)) {
                        slot.show->keep(part, pixels);
                    }
                }
            }
        }
        if (!shown) {
            if (slot.now) {
                XUnmapWindow(display_, slot.window);
                slot.now.reset();
                XFlush(display_);
            }
            return;
        }
        Shape wanted{placement->page, placement->covers};
        if (slot.now && samePlace(slot.now->page, wanted.page) &&
            sameCovers(slot.now->covers, wanted.covers)) {
            return;
        }
        if (slot.now && samePlace(slot.now->page, wanted.page)) {
            // Covered at once wherever either the old or the new covers lie; uncovered later.
            if (!coveredBy(slot.now->covers, wanted.covers)) {
                Shape meanwhile = wanted;
                meanwhile.covers.insert(meanwhile.covers.end(), slot.now->covers.begin(),
                                        slot.now->covers.end());
                apply(slot, meanwhile);
                slot.due = wanted;
            } else {
                apply(slot, wanted);
            }
            XFlush(display_);
            return;
        }
        if (slot.now) {
            // Moved or resized: the page draws itself anew anyway.
            apply(slot, wanted);
            XFlush(display_);
            return;
        }
        slot.due = wanted;
    }

    void apply(Slot& slot, const Shape& to) {
        const WidgetPlace& page = to.page;
        const bool moves = slot.now && !samePlace(slot.now->page, page);
        if (moves && (!slot.now->covers.empty() || !to.covers.empty())) {
            // Moved, the window would lie for a moment over what the app draws above the page at the
            // new place (a toast staying on screen while the page goes), and the server would paint
            // the page there, which the app's window, painting no background, shows until the app
            // draws again. So it moves with what covers it at either place cut out, then takes its
            // own shape.
            std::vector<WidgetPlace> both = slot.now->covers;
            both.insert(both.end(), to.covers.begin(), to.covers.end());
            cut(slot,
                {0, 0, std::max(page.width, slot.now->page.width),
                 std::max(page.height, slot.now->page.height)},
                both);
        }
        if (!slot.now || moves) {
            XMoveResizeWindow(display_, slot.window, page.x, page.y, static_cast<unsigned>(page.width),
                              static_cast<unsigned>(page.height));
        }
        if (!slot.now || moves || !sameCovers(slot.now->covers, to.covers)) {
            cut(slot, {0, 0, page.width, page.height}, to.covers);
        }
        const bool mapped = slot.now.has_value();
        slot.now = to;
        if (!mapped) {
            XMapRaised(display_, slot.window);
        }
    }

    // Shapes the window to the area less the covers (all of it without covers).
    void cut(Slot& slot, const WidgetPlace& area, const std::vector<WidgetPlace>& covers) {
        if (covers.empty()) {
            XShapeCombineMask(display_, slot.window, ShapeBounding, 0, 0, None, ShapeSet);
            return;
        }
        std::vector<XRectangle> rectangles;
        for (const WidgetPlace& part : subtractPlaces(area, covers)) {
            rectangles.push_back(XRectangle{static_cast<short>(part.x), static_cast<short>(part.y),
                                            static_cast<unsigned short>(part.width),
                                            static_cast<unsigned short>(part.height)});
        }
        XShapeCombineRectangles(display_, slot.window, ShapeBounding, 0, 0, rectangles.data(),
                                static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
    }

    // The part of the page (in its window's pixels) as the engine drew it (read from its picture
    // kept whole), or else as the screen shows it now.
    bool read(Slot& slot, const WidgetPlace& part, PagePixels& out) {
        if (!slot.now || part.width <= 0 || part.height <= 0) {
            return false;
        }
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        XImage* image =
            slot.engine ? XGetImage(display_, slot.engine, part.x - slot.engineX, part.y - slot.engineY,
                                    static_cast<unsigned>(part.width), static_cast<unsigned>(part.height),
                                    AllPlanes, ZPixmap)
                        : XGetImage(display_, slot.window, part.x, part.y, static_cast<unsigned>(part.width),
                                    static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
        const int failed = gdk_x11_display_error_trap_pop(gdk);
        if (!image) {
            return false;
        }
        const bool plain = failed == 0 && image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                           image->green_mask == 0xff00 && image->blue_mask == 0xff &&
                           image->byte_order == (G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst);
        if (plain) {
            out.width = part.width;
            out.height = part.height;
            out.argb.resize(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height));
            for (int y = 0; y < part.height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
                for (int x = 0; x < part.width; ++x) {
                    // A page is opaque.
                    out.argb[static_cast<std::size_t>(y) * part.width + x] = row[x] | 0xff000000u;
                }
            }
        }
        XDestroyImage(image);
        return plain;
    }

    // The page's window (the process's: it may go at any moment) put back under the root.
    void release(Slot& slot) {
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, slot.window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XUnmapWindow(display_, children[i]);
                XReparentWindow(display_, children[i], root, 0, 0);
            }
            if (children) {
                XFree(children);
            }
        }
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }

    Display* display_;
    ::Window topLevel_;
    std::map<const WebView*, Slot> slots_;
    bool released_ = false;
    // Whether the server keeps the engines' windows whole (composite) and tells what they draw
    // (damage), and the first event number of the damage extension.
    bool keepsPictures_ = false;
    int damageEvent_ = 0;
};

void releasePageWindows(GtkWidget*, gpointer) {
    if (auto windows = std::dynamic_pointer_cast<X11PageWindows>(loader().pageWindows)) {
        windows->releaseAll();
    }
}

void pagesFramePainted(GdkFrameClock*, gpointer) {
    if (auto windows = std::dynamic_pointer_cast<X11PageWindows>(loader().pageWindows)) {
        windows->framePainted();
    }
}

gboolean pagesHeard(GdkX11Display*, gpointer event, gpointer) {
    if (auto windows = std::dynamic_pointer_cast<X11PageWindows>(loader().pageWindows); windows && event) {
        windows->heard(*static_cast<const XEvent*>(event));
    }
    return FALSE;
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
    if (!windowOnlySettings().empty()) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            environment.emplace_back(*entry);
        }
        start.environment = childEnvironment(environment, windowOnlySettings());
    }
    // The module takes the pages then: said once, so a page that behaves otherwise (loaded into
    // the app, a slow machine's start included) is told apart.
    const auto refuse = [program = start.program](const std::string& problem) {
        std::fprintf(stderr,
                     "web view: the browser engine's process %s did not run (%s); pages load in the app\n",
                     program.c_str(), problem.c_str());
        loader().processRefused = true;
    };
    // The process is not waited for: the page's screen draws its bar and takes the way back while
    // the engine starts (seconds on a cold machine). A page made meanwhile waits in it; one made in
    // a process that then does not start fails as when its process ends, and the next goes to the
    // module.
    start.refused = refuse;
    std::string problem;
    s.process = WebProcess::start(start, problem);
    if (!s.process) {
        refuse(problem);
        return nullptr;
    }
    if (!s.pageWindows) {
        GdkDisplay* display = gtk_widget_get_display(s.host.overlay);
        s.pageWindows = std::make_shared<X11PageWindows>(gdk_x11_display_get_xdisplay(display), *parent);
        GtkNative* native = gtk_widget_get_native(s.host.overlay);
        g_signal_connect(native, "unrealize", G_CALLBACK(releasePageWindows), nullptr);
        g_signal_connect(display, "xevent", G_CALLBACK(pagesHeard), nullptr);
        if (GdkFrameClock* clock = gdk_surface_get_frame_clock(gtk_native_get_surface(native))) {
            g_signal_connect(clock, "after-paint", G_CALLBACK(pagesFramePainted), nullptr);
        }
    }
    s.process->setPageWindows(s.pageWindows);
    s.process->setSuccessor(webProcess);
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
    s.host.place = placeModulePage;
    s.host.forget = [](WebView& view) { loader().modulePages.erase(&view); };
    s.host.changed = [] { dispatch::main([] {}); };
    s.host.holdApp = [](bool held) {
        if (held) {
            holdAppSources();
        } else {
            releaseAppSources();
        }
    };
    s.host.pageFolder = [] { return WebFileAccess::folder(); };
    s.host.rulesFolder = [] { return (Sandbox::caches() / "WebContentRules").string(); };
    s.host.failLoad = [](WebEngine::Client& client, long code, const std::string& message) {
        client.engineDidFailLoad(Error::withDescription("WebKitErrorDomain", code, message));
    };
    s.host.pageEnded = [](WebEngine::Client& client, const std::string& why) {
        std::fprintf(stderr, "web view: a page's engine ended (%s)\n", why.c_str());
        client.engineDidFailLoad(
            Error::withDescription(WebEngine::kEndedErrorDomain, WebEngine::kEndedCode, why));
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

bool webPagesSettled() {
#ifdef GDK_WINDOWING_X11
    if (auto windows = std::dynamic_pointer_cast<X11PageWindows>(loader().pageWindows);
        windows && !windows->settled()) {
        return false;
    }
#endif
    return true;
}

bool webPagesLoading() {
    LoaderState& s = loader();
    for (const auto& [view, page] : s.modulePages) {
        if (view->isLoading()) {
            return true;
        }
    }
    return s.process && s.process->anyLoading();
}

bool webPagesDrawn() {
    LoaderState& s = loader();
    return !s.process || !s.process->anyUndrawn();
}

bool typeIntoPage(double rootX, double rootY, const std::string& text, double seconds,
                  std::function<void(const std::string&)> done) {
    LoaderState& s = loader();
    if (!s.process || !s.process->isRunning()) {
        return false;
    }
    s.process->commitText(rootX, rootY, text, seconds, std::move(done));
    return true;
}

bool lookAtPage(double rootX, double rootY, web::Sight sight, const std::string& text, double seconds,
                std::function<void(const std::string&)> done) {
    LoaderState& s = loader();
    if (!s.process || !s.process->isRunning()) {
        return false;
    }
    s.process->lookAtPage(rootX, rootY, sight, text, seconds, std::move(done));
    return true;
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
