#pragma once
// The work handed to other threads (kit/foundation/Dispatch.h) that has yet to end.

#include <cstddef>

namespace kit::dispatch {

// How many blocks given to the worker threads or to serial queues have yet to run to their end (a
// block dropped unrun at the process's end counts until it is let go): what a test waits for
// besides the run loop and the network before it moves the clock on.
std::size_t blocksUnderWay();

} // namespace kit::dispatch
