// The browser engine's module: kit::WebEngine on WebKitGTK, each web view a WebKitGTK widget laid
// over the host window's drawing area (kit/host/WebKitView.h tells how it behaves,
// kit/host/WebEngineModule.h how the host loads it). Nothing here links the kit's libraries:
// what the module needs of the app comes through the host's WebEngineHost.

#include "kit/host/WebEngineModule.h"
#include "kit/host/WebKitView.h"

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit::host {

namespace {

class WebKitEngine;

struct HostState {
    // What the host gave when it opened the module.
    const WebEngineHost* host = nullptr;
    std::vector<WebKitEngine*> engines;
    // The rule that keeps pages' pictures, scripts and style sheets inside the app's folder;
    // compiled once, on the first web view.
    WebKitUserContentFilter* fileFilter = nullptr;
    bool fileFilterAsked = false;
    bool fileFilterSettled = false;
    // Cookies, caches and storage of every web view: in memory only, never on disk, so the
    // session's addresses and cookies do not outlive it; emptied at logout.
    WebKitNetworkSession* session = nullptr;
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

WebKitNetworkSession* networkSession() {
    if (!state().session) {
        state().session = webkit_network_session_new_ephemeral();
    }
    return state().session;
}

// What pages stored (cookies, caches, local storage, credentials) is dropped before the next
// page can load: the call waits for the engine, a bounded time (it takes milliseconds).
void clearWebsiteData() {
    if (!state().session) {
        return;
    }
    struct Wait {
        bool done = false;
        bool abandoned = false;
    };
    auto* wait = new Wait;
    webkit_website_data_manager_clear(
        webkit_network_session_get_website_data_manager(state().session), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result,
                                                          &error)) {
                std::fprintf(stderr, "web view: the pages' data could not be cleared: %s\n",
                             error ? error->message : "unknown error");
            }
            if (error) {
                g_error_free(error);
            }
            auto* waiting = static_cast<Wait*>(data);
            if (waiting->abandoned) {
                delete waiting;
            } else {
                waiting->done = true;
            }
        },
        wait);
    const gint64 deadline = deadlineAfterWait();
    while (!wait->done && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(g_main_context_default(), FALSE)) {
            g_usleep(1000);
        }
    }
    if (wait->done) {
        delete wait;
    } else {
        wait->abandoned = true; // freed by the answer, whenever it comes
        std::fprintf(stderr, "web view: the pages' data was not cleared within %.0f s\n", kScriptWaitSeconds);
    }
}

// The schemes the engine shows itself. A navigation to any other address (the app's own
// commands, "tel:", "mailto:") loads nothing: the engine refuses it as "cannot be shown".
bool engineShows(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) {
        return true;
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "data" ||
           scheme == "blob" || scheme == "about";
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
    if (auto folder = state().host->pageFolder()) {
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
    const std::filesystem::path folder = state().host->rulesFolder();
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
    const gint64 deadline = deadlineAfterWait();
    while (!state().fileFilterSettled && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(g_main_context_default(), FALSE)) {
            g_usleep(1000);
        }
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

class WebKitEngine : public WebEngine {
public:
    WebKitEngine(WebView& view, Client& client) : view_(view), client_(client) {
        widget_ =
            GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", networkSession(), nullptr));
        g_object_ref_sink(widget_);
        gtk_widget_set_halign(widget_, GTK_ALIGN_START);
        gtk_widget_set_valign(widget_, GTK_ALIGN_START);
        gtk_widget_set_visible(widget_, FALSE);
        // Pages of the app's folder reach no other file or site through scripts.
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget_));
        webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
        webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
        askForFileFilter();
        addFileFilter(WEBKIT_WEB_VIEW(widget_));
        g_signal_connect(widget_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(widget_, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(widget_, "load-failed", G_CALLBACK(onLoadFailed), this);
        g_signal_connect(widget_, "notify::title", G_CALLBACK(onTitle), this);
        g_signal_connect(widget_, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
        g_signal_connect(widget_, "notify::uri", G_CALLBACK(onURI), this);
        gtk_overlay_add_overlay(GTK_OVERLAY(state().host->overlay), widget_);
        state().engines.push_back(this);
    }

    ~WebKitEngine() override {
        auto& engines = state().engines;
        engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
        g_signal_handlers_disconnect_by_data(widget_, this);
        if (holdTimer_) {
            g_source_remove(holdTimer_);
        }
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(widget_));
        if (gtk_widget_get_parent(widget_)) {
            gtk_overlay_remove_overlay(GTK_OVERLAY(state().host->overlay), widget_);
        }
        g_object_unref(widget_);
    }

    void loadURL(const std::string& url) override { webkit_web_view_load_uri(web(), url.c_str()); }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override {
        webkit_web_view_load_html(web(), html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
    }
    void stopLoading() override { webkit_web_view_stop_loading(web()); }
    void reload() override { webkit_web_view_reload(web()); }
    void goBack() override { webkit_web_view_go_back(web()); }
    void goForward() override { webkit_web_view_go_forward(web()); }
    bool canGoBack() const override { return webkit_web_view_can_go_back(web()); }
    bool canGoForward() const override { return webkit_web_view_can_go_forward(web()); }
    bool isLoading() const override { return webkit_web_view_is_loading(web()); }
    std::string currentURL() const override {
        const char* uri = webkit_web_view_get_uri(web());
        return uri ? uri : "";
    }
    std::string committedURL() const override { return committed_; }
    std::string title() const override {
        const char* title = webkit_web_view_get_title(web());
        return title ? title : "";
    }
    double estimatedProgress() const override { return webkit_web_view_get_estimated_load_progress(web()); }

    // The page answers on GLib's main loop: the app waits for it there, a bounded time.
    std::string evaluateJavaScript(const std::string& script) override {
        struct Wait {
            bool done = false;
            std::string result;
        };
        auto wait = std::make_shared<Wait>();
        auto* holder = new std::shared_ptr<Wait>(wait);
        webkit_web_view_evaluate_javascript(
            web(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
            [](GObject* object, GAsyncResult* result, gpointer data) {
                auto* waiting = static_cast<std::shared_ptr<Wait>*>(data);
                GError* error = nullptr;
                JSCValue* value =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
                if (value) {
                    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                        char* text = jsc_value_to_string(value);
                        (*waiting)->result = text ? text : "";
                        g_free(text);
                    }
                    g_object_unref(value);
                }
                if (error) {
                    g_error_free(error);
                }
                (*waiting)->done = true;
                delete waiting;
            },
            holder);
        const gint64 deadline = deadlineAfterWait();
        GMainContext* context = g_main_context_default();
        while (!wait->done && g_get_monotonic_time() < deadline) {
            g_main_context_iteration(context, FALSE);
            if (!wait->done) {
                g_usleep(1000);
            }
        }
        if (!wait->done) {
            std::fprintf(stderr, "web view: a script did not answer within %.0f s\n", kScriptWaitSeconds);
        }
        return wait->result;
    }

    void viewGeometryChanged() override { place(); }

    void filterReady() { addFileFilter(web()); }

    void place() {
        const auto where = state().host->place(view_);
        if (!where) {
            gtk_widget_set_visible(widget_, FALSE);
            return;
        }
        gtk_widget_set_margin_start(widget_, where->x);
        gtk_widget_set_margin_top(widget_, where->y);
        gtk_widget_set_size_request(widget_, std::max(1, where->width), std::max(1, where->height));
        gtk_widget_set_visible(widget_, TRUE);
    }

private:
    WebKitWebView* web() const { return WEBKIT_WEB_VIEW(widget_); }

    // Which frame navigates is not told by the engine's public interface. A navigation to an
    // address the engine does not show (a command to the app) is therefore let through to the
    // engine, which refuses it: it reports that refusal (load-failed, "cannot show") for the main
    // frame alone, and only then is the view's delegate asked about it, with the document that
    // sent it. A sub-frame's such navigation ends inside the engine, unseen by the app.
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const WebViewNavigationType navigation =
            navigationType(webkit_navigation_action_get_navigation_type(action));
        WebRequest request;
        request.url = uri ? uri : "";
        // A navigation opening a new window is not the shown document's, nor is a redirect to an
        // address the engine does not show: a server sent that, no document did.
        const bool redirect = webkit_navigation_action_is_redirect(action);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !engineShows(request.url) && !redirect) {
            self->awaitRefusal(request.url, navigation);
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        request.mainFrame = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !redirect;
        request.mainDocumentURL = request.mainFrame ? request.url : self->committed_;
        const bool allowed = self->client_.engineShouldStartLoad(request, navigation);
        if (allowed && request.mainFrame) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }

    void awaitRefusal(const std::string& url, WebViewNavigationType type) {
        // Sub-frames' entries are never matched: keep the newest few.
        constexpr std::size_t kAwaited = 32;
        if (awaited_.size() >= kAwaited) {
            awaited_.erase(awaited_.begin());
        }
        awaited_.push_back({url, type});
    }

    // The main frame's refused navigation to the address, when the engine was awaiting one.
    std::optional<WebViewNavigationType> takeAwaited(const std::string& url) {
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
    // not show. While such a refusal is awaited, a start is held until the next event tells which
    // it was (or a moment has passed: a real load then reports its start a little late).
    void holdStart() {
        if (holdTimer_) {
            return;
        }
        holdTimer_ = g_timeout_add(
            250,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<WebKitEngine*>(data);
                self->holdTimer_ = 0;
                self->reportStart();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    bool dropHeldStart() {
        if (!holdTimer_) {
            return false;
        }
        g_source_remove(holdTimer_);
        holdTimer_ = 0;
        return true;
    }

    void releaseHeldStart() {
        if (dropHeldStart()) {
            reportStart();
        }
    }

    void reportStart() {
        failed_ = false;
        client_.engineDidStartLoad();
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            if (!self->awaited_.empty()) {
                self->holdStart();
                return;
            }
            self->reportStart();
            return;
        }
        if (event == WEBKIT_LOAD_FINISHED && self->commandEnd_) {
            // The end of a refused command's load: the app saw no start, or is owed an end.
            self->commandEnd_ = false;
            if (self->owedFinish_) {
                self->owedFinish_ = false;
                self->client_.engineDidFinishLoad();
            }
            return;
        }
        self->releaseHeldStart();
        if (event == WEBKIT_LOAD_COMMITTED) {
            self->committed_ = self->currentURL();
            self->awaited_.clear();
        } else if (event == WEBKIT_LOAD_FINISHED && !self->failed_) {
            self->client_.engineDidFinishLoad();
        }
    }

    // Same-document moves (fragments, history entries a page pushes) change the document's address
    // without a load.
    static void onURI(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        if (!self->committed_.empty() && !self->isLoading() && !self->holdTimer_) {
            self->committed_ = self->currentURL();
        }
    }

    // The engine's own error page (English, with no way back into the app) is never shown: the
    // page before stays, and the app tells the failure in its own words. A load cancelled by the
    // next one, or by the app, is no failure.
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char* failingURI, GError* error,
                                 gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        if (error && failingURI &&
            g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
            if (auto type = self->takeAwaited(failingURI)) {
                // The main frame's document asked for it: now the delegate hears of it (a command
                // runs here), with the document that sent it. Nothing loads whatever it answers.
                self->commandEnd_ = true;
                self->owedFinish_ = !self->dropHeldStart();
                WebRequest request{failingURI, failingURI, true};
                self->client_.engineShouldStartLoad(request, *type);
                return TRUE;
            }
        }
        self->releaseHeldStart();
        self->failed_ = true;
        if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
            return TRUE;
        }
        state().host->failLoad(self->client_, error ? error->code : 0, error ? error->message : "");
        return TRUE;
    }

    static void onTitle(GObject*, GParamSpec*, gpointer data) {
        static_cast<WebKitEngine*>(data)->client_.engineDidChangeTitle();
    }

    static void onProgress(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        self->client_.engineDidChangeProgress(self->estimatedProgress());
    }

    WebView& view_;
    Client& client_;
    GtkWidget* widget_ = nullptr;
    bool failed_ = false;
    std::string committed_;
    // Navigations to addresses the engine does not show, let through to learn whose they are.
    std::vector<std::pair<std::string, WebViewNavigationType>> awaited_;
    guint holdTimer_ = 0;
    bool commandEnd_ = false;
    bool owedFinish_ = false;
};

void fileFilterReady() {
    for (WebKitEngine* engine : state().engines) {
        engine->filterReady();
    }
}

} // namespace

} // namespace kit::host

namespace {

using kit::host::state;

std::unique_ptr<kit::WebEngine> makeEngine(kit::WebView& view, kit::WebEngine::Client& client) {
    return std::make_unique<kit::host::WebKitEngine>(view, client);
}

void placeAll() {
    for (kit::host::WebKitEngine* engine : state().engines) {
        engine->place();
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) const kit::host::WebEngineModule*
pellak_web_engine_open(const kit::host::WebEngineHost* host, int version) {
    if (version != kit::host::kWebEngineModuleVersion || !host || !host->overlay) {
        return nullptr;
    }
    static const kit::host::WebEngineModule module{makeEngine, kit::host::clearWebsiteData, placeAll};
    state().host = host;
    return &module;
}
