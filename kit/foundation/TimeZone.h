#pragma once
// kit::TimeZone: a time zone (a named region with its daylight-saving rules, or a fixed offset
// from GMT). A named zone's rules are read from the system's zone files (TZDIR, else
// /usr/share/zoneinfo); names those files do not hold are looked up in ICU's zone data. It is a
// small immutable value, cheap to copy and safe to share between threads.
//
// The default zone is what formatters and calendars use unless told otherwise. It starts as the
// machine's zone (system()); the app sets its own at start, tests pin it (kit::testing::Test pins
// "Asia/Shanghai"). Formatters and calendars without a zone of their own follow the default even
// when it changes after they were made.

#include "kit/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class TimeZone {
public:
    // UTC.
    TimeZone();

    // A zone from its identifier ("Asia/Shanghai", "America/New_York", "UTC", "GMT+08:00");
    // nothing for an identifier neither the zone files nor ICU know. An identifier reaches only
    // files inside the zone folder.
    static std::optional<TimeZone> named(std::string_view identifier);
    // UTC, a zone without daylight-saving time; its identifier is "GMT".
    static TimeZone utc();
    // The machine's zone (the TZ environment variable, else the system setting), worked out once
    // per process; UTC when it cannot be worked out.
    static TimeZone system();

    // The process-wide default zone (system() unless set). Safe from any thread.
    static TimeZone defaultZone();
    static void setDefault(const TimeZone& zone);
    // Back to following the machine's zone.
    static void resetDefault();

    const std::string& identifier() const;
    // The zone's offset from GMT at the given instant, in seconds (daylight saving included).
    int secondsFromGMT(Date date) const;
    int secondsFromGMT() const { return secondsFromGMT(Date::now()); }

    // Same identifier and same rules.
    bool operator==(const TimeZone& other) const;

    struct Impl;

private:
    explicit TimeZone(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;

    friend class DateFormatter;
    friend class Calendar;
    const Impl& impl() const { return *impl_; }
    // Changes each time the default zone is set or reset, so followers can tell cheaply.
    static unsigned long defaultGeneration();
};

} // namespace kit
