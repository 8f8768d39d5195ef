// pellak: the app. The bundle is the resources folder beside the executable (or
// $PELLAK_RESOURCES), the sandbox is $PELLAK_HOME (default: the XDG data folder), the settings are
// the bundle's with $PELLAK_SETTINGS over them. With the desktop host built, the app shows in its
// window (options: kit/host/Host.h); without it, the app runs headless until it is told to stop
// (SIGINT or SIGTERM).

#include "main/Assembly.h"
#include "main/NetworkLibrary.h"

#include <sys/stat.h>

#if PELLAK_HOST
#include "app/AppDelegate.h"
#include "kit/foundation/Memory.h"
#include "kit/host/Host.h"

#include <utility>
#else
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"

#include <csignal>
#endif

#if !PELLAK_HOST
namespace {

extern "C" void stopRunning(int) {
    kit::RunLoop::main().stop();
}

} // namespace
#endif

int main(int argc, char** argv) {
    // The sandbox (chats, records, settings, caches) is the user's alone: so is every file the
    // app's libraries make in it.
    umask(077);
    pellak::assembleApp();
#if PELLAK_HOST
    // The network library is opened once the window's first frame is out (kit/host/Host.h): the
    // launch's requests wait for it, and nothing the first frame shows needs it.
    kit::host::Options defaults;
    defaults.urlSchemes = pellak::AppDelegate::ownURLSchemes();
    const int code = kit::host::run(argc, argv, std::move(defaults));
    // The window, the screens and the app's services are gone: their memory goes back before the
    // static objects and the libraries are finalized, which reads in code the run never used.
    kit::giveBackFreeMemory();
    return code;
#else
    pellak::openNetworkLibraryInBackground();
    (void)argc;
    (void)argv;
    std::signal(SIGINT, stopRunning);
    std::signal(SIGTERM, stopRunning);
    auto& application = kit::Application::shared();
    application.launch();
    application.becomeActive();
    kit::RunLoop::main().run();
    application.terminate();
    return 0;
#endif
}
