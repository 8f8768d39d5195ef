#include "web/WebScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "web/VornWebViewController.h"
#include "web/WebViewCon.h"

namespace pellak {

void registerWebScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    // Made as initWithURL makes it; the address and flags come as attached values.
    registry.registerScreen("VornWebViewController", [] { return VornWebViewController::initWithURL(""); });
    registry.registerClass<WebViewCon>("WebViewCon");
}

} // namespace pellak
