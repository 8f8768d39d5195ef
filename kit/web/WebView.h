#pragma once
// kit::WebView: a view that shows web pages. Loads an address or an HTML text with a base
// address, goes back, forward, reloads and stops, evaluates JavaScript (evaluateJavaScript: the
// answer comes later, through a completion, so that the window never waits on a page), and tells
// its delegate about every navigation
// before it happens (main frame and sub-frames; the delegate may refuse it, open screens or change
// the window from inside the call) and about each load's start, finish, failure, title and progress.
//
// The pages are run by a kit::WebEngine (see WebEngine.h), made when the view is made, and made
// again for a load once the one it had can show no page any longer (WebEngine::spent). A "file:"
// address outside the folder WebFileAccess names never reaches the engine: loading it fails, and a
// page's navigation to it is refused (the main frame's reported as a failed load).
// Use on the main thread.

#include "kit/ui/View.h"
#include "kit/web/WebEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class ScrollView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView& /*view*/, const WebRequest& /*request*/,
                                        WebViewNavigationType /*type*/) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& /*view*/) {}
    virtual void webViewDidFinishLoad(WebView& /*view*/) {}
    virtual void webViewDidFailLoad(WebView& /*view*/, const Error& /*error*/) {}
    virtual void webViewDidChangeTitle(WebView& /*view*/) {}
    virtual void webViewDidChangeProgress(WebView& /*view*/, double /*progress*/) {}
};

class WebView : public View, private WebEngine::Client {
public:
    // The failure reported for a "file:" address the view may not show.
    static constexpr const char* kFileErrorDomain = "kit.web.file";
    static constexpr long kFileRefusedCode = 1;
    // How long the app listens for a script's answer by default: a guard against a page that never
    // answers, long enough for a machine whose every core is busy.
    static constexpr double kScriptAnswerSeconds = 10.0;

    WebView();
    ~WebView() override;

    // Held weakly.
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    void goBack();
    // The page `steps` back in the history, in one move (the first page when there are fewer).
    void goBackBy(int steps);
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    // The address of the shown document (or the one being loaded), or nothing before the first load.
    std::optional<std::string> request() const;
    // The address of the document that committed last (see WebEngine::committedURL): whose
    // scripts run, and so whose navigations the delegate is asked about; nothing before the first.
    std::optional<std::string> documentURL() const;
    // The shown document's title, cut to WebEngine::kLongestTitle bytes.
    std::string title() const;
    // The same, as the document has it at this moment (title() may follow it a little late), asked
    // of the page and cut there: completion hears it as evaluateJavaScript's does, with title() in
    // place of the page's answer when the page has not answered within the bound.
    void documentTitle(std::function<void(const std::string&)> completion,
                       double bound = kScriptAnswerSeconds);
    // How far the shown document has loaded (see WebEngine::documentReadyState): the engine's own
    // account, never the page's.
    std::string documentReadyState() const;
    double estimatedProgress() const;
    // Runs the script in the shown document. completion (if any) hears the string value of the
    // script's last expression, cut to WebEngine::kLongestAnswer bytes, on a later turn of the main
    // run loop, or "" once `bound` seconds of the kit's clock have passed without an answer (a
    // timer of the run loop: nothing waits meanwhile). It is heard once, and never after the view
    // has gone.
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const std::string&)> completion = nullptr,
                            double bound = kScriptAnswerSeconds);

    // Made with the view; pages scroll in it.
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    bool scalesPageToFit = false;

    // The engine underneath (tests reach the headless engine's scripted pages through it).
    WebEngine& engine() { return *engine_; }

    void setFrame(const Rect& frame) override;
    void setHidden(bool hidden) override;
    void didMoveToWindow() override;
    void didCreate() override;

private:
    void reportRefusedFile();
    // An engine that can show no page any longer (WebEngine::spent) is made anew before a load.
    void renewSpentEngine();
    // Hands what `ask` gets to completion once (see evaluateJavaScript), or `late()` when the
    // bound passes first.
    void listen(const std::function<void(WebEngine::Answer)>& ask,
                std::function<void(const std::string&)> completion, double bound,
                std::function<std::string()> late);
    bool engineShouldStartLoad(const WebRequest& request, WebViewNavigationType type) override;
    void engineDidStartLoad() override;
    void engineDidFinishLoad() override;
    void engineDidFailLoad(const Error& error) override;
    void engineDidChangeTitle() override;
    void engineDidChangeProgress(double progress) override;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::unique_ptr<WebEngine> engine_;
};

} // namespace kit
