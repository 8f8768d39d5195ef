#include "account/AccountScreens.h"

#include "account/LoginCon.h"
#include "account/RegisterFirstCon.h"
#include "account/RegisterThreeCon.h"
#include "account/RegisterTwoCon.h"
#include "account/SchoolSelectController.h"
#include "app/ShellHooks.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/LoginSession.h"

namespace pellak {

void registerAccountScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<LoginCon>("LoginCon");
    registry.registerClass<RegisterFirstCon>("RegisterFirstCon");
    registry.registerClass<RegisterTwoCon>("RegisterTwoCon");
    registry.registerClass<RegisterThreeCon>("RegisterThreeCon");
    registry.registerClass<RegisterFourCon>("RegisterFourCon");
    registry.registerClass<SchoolSelectController>("SchoolSelectController");
    shellHooks().extiLogin = [] { LoginSession::extiLogin(); };
}

} // namespace pellak
