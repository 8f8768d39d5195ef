#pragma once
// The app's side of the browser engine's own process (pellak-web, kit/host/webengine/WebHelper.cpp):
// started when the first web view is made, never at launch, so that the app's process maps
// nothing of WebKitGTK. Each web view's engine speaks to it over a socket (kit/host/WebProtocol.h).
// The getters answer from the state the process sends before each event, so a client's callback
// sees the state that event left; a navigation's decision goes back when the delegate gave it;
// a script's answer is waited for a bounded time, and what arrives meanwhile is reported after,
// in order. When the process ends or breaks the protocol, every load under way fails with an
// error of kWebProcessErrorDomain and whatever the app asks later does nothing. So does a single
// view, its client told with an error of that domain, when the process says it cannot show its
// page (kWebPageNotShownCode), and when so much of the process's messages for it wait, while the
// app waits for an answer, that the queue is full (kWebPageFloodedCode): the page is dropped, and
// the wait goes on for the others.

#include "kit/host/WebEngineModule.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit::host {

inline constexpr const char* kWebProcessFile = "pellak-web";
inline constexpr const char* kWebProcessErrorDomain = "WebProcessErrorDomain";
inline constexpr long kWebProcessEndedCode = 1;
inline constexpr long kWebPageNotShownCode = 2;
inline constexpr long kWebPageFloodedCode = 3;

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
    };

    // Starts the process and waits for it to say it runs: null (and why) when it cannot start.
    static std::shared_ptr<WebProcess> start(const Start& start, std::string& problem);
    // Speaks over a connected socket (taken) to a process already running (or to a test's stand-in
    // for it); pid -1 when there is no child to reap.
    static std::shared_ptr<WebProcess> connect(int fd, pid_t pid);

    virtual ~WebProcess() = default;

    virtual bool isRunning() const = 0;
    // An engine for the view; place tells where its page goes (nothing: hidden).
    virtual std::unique_ptr<WebEngine> makeEngine(WebView& view, WebEngine::Client& client) = 0;
    // Where each view's page goes: asked after every frame and when a view moves.
    virtual void setPlacer(std::function<std::optional<WidgetPlace>(WebView&)> place) = 0;
    // Moves, sizes, shows or hides every page after its view (sends only what changed).
    virtual void placeAll() = 0;
    // Forgets every page's cookies, caches and storage, waiting a bounded time.
    virtual void clearWebsiteData() = 0;
};

} // namespace kit::host
