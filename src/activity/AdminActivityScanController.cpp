/*
 * Turns one scanned text into a sign-in request and acts on the answer. The code's three ids and
 * the stored school id go out together; the reply then either closes the scanner and announces the
 * sign-in, or hands control back to scanning through resume().
 */
#include "activity/AdminActivityScanController.h"

#include "CoreLib/ViewController+HUD.h"
#include "activity/ActivityLists.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

void AdminActivityScanController::codeRead(const std::string& text) {
    const kit::Value code = codeObject(text);
    const auto qrcodeId = codeField(code, "qrcodeId");
    const auto userId = codeField(code, "userId");
    const auto activityId = codeField(code, "activityId");
    const auto school = kit::UserDefaults::standard().stringForKey("userSchoolId");
    // All four values must be present before anything is sent; otherwise no request starts and
    // scanning resumes at once with the invalid-code message.
    if (!qrcodeId || !userId || !activityId || !school) {
        resume(std::string(kInvalid));
        return;
    }
    kit::Dictionary params;
    params.set("schoolId", kit::Value(*school));
    params.set("qrcodeId", *qrcodeId);
    params.set("userId", *userId);
    params.set("activityId", *activityId);
    params.set("selected", kit::Value(4));
    params.set("push", kit::Value(4));
    params.set("selfId", kit::Value(100));
    // The callbacks hold this shared pointer, so the controller outlives the request even if the
    // screen is closed before the reply comes.
    auto me = sharedAs<AdminActivityScanController>();
    WebTools::webTools_GetRequest(
        HttpWithSession::routeServer() + ActivityRoutes::kSignIn, kit::Value(params.mutableCopy()),
        [me](const kit::Value& reply) {
            // A missing `error` reads 0: the status alone says whether the server signed them in.
            const bool refused = reply["error"].integerValue() != 0;
            const std::int64_t status = reply["data"]["status"].integerValue();
            if (!refused && status == 1) {
                HUD::showToast(me, std::string(kDone));
                // Posted before the navigation check, so listeners hear of the sign-in even when
                // there is no navigation controller to pop.
                kit::NotificationCenter::defaultCenter().post(kRefreshNotify);
                if (auto navigation = me->navigationController()) {
                    navigation->popViewController(true);
                }
                MyMBProgressHUD::hidden();
                return;
            }
            // A nonzero error outranks the status: error 5 with status 1 fails here, while error 0
            // with status 2 goes on to the "already" message. A missing status reads 0 and counts
            // as a failure too.
            if (refused || status == 0) {
                me->resume(std::string(kFailed));
            } else if (status == 2) {
                me->resume(std::string(kAlready));
            } else {
                // Any other status, such as 3, resumes without a message.
                me->resume(std::nullopt);
            }
        },
        [me](const kit::Error&) { me->resume(std::string(kFailed)); });
}

} // namespace pellak
