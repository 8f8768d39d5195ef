#include "web/WebScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "web/VornWebViewController.h"
#include "web/WebViewCon.h"

namespace pellak {

void registerWebScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<VornWebViewController>("VornWebViewController");
    registry.registerClass<WebViewCon>("WebViewCon");
}

} // namespace pellak
