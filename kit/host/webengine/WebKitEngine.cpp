// The browser engine's module: kit::WebEngine on WebKitGTK inside the app's process, each web view
// a WebKitGTK widget laid over the host window's drawing area (kit/host/WebKitView.h tells how it
// behaves, kit/host/WebEngineModule.h how the host loads it). It is the road where the engine
// cannot run in a process of its own (a display other than X11). Nothing here links the kit's
// libraries: what the module needs of the app comes through the host's WebEngineHost.

#include "kit/host/WebEngineModule.h"
#include "kit/host/webengine/PageEngine.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kit::host {

namespace {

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
        GtkWidget* widget = page_.widget();
        gtk_widget_set_halign(widget, GTK_ALIGN_START);
        gtk_widget_set_valign(widget, GTK_ALIGN_START);
        gtk_widget_set_visible(widget, FALSE);
        gtk_overlay_add_overlay(GTK_OVERLAY(moduleState().host->overlay), widget);
        moduleState().engines.push_back(this);
    }

    ~WebKitEngine() override {
        auto& engines = moduleState().engines;
        engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
        page_.stopLoading();
        if (gtk_widget_get_parent(page_.widget())) {
            gtk_overlay_remove_overlay(GTK_OVERLAY(moduleState().host->overlay), page_.widget());
        }
    }

    void loadURL(const std::string& url) override { page_.loadURL(url); }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override {
        page_.loadHTMLString(html, baseURL);
    }
    void stopLoading() override { page_.stopLoading(); }
    void reload() override { page_.reload(); }
    void goBack() override { page_.goBack(); }
    void goForward() override { page_.goForward(); }
    bool canGoBack() const override { return page_.canGoBack(); }
    bool canGoForward() const override { return page_.canGoForward(); }
    bool isLoading() const override { return page_.isLoading(); }
    std::string currentURL() const override { return page_.currentURL(); }
    std::string committedURL() const override { return page_.committedURL(); }
    std::string title() const override { return page_.title(); }
    double estimatedProgress() const override { return page_.estimatedProgress(); }
    std::string evaluateJavaScript(const std::string& script) override {
        return page_.evaluateAndWait(script);
    }
    void viewGeometryChanged() override { place(); }

    void place() {
        GtkWidget* widget = page_.widget();
        const auto where = moduleState().host->place(view_);
        if (!where) {
            gtk_widget_set_visible(widget, FALSE);
            return;
        }
        gtk_widget_set_margin_start(widget, where->x);
        gtk_widget_set_margin_top(widget, where->y);
        gtk_widget_set_size_request(widget, std::max(1, where->width), std::max(1, where->height));
        gtk_widget_set_visible(widget, TRUE);
    }

private:
    // The delegate answers at once, inside the engine's question.
    void shouldStart(const WebRequest& request, WebViewNavigationType type, std::uint64_t decision) override {
        page_.decide(decision, client_.engineShouldStartLoad(request, type));
    }
    void commandSent(const WebRequest& request, WebViewNavigationType type) override {
        client_.engineShouldStartLoad(request, type);
    }
    void didStart() override { client_.engineDidStartLoad(); }
    void didFinish() override { client_.engineDidFinishLoad(); }
    void didFail(long code, const std::string& message) override {
        moduleState().host->failLoad(client_, code, message);
    }
    void titleChanged() override { client_.engineDidChangeTitle(); }
    void progressChanged(double progress) override { client_.engineDidChangeProgress(progress); }

    WebView& view_;
    Client& client_;
    PageEngine page_;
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
    if (version != kWebEngineModuleVersion || !host || !host->overlay) {
        return nullptr;
    }
    static const WebEngineModule module{makeEngine, clearAll, placeAll};
    moduleState().host = host;
    configurePages(host->pageFolder, host->rulesFolder);
    return &module;
}
