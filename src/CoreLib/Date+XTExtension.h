#pragma once
// Calendar parts, day and week numbers, tests, comparisons, fixed-length arithmetic and the starts
// of years, months, weeks and days of a date.
//
// Two clocks of reckoning live side by side on purpose:
//  - calendar parts (year ... weekOfMonth, the isSame... comparisons, isThisYear/Month and the
//    starts) follow the current calendar in the device's time zone, asked afresh on every call;
//  - day and week numbers (daysFrom1970, weeksFrom1970 and the isToday / isThisWeek family)
//    count whole days and weeks at UTC+8, whatever the device's zone: days change at midnight
//    Beijing time and weeks run from Thursday 00:00 to Wednesday 24:00 Beijing time.
//
// "Now" is kit::Date::now(). Units are fixed: a day is always 86,400 s, whatever the calendar.
// A date that is not a finite number gives 0 for parts and numbers, false for tests and nothing
// for the starts.

#include "kit/foundation/Date.h"

#include <cstdint>
#include <optional>

namespace pellak::XTExtension {

// ---- Calendar parts (current calendar, device zone) -------------------------------------------
std::int64_t year(kit::Date date);
std::int64_t month(kit::Date date);   // 1 to 12
std::int64_t day(kit::Date date);     // 1 to 31
std::int64_t hour(kit::Date date);    // 0 to 23
std::int64_t minute(kit::Date date);  // 0 to 59
std::int64_t seconds(kit::Date date); // 0 to 59
std::int64_t weekday(kit::Date date); // 1 Sunday ... 7 Saturday
std::int64_t weekOfYear(kit::Date date);
std::int64_t weekOfMonth(kit::Date date);

// ---- Dates from now (n fixed units later or earlier) ------------------------------------------
kit::Date dateWithWeeksFromNow(std::uint64_t weeks);
kit::Date dateWithWeeksBeforeNow(std::uint64_t weeks);
kit::Date dateWithDaysFromNow(std::uint64_t days);
kit::Date dateWithDaysBeforeNow(std::uint64_t days);
kit::Date dateWithHoursFromNow(std::uint64_t hours);
kit::Date dateWithHoursBeforeNow(std::uint64_t hours);
kit::Date dateWithMinutesFromNow(std::uint64_t minutes);
kit::Date dateWithMinutesBeforeNow(std::uint64_t minutes);

// ---- Fixed-length arithmetic ------------------------------------------------------------------
kit::Date dateByAddingWeeks(kit::Date date, std::uint64_t weeks);
kit::Date dateBySubtractingWeeks(kit::Date date, std::uint64_t weeks);
kit::Date dateByAddingDays(kit::Date date, std::uint64_t days);
kit::Date dateBySubtractingDays(kit::Date date, std::uint64_t days);
kit::Date dateByAddingHours(kit::Date date, std::uint64_t hours);
kit::Date dateBySubtractingHours(kit::Date date, std::uint64_t hours);
kit::Date dateByAddingMinutes(kit::Date date, std::uint64_t minutes);
kit::Date dateBySubtractingMinutes(kit::Date date, std::uint64_t minutes);

// ---- Day and week numbers (UTC+8) and the tests built on them ---------------------------------
std::int64_t daysFrom1970(kit::Date date);
std::int64_t weeksFrom1970(kit::Date date);
bool isToday(kit::Date date);
bool isYesterday(kit::Date date);
bool isTomorrow(kit::Date date);
bool isThisWeek(kit::Date date);
bool isLastWeek(kit::Date date);
bool isNextWeek(kit::Date date);

// ---- Calendar years and months of now ---------------------------------------------------------
bool isThisYear(kit::Date date);
bool isNextYear(kit::Date date);
bool isLastYear(kit::Date date);
bool isThisMonth(kit::Date date);
bool isNextMonth(kit::Date date);
bool isLastMonth(kit::Date date);

// ---- Comparisons ------------------------------------------------------------------------------
// Equal instants count as both earlier and later.
bool isEarlierThanDate(kit::Date date, kit::Date other);
bool isLaterThanDate(kit::Date date, kit::Date other);
bool isSameDayAsDate(kit::Date date, kit::Date other);
// Same calendar year and week of the year (the calendar year, not the week-numbering year).
bool isSameWeekAsDate(kit::Date date, kit::Date other);
bool isSameMonthAsDate(kit::Date date, kit::Date other);
bool isSameYearAsDate(kit::Date date, kit::Date other);

// ---- Differences in whole fixed units, truncated toward zero ----------------------------------
std::int64_t weeksAfterDate(kit::Date date, kit::Date other);
std::int64_t weeksBeforeDate(kit::Date date, kit::Date other);
std::int64_t daysAfterDate(kit::Date date, kit::Date other);
std::int64_t daysBeforeDate(kit::Date date, kit::Date other);
std::int64_t hoursAfterDate(kit::Date date, kit::Date other);
std::int64_t hoursBeforeDate(kit::Date date, kit::Date other);
std::int64_t minutesAfterDate(kit::Date date, kit::Date other);
std::int64_t minutesBeforeDate(kit::Date date, kit::Date other);

// ---- Starts and neighbours (00:00:00 in the current calendar) ---------------------------------
std::optional<kit::Date> dateAtStartOfDay(kit::Date date);
std::optional<kit::Date> dateAtStartOfDayWithHour(kit::Date date, std::int64_t hour);
// The Sunday (weekday 1) of the date's week.
std::optional<kit::Date> dateAtStartOfWeek(kit::Date date);
std::optional<kit::Date> dateAtStartOfMonth(kit::Date date);
std::optional<kit::Date> dateAtStartOfYear(kit::Date date);
// 1 January of the year before / after the date's year.
std::optional<kit::Date> lastYear(kit::Date date);
std::optional<kit::Date> nextYear(kit::Date date);
// Day 1 of the month before / after the date's month.
std::optional<kit::Date> lastMonth(kit::Date date);
std::optional<kit::Date> nextMonth(kit::Date date);
std::optional<kit::Date> dateAtLastOfMonth(kit::Date date); // same as lastMonth
std::optional<kit::Date> dateAtNextOfMonth(kit::Date date); // same as nextMonth

} // namespace pellak::XTExtension
