#include "web/WebScreens.h"

#include "app/CanBeConfigureTool.h"
#include "base/BSViewController.h"
#include "kit/ui/ScreenRegistry.h"
#include "web/FileTool.h"
#include "web/GoWebTool.h"
#include "web/VornWebViewController.h"
#include "web/WebTwoController.h"
#include "web/WebViewCon.h"

namespace pellak {

void registerWebScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    // Made as initWithURL makes it; the address and flags come as attached values.
    registry.registerScreen("VornWebViewController", [] { return VornWebViewController::initWithURL(""); });
    registry.registerClass<WebViewCon>("WebViewCon");
    registry.registerClass<WebTwoController>("WebTwoController");
    // The pages the click router and the base screen open.
    clickRouterHooks().openTapTarget = [](const std::shared_ptr<kit::ViewController>& father,
                                          const std::shared_ptr<ClickIOSVO>& vo,
                                          long kind) { GoWebTool::goToWebOther(father, vo, kind); };
    clickRouterHooks().openLocalPage = [](const std::shared_ptr<kit::ViewController>& father,
                                          const std::string& fileName) {
        GoWebTool::goToWebOther(father, std::string(FileTool::kPackageFolder) + "/" + fileName, "", 2);
    };
    baseHooks().openTypedPage = [](const std::shared_ptr<kit::ViewController>& father, long type,
                                   const std::string& id) { GoWebTool::goToWebWithFather(father, type, id); };
}

} // namespace pellak
