// One page in WebKitGTK (kit/host/webengine/PageEngine.h): shared by the engine's module and its
// own process.

#include "kit/host/webengine/PageEngine.h"
#include "kit/host/WebKitView.h"
#include "kit/host/webengine/PageScripts.h"

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit::host {

namespace {

struct HostState {
    std::function<std::optional<std::string>()> pageFolder;
    std::function<std::string()> rulesFolder;
    std::string pageScriptsFolder;
    bool pageScriptsGiven = false;
    // A script's answer was carried out of its page whole (said once).
    bool toldUncut = false;
    std::vector<PageEngine*> engines;
    // The rule that keeps pages' pictures, scripts and style sheets inside the app's folder;
    // compiled once, on the first web view.
    WebKitUserContentFilter* fileFilter = nullptr;
    bool fileFilterAsked = false;
    bool fileFilterSettled = false;
    // Cookies, caches and storage of every web view: in memory only, never on disk, so the
    // session's addresses and cookies do not outlive it; emptied at logout.
    WebKitNetworkSession* session = nullptr;
    // The wait, once the last page went, before the session goes with the engine's processes.
    guint idleTimer = 0;
    // Told when a wait for the engine begins (true) and when it ends (false), outermost only.
    std::function<void(bool)> holdWhileWaiting;
    // How many waits for the engine are under way (they nest), and what the pages reported
    // meanwhile, in order, for after them.
    int waits = 0;
    std::deque<std::pair<PageEngine*, std::function<void(PageEvents&)>>> heldReports;
    guint heldReportsIdle = 0;
};

// Never destroyed: web views may still go at exit after static objects have.
HostState& state() {
    static HostState* s = new HostState;
    return *s;
}

// The end of a bounded wait for the engine that starts now, in GLib's monotonic microseconds.
gint64 deadlineAfterWait() {
    return g_get_monotonic_time() + static_cast<gint64>(kScriptWaitSeconds * G_USEC_PER_SEC);
}

// Reports what the pages held during the waits, in order, once none is under way; one that
// starts another wait leaves the rest for after it.
gboolean deliverHeldReports(gpointer) {
    HostState& s = state();
    s.heldReportsIdle = 0;
    while (s.waits == 0 && !s.heldReports.empty()) {
        auto [engine, report] = std::move(s.heldReports.front());
        s.heldReports.pop_front();
        report(engine->events());
    }
    return G_SOURCE_REMOVE;
}

// A wait for the engine alone. The engine answers on GLib's default main context, which the
// app's window, input, timers and run loop share: while one lasts, the host holds the app's own
// sources and the pages' reports wait, so that no code of the app runs inside the callback that
// waits (as on the road of the engine's own process, where the app waits on its socket).
class EngineWait {
public:
    EngineWait() {
        if (state().waits++ == 0 && state().holdWhileWaiting) {
            state().holdWhileWaiting(true);
        }
    }
    ~EngineWait() {
        HostState& s = state();
        if (--s.waits == 0) {
            if (s.holdWhileWaiting) {
                s.holdWhileWaiting(false);
            }
            if (!s.heldReports.empty() && !s.heldReportsIdle) {
                s.heldReportsIdle = g_idle_add_full(G_PRIORITY_DEFAULT, deliverHeldReports, nullptr, nullptr);
            }
        }
    }
    EngineWait(const EngineWait&) = delete;
    EngineWait& operator=(const EngineWait&) = delete;

    // Iterates the default context until done holds or the bound against a dead engine passes;
    // false then. Each iteration sleeps until the context has something to dispatch (the engine's
    // answer arrives as one of its sources), or until the bound.
    template <class Done> static bool until(Done done) {
        EngineWait wait;
        const gint64 deadline = deadlineAfterWait();
        GMainContext* context = g_main_context_default();
        bool passed = false;
        GSource* bound = g_timeout_source_new(
            static_cast<guint>(std::max<gint64>(0, (deadline - g_get_monotonic_time()) / 1000) + 1));
        g_source_set_callback(
            bound,
            [](gpointer data) {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &passed, nullptr);
        g_source_attach(bound, context);
        while (!done() && !passed && g_get_monotonic_time() < deadline) {
            g_main_context_iteration(context, TRUE);
        }
        g_source_destroy(bound);
        g_source_unref(bound);
        return done();
    }
};

// No page saves a file: a download the engine starts anyway (the pages' policy and the answers'
// decisions below leave it none) is cancelled before it has a file to write to.
void refuseDownload(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* refused, char*, gpointer) {
                         webkit_download_cancel(refused);
                         return TRUE;
                     }),
                     nullptr);
    webkit_download_cancel(download);
}

// The processes that run the pages: each is bounded by the engine's own watch over its memory (a
// page that takes more than kPageMemoryMegabytes has its process ended, as a crashed one, and the
// app shows its failure), and none is kept for reuse once its pages went (the cache model of a
// document browser keeps no spare process).
constexpr unsigned kPageMemoryMegabytes = 512;
constexpr double kPageMemoryPollSeconds = 1;

WebKitWebContext* pageContext() {
    static WebKitWebContext* const context = [] {
        WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
        webkit_memory_pressure_settings_set_memory_limit(memory, kPageMemoryMegabytes);
        // (Each threshold is set where the others already allow it.)
        webkit_memory_pressure_settings_set_strict_threshold(memory, 0.75);
        webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.5);
        webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
        webkit_memory_pressure_settings_set_poll_interval(memory, kPageMemoryPollSeconds);
        auto* made = WEBKIT_WEB_CONTEXT(
            g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
        webkit_memory_pressure_settings_free(memory);
        webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
        return made;
    }();
    return context;
}

// Once the last page went and none came for kEngineIdleSeconds, the session goes too, and with it
// the engine's network process: the next page starts afresh, as the first of a launch does.
void dropSessionWhenIdle() {
    HostState& s = state();
    if (!s.engines.empty() || !s.session || s.idleTimer) {
        return;
    }
    s.idleTimer = g_timeout_add(
        static_cast<guint>(kEngineIdleSeconds * 1000),
        [](gpointer) -> gboolean {
            HostState& held = state();
            held.idleTimer = 0;
            if (held.engines.empty() && held.session) {
                g_clear_object(&held.session);
            }
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

WebKitNetworkSession* networkSession() {
    if (state().idleTimer) {
        g_source_remove(state().idleTimer);
        state().idleTimer = 0;
    }
    if (!state().session) {
        state().session = webkit_network_session_new_ephemeral();
        g_signal_connect(state().session, "download-started", G_CALLBACK(refuseDownload), nullptr);
    }
    return state().session;
}

// An answer the engine would save rather than show: of a type it does not show, or one that asks
// to be saved (an attachment: its disposition's type, before any ";", as the engine reads it).
bool toBeSaved(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) {
        return true;
    }
    SoupMessageHeaders* headers =
        webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(decision));
    const char* field = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!field) {
        return false;
    }
    char* kind = g_strstrip(g_strndup(field, std::strcspn(field, ";")));
    const bool attachment = g_ascii_strcasecmp(kind, "attachment") == 0;
    g_free(kind);
    return attachment;
}

// The scheme of an address, in lower case; empty where it has none.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return scheme;
}

// The schemes the engine shows itself. A navigation to any other address (the app's own
// commands, "tel:", "mailto:") loads nothing: the engine refuses it as "cannot be shown".
bool engineShows(const std::string& url) {
    if (url.find(':') == std::string::npos) {
        return true;
    }
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "data" ||
           scheme == "blob" || scheme == "about";
}

// The engine's own pages (its report on the graphics, its document viewer, files of the program's
// resources): the engine loads them rather than refuse them, as documents of a site of their own.
bool engineOwnPage(const std::string& url) {
    const std::string scheme = schemeOf(url);
    return scheme == "webkit" || scheme == "webkit-pdfjs-viewer" || scheme == "resource";
}

void addFileFilter(WebKitWebView* web) {
    if (state().fileFilter) {
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(web),
                                               state().fileFilter);
    }
}

// A folder path as it stands in a "file:" address, written as a content rule's pattern: the bytes
// an address escapes are escaped, and every character a pattern gives a meaning is quoted.
std::string folderPattern(const std::string& folder) {
    static const std::string escapedInAddresses = " \"<>`#?{}%";
    static const std::string special = ".*+?()[]{}^$|\\/";
    std::string out;
    for (unsigned char c : folder) {
        if (c >= 0x80 || c < 0x20 || escapedInAddresses.find(static_cast<char>(c)) != std::string::npos) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        } else if (special.find(static_cast<char>(c)) != std::string::npos) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A JSON string literal of a text made of printable ASCII.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Gives the rule to every web view made before it was ready.
void fileFilterReady();

// The text of a script's answer as the app gets it: at most WebEngine::kLongestAnswer bytes. A
// longer one is cut where the engine keeps it, before a copy of it is made.
std::string answerOf(JSCValue* value) {
    JSCValue* cut = jsc_context_evaluate(jsc_value_get_context(value),
                                         "(function (value, most) { var text = String(value); return "
                                         "text.length > most ? text.slice(0, most) : text; })",
                                         -1);
    JSCValue* shown =
        cut && jsc_value_is_function(cut)
            ? jsc_value_function_call(cut, JSC_TYPE_VALUE, value, G_TYPE_UINT,
                                      static_cast<guint>(WebEngine::kLongestAnswer), G_TYPE_NONE)
            : nullptr;
    // Nothing thrown there stays with the engine's context.
    jsc_context_clear_exception(jsc_value_get_context(value));
    std::string text;
    if (shown && jsc_value_is_string(shown)) {
        char* string = jsc_value_to_string(shown);
        text = WebEngine::cutAnswer(string ? string : "");
        g_free(string);
    }
    if (shown) {
        g_object_unref(shown);
    }
    if (cut) {
        g_object_unref(cut);
    }
    return text;
}

// Navigations are judged one by one (decide-policy); what a page loads into itself is not, so a
// content rule blocks every "file:" picture, script, style sheet, font and media load outside the
// folder the app names (a page of the package loading "file:///etc/..." gets nothing).
void askForFileFilter() {
    if (state().fileFilterAsked) {
        return;
    }
    state().fileFilterAsked = true;
    const std::string types =
        R"("resource-type": ["image", "style-sheet", "script", "font", "raw", "svg-document", "media"])";
    std::string rules =
        R"([{"trigger": {"url-filter": "^file:", )" + types + R"(}, "action": {"type": "block"}})";
    if (auto folder = (state().pageFolder ? state().pageFolder() : std::nullopt)) {
        std::error_code ec;
        std::vector<std::string> forms = {*folder};
        const auto real = std::filesystem::weakly_canonical(*folder, ec).string();
        if (!ec && real != *folder) {
            forms.push_back(real);
        }
        for (const auto& form : forms) {
            std::string path = form;
            while (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
            rules += R"(, {"trigger": {"url-filter": )" + jsonText("^file://" + folderPattern(path) + "/") +
                     ", " + types + R"(}, "action": {"type": "ignore-previous-rules"}})";
        }
    }
    rules += "]";
    // The compiled rule lives in the sandbox, readable by the user alone.
    const std::filesystem::path folder = state().rulesFolder ? state().rulesFolder() : std::string();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, made);
    const std::string storage = folder.string();
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(storage.c_str());
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    webkit_user_content_filter_store_save(
        store, "app-files", source, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
                WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
            state().fileFilterSettled = true;
            if (!filter) {
                std::fprintf(stderr, "web view: the rule for local files could not be made: %s\n",
                             error ? error->message : "unknown error");
                if (error) {
                    g_error_free(error);
                }
                g_object_unref(object);
                return;
            }
            state().fileFilter = filter;
            fileFilterReady();
            g_object_unref(object);
        },
        nullptr);
    g_bytes_unref(source);
    // The first page must not load before the rule holds: wait for it here, a bounded time (it
    // takes milliseconds).
    EngineWait::until([] { return state().fileFilterSettled; });
}

// The engine does not tell which frame started a navigation, and a document in a sub-frame that
// the person clicked into may navigate the top document, to a command too: the app would take it
// for the shown document's. So no document but the top one may navigate the top at all, and the
// engine itself holds that: every document of a page is sandboxed as if its server had said so,
// with every freedom a document has without a sandbox but that one. The top document still moves
// itself, as a sandboxed one always may; a sub-frame's document takes its parent's sandbox with
// it, whatever element holds it and however that came to be (given its address late, inside a
// shadow root, made under a prefixed name), and a page's own sandbox only narrows it. Nor may any
// document save a file (a download): no part of the app keeps what a page hands it that way.
// Nor may any document take the pointer (pointer lock): the person's pointer stays the window's.
constexpr const char* kPagePolicy =
    "sandbox allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox "
    "allow-modals allow-presentation allow-orientation-lock allow-storage-access-by-user-activation";

// The script world of the engine's own scripts, apart from the page's.
constexpr const char* kEngineWorld = "pellak-engine";

// The engine does not tell which document moves the top through its history either, and a
// sub-frame reaches the top's history (its history.back() takes the top back when the top moved
// last), which no sandbox stops. So the top document tells when it asks for such a move itself,
// and how far: its history functions (those of its own script world, wrapped before any of its
// scripts runs) raise an event on it, which only it and documents of its own origin can, and a
// script of the engine's world hears the event and tells the engine. A move through the history
// goes on when the app or the top document asked for one to that entry; any other is a
// sub-frame's, and is refused. The listener posts to the handler by its name.
constexpr const char* kTraversalHandler = "traversal";
constexpr const char* kTraversalWrapper = R"((function () {
  var doc = document, dispatch = EventTarget.prototype.dispatchEvent, Made = CustomEvent;
  function tell(delta) { dispatch.call(doc, new Made('pellak-traversal', {detail: delta})); }
  var proto = History.prototype, back = proto.back, forward = proto.forward, go = proto.go;
  proto.back = {back() { tell(-1); return back.apply(this, arguments); }}.back;
  proto.forward = {forward() { tell(1); return forward.apply(this, arguments); }}.forward;
  proto.go = {go(delta) { if (delta | 0) { tell(delta | 0); } return go.apply(this, arguments); }}.go;
})();)";
constexpr const char* kTraversalListener = R"(document.addEventListener('pellak-traversal', function (event) {
  window.webkit.messageHandlers.traversal.postMessage(Number(event.detail) | 0);
}, true);)";
// Nor does the engine ask anything for a move within the top document (to an entry the top pushed),
// which a sub-frame's history.back() makes as well when the top moved last. So a sub-frame's
// history functions (of its own script world, wrapped before any of its scripts runs, with what
// they call taken then) move nothing without the person's gesture in it: a frame moves only its
// own history, and only when the person asks. A move of no entries (a reload of itself) goes on.
constexpr const char* kFrameHistoryGuard = R"((function () {
  if (window.top === window) { return; }
  var apply = Reflect.apply, proto = History.prototype;
  var back = proto.back, forward = proto.forward, go = proto.go;
  var activation = typeof UserActivation === 'function' ? navigator.userActivation : null;
  var active = activation ? Object.getOwnPropertyDescriptor(UserActivation.prototype, 'isActive').get : null;
  function asked() { return !!active && apply(active, activation, []) === true; }
  proto.back = {back() { if (asked()) { return apply(back, this, arguments); } }}.back;
  proto.forward = {forward() { if (asked()) { return apply(forward, this, arguments); } }}.forward;
  proto.go = {go(delta) { if (!(delta | 0) || asked()) { return apply(go, this, arguments); } }}.go;
})();)";
// A move within a document (the top's or a sub-frame's) asks the engine nothing: every document
// tells, when the engine has moved it through the history, by the same handler (a move of no
// entries), so that the ask it spent is dropped.
constexpr const char* kMovedListener = R"(addEventListener('popstate', function (event) {
  if (event.isTrusted) { window.webkit.messageHandlers.traversal.postMessage(0); }
}, true);)";

void addTraversalScripts(WebKitWebView* web, GCallback heard, gpointer data) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web);
    g_signal_connect(content, (std::string("script-message-received::") + kTraversalHandler).c_str(), heard,
                     data);
    webkit_user_content_manager_register_script_message_handler(content, kTraversalHandler, kEngineWorld);
    WebKitUserScript* scripts[] = {
        webkit_user_script_new(kTraversalWrapper, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
        webkit_user_script_new(kFrameHistoryGuard, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
        webkit_user_script_new_for_world(kTraversalListener, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kEngineWorld, nullptr,
                                         nullptr),
        webkit_user_script_new_for_world(kMovedListener, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kEngineWorld, nullptr,
                                         nullptr)};
    for (WebKitUserScript* script : scripts) {
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
}

// The engine's switch that gives a main frame's navigation to another site a process of its own;
// null where this engine has none by that name.
WebKitFeature* crossSiteProcessSwap() {
    // Kept for the life of the process, as the feature found in it is.
    static WebKitFeatureList* const all = webkit_settings_get_all_features();
    static WebKitFeature* const found = [] {
        for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
            WebKitFeature* feature = webkit_feature_list_get(all, i);
            if (std::strcmp(webkit_feature_get_identifier(feature), "ProcessSwapOnCrossSiteNavigation") ==
                0) {
                return feature;
            }
        }
        return static_cast<WebKitFeature*>(nullptr);
    }();
    return found;
}

// Lets a navigation to an address the engine does not show go on to the engine's refusal in the
// page's own process. The engine would first start a new process for the address's host, as for
// any other site, only to refuse the address there: a whole process started and dropped for every
// command a page sends. Nothing of another site loads here (the engine shows no document at such
// an address; its own pages are left out of this), and every other navigation to another site
// still gets a process of its own.
void refuseInPlace(WebKitWebView* web, WebKitPolicyDecision* decision) {
    WebKitFeature* swap = crossSiteProcessSwap();
    WebKitSettings* settings = webkit_web_view_get_settings(web);
    const bool swaps = swap && webkit_settings_get_feature_enabled(settings, swap);
    if (swaps) {
        webkit_settings_set_feature_enabled(settings, swap, FALSE);
    }
    // The engine chooses the navigation's process inside this call.
    webkit_policy_decision_use(decision);
    if (swaps) {
        webkit_settings_set_feature_enabled(settings, swap, TRUE);
    }
}

WebViewNavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return WebViewNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return WebViewNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return WebViewNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return WebViewNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return WebViewNavigationType::FormResubmitted;
    default:
        return WebViewNavigationType::Other;
    }
}

// The engine loads the module that runs the app's scripts into each page process it starts from
// now on: given before the first page, so into every one.
void givePageScripts() {
    if (std::exchange(state().pageScriptsGiven, true)) {
        return;
    }
    const std::string& folder = state().pageScriptsFolder;
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
        webkit_web_context_set_web_process_extensions_directory(pageContext(), folder.c_str());
    }
}

// A page holds no power beyond its view: it opens no print dialog (which would outlive it), goes
// to no full screen, takes no pointer, and every permission it asks for (place, camera and
// microphone, notifications, clipboard, storage, devices, the pointer) is answered no here, by the
// app, on both roads, never left to what the engine would do by default.
gboolean refusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) {
    return TRUE;
}

gboolean refusePermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean refusePermissionState(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

gboolean refuseFullScreen(WebKitWebView*, gpointer) {
    return TRUE;
}

void refusePowers(WebKitWebView* web) {
    webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(web), FALSE);
    g_signal_connect(web, "print", G_CALLBACK(refusePrint), nullptr);
    g_signal_connect(web, "permission-request", G_CALLBACK(refusePermission), nullptr);
    g_signal_connect(web, "query-permission-state", G_CALLBACK(refusePermissionState), nullptr);
    g_signal_connect(web, "enter-fullscreen", G_CALLBACK(refuseFullScreen), nullptr);
}

} // namespace

void configurePages(std::function<std::optional<std::string>()> pageFolder,
                    std::function<std::string()> rulesFolder, std::string pageScriptsFolder) {
    state().pageFolder = std::move(pageFolder);
    state().rulesFolder = std::move(rulesFolder);
    state().pageScriptsFolder = std::move(pageScriptsFolder);
}

PageEngine::PageEngine(PageEvents& events) : events_(events) {
    givePageScripts();
    widget_ =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", pageContext(), "network-session",
                                networkSession(), "default-content-security-policy", kPagePolicy, nullptr));
    g_object_ref_sink(widget_);
    // Pages of the app's folder reach no other file or site through scripts.
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget_));
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    // The pages are documents: the engine draws them without compositing layers through OpenGL,
    // which would cost the page's process the GL driver's working memory (about 90 MB where the
    // driver rasterizes in software, as on a machine without a graphics card) for nothing shown.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    refusePowers(WEBKIT_WEB_VIEW(widget_));
    askForFileFilter();
    addFileFilter(WEBKIT_WEB_VIEW(widget_));
    g_signal_connect(widget_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(widget_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(widget_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(widget_, "notify::title", G_CALLBACK(onTitle), this);
    g_signal_connect(widget_, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
    g_signal_connect(widget_, "notify::uri", G_CALLBACK(onURI), this);
    g_signal_connect(widget_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
    addTraversalScripts(web(), G_CALLBACK(onTraversalAsked), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(web()), "changed", G_CALLBACK(onHistoryChanged),
                     this);
    state().engines.push_back(this);
}

PageEngine::~PageEngine() {
    auto& engines = state().engines;
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
    std::erase_if(state().heldReports, [this](const auto& held) { return held.first == this; });
    g_signal_handlers_disconnect_by_data(widget_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(web()), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(web()), this);
    dropTraversals([](WebKitBackForwardListItem*) { return true; });
    // Navigations still waiting for the app go nowhere.
    for (auto& [number, pending] : pending_) {
        webkit_policy_decision_ignore(pending.decision);
        g_object_unref(pending.decision);
    }
    pending_.clear();
    webkit_web_view_stop_loading(web());
    g_object_unref(widget_);
    dropSessionWhenIdle();
}

WebKitWebView* PageEngine::web() const {
    return WEBKIT_WEB_VIEW(widget_);
}

void PageEngine::loadURL(const std::string& url) {
    webkit_web_view_load_uri(web(), url.c_str());
}
void PageEngine::loadHTMLString(const std::string& html, const std::string& baseURL) {
    webkit_web_view_load_html(web(), html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}
void PageEngine::stopLoading() {
    webkit_web_view_stop_loading(web());
}
void PageEngine::reload() {
    webkit_web_view_reload(web());
}
// The app's moves go to the entry next to the shown one, as asked (the engine's own back and
// forward may pass over entries a page pushed, and not always): the entry the ask holds for.
void PageEngine::goBack() {
    goBackBy(1);
}
void PageEngine::goBackBy(std::int64_t steps) {
    if (steps < 1) {
        return;
    }
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(web());
    GList* back = webkit_back_forward_list_get_back_list(list);
    const std::int64_t before = static_cast<std::int64_t>(g_list_length(back));
    g_list_free(back);
    if (before == 0) {
        return;
    }
    const int offset = -static_cast<int>(std::min(steps, before));
    if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset)) {
        askTraversal(item);
        webkit_web_view_go_to_back_forward_list_item(web(), item);
    }
}
void PageEngine::goForward() {
    if (WebKitBackForwardListItem* item =
            webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(web()))) {
        askTraversal(item);
        webkit_web_view_go_to_back_forward_list_item(web(), item);
    }
}
bool PageEngine::canGoBack() const {
    return webkit_web_view_can_go_back(web());
}
bool PageEngine::canGoForward() const {
    return webkit_web_view_can_go_forward(web());
}
bool PageEngine::isLoading() const {
    return webkit_web_view_is_loading(web());
}
std::string PageEngine::currentURL() const {
    const char* uri = webkit_web_view_get_uri(web());
    return uri ? uri : "";
}
// (Bounded here, before a page's title of millions of characters is copied or sent anywhere.)
std::string PageEngine::title() const {
    const char* title = webkit_web_view_get_title(web());
    return title ? WebEngine::cutTitle(std::string(title, ::strnlen(title, WebEngine::kLongestTitle + 4)))
                 : "";
}
double PageEngine::estimatedProgress() const {
    return webkit_web_view_get_estimated_load_progress(web());
}

void PageEngine::setZoom(double zoom) {
    const double kept = std::isfinite(zoom) ? std::clamp(zoom, 0.25, 8.0) : 1.0;
    if (webkit_web_view_get_zoom_level(web()) != kept) {
        webkit_web_view_set_zoom_level(web(), kept);
    }
}

void PageEngine::filterReady() {
    addFileFilter(web());
}

void PageEngine::decide(std::uint64_t decision, bool allowed) {
    const auto it = pending_.find(decision);
    if (it == pending_.end()) {
        return;
    }
    const Pending pending = it->second;
    pending_.erase(it);
    if (allowed && pending.mayGo) {
        webkit_policy_decision_use(pending.decision);
    } else {
        webkit_policy_decision_ignore(pending.decision);
    }
    g_object_unref(pending.decision);
}

void PageEngine::evaluate(const std::string& script, std::function<void(const std::string&)> done) {
    struct Ask {
        std::string script;
        std::function<void(const std::string&)> done;
    };
    auto* ask = new Ask{script, std::move(done)};
    WebKitUserMessage* message = webkit_user_message_new(kPageScriptMessage, pageScriptBytes(script));
    webkit_web_view_send_message_to_page(
        web(), message, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Ask> ask(static_cast<Ask*>(data));
            GError* error = nullptr;
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(object), result, &error);
            const bool unheard = error && g_error_matches(error, WEBKIT_USER_MESSAGE_ERROR,
                                                          WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE);
            if (error) {
                g_error_free(error);
            }
            if (reply) {
                const std::string answer =
                    WebEngine::cutAnswer(pageScriptBytes(webkit_user_message_get_parameters(reply)));
                g_object_unref(reply);
                ask->done(answer);
            } else if (unheard) {
                // The page's process has not the module (its folder is missing beside the
                // program): the engine's own call still answers, cut only once it has left the page.
                if (!std::exchange(state().toldUncut, true)) {
                    std::fprintf(stderr,
                                 "web view: the page scripts' module is not loaded (looked for in \"%s\"): a "
                                 "script's answer leaves its page whole\n",
                                 state().pageScriptsFolder.c_str());
                }
                run(WEBKIT_WEB_VIEW(object), ask->script, nullptr, std::move(ask->done));
            } else {
                ask->done(std::string());
            }
        },
        ask);
}

void PageEngine::readTitle(std::function<void(const std::string&)> done) {
    const std::string script = "document.title.slice(0, " + std::to_string(WebEngine::kLongestTitle) + ")";
    run(web(), script, kEngineWorld,
        [done = std::move(done)](const std::string& title) { done(WebEngine::cutTitle(title)); });
}

void PageEngine::run(WebKitWebView* web, const std::string& script, const char* world,
                     std::function<void(const std::string&)> done) {
    auto* holder = new std::function<void(const std::string&)>(std::move(done));
    webkit_web_view_evaluate_javascript(
        web, script.c_str(), static_cast<gssize>(script.size()), world, nullptr, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* answer = static_cast<std::function<void(const std::string&)>*>(data);
            GError* error = nullptr;
            std::string text;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
            if (value) {
                if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                    text = answerOf(value);
                }
                g_object_unref(value);
            }
            if (error) {
                g_error_free(error);
            }
            (*answer)(text);
            delete answer;
        },
        holder);
}

void PageEngine::clearWebsiteData(std::function<void(bool)> done) {
    if (!state().session) {
        done(true);
        return;
    }
    auto* holder = new std::function<void(bool)>(std::move(done));
    webkit_website_data_manager_clear(
        webkit_network_session_get_website_data_manager(state().session), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer data) {
            auto* answer = static_cast<std::function<void(bool)>*>(data);
            GError* error = nullptr;
            const bool cleared = webkit_website_data_manager_clear_finish(
                WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
            if (!cleared) {
                std::fprintf(stderr, "web view: the pages' data could not be cleared: %s\n",
                             error ? error->message : "unknown error");
            }
            if (error) {
                g_error_free(error);
            }
            (*answer)(cleared);
            delete answer;
        },
        holder);
}

// What pages stored (cookies, caches, local storage, credentials) is dropped before the next
// page can load: the call waits for the engine, a bounded time (it takes milliseconds).
void PageEngine::clearWebsiteDataAndWait() {
    auto done = std::make_shared<bool>(false);
    clearWebsiteData([done](bool) { *done = true; });
    if (!EngineWait::until([&done] { return *done; })) {
        std::fprintf(stderr, "web view: the pages' data was not cleared within %.0f s\n", kScriptWaitSeconds);
    }
}

// Which frame navigates, and which one started it, is not told by the engine's public interface.
// A navigation to an address the engine does not show (a command to the app) is therefore let
// through to the engine, which refuses it: it reports that refusal (load-failed, "cannot show")
// for the main frame alone, and only then is the app told of it, with the document that sent it.
// A sub-frame's such navigation of itself ends inside the engine, unseen by the app; one of the
// top never starts (kPagePolicy above).
int PageEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int kind, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    const auto type = static_cast<WebKitPolicyDecisionType>(kind);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // An answer the engine would save is not taken, in any frame: the engine starts no
        // download for it.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (toBeSaved(response)) {
            webkit_policy_decision_ignore(decision);
        } else {
            webkit_policy_decision_use(decision);
        }
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const WebViewNavigationType navigation =
        navigationType(webkit_navigation_action_get_navigation_type(action));
    WebRequest request;
    request.url = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        navigation == WebViewNavigationType::BackForward && !self->takeTraversal()) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // A navigation opening a new window is not the shown document's, nor is a redirect to an
    // address the engine does not show: a server sent that, no document did.
    const bool redirect = webkit_navigation_action_is_redirect(action);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !redirect) {
        self->refusalAskedLast_ = !engineShows(request.url);
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !engineShows(request.url) && !redirect) {
        self->awaitRefusal(request.url, navigation);
        if (engineOwnPage(request.url)) {
            webkit_policy_decision_use(decision);
        } else {
            refuseInPlace(self->web(), decision);
        }
        return TRUE;
    }
    // A redirect to a shown address is the server's answer to a navigation already let go, in the
    // frame that navigates: it goes on there when the app allows it, and is the main frame's while
    // the main frame's load is under way (its document is not shown yet). A redirect to an address
    // the engine does not show, and a new window, never go on: the app hears of them as no
    // document's of the main frame.
    const bool navigates =
        type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (!redirect || engineShows(request.url));
    request.mainFrame = navigates && (!redirect || self->mainLoading_);
    request.mainDocumentURL = request.mainFrame ? request.url : self->committed_;
    // The engine waits for the answer, which may come after this returns.
    const std::uint64_t number = self->nextDecision_++;
    self->pending_[number] = Pending{WEBKIT_POLICY_DECISION(g_object_ref(decision)), navigates};
    self->report(
        [request, navigation, number](PageEvents& e) { e.shouldStart(request, navigation, number); });
    return TRUE;
}

void PageEngine::awaitRefusal(const std::string& url, WebViewNavigationType type) {
    // Sub-frames' entries are never matched: keep the newest few.
    constexpr std::size_t kAwaited = 32;
    if (awaited_.size() >= kAwaited) {
        awaited_.erase(awaited_.begin());
    }
    awaited_.push_back({url, type});
}

// The main frame's refused navigation to the address, when the engine was awaiting one.
std::optional<WebViewNavigationType> PageEngine::takeAwaited(const std::string& url) {
    for (auto it = awaited_.begin(); it != awaited_.end(); ++it) {
        if (it->first == url) {
            const auto type = it->second;
            awaited_.erase(it);
            return type;
        }
    }
    return std::nullopt;
}

// The engine reports a start before it refuses a main-frame navigation to an address it does
// not show (naming the page shown as the one it loads). A start that follows the question about
// such a navigation, or that names an address awaited, is therefore held until the next event
// tells which it was: the refusal (no load at all: the app hears of the command, and of no start
// or end, which would have it take the page for loaded again) or a page's load (a redirect, a
// commit or another failure: the start is told then). Any other start is told at once. However
// long the engine takes to refuse, nothing but the next event decides.
bool PageEngine::awaits(const std::string& url) const {
    return std::any_of(awaited_.begin(), awaited_.end(),
                       [&url](const auto& entry) { return entry.first == url; });
}

bool PageEngine::dropHeldStart() {
    return std::exchange(heldStart_, false);
}

void PageEngine::releaseHeldStart() {
    if (dropHeldStart()) {
        reportStart();
    }
}

void PageEngine::reportStart() {
    failed_ = false;
    report([](PageEvents& e) { e.didStart(); });
}

void PageEngine::onLoadChanged(WebKitWebView*, int kind, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    const auto event = static_cast<WebKitLoadEvent>(kind);
    if (event == WEBKIT_LOAD_STARTED) {
        self->mainLoading_ = true;
        // A start held before is a refusal's that will not come: the navigation it began gave way.
        self->dropHeldStart();
        if (self->refusalAskedLast_ || self->awaits(self->currentURL())) {
            self->heldStart_ = true;
            return;
        }
        self->reportStart();
        return;
    }
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
        self->mainLoading_ = false;
    }
    if (event == WEBKIT_LOAD_FINISHED && self->commandEnd_) {
        // The end of a refused command's load: the app saw no start, or is owed an end.
        self->commandEnd_ = false;
        if (self->owedFinish_) {
            self->owedFinish_ = false;
            self->report([](PageEvents& e) { e.didFinish(); });
        }
        return;
    }
    self->releaseHeldStart();
    if (event == WEBKIT_LOAD_COMMITTED) {
        self->committed_ = self->currentURL();
        self->readyState_ = "loading";
        ++self->documents_;
        self->awaited_.clear();
        // What the document before asked for went with it.
        self->dropTraversals([](WebKitBackForwardListItem*) { return true; });
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // Loaded, or failed: nothing more loads into the document shown.
        self->readyState_ = "complete";
        if (!self->failed_) {
            self->report([](PageEvents& e) { e.didFinish(); });
        }
    }
}

// Same-document moves (fragments, history entries a page pushes) change the document's address
// without a load.
void PageEngine::onURI(void*, void*, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    if (!self->committed_.empty() && !self->isLoading() && !self->heldStart_) {
        self->committed_ = self->currentURL();
    }
}

// The engine's own error page (English, with no way back into the app) is never shown: the
// page before stays, and the app tells the failure in its own words. A load cancelled by the
// next one, or by the app, is no failure.
int PageEngine::onLoadFailed(WebKitWebView*, int, char* failingURI, void* failure, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    auto* error = static_cast<GError*>(failure);
    if (error && failingURI &&
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
        if (auto type = self->takeAwaited(failingURI)) {
            // The main frame's document asked for it: now the app hears of it (a command runs
            // there), with the document that sent it. Nothing loads whatever it answers.
            self->commandEnd_ = true;
            self->owedFinish_ = !self->dropHeldStart();
            WebRequest request{failingURI, failingURI, true};
            self->report([request, kind = *type](PageEvents& e) { e.commandSent(request, kind); });
            return TRUE;
        }
    }
    // A load cancelled before the app heard of its start is none, for the app.
    const bool cancelled =
        error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    if (cancelled) {
        self->dropHeldStart();
    } else {
        self->releaseHeldStart();
    }
    self->mainLoading_ = false;
    self->failed_ = true;
    if (cancelled) {
        return TRUE;
    }
    self->report([code = error ? long(error->code) : 0L, message = std::string(error ? error->message : "")](
                     PageEvents& e) { e.didFail(code, message); });
    return TRUE;
}

void PageEngine::onTitle(void*, void*, void* data) {
    static_cast<PageEngine*>(data)->report([](PageEvents& e) { e.titleChanged(); });
}

// The top document asked for a move through its history, by so many entries: the next move the
// engine asks about goes on, when there is an entry that far to go to (an ask that goes nowhere
// is no ask). A move of no entries is a document's move within itself, done: the engine asked
// nothing for it, and the ask that went to the entry it reached is dropped.
void PageEngine::onTraversalAsked(void*, void* value, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    const int delta = jsc_value_to_int32(static_cast<JSCValue*>(value));
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(self->web());
    if (delta != 0) {
        self->askTraversal(webkit_back_forward_list_get_nth_item(list, delta));
        return;
    }
    WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list);
    self->dropTraversals([current](WebKitBackForwardListItem* to) { return to == current; });
}

void PageEngine::askTraversal(WebKitBackForwardListItem* to) {
    if (to) {
        traversals_.push_back(WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(to)));
    }
}

bool PageEngine::takeTraversal() {
    if (traversals_.empty()) {
        return false;
    }
    g_object_unref(traversals_.front());
    traversals_.erase(traversals_.begin());
    return true;
}

void PageEngine::dropTraversals(const std::function<bool(WebKitBackForwardListItem*)>& dropped) {
    std::erase_if(traversals_, [&dropped](WebKitBackForwardListItem* to) {
        if (!dropped(to)) {
            return false;
        }
        g_object_unref(to);
        return true;
    });
}

// An ask whose entry left the list (entries pushed after going back) goes nowhere any longer.
void PageEngine::onHistoryChanged(void*, void*, void* removed, void* data) {
    static_cast<PageEngine*>(data)->dropTraversals(
        [removed](WebKitBackForwardListItem* to) { return g_list_find(static_cast<GList*>(removed), to); });
}

void PageEngine::onProgress(void*, void*, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    self->report([progress = self->estimatedProgress()](PageEvents& e) { e.progressChanged(progress); });
}

// The engine's web process ended under the page (a crash, the system ending it for memory, a kill):
// the page is gone, and what was under way with it.
void PageEngine::onProcessTerminated(WebKitWebView*, int reason, void* data) {
    auto* self = static_cast<PageEngine*>(data);
    self->dropHeldStart();
    self->mainLoading_ = false;
    self->commandEnd_ = false;
    self->owedFinish_ = false;
    self->awaited_.clear();
    self->failed_ = true;
    self->readyState_.clear();
    const auto kind = static_cast<WebKitWebProcessTerminationReason>(reason);
    const std::string why = kind == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the page used too much memory"
                            : kind == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "the page's process was ended"
                                                                             : "the page's process crashed";
    self->report([why](PageEvents& e) { e.pageEnded(why); });
}

void PageEngine::report(std::function<void(PageEvents&)> what) {
    if (state().waits > 0) {
        state().heldReports.emplace_back(this, std::move(what));
        return;
    }
    what(events_);
}

void holdWhileWaiting(std::function<void(bool)> hold) {
    state().holdWhileWaiting = std::move(hold);
}

namespace {

void fileFilterReady() {
    for (PageEngine* engine : state().engines) {
        engine->filterReady();
    }
}

} // namespace

} // namespace kit::host
