#include "main/Assembly.h"

#include "account/AccountScreens.h"
#include "account/UserCentreScreens.h"
#include "account/WalletScreens.h"
#include "activitymanage/ActivityScreens.h"
#include "app/AppSetup.h"
#include "board/BoardScreens.h"
#include "circle/CircleScreens.h"
#include "kit/services/Camera.h"
#include "main/AppWebServices.h"
#include "messages/MessageScreens.h"
#include "org/OrgScreens.h"
#include "orgadmin/OrgAdminScreens.h"
#include "timetable/TimetableScreens.h"
#include "web/WebScreens.h"

namespace pellak {

const std::vector<Registration>& registrations() {
    static const std::vector<Registration> list = {
        {"web pages", registerWebScreens},
        {"account", registerAccountScreens},
        {"user centre", registerUserCentreScreens},
        {"wallet", registerWalletScreens},
        {"timetable", registerTimetableScreens},
        {"activities and organiser tools", registerActivityScreens},
        {"messages", registerMessageScreens},
        {"campus circle", registerCircleScreens},
        {"organisations", registerOrgScreens},
        {"organisation administration", registerOrgAdminScreens},
        {"market and lost-and-found", registerBoardScreens},
    };
    return list;
}

std::shared_ptr<AppDelegate> assembleApp() {
    auto delegate = setUpApplication();
    // The device's camera: pictures of codes chosen through the photo picker (the window's file
    // chooser), as a desktop user holds one up; the desktop host takes a webcam instead where the
    // machine has one.
    kit::Camera::shared().setTaker(kit::Camera::pictureFiles(), /*choosesPictures*/ true);
    for (const auto& registration : registrations()) {
        registration.apply();
    }
    // Last: the page services open screens by class name, so every real screen is in place.
    installWebServices();
    return delegate;
}

} // namespace pellak
