#pragma once
// WebTwoController: a screen for trying the web page screen out: it shows the school overview
// page of the operator's page server in an embedded VornWebViewController with a fixed title.
// No other screen opens it.

#include "base/BSViewController.h"

#include <memory>
#include <string>

namespace pellak {

class VornWebViewController;

class WebTwoController : public BSViewController {
public:
    static constexpr const char* kTitle = "学校概况";
    // The page shown, under the page server's address.
    static constexpr const char* kTestPage = "about.html";

    void viewDidLoad() override;

    // The embedded web page screen (a child of this screen, so it lives as long as its view is
    // shown here); null before the view has loaded.
    std::shared_ptr<VornWebViewController> webScreen() const { return web_; }
    // The page server's address with the test page appended.
    static std::string testPageAddress();

private:
    std::shared_ptr<VornWebViewController> web_;
};

} // namespace pellak
