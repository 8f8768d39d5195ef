/*
 * Turns instants into text and text back into instants, and checks both directions against known
 * values. The fixture pins the default zone to Asia/Shanghai, where kFixtureNow reads 2025-12-12
 * 10:00:00, so a test names a zone or locale only when that is what it varies. Reading is strict:
 * text that does not fit the whole pattern gives no date. The widest test compares two formatters
 * that differ only in locale, and asks for equal results rather than fixed ones.
 */
#include "kit/foundation/DateFormatter.h"
#include "kit/testing/Fixture.h"
#include "support/Helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using kit::Date;
using kit::DateFormatter;
using kit::TimeZone;
using kit::testing::kFixtureNow;

class DateFormatterTest : public kit::testing::Test {};

using kit::testing::zone;

// Builds a new formatter for each call, so no setting carries over from one check to the next. A
// null zone or locale skips the setter and leaves the formatter's default in force.
std::string format(const char* pattern, Date date, const char* zoneName = nullptr,
                   const char* locale = nullptr) {
    DateFormatter formatter(pattern);
    if (zoneName) {
        formatter.setTimeZone(zone(zoneName));
    }
    if (locale) {
        formatter.setLocale(locale);
    }
    return formatter.stringFromDate(date);
}

TEST_F(DateFormatterTest, WritesTheAppsPatternsInTheDefaultZone) {
    const Date now(kFixtureNow); // Friday 2025-12-12 10:00:00 in Shanghai
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2025-12-12 10:00:00"},
        {"yyyy-MM-dd", "2025-12-12"},
        {"yyyy/MM/dd HH:mm", "2025/12/12 10:00"},
        {"MM/dd HH:mm", "12/12 10:00"},
        {"MM月dd日", "12月12日"},
        {"HH:mm", "10:00"},
        {"EEEE", "Friday"},
        {"yyyy-MM-dd'T'HH:mm:ssZ", "2025-12-12T10:00:00+0800"},
    };
    for (const auto& c : cases) {
        // The pattern is added to the failure message because every case fails on this same line.
        EXPECT_EQ(format(c.pattern, now), c.expected) << c.pattern;
    }
}

TEST_F(DateFormatterTest, LocaleChangesNamesButNotNumbers) {
    const Date now(kFixtureNow);
    DateFormatter formatter("EEEE");
    EXPECT_EQ(formatter.locale(), "en_US_POSIX");
    formatter.setLocale("zh_CN");
    EXPECT_EQ(formatter.stringFromDate(now), "星期五");
    // The formatter still has the zh_CN locale here, so this shows that the locale leaves the
    // digits alone.
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(formatter.stringFromDate(now), "2025-12-12 10:00:00");
}

TEST_F(DateFormatterTest, TheSameInstantReadsDifferentlyAcrossZones) {
    const Date now(kFixtureNow);
    EXPECT_EQ(format("yyyy-MM-dd HH:mm:ss", now, "UTC"), "2025-12-12 02:00:00");
    // New York is five hours behind UTC in December, so 02:00 on the 12th is 21:00 on the 11th.
    EXPECT_EQ(format("yyyy-MM-dd HH:mm:ss", now, "America/New_York"), "2025-12-11 21:00:00");
    // Summer in New York is four hours behind UTC, winter five.
    EXPECT_EQ(format("yyyy-MM-dd HH:mm zzz", Date(1752580800), "America/New_York"), "2025-07-15 08:00 EDT");
    // Across the spring change, wall time jumps from 01:59:59 to 03:00:00.
    EXPECT_EQ(format("HH:mm:ss", Date(1741503599), "America/New_York"), "01:59:59");
    // This instant is one second after the one above; the offset goes from five hours to four, so
    // 02:00 to 02:59 never appears on the clock.
    EXPECT_EQ(format("HH:mm:ss", Date(1741503600), "America/New_York"), "03:00:00");
}

TEST_F(DateFormatterTest, ReadsTextInItsZone) {
    DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(formatter.dateFromString("2025-12-12 10:00:00"), Date(kFixtureNow));
    formatter.setTimeZone(zone("UTC"));
    // Ten o'clock comes eight hours later in UTC than in Shanghai, so the same text gives an
    // instant 8 * 3600 seconds further on.
    EXPECT_EQ(formatter.dateFromString("2025-12-12 10:00:00"), Date(kFixtureNow + 8 * 3600));
    formatter.setTimeZone(zone("America/New_York"));
    // Half past three uses the summer offset and is 07:30 UTC, while 01:30 below uses the winter
    // offset and is 06:30 UTC. The two instants are 3600 seconds apart though the wall times
    // differ by two hours.
    EXPECT_EQ(formatter.dateFromString("2025-03-09 03:30:00"), Date(1741505400));
    EXPECT_EQ(formatter.dateFromString("2025-03-09 01:30:00"), Date(1741501800));
}

// Results are worked out in the default zone: 08:30 is 30600 seconds into the day, and taking off
// Shanghai's eight hours leaves 1800.
TEST_F(DateFormatterTest, MissingFieldsTakeTheirFirstValues) {
    // A date alone is that day's midnight in the zone.
    EXPECT_EQ(DateFormatter("yyyy-MM-dd").dateFromString("2025-12-12"), Date(1765468800));
    // A time alone falls on 1970-01-01.
    EXPECT_EQ(DateFormatter("HH:mm").dateFromString("08:30"), Date(30600 - 8 * 3600));
}

TEST_F(DateFormatterTest, ReadsNumbersWrittenWithoutLeadingZeros) {
    // The course reminder writes today's date without leading zeros and reads it back.
    DateFormatter formatter("yyyy/MM/dd HH:mm");
    const auto padded = formatter.dateFromString("2025/01/05 08:05");
    // The test must stop here if nothing was read, because the loop would then compare empty with
    // empty and the last line dereferences the value.
    ASSERT_TRUE(padded);
    for (const char* text : {"2025/1/5 8:5", "2025/01/5 08:05", "2025/1/05 8:05"}) {
        EXPECT_EQ(formatter.dateFromString(text), padded) << text;
    }
    EXPECT_EQ(DateFormatter("HH:mm:ss").dateFromString("8:5:7"),
              DateFormatter("HH:mm:ss").dateFromString("08:05:07"));
    // Abutting fields still split the digits by the pattern's widths.
    EXPECT_EQ(DateFormatter("yyyyMMdd").dateFromString("20251212"), Date(1765468800));
    // Seven digits cannot fill widths of four, two and two, so the text is refused rather than
    // guessed to be 5 December or 25 January.
    EXPECT_FALSE(DateFormatter("yyyyMMdd").dateFromString("2025125"));
    // Writing keeps the zeros.
    EXPECT_EQ(formatter.stringFromDate(*padded), "2025/01/05 08:05");
}

TEST_F(DateFormatterTest, TextThatDoesNotMatchGivesNothing) {
    DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    const char* texts[] = {
        "",
        "2025-12-12",               // too short
        "2025-12-12 10:00:00 tail", // not all read
        "2025/12/12 10:00:00",      // other separators
        "2025-13-01 00:00:00",      // no month 13
        "2015-02-30 00:00:00",      // no 30 February
        "2025-12-12 25:00:00",      // no hour 25
        "2025-12-12 10:61:00",      // no minute 61
        "2025-12-12 10:00:0x",      // not a number
        "abc",
        "\xff\xfe broken utf-8",
    };
    for (const char* text : texts) {
        // One formatter reads all the texts, and the text is printed on failure to show which one
        // was wrongly accepted.
        EXPECT_FALSE(formatter.dateFromString(text)) << text;
    }
}

// Patterns of numbers alone in the default locale are written and read without the locale data;
// the results are those of the general road, which "en_US" takes for the same digits.
TEST_F(DateFormatterTest, NumberPatternsGiveWhatTheGeneralRoadGives) {
    // The list mixes separators, literal characters outside ASCII, a time without a date, and
    // abutting fields that can only be split by width.
    const char* patterns[] = {"yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm", "MM月dd日", "HH:mm",
                              "yyyyMMddHHmmss"};
    // Kolkata is five and a half hours ahead of UTC and Lord Howe moves by half an hour in summer,
    // so offsets that are not whole hours are covered too.
    const char* zones[] = {"Asia/Shanghai", "America/New_York", "UTC", "Australia/Lord_Howe", "Asia/Kolkata"};
    // Values before 1970 and between whole seconds show whether both roads round the same way, and
    // the largest lie far outside four-digit years. No expected text is given; the two formatters
    // only have to agree.
    const double instants[] = {
        kFixtureNow,
        0,
        -1,
        1.5,
        -0.25,
        951782400,  // 2000-02-29
        1741503599, // New York's spring change
        1741503600,
        1762063199, // New York's autumn change
        1762063200,
        -11676096000, // 1600-01-01
        -11676096001, // 1599
        253402300799, // 9999-12-31 23:59:59
        253402300800, // 10000
        -62135769600, // 0001-01-01
        Date::distantFuture().timeIntervalSince1970(),
        1e13,
        -1e13,
    };
    // Every text is tried with every pattern, so many do not fit, and agreeing on a refusal counts
    // as much as agreeing on a date. In New York 02:30 on 9 March 2025 does not exist and 01:30 on
    // 2 November 2025 happens twice; both roads must resolve these alike.
    const char* texts[] = {
        "2025-12-12 10:00:00",
        "2025-1-5 8:05:00",
        "2025-02-29 00:00:00",
        "2024-02-29 23:59:59",
        "2025-03-09 02:30:00",
        "2025-11-02 01:30:00",
        "1599-12-31 23:59:59",
        "1600-01-01 00:00:00",
        "9999-12-31 23:59:59",
        "10000-01-01 00:00:00",
        "2025-12-12 10:00:00 ",
        " 2025-12-12 10:00:00",
        "2025/12/12 10:00",
        "2025/12/12 10:00:60",
        "12月12日",
        "10:00",
        "24:00",
        "20251212100000",
        "2025121210000",
        "",
    };
    for (const char* pattern : patterns) {
        for (const char* zoneName : zones) {
            // The trace adds the pattern and zone to failures in the inner loops, whose own
            // messages show only the instant or the text.
            SCOPED_TRACE(std::string(pattern) + " in " + zoneName);
            DateFormatter numbers(pattern);
            DateFormatter general(pattern);
            numbers.setTimeZone(zone(zoneName));
            general.setTimeZone(zone(zoneName));
            // The locale is the only difference between the two formatters, so any mismatch comes
            // from the road taken.
            general.setLocale("en_US");
            for (double instant : instants) {
                const std::string written = numbers.stringFromDate(Date(instant));
                EXPECT_EQ(written, general.stringFromDate(Date(instant))) << instant;
                // The two readings are compared with each other and not with the instant, because
                // a pattern such as HH:mm drops the date and cannot give the instant back.
                EXPECT_EQ(numbers.dateFromString(written), general.dateFromString(written)) << written;
            }
            for (const char* text : texts) {
                EXPECT_EQ(numbers.dateFromString(text), general.dateFromString(text)) << text;
            }
        }
    }
}

TEST_F(DateFormatterTest, TwoDigitYearsFallIn1950To2049) {
    DateFormatter formatter("yy-MM-dd");
    formatter.setTimeZone(zone("UTC"));
    EXPECT_EQ(formatter.dateFromString("15-01-01"), Date(1420070400)); // 2015
    // Read as 2060 the year would pass the end of the window, so 60 means 1960, which is before
    // 1970 and therefore a negative instant.
    EXPECT_EQ(formatter.dateFromString("60-01-01"), Date(-315619200)); // 1960
}

TEST_F(DateFormatterTest, ANewPatternReplacesTheOldOne) {
    DateFormatter formatter;
    formatter.setDateFormat("yyyy");
    EXPECT_EQ(formatter.stringFromDate(Date(kFixtureNow)), "2025");
    formatter.setDateFormat("HH:mm");
    EXPECT_EQ(formatter.stringFromDate(Date(kFixtureNow)), "10:00");
}

TEST_F(DateFormatterTest, FollowsTheDefaultZoneUntilGivenOne) {
    DateFormatter follower("HH:mm");
    DateFormatter pinned("HH:mm");
    // Setting the zone that is already the default still pins it, which shows once the default
    // changes below.
    pinned.setTimeZone(zone("Asia/Shanghai"));
    EXPECT_EQ(follower.stringFromDate(Date(kFixtureNow)), "10:00");

    TimeZone::setDefault(zone("UTC"));
    // The follower was made, and had already written a date, before the default changed, so it
    // must look the zone up at each use rather than keep the first one.
    EXPECT_EQ(follower.stringFromDate(Date(kFixtureNow)), "02:00");
    EXPECT_EQ(follower.timeZone().identifier(), "UTC");
    EXPECT_EQ(pinned.stringFromDate(Date(kFixtureNow)), "10:00");
}

TEST_F(DateFormatterTest, CopiesAreIndependent) {
    DateFormatter original("yyyy-MM-dd");
    original.setTimeZone(zone("America/New_York"));
    // The copy is taken after the zone is set, so it keeps New York and reads 21:00, while its new
    // pattern does not reach the original.
    DateFormatter copy = original;
    copy.setDateFormat("HH:mm");
    EXPECT_EQ(original.stringFromDate(Date(kFixtureNow)), "2025-12-11");
    EXPECT_EQ(copy.stringFromDate(Date(kFixtureNow)), "21:00");
}

TEST_F(DateFormatterTest, UnusableInputGivesEmptyResults) {
    // Without a pattern, writing gives an empty string and reading gives no date. An instant that
    // is not finite gives the empty string as well.
    EXPECT_EQ(DateFormatter().stringFromDate(Date(kFixtureNow)), "");
    EXPECT_FALSE(DateFormatter().dateFromString("2025"));
    EXPECT_EQ(format("yyyy", Date(std::numeric_limits<double>::quiet_NaN())), "");
    EXPECT_EQ(format("yyyy", Date(std::numeric_limits<double>::infinity())), "");
    EXPECT_EQ(format("yyyy-MM-dd", Date::distantFuture(), "UTC"), "4001-01-01");
    // Far beyond what a calendar holds: some text, and no crash.
    format("yyyy", Date(1e300));
}

} // namespace
