#include "kit/host/RunLoopSource.h"

#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace kit::host {

namespace {

struct TurnSource {
    GSource base;
    std::function<void()>* afterTurns;
};

void wakeDefaultContext() {
    g_main_context_wakeup(nullptr);
}

gboolean prepareTurn(GSource*, gint* timeout) {
    RunLoop& loop = RunLoop::main();
    if (loop.hasDueWork()) {
        *timeout = 0;
        return TRUE;
    }
    *timeout = -1;
    if (auto next = loop.nextFireDate()) {
        double seconds = next->timeIntervalSince1970() - Date::now().timeIntervalSince1970();
        // Rounded up, so the wake-up never comes before the timer is due.
        *timeout = static_cast<gint>(std::clamp(std::ceil(seconds * 1000), 0.0, 3600000.0));
    }
    return FALSE;
}

gboolean checkTurn(GSource*) {
    return RunLoop::main().hasDueWork();
}

gboolean dispatchTurns(GSource* source, GSourceFunc, gpointer) {
    RunLoop::main().runUntilIdle();
    auto* self = reinterpret_cast<TurnSource*>(source);
    if (*self->afterTurns) {
        (*self->afterTurns)();
    }
    return G_SOURCE_CONTINUE;
}

void finalizeSource(GSource* source) {
    delete reinterpret_cast<TurnSource*>(source)->afterTurns;
}

GSourceFuncs turnFuncs = {prepareTurn, checkTurn, dispatchTurns, finalizeSource, nullptr, nullptr};

} // namespace

RunLoopSource::RunLoopSource(std::function<void()> afterTurns) {
    GSource* source = g_source_new(&turnFuncs, sizeof(TurnSource));
    source_ = source;
    reinterpret_cast<TurnSource*>(source)->afterTurns = new std::function<void()>(std::move(afterTurns));
    g_source_set_priority(source, G_PRIORITY_DEFAULT_IDLE);
    g_source_set_name(source, "kit::RunLoop");
    g_source_attach(source, nullptr);
    RunLoop::main().setWakeHandler(wakeDefaultContext);
}

RunLoopSource::~RunLoopSource() {
    RunLoop::main().setWakeHandler(nullptr);
    g_source_destroy(source_);
    g_source_unref(source_);
}

} // namespace kit::host
