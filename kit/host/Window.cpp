// The GTK side of the desktop host: the window, its drawing area, the event controllers, the
// input method and the run loop's GLib source; a script's steps are taken by the runner
// (kit/host/ScriptRunner.h) through the window.

#include "kit/ui/Window.h"
#include "kit/foundation/AddressSanitizer.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Memory.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/FontPages.h"
#include "kit/graphics/Pixels.h"
#include "kit/graphics/QR.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/host/DisplayInput.h"
#include "kit/host/FileChooser.h"
#include "kit/host/Frame.h"
#include "kit/host/FrameUpload.h"
#include "kit/host/Host.h"
#include "kit/host/Input.h"
#include "kit/host/Launcher.h"
#include "kit/host/NetworkMonitor.h"
#include "kit/host/RunLoopSource.h"
#include "kit/host/Script.h"
#include "kit/host/ScriptRunner.h"
#include "kit/host/SecretServiceStore.h"
#include "kit/host/ShownPicture.h"
#include "kit/host/WebKitView.h"
#include "kit/host/WebProtocol.h"
#include "kit/net/Session.h"
#include "kit/render/Renderer.h"
#include "kit/services/Camera.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"

#include <cairo.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#ifdef GDK_WINDOWING_BROADWAY
#include <gdk/broadway/gdkbroadway.h>
#endif

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kit::host {

namespace {

// The script's idea of "idle" looks this far ahead: a timer about to fire (the keyboard's
// did-show, a wheel gesture's end) still counts as work under way.
constexpr double kIdleHorizon = 0.3;
constexpr guint kScriptPollMilliseconds = 10;
// The launch's user defaults writes wait for the first frame at most this long.
constexpr guint kLaunchWritesBoundMilliseconds = 2000;
// Frames of what moves by itself that change no pixel, in a row, after which it is taken as
// hidden and no longer drawn until the next change.
constexpr int kStillMotionFrames = 2;
// The smallest scale the window is fitted to a browser's tab at (fittingScale's own floor).
constexpr double kSmallestFit = 0.5;

enum ExitCode { ExitNormal = 0, ExitNoDisplay = 1, ExitUsage = 2, ExitScriptFailed = 3 };

// The drawing area covers the whole window with an opaque picture, so the window's own background
// would only be painted over: without it, GTK's software renderer copies the picture straight into
// the window's fresh (still clear) frame instead of through an intermediate picture of its size.
void clearWindowBackground(GtkWidget* window) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made, "window.pellak-host { background: none; }", -1);
        return made;
    }();
    gtk_style_context_add_provider_for_display(gtk_widget_get_display(window), GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_widget_add_css_class(window, "pellak-host");
}

// The digests of the canvas's rows as they stand (flushed or not); empty when it has no pixels.
std::vector<std::uint64_t> digestsOf(Canvas& canvas) {
    return imagesupport::rowDigests(cairo_get_target(static_cast<cairo_t*>(canvas.nativeContext())));
}

// A handler of a frame clock's "after-paint", held with the clock until disconnected.
class AfterPaint {
public:
    AfterPaint() = default;
    AfterPaint(const AfterPaint&) = delete;
    AfterPaint& operator=(const AfterPaint&) = delete;
    ~AfterPaint() { disconnect(); }

    void connect(GdkFrameClock* clock, void (*handler)(GdkFrameClock*, gpointer), gpointer data) {
        disconnect();
        clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
        id_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(handler), data);
    }
    void disconnect() {
        if (clock_) {
            g_signal_handler_disconnect(clock_, id_);
            g_object_unref(std::exchange(clock_, nullptr));
            id_ = 0;
        }
    }
    GdkFrameClock* clock() const { return clock_; }

private:
    GdkFrameClock* clock_ = nullptr;
    gulong id_ = 0;
};

class HostWindow final : public ScriptedWindow {
public:
    HostWindow(const Options& options, const DeviceScreen& device, std::vector<Step> steps)
        : options_(options), device_(device), script_(*this, std::move(steps)) {
        const char* report = g_getenv(kReportFirstFrameVariable);
        reportFirstFrame_ = report && std::string_view(report) == "1";
        const char* loan = g_getenv(kFrameLoanVariable);
        lendsFrames_ = !loan || std::string_view(loan) != "0";
    }

    ~HostWindow() {
        firstPaint_.disconnect();
        loanEnd_.disconnect();
        withdrawFrameLoan();
        releaseLaunchWrites();
        setAppSourcesReleasedHandler(nullptr);
        loopSource_.reset();
        for (guint id : {scriptTimer_, minuteTimer_, sigint_, sigterm_, keepShownIdle_, keptInputIdle_}) {
            if (id) {
                g_source_remove(id);
            }
        }
        // Nothing of the window calls back into a host that is going.
        for (gpointer instance : handlerOwners_) {
            g_signal_handlers_disconnect_by_data(instance, this);
        }
        if (tabMonitor_) {
            g_object_unref(tabMonitor_);
        }
        if (window_) {
            gtk_window_destroy(GTK_WINDOW(window_));
        }
        if (im_) {
            g_object_unref(im_);
        }
        if (mainLoop_) {
            g_main_loop_unref(mainLoop_);
        }
    }

    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void build() {
        mainLoop_ = g_main_loop_new(nullptr, FALSE);
        window_ = gtk_window_new();
        gtk_window_set_title(GTK_WINDOW(window_), title().c_str());
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        clearWindowBackground(window_);
        g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);
        // The album picker asks the window's file chooser.
        installPhotoChooser(window_);
        // Texts the app copies reach the desktop's clipboard too.
        kit::Pasteboard::general().setSystemWriter([](const std::string& text) {
            if (GdkDisplay* display = gdk_display_get_default()) {
                gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
            }
        });

        area_ = gtk_drawing_area_new();
        gtk_widget_set_size_request(area_, static_cast<int>(std::lround(device_.width * scale())),
                                    static_cast<int>(std::lround(device_.height * scale())));
        gtk_widget_set_focusable(area_, TRUE);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), onDraw, this, nullptr);
        // Browser widgets lie over the drawing area, each over its web view's frame.
        GtkWidget* overlay = gtk_overlay_new();
        gtk_overlay_set_child(GTK_OVERLAY(overlay), area_);
        gtk_window_set_child(GTK_WINDOW(window_), overlay);
        installWebEngine(overlay, {[this](Point p) {
                                       return Point{windowX(p), windowY(p)};
                                   },
                                   [this] { return pixelsPerPoint_; }});

        // The primary button (and a touchscreen) is the finger.
        GtkGesture* drag = gtk_gesture_drag_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
        g_signal_connect(drag, "drag-begin", G_CALLBACK(onDragBegin), this);
        g_signal_connect(drag, "drag-update", G_CALLBACK(onDragUpdate), this);
        g_signal_connect(drag, "drag-end", G_CALLBACK(onDragEnd), this);
        g_signal_connect(drag, "cancel", G_CALLBACK(onDragCancel), this);
        gtk_widget_add_controller(area_, GTK_EVENT_CONTROLLER(drag));
        handlerOwners_.push_back(drag);

        GtkEventController* motion = gtk_event_controller_motion_new();
        g_signal_connect(motion, "enter", G_CALLBACK(onPointerMotion), this);
        g_signal_connect(motion, "motion", G_CALLBACK(onPointerMotion), this);
        gtk_widget_add_controller(area_, motion);
        handlerOwners_.push_back(motion);

        GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
        g_signal_connect(scroll, "scroll", G_CALLBACK(onScroll), this);
        gtk_widget_add_controller(area_, scroll);
        handlerOwners_.push_back(scroll);

        // Keys and the input method: printable text arrives as the input method's commits (the
        // simple context commits plain keys; a real one commits what was composed, Chinese
        // included, and draws its own candidates and composition).
        im_ = gtk_im_multicontext_new();
        gtk_im_context_set_use_preedit(im_, FALSE);
        gtk_im_context_set_client_widget(im_, area_);
        g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);
        GtkEventController* keys = gtk_event_controller_key_new();
        gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), im_);
        g_signal_connect(keys, "key-pressed", G_CALLBACK(onKeyPressed), this);
        gtk_widget_add_controller(window_, keys);
        g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActiveChanged), this);
        handlerOwners_.insert(handlerOwners_.end(), {keys, im_, window_});

        loopSource_ = std::make_unique<RunLoopSource>([this] { turnRan(); });
        setAppSourcesReleasedHandler([this] { takeKeptInput(); });

        sigint_ = g_unix_signal_add(SIGINT, onSignal, this);
        sigterm_ = g_unix_signal_add(SIGTERM, onSignal, this);
        if (!script_.empty()) {
            script_.start();
            scriptTimer_ = g_timeout_add(kScriptPollMilliseconds, onScriptTick, this);
        }
    }

    int runUntilClosed() {
        gtk_window_present(GTK_WINDOW(window_));
        gtk_widget_grab_focus(area_);
        // The bound on the wait for the first frame counts from here, where the window starts to
        // draw: a launch that took long before it (a slow machine) does not give up on a frame
        // that is about to come.
        if ((launchWrites_ || afterLaunch_) && !firstFrameDrawn_ && !launchWritesTimer_) {
            launchWritesTimer_ = g_timeout_add(kLaunchWritesBoundMilliseconds, onLaunchWritesDue, this);
        }
        g_main_loop_run(mainLoop_);
        if (!script_.empty() || reportFirstFrame_) {
            // How many frames went out from the canvas itself: a run that expects the loan to work
            // sees it stop working.
            std::printf("host: frames lent: %lu\n", framesLent());
            std::fflush(stdout);
        }
        return exitCode_;
    }

    // The user defaults' changes made by the launch wait in the batch and reach the file together
    // once the first frame is on screen, or after kLaunchWritesBound should no frame come: the
    // launch makes several, each a synchronous write of the file and its copy. `thenStart` runs
    // then too: what the first frame does not need.
    void holdUntilFirstFrame(std::unique_ptr<ValueStore::Batch> writes, std::function<void()> thenStart) {
        launchWrites_ = std::move(writes);
        afterLaunch_ = std::move(thenStart);
    }

    // Served to a browser, the display's monitor is the browser's tab, and it takes the tab's size
    // whenever the tab is opened or resized: the window is sized again to fit it, as it was sized
    // to fit the display at the start (a tab smaller than the window would otherwise cut it off).
    void followBrowserTab() {
#ifdef GDK_WINDOWING_BROADWAY
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !GDK_IS_BROADWAY_DISPLAY(display)) {
            return;
        }
        GListModel* monitors = gdk_display_get_monitors(display);
        auto* monitor = monitors ? static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0)) : nullptr;
        if (!monitor) {
            return;
        }
        g_signal_connect(monitor, "notify::geometry", G_CALLBACK(onTabResized), this);
        handlerOwners_.push_back(monitor);
        tabMonitor_ = monitor;
        fitTab();
#endif
    }

    // A turn of the run loop ran: what it changed shows on the next frame.
    void turnRan() {
        updateInputMethod();
        queueDraw();
    }

private:
    double scale() const {
        return options_.scale.value_or(kDefaultScale);
    }

    static void onTabResized(GObject*, GParamSpec*, gpointer data) {
        static_cast<HostWindow*>(data)->fitTab();
    }

    // The drawing area asks for the size that fits the tab; the window, which the person does not
    // resize, follows its content, and the screen is drawn at the pixels per point that fill it.
    void fitTab() {
        if (!tabMonitor_ || !area_) {
            return;
        }
        GdkRectangle area{};
        gdk_monitor_get_geometry(tabMonitor_, &area);
        if (area.width <= 0 || area.height <= 0) {
            return;
        }
        double fit = fittingScale(device_, area.width, area.height);
        // Once shown, the window's frame is known: here it draws its title bar and a shadow around
        // the screen itself, which take more than the window manager's frame fittingScale allows
        // for. A tenth less, down to the smallest scale, until the whole window lies in the tab.
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
        if (surface && gtk_widget_get_width(area_) > 0) {
            const int frameWidth = gdk_surface_get_width(surface) - gtk_widget_get_width(area_);
            const int frameHeight = gdk_surface_get_height(surface) - gtk_widget_get_height(area_);
            while (fit > kSmallestFit && (std::lround(device_.width * fit) + frameWidth > area.width ||
                                          std::lround(device_.height * fit) + frameHeight > area.height)) {
                fit = std::round(fit * 10 - 1) / 10;
            }
        }
        const int width = static_cast<int>(std::lround(device_.width * fit));
        const int height = static_cast<int>(std::lround(device_.height * fit));
        int requestedWidth = 0, requestedHeight = 0;
        gtk_widget_get_size_request(area_, &requestedWidth, &requestedHeight);
        if (width == requestedWidth && height == requestedHeight) {
            return;
        }
        options_.scale = fit;
        gtk_widget_set_size_request(area_, width, height);
        // A window the person cannot resize grows with its content but keeps a size it once had:
        // let go of that size, so that it also shrinks with a smaller tab.
        gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
        gtk_window_set_default_size(GTK_WINDOW(window_), 1, 1);
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        queueDraw();
    }

    // ---- Drawing -------------------------------------------------------------------------------

    // Something may have changed anywhere (a turn of the app ran, input, the minute): the next
    // frame draws the whole screen into the kept picture, and the window shows it only if it
    // differs from what is shown. Most turns change nothing on screen (a timer that finds no
    // work, a reply that updates no view): those cost one drawing of the screen and no more.
    void queueDraw() {
        drawPending_ = true;
        wholeFrame_ = true;
        clockOnly_ = false;
        tickEachFrame();
    }

    void tickEachFrame() {
        if (!tickCallback_) {
            tickCallback_ = gtk_widget_add_tick_callback(area_, onTick, this, nullptr);
        }
    }

    // Where the phone's screen sits in the drawing area: window pixels per point and the offset.
    void placeScreen(int width, int height) {
        double fit = std::min(width / device_.width, height / device_.height);
        pixelsPerPoint_ = fit > 0 && std::isfinite(fit) ? fit : scale();
        originX_ = std::floor((width - device_.width * pixelsPerPoint_) / 2);
        originY_ = std::floor((height - device_.height * pixelsPerPoint_) / 2);
    }

    Point toPoints(double x, double y) const {
        return {(x - originX_) / pixelsPerPoint_, (y - originY_) / pixelsPerPoint_};
    }

    static void onDraw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->draw(GTK_WIDGET(area), cr, width, height);
    }

    // Draws what changed into the picture kept between frames, at the device's pixels so that text
    // stays sharp at any scale: the whole screen after a change anywhere, else just the parts that
    // move by themselves (a spinner). Answers whether the picture differs from the one shown.
    bool render(int width, int height) {
        drawPending_ = false;
        placeScreen(width, height);
        const double deviceScale = pixelsPerPoint_ * gtk_widget_get_scale_factor(area_);
        if (!canvas_ || canvasScale_ != deviceScale) {
            canvas_ = std::make_unique<Canvas>(Size{device_.width, device_.height}, deviceScale,
                                               /*opaque*/ true);
            canvasScale_ = deviceScale;
            wholeFrame_ = true;
            shown_.clear();
            shownKept_ = false;
        }
        render::Motion motion;
        drawFrameOver(*canvas_, wholeFrame_ ? nullptr : &motion_, motion);
        motion_ = motion;
        moving_ = motion.moving;
        wholeFrame_ = false;
        armMinuteTimer();
        // Web views follow their views' frames, which can move without a pixel of the picture
        // changing.
        placeWebViews();
        cairo_surface_flush(cairo_get_target(static_cast<cairo_t*>(canvas_->nativeContext())));
        const bool clockOnly = clockOnly_;
        clockOnly_ = false;
        if (!shownKept_) {
            // Nothing to compare with yet (the first frame, a new canvas): the picture is shown,
            // and its digests are taken once the frame is out, so that the first frame does not
            // wait for them.
            keepShownLater();
            settleDue_ = true;
            return true;
        }
        auto digests = digestsOf(*canvas_);
        if (digests.empty() || digests == shown_) {
            return false;
        }
        shown_ = std::move(digests);
        settleDue_ = settleDue_ || !clockOnly;
        return true;
    }

    // Until the digests are taken, every render counts as a change: the canvas always holds what
    // is shown or about to be, so digests taken at any later moment are the right ones.
    void keepShownLater() {
        if (!keepShownIdle_) {
            keepShownIdle_ = g_idle_add(onKeepShown, this);
        }
    }

    static gboolean onKeepShown(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->keepShownIdle_ = 0;
        if (self->canvas_) {
            // (Flushed when it was drawn.)
            auto digests = digestsOf(*self->canvas_);
            if (!digests.empty()) {
                self->shown_ = std::move(digests);
                self->shownKept_ = true;
            }
        }
        return G_SOURCE_REMOVE;
    }

    void draw(GtkWidget*, cairo_t* cr, int width, int height) {
        // GTK asks for the window's picture when it changed, and also when it was uncovered,
        // resized or first shown: the kept picture serves unless something is still to draw.
        // While the app's sources are held the app's views are not drawn: the kept picture serves.
        if (!canvas_ ||
            (!appSourcesHeld() && (drawPending_ || width != areaWidth_ || height != areaHeight_))) {
            areaWidth_ = width;
            areaHeight_ = height;
            render(width, height);
        }
        presentPending_ = false;
        // Black around the screen's picture. The picture is opaque: the pixels it covers whole
        // (a pixel in from its edges, where a scaled picture's filter still reaches all of it)
        // are left to it, so that a frame is not first filled black in full.
        cairo_set_source_rgb(cr, 0, 0, 0);
        const double left = std::ceil(originX_) + 1, top = std::ceil(originY_) + 1;
        const double right = std::floor(originX_ + device_.width * pixelsPerPoint_) - 1;
        const double bottom = std::floor(originY_ + device_.height * pixelsPerPoint_) - 1;
        if (right > left && bottom > top) {
            cairo_rectangle(cr, 0, 0, width, top);
            cairo_rectangle(cr, 0, bottom, width, height - bottom);
            cairo_rectangle(cr, 0, top, left, bottom - top);
            cairo_rectangle(cr, right, top, width - right, bottom - top);
            cairo_fill(cr);
        } else {
            cairo_paint(cr);
        }
        cairo_surface_t* kept = cairo_get_target(static_cast<cairo_t*>(canvas_->nativeContext()));
        cairo_surface_t* picture = shownPicture(kept, cairo_get_target(cr));
        cairo_save(cr);
        cairo_translate(cr, originX_, originY_);
        cairo_scale(cr, pixelsPerPoint_, pixelsPerPoint_);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        if (lendsFrames_ && !snapshotOutsideFrame_ && coversArea(kept, width, height) &&
            framesSentFromOnePicture() && !gtk_widget_get_prev_sibling(area_) &&
            !gtk_widget_get_next_sibling(area_)) {
            // This frame is the kept picture alone, pixel for pixel: GTK's picture of it, when it
            // repaints the whole window, is made over the canvas instead of beside it. (Uncovered
            // or repainted in part, the window gets this drawing of the canvas as before.)
            lendToNextFrame(kept, cairo_get_target(cr));
            withdrawLoanAfterPaint();
        }
        if (!firstFrameDrawn_) {
            firstFrameDrawn_ = true;
            whenFirstPainted();
        }
        if (!drawPending_) {
            // What the app drew last is in this frame: a toast it shows starts its time once the
            // frame is out.
            tellToastsAfterPaint();
        }
        if (moving_) {
            tickEachFrame();
        }
    }

    // Whether the kept picture covers the drawing area of width x height (GTK's units) pixel for
    // pixel: nothing around it, nothing scaled.
    bool coversArea(cairo_surface_t* kept, int width, int height) const {
        const int scale = gtk_widget_get_scale_factor(area_);
        return originX_ == 0 && originY_ == 0 && cairo_surface_get_type(kept) == CAIRO_SURFACE_TYPE_IMAGE &&
               cairo_image_surface_get_width(kept) == width * scale &&
               cairo_image_surface_get_height(kept) == height * scale;
    }

    // Whether GTK sends each frame from a picture of its own made by Cairo for the damaged area
    // (its software renderer on X11), which a lent canvas can be.
    bool framesSentFromOnePicture() const {
#ifdef GDK_WINDOWING_X11
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(area_));
        return GDK_IS_X11_DISPLAY(gtk_widget_get_display(area_)) && renderer &&
               GSK_IS_CAIRO_RENDERER(renderer);
#else
        return false;
#endif
    }

    // The loan ends once the frame is out, taken or not (the frame repainted more than the
    // drawing area), before anything else can ask for a picture of the canvas's size.
    void withdrawLoanAfterPaint() {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(area_);
        if (!clock) {
            withdrawFrameLoan();
            return;
        }
        if (loanEnd_.clock() != clock) {
            loanEnd_.connect(clock, onLoanAfterPaint, nullptr);
        }
    }

    static void onLoanAfterPaint(GdkFrameClock*, gpointer) {
        withdrawFrameLoan();
    }

    // A toast's time starts once the frame drawn now has gone out to the display: GTK renders
    // and sends it after this drawing, which on a busy machine takes a good part of a second.
    void tellToastsAfterPaint() {
        toastFrameDrawnAt_ = Clock::current().monotonic();
        GdkFrameClock* clock = gtk_widget_get_frame_clock(area_);
        if (!clock) {
            ToastCenter::defaultCenter().frameShown(toastFrameDrawnAt_);
            return;
        }
        if (toastFrame_.clock() != clock) {
            toastFrame_.connect(clock, onToastFramePainted, this);
        }
    }

    static void onToastFramePainted(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->toastFrame_.disconnect();
        ToastCenter::defaultCenter().frameShown(self->toastFrameDrawnAt_);
    }

    // Once GTK has rendered the frame this drawing is part of, the line goes out (when asked for)
    // and the launch's writes are let through.
    void whenFirstPainted() {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(area_);
        if (!clock) {
            firstPainted();
            return;
        }
        firstPaint_.connect(clock, onAfterPaint, this);
    }

    static void onAfterPaint(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->firstPaint_.disconnect();
        self->firstPainted();
    }

    void firstPainted() {
        if (!script_.empty() || reportFirstFrame_) {
            printFirstFrame();
        }
        releaseLaunchWrites();
        // Shown, the window's frame is known: served to a browser, it fits the tab again.
        fitTab();
    }

    void releaseLaunchWrites() {
        if (launchWritesTimer_) {
            g_source_remove(launchWritesTimer_);
            launchWritesTimer_ = 0;
        }
        launchWrites_.reset();
        if (auto start = std::exchange(afterLaunch_, nullptr)) {
            start();
        }
    }

    static gboolean onLaunchWritesDue(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->launchWritesTimer_ = 0;
        self->releaseLaunchWrites();
        return G_SOURCE_REMOVE;
    }

    static void printFirstFrame() {
        std::printf("host: first frame drawn\n");
        std::fflush(stdout);
    }

    // Each frame while something is to draw: a change anywhere, or what moves by itself reaching
    // its next change (a spinner twelve times a second, an animation every frame). The window
    // is asked to show the picture only when it changed; with nothing left to draw or moving,
    // the ticks stop.
    static gboolean onTick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        if (appSourcesHeld()) {
            return G_SOURCE_CONTINUE;
        }
        const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
        const bool due =
            self->drawPending_ || (self->moving_ && Clock::current().monotonic() >= self->motion_.nextChange);
        const bool sized = self->canvas_ && width == self->areaWidth_ && height == self->areaHeight_;
        if (due && sized) {
            const bool motionOnly = !self->drawPending_;
            if (self->render(width, height)) {
                self->stillMotionFrames_ = 0;
                self->presentPending_ = true;
                gtk_widget_queue_draw(widget);
            } else if (!motionOnly) {
                self->stillMotionFrames_ = 0;
            } else if (self->moving_ && !self->motion_.everywhere &&
                       ++self->stillMotionFrames_ >= kStillMotionFrames) {
                // The parts that move by themselves (spinners, not animations in flight, which
                // are drawn to their end) changed no pixel twice running: nothing of them shows
                // (a spinner under an opaque view), so they are not drawn again until the app's
                // next turn.
                self->moving_ = false;
            }
        } else if (due) {
            // Not drawn yet at this size: the window's own drawing does it.
            gtk_widget_queue_draw(widget);
        }
        if (!self->moving_ && !self->drawPending_) {
            // Settled after real activity (input, a changed picture; not a turn that changed
            // nothing, such as a quiet answer of the push channel, nor the clock's minute): what
            // the frames and the screen's changes freed goes back to the system (after the launch
            // that is several megabytes: the heap written ahead for it that it did not use, the
            // pictures a screen composited through, a frame's blocks), and so do the pages of the
            // font files read for the texts drawn so far.
            if (self->settleDue_) {
                self->settleDue_ = false;
                giveBackFreeMemory();
                releaseFontFilePages();
            }
            self->tickCallback_ = 0;
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }

    // The status bar's clock turns over on the minute.
    void armMinuteTimer() {
        if (minuteTimer_ || Application::shared().statusBarHidden) {
            return;
        }
        auto ms = static_cast<guint>(std::ceil(secondsUntilNextMinute(Date::now()) * 1000)) + 20;
        minuteTimer_ = g_timeout_add(ms, onMinute, this);
    }

    static gboolean onMinute(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->minuteTimer_ = 0;
        self->queueDraw();
        self->clockOnly_ = true;
        return G_SOURCE_REMOVE;
    }

    // ---- Input ---------------------------------------------------------------------------------

    // After input, the app's next turn runs at once (as the phone handles an event), and the
    // window draws what it changed.
    void afterInput() {
        settleDue_ = true;
        RunLoop::main().runUntilIdle();
        turnRan();
    }

    // Input that comes while the app's sources are held is kept, and taken in order once they are
    // released; true when it was kept.
    bool keptWhileHeld(std::function<void()> take) {
        if (takingKept_ || (!appSourcesHeld() && keptInput_.empty())) {
            return false;
        }
        keptInput_.push_back(std::move(take));
        return true;
    }

    void takeKeptInput() {
        if (!keptInput_.empty() && !keptInputIdle_) {
            keptInputIdle_ = g_idle_add_full(G_PRIORITY_DEFAULT, onTakeKeptInput, this, nullptr);
        }
    }

    static gboolean onTakeKeptInput(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->keptInputIdle_ = 0;
        while (!self->keptInput_.empty() && !appSourcesHeld()) {
            auto take = std::move(self->keptInput_.front());
            self->keptInput_.erase(self->keptInput_.begin());
            self->takingKept_ = true;
            take();
            self->takingKept_ = false;
        }
        return G_SOURCE_REMOVE;
    }

    void press(double x, double y) {
        if (keptWhileHeld([this, x, y] { press(x, y); })) {
            return;
        }
        dragStart_ = {x, y};
        gtk_widget_grab_focus(area_);
        input_.pointerPressed(toPoints(x, y));
        afterInput();
    }
    void move(double x, double y) {
        if (keptWhileHeld([this, x, y] { move(x, y); })) {
            return;
        }
        input_.pointerMoved(toPoints(x, y));
        afterInput();
    }
    void release(double x, double y) {
        if (keptWhileHeld([this, x, y] { release(x, y); })) {
            return;
        }
        input_.pointerReleased(toPoints(x, y));
        afterInput();
    }

    static void onDragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
        static_cast<HostWindow*>(data)->press(x, y);
    }
    static void onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->move(self->dragStart_.x + dx, self->dragStart_.y + dy);
    }
    static void onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->release(self->dragStart_.x + dx, self->dragStart_.y + dy);
    }
    static void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->cancelPointer();
    }
    void cancelPointer() {
        if (keptWhileHeld([this] { cancelPointer(); })) {
            return;
        }
        input_.pointerCancelled();
        afterInput();
    }

    static void onPointerMotion(GtkEventControllerMotion*, double x, double y, gpointer data) {
        static_cast<HostWindow*>(data)->pointer_ = {x, y};
    }

    // dx, dy in wheel steps, or in window pixels for smooth (touchpad) scrolling.
    void scrollAt(Point windowPoint, double dx, double dy, bool steps) {
        if (keptWhileHeld([this, windowPoint, dx, dy, steps] { scrollAt(windowPoint, dx, dy, steps); })) {
            return;
        }
        double factor = steps ? Input::wheelStep : 1 / pixelsPerPoint_;
        input_.wheel(toPoints(windowPoint.x, windowPoint.y), dx * factor, dy * factor);
        afterInput();
    }

    static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        bool steps = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL;
        self->scrollAt(self->pointer_, dx, dy, steps);
        return TRUE;
    }

    void commitText(const char* text) {
        if (text && *text) {
            if (keptWhileHeld([this, kept = std::string(text)] { commitText(kept.c_str()); })) {
                return;
            }
            input_.insertText(text);
            afterInput();
        }
    }

    static void onCommit(GtkIMContext*, const char* text, gpointer data) {
        static_cast<HostWindow*>(data)->commitText(text);
    }

    bool key(Key key) {
        if (keptWhileHeld([this, key] { this->key(key); })) {
            return true;
        }
        if (key == Key::Paste) {
            return paste();
        }
        bool handled = input_.pressKey(key);
        afterInput();
        return handled;
    }

    // Ctrl+V: the desktop's clipboard, read as text, typed into the input being edited.
    bool paste() {
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !input_.editingInputFrame()) {
            return false;
        }
        ++pastesPending_;
        gdk_clipboard_read_text_async(gdk_display_get_clipboard(display), nullptr, onPasteRead, this);
        return true;
    }

    static void onPasteRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        GError* error = nullptr;
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
        if (error) {
            g_error_free(error);
        }
        --self->pastesPending_;
        if (text) {
            self->input_.pasteText(text);
            g_free(text);
        }
        self->afterInput();
    }

    static gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                                 gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        // The desktop's editing chords, with Ctrl alone.
        if ((state & GDK_MODIFIER_MASK & ~GDK_SHIFT_MASK & ~GDK_LOCK_MASK) == GDK_CONTROL_MASK) {
            switch (gdk_keyval_to_lower(keyval)) {
            case GDK_KEY_a:
                return self->key(Key::SelectAll);
            case GDK_KEY_c:
                return self->key(Key::Copy);
            case GDK_KEY_x:
                return self->key(Key::Cut);
            case GDK_KEY_v:
                return self->key(Key::Paste);
            default:
                return FALSE;
            }
        }
        switch (keyval) {
        case GDK_KEY_BackSpace:
            return self->key(Key::Backspace);
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            return self->key(Key::Return);
        case GDK_KEY_Escape:
            return self->key(Key::Escape);
        default:
            return FALSE;
        }
    }

    // The input method follows the text input being edited: focused while one edits (and the
    // window is active), its candidate window placed at the input.
    void updateInputMethod() {
        auto frame = input_.editingInputFrame();
        bool wanted = frame && gtk_window_is_active(GTK_WINDOW(window_));
        if (wanted != imFocused_) {
            imFocused_ = wanted;
            if (wanted) {
                gtk_im_context_focus_in(im_);
            } else {
                gtk_im_context_reset(im_);
                gtk_im_context_focus_out(im_);
            }
        }
        if (frame) {
            GdkRectangle where{static_cast<int>(originX_ + frame->x() * pixelsPerPoint_),
                               static_cast<int>(originY_ + frame->y() * pixelsPerPoint_),
                               static_cast<int>(frame->width() * pixelsPerPoint_),
                               static_cast<int>(frame->height() * pixelsPerPoint_)};
            gtk_im_context_set_cursor_location(im_, &where);
        }
    }

    static void onActiveChanged(GObject*, GParamSpec*, gpointer data) {
        static_cast<HostWindow*>(data)->updateInputMethod();
    }

    // ---- Closing -------------------------------------------------------------------------------

    void quit(int code) {
        exitCode_ = code;
        g_main_loop_quit(mainLoop_);
    }

    static gboolean onCloseRequest(GtkWindow*, gpointer data) {
        static_cast<HostWindow*>(data)->quit(ExitNormal);
        return TRUE; // the window goes when the host does
    }

    static gboolean onSignal(gpointer data) {
        static_cast<HostWindow*>(data)->quit(ExitNormal);
        return G_SOURCE_CONTINUE;
    }

    // ---- Scripted input ------------------------------------------------------------------------

    bool idle() const override {
        if (!firstFrameDrawn_ || drawPending_ || presentPending_ || input_.isWheelActive() ||
            displayInputPending_ || pastesPending_ > 0 || pageTyping_ || !webPagesSettled() ||
            !webPagesDrawn()) {
            return false;
        }
        // What moves in a part of the screen while no request runs (an indicator spinning) waits for
        // nothing that could come; an animation, or a spinner while a request runs, is work under way.
        if (moving_ && (motion_.everywhere || motion_.area.isNull() ||
                        Application::shared().networkActivityIndicatorVisible())) {
            return false;
        }
        RunLoop& loop = RunLoop::main();
        if (loop.hasDueWork()) {
            return false;
        }
        auto next = loop.nextFireDate();
        return !next || next->timeIntervalSince1970() - Date::now().timeIntervalSince1970() > kIdleHorizon;
    }

    // What keeps the app from settling, for a script that waited too long.
    std::string underWay() const override {
        std::string what;
        auto add = [&](const std::string& item) { what += (what.empty() ? "" : ", ") + item; };
        if (drawPending_ || presentPending_) {
            add("a frame being drawn");
        }
        if (input_.isWheelActive() || displayInputPending_ || pastesPending_ > 0) {
            add("input being taken");
        }
        if (pageTyping_) {
            add("text being typed into a page");
        }
        if (!webPagesSettled()) {
            add("pages being placed");
        }
        if (!webPagesDrawn()) {
            add("a page's load being drawn");
        }
        if (moving_ && (motion_.everywhere || motion_.area.isNull() ||
                        Application::shared().networkActivityIndicatorVisible())) {
            add(Application::shared().networkActivityIndicatorVisible() ? "a request with something moving"
                                                                        : "an animation");
        }
        RunLoop& loop = RunLoop::main();
        if (loop.hasDueWork()) {
            add("work due on the run loop");
        } else if (auto next = loop.nextFireDate();
                   next &&
                   next->timeIntervalSince1970() - Date::now().timeIntervalSince1970() <= kIdleHorizon) {
            add("a timer about to fire");
        }
        return what;
    }

    bool firstFrameDrawn() const override {
        return firstFrameDrawn_;
    }
    bool changesDrawn() const override {
        return firstFrameDrawn_ && !drawPending_ && !presentPending_;
    }
    bool pagesLoading() const override {
        return webPagesLoading();
    }
    bool displayInputPending() const override {
        return displayInputPending_;
    }

    static gboolean onScriptTick(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        if (appSourcesHeld() || !self->keptInput_.empty()) {
            return G_SOURCE_CONTINUE;
        }
        if (self->script_.advance()) {
            return G_SOURCE_CONTINUE;
        }
        self->scriptTimer_ = 0;
        return G_SOURCE_REMOVE;
    }

    void scriptEnded() override {
        quit(ExitNormal);
    }
    void scriptFailed(int line, const std::string& why) override {
        std::fprintf(stderr, "%s: script line %d: %s\n", g_get_prgname(), line, why.c_str());
        quit(ExitScriptFailed);
    }

    // Input sent through the display counts as under way until every event it raised that is
    // already queued has been handled: an idle callback below the events' priority runs after them
    // (above the redraws', which a window drawing every frame never leaves for long).
    void awaitDisplayInput() {
        displayInputPending_ = true;
        g_idle_add_full(
            G_PRIORITY_HIGH_IDLE,
            [](gpointer data) {
                static_cast<HostWindow*>(data)->displayInputPending_ = false;
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }

    // Text typed after the mouse went to a page through the display goes where a person's typing
    // would: into the page's field a click there focused, committed as an input method commits it;
    // the next step waits until the field holds it (as long as the wait before it allows: the
    // engine's own bound is the longest a script waits). Anywhere else it is the app's.
    void typeText(const std::string& text, int line) override {
        double rootX = 0;
        double rootY = 0;
        if (!displayPointer_ || !rootPixel(area_, displayPointer_->x, displayPointer_->y, rootX, rootY)) {
            commitText(text.c_str());
            return;
        }
        auto done = [this, line, text](const std::string& problem) {
            pageTyping_ = false;
            if (problem == web::kNoPageThere) {
                commitText(text.c_str());
            } else if (!problem.empty()) {
                script_.fail(line, problem);
            }
        };
        if (typeIntoPage(rootX, rootY, text, kScriptMaximumWait, done)) {
            pageTyping_ = true;
        } else {
            commitText(text.c_str());
        }
    }

    Look lookAtPageUnderPointer(bool toEnd, const std::string& text, double seconds,
                                std::function<void(const std::string& problem)> done) override {
        double rootX = 0;
        double rootY = 0;
        if (!displayPointer_ || !rootPixel(area_, displayPointer_->x, displayPointer_->y, rootX, rootY)) {
            return Look::NoPointer;
        }
        auto told = [done = std::move(done)](const std::string& problem) {
            done(problem == web::kNoPageThere ? kNoPageUnderPointer : problem);
        };
        const auto sight = toEnd ? web::Sight::ScrolledToEnd : web::Sight::Text;
        return lookAtPage(rootX, rootY, sight, text, seconds, told) ? Look::Asked : Look::NotInEngine;
    }

    // The window pixel of a point on the phone's screen.
    double windowX(const Point& p) const {
        return originX_ + p.x * pixelsPerPoint_;
    }
    double windowY(const Point& p) const {
        return originY_ + p.y * pixelsPerPoint_;
    }

    void pressAt(Point point) override {
        // A finger of the app's own: what is typed next is the app's.
        displayPointer_.reset();
        press(windowX(point), windowY(point));
    }
    void moveTo(Point point) override {
        move(windowX(point), windowY(point));
    }
    void releaseAt(Point point) override {
        release(windowX(point), windowY(point));
    }
    void wheelAt(Point point, Size delta) override {
        scrollAt({windowX(point), windowY(point)}, delta.width * pixelsPerPoint_,
                 delta.height * pixelsPerPoint_, false);
    }
    void pressKey(Key which) override {
        key(which);
    }
    bool pointThroughDisplay(Point point, bool click) override {
        if (!sendPointer(area_, windowX(point), windowY(point), click)) {
            return false;
        }
        displayPointer_ = Point{windowX(point), windowY(point)};
        awaitDisplayInput();
        return true;
    }
    bool keyThroughDisplay(Key which) override {
        if (!sendKey(area_, which)) {
            return false;
        }
        awaitDisplayInput();
        return true;
    }

    // The drawing area's picture as the display shows it (the pages' windows included), or where
    // the display cannot be read, as GTK renders it; saved as a PNG file.
    bool saveScreenshot(const std::string& path) override {
        if (saveDisplayed(area_, path)) {
            return true;
        }
        int width = gtk_widget_get_width(area_), height = gtk_widget_get_height(area_);
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(area_));
        if (width <= 0 || height <= 0 || !renderer) {
            return false;
        }
        GdkPaintable* paintable = gtk_widget_paintable_new(area_);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        snapshotOutsideFrame_ = true;
        gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
        snapshotOutsideFrame_ = false;
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        bool saved = false;
        if (node) {
            graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
            GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
            saved = texture && gdk_texture_save_to_png(texture, path.c_str());
            if (texture) {
                g_object_unref(texture);
            }
            gsk_render_node_unref(node);
        }
        g_object_unref(paintable);
        return saved;
    }

    std::string title() const {
        const Bundle& bundle = Bundle::main();
        for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
            std::string name = bundle.objectForInfoDictionaryKey(key).textOr();
            if (!name.empty()) {
                return name;
            }
        }
        const char* program = g_get_prgname();
        return program ? program : "";
    }

    Options options_;
    DeviceScreen device_;
    // The browser's tab the window is served to (its display's monitor), while it is followed.
    GdkMonitor* tabMonitor_ = nullptr;
    Input input_;

    GMainLoop* mainLoop_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkIMContext* im_ = nullptr;
    // The objects whose signals call this host.
    std::vector<gpointer> handlerOwners_;
    std::unique_ptr<RunLoopSource> loopSource_;
    guint tickCallback_ = 0;
    guint minuteTimer_ = 0;
    guint scriptTimer_ = 0;
    // Input kept while the app's sources were held, and the idle callback that takes it.
    std::vector<std::function<void()>> keptInput_;
    guint keptInputIdle_ = 0;
    bool takingKept_ = false;
    guint sigint_ = 0;
    guint sigterm_ = 0;

    double pixelsPerPoint_ = 1;
    double originX_ = 0;
    double originY_ = 0;
    Point dragStart_;
    Point pointer_;
    bool drawPending_ = true;
    // A changed picture waits for the window to show it.
    bool presentPending_ = false;
    bool moving_ = false;
    // Frames in a row in which only what moves by itself was drawn and no pixel changed.
    int stillMotionFrames_ = 0;
    // The frame due was asked for by the status bar's minute alone.
    bool clockOnly_ = false;
    // Input arrived or the picture changed since the window last settled.
    bool settleDue_ = false;
    // The picture kept between frames, what of it moves by itself, and whether the next frame
    // must draw all of it; the digests of the rows last shown, and the drawing area's size they
    // were drawn for.
    std::unique_ptr<Canvas> canvas_;
    std::vector<std::uint64_t> shown_;
    // Whether shown_ holds the digests of the picture shown (taken after the frame that first
    // showed it).
    bool shownKept_ = false;
    guint keepShownIdle_ = 0;
    // The launch's user defaults writes, held back until the first frame.
    std::unique_ptr<ValueStore::Batch> launchWrites_;
    guint launchWritesTimer_ = 0;
    // What starts once the first frame is out (or the bound passed).
    std::function<void()> afterLaunch_;
    int areaWidth_ = 0;
    int areaHeight_ = 0;
    double canvasScale_ = 0;
    render::Motion motion_;
    bool wholeFrame_ = true;
    bool firstFrameDrawn_ = false;
    // Whether the first frame is told on the standard output, and the clock that tells it.
    bool reportFirstFrame_ = false;
    // The canvas is lent to the frames that show it whole (not with PELLAK_FRAME_LOAN=0).
    bool lendsFrames_ = true;
    AfterPaint firstPaint_;
    // The end of each frame, which ends the loan of the canvas (withdrawLoanAfterPaint).
    AfterPaint loanEnd_;
    // The end of the frame a toast may be waiting for, and when that frame was drawn.
    AfterPaint toastFrame_;
    double toastFrameDrawnAt_ = 0;
    // While the drawing area is drawn for a picture outside the window's frames (a screenshot).
    bool snapshotOutsideFrame_ = false;
    bool imFocused_ = false;
    bool displayInputPending_ = false;
    // Clipboard reads under way for Ctrl+V.
    int pastesPending_ = 0;
    // Where the mouse was last sent through the display (window pixels), until a finger of the
    // app's own; a page's field is being typed into.
    std::optional<Point> displayPointer_;
    bool pageTyping_ = false;
    int exitCode_ = ExitNormal;
    // Declared last: its steps act on everything above.
    ScriptRunner script_;
};

// The session bus address that names none: GLib's connection fails at once on it.
constexpr const char* kNoSessionBus = "disabled:";

// Whether a session bus can be reached without starting one: its address is set, or the user's
// runtime folder holds its socket.
bool hasSessionBus() {
    if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
        address && address == std::string_view(kNoSessionBus)) {
        return false;
    }
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        return true;
    }
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// GLib's log without the notices about desktop services a session without a bus does not have;
// everything else (criticals, errors, other warnings) as GLib writes it.
GLogWriterOutput quietWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (!(level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))) {
        for (gsize i = 0; i < count; ++i) {
            if (std::string_view(fields[i].key) != "MESSAGE" || fields[i].length != -1 || !fields[i].value) {
                continue;
            }
            const std::string_view message(static_cast<const char*>(fields[i].value));
            for (std::string_view notice :
                 {"session bus", "accessibility bus", "dbus-launch", "GSettings backend"}) {
                if (message.find(notice) != std::string_view::npos) {
                    return G_LOG_WRITER_HANDLED;
                }
            }
        }
    }
    return g_log_writer_default(level, fields, count, data);
}

// The scale that lets the window fit the work area of the display's first monitor (on X11 without
// the panels; elsewhere the whole monitor).
double displayScale(const DeviceScreen& device) {
    GdkDisplay* display = gdk_display_get_default();
    GListModel* monitors = display ? gdk_display_get_monitors(display) : nullptr;
    auto* monitor = monitors ? static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0)) : nullptr;
    if (!monitor) {
        return kDefaultScale;
    }
    GdkRectangle area{};
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        gdk_x11_monitor_get_workarea(monitor, &area);
    } else
#endif
    {
        gdk_monitor_get_geometry(monitor, &area);
    }
    g_object_unref(monitor);
    return fittingScale(device, area.width, area.height);
}

// Memory written for the first time costs the thread writing it a page fault per 4 KB: on a
// virtual machine about 4 ms a megabyte, several times the writing itself. The launch grows the
// main thread's heap by a few megabytes (the screen's views, texts and pictures), and the first
// frame needs three screen-sized pictures that would be fresh memory too: the one kept between
// frames, one a view fading in over the whole screen is composited through, and the one GTK
// renders the window into. So the main thread's heap is grown by that much before GTK starts
// and another thread makes it resident meanwhile, in large pages where the
// system offers them (a fault for 2 MB instead of one for each 4 KB: the prefault costs a few
// milliseconds of processor time instead of tens); released before the app launches, it is the
// memory the launch and the first frame are then given. It is one block, so that no header of the
// allocator's lies inside it: a large page is only made where none of its small pages is there
// yet. The C library's allocator hands out blocks of that size from the heap (rather than mapping
// each on its own) once one such block has been given back, so a block of that size is taken and
// given back first; blocks of a screen's size, as the first frame's picture, then come from the
// heap too, and giving the reserve back does not shrink the heap. Nothing of this under
// AddressSanitizer, whose allocator keeps released memory aside.
std::size_t screenPictureBytes(const DeviceScreen& device, double scale) {
    const double width = std::ceil(device.width * scale), height = std::ceil(device.height * scale);
    if (!(width > 0 && height > 0 && width < 1e5 && height < 1e5)) {
        return 0;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width));
    return stride > 0 ? static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) : 0;
}

class HeapReserve {
public:
    explicit HeapReserve(std::size_t screenBytes) {
#if !defined(PELLAK_ASAN)
        if (screenBytes == 0) {
            return;
        }
        size_ = screenBytes * kScreens;
        // (Written to, so that the compiler keeps it.)
        if (void* probe = std::malloc(size_)) {
            static_cast<volatile char*>(probe)[0] = 0;
            std::free(probe);
        }
        block_ = static_cast<char*>(std::malloc(size_));
#else
        (void)screenBytes;
#endif
    }
    ~HeapReserve() {
        release();
    }
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // Makes the block resident (on the thread that calls it).
    void touch() {
        if (block_) {
            makeResident(block_, size_);
        }
    }

    void release() {
        std::free(block_);
        block_ = nullptr;
    }

private:
    // The launch's growth of the heap and the first frame's pictures, in screens' worth of bytes:
    // the signed-in launch takes about three (the picture kept between frames, GTK's where the
    // canvas is not lent to it, and the screen's views, texts, fonts and pictures). What the
    // launch leaves of it unused stays resident until the window settles, and counts in the
    // process's peak: four screens' worth left 4 MB of it unused at the first frame; two took a
    // thousand page faults more, and left the heap to grow again for the blocks of a screen's
    // size that the sign-in's frames take (the walk through the screens peaked 2.5 MB higher).
    static constexpr std::size_t kScreens = 3;
    char* block_ = nullptr;
    std::size_t size_ = 0;
};

// The first text measured or drawn in a face opens its font file (a CJK font: megabytes of
// tables read in), and each character's first drawing at a size reads its outline and renders
// it. Faces, outlines and rendered characters are kept for the whole process, whichever thread
// asked, so a thread of its own takes that on while GTK starts: the status bar the first frame
// shows, in both its faces at the scale the window most likely draws at, every digit its clock
// can show included.
void warmFonts(Size screen, double scale) {
    Canvas strip(Size{screen.width, kStatusBarHeight}, scale);
    drawStatusBar(strip, screen.width, StatusBarLook{}, Date::now(), 0);
    constexpr std::string_view kDigits = "0123456789";
    const Font clock = Font::systemFont(12, FontWeight::Semibold);
    TextMeasurer::current()->width(kDigits, clock);
    strip.drawText(kDigits, Point{0, 0}, clock, Color::blackColor());
}

std::vector<std::pair<std::string, std::string>>& ownSettings() {
    static std::vector<std::pair<std::string, std::string>> settings;
    return settings;
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& windowOnlySettings() {
    return ownSettings();
}

int run(int argc, char** argv, Options defaults) {
    const std::string program =
        argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : std::string("app");
    Arguments arguments = parseArguments(argc, argv, std::move(defaults));
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), arguments.error.c_str(), usage(program).c_str());
        return ExitUsage;
    }
    if (arguments.help) {
        std::printf("%s", usage(program).c_str());
        return ExitNormal;
    }
    Options& options = arguments.options;
    std::vector<Step> steps;
    if (!options.script.empty()) {
        Script script = readScript(options.script);
        if (!script.error.empty()) {
            std::fprintf(stderr, "%s: script %s: %s\n", program.c_str(), options.script.c_str(),
                         script.error.c_str());
            return ExitUsage;
        }
        steps = std::move(script.steps);
    }
    const DeviceScreen* device = findDeviceScreen(options.device);

    g_set_prgname(program.c_str());
    // Without a session bus (a bare X server, a container, a browser's display) the desktop's
    // services are simply not there: no keyring, no accessibility bus, no settings portal. That is
    // no error, so GTK is not asked for them and its notices about them stay out of the terminal.
    // Nor is a bus started for them: GLib would fork the whole process to look for a bus launcher
    // on the PATH, and every page the process writes after that fork is copied once more.
    // The environment is set here, before any thread of the process could be reading it.
    const bool sessionBus = hasSessionBus();
    if (!sessionBus) {
        g_setenv("GTK_A11Y", "none", FALSE);
        g_setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, TRUE);
        g_log_set_writer_func(quietWriter, nullptr, nullptr);
    }
    // The window keeps its settings (the file chooser's among them) in memory, as nothing of the
    // desktop's settings store is the app's to change: a store out of reach would warn at every
    // write. The browser engine's page processes are given no accessibility bus (the app's pages
    // lie in a window the app draws itself, which shows none of them to assistive software either):
    // each would warn that it cannot reach one wherever the session has none that works. What the
    // person's environment sets for either wins.
    g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
    g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
    // The Cairo renderer, and no OpenGL in this process where the display is X11 (Host.h); the
    // programs the window starts do not inherit that.
    // (Once: what it set would read as the person's own the next time.)
    static const bool settled = [] {
        ownSettings() = windowOnlyEnvironment(g_getenv);
        for (const auto& [name, value] : ownSettings()) {
            g_setenv(name.c_str(), value.c_str(), TRUE);
        }
        return true;
    }();
    (void)settled;

    // The memory the launch and the first frame will take (the window's picture among it, at the
    // scale the window most likely draws at) and the status bar's fonts are made ready on a
    // thread of its own while GTK starts; the fonts it loads are the main thread's once it has
    // ended, which the main thread waits for only when it needs text itself.
    const double likelyScale = options.scale.value_or(kDefaultScale);
    HeapReserve reserve(screenPictureBytes(*device, likelyScale));
    std::latch reserveResident(1);
    FontHandOff fontsAhead;
    std::jthread fonts(
        [&reserve, &reserveResident, &fontsAhead, size = Size{device->width, device->height}, likelyScale] {
            fontsAhead.prepareHere();
            reserve.touch();
            reserveResident.count_down();
            warmFonts(size, likelyScale);
        });
    if (options.whileStarting) {
        options.whileStarting();
    }
    if (!gtk_init_check()) {
        std::fprintf(
            stderr,
            "%s: cannot open a display (DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\"). Run it in a desktop "
            "session, or serve the window to a browser with GTK's Broadway backend "
            "(gtk4-broadwayd, GDK_BACKEND=broadway).\n",
            program.c_str(), g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "",
            g_getenv("WAYLAND_DISPLAY") ? g_getenv("WAYLAND_DISPLAY") : "");
        return ExitNoDisplay;
    }

    // Fitted to the display unless a scale was given; served to a browser, to its tab again
    // whenever that changes.
    const bool fitToDisplay = !options.scale;
    if (!options.scale) {
        options.scale = displayScale(*device);
    }

    // The desktop's keyring keeps the secrets from the app's first read on; a scripted run (a
    // test's) keeps them in its sandbox's file.
    if (options.script.empty() && sessionBus) {
        installSecretServiceStore();
    }

    // The camera is the machine's webcam where it has one (pictures chosen from files otherwise).
    if (qr::VideoCamera::present()) {
        Camera::shared().setTaker(Camera::webcamOrPictureFiles());
    }
    // Web addresses and telephone numbers the app opens go to the desktop's own applications.
    installLauncher();

    // The app lays out for the phone's screen before it launches; the keys come from the
    // desktop's keyboard, so no keyboard rises over that screen.
    Screen::main().setSize({device->width, device->height});
    Screen::main().setScale(device->scale);
    Keyboard::setOnScreenHeight(0);

    // The launch's memory is handed over now; the fonts when the main thread first measures or
    // draws text, and before the window is shown (GTK's own texts), whichever comes first: the
    // warming thread draws the status bar, whose clock formatter is not shared between threads,
    // and the main thread draws it only after its first text.
    reserveResident.wait();
    reserve.release();
    fontsAhead.takeOverAtFirstText([&fonts] {
        fonts.join();
        textThreadEnded();
    });
    HostWindow host(options, *device, std::move(steps));
    host.build();
    if (fitToDisplay) {
        host.followBrowserTab();
    }
    // Whether the servers can be reached is what the machine's routes say, asked once the first
    // frame is out (a name's lookup, a socket): its first answers come after the first frame
    // anyway, and until they come every host counts as reachable. The network library (two dozen
    // libraries to load and bind) opens then too: the launch's requests wait for it, and their
    // answers come after the first frame anyway.
    net::Session::holdLibrary();
    host.holdUntilFirstFrame(std::make_unique<ValueStore::Batch>(UserDefaults::standard()), [] {
        installNetworkMonitor();
        net::Session::openLibrary();
    });
    Application& app = Application::shared();
    ToastCenter::defaultCenter().setFramesReported(true);
    app.launch(options.launchOptions);
    RunLoop::main().runUntilIdle();
    // An address of the app's own scheme, as the desktop starts the program with one.
    if (!options.url.empty()) {
        app.handleOpenURL(options.url);
        RunLoop::main().runUntilIdle();
    }
    fontsAhead.takeOverNow();
    host.turnRan();
    int code = host.runUntilClosed();

    // The phone's order when the app goes away.
    app.enterBackground();
    app.terminate();
    RunLoop::main().runUntilIdle();
    return code;
}

} // namespace kit::host
