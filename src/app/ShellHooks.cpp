/*
 * Keeps one process-wide set of hooks, empty until subsystems fill it.
 */
#include "app/ShellHooks.h"

namespace pellak {

ShellHooks& shellHooks() {
    static ShellHooks hooks;
    return hooks;
}

void resetShellHooks() {
    shellHooks() = ShellHooks();
}

} // namespace pellak
