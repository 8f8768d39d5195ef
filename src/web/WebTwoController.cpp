/*
 * Builds one embedded web screen on first load, pointed at the page server setting joined with the
 * test page name.
 */
#include "web/WebTwoController.h"

#include "kit/foundation/Settings.h"
#include "web/VornWebViewController.h"

namespace pellak {

std::string WebTwoController::testPageAddress() {
    std::string base = kit::Settings::shared().text("WebServer");
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    return base + kTestPage;
}

void WebTwoController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // Loading twice must not embed a second screen, so an existing one ends the method here.
    if (web_) {
        return;
    }
    web_ = VornWebViewController::initWithURL(testPageAddress());
    web_->hidesBottomBarWhenPushed = true;
    web_->isShowMyTitle = true;
    web_->titleName = std::string(kTitle);
    addChildViewController(web_);
    view()->addSubview(web_->view());
    web_->didMoveToParentViewController(self());
}

} // namespace pellak
