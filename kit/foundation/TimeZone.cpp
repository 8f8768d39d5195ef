#include "kit/foundation/TimeZone.h"

#include "kit/foundation/Mutex.h"
#include "kit/foundation/internal/IcuText.h"
#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/ucal.h>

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

// ICU's name for the zone it knows by `id`: the name itself for one of its zones, the normal form
// of an offset written as ICU writes them ("GMT+8" is "GMT+08:00"); empty for a name ICU does not
// know, or knows as no zone at all.
constexpr std::u16string_view kUnknownZone = u"Etc/Unknown";

std::u16string icuName(std::u16string_view id) {
    if (id.empty() || id == kUnknownZone) {
        return {};
    }
    UBool known = false;
    const std::u16string canonical = detail::written16([&](UChar* out, std::int32_t capacity,
                                                           UErrorCode* status) {
        return ucal_getCanonicalTimeZoneID(id.data(), detail::length16(id), out, capacity, &known, status);
    });
    if (canonical.empty() || canonical == kUnknownZone) {
        return {};
    }
    return known ? std::u16string(id) : canonical;
}

// A zone of ICU's under the name ICU gives it.
std::shared_ptr<const TimeZone::Impl> icuImpl(std::u16string name) {
    auto impl = std::make_shared<TimeZone::Impl>();
    impl->kind = TimeZone::Impl::Kind::Icu;
    impl->identifier = detail::toUtf8(std::u16string_view(name));
    impl->icu = std::move(name);
    return impl;
}

// An offset from GMT as the name of a zone of ICU's own ("GMT+05:45", "GMT-03:30:15").
std::u16string offsetName(int seconds) {
    const int magnitude = seconds < 0 ? -seconds : seconds;
    char text[32];
    if (magnitude % 60 == 0) {
        std::snprintf(text, sizeof text, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60);
    } else {
        std::snprintf(text, sizeof text, "GMT%c%02d:%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60, magnitude % 60);
    }
    return detail::toUtf16(text);
}

std::shared_ptr<const TimeZone::Impl> utcImpl() {
    static const std::shared_ptr<const TimeZone::Impl> utc = fixedImpl(0, "GMT");
    return utc;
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

const std::u16string& TimeZone::Impl::icuZone() const {
    std::call_once(icuMade, [this] {
        if (!icu.empty()) {
            return;
        }
        icu = icuName(detail::toUtf16(identifier));
        if (icu.empty() || kind == Kind::Fixed) {
            // A fixed zone, or one newer than ICU's data: its standard offset. (The one fixed zone,
            // GMT, is ICU's under its name.)
            const int seconds = kind == Kind::File ? rules.standardOffset() : fixedOffset;
            if (icu.empty() || seconds != 0) {
                icu = offsetName(seconds);
            }
        }
    });
    return icu;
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
    std::u16string name = icuName(detail::toUtf16(identifier));
    if (name.empty()) {
        return std::nullopt;
    }
    return TimeZone(icuImpl(std::move(name)));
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
        std::u16string name =
            icuName(detail::written16([](UChar* out, std::int32_t capacity, UErrorCode* status) {
                return ucal_getHostTimeZone(out, capacity, status);
            }));
        if (!name.empty()) {
            state.system = TimeZone(icuImpl(std::move(name)));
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
    // A calendar of the zone, set to now (for an instant it cannot take, the zone's offset now
    // without its daylight saving time, as it stands for the zone).
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string& name = impl_->icu;
    UCalendar* calendar =
        ucal_open(name.data(), detail::length16(name), "en_US_POSIX", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) {
        ucal_close(calendar);
        return 0;
    }
    const int32_t raw = ucal_get(calendar, UCAL_ZONE_OFFSET, &status);
    const double ms = seconds * 1000.0;
    int32_t offset = U_SUCCESS(status) ? raw : 0;
    if (std::isfinite(ms) && U_SUCCESS(status)) {
        ucal_setMillis(calendar, ms, &status);
        const int32_t zone = ucal_get(calendar, UCAL_ZONE_OFFSET, &status);
        const int32_t dst = ucal_get(calendar, UCAL_DST_OFFSET, &status);
        if (U_SUCCESS(status)) {
            offset = zone + dst;
        }
    }
    ucal_close(calendar);
    return offset / 1000;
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
        return a.icu == b.icu;
    }
    return false;
}

} // namespace kit
