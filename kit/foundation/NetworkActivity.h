#pragma once
// The status bar's network activity indicator: one process-wide flag that request code sets
// while it talks to servers; kit::Application exposes it as networkActivityIndicatorVisible.
// Safe from any thread.

#include <cstdint>

namespace kit::NetworkActivity {

bool isVisible();
void setVisible(bool visible);
// How many times the flag was set (shown or hidden) since the last reset (tests).
std::uint64_t changeCount();
// Hidden, count zero (tests).
void reset();

} // namespace kit::NetworkActivity
