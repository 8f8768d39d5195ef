#pragma once
// kit::WebEngine: what draws and runs a kit::WebView's pages. A web view owns one engine, made by
// the factory installed at the time (the desktop host installs a real browser engine; without
// one, kit::HeadlessWebEngine). The engine reports to its view through WebEngine::Client, on the
// main run loop, in the order a page goes through: should-start-load before every navigation
// (main frame and sub-frames), then did-start, title and progress changes, did-finish or
// did-fail.

#include "kit/foundation/Error.h"
#include "kit/graphics/Geometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kit {

class WebView;

// Why a navigation happens.
enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// One navigation as the delegate sees it.
struct WebRequest {
    // The address asked for, as the page wrote it.
    std::string url;
    // The address of the top-level document the navigation belongs to: the request's own address
    // for a main-frame navigation, the page shown for a sub-frame's.
    std::string mainDocumentURL;
    // True when the navigation replaces the top-level document.
    bool mainFrame = true;
};

class WebEngine {
public:
    // The most bytes of a page's title an engine hands on (cut at a character's start): a page may
    // name itself with millions of characters, which no bar shows and whose mere layout would hold
    // the window.
    static constexpr std::size_t kLongestTitle = 256;
    // The most bytes of a script's answer an engine hands on (cut the same way): the page decides
    // what its functions answer, and an answer of millions of characters would hold the window
    // while it is carried to the app and copied there. The app's scripts answer titles, addresses,
    // ids and flags.
    static constexpr std::size_t kLongestAnswer = 64 * 1024;
    // The failure an engine reports for a page it no longer shows because what ran the page went
    // away (the engine's process ended): a load asked of the engine after it makes the page afresh.
    static constexpr const char* kEndedErrorDomain = "WebProcessErrorDomain";
    static constexpr long kEndedCode = 1;

    // The text cut to at most the bytes, never inside a UTF-8 character.
    static std::string cutText(std::string text, std::size_t bytes) {
        if (text.size() > bytes) {
            std::size_t end = bytes;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                --end;
            }
            text.resize(end);
        }
        return text;
    }
    static std::string cutTitle(std::string title) { return cutText(std::move(title), kLongestTitle); }
    static std::string cutAnswer(std::string answer) { return cutText(std::move(answer), kLongestAnswer); }

    class Client {
    public:
        virtual ~Client() = default;
        virtual bool engineShouldStartLoad(const WebRequest& request, WebViewNavigationType type) = 0;
        virtual void engineDidStartLoad() = 0;
        virtual void engineDidFinishLoad() = 0;
        virtual void engineDidFailLoad(const Error& error) = 0;
        virtual void engineDidChangeTitle() {}
        virtual void engineDidChangeProgress(double /*progress*/) {}
    };

    using Factory = std::function<std::unique_ptr<WebEngine>(WebView& view, Client& client)>;

    virtual ~WebEngine() = default;

    // Loads an address (should-start-load is asked first, with navigation type Other).
    virtual void loadURL(const std::string& url) = 0;
    // Shows the HTML text as the document at the base address.
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    // Goes to the page `steps` back in the history at once (the first page when there are fewer);
    // nothing when steps < 1 or there is no page before.
    virtual void goBackBy(int steps) = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;
    // The address of the document shown (or being loaded), empty before the first load.
    virtual std::string currentURL() const = 0;
    // The address of the document whose content is shown and whose scripts run: the last
    // main-frame load that committed (and the same-document moves after it), empty before the
    // first. A load that has only started does not change it, so a page's own navigations are
    // judged by the document that makes them, never by the address it is about to leave for.
    virtual std::string committedURL() const = 0;
    // The shown document's title, cut to kLongestTitle bytes.
    virtual std::string title() const = 0;
    // What a script of the app hears back: the string value of its last expression.
    using Answer = std::function<void(const std::string&)>;
    // The same, as the document has it at this moment, cut before it leaves the page: an engine
    // whose title() follows the document a little late reads it from the page. done hears it as a
    // script's answer (see evaluateJavaScript), or never when the page does not answer; by default
    // it hears title() on the next turn.
    virtual void readDocumentTitle(Answer done);
    // How far the shown document has loaded, as the engine's own loads tell it: "loading",
    // "interactive" or "complete" ("" before the first document). Never asked of the page, whose
    // scripts may redefine what document.readyState answers or keep it from answering at all.
    virtual std::string documentReadyState() const { return isLoading() ? "loading" : "complete"; }
    // 0 to 1 for the load under way; 1 when nothing loads.
    virtual double estimatedProgress() const = 0;
    // Runs the script in the shown document; done hears the string value of its last expression
    // ("" when it has none or fails), cut to kLongestAnswer bytes, on a later turn of the main run
    // loop, never inside the call. Nothing waits for it: a page whose own script holds its thread
    // answers late or never (the web view bounds how long the app listens), and an engine that
    // goes away before the page answered may never call done.
    virtual void evaluateJavaScript(const std::string& script, Answer done) = 0;
    // The view's place in its window changed (or it was hidden or shown): engines that draw in
    // a native widget follow it.
    virtual void viewGeometryChanged() {}
    // True once the engine can show no page any longer: what ran its pages ended and nothing takes
    // them over (an engine's process that never came). The view makes a new engine, with the
    // factory installed then, for the next load it is asked.
    virtual bool spent() { return false; }

    // The factory used for web views made from now on; none puts the headless engine back.
    static void setFactory(Factory factory);
    static std::unique_ptr<WebEngine> make(WebView& view, Client& client);

    // What pages left behind (cookies, caches, local storage) is forgotten, for every web view:
    // the session ends (logout). The engine installed with the factory says how; the headless
    // engine keeps nothing.
    static void setWebsiteDataCleaner(std::function<void()> cleaner);
    static void clearWebsiteData();
};

} // namespace kit
