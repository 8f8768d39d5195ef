/*
 * Finds the pause dictionary attached to a timer, attaching an empty one when there is none yet.
 */
#include "CoreLib/Timer+Private.h"

namespace pellak::Private {

namespace {
constexpr const char* kPauseDictionaryKey = "NSTimer.pauseDictionary";
} // namespace

kit::Dictionary pauseDictionary(const std::shared_ptr<kit::Timer>& timer) {
    if (!timer) {
        return kit::Dictionary();
    }
    if (auto entry = timer->attached(kPauseDictionaryKey).dictionary()) {
        return *entry;
    }
    kit::Dictionary entry;
    // Callers write into the returned entry without attaching it again, so they rely on it sharing
    // its contents with the attached one.
    timer->attach(kPauseDictionaryKey, entry);
    return entry;
}

} // namespace pellak::Private
