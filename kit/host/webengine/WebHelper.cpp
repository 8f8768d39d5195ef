// pellak-web: the browser engine in a process of its own, so that the app's process never maps
// WebKitGTK and what it pulls in. The app starts it when its first web view is made:
//   pellak-web --socket FD --parent XID --rules FOLDER [--pages FOLDER]
// FD is this end of a socketpair (kit/host/WebProtocol.h), XID the app's top-level X window.
// Each web view is an undecorated window of its own holding the engine's widget, put inside the
// X window the app names for it (X11 reparenting; the app's top-level window when it names none)
// and moved, sized, shown and hidden as the app says. It says Hello once its display is open; it
// ends when the app's end of the socket closes. The app's messages are outside input: whatever is
// malformed or names no view is dropped. The app's windows may go at any moment: a page that
// cannot be put where the app says (the id is no X window's, or names a window that is gone, now
// or later) fails alone: its view goes and the app is told (ViewFailed); the process goes on.

#include "kit/host/WebProtocol.h"
#include "kit/host/webengine/PageEngine.h"
#include "kit/host/webengine/PageScripts.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <fcntl.h>
#include <sys/prctl.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

// A page's input method, as a desktop's input method is: the app's typed text is committed through
// it into the field that has the focus. It keeps what the engine tells every input method of that
// field (whether a field has the focus, the text before the caret), which says when a commit may go
// and when the field took it. Which field has the focus the page itself says: the caret's place
// the engine tells is not in the window's pixels once the page has scrolled.
struct PellakPageInput {
    WebKitInputMethodContext parent;
    gboolean focused;
    // The text before the caret (UTF-8), and how many times the engine told it.
    GString* before;
    guint told;
    void (*changed)(gpointer data);
    gpointer data;
};
struct PellakPageInputClass {
    WebKitInputMethodContextClass parent;
};

G_DEFINE_TYPE(PellakPageInput, pellak_page_input, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

static void pellak_page_input_told(WebKitInputMethodContext* context) {
    auto* input = reinterpret_cast<PellakPageInput*>(context);
    if (input->changed) {
        input->changed(input->data);
    }
}

static void pellak_page_input_finalize(GObject* object) {
    g_string_free(reinterpret_cast<PellakPageInput*>(object)->before, TRUE);
    G_OBJECT_CLASS(pellak_page_input_parent_class)->finalize(object);
}

static void pellak_page_input_get_preedit(WebKitInputMethodContext*, char** text, GList** underlines,
                                          guint* cursor) {
    // Text is committed whole: nothing is ever being composed.
    if (text) {
        *text = g_strdup("");
    }
    if (underlines) {
        *underlines = nullptr;
    }
    if (cursor) {
        *cursor = 0;
    }
}

static void pellak_page_input_focus_in(WebKitInputMethodContext* context) {
    reinterpret_cast<PellakPageInput*>(context)->focused = TRUE;
    pellak_page_input_told(context);
}

static void pellak_page_input_focus_out(WebKitInputMethodContext* context) {
    auto* input = reinterpret_cast<PellakPageInput*>(context);
    input->focused = FALSE;
    g_string_truncate(input->before, 0);
    pellak_page_input_told(context);
}

// The caret moved: the field it is in may be the one awaited.
static void pellak_page_input_cursor_area(WebKitInputMethodContext* context, int, int, int, int) {
    pellak_page_input_told(context);
}

static void pellak_page_input_surrounding(WebKitInputMethodContext* context, const gchar* text, guint length,
                                          guint cursor, guint) {
    auto* input = reinterpret_cast<PellakPageInput*>(context);
    // The caret's index counts bytes; one that is not on a character's start keeps nothing.
    const std::size_t size = text ? std::strlen(text) : 0;
    const std::size_t end = std::min<std::size_t>({cursor, length, size});
    g_string_truncate(input->before, 0);
    ++input->told;
    if (text && g_utf8_validate(text, static_cast<gssize>(end), nullptr)) {
        g_string_append_len(input->before, text, static_cast<gssize>(end));
    }
    pellak_page_input_told(context);
}

static void pellak_page_input_class_init(PellakPageInputClass* type) {
    G_OBJECT_CLASS(type)->finalize = pellak_page_input_finalize;
    auto* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(type);
    context->get_preedit = pellak_page_input_get_preedit;
    context->notify_focus_in = pellak_page_input_focus_in;
    context->notify_focus_out = pellak_page_input_focus_out;
    context->notify_cursor_area = pellak_page_input_cursor_area;
    context->notify_surrounding = pellak_page_input_surrounding;
}

static void pellak_page_input_init(PellakPageInput* input) {
    input->focused = FALSE;
    input->before = g_string_new(nullptr);
    input->told = 0;
    input->changed = nullptr;
    input->data = nullptr;
}

namespace {

using kit::WebRequest;
using kit::WebViewNavigationType;
using kit::host::PageEngine;
using kit::host::PageEvents;
using namespace kit::host::web;
namespace web = kit::host::web;

constexpr const char* kPageWindowClass = "pellak-page";
// The script world the wait for a page's rendering runs in, apart from the page's own scripts.
constexpr const char* kDrawingWorld = "pellak-drawing";

// More views than any screen of the app makes at once.
constexpr std::size_t kMaxViews = 64;

// The largest id an X window has: the protocol keeps the top three bits of every id clear.
constexpr unsigned long long kLargestWindowId = 0x1fffffff;

struct Helper {
    std::unique_ptr<Channel> channel;
    GMainLoop* loop = nullptr;
    unsigned long long parent = 0;
    // The X errors about the app's window or a page's window, not yet turned into failures.
    std::set<unsigned long> erred;
    // The app's window was said to be gone: no page is put in it any more.
    bool parentGone = false;
    // The page windows of views that failed: later errors about them are theirs too.
    std::set<unsigned long> failedWindows;
    unsigned failing = 0;
    XErrorHandler gdkHandler = nullptr;

    bool windowOf(unsigned long xid) const;
};

Helper& helper() {
    static Helper* h = new Helper;
    return *h;
}

void send(Type type, std::vector<Field> fields) {
    if (helper().channel) {
        helper().channel->send(Message{type, std::move(fields)});
    }
}

Display* xDisplay(GtkWidget* widget) {
    return gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget));
}

void failErred();

// An X error about the app's window or a page's window is that page's failure (told on the next
// turn: nothing may call the X server from here); any other is GDK's to handle.
int onXError(Display* display, XErrorEvent* error) {
    Helper& h = helper();
    const unsigned long about = error->resourceid;
    const bool ours = about == h.parent || h.failedWindows.count(about) > 0 || h.windowOf(about);
    if (!ours) {
        return h.gdkHandler ? h.gdkHandler(display, error) : 0;
    }
    h.erred.insert(about);
    if (!h.failing) {
        h.failing = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer) -> gboolean {
                helper().failing = 0;
                failErred();
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
    }
    return 0;
}

class HelperView;
std::map<std::int64_t, std::unique_ptr<HelperView>>& views();

class HelperView : private PageEvents {
public:
    HelperView(std::int64_t id, unsigned long parent) : id_(id), page_(*this), parent_(parent) {
        window_ = gtk_window_new();
        g_object_ref_sink(window_);
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
        // The window takes the engine's size request: the app's size.
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        gtk_widget_set_size_request(page_.widget(), 1, 1);
        gtk_window_set_child(GTK_WINDOW(window_), page_.widget());
        gtk_widget_add_css_class(window_, kPageWindowClass);
        gtk_widget_realize(window_);
        xid_ = gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window_)));
        Display* display = xDisplay(window_);
        // Wherever the engine has yet to draw (before its first frame, after a navigation, where
        // the window was shown again or grew), the window shows a blank page's white, never the
        // server's black or the theme's grey.
        XSetWindowBackground(display, xid_, WhitePixel(display, DefaultScreen(display)));
        GdkDisplay* gdk = gtk_widget_get_display(window_);
        // An error about the window it goes into, when that is not the app's top-level one (which
        // onXError watches), is caught here.
        gdk_x11_display_error_trap_push(gdk);
        XReparentWindow(display, xid_, static_cast<::Window>(parent_), 0, 0);
        // An error it brings (the window went since it was checked) is in before this returns.
        XSync(display, False);
        const int trapped = gdk_x11_display_error_trap_pop(gdk);
        failed_ = trapped != 0 || helper().erred.count(parent_) > 0 || helper().erred.count(xid_) > 0;
        if (GdkFrameClock* clock = gdk_surface_get_frame_clock(gtk_native_get_surface(GTK_NATIVE(window_)))) {
            clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
        }
        // The app's getters follow the engine between events too.
        auto changed =
            +[](GObject*, GParamSpec*, gpointer data) { static_cast<HelperView*>(data)->pushState(); };
        g_signal_connect(page_.widget(), "notify::is-loading", G_CALLBACK(changed), this);
        g_signal_connect(page_.widget(), "notify::uri", G_CALLBACK(changed), this);
        input_ = static_cast<PellakPageInput*>(g_object_new(pellak_page_input_get_type(), nullptr));
        input_->changed = &HelperView::onInputTold;
        input_->data = this;
        webkit_web_view_set_input_method_context(WEBKIT_WEB_VIEW(page_.widget()),
                                                 WEBKIT_INPUT_METHOD_CONTEXT(input_));
    }

    ~HelperView() override {
        if (clock_) {
            if (drawnPaint_) {
                g_signal_handler_disconnect(clock_, drawnPaint_);
            }
            if (lookPaint_) {
                g_signal_handler_disconnect(clock_, lookPaint_);
            }
            g_object_unref(clock_);
        }
        g_signal_handlers_disconnect_by_data(page_.widget(), this);
        input_->changed = nullptr;
        webkit_web_view_set_input_method_context(WEBKIT_WEB_VIEW(page_.widget()), nullptr);
        g_object_unref(input_);
        if (inputIdle_) {
            g_source_remove(inputIdle_);
        }
        page_.stopLoading();
        gtk_window_destroy(GTK_WINDOW(window_));
        g_object_unref(window_);
    }

    HelperView(const HelperView&) = delete;
    HelperView& operator=(const HelperView&) = delete;

    PageEngine& page() { return page_; }
    Window xid() const { return xid_; }
    unsigned long parent() const { return parent_; }
    // The page could not be put inside the app's window.
    bool failed() const { return failed_; }

    void place(bool shown, int x, int y, int width, int height, double zoom) {
        page_.setZoom(zoom);
        if (!shown) {
            if (gtk_widget_get_visible(window_)) {
                gtk_widget_set_visible(window_, FALSE);
            }
            return;
        }
        width = std::clamp(width, 1, 16384);
        height = std::clamp(height, 1, 16384);
        gtk_widget_set_size_request(page_.widget(), width, height);
        if (!gtk_widget_get_visible(window_)) {
            gtk_widget_set_visible(window_, TRUE);
        }
        Display* display = xDisplay(window_);
        GdkDisplay* gdk = gtk_widget_get_display(window_);
        gdk_x11_display_error_trap_push(gdk);
        XMoveResizeWindow(display, xid_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(display);
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }

    // Every event goes after the state it left, so that the app's getters answer for it; so
    // does every command's.
    void pushState() {
        send(Type::State,
             {id_, std::int64_t{page_.canGoBack()}, std::int64_t{page_.canGoForward()},
              std::int64_t{page_.isLoading()}, page_.currentURL(), page_.committedURL(), page_.title(),
              page_.estimatedProgress(), handled_, page_.readyState(), page_.documents()});
    }

    void handled() { ++handled_; }

    // The point of the display's root window in the page window's pixels, when the page is shown
    // and holds it.
    std::optional<std::pair<int, int>> pointAt(int rootX, int rootY) const {
        Display* display = xDisplay(window_);
        GdkDisplay* gdk = gtk_widget_get_display(window_);
        gdk_x11_display_error_trap_push(gdk);
        XWindowAttributes attributes{};
        int x = 0;
        int y = 0;
        ::Window child = 0;
        const bool there = XGetWindowAttributes(display, xid_, &attributes) != 0 &&
                           XTranslateCoordinates(display, DefaultRootWindow(display), xid_, rootX, rootY, &x,
                                                 &y, &child) != 0;
        if (gdk_x11_display_error_trap_pop(gdk) != 0 || !there || attributes.map_state != IsViewable ||
            x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
            return std::nullopt;
        }
        return std::pair{x, y};
    }

    // The input method has a field's focus (which field, the page says).
    bool inputFocused() const { return input_->focused; }

    // The page window's pixel in the page's CSS pixels.
    std::pair<double, double> cssPoint(int x, int y) const {
        const double scale = std::max(1, gtk_widget_get_scale_factor(page_.widget()));
        double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(page_.widget()));
        if (!(zoom > 0)) {
            zoom = 1;
        }
        return {x / scale / zoom, y / scale / zoom};
    }

    std::string textBeforeCaret() const { return std::string(input_->before->str, input_->before->len); }
    // How many times the engine told the text around the caret.
    guint textTold() const { return input_->told; }

    // The text, as an input method commits it into the field with the focus.
    void commit(const std::string& text) { g_signal_emit_by_name(input_, "committed", text.c_str()); }

    // Told whenever the engine tells the input method something of the focused field.
    std::function<void()> inputTold;

    // The window's next paint, then the app hears the page is drawn.
    void paintThenTell() {
        if (!clock_ || drawnPaint_) {
            return;
        }
        drawnPaint_ =
            g_signal_connect(clock_, "after-paint", G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
                                 auto* self = static_cast<HelperView*>(data);
                                 g_signal_handler_disconnect(clock, self->drawnPaint_);
                                 self->drawnPaint_ = 0;
                                 // What was painted has reached the display before the app hears of it.
                                 XSync(xDisplay(self->window_), False);
                                 send(Type::Drawn, {self->id_});
                             }),
                             this);
        gtk_widget_queue_draw(page_.widget());
    }

    // Once what the page rendered is painted in its window and has reached the display, then.
    void paintThen(std::function<void()> then) {
        afterLookPaint_ = std::move(then);
        if (!clock_) {
            return;
        }
        if (!lookPaint_) {
            lookPaint_ =
                g_signal_connect(clock_, "after-paint", G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
                                     auto* self = static_cast<HelperView*>(data);
                                     g_signal_handler_disconnect(clock, self->lookPaint_);
                                     self->lookPaint_ = 0;
                                     XSync(xDisplay(self->window_), False);
                                     if (auto then = std::exchange(self->afterLookPaint_, nullptr)) {
                                         then();
                                     }
                                 }),
                                 this);
        }
        gtk_widget_queue_draw(page_.widget());
    }

private:
    // The engine tells the caret's place and the text around it one after the other: what it told
    // is looked at once it has told all of it.
    static void onInputTold(gpointer data) {
        auto* self = static_cast<HelperView*>(data);
        if (self->inputIdle_) {
            return;
        }
        self->inputIdle_ = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* view = static_cast<HelperView*>(data);
                view->inputIdle_ = 0;
                if (view->inputTold) {
                    view->inputTold();
                }
                return G_SOURCE_REMOVE;
            },
            self, nullptr);
    }

    void tell(Type type, std::vector<Field> fields) {
        pushState();
        send(type, std::move(fields));
    }

    void shouldStart(const WebRequest& request, WebViewNavigationType type, std::uint64_t decision) override {
        tell(Type::ShouldStart,
             {id_, static_cast<std::int64_t>(decision), request.url, request.mainDocumentURL,
              std::int64_t{request.mainFrame}, static_cast<std::int64_t>(type)});
    }
    void commandSent(const WebRequest& request, WebViewNavigationType type) override {
        tell(Type::ShouldStart, {id_, std::int64_t{0}, request.url, request.mainDocumentURL,
                                 std::int64_t{request.mainFrame}, static_cast<std::int64_t>(type)});
    }
    void didStart() override { tell(Type::DidStart, {id_}); }
    void didFinish() override {
        tell(Type::DidFinish, {id_});
        awaitDrawing();
    }

    // Once the page has rendered twice since its load finished (it renders only while shown), what
    // it rendered first is in the engine's widget: the window's next paint puts it on the display,
    // and the app hears it is drawn. Only the latest load's drawing is told.
    void awaitDrawing() {
        const std::uint64_t round = ++drawing_;
        struct Rendered {
            std::int64_t id;
            std::uint64_t round;
        };
        webkit_web_view_call_async_javascript_function(
            WEBKIT_WEB_VIEW(page_.widget()),
            "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;", -1,
            nullptr, kDrawingWorld, nullptr, nullptr,
            +[](GObject* object, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Rendered> rendered(static_cast<Rendered*>(data));
                if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                        WEBKIT_WEB_VIEW(object), result, nullptr)) {
                    g_object_unref(value);
                }
                const auto it = views().find(rendered->id);
                if (it != views().end() && it->second->drawing_ == rendered->round) {
                    it->second->paintThenTell();
                }
            },
            new Rendered{id_, round});
    }

    void didFail(long code, const std::string& message) override {
        tell(Type::DidFail, {id_, static_cast<std::int64_t>(code), message});
    }
    // The page's own web process ended (this process lives on): the app shows its failure, and the
    // next load asked of the page runs in a new web process.
    void pageEnded(const std::string& why) override { tell(Type::DidFail, {id_, kPageEndedCode, why}); }
    void titleChanged() override { tell(Type::TitleChanged, {id_}); }
    void progressChanged(double progress) override { tell(Type::Progress, {id_, progress}); }

    std::int64_t id_;
    PageEngine page_;
    GtkWidget* window_ = nullptr;
    Window xid_ = 0;
    // The X window the page's window lies in.
    unsigned long parent_ = 0;
    GdkFrameClock* clock_ = nullptr;
    bool failed_ = false;
    // How many of the app's commands for the view were carried out.
    std::int64_t handled_ = 0;
    // Loads whose drawing was awaited; a paint is awaited to tell the latest.
    std::uint64_t drawing_ = 0;
    gulong drawnPaint_ = 0;
    // A look at the page awaits the window's next paint.
    gulong lookPaint_ = 0;
    std::function<void()> afterLookPaint_;
    PellakPageInput* input_ = nullptr;
    guint inputIdle_ = 0;
};

std::map<std::int64_t, std::unique_ptr<HelperView>>& views() {
    static auto* v = new std::map<std::int64_t, std::unique_ptr<HelperView>>;
    return *v;
}

HelperView* viewOf(const Message& message) {
    const auto it = views().find(message.integer(0));
    return it == views().end() ? nullptr : it->second.get();
}

// The view goes, and the app hears that its page cannot be shown.
void failView(std::int64_t id, const std::string& why) {
    const auto it = views().find(id);
    if (it == views().end()) {
        return;
    }
    std::fprintf(stderr, "pellak-web: a page cannot be shown: %s\n", why.c_str());
    helper().failedWindows.insert(it->second->xid());
    views().erase(it);
    send(Type::ViewFailed, {id, why});
}

void failErred() {
    Helper& h = helper();
    const std::set<unsigned long> erred = std::move(h.erred);
    h.erred.clear();
    if (erred.count(static_cast<unsigned long>(h.parent))) {
        h.parentGone = true;
    }
    std::vector<std::int64_t> failing;
    for (const auto& [id, view] : views()) {
        if (h.parentGone || erred.count(view->xid()) || erred.count(view->parent())) {
            failing.push_back(id);
        }
    }
    for (const auto id : failing) {
        failView(id, h.parentGone ? "the app's window is gone" : "its window is gone");
    }
}

// Why no page can be put in the X window (its id is no X window's, or the window is gone), or null
// when one can. The app's top-level window is checked once it is said gone; a page's own window,
// which the app makes and destroys as pages come and go, each time.
const char* unusable(unsigned long long window, bool negative) {
    Helper& h = helper();
    const bool top = window == h.parent;
    if (negative || window == 0 || window > kLargestWindowId) {
        return top ? "the app's window id is no X window's" : "its window id is no X window's";
    }
    if (top && h.parentGone) {
        return "the app's window is gone";
    }
    // A round trip: an error it brings is in before this returns (the app's window's through
    // onXError, a page's window's through the trap).
    GdkDisplay* gdk = gdk_display_get_default();
    Display* display = gdk_x11_display_get_xdisplay(gdk);
    XWindowAttributes attributes{};
    gdk_x11_display_error_trap_push(gdk);
    const bool there = XGetWindowAttributes(display, static_cast<::Window>(window), &attributes) != 0;
    const bool trapped = gdk_x11_display_error_trap_pop(gdk) != 0;
    if (there && !trapped && !h.erred.count(static_cast<unsigned long>(window))) {
        return nullptr;
    }
    if (top) {
        h.parentGone = true;
        return "the app's window is gone";
    }
    return "its window is gone";
}

bool Helper::windowOf(unsigned long xid) const {
    for (const auto& [id, view] : views()) {
        if (view->xid() == xid || view->parent() == xid) {
            return true;
        }
    }
    return false;
}

// The app's text on its way into a page's field (one at a time): it waits until the field at the
// point has the focus, is committed, and is answered once the field holds it, or the bound passed.
struct Typing {
    std::int64_t request = 0;
    std::int64_t view = 0;
    // The point, in the page window's pixels.
    int x = 0;
    int y = 0;
    std::string text;
    // What the field held before the caret when the text was committed (set once it was), and
    // how many times the engine had told it then.
    std::optional<std::string> before;
    guint told = 0;
    guint timer = 0;
    // Until the text is committed, the page is asked every little while whether the field at the
    // point has the focus; a question under way, and which typing it belongs to.
    guint poll = 0;
    bool asking = false;
    std::uint64_t round = 0;
};

constexpr guint kFocusAskedEveryMilliseconds = 50;

// Whether the page's focused element is a field one types into, and the element at the point
// (CSS pixels of the page's window) is that field or inside it: the field a click there focused,
// a text area's as much as a one-line field's, wherever its caret stands.
constexpr const char* kFocusedFieldScript = R"(
const e = document.activeElement;
if (!e) return false;
const name = e.localName;
const notTyped = ['button', 'submit', 'reset', 'checkbox', 'radio', 'file', 'image', 'hidden', 'range', 'color'];
if (!(e.isContentEditable || name === 'textarea' || (name === 'input' && !notTyped.includes(e.type)))) return false;
const at = document.elementFromPoint(x, y);
return !!at && (at === e || e.contains(at));
)";

std::optional<Typing>& typing() {
    static auto* t = new std::optional<Typing>;
    return *t;
}

// Whether the text before a field's caret is what it was with the typed text added: as typed, or
// in a password field, where the engine tells every character as a bullet, as many bullets.
bool holdsTyped(const std::string& now, const std::string& before, const std::string& typed) {
    if (now == before + typed) {
        return true;
    }
    const std::string bullet = "\u2022";
    if (now.empty() || now.size() % bullet.size() != 0) {
        return false;
    }
    for (std::size_t at = 0; at < now.size(); at += bullet.size()) {
        if (now.compare(at, bullet.size(), bullet) != 0) {
            return false;
        }
    }
    const auto characters = [](const std::string& text) {
        return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    };
    return characters(now) == characters(before) + characters(typed);
}

void answerTyping(const std::string& why) {
    auto& pending = typing();
    if (!pending) {
        return;
    }
    if (pending->timer) {
        g_source_remove(pending->timer);
    }
    if (pending->poll) {
        g_source_remove(pending->poll);
    }
    const std::int64_t request = pending->request;
    pending.reset();
    send(Type::Committed, {request, why});
}

void advanceTyping();

// Asks the page whether the field at the point has the focus; once it has, the text goes.
void askFocusedField(HelperView& view) {
    auto& pending = typing();
    if (pending->asking || !view.inputFocused()) {
        return;
    }
    pending->asking = true;
    const auto [x, y] = view.cssPoint(pending->x, pending->y);
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "x", g_variant_new_double(x));
    g_variant_builder_add(&arguments, "{sv}", "y", g_variant_new_double(y));
    webkit_web_view_call_async_javascript_function(
        WEBKIT_WEB_VIEW(view.page().widget()), kFocusedFieldScript, -1, g_variant_builder_end(&arguments),
        kDrawingWorld, nullptr, nullptr,
        +[](GObject* object, GAsyncResult* result, gpointer data) {
            const auto round = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
            bool focused = false;
            if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(object), result, nullptr)) {
                focused = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
                g_object_unref(value);
            }
            auto& pending = typing();
            if (!pending || pending->round != round || pending->before) {
                return;
            }
            pending->asking = false;
            const auto it = views().find(pending->view);
            if (!focused || it == views().end() || !it->second->inputFocused()) {
                advanceTyping();
                return;
            }
            HelperView& view = *it->second;
            if (pending->poll) {
                g_source_remove(pending->poll);
                pending->poll = 0;
            }
            pending->before = view.textBeforeCaret();
            pending->told = view.textTold();
            view.commit(pending->text);
        },
        reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(pending->round)));
}

void advanceTyping() {
    auto& pending = typing();
    if (!pending) {
        return;
    }
    const auto it = views().find(pending->view);
    if (it == views().end()) {
        answerTyping("the page went");
        return;
    }
    HelperView& view = *it->second;
    if (!pending->before) {
        askFocusedField(view);
        return;
    }
    // The engine tells the caret's new place and the text around it apart: what it held is known
    // only from a telling after the commit, and may be of a field it left (then the field it
    // focused was empty).
    const std::string now = view.textBeforeCaret();
    if (view.textTold() != pending->told &&
        (holdsTyped(now, *pending->before, pending->text) || holdsTyped(now, "", pending->text))) {
        answerTyping("");
    }
}

void startTyping(const Message& message) {
    static std::uint64_t typingRounds = 0;
    answerTyping("another text came before the page's field took this one");
    const bool finite = std::isfinite(message.number(1)) && std::isfinite(message.number(2));
    const double rootX = finite ? std::clamp(message.number(1), -32768.0, 32767.0) : -1;
    const double rootY = finite ? std::clamp(message.number(2), -32768.0, 32767.0) : -1;
    const double seconds = std::clamp(std::isfinite(message.number(3)) ? message.number(3) : 0.0, 0.1, 600.0);
    const std::string& text = message.text(4);
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        send(Type::Committed, {message.integer(0), std::string(text.empty() ? "there is no text to type"
                                                                            : "the text is not UTF-8")});
        return;
    }
    for (const auto& [id, view] : views()) {
        const auto at =
            view->pointAt(static_cast<int>(std::lround(rootX)), static_cast<int>(std::lround(rootY)));
        if (!at) {
            continue;
        }
        Typing pending;
        pending.request = message.integer(0);
        pending.view = id;
        pending.x = at->first;
        pending.y = at->second;
        pending.text = text;
        pending.round = ++typingRounds;
        pending.poll = g_timeout_add(
            kFocusAskedEveryMilliseconds,
            [](gpointer) -> gboolean {
                advanceTyping();
                return G_SOURCE_CONTINUE;
            },
            nullptr);
        pending.timer = g_timeout_add(
            static_cast<guint>(seconds * 1000),
            [](gpointer) -> gboolean {
                typing()->timer = 0;
                answerTyping(typing()->before ? "the page's field did not take the text"
                                              : "no field of the page at the point took the focus");
                return G_SOURCE_REMOVE;
            },
            nullptr);
        typing() = std::move(pending);
        view->inputTold = advanceTyping;
        advanceTyping();
        return;
    }
    send(Type::Committed, {message.integer(0), std::string(kNoPageThere)});
}

// A look at a page for the app (one at a time): the page is asked, every little while until the
// bound passes, whether it shows what the app waits for; once it does, and has rendered it, the
// window's next paint puts it on the display and the app hears so.
struct Looking {
    std::int64_t request = 0;
    std::int64_t view = 0;
    bool end = false;
    std::string text;
    guint bound = 0;
    guint poll = 0;
    // A question to the page under way; which look it belongs to.
    bool asking = false;
    std::uint64_t round = 0;
};

constexpr guint kLookEveryMilliseconds = 50;

// Whether the page shows what is looked for: loaded, and scrolled to its end (the scroll position
// as the page keeps it), or with an element whose whole text is the text inside its window; asked
// again once the page has rendered twice more, so that what it says is what it rendered.
constexpr const char* kLookScript = R"(
const shows = () => {
  if (document.readyState !== 'complete' || !document.body) return false;
  if (end) {
    const s = document.scrollingElement || document.documentElement;
    return s.scrollHeight - s.clientHeight - s.scrollTop <= 1;
  }
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT);
  for (let e = walker.currentNode; e; e = walker.nextNode()) {
    if (e.textContent.trim() !== text) continue;
    const r = e.getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth &&
        r.bottom <= innerHeight) return true;
  }
  return false;
};
if (!shows()) return false;
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
return shows();
)";

std::optional<Looking>& looking() {
    static auto* l = new std::optional<Looking>;
    return *l;
}

std::uint64_t& lookRounds() {
    static std::uint64_t rounds = 0;
    return rounds;
}

void answerLook(const std::string& why) {
    auto& pending = looking();
    if (!pending) {
        return;
    }
    if (pending->bound) {
        g_source_remove(pending->bound);
    }
    if (pending->poll) {
        g_source_remove(pending->poll);
    }
    const std::int64_t request = pending->request;
    pending.reset();
    send(Type::Seen, {request, why});
}

void askPage() {
    auto& pending = looking();
    if (!pending) {
        return;
    }
    const auto it = views().find(pending->view);
    if (it == views().end()) {
        answerLook("the page went");
        return;
    }
    HelperView& view = *it->second;
    if (pending->asking || view.page().isLoading()) {
        return;
    }
    pending->asking = true;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "end", g_variant_new_int32(pending->end ? 1 : 0));
    g_variant_builder_add(&arguments, "{sv}", "text", g_variant_new_string(pending->text.c_str()));
    webkit_web_view_call_async_javascript_function(
        WEBKIT_WEB_VIEW(view.page().widget()), kLookScript, -1, g_variant_builder_end(&arguments),
        kDrawingWorld, nullptr, nullptr,
        +[](GObject* object, GAsyncResult* result, gpointer data) {
            const auto round = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
            bool shown = false;
            // A page that went away meanwhile (a navigation) answers with an error: asked again.
            if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(object), result, nullptr)) {
                shown = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
                g_object_unref(value);
            }
            auto& pending = looking();
            if (!pending || pending->round != round) {
                return;
            }
            const auto it = views().find(pending->view);
            if (!shown || it == views().end()) {
                pending->asking = false;
                return;
            }
            it->second->paintThen([round] {
                if (looking() && looking()->round == round) {
                    answerLook("");
                }
            });
        },
        reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(pending->round)));
}

void startLook(const Message& message) {
    answerLook("another look came before the page showed what this one waited for");
    const bool finite = std::isfinite(message.number(1)) && std::isfinite(message.number(2));
    const double rootX = finite ? std::clamp(message.number(1), -32768.0, 32767.0) : -1;
    const double rootY = finite ? std::clamp(message.number(2), -32768.0, 32767.0) : -1;
    const double seconds = std::clamp(std::isfinite(message.number(3)) ? message.number(3) : 0.0, 0.1, 600.0);
    const std::int64_t sight = message.integer(4);
    const std::string& text = message.text(5);
    const bool end = sight == static_cast<std::int64_t>(web::Sight::ScrolledToEnd);
    const char* refused = nullptr;
    if (!end && sight != static_cast<std::int64_t>(web::Sight::Text)) {
        refused = "nothing of the kind can be looked for";
    } else if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        refused = "the text is not UTF-8";
    } else if (!end && text.empty()) {
        refused = "there is no text to look for";
    }
    if (refused) {
        send(Type::Seen, {message.integer(0), std::string(refused)});
        return;
    }
    for (const auto& [id, view] : views()) {
        if (!view->pointAt(static_cast<int>(std::lround(rootX)), static_cast<int>(std::lround(rootY)))) {
            continue;
        }
        Looking pending;
        pending.request = message.integer(0);
        pending.view = id;
        pending.end = end;
        pending.text = end ? std::string() : text;
        pending.round = ++lookRounds();
        pending.bound = g_timeout_add(
            static_cast<guint>(seconds * 1000),
            [](gpointer) -> gboolean {
                looking()->bound = 0;
                answerLook(looking()->end ? "the page did not scroll to its end"
                                          : "the page did not show \"" + looking()->text + "\"");
                return G_SOURCE_REMOVE;
            },
            nullptr);
        pending.poll = g_timeout_add(
            kLookEveryMilliseconds,
            [](gpointer) -> gboolean {
                askPage();
                return G_SOURCE_CONTINUE;
            },
            nullptr);
        looking() = std::move(pending);
        askPage();
        return;
    }
    send(Type::Seen, {message.integer(0), std::string(kNoPageThere)});
}

void handle(const Message& message) {
    if (!wellFormed(message)) {
        return;
    }
    if (message.type == Type::Commit) {
        startTyping(message);
        return;
    }
    if (message.type == Type::Look) {
        startLook(message);
        return;
    }
    if (message.type == Type::ClearData) {
        const std::int64_t request = message.integer(0);
        PageEngine::clearWebsiteData([request](bool) { send(Type::Cleared, {request}); });
        return;
    }
    if (message.type == Type::CreateView) {
        const std::int64_t id = message.integer(0);
        if (views().count(id) || views().size() >= kMaxViews) {
            return;
        }
        // No window is made for a page that cannot be put anywhere.
        const std::int64_t named = message.integer(1);
        const unsigned long long parent =
            named == 0 ? helper().parent : static_cast<unsigned long long>(std::max<std::int64_t>(named, 0));
        if (const char* why = unusable(parent, named < 0)) {
            std::fprintf(stderr, "pellak-web: a page cannot be shown: %s\n", why);
            send(Type::ViewFailed, {id, std::string(why)});
            return;
        }
        views()[id] = std::make_unique<HelperView>(id, static_cast<unsigned long>(parent));
        if (views()[id]->failed()) {
            failView(id, parent == helper().parent ? "the app's window is gone" : "its window is gone");
        }
        return;
    }
    HelperView* view = viewOf(message);
    if (message.type == Type::Evaluate || message.type == Type::ReadTitle) {
        const std::int64_t id = message.integer(0);
        const std::int64_t request = message.integer(1);
        if (!view) {
            send(Type::Evaluated, {id, request, std::string()});
            return;
        }
        auto answer = [id, request](const std::string& result) {
            send(Type::Evaluated, {id, request, result});
        };
        if (message.type == Type::ReadTitle) {
            view->page().readTitle(answer);
        } else {
            view->page().evaluate(message.text(2), answer);
        }
        return;
    }
    if (!view) {
        return;
    }
    const bool command = web::countsAsCommand(message.type);
    if (command) {
        view->handled();
    }
    switch (message.type) {
    case Type::DestroyView:
        views().erase(message.integer(0));
        break;
    case Type::LoadURL:
        view->page().loadURL(message.text(1));
        break;
    case Type::LoadHTML:
        view->page().loadHTMLString(message.text(1), message.text(2));
        break;
    case Type::Stop:
        view->page().stopLoading();
        break;
    case Type::Reload:
        view->page().reload();
        break;
    case Type::GoBack:
        view->page().goBackBy(message.integer(1));
        break;
    case Type::GoForward:
        view->page().goForward();
        break;
    case Type::Place: {
        auto clampInt = [](std::int64_t value) {
            return static_cast<int>(std::clamp<std::int64_t>(value, -32768, 32767));
        };
        view->place(message.integer(1) != 0, clampInt(message.integer(2)), clampInt(message.integer(3)),
                    clampInt(message.integer(4)), clampInt(message.integer(5)), message.number(6));
        break;
    }
    case Type::Decide:
        if (message.integer(1) > 0) {
            view->page().decide(static_cast<std::uint64_t>(message.integer(1)), message.integer(2) != 0);
        }
        break;
    default:
        break;
    }
    if (command) {
        view->pushState();
    }
}

std::optional<std::string> argument(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::string(argv[i + 1]);
        }
    }
    return std::nullopt;
}

std::optional<long long> number(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (*end != '\0' || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const auto fd = number(argument(argc, argv, "--socket"));
    const auto parent = number(argument(argc, argv, "--parent"));
    const auto rules = argument(argc, argv, "--rules");
    const auto pages = argument(argc, argv, "--pages");
    if (!fd || *fd < 3 || *fd > 65535 || !parent || *parent == 0 || !rules) {
        std::fprintf(stderr, "usage: pellak-web --socket FD --parent XID --rules FOLDER [--pages FOLDER]\n");
        return 2;
    }
    // Should the app end without closing its end (it always does), this process goes with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check()) {
        std::fprintf(stderr, "pellak-web: the X display cannot be opened\n");
        return 3;
    }
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        std::fprintf(stderr, "pellak-web: the display is not X11\n");
        return 3;
    }
    // The engine's own processes, started from here, do not take the app's socket with them.
    fcntl(static_cast<int>(*fd), F_SETFD, FD_CLOEXEC);
    helper().parent = static_cast<unsigned long long>(*parent);
    helper().gdkHandler = XSetErrorHandler(onXError);
    GtkCssProvider* blank = gtk_css_provider_new();
    gtk_css_provider_load_from_data(blank, "window.pellak-page { background-color: white; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(blank),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The page scripts' module is kept beside this program.
    std::error_code noPath;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", noPath);
    kit::host::configurePages([pages] { return pages; }, [rules] { return *rules; },
                              noPath ? std::string()
                                     : (self.parent_path() / kit::host::kPageScriptsFolder).string());
    helper().loop = g_main_loop_new(nullptr, FALSE);
    helper().channel = std::make_unique<Channel>(static_cast<int>(*fd), handle,
                                                 [](const std::string&) { g_main_loop_quit(helper().loop); });
    send(Type::Hello, {kProtocolVersion});
    g_main_loop_run(helper().loop);
    // The app is gone: nothing of the pages is kept, and the engine's own processes end with ours.
    std::_Exit(0);
}
