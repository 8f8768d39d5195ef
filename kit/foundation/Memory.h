#pragma once
// The process's own memory.

namespace kit {

// Hands the pages of the heap that hold nothing back to the system. The C library keeps what was
// freed for later use (up to twice the largest block it has served from the top of the heap, and
// every free run in the middle), which counts in the process's resident memory until it is used
// again. It costs a walk of the allocator's free lists and, later, a fault for each page used
// again: call it where the process has settled, not on every frame. (Nothing under
// AddressSanitizer, whose allocator keeps its own.)
void giveBackFreeMemory();

} // namespace kit
