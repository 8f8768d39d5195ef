#include "account/UserCentreScreens.h"

#include "account/BlackNameCon.h"
#include "account/ManageAddressCon.h"
#include "account/NewSingleCenterCon.h"
#include "account/NickNameCon.h"
#include "account/OtherHomeCon.h"
#include "account/SetNewsCon.h"
#include "account/ThemeCon.h"
#include "account/UserInfoCon.h"
#include "account/UserSettingCon.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

const std::vector<std::string>& userCentreScreenNames() {
    static const std::vector<std::string> names = {
        "NickNameCon",        "UserTelPhoneCon",  "UserPasswordCon", "UserInfoCon",
        "UserSettingCon",     "SetNewsCon",       "OtherHomeCon",    "BlackNameCon",
        "NewSingleCenterCon", "ManageAddressCon", "EditAddressCon",  "ThemeCon"};
    return names;
}

void registerUserCentreScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<NickNameCon>("NickNameCon");
    registry.registerClass<UserTelPhoneCon>("UserTelPhoneCon");
    registry.registerClass<UserPasswordCon>("UserPasswordCon");
    registry.registerClass<UserInfoCon>("UserInfoCon");
    registry.registerClass<UserSettingCon>("UserSettingCon");
    registry.registerClass<SetNewsCon>("SetNewsCon");
    registry.registerClass<OtherHomeCon>("OtherHomeCon");
    registry.registerClass<BlackNameCon>("BlackNameCon");
    registry.registerClass<NewSingleCenterCon>("NewSingleCenterCon");
    registry.registerClass<ManageAddressCon>("ManageAddressCon");
    registry.registerClass<EditAddressCon>("EditAddressCon");
    registry.registerClass<ThemeCon>("ThemeCon");
}

} // namespace pellak
