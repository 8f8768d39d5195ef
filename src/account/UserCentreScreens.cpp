/*
 * Enters eight screen classes in the shared registry, each under a string equal to its class name.
 */
#include "account/UserCentreScreens.h"

#include "account/BlackNameCon.h"
#include "account/NickNameCon.h"
#include "account/OtherHomeCon.h"
#include "account/SetNewsCon.h"
#include "account/UserInfoCon.h"
#include "account/UserSettingCon.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

void registerUserCentreScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    // The string is the lookup key and is not tied to the class by the compiler, so renaming a
    // screen means changing it here and wherever it is opened by name.
    registry.registerClass<NickNameCon>("NickNameCon");
    registry.registerClass<UserTelPhoneCon>("UserTelPhoneCon");
    registry.registerClass<UserPasswordCon>("UserPasswordCon");
    registry.registerClass<UserInfoCon>("UserInfoCon");
    registry.registerClass<UserSettingCon>("UserSettingCon");
    registry.registerClass<SetNewsCon>("SetNewsCon");
    registry.registerClass<OtherHomeCon>("OtherHomeCon");
    registry.registerClass<BlackNameCon>("BlackNameCon");
}

} // namespace pellak
