#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using kit::Date;
using kit::TimeZone;

class TimeZoneTest : public kit::testing::Test {};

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

TEST_F(TimeZoneTest, OffsetsFollowEachZonesRulesAtTheInstant) {
    struct Case {
        const char* zone;
        double instant;
        int offset;
        bool dst;
    };
    const Case cases[] = {
        {"Asia/Shanghai", 1736942400, 8 * 3600, false}, // 2025-01-15 12:00 UTC
        {"Asia/Shanghai", 1752580800, 8 * 3600, false}, // 2025-07-15 12:00 UTC
        {"UTC", 1752580800, 0, false},
        {"America/New_York", 1736942400, -5 * 3600, false},
        {"America/New_York", 1752580800, -4 * 3600, true},
        // The spring change of 2025: 2025-03-09 07:00 UTC, when 02:00 EST becomes 03:00 EDT.
        {"America/New_York", 1741503599, -5 * 3600, false},
        {"America/New_York", 1741503600, -4 * 3600, true},
        // The autumn change: 2025-11-02 06:00 UTC, when 02:00 EDT becomes 01:00 EST.
        {"America/New_York", 1762063199, -4 * 3600, true},
        {"America/New_York", 1762063200, -5 * 3600, false},
    };
    for (const auto& c : cases) {
        TimeZone z = checkedZone(c.zone);
        EXPECT_EQ(z.secondsFromGMT(Date(c.instant)), c.offset) << c.zone << " " << c.instant;
        EXPECT_EQ(z.isDaylightSavingTime(Date(c.instant)), c.dst) << c.zone << " " << c.instant;
    }
}

TEST_F(TimeZoneTest, FixedOffsetZonesAreNamedAfterTheirOffset) {
    struct Case {
        int seconds;
        const char* identifier;
        int offset;
    };
    const Case cases[] = {
        {8 * 3600, "GMT+0800", 8 * 3600},
        {-(5 * 3600 + 30 * 60), "GMT-0530", -(5 * 3600 + 30 * 60)},
        {0, "GMT", 0},
        {30 * 3600, "GMT+2400", 24 * 3600}, // clamped to a day
    };
    for (const auto& c : cases) {
        TimeZone z = TimeZone::forSecondsFromGMT(c.seconds);
        EXPECT_EQ(z.identifier(), c.identifier);
        EXPECT_EQ(z.secondsFromGMT(Date(1752580800)), c.offset) << c.identifier;
        EXPECT_FALSE(z.isDaylightSavingTime(Date(1752580800)));
    }
}

TEST_F(TimeZoneTest, DefaultIsPinnedSettableAndResettable) {
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Shanghai");
    EXPECT_EQ(TimeZone::defaultZone().secondsFromGMT(), 8 * 3600);

    TimeZone::setDefault(checkedZone("America/New_York"));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "America/New_York");

    TimeZone::resetDefault();
    EXPECT_TRUE(TimeZone::defaultZone() == TimeZone::system());
}

TEST_F(TimeZoneTest, EqualityComparesTheZones) {
    EXPECT_TRUE(checkedZone("Asia/Shanghai") == checkedZone("Asia/Shanghai"));
    EXPECT_FALSE(checkedZone("Asia/Shanghai") == checkedZone("Asia/Tokyo"));
    EXPECT_TRUE(TimeZone() == TimeZone::utc());
}

TEST_F(TimeZoneTest, OffsetsOfDatesThatAreNotNumbersDoNotFail) {
    TimeZone z = checkedZone("America/New_York");
    EXPECT_EQ(z.secondsFromGMT(Date(std::numeric_limits<double>::quiet_NaN())), -5 * 3600);
    EXPECT_FALSE(z.isDaylightSavingTime(Date(std::numeric_limits<double>::infinity())));
    EXPECT_EQ(z.secondsFromGMT(Date::distantFuture()), -5 * 3600);
}

} // namespace
