// web_bridge_demo: the local page screen in the desktop window with the browser engine. It puts
// a page into the page package whose load event sends the bridge command
// "ios://telSucceed/13912345678", opens the page, and waits (on the real clock, at most 30 s)
// until the command's handler has stored the number. Then it evaluates "document.title" in the
// page synchronously and prints, before it exits:
//   bridge: engine=webkit tel=13912345678 title=关于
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

namespace {

constexpr const char* kPage =
    "<html><head><meta charset=\"utf-8\"><title>关于</title></head><body><p>bridge</p>"
    "<script>window.addEventListener('load', function() {"
    " window.location.href = 'ios://telSucceed/13912345678'; });</script></body></html>";
constexpr int kPolls = 300; // 30 s at 0.1 s

class BridgeDelegate : public kit::ApplicationDelegate {
public:
    bool didFinishLaunching(kit::Application&, const kit::Dictionary&) override {
        const std::string folder = pellak::FileTool::getDocumentPathWith("html5") + "/pages";
        std::filesystem::create_directories(folder);
        kit::FileManager::writeAtomically(folder + "/about.html", kPage);
        kit::UserDefaults::standard().removeObjectForKey("tel");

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
        if (tel) {
            const std::string title = screen_->webView()->stringByEvaluatingJavaScript("document.title");
            std::printf("bridge: engine=%s tel=%s title=%s\n",
                        kit::host::webEngineAvailable() ? "webkit" : "headless", tel->c_str(), title.c_str());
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
