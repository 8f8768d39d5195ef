/*
 * Takes the wall time from whichever clock is installed.
 */
#include "kit/foundation/Date.h"

#include "kit/foundation/Clock.h"

namespace kit {

Date Date::now() {
    return Date(Clock::current().now());
}

} // namespace kit
