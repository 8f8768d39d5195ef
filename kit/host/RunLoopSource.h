#pragma once
// The main run loop driven from GLib's default main context (the one GTK runs): while it lives,
// a source of that context runs the loop's turns when work is due and sleeps until the loop's
// next timer otherwise, and work posted from any thread wakes the context. The source runs below
// GTK's input and drawing, so an app that keeps posting work cannot freeze the window; work
// that waited for a turn longer than a tenth of a second gets one ahead of drawing, so a window
// that redraws slower than its frame rate cannot starve the loop either. The loop's watched
// descriptors (network sockets) are serviced by a second source at the default priority, so
// exchanges go on while the window is busy.

#include <cstddef>
#include <functional>

struct _GSource;

namespace kit::host {

// While the app waits inside one of its callbacks for the browser engine alone (the engine's
// module answers on the same main context), none of the app's own sources runs: not the run
// loop's turns, timers and network, nor the window's input, drawing and script. Holds nest;
// once the last is released, the listeners hear of it and what waited runs on the next turns.
void holdAppSources();
void releaseAppSources();
bool appSourcesHeld();
// How many times the app has waited for the browser engine alone, its window held meanwhile: a
// hold begun with none before it, or a wait on the engine's process (countEngineWait). What the
// window tests bound, where the clock would say more of the machine than of the app.
std::size_t engineWaits();
void countEngineWait();
// Called each time the last hold is released (the window takes the input it kept meanwhile);
// an empty one removes it.
void setAppSourcesReleasedHandler(std::function<void()> handler);

class RunLoopSource {
public:
    // afterTurns runs after each dispatch that ran the loop (the window draws again then).
    explicit RunLoopSource(std::function<void()> afterTurns);
    ~RunLoopSource();
    RunLoopSource(const RunLoopSource&) = delete;
    RunLoopSource& operator=(const RunLoopSource&) = delete;

private:
    _GSource* source_;
    _GSource* descriptors_;
};

} // namespace kit::host
