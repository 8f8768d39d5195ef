// bench_page_anchor: the plain WebKitGTK 6 program the app's browser engine process is measured
// against: one GTK 4 window of the phone's size in pixels (750 x 1334) holding a web view with
// the engine's defaults, which loads the address it is given. Once the page has loaded the
// program prints
//   anchor: page loaded
// on the standard output, and it runs until SIGTERM or SIGINT comes.
//
// Each option takes one setting of the app's page engine (kit/host/webengine) into the plain
// window, so that what each costs can be measured on its own:
//   --ephemeral       a network session that keeps nothing on disk (the app's)
//   --policy          the app's default content security policy (every document sandboxed)
//   --zoom Z          the page zoomed Z times, as the app shows a page at its window's scale
//   --cache-model M   viewer (document viewer) or browser (the engine's default)
//   --rules FOLDER    the app's content rule blocking "file:" loads, compiled into FOLDER

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    const char* url = nullptr;
    bool ephemeral = false;
    bool policy = false;
    double zoom = 1;
    const char* cacheModel = nullptr;
    const char* rules = nullptr;
    bool software = false;
};

// The app's policy (kit/host/webengine/PageEngine.cpp).
constexpr const char* kPagePolicy =
    "sandbox allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox "
    "allow-modals allow-downloads allow-pointer-lock allow-presentation allow-orientation-lock "
    "allow-storage-access-by-user-activation";

gboolean onSignal(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        std::printf("anchor: page loaded\n");
        std::fflush(stdout);
    }
}

// Compiles the app's rule (every "file:" load blocked) and gives it to the view; waits for it.
void addRules(WebKitWebView* view, const char* folder) {
    static const char kRules[] =
        R"([{"trigger": {"url-filter": "^file:", "resource-type": ["image", "style-sheet", "script", "font",)"
        R"( "raw", "svg-document", "media"]}, "action": {"type": "block"}}])";
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder);
    GBytes* source = g_bytes_new_static(kRules, sizeof kRules - 1);
    WebKitUserContentFilter* filter = nullptr;
    bool done = false;
    struct Wait {
        WebKitUserContentFilter** filter;
        bool* done;
    } wait{&filter, &done};
    webkit_user_content_filter_store_save(
        store, "app-files", source, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* w = static_cast<Wait*>(data);
            *w->filter = webkit_user_content_filter_store_save_finish(
                WEBKIT_USER_CONTENT_FILTER_STORE(object), result, nullptr);
            *w->done = true;
        },
        &wait);
    while (!done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (filter) {
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), filter);
        webkit_user_content_filter_unref(filter);
    }
    g_bytes_unref(source);
    g_object_unref(store);
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--ephemeral") {
            options.ephemeral = true;
        } else if (argument == "--software") {
            options.software = true;
        } else if (argument == "--policy") {
            options.policy = true;
        } else if (argument == "--zoom" && hasValue) {
            options.zoom = std::atof(argv[++i]);
        } else if (argument == "--cache-model" && hasValue) {
            options.cacheModel = argv[++i];
        } else if (argument == "--rules" && hasValue) {
            options.rules = argv[++i];
        } else if (!argument.starts_with("--") && !options.url) {
            options.url = argv[i];
        } else {
            return false;
        }
    }
    return options.url && options.zoom >= 1 && options.zoom <= 4;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_page_anchor [--ephemeral] [--policy] [--zoom Z] "
                             "[--cache-model viewer|browser] [--rules FOLDER] URL\n");
        return 2;
    }
    if (!gtk_init_check()) {
        std::fprintf(stderr, "anchor: cannot open a display\n");
        return 1;
    }
    if (options.cacheModel) {
        webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                           std::strcmp(options.cacheModel, "viewer") == 0
                                               ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                                               : WEBKIT_CACHE_MODEL_WEB_BROWSER);
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Anchor");
    gtk_window_set_default_size(GTK_WINDOW(window), 750, 1334);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);

    WebKitNetworkSession* session = options.ephemeral ? webkit_network_session_new_ephemeral() : nullptr;
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                              "default-content-security-policy",
                                              options.policy ? kPagePolicy : nullptr, nullptr));
    if (options.software) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (options.zoom != 1) {
        webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), options.zoom);
    }
    if (options.rules) {
        addRules(WEBKIT_WEB_VIEW(view), options.rules);
    }
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    gtk_window_set_child(GTK_WINDOW(window), view);

    g_unix_signal_add(SIGTERM, onSignal, loop);
    g_unix_signal_add(SIGINT, onSignal, loop);
    gtk_window_present(GTK_WINDOW(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url);
    g_main_loop_run(loop);
    gtk_window_destroy(GTK_WINDOW(window));
    g_main_loop_unref(loop);
    if (session) {
        g_object_unref(session);
    }
    // The engine's processes end with this one.
    std::_Exit(0);
}
