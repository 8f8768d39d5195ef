#include "kit/host/RunLoopSource.h"

#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit::host {

namespace {

int& holds() {
    static int count = 0;
    return count;
}

std::size_t& waitsCounted() {
    static std::size_t count = 0;
    return count;
}

std::function<void()>& releaseHandler() {
    static auto* handler = new std::function<void()>;
    return *handler;
}

// Work that waited this long for a turn gets one ahead of drawing: a window that redraws on every
// frame (something on screen moves) and draws slower than its frame rate keeps GLib from ever
// getting down to the turn source, and with it from the work that would make it stop moving.
constexpr gint64 kLongestWaitMicroseconds = 100 * 1000;

struct Shared {
    std::function<void()> afterTurns;
    // When the loop's work was first seen due without a turn since (GLib's monotonic
    // microseconds; 0: nothing waiting).
    gint64 dueSince = 0;

    void runTurns() {
        dueSince = 0;
        RunLoop::main().runUntilIdle();
        if (afterTurns) {
            afterTurns();
        }
    }
};

struct TurnSource {
    GSource base;
    Shared* shared;
};

void wakeDefaultContext() {
    g_main_context_wakeup(nullptr);
}

gboolean prepareTurn(GSource*, gint* timeout) {
    *timeout = -1;
    if (appSourcesHeld()) {
        return FALSE;
    }
    RunLoop& loop = RunLoop::main();
    if (loop.hasDueWork()) {
        *timeout = 0;
        return TRUE;
    }
    if (auto next = loop.nextFireDate()) {
        double seconds = next->timeIntervalSince1970() - Date::now().timeIntervalSince1970();
        // Rounded up, so the wake-up never comes before the timer is due.
        *timeout = static_cast<gint>(std::clamp(std::ceil(seconds * 1000), 0.0, 3600000.0));
    }
    return FALSE;
}

gboolean checkTurn(GSource*) {
    return !appSourcesHeld() && RunLoop::main().hasDueWork();
}

gboolean dispatchTurns(GSource* source, GSourceFunc, gpointer) {
    if (appSourcesHeld()) {
        return G_SOURCE_CONTINUE;
    }
    reinterpret_cast<TurnSource*>(source)->shared->runTurns();
    return G_SOURCE_CONTINUE;
}

void finalizeTurns(GSource* source) {
    delete reinterpret_cast<TurnSource*>(source)->shared;
}

GSourceFuncs turnFuncs = {prepareTurn, checkTurn, dispatchTurns, finalizeTurns, nullptr, nullptr};

// The loop's watched descriptors (the network engine's sockets and timer), polled through the
// loop's one readiness descriptor. Their handlers only move bytes and post what the app gets, so
// they run at the default priority: an exchange goes on while the window is busy drawing. The
// same source runs the turns that waited too long (kLongestWaitMicroseconds).
struct DescriptorSource {
    GSource base;
    Shared* shared; // owned by the turn source, which outlives this one
    gpointer tag;
    // Whether the descriptor is polled (not while the app's sources are held: it would stay
    // ready, and the wait that holds them would spin).
    bool polled;
};

void pollDescriptor(DescriptorSource& source, bool polled) {
    if (source.polled != polled) {
        source.polled = polled;
        g_source_modify_unix_fd(&source.base, source.tag, polled ? G_IO_IN : GIOCondition(0));
    }
}

bool waitedTooLong(Shared& shared, gint* timeout) {
    if (!RunLoop::main().hasDueWork()) {
        shared.dueSince = 0;
        return false;
    }
    const gint64 now = g_get_monotonic_time();
    if (shared.dueSince == 0) {
        shared.dueSince = now;
    }
    const gint64 left = shared.dueSince + kLongestWaitMicroseconds - now;
    if (left <= 0) {
        return true;
    }
    if (timeout != nullptr) {
        *timeout = static_cast<gint>((left + 999) / 1000);
    }
    return false;
}

gboolean prepareDescriptors(GSource* source, gint* timeout) {
    *timeout = -1;
    pollDescriptor(*reinterpret_cast<DescriptorSource*>(source), !appSourcesHeld());
    if (appSourcesHeld()) {
        return FALSE;
    }
    if (waitedTooLong(*reinterpret_cast<DescriptorSource*>(source)->shared, timeout)) {
        *timeout = 0;
        return TRUE;
    }
    return FALSE;
}

gboolean checkDescriptors(GSource* source) {
    auto* self = reinterpret_cast<DescriptorSource*>(source);
    if (appSourcesHeld()) {
        return FALSE;
    }
    return (g_source_query_unix_fd(source, self->tag) & G_IO_IN) != 0 ||
           waitedTooLong(*self->shared, nullptr);
}

gboolean dispatchDescriptors(GSource* source, GSourceFunc, gpointer) {
    auto* self = reinterpret_cast<DescriptorSource*>(source);
    if (appSourcesHeld()) {
        return G_SOURCE_CONTINUE;
    }
    if ((g_source_query_unix_fd(source, self->tag) & G_IO_IN) != 0) {
        RunLoop::main().serviceDescriptors(0);
    }
    if (waitedTooLong(*self->shared, nullptr)) {
        self->shared->runTurns();
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs descriptorFuncs = {
    prepareDescriptors, checkDescriptors, dispatchDescriptors, nullptr, nullptr, nullptr};

} // namespace

void holdAppSources() {
    if (holds()++ == 0) {
        countEngineWait();
    }
}

std::size_t engineWaits() {
    return waitsCounted();
}

void countEngineWait() {
    ++waitsCounted();
}

void releaseAppSources() {
    if (holds() > 0 && --holds() == 0) {
        // The context's next round prepares the turn source again; its sleep may have been set
        // while held.
        g_main_context_wakeup(nullptr);
        if (releaseHandler()) {
            releaseHandler()();
        }
    }
}

bool appSourcesHeld() {
    return holds() > 0;
}

void setAppSourcesReleasedHandler(std::function<void()> handler) {
    releaseHandler() = std::move(handler);
}

RunLoopSource::RunLoopSource(std::function<void()> afterTurns) {
    auto* shared = new Shared{std::move(afterTurns)};
    GSource* source = g_source_new(&turnFuncs, sizeof(TurnSource));
    source_ = source;
    reinterpret_cast<TurnSource*>(source)->shared = shared;
    g_source_set_priority(source, G_PRIORITY_DEFAULT_IDLE);
    g_source_set_name(source, "kit::RunLoop");
    g_source_attach(source, nullptr);

    GSource* descriptors = g_source_new(&descriptorFuncs, sizeof(DescriptorSource));
    descriptors_ = descriptors;
    reinterpret_cast<DescriptorSource*>(descriptors)->shared = shared;
    reinterpret_cast<DescriptorSource*>(descriptors)->tag =
        g_source_add_unix_fd(descriptors, RunLoop::main().readinessDescriptor(), G_IO_IN);
    reinterpret_cast<DescriptorSource*>(descriptors)->polled = true;
    g_source_set_priority(descriptors, G_PRIORITY_DEFAULT);
    g_source_set_name(descriptors, "kit::RunLoop descriptors");
    g_source_attach(descriptors, nullptr);
    RunLoop::main().setWakeHandler(wakeDefaultContext);
}

RunLoopSource::~RunLoopSource() {
    RunLoop::main().setWakeHandler(nullptr);
    // The descriptor source goes first: the turn source owns what both share.
    g_source_destroy(descriptors_);
    g_source_unref(descriptors_);
    g_source_destroy(source_);
    g_source_unref(source_);
}

} // namespace kit::host
