/*
 * Enters the organisation controllers in the shared screen registry under text names, then lets
 * two helpers add the query-code layout and the plain screens.
 */
#include "org/OrgScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "org/OrgDetailController.h"
#include "org/OrgDetailPublishController.h"
#include "org/OrgMoreScanController.h"
#include "org/OrgPlainScreens.h"
#include "org/SchoolOrgController.h"
#include "org/SchoolOrgLists.h"

namespace pellak {

void registerOrgScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    // The text is the lookup key and the compiler does not compare it with the class, so a renamed
    // class needs its string considered separately; even the spelling "Noraml" below has to match
    // what callers ask for.
    registry.registerClass<SchoolOrgController>("SchoolOrgController");
    registry.registerClass<SchoolOrgQuickSearchCon>("SchoolOrgQuickSearchCon");
    registry.registerClass<SchoolOrgAndCmtMoreController>("SchoolOrgAndCmtMoreController");
    registry.registerClass<SchoolOrgSearch>("SchoolOrgSearch");
    registry.registerClass<SchoolOrgLatestMoreController>("SchoolOrgLatestMoreController");
    registry.registerClass<SchoolOrgLatestMoreNoramlCon>("SchoolOrgLatestMoreNoramlCon");
    registry.registerClass<OrgDetailController>("OrgDetailController");
    registry.registerClass<OrgDetailPublishController>("OrgDetailPublishController");
    registry.registerClass<OrgMoreScanController>("OrgMoreScanController");
    registry.registerClass<QueryCodeController>("QueryCodeController");
    registerQueryCodeViewLayout();
    registerOrgPlainScreens();
}

} // namespace pellak
