#include "app/AppSetup.h"

#include "Entity/ConfigureVO.h"
#include "app/AppDelegate.h"
#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/JPushObject.h"
#include "base/BSViewController.h"
#include "base/Gates.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/LocalNotifications.h"
#include "kit/ui/Application.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "net/PortPramaTool.h"
#include "store/ConfigureServiceTool.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// The authentication page of the school-records entry for the user's type (the last entry of the
// stored configuration's type 2 whose identity is the stored "userType"), with the common page
// query; empty without one.
std::string authenticationPageURL() {
    const std::string userType = kit::UserDefaults::standard().objectForKey("userType").stringValue();
    std::shared_ptr<EduVO> found;
    const kit::Value stored = GetConfigureInfoTool::getConfigureByType(2);
    if (const auto list = stored.array()) {
        for (const kit::Value& item : *list) {
            auto edu = std::dynamic_pointer_cast<EduVO>(item.object());
            if (edu && edu->identity && *edu->identity == userType) {
                found = edu;
            }
        }
    }
    if (!found || !found->info || !found->info->url || found->info->url->empty()) {
        return "";
    }
    return PortPramaTool::apendingParam(*found->info->url);
}

// The hooks the layers below the shell leave to it.
void installShellHooks() {
    baseHooks().isReachable = [] { return NetworkObject::isReachable(); };
    gates::gateHooks().authenticationPageURL = authenticationPageURL;
    PortAPI::appServices().hideProgressIndicator = [] { MyMBProgressHUD::hidden(); };
    PortAPI::appServices().setPushTags = [] { JPushObject::setJPushTag(); };
}

} // namespace

std::shared_ptr<AppDelegate> setUpApplication() {
    // One zone for every date: the header's day, the countdowns, the teaching week, message times
    // and the days offered in forms all follow the school's, whatever zone the device is set to.
    kit::TimeZone::setDefault(PellakUitlCommon::appTimeZone());
    registerHomeScreens();
    registerAppScreens();
    kit::LocalNotifications::shared().setDeliveryHandler([](const kit::LocalNotification& notification) {
        kit::Application::shared().receiveLocalNotification(notification.userInfo);
    });
    installShellHooks();
    auto delegate = std::make_shared<AppDelegate>();
    kit::Application::shared().setDelegate(delegate);
    return delegate;
}

} // namespace pellak
