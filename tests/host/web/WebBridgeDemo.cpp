// web_bridge_demo: the local page screen in the desktop window with the browser engine. It puts
// a page into the page package whose load event sends the bridge command
// "ios://telSucceed/13912345678", opens the page, and waits (on the real clock, at most 30 s)
// until the command's handler has stored the number. Then it evaluates "document.title" and the
// widths of the page's two pictures (one of the package, one from outside it, which must not
// load) in the page synchronously, and whether the command of the page's sub-frame (of another
// origin, sent before the page's own) was refused, and prints, before it exits:
//   bridge: engine=webkit tel=13912345678 title=关于 pictures=8/0 frame=refused
// (the package's picture is 4 CSS pixels wide; the page is zoomed to the window's 2 pixels a point,
// a CSS pixel being a point as on the phone, and the engine counts that zoom in).
// Exit codes: 0 the handler ran, 4 it did not within the bound, 5 no browser engine.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Host.h"
#include "kit/host/WebKitView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "web/FileTool.h"
#include "web/WebViewCon.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The page shows a picture of the package and one from outside it (which the engine must not
// load), and a sub-frame of another origin that sends a command of its own (which the app must not
// take) and then tells the page. The page sends its command once the pictures have had their turn
// and the frame has spoken.
std::string page(const std::string& outside) {
    return "<html><head><meta charset=\"utf-8\"><title>关于</title></head><body><p>bridge</p>"
           "<img id=\"in\" src=\"in.svg\"><img id=\"out\" src=\"file://" +
           outside +
           "\"><iframe "
           "src=\"data:text/html,%3Cscript%3Elocation.href%3D%27ios%3A%2F%2FnickNameSucceed%2Fframe%27%3B"
           "parent.postMessage(%27sent%27%2C%27*%27)%3B%3C%2Fscript%3E\"></iframe>"
           "<script>var loaded = false, spoken = false;"
           " function send() { if (loaded && spoken) { window.location.href = "
           "'ios://telSucceed/13912345678'; } }"
           " window.addEventListener('message', function(e) { if (e.data === 'sent') { spoken = true; "
           "send(); } });"
           " window.addEventListener('load', function() { loaded = true; send(); });</script></body></html>";
}
constexpr const char* kPicture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect "
                                 "width=\"4\" height=\"4\"/></svg>";
constexpr int kPolls = 300; // 30 s at 0.1 s

class BridgeDelegate : public kit::ApplicationDelegate {
public:
    bool didFinishLaunching(kit::Application&, const kit::Dictionary&) override {
        const std::string folder = pellak::FileTool::getDocumentPathWith("html5") + "/pages";
        std::filesystem::create_directories(folder);
        const std::string outside = pellak::FileTool::getDocumentPathWith("out.svg");
        kit::FileManager::writeAtomically(outside, kPicture);
        kit::FileManager::writeAtomically(folder + "/in.svg", kPicture);
        kit::FileManager::writeAtomically(folder + "/about.html", page(outside));
        // As the app: web views show the package's files and no other.
        pellak::FileTool::limitWebViewsToPackage();
        kit::UserDefaults::standard().removeObjectForKey("tel");
        kit::UserDefaults::standard().removeObjectForKey("nickName");

        window_ = kit::create<kit::Window>(kit::Screen::main().bounds());
        screen_ = kit::create<pellak::WebViewCon>();
        screen_->webUrl = 5;
        screen_->isShowNav = true;
        window_->setRootViewController(kit::create<kit::NavigationController>(screen_));
        window_->makeKeyAndVisible();
        poll(0);
        return true;
    }

private:
    void poll(int count) {
        auto tel = kit::UserDefaults::standard().stringForKey("tel");
        if (!tel) {
            report(count, std::string());
            return;
        }
        // A busy machine may leave a script unanswered within the app's bound: ask again later.
        // The title and the pictures in one answer, so that both come from the same turn.
        screen_->webView()->evaluateJavaScript(
            "document.title + '|' + "
            "document.getElementById('in').naturalWidth + '/' + "
            "document.getElementById('out').naturalWidth",
            [this, count](const std::string& answer) { report(count, answer); });
    }

    void report(int count, const std::string& answer) {
        auto tel = kit::UserDefaults::standard().stringForKey("tel");
        if (tel && (!answer.empty() || count >= kPolls)) {
            const auto bar = answer.rfind('|');
            const std::string title = bar == std::string::npos ? std::string() : answer.substr(0, bar);
            const std::string pictures = bar == std::string::npos ? answer : answer.substr(bar + 1);
            // The frame spoke before the page did: by now its command was taken or refused.
            const auto nick = kit::UserDefaults::standard().stringForKey("nickName");
            std::printf("bridge: engine=%s tel=%s title=%s pictures=%s frame=%s\n",
                        kit::host::webEngineAvailable() ? "webkit" : "headless", tel->c_str(), title.c_str(),
                        pictures.c_str(), nick ? ("taken:" + *nick).c_str() : "refused");
            std::fflush(stdout);
            std::_Exit(kit::host::webEngineAvailable() ? 0 : 5);
        }
        if (count >= kPolls) {
            std::printf("bridge: no command reached the handler\n");
            std::fflush(stdout);
            std::_Exit(4);
        }
        kit::dispatch::after(0.1, [this, count] { poll(count + 1); });
    }

    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<pellak::WebViewCon> screen_;
};

} // namespace

int main(int argc, char** argv) {
    kit::Application::shared().setDelegate(std::make_shared<BridgeDelegate>());
    return kit::host::run(argc, argv);
}
