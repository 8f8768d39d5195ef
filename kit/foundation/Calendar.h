#pragma once
// kit::Calendar: the Gregorian calendar in a time zone. It splits an instant into calendar
// components (year, month, day, hour, ..., weekday, week numbers), builds an instant from
// components, and adds calendar units (a month from 31 January is the last day of February).
//
// Defaults: first weekday Sunday (1), a first week of the year or month needs one day
// (minimumDaysInFirstWeek 1), and the default time zone (kit::TimeZone::defaultZone(), followed
// as it changes) unless setTimeZone was called. Calendar::current() is such a calendar, made
// afresh on each call.
//
// A calendar may be shared between threads; its members lock.

#include "kit/foundation/Date.h"
#include "kit/foundation/TimeZone.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace kit {

enum class CalendarUnit {
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Weekday,           // 1 Sunday, 2 Monday, ... 7 Saturday
    WeekdayOrdinal,    // 2 for the second Tuesday of a month
    WeekOfMonth,       // depends on firstWeekday and minimumDaysInFirstWeek
    WeekOfYear,        // likewise; late December can be week 1 of the next year
    YearForWeekOfYear, // the year WeekOfYear counts in
};

// Calendar components; absent ones are left out of a computation.
struct DateComponents {
    std::optional<int64_t> year;
    std::optional<int64_t> month;
    std::optional<int64_t> day;
    std::optional<int64_t> hour;
    std::optional<int64_t> minute;
    std::optional<int64_t> second;
    std::optional<int64_t> weekday;
    std::optional<int64_t> weekdayOrdinal;
    std::optional<int64_t> weekOfMonth;
    std::optional<int64_t> weekOfYear;
    std::optional<int64_t> yearForWeekOfYear;

    std::optional<int64_t> value(CalendarUnit unit) const;
    void setValue(CalendarUnit unit, std::optional<int64_t> value);
    bool operator==(const DateComponents&) const = default;
};

class Calendar {
public:
    Calendar();
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    // A new Gregorian calendar with the defaults above.
    static Calendar current();

    // The zone in use: the one set, else the current default zone.
    TimeZone timeZone() const;
    void setTimeZone(const TimeZone& zone);

    // 1 (Sunday) to 7 (Saturday); values out of range are ignored.
    int firstWeekday() const;
    void setFirstWeekday(int weekday);

    // Every component of the instant, all present. A date that is not a finite number, or lies
    // beyond what the calendar can hold, gives empty components.
    DateComponents components(Date date) const;
    // One component of the instant (0 where components() would leave it out).
    int64_t component(CalendarUnit unit, Date date) const;

    // The instant the components name, in this calendar's zone. Missing components take their
    // first value (month 1, day 1, hour 0 ...; year 1 when neither year nor yearForWeekOfYear is
    // given). Values out of range carry over (month 13 is January of the next year, day 0 the
    // last day of the month before). Nothing when the components cannot be turned into an
    // instant.
    std::optional<Date> dateFromComponents(const DateComponents& components) const;

    // The instant with each present component added, larger units first: years (year,
    // yearForWeekOfYear), months, weeks (weekOfYear, weekOfMonth, weekdayOrdinal), days (day,
    // weekday), hours, minutes, seconds. Days keep the wall-clock time across daylight-saving
    // changes, hours and smaller add plain seconds. A day that does not exist in the resulting
    // month is pinned to the month's last day. Nothing on overflow.
    std::optional<Date> dateByAddingComponents(const DateComponents& components, Date date) const;
    std::optional<Date> dateByAdding(CalendarUnit unit, int64_t value, Date date) const;

    // The first instant of the date's day (00:00, or the first existing time when a zone skips
    // midnight).
    Date startOfDay(Date date) const;

    // The days of the date's month: first is 1, count is 28 to 31.
    struct DayRange {
        int first = 1;
        int count = 0;
    };
    DayRange rangeOfDaysInMonth(Date date) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
