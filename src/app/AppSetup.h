#pragma once
// What every way of running the app does before the application launches: the app's zone made the
// default one (PellakUitlCommon::appTimeZone), the screens registered by class name, the local
// notifications delivered to the application, and the application delegate installed. The entry
// point, the tests and the launch benchmark all start here.

#include <memory>

namespace pellak {

class AppDelegate;

std::shared_ptr<AppDelegate> setUpApplication();

} // namespace pellak
