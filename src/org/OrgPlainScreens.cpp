/*
 * Brings the navigation bar back on one screen and makes two plain screens and a table row
 * available by name.
 */
#include "org/OrgPlainScreens.h"

#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

void OriginizationMoreController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void registerOrgPlainScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<OriginizationMoreController>("OriginizationMoreController");
    registry.registerClass<OrgDetailShowHeaderController>("OrgDetailShowHeaderController");
    // The constant kIdentifier is also the reuse identifier the row's constructor passes on, so
    // layout name and reuse identifier stay equal.
    kit::Layouts::registerLayout(OrgDetailConCell::kIdentifier, [](const std::shared_ptr<kit::Object>&) {
        return kit::Layouts::Objects{kit::create<OrgDetailConCell>()};
    });
}

} // namespace pellak
