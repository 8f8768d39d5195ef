/*
 * Checks date helpers that follow two different clocks: day and week numbers counted from 1970 at
 * UTC+8, and calendar parts read in the default time zone. The helper at turns wall-clock text
 * into an instant, setNow moves the fixture's clock and setDefaultZone switches the device zone.
 * The helpers under test read the clock and the zone when they are called, so a test has to set
 * both before the call. Tests that set neither rely on the fixture starting at Friday 2025-12-12
 * 10:00 in Beijing time.
 */
#include "CoreLib/Date+XTExtension.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pellak;

// An instant given as wall-clock text in a zone (Beijing time unless said otherwise).
kit::Date at(const std::string& text, const char* zone = "Asia/Shanghai") {
    // The formatter gets its zone explicitly, so the instant stays the same whatever default zone
    // a test has set.
    kit::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(*kit::TimeZone::named(zone));
    auto date = formatter.dateFromString(text);
    // Text that does not parse is recorded as a failure, but the test goes on with a default date
    // instead of dereferencing an empty optional.
    EXPECT_TRUE(date.has_value()) << text;
    return date.value_or(kit::Date());
}

// The default is shared by all code that reads it, so a change holds until the next call. The name
// must be one the platform knows, because the lookup result is dereferenced unchecked.
void setDefaultZone(const char* zone) {
    kit::TimeZone::setDefault(*kit::TimeZone::named(zone));
}

class DateXTExtensionTest : public kit::testing::Test {
protected:
    // The zone applies to the text alone; the default zone is left as it is.
    void setNow(const std::string& text, const char* zone = "Asia/Shanghai") {
        clock().set(at(text, zone).timeIntervalSince1970());
    }
};

// Weekdays count from Sunday as 1, so Friday is 6. Weeks start on Sunday as well: 1 March 2015 was
// a Sunday, which puts the 13th in the month's second week. Week 1 of the year began on 28
// December, and 8 March, 70 days later, opens week 11.
TEST_F(DateXTExtensionTest, CalendarPartsOfAFridayAfternoon) {
    const auto date = at("2015-03-13 15:42:07");
    struct Case {
        const char* part;
        // A plain function pointer lets one loop run all the getters, which must therefore share
        // this signature.
        std::int64_t (*read)(kit::Date);
        std::int64_t expected;
    };
    const Case cases[] = {
        {"year", XTExtension::year, 2015},
        {"month", XTExtension::month, 3},
        {"day", XTExtension::day, 13},
        {"hour", XTExtension::hour, 15},
        {"minute", XTExtension::minute, 42},
        {"seconds", XTExtension::seconds, 7},
        {"weekday", XTExtension::weekday, 6},
        {"weekOfYear", XTExtension::weekOfYear, 11},
        {"weekOfMonth", XTExtension::weekOfMonth, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(date), c.expected) << c.part;
    }
}

TEST_F(DateXTExtensionTest, CalendarPartsFollowTheDeviceZoneAsItChanges) {
    // 05:42 in Beijing is 21:42 UTC on the 12th, and so 17:42 on Thursday the 12th in New York.
    const auto date = at("2015-03-13 05:42:07");
    EXPECT_EQ(XTExtension::hour(date), 5);
    EXPECT_EQ(XTExtension::day(date), 13);
    setDefaultZone("America/New_York"); // UTC-4 on that day
    EXPECT_EQ(XTExtension::hour(date), 17);
    EXPECT_EQ(XTExtension::day(date), 12);
    EXPECT_EQ(XTExtension::weekday(date), 5);
}

// Day numbers change at midnight UTC+8, calendar days at the device's midnight.
TEST_F(DateXTExtensionTest, DayNumbersStayOnBeijingTimeWhileCalendarDaysFollowTheDevice) {
    setDefaultZone("UTC");
    setNow("2015-03-01 20:00:00", "UTC"); // already 2 March 04:00 at UTC+8
    // 18:00 on 1 March at UTC+8, one day number before now, although both instants fall on 1 March
    // in UTC.
    const auto morning = at("2015-03-01 10:00:00", "UTC");
    const auto now = kit::Date::now();

    EXPECT_FALSE(XTExtension::isToday(morning));
    EXPECT_TRUE(XTExtension::isYesterday(morning));
    EXPECT_TRUE(XTExtension::isSameDayAsDate(morning, now));
    EXPECT_EQ(XTExtension::daysFrom1970(now), XTExtension::daysFrom1970(morning) + 1);

    // On Beijing time the two are on different calendar days too; the day numbers did not move.
    setDefaultZone("Asia/Shanghai");
    EXPECT_FALSE(XTExtension::isSameDayAsDate(morning, now));
    EXPECT_FALSE(XTExtension::isToday(morning));
    EXPECT_TRUE(XTExtension::isYesterday(morning));
}

// The count adds eight hours to the UTC seconds before dividing by 86400. Midnight in Beijing on 1
// January 1970 is -28800 seconds, which becomes 0 and so day 0.
TEST_F(DateXTExtensionTest, DayNumbersCountFromMidnightAtUtcPlusEight) {
    EXPECT_EQ(XTExtension::daysFrom1970(at("1970-01-01 00:00:00")), 0);
    EXPECT_EQ(XTExtension::daysFrom1970(at("1970-01-01 23:59:59")), 0);
    EXPECT_EQ(XTExtension::daysFrom1970(at("1970-01-02 00:00:00")), 1);
    // Weeks are blocks of seven day numbers starting at day 0, a Thursday: day 6 is still week 0
    // and day 7 opens week 1.
    EXPECT_EQ(XTExtension::weeksFrom1970(at("1970-01-07 23:59:59")), 0); // Wednesday
    EXPECT_EQ(XTExtension::weeksFrom1970(at("1970-01-08 00:00:00")), 1); // Thursday
    // Before the origin the quotient truncates toward zero.
    EXPECT_EQ(XTExtension::daysFrom1970(at("1969-12-31 12:00:00")), 0);
    // Noon on 30 December is a day and a half before the origin, and -1.5 truncates to -1.
    EXPECT_EQ(XTExtension::daysFrom1970(at("1969-12-30 12:00:00")), -1);
}

TEST_F(DateXTExtensionTest, TodayYesterdayAndTomorrowAroundFixtureNow) {
    // Now: Friday 2025-12-12 10:00 Beijing time.
    struct Case {
        const char* date;
        bool today, yesterday, tomorrow;
    };
    // The rows take the first and last second of a day to pin both edges, and dates two days away
    // must match none of the three.
    const Case cases[] = {
        {"2025-12-12 00:00:00", true, false, false},  {"2025-12-12 23:59:59", true, false, false},
        {"2025-12-11 23:59:59", false, true, false},  {"2025-12-11 00:00:00", false, true, false},
        {"2025-12-10 23:59:59", false, false, false}, {"2025-12-13 00:00:00", false, false, true},
        {"2025-12-14 00:00:00", false, false, false},
    };
    for (const auto& c : cases) {
        const auto date = at(c.date);
        EXPECT_EQ(XTExtension::isToday(date), c.today) << c.date;
        EXPECT_EQ(XTExtension::isYesterday(date), c.yesterday) << c.date;
        EXPECT_EQ(XTExtension::isTomorrow(date), c.tomorrow) << c.date;
    }
}

TEST_F(DateXTExtensionTest, WeeksRunFromThursdayToWednesdayAtUtcPlusEightInAnyZone) {
    // With now on the first day of a week, a date only some ten hours earlier, 23:59 on the 10th,
    // already belongs to last week.
    setNow("2025-12-11 10:00:00"); // a Thursday
    struct Case {
        const char* date;
        bool thisWeek, lastWeek, nextWeek;
    };
    const Case cases[] = {
        {"2025-12-11 00:00:00", true, false, false},  {"2025-12-17 23:59:00", true, false, false},
        {"2025-12-10 23:59:00", false, true, false},  {"2025-12-04 00:00:00", false, true, false},
        {"2025-12-03 23:59:59", false, false, false}, {"2025-12-18 00:00:00", false, false, true},
    };
    // The dates are parsed in Beijing time in each round, so the instants are identical and the
    // answers must not move with the device zone.
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        setDefaultZone(zone);
        for (const auto& c : cases) {
            const auto date = at(c.date);
            EXPECT_EQ(XTExtension::isThisWeek(date), c.thisWeek) << c.date << " in " << zone;
            EXPECT_EQ(XTExtension::isLastWeek(date), c.lastWeek) << c.date << " in " << zone;
            EXPECT_EQ(XTExtension::isNextWeek(date), c.nextWeek) << c.date << " in " << zone;
        }
    }
}

TEST_F(DateXTExtensionTest, NeighbouringMonthsAcrossTheTurnOfTheYear) {
    struct Case {
        const char* now;
        const char* date;
        bool nextMonth, lastMonth, thisMonth;
    };
    // A neighbouring month must match in year as well as in month number. From December 2015,
    // January 2016 is next month but January 2017 is not, and from June 2015, July 2016 is not
    // either.
    const Case cases[] = {
        {"2015-12-15 12:00:00", "2016-01-03 12:00:00", true, false, false},
        {"2015-12-15 12:00:00", "2017-01-03 12:00:00", false, false, false},
        {"2015-12-15 12:00:00", "2015-12-01 00:00:00", false, false, true},
        {"2015-06-15 12:00:00", "2015-07-31 12:00:00", true, false, false},
        {"2015-06-15 12:00:00", "2016-07-01 12:00:00", false, false, false},
        {"2016-01-15 12:00:00", "2015-12-01 00:00:00", false, true, false},
        {"2016-01-15 12:00:00", "2015-12-31 23:59:59", false, true, false},
        {"2016-01-15 12:00:00", "2014-12-15 12:00:00", false, false, false},
        {"2016-01-15 12:00:00", "2015-11-30 12:00:00", false, false, false},
        {"2015-06-15 12:00:00", "2015-05-01 00:00:00", false, true, false},
    };
    for (const auto& c : cases) {
        // Each row brings its own now, so the clock has to be set before the three checks.
        setNow(c.now);
        const auto date = at(c.date);
        EXPECT_EQ(XTExtension::isNextMonth(date), c.nextMonth) << c.now << " / " << c.date;
        EXPECT_EQ(XTExtension::isLastMonth(date), c.lastMonth) << c.now << " / " << c.date;
        EXPECT_EQ(XTExtension::isThisMonth(date), c.thisMonth) << c.now << " / " << c.date;
    }
}

TEST_F(DateXTExtensionTest, CalendarYearsOfNow) {
    // Now: 2025-12-12.
    EXPECT_TRUE(XTExtension::isThisYear(at("2025-01-01 00:00:00")));
    // One second before the year starts, so the boundary itself is tested and not just a date well
    // inside the other year.
    EXPECT_FALSE(XTExtension::isThisYear(at("2024-12-31 23:59:59")));
    EXPECT_TRUE(XTExtension::isNextYear(at("2026-06-01 00:00:00")));
    EXPECT_FALSE(XTExtension::isNextYear(at("2027-01-01 00:00:00")));
    EXPECT_TRUE(XTExtension::isLastYear(at("2024-01-01 00:00:00")));
    EXPECT_FALSE(XTExtension::isLastYear(at("2025-01-01 00:00:00")));
    // Calendar years follow the device's zone: at 20:00 on New Year's Eve in New York (09:00 on
    // New Year's Day in Beijing), 01:00 on New Year's Day in New York is next year there.
    setNow("2025-12-31 20:00:00", "America/New_York");
    // This instant is 14:00 on 1 January in Beijing, five hours after now.
    const auto newYear = at("2026-01-01 01:00:00", "America/New_York");
    setDefaultZone("America/New_York");
    EXPECT_FALSE(XTExtension::isThisYear(newYear));
    EXPECT_TRUE(XTExtension::isNextYear(newYear));
    // In Beijing both instants lie in 2026, so the same date turns from next year into this year
    // with no change to the clock.
    setDefaultZone("Asia/Shanghai");
    EXPECT_TRUE(XTExtension::isThisYear(newYear));
    EXPECT_FALSE(XTExtension::isNextYear(newYear));
}

// Two instants twelve hours apart on one day, so the order checks and the same-day checks can use
// the same pair.
TEST_F(DateXTExtensionTest, ComparisonsOfTwoDates) {
    const auto a = at("2015-03-13 08:00:00");
    const auto b = at("2015-03-13 20:00:00");
    EXPECT_TRUE(XTExtension::isEarlierThanDate(a, b));
    EXPECT_FALSE(XTExtension::isLaterThanDate(a, b));
    EXPECT_TRUE(XTExtension::isLaterThanDate(b, a));
    EXPECT_FALSE(XTExtension::isEarlierThanDate(b, a));
    // The same instant is both.
    EXPECT_TRUE(XTExtension::isEarlierThanDate(a, a));
    EXPECT_TRUE(XTExtension::isLaterThanDate(a, a));

    EXPECT_TRUE(XTExtension::isSameDayAsDate(a, b));
    EXPECT_FALSE(XTExtension::isSameDayAsDate(a, at("2015-03-14 00:00:00")));
    // Day and month agree here and only the year differs, which must be enough to reject the
    // match. The month check below does the same with March 2016.
    EXPECT_FALSE(XTExtension::isSameDayAsDate(a, at("2016-03-13 08:00:00")));
    EXPECT_TRUE(XTExtension::isSameMonthAsDate(a, at("2015-03-31 23:59:59")));
    EXPECT_FALSE(XTExtension::isSameMonthAsDate(a, at("2016-03-13 08:00:00")));
    EXPECT_TRUE(XTExtension::isSameYearAsDate(a, at("2015-12-31 23:59:59")));
    EXPECT_FALSE(XTExtension::isSameYearAsDate(a, at("2016-01-01 00:00:00")));
}

// Two dates match when their week numbers and their calendar years are equal.
TEST_F(DateXTExtensionTest, SameWeekComparesTheCalendarYearNotTheWeekYear) {
    struct Case {
        const char* a;
        const char* b;
        bool sameWeek;
    };
    // The first two rows fix the week's edges at Sunday 00:00 and Saturday 23:59:59. 31 December
    // 2014 and 1 January 2015 are both in week 1, but their calendar years differ, so they do not
    // match.
    const Case cases[] = {
        {"2015-03-08 00:00:00", "2015-03-14 23:59:59", true},
        {"2015-03-07 23:59:59", "2015-03-08 00:00:00", false},
        // One calendar week, two calendar years.
        {"2014-12-31 12:00:00", "2015-01-01 12:00:00", false},
        // Week 1 of 2015 (late December) and week 1 of 2014 (early January), both in calendar 2014.
        {"2014-12-30 12:00:00", "2014-01-02 12:00:00", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XTExtension::isSameWeekAsDate(at(c.a), at(c.b)), c.sameWeek) << c.a << " / " << c.b;
    }
}

// Rounding toward zero keeps both directions symmetric: 36 hours is 1.5 days and gives 1, and -36
// hours gives -1, where rounding down would give -2.
TEST_F(DateXTExtensionTest, DifferencesTruncateTowardZero) {
    const auto base = at("2015-03-13 00:00:00");
    struct Case {
        double offset; // seconds after base
        std::int64_t weeks, days, hours, minutes;
    };
    // The third row is 8 days and 59 seconds: 1 week, 8 days, 192 hours and 11520 minutes, with
    // the 59 seconds dropped. In the fourth, -90 seconds is -1.5 minutes and gives -1.
    const Case cases[] = {
        {36 * 3600, 0, 1, 36, 2160},
        {-36 * 3600, 0, -1, -36, -2160},
        {8 * 86400 + 59, 1, 8, 192, 11520},
        {-90, 0, 0, 0, -1},
        {59.9, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto date = base.addingTimeInterval(c.offset);
        EXPECT_EQ(XTExtension::weeksAfterDate(date, base), c.weeks) << c.offset;
        // The before variant has to be the exact negative of the after variant for the same pair,
        // so one expected number serves both.
        EXPECT_EQ(XTExtension::weeksBeforeDate(date, base), -c.weeks) << c.offset;
        EXPECT_EQ(XTExtension::daysAfterDate(date, base), c.days) << c.offset;
        EXPECT_EQ(XTExtension::daysBeforeDate(date, base), -c.days) << c.offset;
        EXPECT_EQ(XTExtension::hoursAfterDate(date, base), c.hours) << c.offset;
        EXPECT_EQ(XTExtension::hoursBeforeDate(date, base), -c.hours) << c.offset;
        EXPECT_EQ(XTExtension::minutesAfterDate(date, base), c.minutes) << c.offset;
        EXPECT_EQ(XTExtension::minutesBeforeDate(date, base), -c.minutes) << c.offset;
    }
}

TEST_F(DateXTExtensionTest, FixedLengthArithmeticFromADateAndFromNow) {
    const auto date = at("2015-03-13 15:42:07");
    // The from-now results are compared exactly, so the clock must stand still at this value while
    // the table below is built.
    const double now = kit::testing::kFixtureNow;
    struct Case {
        const char* name;
        kit::Date result;
        double expected;
    };
    // Offsets are written out in seconds: a week is 604800, a day 86400, an hour 3600. The
    // functions run as the table is built, before the loop starts.
    const Case cases[] = {
        {"dateByAddingWeeks", XTExtension::dateByAddingWeeks(date, 2),
         date.timeIntervalSince1970() + 1209600},
        {"dateBySubtractingWeeks", XTExtension::dateBySubtractingWeeks(date, 1),
         date.timeIntervalSince1970() - 604800},
        {"dateByAddingDays", XTExtension::dateByAddingDays(date, 3), date.timeIntervalSince1970() + 259200},
        {"dateBySubtractingDays", XTExtension::dateBySubtractingDays(date, 1),
         date.timeIntervalSince1970() - 86400},
        {"dateByAddingHours", XTExtension::dateByAddingHours(date, 5), date.timeIntervalSince1970() + 18000},
        {"dateBySubtractingHours", XTExtension::dateBySubtractingHours(date, 1),
         date.timeIntervalSince1970() - 3600},
        {"dateByAddingMinutes", XTExtension::dateByAddingMinutes(date, 7),
         date.timeIntervalSince1970() + 420},
        {"dateBySubtractingMinutes", XTExtension::dateBySubtractingMinutes(date, 0),
         date.timeIntervalSince1970()},
        {"dateWithWeeksFromNow", XTExtension::dateWithWeeksFromNow(1), now + 604800},
        {"dateWithWeeksBeforeNow", XTExtension::dateWithWeeksBeforeNow(2), now - 1209600},
        {"dateWithDaysFromNow", XTExtension::dateWithDaysFromNow(2), now + 172800},
        {"dateWithDaysBeforeNow", XTExtension::dateWithDaysBeforeNow(1), now - 86400},
        {"dateWithHoursFromNow", XTExtension::dateWithHoursFromNow(3), now + 10800},
        {"dateWithHoursBeforeNow", XTExtension::dateWithHoursBeforeNow(3), now - 10800},
        {"dateWithMinutesFromNow", XTExtension::dateWithMinutesFromNow(10), now + 600},
        {"dateWithMinutesBeforeNow", XTExtension::dateWithMinutesBeforeNow(10), now - 600},
    };
    for (const auto& c : cases) {
        // Exact comparison of doubles works because these are sums of whole seconds, which a
        // double holds without rounding.
        EXPECT_EQ(c.result.timeIntervalSince1970(), c.expected) << c.name;
    }
}

// Adding days adds a fixed number of seconds and does not keep the wall-clock time. Noon on
// Saturday plus 86400 seconds is 13:00 on Sunday, since an hour of that night was skipped.
TEST_F(DateXTExtensionTest, ADayIsAlways86400SecondsEvenAcrossDaylightSaving) {
    setDefaultZone("America/New_York");
    const auto saturday = at("2015-03-07 12:00:00", "America/New_York");
    const auto sunday = XTExtension::dateByAddingDays(saturday, 1); // clocks went forward that night
    EXPECT_EQ(sunday.timeIntervalSince(saturday), 86400);
    EXPECT_EQ(XTExtension::hour(sunday), 13);
}

TEST_F(DateXTExtensionTest, StartsAndNeighbours) {
    struct Case {
        const char* name;
        // The builders return an optional because a date may have no calendar parts to build from.
        std::optional<kit::Date> (*build)(kit::Date);
        const char* date;
        const char* expected;
    };
    // Weeks start on Sunday even if that lies in the previous month or year: Thursday 1 January
    // 2015 goes back to 28 December 2014. Month and year neighbours land on the first day, so 31
    // March leads to 1 February and no 31 February can arise. dateAtLastOfMonth gives the first
    // day of the month before, as lastMonth does, and dateAtNextOfMonth the first day of the month
    // after.
    const Case cases[] = {
        {"dateAtStartOfDay", XTExtension::dateAtStartOfDay, "2015-03-13 15:42:07", "2015-03-13 00:00:00"},
        {"dateAtStartOfWeek", XTExtension::dateAtStartOfWeek, "2015-03-13 15:42:07", "2015-03-08 00:00:00"},
        {"dateAtStartOfWeek", XTExtension::dateAtStartOfWeek, "2015-03-08 09:00:00", "2015-03-08 00:00:00"},
        {"dateAtStartOfWeek", XTExtension::dateAtStartOfWeek, "2015-04-02 09:00:00", "2015-03-29 00:00:00"},
        {"dateAtStartOfWeek", XTExtension::dateAtStartOfWeek, "2015-01-01 09:00:00", "2014-12-28 00:00:00"},
        {"dateAtStartOfMonth", XTExtension::dateAtStartOfMonth, "2015-03-31 23:59:59", "2015-03-01 00:00:00"},
        {"dateAtStartOfYear", XTExtension::dateAtStartOfYear, "2015-03-13 15:42:07", "2015-01-01 00:00:00"},
        {"lastYear", XTExtension::lastYear, "2015-03-13 15:42:07", "2014-01-01 00:00:00"},
        {"nextYear", XTExtension::nextYear, "2015-12-31 23:59:59", "2016-01-01 00:00:00"},
        {"lastMonth", XTExtension::lastMonth, "2015-03-31 15:42:07", "2015-02-01 00:00:00"},
        {"lastMonth", XTExtension::lastMonth, "2015-01-10 15:42:07", "2014-12-01 00:00:00"},
        {"nextMonth", XTExtension::nextMonth, "2015-12-31 15:42:07", "2016-01-01 00:00:00"},
        {"nextMonth", XTExtension::nextMonth, "2015-01-31 15:42:07", "2015-02-01 00:00:00"},
        {"dateAtLastOfMonth", XTExtension::dateAtLastOfMonth, "2015-03-31 15:42:07", "2015-02-01 00:00:00"},
        {"dateAtLastOfMonth", XTExtension::dateAtLastOfMonth, "2015-01-10 15:42:07", "2014-12-01 00:00:00"},
        {"dateAtNextOfMonth", XTExtension::dateAtNextOfMonth, "2015-12-31 15:42:07", "2016-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        const auto result = c.build(at(c.date));
        // Stops the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(result.has_value()) << c.name << " " << c.date;
        EXPECT_EQ(result->timeIntervalSince1970(), at(c.expected).timeIntervalSince1970())
            << c.name << " " << c.date;
    }
    // Both sides are optionals, so a missing result fails the comparison and is not dereferenced.
    EXPECT_EQ(XTExtension::dateAtStartOfDayWithHour(at("2015-03-13 15:42:07"), 9),
              std::optional(at("2015-03-13 09:00:00")));
    // An hour past the day's end carries into the next day.
    EXPECT_EQ(XTExtension::dateAtStartOfDayWithHour(at("2015-03-13 15:42:07"), 25),
              std::optional(at("2015-03-14 01:00:00")));
}

TEST_F(DateXTExtensionTest, StartsAreBuiltInTheDeviceZone) {
    setDefaultZone("America/New_York");
    const auto date = at("2015-03-13 08:00:00"); // 12 March 20:00 in New York
    EXPECT_EQ(XTExtension::dateAtStartOfDay(date),
              std::optional(at("2015-03-12 00:00:00", "America/New_York")));
    // 1 March comes before the clock change on the 8th and 12 March after it. Midnight must
    // therefore use the offset of 1 March itself, UTC-5; going back in whole days of 86400 seconds
    // would miss it by an hour.
    EXPECT_EQ(XTExtension::dateAtStartOfMonth(date),
              std::optional(at("2015-03-01 00:00:00", "America/New_York")));
}

// NaN and both infinities have no day number and no calendar parts. Counts then answer 0,
// comparisons false and builders an empty optional.
TEST_F(DateXTExtensionTest, DatesThatAreNotNumbersGiveTheFallbacks) {
    const kit::Date bad[] = {
        kit::Date(std::numeric_limits<double>::quiet_NaN()),
        kit::Date(std::numeric_limits<double>::infinity()),
        kit::Date(-std::numeric_limits<double>::infinity()),
    };
    const auto good = at("2015-03-13 15:42:07");
    for (const auto& date : bad) {
        // Adds the bad value to the failure messages in this round, because the checks themselves
        // do not name it.
        SCOPED_TRACE(date.timeIntervalSince1970());
        // Converting such a double to an integer is undefined in C++, so it has to be caught
        // before the conversion.
        EXPECT_EQ(XTExtension::daysFrom1970(date), 0);
        EXPECT_EQ(XTExtension::weeksFrom1970(date), 0);
        EXPECT_EQ(XTExtension::daysAfterDate(date, good), 0);
        // The bad date is the second argument here and the first one above, so both positions are
        // covered.
        EXPECT_EQ(XTExtension::minutesBeforeDate(good, date), 0);
        EXPECT_FALSE(XTExtension::isToday(date));
        EXPECT_FALSE(XTExtension::isYesterday(date));
        EXPECT_FALSE(XTExtension::isThisWeek(date));
        EXPECT_FALSE(XTExtension::isNextMonth(date));
        EXPECT_FALSE(XTExtension::isLastYear(date));
        EXPECT_FALSE(XTExtension::isThisMonth(date));
        // Even compared with itself a date without calendar parts is on no day, so two missing
        // sets of parts must not count as equal.
        EXPECT_FALSE(XTExtension::isSameDayAsDate(date, date));
        EXPECT_FALSE(XTExtension::isSameWeekAsDate(date, good));
        EXPECT_FALSE(XTExtension::dateAtStartOfDay(date).has_value());
        EXPECT_FALSE(XTExtension::dateAtStartOfWeek(date).has_value());
        EXPECT_FALSE(XTExtension::nextMonth(date).has_value());
        EXPECT_FALSE(XTExtension::lastYear(date).has_value());
        // These three calls only have to return; no particular answer is expected of them.
        XTExtension::year(date);
        XTExtension::weekOfYear(date);
        XTExtension::dateByAddingWeeks(date, 3);
    }
    // Instants far beyond any calendar, counts that overflow the unit product and hours far out of
    // range answer something without failing.
    for (double far : {1e300, -1e300, 9.3e18, -9.3e18}) {
        // A signed 64-bit integer ends near 9.22e18, so 9.3e18 lies just outside it and 1e300 far
        // beyond. Neither can be converted directly, and the calls below only have to return.
        const kit::Date date(far);
        XTExtension::daysFrom1970(date);
        XTExtension::weeksAfterDate(date, good);
        XTExtension::isSameDayAsDate(date, good);
        XTExtension::dateAtStartOfWeek(date);
        XTExtension::lastMonth(date);
        XTExtension::nextYear(date);
        XTExtension::isNextMonth(date);
    }
    // This count times 604800 seconds does not fit in 64 bits, so the product cannot be formed as
    // a plain integer.
    XTExtension::dateByAddingWeeks(good, std::numeric_limits<std::uint64_t>::max());
    XTExtension::dateWithDaysBeforeNow(std::numeric_limits<std::uint64_t>::max());
    // Turning this many hours into seconds would overflow a signed integer, which is undefined in
    // C++; the smallest value below tests the same at the negative end.
    XTExtension::dateAtStartOfDayWithHour(good, std::numeric_limits<std::int64_t>::max());
    XTExtension::dateAtStartOfDayWithHour(good, std::numeric_limits<std::int64_t>::min());
}

} // namespace
