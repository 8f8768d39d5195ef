#include "kit/foundation/TimeZone.h"

#include "kit/foundation/internal/IcuText.h"
#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/simpletz.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kit {

namespace {

std::shared_ptr<const TimeZone::Impl> makeImpl(icu::TimeZone* zone) {
    auto impl = std::make_shared<TimeZone::Impl>();
    impl->zone.reset(zone);
    icu::UnicodeString id;
    zone->getID(id);
    impl->identifier = detail::toUtf8(id);
    return impl;
}

std::shared_ptr<const TimeZone::Impl> utcImpl() {
    static const std::shared_ptr<const TimeZone::Impl> utc = makeImpl(icu::TimeZone::getGMT()->clone());
    return utc;
}

bool isUnknown(const icu::TimeZone& zone) {
    return zone == icu::TimeZone::getUnknown();
}

struct DefaultState {
    std::mutex mutex;
    std::optional<TimeZone> zone;
    std::optional<TimeZone> system; // worked out once, on first use
    std::atomic<unsigned long> generation{1};
};

DefaultState& defaultState() {
    static DefaultState* state = new DefaultState; // read by any thread until exit
    return *state;
}

} // namespace

TimeZone::TimeZone() : impl_(utcImpl()) {}

TimeZone::TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (identifier.empty()) {
        return std::nullopt;
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(detail::toUnicode(identifier)));
    if (!zone || isUnknown(*zone)) {
        return std::nullopt;
    }
    return TimeZone(makeImpl(zone.release()));
}

TimeZone TimeZone::forSecondsFromGMT(int seconds) {
    constexpr int day = 24 * 3600;
    seconds = seconds < -day ? -day : (seconds > day ? day : seconds);
    std::string name = "GMT";
    if (seconds != 0) {
        int magnitude = seconds < 0 ? -seconds : seconds;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%c%02d%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                      (magnitude % 3600) / 60);
        name += buffer;
    }
    return TimeZone(makeImpl(new icu::SimpleTimeZone(seconds * 1000, detail::toUnicode(name))));
}

TimeZone TimeZone::utc() {
    return TimeZone();
}

TimeZone TimeZone::system() {
    auto& state = defaultState();
    std::lock_guard lock(state.mutex);
    if (!state.system) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        if (zone && !isUnknown(*zone)) {
            state.system = TimeZone(makeImpl(zone.release()));
        } else {
            state.system = utc();
        }
    }
    return *state.system;
}

TimeZone TimeZone::defaultZone() {
    auto& state = defaultState();
    {
        std::lock_guard lock(state.mutex);
        if (state.zone) {
            return *state.zone;
        }
    }
    return system();
}

void TimeZone::setDefault(const TimeZone& zone) {
    auto& state = defaultState();
    std::lock_guard lock(state.mutex);
    state.zone = zone;
    state.generation.fetch_add(1);
}

void TimeZone::resetDefault() {
    auto& state = defaultState();
    std::lock_guard lock(state.mutex);
    state.zone.reset();
    state.generation.fetch_add(1);
}

unsigned long TimeZone::defaultGeneration() {
    return defaultState().generation.load();
}

const std::string& TimeZone::identifier() const {
    return impl_->identifier;
}

int TimeZone::secondsFromGMT(Date date) const {
    double ms = date.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(ms)) {
        return impl_->zone->getRawOffset() / 1000;
    }
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(ms, false, raw, dst, status);
    if (U_FAILURE(status)) {
        return impl_->zone->getRawOffset() / 1000;
    }
    return (raw + dst) / 1000;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
    double ms = date.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(ms)) {
        return false;
    }
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(ms, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

bool TimeZone::operator==(const TimeZone& other) const {
    return impl_ == other.impl_ || *impl_->zone == *other.impl_->zone;
}

} // namespace kit
