#include "account/WalletScreens.h"

#include "account/PayMainCon.h"
#include "account/PayPasswordScreens.h"
#include "account/UserTimeCon.h"
#include "account/UserTimeService.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ScreenRegistry.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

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

void clearWalletCaches(const std::string& userId) {
    auto& defaults = kit::UserDefaults::standard();
    for (const char* key : kWalletDefaultsKeys) {
        defaults.removeObjectForKey(key);
    }
    auto& store = ObjectStore::context();
    ConfigureServiceTool::clearSingleRemind(store);
    if (!userId.empty()) {
        UserTimeService::deleteAllUSerTime(userId, store);
    }
}

} // namespace pellak
