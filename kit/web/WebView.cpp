#include "kit/web/WebView.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/ScrollView.h"
#include "kit/web/HeadlessWebEngine.h"
#include "kit/web/WebFileAccess.h"

namespace kit {

namespace {

struct Installed {
    Mutex mutex;
    WebEngine::Factory factory KIT_GUARDED_BY(mutex);
    std::function<void()> cleaner KIT_GUARDED_BY(mutex);
};

Installed& installed() {
    static Installed* shared = new Installed; // never destroyed: used until exit
    return *shared;
}

// A "file:" address a web view may not show (see WebFileAccess.h).
bool refusedFile(const std::string& url) {
    return WebFileAccess::isFileAddress(url) && !WebFileAccess::allowedFile(url);
}

} // namespace

void WebEngine::setFactory(Factory factory) {
    auto& state = installed();
    MutexLock lock(state.mutex);
    state.factory = std::move(factory);
}

void WebEngine::setWebsiteDataCleaner(std::function<void()> cleaner) {
    auto& state = installed();
    MutexLock lock(state.mutex);
    state.cleaner = std::move(cleaner);
}

void WebEngine::clearWebsiteData() {
    std::function<void()> cleaner;
    {
        auto& state = installed();
        MutexLock lock(state.mutex);
        cleaner = state.cleaner;
    }
    if (cleaner) {
        cleaner();
    }
}

std::unique_ptr<WebEngine> WebEngine::make(WebView& view, Client& client) {
    Factory factory;
    {
        auto& state = installed();
        MutexLock lock(state.mutex);
        factory = state.factory;
    }
    if (factory) {
        if (auto engine = factory(view, client)) {
            return engine;
        }
    }
    return std::make_unique<HeadlessWebEngine>(view, client);
}

WebView::WebView() = default;

WebView::~WebView() {
    // The engine goes first: nothing it does while stopping reaches a half-destroyed view.
    engine_.reset();
}

void WebView::didCreate() {
    View::didCreate();
    // White as the blank page the phone's web view shows until a page paints over it.
    setBackgroundColor(Color::whiteColor());
    scrollView_ = kit::create<ScrollView>();
    scrollView_->setFrame(bounds());
    addSubview(scrollView_);
    engine_ = WebEngine::make(*this, *this);
}

void WebView::loadRequest(const std::string& url) {
    KIT_DCHECK_MAIN_THREAD();
    if (refusedFile(url)) {
        reportRefusedFile();
        return;
    }
    renewSpentEngine();
    engine_->loadURL(url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    KIT_DCHECK_MAIN_THREAD();
    renewSpentEngine();
    // Links of the text resolve against the base: a file base must be one the view may show.
    engine_->loadHTMLString(html, refusedFile(baseURL) ? std::string("about:blank") : baseURL);
}

// The engine never sees the address; the delegate hears of it as of any page that cannot load,
// on a later turn, as an engine would tell it.
void WebView::reportRefusedFile() {
    dispatch::main(kit::weakly(sharedAs<WebView>(), [](WebView& view) {
        view.engineDidFailLoad(Error::withDescription(kFileErrorDomain, kFileRefusedCode,
                                                      "The file is not one of the app's pages."));
    }));
}

void WebView::stopLoading() {
    engine_->stopLoading();
}
void WebView::reload() {
    if (engine_->spent()) {
        // What the spent engine showed, in the new one.
        const std::string last = engine_->currentURL();
        renewSpentEngine();
        if (!last.empty()) {
            loadRequest(last);
        }
        return;
    }
    engine_->reload();
}

void WebView::renewSpentEngine() {
    if (engine_->spent()) {
        engine_.reset();
        engine_ = WebEngine::make(*this, *this);
    }
}
void WebView::goBack() {
    engine_->goBack();
}
void WebView::goBackBy(int steps) {
    engine_->goBackBy(steps);
}
void WebView::goForward() {
    engine_->goForward();
}
bool WebView::canGoBack() const {
    return engine_->canGoBack();
}
bool WebView::canGoForward() const {
    return engine_->canGoForward();
}
bool WebView::isLoading() const {
    return engine_->isLoading();
}
std::string WebView::title() const {
    return WebEngine::cutTitle(engine_->title());
}
std::string WebView::documentTitle() {
    KIT_DCHECK_MAIN_THREAD();
    return WebEngine::cutTitle(engine_->documentTitle());
}
std::string WebView::documentReadyState() const {
    return engine_->documentReadyState();
}
double WebView::estimatedProgress() const {
    return engine_->estimatedProgress();
}

std::optional<std::string> WebView::request() const {
    std::string url = engine_->currentURL();
    if (url.empty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<std::string> WebView::documentURL() const {
    std::string url = engine_->committedURL();
    if (url.empty()) {
        return std::nullopt;
    }
    return url;
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    KIT_DCHECK_MAIN_THREAD();
    return WebEngine::cutAnswer(engine_->evaluateJavaScript(script));
}

void WebView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    if (scrollView_) {
        scrollView_->setFrame(bounds());
    }
    if (engine_) {
        engine_->viewGeometryChanged();
    }
}

void WebView::setHidden(bool hidden) {
    View::setHidden(hidden);
    if (engine_) {
        engine_->viewGeometryChanged();
    }
}

void WebView::didMoveToWindow() {
    View::didMoveToWindow();
    if (engine_) {
        engine_->viewGeometryChanged();
    }
}

// The delegate may open screens, close the one holding this view or drop the view from inside
// each call: the view keeps itself alive until the call returns.

bool WebView::engineShouldStartLoad(const WebRequest& request, WebViewNavigationType type) {
    auto keep = shared_from_this();
    if (refusedFile(request.url)) {
        if (request.mainFrame) {
            reportRefusedFile();
        }
        return false;
    }
    if (auto delegate = delegate_.lock()) {
        return delegate->webViewShouldStartLoad(*this, request, type);
    }
    return true;
}

void WebView::engineDidStartLoad() {
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidStartLoad(*this);
    }
}

void WebView::engineDidFinishLoad() {
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidFinishLoad(*this);
    }
}

void WebView::engineDidFailLoad(const Error& error) {
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidFailLoad(*this, error);
    }
}

void WebView::engineDidChangeTitle() {
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidChangeTitle(*this);
    }
}

void WebView::engineDidChangeProgress(double progress) {
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidChangeProgress(*this, progress);
    }
}

} // namespace kit
