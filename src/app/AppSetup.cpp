#include "app/AppSetup.h"

#include "app/AppDelegate.h"
#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/JPushObject.h"
#include "kit/services/LocalNotifications.h"
#include "kit/ui/Application.h"
#include "net/Object+PortAPI.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

std::shared_ptr<AppDelegate> setUpApplication() {
    registerHomeScreens();
    registerAppScreens();
    kit::LocalNotifications::shared().setDeliveryHandler([](const kit::LocalNotification& notification) {
        kit::Application::shared().receiveLocalNotification(notification.userInfo);
    });
    PortAPI::appServices().setPushTags = [] { JPushObject::setJPushTag(); };
    // The operations that end a wait their caller showed (collecting, for one) hide the app's one
    // progress indicator.
    PortAPI::appServices().hideProgressIndicator = [] { MyMBProgressHUD::hidden(); };
    auto delegate = std::make_shared<AppDelegate>();
    kit::Application::shared().setDelegate(delegate);
    return delegate;
}

} // namespace pellak
