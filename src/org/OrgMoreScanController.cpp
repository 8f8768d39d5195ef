/*
 * Turns a scanned club code into an application: the club id read from the code is joined with the
 * stored user and school and sent as one request. An unusable code or a failed request goes to
 * resume with a text to show, while an answered request closes the screen.
 */
#include "org/OrgMoreScanController.h"

#include "CoreLib/ViewController+HUD.h"
#include "kit/ui/NavigationController.h"
#include "org/OrgCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

std::optional<kit::Value> OrgMoreScanController::clubIdOfCode(const std::string& text) {
    return codeField(codeObject(text), "id");
}

void OrgMoreScanController::viewDidLoad() {
    CodeScanController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
}

void OrgMoreScanController::codeRead(const std::string& text) {
    const auto clubId = clubIdOfCode(text);
    const auto user = orgStored("userIdNumber");
    const auto school = orgStored("userSchoolId");
    // The three optionals are dereferenced below, so one missing value ends the attempt before a
    // request is built.
    if (!clubId || !user || !school) {
        resume(std::string(kInvalid));
        return;
    }
    kit::Dictionary params;
    params.set("clubId", *clubId);
    params.set("userId", kit::Value(*user));
    params.set("schoolId", kit::Value(*school));
    auto me = sharedAs<OrgMoreScanController>();
    orgGet(
        OrgRoutes::kClubApply, params,
        [me](const kit::Value& reply) {
            // Accepted or refused, the server says so and the scanner closes.
            if (auto message = orgMessageOf(reply)) {
                HUD::showToast(me, *message);
            }
            // The reply may come once the screen has left its navigation stack; then there is
            // nothing to pop.
            if (auto navigation = me->navigationController()) {
                navigation->popViewController(true);
            }
            MyMBProgressHUD::hidden();
        },
        [me](const kit::Error&) { me->resume(std::string(kOrgApplyFailed)); });
}

} // namespace pellak
