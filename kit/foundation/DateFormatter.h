#pragma once
// kit::DateFormatter: writes dates as text and reads them back with a date-format pattern in ICU's
// syntax ("yyyy-MM-dd HH:mm:ss", "EEEE", "MM月dd日", "yyyy/MM/dd HH:mm"), in a time zone and a
// locale.
//
// - Time zone: the default zone (kit::TimeZone::defaultZone(), followed as it changes) unless
//   setTimeZone was called.
// - Locale: "en_US_POSIX" unless setLocale was called, so that numbers, month and weekday names
//   come out the same on every machine; a formatter that must write localized names ("星期五" for
//   "EEEE") sets its locale ("zh_CN") explicitly.
// - Reading is strict (not lenient): the whole text must match the pattern and the fields must be
//   valid ("2015-02-30" does not read). Numbers may come without leading zeros where a literal
//   ends them ("2025/1/5 8:30" reads with "yyyy/MM/dd HH:mm"); fields that abut ("yyyyMMdd")
//   need their full width. Fields the pattern lacks take their 1970-01-01 00:00:00 values in
//   the formatter's zone. Two-digit years ("yy") read as 1950..2049.
//
// One formatter is not safe to use from two threads at once; make one per thread.

#include "kit/foundation/Date.h"
#include "kit/foundation/TimeZone.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class DateFormatter {
public:
    DateFormatter();
    explicit DateFormatter(std::string pattern);
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    void setDateFormat(std::string pattern);

    // The zone in use: the one set, else the current default zone.
    TimeZone timeZone() const;
    void setTimeZone(const TimeZone& zone);

    // A locale identifier ("en_US_POSIX", "zh_CN").
    const std::string& locale() const;
    void setLocale(std::string identifier);

    // The date written with the pattern; empty for an empty or unusable pattern or a date that
    // is not a finite number.
    std::string stringFromDate(Date date) const;
    // The date the whole text stands for, or nothing when it does not match the pattern.
    std::optional<Date> dateFromString(const std::string& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
