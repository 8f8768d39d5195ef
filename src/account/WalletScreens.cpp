/*
 * Ties screen names to the classes the shared registry builds for them, and drops a user's local
 * countdown rows at logout.
 */
#include "account/WalletScreens.h"

#include "account/PayMainCon.h"
#include "account/PayPasswordScreens.h"
#include "account/PayPasswordWithBackForWebView.h"
#include "account/UserTimeCon.h"
#include "account/UserTimeService.h"
#include "kit/ui/ScreenRegistry.h"
#include "store/ObjectStore.h"

namespace pellak {

void registerWalletScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<PayMainCon>("PayMainCon");
    // The one entry whose name differs from its class; look-ups must use the name on the right.
    registry.registerClass<PayPasswordWebSheetScreen>("PayPasswordWithBackForWebView");
    registry.registerClass<ManagePayCon>("ManagePayCon");
    registry.registerClass<SetPayPasswordCon>("SetPayPasswordCon");
    registry.registerClass<FindPayPasswordCon>("FindPayPasswordCon");
    registry.registerClass<ModifyPayPasswordCon>("ModifyPayPasswordCon");
    registry.registerClass<UserTimeCon>("UserTimeCon");
    registry.registerClass<UserTimeEditCon>("UserTimeEditCon");
}

void clearWalletCaches(const std::string& userId) {
    // Without a user there is nothing to clear; an empty id could match only rows stored under an
    // empty userId.
    if (!userId.empty()) {
        UserTimeService::deleteAllUSerTime(userId, ObjectStore::context());
    }
}

} // namespace pellak
