#include "account/WalletScreens.h"

#include "account/PayMainCon.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

void registerWalletScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<PayMainCon>("PayMainCon");
}

} // namespace pellak
