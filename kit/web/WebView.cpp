#include "kit/web/WebView.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/ScrollView.h"
#include "kit/web/HeadlessWebEngine.h"
#include "kit/web/WebFileAccess.h"

#include <algorithm>
#include <utility>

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

void WebEngine::readDocumentTitle(Answer done) {
    dispatch::main([done = std::move(done), title = title()] { done(title); });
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
void WebView::documentTitle(std::function<void(const std::string&)> completion, double bound) {
    listen([this](WebEngine::Answer done) { engine_->readDocumentTitle(std::move(done)); },
           [completion = std::move(completion)](const std::string& title) {
               if (completion) {
                   completion(WebEngine::cutTitle(title));
               }
           },
           bound, kit::weakly(sharedAs<WebView>(), [](const WebView& view) { return view.title(); }));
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

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const std::string&)> completion, double bound) {
    if (!completion) {
        KIT_DCHECK_MAIN_THREAD();
        engine_->evaluateJavaScript(script, [](const std::string&) {});
        return;
    }
    listen([this, &script](WebEngine::Answer done) { engine_->evaluateJavaScript(script, std::move(done)); },
           [completion = std::move(completion)](const std::string& answer) {
               completion(WebEngine::cutAnswer(answer));
           },
           bound, nullptr);
}

// The completion is held by the answer on its way and by a timer of the run loop for the bound:
// whichever comes first is heard, the other finds it spent. Nothing here waits.
void WebView::listen(const std::function<void(WebEngine::Answer)>& ask,
                     std::function<void(const std::string&)> completion, double bound,
                     std::function<std::string()> late) {
    KIT_DCHECK_MAIN_THREAD();
    struct Listening {
        std::function<void(const std::string&)> completion;
        std::shared_ptr<Timer> bound;
        // Inside the engine's call: an answer given there is heard on the next turn.
        bool asking = true;
    };
    auto listening = std::make_shared<Listening>();
    listening->completion = std::move(completion);
    // The bound's timer stops at the first answer whether or not the view still lives; the
    // completion is heard only while it does.
    auto hear = kit::weaklyAfter(
        [listening] {
            if (listening->bound) {
                listening->bound->invalidate();
                listening->bound.reset();
            }
        },
        sharedAs<WebView>(),
        [listening](WebView&, const std::string& answer) {
            if (auto completion = std::exchange(listening->completion, nullptr)) {
                completion(answer);
            }
        });
    listening->bound = Timer::scheduledTimer(
        std::max(bound, 0.0), false, [hear, late = std::move(late)] { hear(late ? late() : std::string()); });
    ask([listening, hear](const std::string& answer) {
        if (!listening->completion) {
            return;
        }
        if (listening->asking) {
            dispatch::main([hear, answer] { hear(answer); });
            return;
        }
        hear(answer);
    });
    listening->asking = false;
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
