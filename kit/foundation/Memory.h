#pragma once
// The process's own memory.

#include <cstddef>
#include <cstdint>

namespace kit {

// Hands the pages of the heap that hold nothing back to the system. The C library keeps what was
// freed for later use (up to twice the largest block it has served from the top of the heap, and
// every free run in the middle), which counts in the process's resident memory until it is used
// again. It costs a walk of the allocator's free lists and, later, a fault for each page used
// again: call it where the process has settled, not on every frame. (Nothing under
// AddressSanitizer, whose allocator keeps its own.)
void giveBackFreeMemory();

// The part of the range [begin, begin + length) that whole large pages of `largePage` bytes (a
// power of two) cover: its offset from begin and its length, both 0 when no whole one fits.
struct PageSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};
PageSpan largePageSpan(std::uintptr_t begin, std::size_t length, std::size_t largePage);

// Makes every page of the range resident and writable now, on the calling thread, keeping what
// it holds. Memory written for the first time costs a fault for every 4 KB page; where the system
// offers large pages (transparent huge pages, 2 MB) the whole large pages inside the range are
// faulted in one each, and are left to split as any other memory when parts of them are given
// back later (the system does not gather them again behind the process's back).
void makeResident(void* begin, std::size_t length);

} // namespace kit
