#pragma once
// kit::HeadlessWebEngine: the web engine of the headless app and of the tests. It runs no
// script. It loads "file:" pages from disk, those of the folder kit::WebFileAccess names (the title is the
// text of the <title> element), pages of this machine's own web servers ("http:" on a loopback host) through
// the kit's HTTP session (redirects followed; whatever status the server answers with is the document, as a
// browser shows a server's error page), HTML texts given to loadHTMLString, and scripted pages that tests
// install by address: what the page's title and ready state are, what a script evaluated in it answers,
// which sub-frames it loads and which navigations it makes once loaded. Any other address fails to load, as
// a page without a network would. Tests make a page navigate on its own with pageNavigates (a link, a script
// setting the location, an iframe) and send its forms with submitForm.
//
// A script's answer comes on the next turn of the main run loop. Each load takes one turn of the main run
// loop: should-start-load and did-start at once, the sub-frames and did-finish (or did-fail) on the next
// turn. The document commits (committedURL) when its load finishes; a load that fails or is stopped leaves
// the document before it. History follows the phone's web view: a new main-frame load drops the forward list.

#include "kit/web/WebEngine.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct ScriptedPage {
    std::string title;
    // What "document.readyState" answers once the page has loaded.
    std::string readyState = "complete";
    // Script text -> the string value it answers.
    std::map<std::string, std::string> scripts;
    // Sub-frames loaded with the document, each asked for and reported as a load of its own.
    std::vector<std::string> frames;
    // Main-frame navigations the page makes once loaded (bridge commands, redirects).
    std::vector<std::string> navigations;
    // The load fails instead of finishing.
    bool fails = false;
    // The load starts and never ends.
    bool neverFinishes = false;
    // Once loaded, the page answers no script of the app (its own script holds its thread).
    bool answersNothing = false;
};

class HeadlessWebEngine : public WebEngine {
public:
    HeadlessWebEngine(WebView& view, Client& client);
    ~HeadlessWebEngine() override;

    // Installs (or replaces) the page answered for an address; clearPages removes them all.
    static void setPage(const std::string& url, ScriptedPage page);
    static void clearPages();
    // The headless engine of a view, or null when another engine runs it.
    static HeadlessWebEngine* of(WebView& view);

    // The shown page navigates by itself: should-start-load is asked, and an allowed main-frame
    // navigation loads; an allowed sub-frame one reports its own start and finish.
    void pageNavigates(const std::string& url, bool mainFrame = true,
                       WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    // The shown page sends a form: should-start-load is asked for its action (FormSubmitted), and an
    // allowed one loads with the fields as the body ("POST", form-encoded) or the query ("GET").
    void submitForm(const std::string& action, const std::string& method,
                    const std::vector<std::pair<std::string, std::string>>& fields);
    // The text of the document shown (a file's or a server's page); "" for scripted pages.
    const std::string& documentText() const { return document_; }
    // Every script evaluated so far, in order.
    const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }
    // The history: the addresses, and the index of the one shown (-1 before the first).
    const std::vector<std::string>& history() const { return history_; }

    void loadURL(const std::string& url) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goBackBy(int steps) override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    bool isLoading() const override { return loading_; }
    std::string currentURL() const override;
    std::string committedURL() const override { return committed_; }
    std::string title() const override { return cutTitle(title_); }
    double estimatedProgress() const override { return loading_ ? 0.1 : 1.0; }
    // Answers on the next turn of the main run loop (a page that answers nothing, never).
    void evaluateJavaScript(const std::string& script, Answer done) override;
    void readDocumentTitle(Answer done) override;
    // What "document.readyState" answers, the scripted page's as it was installed.
    std::string documentReadyState() const override;

private:
    // What a load sends: a form's method and body ("GET" and none for a link).
    struct Body {
        std::string method;
        std::string contentType;
        std::string bytes;
    };
    void navigate(const std::string& url, WebViewNavigationType type, bool pushHistory,
                  Body body = Body{"GET", "", ""});
    void start(const std::string& url, Body body = Body{"GET", "", ""});
    void finish(std::uint64_t generation);
    void fetch(const std::string& url, const Body& body, std::uint64_t generation);
    void fetched(std::uint64_t generation, std::string finalURL, std::optional<std::string> text);
    void commit(const std::string& url, const std::optional<ScriptedPage>& page, std::uint64_t generation);
    // What the script answers, whole.
    std::string answer(const std::string& script);
    // The shown page answers nothing (ScriptedPage::answersNothing).
    bool answersNothing() const;

    Client& client_;
    bool loading_ = false;
    bool loaded_ = false;
    std::string title_;
    std::string loadingURL_;
    std::string committed_;
    std::string html_;
    std::string document_;
    bool htmlLoad_ = false;
    std::vector<std::string> history_;
    int index_ = -1;
    std::vector<std::string> evaluated_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kit
