/*
 * Keeps the flag and its count in two separate atomics, so another thread may briefly see the new
 * flag with the old count.
 */
#include "kit/foundation/NetworkActivity.h"

#include <atomic>

namespace kit::NetworkActivity {

namespace {
std::atomic<bool> visible{false};
std::atomic<std::uint64_t> changes{0};
} // namespace

bool isVisible() {
    return visible.load();
}

void setVisible(bool value) {
    visible.store(value);
    changes.fetch_add(1);
}

std::uint64_t changeCount() {
    return changes.load();
}

void reset() {
    visible.store(false);
    changes.store(0);
}

} // namespace kit::NetworkActivity
