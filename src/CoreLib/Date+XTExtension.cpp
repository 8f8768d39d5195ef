/*
 * Answers date questions in two separate ways that must not be mixed. Calendar functions split a
 * date into parts with the current calendar, compare or shift those parts, and rebuild a date
 * through build. Fixed-length functions work on plain seconds: they add multiples of a unit,
 * divide differences, or number days and weeks from a fixed origin at UTC+8, whatever the
 * calendar's time zone is. Questions about now read the clock at the time of the call. Where
 * calendar parts cannot be had, the rebuilding functions give no value and the yes-or-no questions
 * give false.
 */
#include "CoreLib/Date+XTExtension.h"

#include "kit/foundation/Calendar.h"

#include <cmath>

namespace pellak::XTExtension {

namespace {

constexpr std::uint64_t kMinute = 60;
constexpr std::uint64_t kHour = 3600;
// A day here is exactly 86400 seconds, not a calendar day, which can be an hour shorter or longer
// where clocks change.
constexpr std::uint64_t kDay = 86400;
constexpr std::uint64_t kWeek = 604800;

// Day and week numbers count from 1970-01-01 00:00 at UTC+8, eight hours before the epoch.
constexpr double kNumberingOrigin = 28800;

bool isFinite(kit::Date date) {
    return std::isfinite(date.timeIntervalSince1970());
}

// A quotient truncated toward zero; 0 when it is not a number or does not fit.
std::int64_t truncated(double value) {
    // Converting a double outside the int64 range is undefined in C++, so the limits sit just
    // below 2^63, about 9.22e18.
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) {
        return 0;
    }
    return static_cast<std::int64_t>(value);
}

// The product is formed in unsigned 64-bit arithmetic (wrapping as it would on the device) and only
// then turned into seconds.
double span(std::uint64_t count, std::uint64_t unit) {
    // Unsigned overflow is well defined, whereas multiplying as doubles would give a different
    // result for huge counts.
    return static_cast<double>(count * unit);
}

std::int64_t part(kit::CalendarUnit unit, kit::Date date) {
    return kit::Calendar::current().component(unit, date);
}

// The day changes at midnight UTC+8: 57600 seconds, 16:00 UTC on 1 January 1970, plus 28800 is
// 86400, which is day 1.
std::int64_t dayNumber(kit::Date date) {
    return truncated((date.timeIntervalSince1970() + kNumberingOrigin) / static_cast<double>(kDay));
}

// Counts blocks of seven days from the same origin. 1970-01-01 was a Thursday, so the number
// changes on Thursdays, independent of the calendar's first weekday.
std::int64_t weekNumber(kit::Date date) {
    return truncated((date.timeIntervalSince1970() + kNumberingOrigin) / static_cast<double>(kWeek));
}

// Counts whole units elapsed, so 36 hours are 1 day and minus 36 hours are -1. Less than one unit
// in either direction gives 0.
std::int64_t unitsBetween(kit::Date later, kit::Date earlier, std::uint64_t unit) {
    return truncated(later.timeIntervalSince(earlier) / static_cast<double>(unit));
}

struct YearMonth {
    std::int64_t year = 0;
    std::int64_t month = 0;
};

// Non-finite dates are turned away before the calendar is asked, and both parts are checked before
// they are dereferenced, so a returned value is complete.
std::optional<YearMonth> yearMonth(kit::Date date) {
    if (!isFinite(date)) {
        return std::nullopt;
    }
    auto parts = kit::Calendar::current().components(date);
    if (!parts.year || !parts.month) {
        return std::nullopt;
    }
    return YearMonth{*parts.year, *parts.month};
}

// The calendar month of a date as one running count, year * 12 + (month - 1), so that months
// before and after are plain differences.
std::optional<std::int64_t> monthCount(kit::Date date) {
    auto parts = yearMonth(date);
    if (!parts) {
        return std::nullopt;
    }
    // December 2023 is 2023 * 12 + 11 = 24287 and January 2024 is 24288, so a step across the
    // year's end is still 1.
    return parts->year * 12 + (parts->month - 1);
}

// How many calendar years (months) the date's year (month) is after now's; negative when before.
std::optional<std::int64_t> yearsFromNow(kit::Date date) {
    auto mine = yearMonth(date);
    auto now = yearMonth(kit::Date::now());
    if (!mine || !now) {
        return std::nullopt;
    }
    return mine->year - now->year;
}
std::optional<std::int64_t> monthsFromNow(kit::Date date) {
    auto mine = monthCount(date);
    auto now = monthCount(kit::Date::now());
    if (!mine || !now) {
        return std::nullopt;
    }
    return *mine - *now;
}

// Compares the given calendar parts of two dates; false when either date has no calendar parts.
template <class... Units> bool sameParts(kit::Date a, kit::Date b, Units... units) {
    if (!isFinite(a) || !isFinite(b)) {
        return false;
    }
    auto calendar = kit::Calendar::current();
    auto left = calendar.components(a);
    auto right = calendar.components(b);
    // The has_value test matters because two empty optionals compare equal; without it, a part
    // missing on both sides would count as a match. The fold stops at the first part that differs.
    return ((left.value(units).has_value() && left.value(units) == right.value(units)) && ...);
}

// 00:00:00 (or the given hour) of a day named by calendar parts; out-of-range days and months carry
// over into the neighbouring months and years.
std::optional<kit::Date> build(std::int64_t year, std::int64_t month, std::int64_t day,
                               std::int64_t hour = 0) {
    kit::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = 0;
    parts.second = 0;
    return kit::Calendar::current().dateFromComponents(parts);
}

// 1 January of the year `years` after the date's own (before it: negative).
std::optional<kit::Date> startOfYear(kit::Date date, std::int64_t years) {
    auto parts = yearMonth(date);
    if (!parts) {
        return std::nullopt;
    }
    return build(parts->year + years, 1, 1);
}

// Day 1 of the month `months` after the date's own (before it: negative).
std::optional<kit::Date> startOfMonth(kit::Date date, std::int64_t months) {
    auto count = monthCount(date);
    if (!count) {
        return std::nullopt;
    }
    // One month back from January 2024 is 24288 - 1 = 24287: year 2023, remainder 11, so month 12.
    // For a negative target such as -1, the year becomes -1 and the month 12, where plain division
    // would give year 0 and month 0.
    const std::int64_t target = *count + months;
    // Floor division, so that a month before year 0 still lands in the year that holds it.
    const std::int64_t year = target >= 0 ? target / 12 : -((-target + 11) / 12);
    return build(year, target - year * 12 + 1, 1);
}

struct YearMonthDay {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t weekday = 0;
};

// Like yearMonth, but all four parts must be present; the weekday is needed to find the start of
// the week.
std::optional<YearMonthDay> yearMonthDay(kit::Date date) {
    if (!isFinite(date)) {
        return std::nullopt;
    }
    auto parts = kit::Calendar::current().components(date);
    if (!parts.year || !parts.month || !parts.day || !parts.weekday) {
        return std::nullopt;
    }
    return YearMonthDay{*parts.year, *parts.month, *parts.day, *parts.weekday};
}

} // namespace

// ---- Calendar parts ---------------------------------------------------------------------------

std::int64_t year(kit::Date date) {
    return part(kit::CalendarUnit::Year, date);
}
std::int64_t month(kit::Date date) {
    return part(kit::CalendarUnit::Month, date);
}
std::int64_t day(kit::Date date) {
    return part(kit::CalendarUnit::Day, date);
}
std::int64_t hour(kit::Date date) {
    return part(kit::CalendarUnit::Hour, date);
}
std::int64_t minute(kit::Date date) {
    return part(kit::CalendarUnit::Minute, date);
}
std::int64_t seconds(kit::Date date) {
    return part(kit::CalendarUnit::Second, date);
}
std::int64_t weekday(kit::Date date) {
    return part(kit::CalendarUnit::Weekday, date);
}
std::int64_t weekOfYear(kit::Date date) {
    return part(kit::CalendarUnit::WeekOfYear, date);
}
std::int64_t weekOfMonth(kit::Date date) {
    return part(kit::CalendarUnit::WeekOfMonth, date);
}

// ---- Dates from now ---------------------------------------------------------------------------

kit::Date dateWithWeeksFromNow(std::uint64_t weeks) {
    // This and the helpers below read the clock once and leave the arithmetic to the matching
    // fixed-length function.
    return dateByAddingWeeks(kit::Date::now(), weeks);
}
kit::Date dateWithWeeksBeforeNow(std::uint64_t weeks) {
    return dateBySubtractingWeeks(kit::Date::now(), weeks);
}
kit::Date dateWithDaysFromNow(std::uint64_t days) {
    return dateByAddingDays(kit::Date::now(), days);
}
kit::Date dateWithDaysBeforeNow(std::uint64_t days) {
    return dateBySubtractingDays(kit::Date::now(), days);
}
kit::Date dateWithHoursFromNow(std::uint64_t hours) {
    return dateByAddingHours(kit::Date::now(), hours);
}
kit::Date dateWithHoursBeforeNow(std::uint64_t hours) {
    return dateBySubtractingHours(kit::Date::now(), hours);
}
kit::Date dateWithMinutesFromNow(std::uint64_t minutes) {
    return dateByAddingMinutes(kit::Date::now(), minutes);
}
kit::Date dateWithMinutesBeforeNow(std::uint64_t minutes) {
    return dateBySubtractingMinutes(kit::Date::now(), minutes);
}

// ---- Fixed-length arithmetic ------------------------------------------------------------------

kit::Date dateByAddingWeeks(kit::Date date, std::uint64_t weeks) {
    return date.addingTimeInterval(span(weeks, kWeek));
}
kit::Date dateBySubtractingWeeks(kit::Date date, std::uint64_t weeks) {
    // The minus sign is applied after span has converted to double, since the unsigned product
    // cannot be negative.
    return date.addingTimeInterval(-span(weeks, kWeek));
}
kit::Date dateByAddingDays(kit::Date date, std::uint64_t days) {
    return date.addingTimeInterval(span(days, kDay));
}
kit::Date dateBySubtractingDays(kit::Date date, std::uint64_t days) {
    return date.addingTimeInterval(-span(days, kDay));
}
kit::Date dateByAddingHours(kit::Date date, std::uint64_t hours) {
    return date.addingTimeInterval(span(hours, kHour));
}
kit::Date dateBySubtractingHours(kit::Date date, std::uint64_t hours) {
    return date.addingTimeInterval(-span(hours, kHour));
}
kit::Date dateByAddingMinutes(kit::Date date, std::uint64_t minutes) {
    return date.addingTimeInterval(span(minutes, kMinute));
}
kit::Date dateBySubtractingMinutes(kit::Date date, std::uint64_t minutes) {
    return date.addingTimeInterval(-span(minutes, kMinute));
}

// ---- Day and week numbers ---------------------------------------------------------------------

std::int64_t daysFrom1970(kit::Date date) {
    return dayNumber(date);
}
std::int64_t weeksFrom1970(kit::Date date) {
    return weekNumber(date);
}

bool isToday(kit::Date date) {
    // The finite check is needed because truncated turns an infinite or undefined value into 0,
    // which would otherwise pass for a real day number. The neighbouring day and week questions
    // guard against the same thing.
    return isFinite(date) && dayNumber(date) == dayNumber(kit::Date::now());
}
bool isYesterday(kit::Date date) {
    return isFinite(date) && dayNumber(kit::Date::now()) == dayNumber(date) + 1;
}
bool isTomorrow(kit::Date date) {
    return isFinite(date) && dayNumber(date) == dayNumber(kit::Date::now()) + 1;
}
bool isThisWeek(kit::Date date) {
    // Uses the seven-day blocks of weekNumber, not the calendar's week of the year that
    // isSameWeekAsDate compares.
    return isFinite(date) && weekNumber(date) == weekNumber(kit::Date::now());
}
bool isLastWeek(kit::Date date) {
    return isFinite(date) && weekNumber(kit::Date::now()) == weekNumber(date) + 1;
}
bool isNextWeek(kit::Date date) {
    return isFinite(date) && weekNumber(date) == weekNumber(kit::Date::now()) + 1;
}

// ---- Calendar years and months of now ---------------------------------------------------------

bool isThisYear(kit::Date date) {
    return sameParts(date, kit::Date::now(), kit::CalendarUnit::Year);
}

bool isNextYear(kit::Date date) {
    // An empty optional never equals 1, so a date without calendar parts gives false without a
    // separate check.
    return yearsFromNow(date) == 1;
}

bool isLastYear(kit::Date date) {
    return yearsFromNow(date) == -1;
}

bool isThisMonth(kit::Date date) {
    return sameParts(date, kit::Date::now(), kit::CalendarUnit::Year, kit::CalendarUnit::Month);
}

bool isNextMonth(kit::Date date) {
    // Works across the year's end: with now in December 2024, a date in January 2025 is one month
    // ahead.
    return monthsFromNow(date) == 1;
}

bool isLastMonth(kit::Date date) {
    return monthsFromNow(date) == -1;
}

// ---- Comparisons ------------------------------------------------------------------------------

bool isEarlierThanDate(kit::Date date, kit::Date other) {
    // Equal dates count as earlier here and as later in isLaterThanDate, so both answer true for
    // the same instant.
    return date <= other;
}
bool isLaterThanDate(kit::Date date, kit::Date other) {
    return date >= other;
}

bool isSameDayAsDate(kit::Date date, kit::Date other) {
    // All three parts are needed, since the same day number returns each month and the same month
    // each year.
    return sameParts(date, other, kit::CalendarUnit::Year, kit::CalendarUnit::Month, kit::CalendarUnit::Day);
}

bool isSameWeekAsDate(kit::Date date, kit::Date other) {
    return sameParts(date, other, kit::CalendarUnit::Year, kit::CalendarUnit::WeekOfYear);
}

bool isSameMonthAsDate(kit::Date date, kit::Date other) {
    return sameParts(date, other, kit::CalendarUnit::Year, kit::CalendarUnit::Month);
}

bool isSameYearAsDate(kit::Date date, kit::Date other) {
    return sameParts(date, other, kit::CalendarUnit::Year);
}

// ---- Differences ------------------------------------------------------------------------------

std::int64_t weeksAfterDate(kit::Date date, kit::Date other) {
    // Positive when date is the later one. The Before functions swap the operands, so they give
    // the same count with the opposite sign.
    return unitsBetween(date, other, kWeek);
}
std::int64_t weeksBeforeDate(kit::Date date, kit::Date other) {
    return unitsBetween(other, date, kWeek);
}
std::int64_t daysAfterDate(kit::Date date, kit::Date other) {
    return unitsBetween(date, other, kDay);
}
std::int64_t daysBeforeDate(kit::Date date, kit::Date other) {
    return unitsBetween(other, date, kDay);
}
std::int64_t hoursAfterDate(kit::Date date, kit::Date other) {
    return unitsBetween(date, other, kHour);
}
std::int64_t hoursBeforeDate(kit::Date date, kit::Date other) {
    return unitsBetween(other, date, kHour);
}
std::int64_t minutesAfterDate(kit::Date date, kit::Date other) {
    return unitsBetween(date, other, kMinute);
}
std::int64_t minutesBeforeDate(kit::Date date, kit::Date other) {
    return unitsBetween(other, date, kMinute);
}

// ---- Starts and neighbours --------------------------------------------------------------------

std::optional<kit::Date> dateAtStartOfDay(kit::Date date) {
    return dateAtStartOfDayWithHour(date, 0);
}

// Keeps the calendar day and replaces the time: the given hour, with minutes and seconds at 0.
std::optional<kit::Date> dateAtStartOfDayWithHour(kit::Date date, std::int64_t hour) {
    auto parts = yearMonthDay(date);
    if (!parts) {
        return std::nullopt;
    }
    return build(parts->year, parts->month, parts->day, hour);
}

// On Wednesday 2 May, with Sunday as weekday 1, the weekday is 4 and the day becomes 2 - 3 = -1.
// Day 0 is 30 April, so the result is Sunday 29 April.
std::optional<kit::Date> dateAtStartOfWeek(kit::Date date) {
    auto parts = yearMonthDay(date);
    if (!parts) {
        return std::nullopt;
    }
    // Back to weekday 1 of the same week; a day before the 1st carries into the month before.
    return build(parts->year, parts->month, parts->day - (parts->weekday - 1));
}

std::optional<kit::Date> dateAtStartOfMonth(kit::Date date) {
    return startOfMonth(date, 0);
}

std::optional<kit::Date> dateAtStartOfYear(kit::Date date) {
    return startOfYear(date, 0);
}

// Gives 1 January of the year before, not the same day a year earlier.
std::optional<kit::Date> lastYear(kit::Date date) {
    return startOfYear(date, -1);
}

std::optional<kit::Date> nextYear(kit::Date date) {
    return startOfYear(date, 1);
}

// Lands on day 1, so 31 March gives 1 February and no day has to be fitted into a shorter month.
std::optional<kit::Date> lastMonth(kit::Date date) {
    return startOfMonth(date, -1);
}

std::optional<kit::Date> nextMonth(kit::Date date) {
    return startOfMonth(date, 1);
}

// Same result as lastMonth: day 1 of the month before the date's own.
std::optional<kit::Date> dateAtLastOfMonth(kit::Date date) {
    return lastMonth(date);
}
std::optional<kit::Date> dateAtNextOfMonth(kit::Date date) {
    return nextMonth(date);
}

} // namespace pellak::XTExtension
