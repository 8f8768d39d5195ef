#pragma once
// The one place the app is put together: the shell set up (its screens, the local notifications,
// the application delegate), every subsystem's screens registered in place of the shell's
// placeholders with the hooks they serve filled, and the page services installed. The entry point,
// the journeys, the window tests and the launch benchmark all start the app here, so what they
// run is wired as the app is.
//
// A new subsystem adds its register function to the list in Assembly.cpp (one line).

#include <memory>
#include <string>
#include <vector>

namespace pellak {

class AppDelegate;

// One subsystem's registration: its screens and the hooks it fills.
struct Registration {
    const char* subsystem;
    void (*apply)();
};

// The subsystems' registrations in the order they run (after the shell's own set-up, before the
// page services are installed).
const std::vector<Registration>& registrations();

// Does all of the above; answers the installed application delegate. Safe to run again after the
// process-wide state was reset (each test does).
std::shared_ptr<AppDelegate> assembleApp();

} // namespace pellak
