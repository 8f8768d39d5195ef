#pragma once
// The app's side of the browser engine's own process (pellak-web, kit/host/webengine/WebHelper.cpp):
// started when the first web view is made, never at launch, so that the app's process maps
// nothing of WebKitGTK. Each web view's engine speaks to it over a socket (kit/host/WebProtocol.h).
// The getters answer from the state the process sends before each event, so a client's callback
// sees the state that event left; a navigation's decision goes back when the delegate gave it;
// a script's answer (and a document's title read from the page) is handed on when it arrives,
// never waited for; the pages' data cleared (at logout) is waited for a bounded time
// (kScriptWaitSeconds by the kit's clock), and what arrives meanwhile is reported after, in order. When the
// process ends or breaks the protocol, every page fails with an error of kWebProcessErrorDomain (the app
// shows its failure) and whatever the app asks of it later does nothing, until the page's view is next shown
// after being off screen (then the page is made again in the process that follows, setSuccessor, and loads
// the address it last showed) or the app asks it to load (then the page is made again there and loads what
// was asked; a reload, what it last showed). A single view fails for good, its client told with an error of
// that domain, when the process says it cannot show its page (kWebPageNotShownCode), and when so much of the
// process's messages for it wait, while the app waits for the data cleared, that the queue is full
// (kWebPageFloodedCode): the page is dropped, and the wait goes on for the others. With no process to follow
// (one that never came is not started again), the engine is spent (WebEngine::spent). Once no page is
// left, the process is let go after kEngineIdleSeconds (kit/host/WebKitView.h) by the kit's clock.

#include "kit/host/WebEngineModule.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::host {

namespace web {
enum class Sight : std::int64_t;
} // namespace web

inline constexpr const char* kWebProcessFile = "pellak-web";

inline constexpr const char* kWebProcessErrorDomain = WebEngine::kEndedErrorDomain;
inline constexpr long kWebProcessEndedCode = WebEngine::kEndedCode;
inline constexpr long kWebPageNotShownCode = 2;
inline constexpr long kWebPageFloodedCode = 3;

// A page's place in the window it lies in, and how many of that window's pixels a CSS pixel of the
// page takes (a point of the phone's screen is one CSS pixel, as the phone's pages are made for).
struct PageSpot {
    WidgetPlace place;
    double zoom = 1;
};

// Where the pages' windows lie in the app's window (the host's X11 side, kit/host/WebKitView.cpp).
class PageWindows {
public:
    virtual ~PageWindows() = default;
    // The X window the view's new page lies in (0: the app's top-level window).
    virtual unsigned long open(WebView& view) = 0;
    // Where the page lies in that window and how large it is; nothing while the view is not on
    // screen (the page is hidden then). Asked after every frame.
    virtual std::optional<PageSpot> place(WebView& view) = 0;
    // The view's page is gone (the view went, or the process ended).
    virtual void close(WebView& view) = 0;
    // The view's page has drawn what it loaded, and that has reached the display.
    virtual void drawn(WebView&) {}
};

class WebProcess {
public:
    struct Start {
        std::string program;
        // The top-level X window the pages are shown in.
        unsigned long parentWindow = 0;
        std::string rulesFolder;
        std::optional<std::string> pageFolder;
        // How long the process may take to say it runs.
        double helloSeconds = 20;
        // Its environment (NAME=value entries); empty: this process's.
        std::vector<std::string> environment;
        // With it, start does not wait: the process is used at once (what the app sends waits in
        // the socket until it reads it) while the app goes on drawing and taking input, and one
        // that ends, speaks another version or does not say it runs in time is given up later:
        // refused hears why, and its pages fail as when a process ends.
        std::function<void(const std::string&)> refused;
    };

    // Starts the process and, without a refused block, waits for it to say it runs: null (and why)
    // when it cannot start (with the block, only when it cannot be spawned).
    static std::shared_ptr<WebProcess> start(const Start& start, std::string& problem);
    // Speaks over a connected socket (taken) to a process already running (or to a test's stand-in
    // for it); pid -1 when there is no child to reap.
    static std::shared_ptr<WebProcess> connect(int fd, pid_t pid);

    virtual ~WebProcess() = default;

    virtual bool isRunning() const = 0;
    // An engine for the view; place tells where its page goes (nothing: hidden).
    virtual std::unique_ptr<WebEngine> makeEngine(WebView& view, WebEngine::Client& client) = 0;
    // Where each view's page lies: asked when a page is made, after every frame and when a view
    // moves. Without it, pages lie hidden in the top-level window.
    virtual void setPageWindows(std::shared_ptr<PageWindows> windows) = 0;
    // The process that takes over the pages once this one has ended (started when asked for).
    virtual void setSuccessor(std::function<std::shared_ptr<WebProcess>()> successor) = 0;
    // Moves, sizes, shows or hides every page after its view (sends only what changed).
    virtual void placeAll() = 0;
    // Whether a page of any process loads, or one shown has yet to draw what it loaded.
    virtual bool anyLoading() const = 0;
    // Whether a page shown has yet to draw what it loaded.
    virtual bool anyUndrawn() const = 0;
    // Forgets every page's cookies, caches and storage, waiting a bounded time.
    virtual void clearWebsiteData() = 0;
    // Commits the text, as an input method does, into the field of the page shown at the point of
    // the display's root window, once a click there has given that field the focus; done hears on a
    // later turn "" once the field holds it, web::kNoPageThere when no page is shown there, or why
    // the text was not taken within the bound.
    virtual void commitText(double rootX, double rootY, const std::string& text, double seconds,
                            std::function<void(const std::string&)> done) = 0;
    // Waits until the page shown at the point of the display's root window has loaded, shows what
    // the sight names (scrolled to its end; the text inside its window) and has drawn it; done hears
    // on a later turn "" once it does, web::kNoPageThere when no page is shown there, or why not
    // within the bound.
    virtual void lookAtPage(double rootX, double rootY, web::Sight sight, const std::string& text,
                            double seconds, std::function<void(const std::string&)> done) = 0;
};

} // namespace kit::host
