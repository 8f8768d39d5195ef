#include "kit/foundation/Memory.h"

#include "kit/foundation/AddressSanitizer.h"

#include <atomic>
#include <fstream>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#if !defined(PELLAK_ASAN) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kit {

namespace {

// The system's large page, 0 where it has none to offer a process that asks.
std::size_t systemLargePage() {
    static const std::size_t size = [] {
        std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string text;
        std::getline(mode, text);
        // "[never]" selected: asking changes nothing.
        if (text.empty() || text.find("[never]") != std::string::npos) {
            return std::size_t{0};
        }
        std::ifstream file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
        std::size_t bytes = 0;
        if (!(file >> bytes) || bytes == 0 || (bytes & (bytes - 1)) != 0) {
            return std::size_t{0};
        }
        return bytes;
    }();
    return size;
}

} // namespace

void giveBackFreeMemory() {
#if !defined(PELLAK_ASAN) && defined(__GLIBC__)
    malloc_trim(0);
#endif
}

PageSpan largePageSpan(std::uintptr_t begin, std::size_t length, std::size_t largePage) {
    if (largePage == 0 || (largePage & (largePage - 1)) != 0 || length < largePage ||
        begin > UINTPTR_MAX - length) {
        return {};
    }
    const std::uintptr_t mask = largePage - 1;
    if (begin > UINTPTR_MAX - mask) {
        return {};
    }
    const std::uintptr_t first = (begin + mask) & ~mask;
    const std::uintptr_t last = (begin + length) & ~mask;
    if (last <= first) {
        return {};
    }
    return {static_cast<std::size_t>(first - begin), static_cast<std::size_t>(last - first)};
}

void makeResident(void* begin, std::size_t length) {
    if (!begin || length == 0) {
        return;
    }
    auto* bytes = static_cast<char*>(begin);
    const PageSpan large = largePageSpan(reinterpret_cast<std::uintptr_t>(begin), length, systemLargePage());
    // Asked for only while it is being faulted in: the system's collector would otherwise
    // gather the span's pages into large ones again after parts of it were given back.
    const bool asked = large.length > 0 && madvise(bytes + large.offset, large.length, MADV_HUGEPAGE) == 0;
    // A write to every page (an atomic add of nothing: one write fault, no read fault first, and
    // the contents stay).
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
    std::size_t at = 0;
    while (at < length) {
        std::atomic_ref<char>(bytes[at]).fetch_add(0, std::memory_order_relaxed);
        // On to the next page's start.
        at += page - ((start + at) % page);
    }
    if (asked) {
        madvise(bytes + large.offset, large.length, MADV_NOHUGEPAGE);
    }
}

} // namespace kit
