#include "kit/foundation/TimeZone.h"

#include "kit/foundation/Mutex.h"
#include "kit/foundation/internal/IcuText.h"
#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/simpletz.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

std::shared_ptr<const TimeZone::Impl> fixedImpl(int seconds, std::string identifier) {
    auto impl = std::make_shared<TimeZone::Impl>();
    impl->kind = TimeZone::Impl::Kind::Fixed;
    impl->fixedOffset = seconds;
    impl->identifier = std::move(identifier);
    return impl;
}

std::shared_ptr<const TimeZone::Impl> icuImpl(icu::TimeZone* zone) {
    auto impl = std::make_shared<TimeZone::Impl>();
    impl->kind = TimeZone::Impl::Kind::Icu;
    impl->icu.reset(zone);
    icu::UnicodeString id;
    zone->getID(id);
    impl->identifier = detail::toUtf8(id);
    return impl;
}

std::shared_ptr<const TimeZone::Impl> utcImpl() {
    static const std::shared_ptr<const TimeZone::Impl> utc = fixedImpl(0, "GMT");
    return utc;
}

bool isUnknown(const icu::TimeZone& zone) {
    return zone == icu::TimeZone::getUnknown();
}

struct DefaultState {
    Mutex mutex;
    std::optional<TimeZone> zone KIT_GUARDED_BY(mutex);
    std::optional<TimeZone> system KIT_GUARDED_BY(mutex); // worked out once, on first use
    std::atomic<unsigned long> generation{1};
};

DefaultState& defaultState() {
    static DefaultState* state = new DefaultState; // read by any thread until exit
    return *state;
}

// The zone name in a path inside the zone folder ("/usr/share/zoneinfo/Asia/Shanghai"), or empty.
std::string nameInZoneFolder(const std::string& path) {
    const std::string folder = detail::zoneFolder().string() + "/";
    if (path.rfind(folder, 0) == 0) {
        return path.substr(folder.size());
    }
    // A link such as "../usr/share/zoneinfo/Asia/Shanghai".
    const auto at = path.find("/zoneinfo/");
    return at == std::string::npos ? std::string() : path.substr(at + 10);
}

// The machine's zone from TZ or the link /etc/localtime, when either names a zone.
std::optional<TimeZone> hostZone() {
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (!name.empty() && name[0] == '/') {
            name = nameInZoneFolder(name);
        }
        if (!name.empty()) {
            if (auto zone = TimeZone::named(name)) {
                return zone;
            }
        }
        return std::nullopt;
    }
    char target[4096];
    const ssize_t length = ::readlink("/etc/localtime", target, sizeof target - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    const std::string name = nameInZoneFolder(std::string(target, static_cast<std::size_t>(length)));
    return name.empty() ? std::nullopt : TimeZone::named(name);
}

} // namespace

const icu::TimeZone& TimeZone::Impl::icuZone() const {
    std::call_once(icuMade, [this] {
        if (icu) {
            return;
        }
        const icu::UnicodeString id = detail::toUnicode(identifier);
        if (kind == Kind::File) {
            std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(id));
            if (named && !isUnknown(*named)) {
                icu = std::move(named);
                return;
            }
        }
        // A fixed zone, or one newer than ICU's data: its standard offset under its own name.
        const int seconds = kind == Kind::File ? rules.standardOffset() : fixedOffset;
        icu = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, id);
    });
    return *icu;
}

TimeZone::TimeZone() : impl_(utcImpl()) {}

TimeZone::TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (identifier.empty()) {
        return std::nullopt;
    }
    if (auto rules = detail::readZoneFile(detail::zoneFolder(), identifier)) {
        auto impl = std::make_shared<Impl>();
        impl->kind = Impl::Kind::File;
        impl->identifier = std::string(identifier);
        impl->rules = std::move(*rules);
        return TimeZone(std::move(impl));
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(detail::toUnicode(identifier)));
    if (!zone || isUnknown(*zone)) {
        return std::nullopt;
    }
    return TimeZone(icuImpl(zone.release()));
}

TimeZone TimeZone::utc() {
    return TimeZone();
}

TimeZone TimeZone::system() {
    auto& state = defaultState();
    MutexLock lock(state.mutex);
    if (!state.system) {
        state.system = hostZone();
    }
    if (!state.system) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        if (zone && !isUnknown(*zone)) {
            state.system = TimeZone(icuImpl(zone.release()));
        } else {
            state.system = utc();
        }
    }
    return *state.system;
}

TimeZone TimeZone::defaultZone() {
    auto& state = defaultState();
    {
        MutexLock lock(state.mutex);
        if (state.zone) {
            return *state.zone;
        }
    }
    return system();
}

void TimeZone::setDefault(const TimeZone& zone) {
    auto& state = defaultState();
    MutexLock lock(state.mutex);
    state.zone = zone;
    state.generation.fetch_add(1);
}

void TimeZone::resetDefault() {
    auto& state = defaultState();
    MutexLock lock(state.mutex);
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
    const double seconds = date.timeIntervalSince1970();
    switch (impl_->kind) {
    case Impl::Kind::Fixed:
        return impl_->fixedOffset;
    case Impl::Kind::File:
        return impl_->rules.offsetAt(seconds).seconds;
    case Impl::Kind::Icu:
        break;
    }
    const icu::TimeZone& zone = *impl_->icu;
    double ms = seconds * 1000.0;
    if (!std::isfinite(ms)) {
        return zone.getRawOffset() / 1000;
    }
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(ms, false, raw, dst, status);
    if (U_FAILURE(status)) {
        return zone.getRawOffset() / 1000;
    }
    return (raw + dst) / 1000;
}

bool TimeZone::operator==(const TimeZone& other) const {
    if (impl_ == other.impl_) {
        return true;
    }
    const Impl& a = *impl_;
    const Impl& b = *other.impl_;
    if (a.kind != b.kind || a.identifier != b.identifier) {
        return false;
    }
    switch (a.kind) {
    case Impl::Kind::Fixed:
        return a.fixedOffset == b.fixedOffset;
    case Impl::Kind::File:
        return a.rules == b.rules;
    case Impl::Kind::Icu:
        return *a.icu == *b.icu;
    }
    return false;
}

} // namespace kit
