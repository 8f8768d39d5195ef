/*
 * Plays the browser for a web view: it takes a document from memory, disk or a loopback server and
 * reports the load's progress to the client. A main-frame load passes through start, which
 * announces it and raises generation_; the document then arrives through finish on a later turn of
 * the main loop, or through fetch and fetched, and commit makes it the current one. Late work
 * carries the generation it was started with and is dropped when that load was stopped or
 * replaced. Client calls may destroy the engine, so the load path tests a weak reference to alive_
 * before it goes on. Scripted pages live in one table shared by the engines.
 */
#include "kit/web/HeadlessWebEngine.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Text.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"

#include <algorithm>
#include <map>

namespace kit {

namespace {

// Failed loads report this domain and code whatever the cause; only the description differs.
constexpr const char* kErrorDomain = "WebKitErrorDomain";
constexpr long kCannotLoadCode = -1100;

struct Pages {
    Mutex mutex;
    std::map<std::string, ScriptedPage> pages KIT_GUARDED_BY(mutex);
};

Pages& scriptedPages() {
    static Pages* shared = new Pages; // never destroyed: used until exit
    return *shared;
}

// Returns a copy, so the lock is released before any client call, and replacing the page meanwhile
// doesn't affect the copy in hand.
std::optional<ScriptedPage> scriptedPage(const std::string& url) {
    auto& state = scriptedPages();
    MutexLock lock(state.mutex);
    auto it = state.pages.find(url);
    if (it == state.pages.end()) {
        return std::nullopt;
    }
    return it->second;
}

// A server page larger than this fails to load.
constexpr std::size_t kLargestDocument = 8 * 1024 * 1024;

// An "http:" address of this machine: the only servers a headless app reaches.
bool isLoopbackPage(const std::string& url) {
    for (const char* prefix : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const std::string_view start(prefix);
        if (url.compare(0, start.size(), start) == 0 &&
            (url.size() == start.size() || url[start.size()] == ':' || url[start.size()] == '/')) {
            return true;
        }
    }
    return false;
}

// The text of the first <title> element, or "".
std::string titleOf(const std::string& html) {
    // Only ASCII letters are folded, byte for byte, so offsets found in the lower-case copy also
    // fit the original text.
    std::string lower = html;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    auto open = lower.find("<title");
    if (open == std::string::npos) {
        return "";
    }
    auto start = lower.find('>', open);
    if (start == std::string::npos) {
        return "";
    }
    auto end = lower.find("</title", start);
    if (end == std::string::npos) {
        return "";
    }
    // For "<TITLE>Hi</title>" start is 6 and end is 9, so two characters are taken from offset 7:
    // "Hi".
    return html.substr(start + 1, end - start - 1);
}

} // namespace

HeadlessWebEngine::HeadlessWebEngine(WebView& /*view*/, Client& client) : client_(client) {}

HeadlessWebEngine::~HeadlessWebEngine() {
    *alive_ = false;
}

void HeadlessWebEngine::setPage(const std::string& url, ScriptedPage page) {
    auto& state = scriptedPages();
    MutexLock lock(state.mutex);
    state.pages[url] = std::move(page);
}

void HeadlessWebEngine::clearPages() {
    auto& state = scriptedPages();
    MutexLock lock(state.mutex);
    state.pages.clear();
}

HeadlessWebEngine* HeadlessWebEngine::of(WebView& view) {
    return dynamic_cast<HeadlessWebEngine*>(&view.engine());
}

void HeadlessWebEngine::loadURL(const std::string& url) {
    navigate(url, WebViewNavigationType::Other, true);
}

// Starts without asking the client for permission. The base address becomes the history entry, and
// the text waits in html_ until finish runs.
void HeadlessWebEngine::loadHTMLString(const std::string& html, const std::string& baseURL) {
    stopLoading();
    htmlLoad_ = true;
    html_ = html;
    // With three entries and index_ 0, the list is cut to one and the new address becomes entry 1.
    if (index_ + 1 < static_cast<int>(history_.size())) {
        history_.resize(static_cast<std::size_t>(index_ + 1));
    }
    history_.push_back(baseURL);
    index_ = static_cast<int>(history_.size()) - 1;
    start(baseURL);
}

void HeadlessWebEngine::pageNavigates(const std::string& url, bool mainFrame, WebViewNavigationType type) {
    if (mainFrame) {
        navigate(url, type, true);
        return;
    }
    // The request names the committed document as the page around the frame. History, generation_
    // and the loading flags stay as they are.
    WebRequest request{url, committed_, false};
    if (!client_.engineShouldStartLoad(request, type)) {
        return;
    }
    // A sub-frame reports a load of its own; the document stays.
    auto alive = std::weak_ptr<bool>(alive_);
    client_.engineDidStartLoad();
    dispatch::main([this, alive] {
        if (alive.lock()) {
            client_.engineDidFinishLoad();
        }
    });
}

void HeadlessWebEngine::submitForm(const std::string& action, const std::string& method,
                                   const std::vector<std::pair<std::string, std::string>>& fields) {
    // Fields q=a and r=b become "q=a&r=b". A POST sends that as its body; any other method puts it
    // in the address.
    std::string encoded;
    for (const auto& [name, value] : fields) {
        encoded += (encoded.empty() ? "" : "&") + text::addingURLComponentEscapes(name) + "=" +
                   text::addingURLComponentEscapes(value);
    }
    if (text::lowercase(method) == "post") {
        navigate(action, WebViewNavigationType::FormSubmitted, true,
                 Body{"POST", "application/x-www-form-urlencoded", encoded});
        return;
    }
    // The fragment is cut first, because a query added after '#' would belong to it. Action
    // "/s?x=1#top" with q=a gives "/s?x=1&q=a".
    const std::string address = action.substr(0, action.find('#'));
    navigate(address + (address.find('?') == std::string::npos ? "?" : "&") + encoded,
             WebViewNavigationType::FormSubmitted, true);
}

void HeadlessWebEngine::navigate(const std::string& url, WebViewNavigationType type, bool pushHistory,
                                 Body body) {
    WebRequest request{url, url, true};
    auto alive = std::weak_ptr<bool>(alive_);
    // The client is asked before anything is stopped, so a refused navigation leaves a running
    // load alone and adds no history entry.
    if (!client_.engineShouldStartLoad(request, type) || !alive.lock()) {
        return;
    }
    // Raises the generation of a load still under way, so its pending completion is ignored.
    stopLoading();
    htmlLoad_ = false;
    // Reload and the back and forward moves pass false: they reuse an existing entry, and the
    // entries after it survive.
    if (pushHistory) {
        if (index_ + 1 < static_cast<int>(history_.size())) {
            history_.resize(static_cast<std::size_t>(index_ + 1));
        }
        history_.push_back(url);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    start(url, std::move(body));
}

void HeadlessWebEngine::start(const std::string& url, Body body) {
    loading_ = true;
    loaded_ = false;
    loadingURL_ = url;
    // This load's own number. If the client starts another load inside the calls below,
    // generation_ moves on and this load's completion is dropped.
    const std::uint64_t generation = ++generation_;
    auto alive = std::weak_ptr<bool>(alive_);
    client_.engineDidStartLoad();
    if (!alive.lock()) {
        return;
    }
    client_.engineDidChangeProgress(0.1);
    if (!alive.lock()) {
        return;
    }
    // A scripted page wins over a real server at the same address, and HTML text with a loopback
    // base address is not fetched.
    if (!htmlLoad_ && isLoopbackPage(url) && !scriptedPage(url)) {
        fetch(url, body, generation);
        return;
    }
    // Finishing waits for a later turn, so the caller returns before the client hears the outcome.
    dispatch::main([this, alive, generation] {
        if (alive.lock()) {
            finish(generation);
        }
    });
}

void HeadlessWebEngine::fetch(const std::string& url, const Body& body, std::uint64_t generation) {
    net::URLRequest request;
    request.url = url;
    request.httpMethod = body.method;
    request.timeoutInterval = 30;
    if (!body.contentType.empty()) {
        request.setValueForHTTPHeaderField(body.contentType, "Content-Type");
    }
    request.httpBody.assign(body.bytes.begin(), body.bytes.end());
    request.setValueForHTTPHeaderField("text/html,*/*", "Accept");
    struct Received {
        std::string text;
    };
    // Both callbacks share this buffer, which lives as long as either of them.
    auto received = std::make_shared<Received>();
    auto alive = std::weak_ptr<bool>(alive_);
    net::Session::Callbacks callbacks;
    callbacks.didReceiveData = [received](const std::uint8_t* bytes, std::size_t length) -> long {
        // Checked before appending, so the buffer never grows past the limit; a document of
        // exactly 8 MiB still fits.
        if (received->text.size() + length > kLargestDocument) {
            return net::URLError::DataLengthExceedsMaximum;
        }
        received->text.append(reinterpret_cast<const char*>(bytes), length);
        return 0;
    };
    callbacks.didComplete = [this, alive, generation, received,
                             url](std::optional<net::HTTPURLResponse>&& response,
                                  std::optional<Error>&& error) {
        // The response's address differs from the requested one after a redirect; without a
        // response the requested one stands.
        std::string finalURL = response && !response->url.empty() ? response->url : url;
        std::optional<std::string> text;
        // An error discards text already received, so a broken transfer isn't shown as a document.
        // The status code plays no part.
        if (response && !error) {
            text = std::move(received->text);
        }
        // Out of the session's callback: the client may start other loads.
        dispatch::main(
            [this, alive, generation, finalURL = std::move(finalURL), text = std::move(text)]() mutable {
                if (alive.lock()) {
                    fetched(generation, std::move(finalURL), std::move(text));
                }
            });
    };
    net::Session::shared().start(std::move(request), std::move(callbacks));
}

void HeadlessWebEngine::fetched(std::uint64_t generation, std::string finalURL,
                                std::optional<std::string> text) {
    if (generation != generation_ || !loading_) {
        return; // stopped, or replaced by a later load
    }
    // The document, title and committed address are still those of the previous page here, and a
    // failure keeps them.
    if (!text) {
        loading_ = false;
        client_.engineDidFailLoad(
            Error::withDescription(kErrorDomain, kCannotLoadCode, "The page could not be loaded."));
        return;
    }
    // The title is read first because the next line moves the text away.
    title_ = titleOf(*text);
    document_ = std::move(*text);
    // A redirect shows the page it led to, under its address.
    if (index_ >= 0 && finalURL != loadingURL_) {
        // The entry is replaced, not added: a load of "/a" that is redirected to "/b" leaves only
        // "/b", so going back doesn't run into the redirect again.
        history_[static_cast<std::size_t>(index_)] = finalURL;
    }
    commit(finalURL, std::nullopt, generation);
}

void HeadlessWebEngine::finish(std::uint64_t generation) {
    if (generation != generation_ || !loading_) {
        return; // stopped, or replaced by a later load
    }
    const std::string url = loadingURL_;
    // Looked up on the finishing turn, so a page installed after the load began can still answer
    // it if the load wasn't sent to a server.
    std::optional<ScriptedPage> page = scriptedPage(url);
    std::optional<Error> failure;
    // HTML text comes first, so a page scripted for the same base address doesn't replace it.
    if (htmlLoad_) {
        title_ = titleOf(html_);
        document_ = html_;
    } else if (page) {
        // loading_ stays true, so the load remains pending until it is stopped or replaced.
        if (page->neverFinishes) {
            return;
        }
        if (page->fails) {
            failure = Error::withDescription(kErrorDomain, kCannotLoadCode, "The page could not be loaded.");
        }
        title_ = page->title;
        document_.clear();
    } else if (WebFileAccess::isFileAddress(url)) {
        // Only the files the app's folder holds (the view has judged the address already; the
        // file may have gone since).
        auto path = WebFileAccess::allowedFile(url);
        auto html = path ? FileManager::readText(*path) : std::nullopt;
        if (html) {
            title_ = titleOf(*html);
            document_ = std::move(*html);
        } else {
            failure = Error::withDescription(kErrorDomain, kCannotLoadCode, "The file could not be found.");
        }
    } else {
        failure = Error::withDescription(kErrorDomain, kCannotLoadCode, "The page could not be loaded.");
    }
    if (failure) {
        // Cleared before the client is told, so that isLoading is already false inside the call
        // and the client can start a new load from it.
        loading_ = false;
        client_.engineDidFailLoad(*failure);
        return;
    }
    commit(url, page, generation);
}

void HeadlessWebEngine::commit(const std::string& url, const std::optional<ScriptedPage>& page,
                               std::uint64_t generation) {
    auto alive = std::weak_ptr<bool>(alive_);
    // Set before the first client call, so a client that asks for the committed address while
    // hearing of the title gets the new one.
    committed_ = url;
    client_.engineDidChangeTitle();
    if (!alive.lock()) {
        return;
    }
    if (page) {
        for (const auto& frame : page->frames) {
            // A client call for an earlier frame may have destroyed the engine, stopped the load
            // or started another; the remaining frames are then skipped.
            if (!alive.lock() || generation != generation_) {
                return;
            }
            WebRequest request{frame, url, false};
            // A refused frame is passed over without start or finish reports, and the document
            // still loads.
            if (client_.engineShouldStartLoad(request, WebViewNavigationType::Other) && alive.lock()) {
                client_.engineDidStartLoad();
                if (alive.lock()) {
                    client_.engineDidFinishLoad();
                }
            }
        }
    }
    if (!alive.lock() || generation != generation_) {
        return;
    }
    // The main document counts as loading until its frames are through; the flags change before
    // the last reports so that queries made inside them agree.
    loading_ = false;
    loaded_ = true;
    client_.engineDidChangeProgress(1.0);
    if (!alive.lock()) {
        return;
    }
    client_.engineDidFinishLoad();
    if (!alive.lock() || !page || generation != generation_) {
        return;
    }
    // An allowed navigation raises generation_ in start, which ends this loop. Of three addresses
    // where the client refuses the first and allows the second, the third is never asked for.
    for (const auto& navigation : page->navigations) {
        if (!alive.lock() || generation != generation_) {
            return;
        }
        navigate(navigation, WebViewNavigationType::LinkClicked, true);
    }
}

void HeadlessWebEngine::stopLoading() {
    // Does nothing when idle. Otherwise the raised generation makes a queued finish or a late
    // server answer return early; the client gets no report.
    if (loading_) {
        loading_ = false;
        ++generation_;
    }
}

void HeadlessWebEngine::reload() {
    if (index_ >= 0) {
        navigate(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::Reload, false);
    }
}

void HeadlessWebEngine::goBack() {
    if (!canGoBack()) {
        return;
    }
    // The index moves first, so that navigate receives the target entry; nothing is pushed, which
    // keeps the forward list.
    --index_;
    navigate(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::BackForward, false);
}

void HeadlessWebEngine::goBackBy(int steps) {
    if (steps < 1 || !canGoBack()) {
        return;
    }
    // Too many steps stop at the oldest entry: from index 2, five steps back lead to 0.
    index_ = std::max(0, index_ - steps);
    navigate(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::BackForward, false);
}

void HeadlessWebEngine::goForward() {
    if (!canGoForward()) {
        return;
    }
    ++index_;
    navigate(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::BackForward, false);
}

bool HeadlessWebEngine::canGoBack() const {
    // False both for the first entry and for the -1 that stands for an empty history.
    return index_ > 0;
}

bool HeadlessWebEngine::canGoForward() const {
    return index_ + 1 < static_cast<int>(history_.size());
}

// Follows the history index, so it already names the new address while a load is under way, when
// committedURL still names the old one.
std::string HeadlessWebEngine::currentURL() const {
    if (index_ < 0) {
        return "";
    }
    return history_[static_cast<std::size_t>(index_)];
}

// Answers as any engine hands them on: cut, and later.
void HeadlessWebEngine::evaluateJavaScript(const std::string& script, Answer done) {
    // Worked out now and delivered later, so a navigation in between doesn't change the answer.
    // The script is recorded even if the page answers nothing.
    std::string text = cutAnswer(answer(script));
    if (answersNothing()) {
        return;
    }
    // The callback is dropped without a call when the engine is gone by then.
    dispatch::main([alive = std::weak_ptr<bool>(alive_), done = std::move(done), text = std::move(text)] {
        if (!alive.expired()) {
            done(text);
        }
    });
}

void HeadlessWebEngine::readDocumentTitle(Answer done) {
    if (!answersNothing()) {
        WebEngine::readDocumentTitle(std::move(done));
    }
}

bool HeadlessWebEngine::answersNothing() const {
    // Only a loaded scripted page can be silent; HTML text and pages still loading do answer.
    std::optional<ScriptedPage> page = htmlLoad_ || !loaded_ ? std::nullopt : scriptedPage(currentURL());
    return page && page->answersNothing;
}

std::string HeadlessWebEngine::answer(const std::string& script) {
    // The three document queries are matched by exact text before the page's own table, so a
    // scripted entry for one of them is not used. An unknown script answers "".
    evaluated_.push_back(script);
    if (script == "document.title") {
        return title_;
    }
    if (script == "document.location.href") {
        return currentURL();
    }
    if (script == "document.readyState") {
        return documentReadyState();
    }
    std::optional<ScriptedPage> page = htmlLoad_ ? std::nullopt : scriptedPage(currentURL());
    if (page) {
        auto it = page->scripts.find(script);
        if (it != page->scripts.end()) {
            return it->second;
        }
    }
    return "";
}

std::string HeadlessWebEngine::documentReadyState() const {
    // Without a loaded document the answer is "loading" during a load, and "" before the first one
    // or after a failed or stopped one.
    if (!loaded_) {
        return loading_ ? "loading" : "";
    }
    std::optional<ScriptedPage> page = htmlLoad_ ? std::nullopt : scriptedPage(currentURL());
    return page ? page->readyState : "complete";
}

} // namespace kit
