#include "account/WalletScreens.h"

#include "account/PayMainCon.h"
#include "account/PayPasswordScreens.h"
#include "account/UserTimeCon.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

void registerWalletScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<PayMainCon>("PayMainCon");
    registry.registerClass<ManagePayCon>("ManagePayCon");
    registry.registerClass<SetPayPasswordCon>("SetPayPasswordCon");
    registry.registerClass<FindPayPasswordCon>("FindPayPasswordCon");
    registry.registerClass<ModifyPayPasswordCon>("ModifyPayPasswordCon");
    registry.registerClass<UserTimeCon>("UserTimeCon");
    registry.registerClass<UserTimeEditCon>("UserTimeEditCon");
}

} // namespace pellak
