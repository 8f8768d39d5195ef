/*
 * Fills the shared screen registry with the activity screens, pairing each class with a string
 * key, so that a screen can be made from its name.
 */
#include "activitymanage/ActivityScreens.h"

#include "activity/ActivityManagerController.h"
#include "activity/AdminActivityController.h"
#include "activity/AdminActivityScanController.h"
#include "activity/PublicActivityCon.h"
#include "activity/SchoolActivityDetail.h"
#include "activity/SchoolActivityLists.h"
#include "activity/UserActivityController.h"
#include "activity/UserColunmController.h"
#include "activitymanage/ParticipantListScreen.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

// The compiler doesn't check a key against its class: renaming a class leaves the string as it
// was, and odd spellings such as "SchoolActivityDatailCon" are part of the key.
void registerActivityScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<AdminActivityController>("AdminActivityController");
    registry.registerClass<ActivityManagerController>("ActivityManagerController");
    registry.registerClass<AdminActivityScanController>("AdminActivityScanController");
    registry.registerClass<UserActivityController>("UserActivityController");
    registry.registerClass<UserActivityScanController>("UserActivityScanController");
    registry.registerClass<SchoolActivityMainCon>("SchoolActivityMainCon");
    registry.registerClass<SchoolActivityMyCon>("SchoolActivityMyCon");
    registry.registerClass<SchoolActivityDatailCon>("SchoolActivityDatailCon");
    registry.registerClass<PublicActivityCon>("PublicActivityCon");
    registry.registerClass<UserColunmController>("UserColunmController");
    // The participant list screens have a registering function of their own; calling it here lets
    // one call cover both groups.
    registerParticipantListScreens();
}

} // namespace pellak
