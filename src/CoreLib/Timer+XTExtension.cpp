/*
 * Pausing leaves the timer valid and only pushes its fire date far away. The entry from
 * Private::pauseDictionary carries the seconds left and the paused flag from pause to resume.
 */
#include "CoreLib/Timer+XTExtension.h"

#include "CoreLib/Timer+Private.h"

namespace pellak::XTExtension {

std::optional<std::string> name(const std::shared_ptr<kit::Timer>& timer) {
    if (!timer) {
        return std::nullopt;
    }
    return timer->attached(kTimerNameKey).optionalText();
}

void setName(const std::shared_ptr<kit::Timer>& timer, const kit::Value& name) {
    if (timer) {
        timer->attach(kTimerNameKey, name);
    }
}

void pause(const std::shared_ptr<kit::Timer>& timer) {
    if (!timer || !timer->isValid()) {
        return;
    }
    auto entry = Private::pauseDictionary(timer);
    if (entry.get(Private::kIsPausedKey).boolValue()) {
        return;
    }
    // Must be read before the fire date moves, or it would measure the distant future. A timer
    // paused 3 seconds before firing and resumed 10 seconds later fires 3 seconds after the
    // resume.
    entry.set(Private::kRemainingTimeIntervalKey, timer->fireDate().timeIntervalSinceNow());
    timer->setFireDate(kit::Date::distantFuture());
    entry.set(Private::kIsPausedKey, true);
}

void resume(const std::shared_ptr<kit::Timer>& timer) {
    if (!timer || !timer->isValid()) {
        return;
    }
    auto entry = Private::pauseDictionary(timer);
    if (!entry.get(Private::kIsPausedKey).boolValue()) {
        return;
    }
    const double remaining = entry.get(Private::kRemainingTimeIntervalKey).doubleValue();
    timer->setFireDate(kit::Date::now().addingTimeInterval(remaining));
    // Clearing the flag lets the next pause store a new time; the old seconds stay in the entry,
    // unread until then.
    entry.set(Private::kIsPausedKey, false);
}

} // namespace pellak::XTExtension
