/*
 * Checks the lookup of time zones by name, their offset from GMT at an instant and the default
 * zone that can be replaced. Instants are seconds since 1970 in UTC, and offsets are seconds east
 * of Greenwich, so New York's are negative. Known offsets around clock changes come first; the
 * last test then compares many samples with ICU.
 */
#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using kit::Date;
using kit::TimeZone;

class TimeZoneTest : public kit::testing::Test {};

// An unknown name is recorded as a failure and UTC is returned, so the caller can go on without
// reading an empty optional. EXPECT is needed here, since the ASSERT macros work only in functions
// that return void.
TimeZone checkedZone(const char* name) {
    auto found = TimeZone::named(name);
    EXPECT_TRUE(found) << name;
    return found.value_or(TimeZone::utc());
}

TEST_F(TimeZoneTest, NamedZonesAreFoundAndUnknownNamesAreNot) {
    EXPECT_EQ(checkedZone("Asia/Shanghai").identifier(), "Asia/Shanghai");
    EXPECT_EQ(checkedZone("America/New_York").identifier(), "America/New_York");
    for (const char* bad : {"", "Mars/Olympus_Mons", "Asia/", "not a zone"}) {
        EXPECT_FALSE(TimeZone::named(bad)) << bad;
    }
}

// A change takes effect at its very second: 1741503599 still has the old offset of -5 hours, and
// 1741503600 already has -4.
TEST_F(TimeZoneTest, OffsetsFollowEachZonesRulesAtTheInstant) {
    struct Case {
        const char* zone;
        double instant;
        int offset;
    };
    const Case cases[] = {
        {"Asia/Shanghai", 1736942400, 8 * 3600}, // 2025-01-15 12:00 UTC
        {"Asia/Shanghai", 1752580800, 8 * 3600}, // 2025-07-15 12:00 UTC
        {"UTC", 1752580800, 0},
        {"America/New_York", 1736942400, -5 * 3600},
        {"America/New_York", 1752580800, -4 * 3600},
        // The spring change of 2025: 2025-03-09 07:00 UTC, when 02:00 EST becomes 03:00 EDT.
        {"America/New_York", 1741503599, -5 * 3600},
        {"America/New_York", 1741503600, -4 * 3600},
        // The autumn change: 2025-11-02 06:00 UTC, when 02:00 EDT becomes 01:00 EST.
        {"America/New_York", 1762063199, -4 * 3600},
        {"America/New_York", 1762063200, -5 * 3600},
    };
    for (const auto& c : cases) {
        TimeZone z = checkedZone(c.zone);
        EXPECT_EQ(z.secondsFromGMT(Date(c.instant)), c.offset) << c.zone << " " << c.instant;
    }
}

TEST_F(TimeZoneTest, DefaultIsPinnedSettableAndResettable) {
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Shanghai");
    // No date is passed, yet the result is stable, because Shanghai keeps the same offset all
    // year.
    EXPECT_EQ(TimeZone::defaultZone().secondsFromGMT(), 8 * 3600);

    TimeZone::setDefault(checkedZone("America/New_York"));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "America/New_York");

    // The default is shared state, so the replacement has to be undone here or later code would
    // work in New York time.
    TimeZone::resetDefault();
    EXPECT_TRUE(TimeZone::defaultZone() == TimeZone::system());
}

TEST_F(TimeZoneTest, EqualityComparesTheZones) {
    EXPECT_TRUE(checkedZone("Asia/Shanghai") == checkedZone("Asia/Shanghai"));
    EXPECT_FALSE(checkedZone("Asia/Shanghai") == checkedZone("Asia/Tokyo"));
    // A zone made without arguments is UTC.
    EXPECT_TRUE(TimeZone() == TimeZone::utc());
}

TEST_F(TimeZoneTest, OffsetsOfDatesThatAreNotNumbersDoNotFail) {
    TimeZone z = checkedZone("America/New_York");
    // Converting NaN to an integer is undefined in C++, so it cannot simply be turned into a whole
    // second. The expected answer is the zone's standard offset.
    EXPECT_EQ(z.secondsFromGMT(Date(std::numeric_limits<double>::quiet_NaN())), -5 * 3600);
    EXPECT_EQ(z.secondsFromGMT(Date::distantFuture()), -5 * 3600);
}

// A name has to be the plain name of a zone, not just a path that leads to one:
// "Asia/../Asia/Shanghai" is refused although it would end at a real zone. "Asia" is a folder, and
// "zone.tab" is a table and not a zone.
TEST_F(TimeZoneTest, NamesOutsideTheZoneFolderAreNotZones) {
    for (const char* bad : {"../../../etc/passwd", "/etc/localtime", "Asia/../Asia/Shanghai",
                            "Asia//Shanghai", "./UTC", "Asia/Shanghai/", "zone.tab", "Asia"}) {
        EXPECT_FALSE(TimeZone::named(bad)) << bad;
    }
    // The length of 16 takes in the zero and the "/x" behind it. Code that read the name as a C
    // string would stop after 13 characters and find Shanghai.
    EXPECT_FALSE(TimeZone::named(std::string_view("Asia/Shanghai\0/x", 16)));
    // Names only ICU knows are still zones.
    EXPECT_EQ(checkedZone("GMT+08:00").secondsFromGMT(Date(0)), 8 * 3600);
}

// The offsets read from the system's zone files are those of ICU's zone of the same name, which
// the formatters and calendars that work through ICU use: about a day apart from 1850 to 2100,
// and at each change found in between, a second either side. (Zones whose rules changed after
// ICU's data was made differ: Tehran's 1978, for one.)
TEST_F(TimeZoneTest, OffsetsAreThoseOfIcusZones) {
    const char* zones[] = {"Asia/Shanghai",       "America/New_York",  "UTC",
                           "Australia/Lord_Howe", "Asia/Kolkata",      "Europe/London",
                           "Australia/Sydney",    "America/Sao_Paulo", "Pacific/Apia",
                           "Europe/Berlin",       "Pacific/Chatham"};
    for (const char* name : zones) {
        SCOPED_TRACE(name);
        const TimeZone zone = checkedZone(name);
        std::unique_ptr<icu::TimeZone> reference(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
        // ICU takes milliseconds and gives the standard offset and the daylight saving part
        // separately, also in milliseconds. The false says that the time is UTC and not local.
        auto icuOffset = [&](double seconds) {
            int32_t raw = 0;
            int32_t dst = 0;
            UErrorCode status = U_ZERO_ERROR;
            reference->getOffset(seconds * 1000, false, raw, dst, status);
            return (raw + dst) / 1000;
        };
        // The loop below stops after five failures, because a zone that is wrong throughout could
        // otherwise report tens of thousands of samples.
        int failures = 0;
        auto check = [&](double seconds) {
            const int expected = icuOffset(seconds);
            if (zone.secondsFromGMT(Date(seconds)) != expected) {
                ADD_FAILURE() << "at " << std::fixed << seconds << ": " << zone.secondsFromGMT(Date(seconds))
                              << " against " << expected;
                ++failures;
            }
        };
        double previous = -3786825600; // 1850-01-01
        int previousOffset = zone.secondsFromGMT(Date(previous));
        // The step is a day and 1037 seconds, so the time of day moves on by about 17 minutes with
        // each sample and does not stay at midnight.
        for (double t = previous; t < 4102444800 && failures < 5; t += 86400 + 1037) {
            check(t);
            const int offset = zone.secondsFromGMT(Date(t));
            if (offset != previousOffset) {
                // The change between the two samples, to the second.
                double low = previous;
                double high = t;
                // Halves the gap while low keeps the previous offset and high has another one. The
                // gap of 87437 seconds is down to one after at most 17 rounds, and high is then
                // the first second with a different offset. Rounding down keeps the bounds on
                // whole seconds.
                while (high - low > 1) {
                    const double middle = std::floor((low + high) / 2);
                    (zone.secondsFromGMT(Date(middle)) == previousOffset ? low : high) = middle;
                }
                // The last second before the change and the first one after it are where an error
                // of one second would show.
                check(high - 1);
                check(high);
            }
            previous = t;
            previousOffset = offset;
        }
    }
}

} // namespace
