/*
 * Checks the kit's Calendar in two ways: against dates worked out by hand, and against ICU's
 * Gregorian calendar over many zones and centuries. The hand-picked tests cover splitting an
 * instant into components, building one from components, adding units, week numbering, and input
 * that has no answer. The later tests wrap ICU in a reference class set up with the same week
 * rules and compare the results value by value. Calendars made without a zone follow the default
 * one, which the fixture leaves eight hours ahead of UTC, and kFixtureNow is 10:00 on 12 December
 * 2025 there.
 */
#include "kit/foundation/Calendar.h"
#include "kit/testing/Fixture.h"
#include "support/Helpers.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using kit::Calendar;
using kit::CalendarUnit;
using kit::Date;
using kit::DateComponents;
using kit::TimeZone;
using kit::testing::kFixtureNow;

class CalendarTest : public kit::testing::Test {};

using kit::testing::zone;

// Fixes the zone, so the calendar no longer follows the default one.
Calendar calendarIn(const char* name) {
    Calendar calendar;
    calendar.setTimeZone(zone(name));
    return calendar;
}

// Leaves every other component unset, which is different from zero. Built into an instant, such a
// date falls on local midnight.
DateComponents ymd(int64_t year, int64_t month, int64_t day) {
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return c;
}

TEST_F(CalendarTest, SplitsAnInstantIntoComponents) {
    // Friday 2025-12-12 15:42:07 in Shanghai.
    DateComponents c = Calendar::current().components(Date(kFixtureNow + 5 * 3600 + 42 * 60 + 7));
    EXPECT_EQ(c.year, 2025);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 12);
    EXPECT_EQ(c.hour, 15);
    EXPECT_EQ(c.minute, 42);
    EXPECT_EQ(c.second, 7);
    // Weekdays count from Sunday as 1, so Friday is 6.
    EXPECT_EQ(c.weekday, 6);
    EXPECT_EQ(c.weekdayOrdinal, 2); // the second Friday of December
    // 1 December 2025 is a Monday, so with weeks starting on Sunday the first week of the month
    // ends on the 6th and the 12th falls in the second.
    EXPECT_EQ(c.weekOfMonth, 2);
    EXPECT_EQ(c.weekOfYear, 50);
    EXPECT_EQ(c.yearForWeekOfYear, 2025);
    EXPECT_EQ(Calendar::current().component(CalendarUnit::Weekday, Date(kFixtureNow)), 6);
}

TEST_F(CalendarTest, ComponentsFollowTheCalendarsZone) {
    // 2025-12-31 20:00 UTC is already New Year's Day in Shanghai.
    const Date instant(1767211200);
    struct Case {
        const char* zone;
        int64_t year, month, day, hour;
    };
    // One instant, three wall clocks: 20:00 in UTC plus eight hours is 04:00 on the next day,
    // month and year, while New York, five hours behind, still has 15:00 on the 31st.
    const Case cases[] = {
        {"UTC", 2025, 12, 31, 20},
        {"Asia/Shanghai", 2026, 1, 1, 4},
        {"America/New_York", 2025, 12, 31, 15},
    };
    for (const auto& c : cases) {
        DateComponents parts = calendarIn(c.zone).components(instant);
        EXPECT_EQ(parts.year, c.year) << c.zone;
        EXPECT_EQ(parts.month, c.month) << c.zone;
        EXPECT_EQ(parts.day, c.day) << c.zone;
        EXPECT_EQ(parts.hour, c.hour) << c.zone;
    }
}

TEST_F(CalendarTest, FollowsTheDefaultZoneUntilGivenOne) {
    Calendar follower;
    EXPECT_EQ(follower.component(CalendarUnit::Hour, Date(kFixtureNow)), 10);
    // The calendar already exists when the default changes, so it must look the zone up at each
    // use and not keep the one it was made under: 10:00 becomes 02:00.
    TimeZone::setDefault(zone("UTC"));
    EXPECT_EQ(follower.component(CalendarUnit::Hour, Date(kFixtureNow)), 2);
    EXPECT_EQ(Calendar::current().component(CalendarUnit::Hour, Date(kFixtureNow)), 2);
}

TEST_F(CalendarTest, WeekNumbersDependOnTheFirstWeekday) {
    // Sunday 2025-12-07.
    const Date sunday(1765080000);
    Calendar calendar;
    EXPECT_EQ(calendar.firstWeekday(), 1);
    // With weeks starting on Sunday, the 7th opens the second week of a month that began on a
    // Monday. Starting on Monday instead, the 1st to the 7th are one week, so the same day moves
    // to week 1.
    EXPECT_EQ(calendar.component(CalendarUnit::WeekOfMonth, sunday), 2);
    calendar.setFirstWeekday(2);
    EXPECT_EQ(calendar.component(CalendarUnit::WeekOfMonth, sunday), 1);
    // Weekdays run from 1 to 7; a value outside that range leaves the earlier setting of 2 in
    // place.
    calendar.setFirstWeekday(9); // ignored
    EXPECT_EQ(calendar.firstWeekday(), 2);
}

TEST_F(CalendarTest, LateDecemberCanBeWeekOneOfTheNextYear) {
    Calendar calendar;
    // 31 December 2014 and 1 January 2015 share week 1 although their years differ.
    DateComponents december = calendar.components(Date(1419998400));
    DateComponents january = calendar.components(Date(1420084800));
    // Week 1 is the week that holds 1 January, however few of its days lie in the new year. Here
    // it runs from Sunday 28 December to Saturday 3 January.
    EXPECT_EQ(december.weekOfYear, 1);
    EXPECT_EQ(january.weekOfYear, 1);
    EXPECT_EQ(december.year, 2014);
    // A week number only makes sense together with this year: week 1 paired with the plain year
    // 2014 would name a week almost twelve months earlier.
    EXPECT_EQ(december.yearForWeekOfYear, 2015);

    // Sunday 2025-12-28: week 1 of 2026 counting from Sundays, week 52 of 2025 from Mondays.
    const Date sunday(1766894400);
    EXPECT_EQ(calendar.component(CalendarUnit::WeekOfYear, sunday), 1);
    calendar.setFirstWeekday(2);
    // From Mondays, week 1 of 2026 begins on 29 December, so the 28th is the last day of the week
    // before it.
    EXPECT_EQ(calendar.component(CalendarUnit::WeekOfYear, sunday), 52);
    EXPECT_EQ(calendar.component(CalendarUnit::YearForWeekOfYear, sunday), 2025);
}

TEST_F(CalendarTest, BuildsInstantsFromComponentsWithCarryOver) {
    Calendar calendar;
    // Without an hour the result is midnight, 36,000 seconds before kFixtureNow.
    EXPECT_EQ(calendar.dateFromComponents(ymd(2025, 12, 12)), Date(1765468800));
    EXPECT_EQ(calendar.dateFromComponents(ymd(2025, 13, 1)), Date(1767196800)); // January 2026
    EXPECT_EQ(calendar.dateFromComponents(ymd(2025, 3, 0)), Date(1740672000));  // 28 February
    DateComponents at = ymd(2025, 12, 12);
    at.hour = 10;
    EXPECT_EQ(calendar.dateFromComponents(at), Date(kFixtureNow));
    // The same wall time in UTC comes eight hours later than in the default zone, so the instant
    // is larger by 8 * 3600.
    EXPECT_EQ(calendarIn("UTC").dateFromComponents(at), Date(kFixtureNow + 8 * 3600));

    // The month before 31 March, built from parts, is 1 February.
    DateComponents march = calendar.components(Date(1743415200));
    // Setting the day to 1 avoids the question of what 31 February would mean; keeping day 31
    // would carry the result over into March.
    EXPECT_EQ(calendar.dateFromComponents(ymd(*march.year, *march.month - 1, 1)), Date(1738339200));

    // Without a year the platform's year 1 is used.
    DateComponents noYear;
    noYear.month = 6;
    auto early = calendar.dateFromComponents(noYear);
    // The result must be checked before it is dereferenced on the next line.
    ASSERT_TRUE(early);
    EXPECT_EQ(calendar.component(CalendarUnit::Year, *early), 1);
}

TEST_F(CalendarTest, AddsCalendarUnits) {
    Calendar calendar;
    struct Case {
        double from;
        CalendarUnit unit;
        int64_t amount;
        DateComponents expected; // year, month, day
    };
    // The instant 1738287000 is 09:30 on 31 January 2025. Adding a month keeps the day where it
    // can and otherwise stops at the end of the shorter month, 28 or 29 February; it does not run
    // on into March as building from components would.
    const Case cases[] = {
        {1738287000, CalendarUnit::Month, 1, ymd(2025, 2, 28)}, // 31 Jan 2025 + 1 month
        {1706664600, CalendarUnit::Month, 1, ymd(2024, 2, 29)}, // leap year
        {1738287000, CalendarUnit::Year, -1, ymd(2024, 1, 31)},
        {1738287000, CalendarUnit::Day, 1, ymd(2025, 2, 1)},
        {1738287000, CalendarUnit::WeekOfYear, 1, ymd(2025, 2, 7)},
        {kFixtureNow, CalendarUnit::Day, 20, ymd(2026, 1, 1)},
    };
    for (const auto& c : cases) {
        auto result = calendar.dateByAdding(c.unit, c.amount, Date(c.from));
        ASSERT_TRUE(result);
        DateComponents parts = calendar.components(*result);
        EXPECT_EQ(parts.year, c.expected.year) << c.from;
        EXPECT_EQ(parts.month, c.expected.month) << c.from;
        EXPECT_EQ(parts.day, c.expected.day) << c.from;
        // Adding days, weeks, months or years must leave the wall clock alone, so the hour is
        // compared with that of the starting instant.
        EXPECT_EQ(parts.hour, calendar.component(CalendarUnit::Hour, Date(c.from))) << c.from;
    }

    DateComponents several;
    several.month = 1;
    several.day = 1;
    several.hour = -2;
    // Traced: 31 January 09:30 plus a month is 28 February 09:30, plus a day is 1 March 09:30,
    // less two hours is 07:30. The lambda builds that expected time from its parts.
    EXPECT_EQ(calendar.dateByAddingComponents(several, Date(1738287000)), calendar.dateFromComponents([] {
        DateComponents c = ymd(2025, 3, 1);
        c.hour = 7;
        c.minute = 30;
        return c;
    }()));
}

TEST_F(CalendarTest, DaysKeepWallTimeAcrossDaylightSavingWhileHoursDoNot) {
    Calendar newYork = calendarIn("America/New_York");
    const Date noonBeforeChange(1741453200); // 2025-03-08 12:00 EST
    auto nextNoon = newYork.dateByAdding(CalendarUnit::Day, 1, noonBeforeChange);
    ASSERT_TRUE(nextNoon);
    // Clocks in New York jump from 02:00 to 03:00 on 9 March 2025, so noon to noon is only 23
    // hours. Adding 24 real hours therefore lands on 13:00, as checked below.
    EXPECT_EQ(nextNoon->timeIntervalSince(noonBeforeChange), 23 * 3600);
    EXPECT_EQ(newYork.component(CalendarUnit::Hour, *nextNoon), 12);

    auto dayOfHours = newYork.dateByAdding(CalendarUnit::Hour, 24, noonBeforeChange);
    ASSERT_TRUE(dayOfHours);
    EXPECT_EQ(dayOfHours->timeIntervalSince(noonBeforeChange), 24 * 3600);
    EXPECT_EQ(newYork.component(CalendarUnit::Hour, *dayOfHours), 13);
}

TEST_F(CalendarTest, StartOfDayIsLocalMidnightOrTheFirstTimeThatExists) {
    // The same instant has a different start of day in each zone: it is 10:00 here, so midnight
    // was ten hours ago, but 02:00 in UTC, where it was two hours ago.
    EXPECT_EQ(Calendar::current().startOfDay(Date(kFixtureNow)), Date(1765468800));
    EXPECT_EQ(calendarIn("UTC").startOfDay(Date(kFixtureNow)), Date(1765497600));
    // São Paulo skipped from 00:00 to 01:00 on 2018-11-04.
    EXPECT_EQ(calendarIn("America/Sao_Paulo").startOfDay(Date(1541340000)), Date(1541300400));
}

TEST_F(CalendarTest, CountsTheDaysOfAMonth) {
    Calendar calendar;
    struct Case {
        double instant;
        int days;
    };
    // Adding 86400 seconds to an instant on the last day of a month steps into the next one, which
    // is how the February and April cases are made.
    const Case cases[] = {
        {1706664600, 31},         // January 2024
        {1706664600 + 86400, 29}, // February 2024
        {1738287000 + 86400, 28}, // February 2025
        {kFixtureNow, 31},        // December 2025
        {1743415200 + 86400, 30}, // April 2025
    };
    for (const auto& c : cases) {
        auto range = calendar.rangeOfDaysInMonth(Date(c.instant));
        EXPECT_EQ(range.first, 1);
        EXPECT_EQ(range.count, c.days) << c.instant;
    }
}

TEST_F(CalendarTest, ImpossibleInputGivesNothing) {
    Calendar calendar;
    const Date nan(std::numeric_limits<double>::quiet_NaN());
    // An instant that is not a number gives components with nothing set, while asking for a single
    // component gives 0, since that call has no way to say "none".
    EXPECT_EQ(calendar.components(nan), DateComponents{});
    EXPECT_EQ(calendar.component(CalendarUnit::Year, nan), 0);
    EXPECT_FALSE(calendar.dateByAdding(CalendarUnit::Day, 1, nan));
    // A year this large cannot be turned into an instant; the answer must be nothing, not a date
    // that has wrapped round.
    EXPECT_FALSE(calendar.dateFromComponents(ymd(std::numeric_limits<int64_t>::max(), 1, 1)));
    // The smallest 64-bit number has no positive counterpart, so code that negates the amount or
    // multiplies it into seconds would overflow.
    EXPECT_FALSE(
        calendar.dateByAdding(CalendarUnit::Day, std::numeric_limits<int64_t>::min(), Date(kFixtureNow)));
    EXPECT_EQ(calendar.rangeOfDaysInMonth(nan).count, 0);
    // Instants beyond the calendar's reach still give some components, without failing.
    calendar.components(Date(1e300));
    // The results of these two calls are not compared; the test only asks that they return.
    calendar.startOfDay(Date(-1e300));
}

TEST_F(CalendarTest, CopiesAreIndependent) {
    Calendar original = calendarIn("America/New_York");
    Calendar copy = original;
    copy.setTimeZone(zone("Asia/Shanghai"));
    copy.setFirstWeekday(2);
    // Changing the copy must not reach back into the original, so both settings are read from the
    // original again.
    EXPECT_EQ(original.timeZone().identifier(), "America/New_York");
    EXPECT_EQ(original.firstWeekday(), 1);
    EXPECT_EQ(copy.component(CalendarUnit::Hour, Date(kFixtureNow)), 10);
    // 10:00 in Shanghai is 21:00 of the previous day in New York, thirteen hours behind in winter.
    EXPECT_EQ(original.component(CalendarUnit::Hour, Date(kFixtureNow)), 21);
}

// ICU's Gregorian calendar as the kit's calendar sets one up: what dates of the common years must
// give whichever way they are worked out.
class IcuCalendar {
public:
    // By default weeks start on Sunday, and one day in the new year is enough to make a week its
    // first. Those are the rules of the kit's calendar, without which the week fields could not
    // agree.
    IcuCalendar(const char* zone, int firstWeekday = 1, int minimumDays = 1) {
        UErrorCode status = U_ZERO_ERROR;
        calendar_ = std::make_unique<icu::GregorianCalendar>(icu::Locale("en_US_POSIX"), status);
        calendar_->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
        calendar_->setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDays));
        calendar_->setLenient(true);
        // The calendar takes ownership of the zone object, so it must not be deleted here.
        calendar_->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }

    DateComponents components(Date date) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU counts in milliseconds, the kit in seconds, hence the factor of 1000 here and the
        // division wherever an instant is handed back.
        calendar_->setTime(date.timeIntervalSince1970() * 1000, status);
        DateComponents c;
        c.year = calendar_->get(UCAL_YEAR, status);
        // ICU numbers months from 0, so December is 11 there and 12 in the kit; build makes the
        // opposite correction.
        c.month = calendar_->get(UCAL_MONTH, status) + 1;
        c.day = calendar_->get(UCAL_DATE, status);
        c.hour = calendar_->get(UCAL_HOUR_OF_DAY, status);
        c.minute = calendar_->get(UCAL_MINUTE, status);
        c.second = calendar_->get(UCAL_SECOND, status);
        c.weekday = calendar_->get(UCAL_DAY_OF_WEEK, status);
        c.weekdayOrdinal = calendar_->get(UCAL_DAY_OF_WEEK_IN_MONTH, status);
        c.weekOfMonth = calendar_->get(UCAL_WEEK_OF_MONTH, status);
        c.weekOfYear = calendar_->get(UCAL_WEEK_OF_YEAR, status);
        c.yearForWeekOfYear = calendar_->get(UCAL_YEAR_WOY, status);
        return c;
    }

    Date build(int year, int month, int day, int hour, int minute) {
        // One calendar serves many calls, so fields left by an earlier one, milliseconds included,
        // have to be wiped before new ones are set.
        calendar_->clear();
        calendar_->set(year, month - 1, day, hour, minute, 0);
        UErrorCode status = U_ZERO_ERROR;
        return Date(calendar_->getTime(status) / 1000.0);
    }

    Date add(UCalendarDateFields field, int amount, Date date) {
        const double ms = date.timeIntervalSince1970() * 1000;
        UErrorCode status = U_ZERO_ERROR;
        calendar_->setTime(ms, status);
        calendar_->add(field, amount, status);
        // The fraction of a millisecond is taken off ICU's result and the input's own put back: a
        // start of 1500.25 ms always ends in .25. Flooring, unlike truncating, keeps that fraction
        // positive for instants before 1970 too.
        return Date((std::floor(calendar_->getTime(status)) + (ms - std::floor(ms))) / 1000.0);
    }

    Date startOfDay(Date date) {
        UErrorCode status = U_ZERO_ERROR;
        calendar_->setTime(date.timeIntervalSince1970() * 1000, status);
        // Setting the fields only marks them; the time is worked out by getTime afterwards.
        // Because the calendar is lenient, a midnight that was skipped gives a later time and not
        // an error.
        for (auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) {
            calendar_->set(field, 0);
        }
        return Date(calendar_->getTime(status) / 1000.0);
    }

private:
    std::unique_ptr<icu::Calendar> calendar_;
};

// Chosen for their offsets: New York changes by an hour, Lord Howe by half an hour, Kolkata is
// half an hour off the full hours, and São Paulo has changed its clocks at midnight.
const char* const kZones[] = {"Asia/Shanghai", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
                              "America/Sao_Paulo"};

TEST_F(CalendarTest, ComponentsAreIcusOverTheCenturies) {
    for (const char* name : kZones) {
        SCOPED_TRACE(name);
        Calendar calendar = calendarIn(name);
        IcuCalendar reference(name);
        // Caps the reports at five per zone, since one wrong rule would otherwise fail at
        // thousands of instants.
        int failures = 0;
        // 1600 to 2400, some nine days apart at ever different times of day.
        for (double t = -11676096000; t < 13569465600 && failures < 5; t += 9 * 86400 + 26017.25) {
            // The whole set of components is compared at once, week fields included. The step ends
            // in a quarter second, so most instants have a fraction, and those before 1970 show
            // whether seconds are rounded down rather than towards zero.
            if (calendar.components(Date(t)) != reference.components(Date(t))) {
                ADD_FAILURE() << "at " << std::fixed << t;
                ++failures;
            }
        }
    }
}

TEST_F(CalendarTest, WeeksAreIcusForEveryFirstWeekday) {
    for (int firstWeekday = 1; firstWeekday <= 7; ++firstWeekday) {
        SCOPED_TRACE(firstWeekday);
        Calendar calendar = calendarIn("Asia/Shanghai");
        calendar.setFirstWeekday(firstWeekday);
        IcuCalendar reference("Asia/Shanghai", firstWeekday, 1);
        int failures = 0;
        // The turns of the years 1996 to 2031, where weeks cross from one year into the other,
        // and the first days of some months.
        for (int year = 1996; year < 2032 && failures < 3; ++year) {
            // Midnight on 1 January in the calendar's own zone; the days below are counted from
            // it, from 22 December to 14 February.
            const double newYear = calendar.dateFromComponents(ymd(year, 1, 1))->timeIntervalSince1970();
            for (int day = -10; day < 45 && failures < 3; ++day) {
                // Half a day is added to stand at noon, well away from the boundary between two
                // days.
                const Date date(newYear + day * 86400 + 43200);
                if (calendar.components(date) != reference.components(date)) {
                    ADD_FAILURE() << year << " day " << day;
                    ++failures;
                }
            }
        }
    }
}

// Building instants, adding days and hours and finding the start of a day give ICU's answers,
// across changes of offset (a skipped or repeated hour, Lord Howe's half hour, São Paulo's
// skipped midnight) as well as far from them.
TEST_F(CalendarTest, BuildingAddingAndDayStartsAreIcus) {
    for (const char* name : kZones) {
        SCOPED_TRACE(name);
        Calendar calendar = calendarIn(name);
        IcuCalendar reference(name);
        // The years reach from before zones had standard offsets to the far future, with 2018 for
        // the last São Paulo change in that November.
        for (int year : {1600, 1970, 2018, 2025, 9999}) {
            for (int month : {1, 3, 4, 10, 11, 12}) {
                for (int day : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 28, 31}) {
                    for (int hour : {0, 1, 2, 3, 12, 23}) {
                        for (int minute : {0, 30, 59}) {
                            DateComponents c = ymd(year, month, day);
                            c.hour = hour;
                            c.minute = minute;
                            // Only day 31 in April and November is skipped here; the other listed
                            // months have 31 days.
                            if (day > 28 && calendar.dateFromComponents(ymd(year, month, 1)) &&
                                day >
                                    calendar
                                        .rangeOfDaysInMonth(*calendar.dateFromComponents(ymd(year, month, 1)))
                                        .count) {
                                continue; // carried into the next month: ICU's road, tested above
                            }
                            const auto built = calendar.dateFromComponents(c);
                            ASSERT_TRUE(built);
                            const Date expected = reference.build(year, month, day, hour, minute);
                            // Stops the test on a mismatch, because all later checks start from
                            // this instant and would only repeat the failure.
                            ASSERT_EQ(*built, expected)
                                << year << "-" << month << "-" << day << " " << hour << ":" << minute;
                            // A fraction of 0.375 is exact in binary. Adding days or hours must
                            // carry it along, while the start of the day must drop it.
                            const Date at = Date(expected.timeIntervalSince1970() + 0.375);
                            EXPECT_EQ(calendar.startOfDay(at), reference.startOfDay(at));
                            // The amounts go backwards as well as forwards, and -400 passes over a
                            // whole year with its changes of offset.
                            for (int days : {-400, -1, 1, 2, 31}) {
                                EXPECT_EQ(calendar.dateByAdding(CalendarUnit::Day, days, at),
                                          reference.add(UCAL_DATE, days, at))
                                    << days << " days from " << at.timeIntervalSince1970();
                            }
                            // Hours are real elapsed time, so results may land on a different wall
                            // clock hour after a change of offset; -25 also crosses at least one
                            // midnight.
                            for (int hours : {-25, 1, 3}) {
                                EXPECT_EQ(calendar.dateByAdding(CalendarUnit::Hour, hours, at),
                                          reference.add(UCAL_HOUR_OF_DAY, hours, at));
                            }
                        }
                    }
                }
            }
        }
    }
}

} // namespace
