#include "kit/foundation/Calendar.h"

#include "kit/foundation/Mutex.h"
#include "kit/foundation/internal/CivilTime.h"
#include "kit/foundation/internal/IcuText.h"
#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/ucal.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace kit {

namespace {

struct UnitField {
    CalendarUnit unit;
    UCalendarDateFields field;
};

// Every unit with the ICU field that reads it.
constexpr UnitField kFields[] = {
    {CalendarUnit::Year, UCAL_YEAR},
    {CalendarUnit::Month, UCAL_MONTH},
    {CalendarUnit::Day, UCAL_DATE},
    {CalendarUnit::Hour, UCAL_HOUR_OF_DAY},
    {CalendarUnit::Minute, UCAL_MINUTE},
    {CalendarUnit::Second, UCAL_SECOND},
    {CalendarUnit::Weekday, UCAL_DAY_OF_WEEK},
    {CalendarUnit::WeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH},
    {CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_MONTH},
    {CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::YearForWeekOfYear, UCAL_YEAR_WOY},
};

// The order components are set in when building a date: ICU resolves a date from the most
// recently set group of fields, so the day of the month, when given, wins over week-based fields.
constexpr UnitField kBuildOrder[] = {
    {CalendarUnit::Year, UCAL_YEAR},
    {CalendarUnit::YearForWeekOfYear, UCAL_YEAR_WOY},
    {CalendarUnit::Month, UCAL_MONTH},
    {CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_MONTH},
    {CalendarUnit::WeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH},
    {CalendarUnit::Weekday, UCAL_DAY_OF_WEEK},
    {CalendarUnit::Day, UCAL_DATE},
    {CalendarUnit::Hour, UCAL_HOUR_OF_DAY},
    {CalendarUnit::Minute, UCAL_MINUTE},
    {CalendarUnit::Second, UCAL_SECOND},
};

// The order and ICU field used when adding components.
constexpr UnitField kAddOrder[] = {
    {CalendarUnit::Year, UCAL_YEAR},
    {CalendarUnit::YearForWeekOfYear, UCAL_YEAR},
    {CalendarUnit::Month, UCAL_MONTH},
    {CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::WeekdayOrdinal, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::Day, UCAL_DATE},
    {CalendarUnit::Weekday, UCAL_DATE},
    {CalendarUnit::Hour, UCAL_HOUR_OF_DAY},
    {CalendarUnit::Minute, UCAL_MINUTE},
    {CalendarUnit::Second, UCAL_SECOND},
};

std::optional<int32_t> narrow(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<double> millis(Date date) {
    double ms = date.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(ms)) {
        return std::nullopt;
    }
    return ms;
}

// ---- Dates of the Gregorian years 1600..9999, without ICU
//
// Splitting an instant into its components, adding days and shorter units and building an
// instant from a plain year, month, day and time need no calendar data: they are worked out here
// (ICU's calendar code and data would otherwise be loaded for them, over a megabyte resident).
// Anything else (weeks added or given, months and years added, values out of range, years outside
// 1600..9999, a wall time within a day of a change of the zone's offset) goes to ICU, whose
// results these are.

constexpr std::int64_t kFirstPlainYear = 1600; // well after the Julian calendar ICU uses before 1582
constexpr std::int64_t kLastPlainYear = 9999;

struct Plain {
    std::int64_t seconds = 0; // the instant's whole seconds
    detail::WallTime wall;    // its wall time in the zone
};

std::optional<Plain> plainWall(Date date, const TimeZone& zone) {
    const double seconds = std::floor(date.timeIntervalSince1970());
    if (!(std::fabs(seconds) < 4e11)) {
        return std::nullopt;
    }
    Plain plain;
    plain.seconds = static_cast<std::int64_t>(seconds);
    plain.wall = detail::civilFromSeconds(plain.seconds + zone.secondsFromGMT(date));
    if (plain.wall.year < kFirstPlainYear || plain.wall.year > kLastPlainYear) {
        return std::nullopt;
    }
    return plain;
}

int offsetAt(const TimeZone& zone, std::int64_t seconds) {
    return zone.secondsFromGMT(Date(static_cast<double>(seconds)));
}

// The instant of a wall time (seconds since 1970 read at GMT), taken only where the zone's offset
// holds for a day either side: a wall time skipped or repeated by a change is ICU's to resolve.
std::optional<std::int64_t> plainInstant(std::int64_t local, const TimeZone& zone) {
    const int offset = offsetAt(zone, local - offsetAt(zone, local));
    const std::int64_t instant = local - offset;
    if (offsetAt(zone, instant) != offset || offsetAt(zone, instant - 86400) != offset ||
        offsetAt(zone, instant + 86400) != offset) {
        return std::nullopt;
    }
    return instant;
}

// The week of a period (a month or a year) a day falls in, counted as ICU counts it: the first
// week is the one holding at least minimumDays of the period's days.
int weekNumber(int desiredDay, int dayOfPeriod, int dayOfWeek, int firstWeekday, int minimumDays) {
    int periodStart = (dayOfWeek - firstWeekday - dayOfPeriod + 1) % 7;
    if (periodStart < 0) {
        periodStart += 7;
    }
    int week = (desiredDay + periodStart - 1) / 7;
    if (7 - periodStart >= minimumDays) {
        ++week;
    }
    return week;
}

DateComponents plainComponents(const detail::WallTime& wall, int firstWeekday, int minimumDays) {
    DateComponents out;
    out.year = wall.year;
    out.month = wall.month;
    out.day = wall.day;
    out.hour = wall.hour;
    out.minute = wall.minute;
    out.second = wall.second;
    const int weekday = static_cast<int>(wall.weekday);
    const int dayOfYear = static_cast<int>(wall.dayOfYear);
    const int dayOfMonth = static_cast<int>(wall.day);
    out.weekday = weekday;
    out.weekdayOrdinal = (dayOfMonth - 1) / 7 + 1;
    out.weekOfMonth = weekNumber(dayOfMonth, dayOfMonth, weekday, firstWeekday, minimumDays);
    // The week of the year, which near the year's ends may belong to the year before or after.
    std::int64_t weekYear = wall.year;
    const int relativeWeekday = (weekday + 7 - firstWeekday) % 7;
    const int relativeFirstOfYear = (weekday - dayOfYear + 7001 - firstWeekday) % 7;
    int week = (dayOfYear - 1 + relativeFirstOfYear) / 7;
    if (7 - relativeFirstOfYear >= minimumDays) {
        ++week;
    }
    const auto yearLength = [](std::int64_t year) { return detail::isLeapYear(year) ? 366 : 365; };
    if (week == 0) {
        const int previousDay = dayOfYear + yearLength(wall.year - 1);
        week = weekNumber(previousDay, previousDay, weekday, firstWeekday, minimumDays);
        --weekYear;
    } else {
        const int lastDay = yearLength(wall.year);
        if (dayOfYear >= lastDay - 5) {
            int lastRelativeWeekday = (relativeWeekday + lastDay - dayOfYear) % 7;
            if (lastRelativeWeekday < 0) {
                lastRelativeWeekday += 7;
            }
            if (6 - lastRelativeWeekday >= minimumDays && dayOfYear + 7 - relativeWeekday > lastDay) {
                week = 1;
                ++weekYear;
            }
        }
    }
    out.weekOfYear = week;
    out.yearForWeekOfYear = weekYear;
    return out;
}

// The date with days, hours, minutes and seconds added, when nothing else is to be added and the
// zone's offset is the same before and after each day step (days keep the wall-clock time, which
// is then a plain sum).
std::optional<Date> plainSum(const DateComponents& components, Date date, const TimeZone& zone) {
    if (components.year.value_or(0) != 0 || components.yearForWeekOfYear.value_or(0) != 0 ||
        components.month.value_or(0) != 0 || components.weekOfYear.value_or(0) != 0 ||
        components.weekOfMonth.value_or(0) != 0 || components.weekdayOrdinal.value_or(0) != 0) {
        return std::nullopt;
    }
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    std::int64_t seconds = 0;
    for (const auto& [value, unit] :
         {std::pair{components.hour, 3600}, std::pair{components.minute, 60}, std::pair{components.second, 1},
          std::pair{components.day, 86400}, std::pair{components.weekday, 86400}}) {
        if (value && (*value < kMin || *value > kMax)) {
            return std::nullopt; // ICU's road refuses it
        }
        seconds += value.value_or(0) * unit;
    }
    const auto start = plainWall(date, zone);
    if (!start) {
        return std::nullopt;
    }
    // Each day step as ICU takes it: the day, then the weekday's days.
    std::int64_t at = start->seconds;
    for (const auto& days : {components.day, components.weekday}) {
        if (days.value_or(0) != 0) {
            const std::int64_t next = at + *days * 86400;
            if (offsetAt(zone, next) != offsetAt(zone, at)) {
                return std::nullopt;
            }
            at = next;
        }
    }
    const double ms = date.timeIntervalSince1970() * 1000.0;
    const double result = std::floor(ms + static_cast<double>(seconds) * 1000.0);
    const Date added((result + (ms - std::floor(ms))) / 1000.0);
    if (!plainWall(added, zone)) {
        return std::nullopt;
    }
    return added;
}

} // namespace

std::optional<int64_t> DateComponents::value(CalendarUnit unit) const {
    switch (unit) {
    case CalendarUnit::Year:
        return year;
    case CalendarUnit::Month:
        return month;
    case CalendarUnit::Day:
        return day;
    case CalendarUnit::Hour:
        return hour;
    case CalendarUnit::Minute:
        return minute;
    case CalendarUnit::Second:
        return second;
    case CalendarUnit::Weekday:
        return weekday;
    case CalendarUnit::WeekdayOrdinal:
        return weekdayOrdinal;
    case CalendarUnit::WeekOfMonth:
        return weekOfMonth;
    case CalendarUnit::WeekOfYear:
        return weekOfYear;
    case CalendarUnit::YearForWeekOfYear:
        return yearForWeekOfYear;
    }
    return std::nullopt;
}

void DateComponents::setValue(CalendarUnit unit, std::optional<int64_t> value) {
    switch (unit) {
    case CalendarUnit::Year:
        year = value;
        break;
    case CalendarUnit::Month:
        month = value;
        break;
    case CalendarUnit::Day:
        day = value;
        break;
    case CalendarUnit::Hour:
        hour = value;
        break;
    case CalendarUnit::Minute:
        minute = value;
        break;
    case CalendarUnit::Second:
        second = value;
        break;
    case CalendarUnit::Weekday:
        weekday = value;
        break;
    case CalendarUnit::WeekdayOrdinal:
        weekdayOrdinal = value;
        break;
    case CalendarUnit::WeekOfMonth:
        weekOfMonth = value;
        break;
    case CalendarUnit::WeekOfYear:
        weekOfYear = value;
        break;
    case CalendarUnit::YearForWeekOfYear:
        yearForWeekOfYear = value;
        break;
    }
}

// The first week of a month or year is the one holding its first day.
constexpr int kMinimumDaysInFirstWeek = 1;

struct CalendarClose {
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
using IcuCalendar = std::unique_ptr<UCalendar, CalendarClose>;

struct Calendar::Impl {
    mutable Mutex mutex;
    // ICU's calendar, made when first needed; null after that only if ICU could not make one.
    mutable IcuCalendar calendar KIT_GUARDED_BY(mutex);
    mutable bool calendarTried KIT_GUARDED_BY(mutex) = false;
    // Set explicitly; otherwise the default is followed.
    std::optional<TimeZone> zone KIT_GUARDED_BY(mutex);
    mutable unsigned long appliedDefault KIT_GUARDED_BY(mutex) = 0;
    int firstWeekday KIT_GUARDED_BY(mutex) = 1;

    // The zone in use.
    TimeZone currentZone() const KIT_REQUIRES(mutex) { return zone ? *zone : TimeZone::defaultZone(); }

    static void setZone(UCalendar* calendar, const TimeZone& zone) {
        const std::u16string& name = zone.impl().icuZone();
        UErrorCode status = U_ZERO_ERROR;
        ucal_setTimeZone(calendar, name.data(), detail::length16(name), &status);
    }

    // The ICU calendar with the zone to use applied.
    UCalendar* prepared() const KIT_REQUIRES(mutex) {
        if (!calendarTried) {
            calendarTried = true;
            UErrorCode status = U_ZERO_ERROR;
            // In GMT until a zone is applied below (a zone set explicitly, at once).
            const std::u16string gmt = u"GMT";
            IcuCalendar made(
                ucal_open(gmt.data(), detail::length16(gmt), "en_US_POSIX", UCAL_GREGORIAN, &status));
            if (U_SUCCESS(status) && made) {
                ucal_setAttribute(made.get(), UCAL_FIRST_DAY_OF_WEEK, firstWeekday);
                ucal_setAttribute(made.get(), UCAL_MINIMAL_DAYS_IN_FIRST_WEEK, kMinimumDaysInFirstWeek);
                ucal_setAttribute(made.get(), UCAL_LENIENT, 1);
                if (zone) {
                    setZone(made.get(), *zone);
                }
                calendar = std::move(made);
            }
        }
        if (!calendar) {
            return nullptr;
        }
        if (!zone) {
            unsigned long generation = TimeZone::defaultGeneration();
            if (generation != appliedDefault) {
                setZone(calendar.get(), TimeZone::defaultZone());
                appliedDefault = generation;
            }
        }
        return calendar.get();
    }

    // Takes the other's state under its lock, then sets this one's under its own: never both
    // locks at once, so two calendars copied into each other cannot wait on each other.
    void copyFrom(const Impl& other) {
        IcuCalendar copied;
        bool tried;
        std::optional<TimeZone> copiedZone;
        unsigned long applied;
        int weekday;
        {
            MutexLock lock(other.mutex);
            if (other.calendar) {
                UErrorCode status = U_ZERO_ERROR;
                copied.reset(ucal_clone(other.calendar.get(), &status));
                if (U_FAILURE(status)) {
                    copied.reset();
                }
            }
            tried = other.calendarTried;
            copiedZone = other.zone;
            applied = other.appliedDefault;
            weekday = other.firstWeekday;
        }
        MutexLock lock(mutex);
        calendar = std::move(copied);
        calendarTried = tried;
        zone = std::move(copiedZone);
        appliedDefault = applied;
        firstWeekday = weekday;
    }
};

Calendar::Calendar() : impl_(std::make_unique<Impl>()) {}

Calendar::Calendar(const Calendar& other) : impl_(std::make_unique<Impl>()) {
    impl_->copyFrom(*other.impl_);
}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        if (!impl_) {
            impl_ = std::make_unique<Impl>();
        }
        impl_->copyFrom(*other.impl_);
    }
    return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Calendar Calendar::current() {
    return Calendar();
}

TimeZone Calendar::timeZone() const {
    MutexLock lock(impl_->mutex);
    return impl_->zone ? *impl_->zone : TimeZone::defaultZone();
}

void Calendar::setTimeZone(const TimeZone& zone) {
    MutexLock lock(impl_->mutex);
    impl_->zone = zone;
    if (impl_->calendar) {
        Impl::setZone(impl_->calendar.get(), zone);
    }
}

int Calendar::firstWeekday() const {
    MutexLock lock(impl_->mutex);
    return impl_->firstWeekday;
}

void Calendar::setFirstWeekday(int weekday) {
    if (weekday < 1 || weekday > 7) {
        return;
    }
    MutexLock lock(impl_->mutex);
    impl_->firstWeekday = weekday;
    if (impl_->calendar) {
        ucal_setAttribute(impl_->calendar.get(), UCAL_FIRST_DAY_OF_WEEK, weekday);
    }
}

DateComponents Calendar::components(Date date) const {
    DateComponents out;
    auto ms = millis(date);
    MutexLock lock(impl_->mutex);
    if (auto plain = plainWall(date, impl_->currentZone())) {
        return plainComponents(plain->wall, impl_->firstWeekday, kMinimumDaysInFirstWeek);
    }
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(calendar, *ms, &status);
    if (U_FAILURE(status)) {
        return out;
    }
    for (const auto& [unit, field] : kFields) {
        int32_t value = ucal_get(calendar, field, &status);
        if (U_FAILURE(status)) {
            return DateComponents{};
        }
        out.setValue(unit, unit == CalendarUnit::Month ? value + 1 : value);
    }
    return out;
}

int64_t Calendar::component(CalendarUnit unit, Date date) const {
    return components(date).value(unit).value_or(0);
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& components) const {
    MutexLock lock(impl_->mutex);
    const auto inRange = [](const std::optional<int64_t>& value, int64_t low, int64_t high) {
        return !value || (*value >= low && *value <= high);
    };
    if (!components.weekday && !components.weekdayOrdinal && !components.weekOfMonth &&
        !components.weekOfYear && !components.yearForWeekOfYear && components.year &&
        inRange(components.year, kFirstPlainYear, kLastPlainYear) && inRange(components.month, 1, 12) &&
        inRange(components.hour, 0, 23) && inRange(components.minute, 0, 59) &&
        inRange(components.second, 0, 59)) {
        const std::int64_t year = *components.year;
        const auto month = static_cast<unsigned>(components.month.value_or(1));
        if (inRange(components.day, 1, detail::daysInMonth(year, month))) {
            const std::int64_t local =
                detail::daysFromCivil(year, month, static_cast<unsigned>(components.day.value_or(1))) *
                    86400 +
                components.hour.value_or(0) * 3600 + components.minute.value_or(0) * 60 +
                components.second.value_or(0);
            if (auto instant = plainInstant(local, impl_->currentZone())) {
                return Date(static_cast<double>(*instant));
            }
        }
    }
    auto* calendar = impl_->prepared();
    if (!calendar) {
        return std::nullopt;
    }
    ucal_clear(calendar);
    if (!components.year && !components.yearForWeekOfYear) {
        ucal_set(calendar, UCAL_YEAR, 1);
    }
    for (const auto& [unit, field] : kBuildOrder) {
        auto value = components.value(unit);
        if (!value) {
            continue;
        }
        auto narrowed = narrow(unit == CalendarUnit::Month ? *value - 1 : *value);
        if (!narrowed) {
            return std::nullopt;
        }
        ucal_set(calendar, field, *narrowed);
    }
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = ucal_getMillis(calendar, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return Date(ms / 1000.0);
}

std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& components, Date date) const {
    auto ms = millis(date);
    MutexLock lock(impl_->mutex);
    if (auto added = plainSum(components, date, impl_->currentZone())) {
        return added;
    }
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(calendar, *ms, &status);
    for (const auto& [unit, field] : kAddOrder) {
        auto value = components.value(unit);
        if (!value || *value == 0) {
            continue;
        }
        auto narrowed = narrow(*value);
        if (!narrowed) {
            return std::nullopt;
        }
        ucal_add(calendar, field, *narrowed, &status);
    }
    UDate result = ucal_getMillis(calendar, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Keep the fraction of a millisecond that ICU's fields drop (when it did not keep it itself).
    double fraction = *ms - std::floor(*ms);
    return Date((std::floor(result) + fraction) / 1000.0);
}

std::optional<Date> Calendar::dateByAdding(CalendarUnit unit, int64_t value, Date date) const {
    DateComponents components;
    components.setValue(unit, value);
    return dateByAddingComponents(components, date);
}

Date Calendar::startOfDay(Date date) const {
    auto ms = millis(date);
    MutexLock lock(impl_->mutex);
    if (auto plain = plainWall(date, impl_->currentZone())) {
        const auto& wall = plain->wall;
        if (auto instant = plainInstant(detail::daysFromCivil(wall.year, wall.month, wall.day) * 86400,
                                        impl_->currentZone())) {
            return Date(static_cast<double>(*instant));
        }
    }
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return date;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(calendar, *ms, &status);
    ucal_set(calendar, UCAL_HOUR_OF_DAY, 0);
    ucal_set(calendar, UCAL_MINUTE, 0);
    ucal_set(calendar, UCAL_SECOND, 0);
    ucal_set(calendar, UCAL_MILLISECOND, 0);
    UDate result = ucal_getMillis(calendar, &status);
    if (U_FAILURE(status)) {
        return date;
    }
    return Date(result / 1000.0);
}

Calendar::DayRange Calendar::rangeOfDaysInMonth(Date date) const {
    auto ms = millis(date);
    MutexLock lock(impl_->mutex);
    if (auto plain = plainWall(date, impl_->currentZone())) {
        return {1, static_cast<int>(detail::daysInMonth(plain->wall.year, plain->wall.month))};
    }
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(calendar, *ms, &status);
    int32_t last = ucal_getLimit(calendar, UCAL_DATE, UCAL_ACTUAL_MAXIMUM, &status);
    if (U_FAILURE(status)) {
        return {};
    }
    return {1, last};
}

} // namespace kit
