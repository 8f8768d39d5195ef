#pragma once
// One page in WebKitGTK and what it reports, as both roads to the browser engine use it: the module
// loaded into the app (WebKitEngine.cpp) and the engine's own process (WebHelper.cpp). It holds the
// engine's navigation decisions, the refusal of addresses it does not show (the app's commands)
// and the start held while one is awaited, the rule that keeps "file:" loads inside the app's
// folder and the one in-memory session all pages share (kit/host/WebKitView.h tells how this
// behaves for the app). Nothing here uses the kit's libraries: only the types of its headers.

#include "kit/web/WebEngine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitBackForwardListItem WebKitBackForwardListItem;

namespace kit::host {

// Where pages may load files from, and where the compiled rule for it is kept: asked once, when
// the first page is made. The folder of the module that runs the app's scripts in the engine's
// page processes (PageScripts.h), beside the road's own file: the engine is given it before the
// first page; without it a script's answer is carried out of the page whole, and the first script
// says so on the standard error.
void configurePages(std::function<std::optional<std::string>()> pageFolder,
                    std::function<std::string()> rulesFolder, std::string pageScriptsFolder);

// Told true when a wait for the engine begins (the pages' data cleared, the rule for local files
// compiled) and false when it ends; waits nest, only the outermost is told.
// What the pages report meanwhile is held and reported after it, in order, on a later turn of
// GLib's main loop.
void holdWhileWaiting(std::function<void(bool)> hold);

// What a page reports, on GLib's main loop.
class PageEvents {
public:
    virtual ~PageEvents() = default;
    // A navigation the engine would show: the answer comes through PageEngine::decide, now or
    // later (the engine waits for it without blocking).
    virtual void shouldStart(const WebRequest& request, WebViewNavigationType type,
                             std::uint64_t decision) = 0;
    // The main frame's document sent a command (an address the engine does not show): the app
    // hears of it; nothing loads whatever it answers.
    virtual void commandSent(const WebRequest& request, WebViewNavigationType type) = 0;
    virtual void didStart() = 0;
    virtual void didFinish() = 0;
    virtual void didFail(long code, const std::string& message) = 0;
    virtual void titleChanged() = 0;
    virtual void progressChanged(double progress) = 0;
    // What ran the page went away (the engine's own web process crashed or was killed): the page
    // shows nothing any longer; a load asked after it runs in a new process.
    virtual void pageEnded(const std::string& why) = 0;
};

class PageEngine {
public:
    explicit PageEngine(PageEvents& events);
    ~PageEngine();
    PageEngine(const PageEngine&) = delete;
    PageEngine& operator=(const PageEngine&) = delete;

    // The engine's widget (its owner puts it in a window).
    GtkWidget* widget() const { return widget_; }

    void loadURL(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    // Moves through the history. These, and the top document's own history calls, are the only
    // moves of the top through its history that go on: a sub-frame's document reaches the same
    // history (history.back() in a frame may take the top back), and is refused as any other move
    // of the top it makes. Back and forward go to the entry next to the shown one, even one a page
    // pushed (as goBackBy(1) does).
    void goBack();
    // To the back-forward list's item `steps` back (its first when there are fewer), in one move.
    void goBackBy(std::int64_t steps);
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    std::string currentURL() const;
    std::string committedURL() const { return committed_; }
    // How far the shown document has loaded, as the engine's loads tell it: "loading" from its
    // commit, "complete" once its load has ended; "" before the first and after the page's process
    // ended. Never asked of the page.
    const std::string& readyState() const { return readyState_; }
    // How many documents the main frame has committed.
    std::int64_t documents() const { return documents_; }
    std::string title() const;
    double estimatedProgress() const;
    // How many of the widget's pixels a CSS pixel of the page takes (kept within 0.25 to 8; 1 for
    // anything that is not a number).
    void setZoom(double zoom);

    // Answers a navigation asked with PageEvents::shouldStart: a navigation of a frame of the shown
    // page, or a server's redirect of one, goes on when the app allowed it; a new window never
    // opens. An unknown or answered decision is ignored.
    void decide(std::uint64_t decision, bool allowed);
    // Runs the script in the shown document; done gets the string value of its last expression
    // ("" when it has none or fails), on the main loop. The page's process runs it and cuts the
    // answer (PageScripts.cpp): no more than WebEngine::kLongestAnswer bytes of it leave the page.
    void evaluate(const std::string& script, std::function<void(const std::string&)> done);
    // The shown document's title as it has it now (title() follows it a little late: the engine
    // tells of a new title after the load that brought it has finished), read apart from the
    // page's scripts and cut in the page; done gets it on the main loop.
    void readTitle(std::function<void(const std::string&)> done);

    // Forgets every page's cookies, caches and storage; done runs once the engine did (or at
    // once when no page was ever made), with false when it failed.
    static void clearWebsiteData(std::function<void(bool)> done);
    // The same, waiting for the engine alone, a bounded time.
    static void clearWebsiteDataAndWait();

    // Gives the rule for local files to the page once it is ready (the first pages are made before).
    void filterReady();
    PageEvents& events() { return events_; }

private:
    static int onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type, void* data);
    static void onLoadChanged(WebKitWebView*, int event, void* data);
    static void onURI(void*, void*, void* data);
    static int onLoadFailed(WebKitWebView*, int, char* failingURI, void* error, void* data);
    static void onTitle(void*, void*, void* data);
    static void onProgress(void*, void*, void* data);
    static void onProcessTerminated(WebKitWebView*, int reason, void* data);
    static void onTraversalAsked(void*, void* value, void* data);
    static void onHistoryChanged(void*, void* added, void* removed, void* data);

    WebKitWebView* web() const;
    // Runs the script in the shown document, in the script world named (null: the page's own),
    // through the engine's own call: the answer leaves the page whole and is cut here.
    static void run(WebKitWebView* web, const std::string& script, const char* world,
                    std::function<void(const std::string&)> done);
    void awaitRefusal(const std::string& url, WebViewNavigationType type);
    std::optional<WebViewNavigationType> takeAwaited(const std::string& url);
    bool awaits(const std::string& url) const;
    bool dropHeldStart();
    // A move through the history asked for, by the app or the top document, to the entry of the
    // back-forward list it goes to (none: it goes nowhere, and is no ask).
    void askTraversal(WebKitBackForwardListItem* to);
    // Whether a move through the history may go on: one the app or the top document asked for. It
    // spends the oldest ask.
    bool takeTraversal();
    void dropTraversals(const std::function<bool(WebKitBackForwardListItem*)>& dropped);
    void releaseHeldStart();
    void reportStart();
    // Tells the events at once, or after the waits for the engine under way.
    void report(std::function<void(PageEvents&)> what);

    struct Pending {
        WebKitPolicyDecision* decision = nullptr;
        // The navigation may go on when the app allows it: one of a frame of the shown page (a
        // new window's never), or a redirect of one already let go.
        bool mayGo = false;
    };

    PageEvents& events_;
    GtkWidget* widget_ = nullptr;
    bool failed_ = false;
    std::string committed_;
    std::string readyState_;
    std::int64_t documents_ = 0;
    // Navigations to addresses the engine does not show, let through to learn whose they are.
    std::vector<std::pair<std::string, WebViewNavigationType>> awaited_;
    // The navigation asked about last (a redirect aside) was one to an address the engine does not
    // show; the main frame's start held while it may be the start of such a navigation's refusal.
    bool refusalAskedLast_ = false;
    bool heldStart_ = false;
    bool commandEnd_ = false;
    bool owedFinish_ = false;
    // The main frame's load has started and not yet committed or failed.
    bool mainLoading_ = false;
    // Moves through the history asked for (by the app, and by the top document) and not yet decided,
    // oldest first: the entries they go to, each held. An ask whose entry a document reached by a
    // move within itself (the engine asks nothing for one), or whose entry left the list, is
    // dropped; a committed load drops them all.
    std::vector<WebKitBackForwardListItem*> traversals_;
    // Decisions asked and not yet answered, by number.
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t nextDecision_ = 1;
};

} // namespace kit::host
