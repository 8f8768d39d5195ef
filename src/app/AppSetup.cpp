#include "app/AppSetup.h"

#include "app/AppDelegate.h"
#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/JPushObject.h"
#include "kit/services/LocalNotifications.h"
#include "kit/ui/Application.h"
#include "net/Object+PortAPI.h"

namespace pellak {

std::shared_ptr<AppDelegate> setUpApplication() {
    registerHomeScreens();
    registerAppScreens();
    kit::LocalNotifications::shared().setDeliveryHandler([](const kit::LocalNotification& notification) {
        kit::Application::shared().receiveLocalNotification(notification.userInfo);
    });
    PortAPI::appServices().setPushTags = [] { JPushObject::setJPushTag(); };
    auto delegate = std::make_shared<AppDelegate>();
    kit::Application::shared().setDelegate(delegate);
    return delegate;
}

} // namespace pellak
