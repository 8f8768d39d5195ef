/*
 * Checks writing dates as text and reading text back as dates, both under a pattern the caller
 * passes with each call. The fixture's clock stands at one instant, 10:00 on 2025-12-12 in a zone
 * eight hours ahead of UTC, so the expected texts can be literals. Both directions use the default
 * time zone in force at the moment of the call, which two of the tests replace. The last test runs
 * writing and reading from four threads at once.
 */
#include "CoreLib/Date+XTFormate.h"
#include "CoreLib/String+XTDate.h"

#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pellak;

class DateXTFormateTest : public kit::testing::Test {};

TEST_F(DateXTFormateTest, EachCallReplacesTheSharedPattern) {
    const auto now = kit::Date::now(); // 2025-12-12 10:00:00 Beijing time
    EXPECT_EQ(XTFormate::stringWithFormate(now, "yyyy"), "2025");
    EXPECT_EQ(XTFormate::stringWithFormate(now, "HH:mm"), "10:00");
    EXPECT_EQ(XTFormate::stringWithFormate(now, "yyyy-MM-dd HH:mm:ss"), "2025-12-12 10:00:00");
    EXPECT_EQ(XTFormate::stringWithFormate(now, "yyyy/MM/dd HH:mm"), "2025/12/12 10:00");
}

// The same instant is written twice with the default zone changed in between, so 10:00 becomes
// 02:00. A formatter that kept the zone it was created with would still write 10:00 the second
// time.
TEST_F(DateXTFormateTest, WritesInTheDeviceZoneAsItChanges) {
    const auto now = kit::Date::now();
    EXPECT_EQ(XTFormate::stringWithFormate(now, "yyyy-MM-dd HH:mm:ss"), "2025-12-12 10:00:00");
    kit::TimeZone::setDefault(kit::TimeZone::utc());
    EXPECT_EQ(XTFormate::stringWithFormate(now, "yyyy-MM-dd HH:mm:ss"), "2025-12-12 02:00:00");
}

TEST_F(DateXTFormateTest, UnusablePatternsAndDatesGiveTheEmptyText) {
    EXPECT_EQ(XTFormate::stringWithFormate(kit::Date::now(), ""), "");
    // NaN and infinity have no calendar fields, so the result is empty even though the pattern is
    // valid.
    EXPECT_EQ(XTFormate::stringWithFormate(kit::Date(std::numeric_limits<double>::quiet_NaN()), "yyyy"), "");
    EXPECT_EQ(XTFormate::stringWithFormate(kit::Date(std::numeric_limits<double>::infinity()), "yyyy"), "");
}

TEST_F(DateXTFormateTest, ReadsTextsThatMatchThePatternOnly) {
    struct Case {
        const char* text;
        const char* format;
        std::optional<double> expected;
    };
    // The date-only row means midnight in the device zone, 36000 seconds (ten hours) before the
    // fixture's 10:00. A text that ends before its pattern does is refused, and 30 February is
    // refused rather than rolled over into March. The last row holds bytes that are not valid
    // UTF-8.
    const Case cases[] = {
        {"2025-12-12 10:00:00", "yyyy-MM-dd HH:mm:ss", kit::testing::kFixtureNow},
        {"2025-12-12", "yyyy-MM-dd", kit::testing::kFixtureNow - 36000},
        {"2025/12/12 10:00", "yyyy/MM/dd HH:mm", kit::testing::kFixtureNow},
        {"2025-12-12", "yyyy-MM-dd HH:mm:ss", std::nullopt},
        {"2025-02-30 10:00:00", "yyyy-MM-dd HH:mm:ss", std::nullopt},
        {"", "yyyy-MM-dd HH:mm:ss", std::nullopt},
        {"yesterday", "yyyy-MM-dd", std::nullopt},
        {"2025-12-12 10:00:00", "", std::nullopt},
        {"\xff\xfe", "yyyy", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto date = XTDate::dateWithFormate(c.text, c.format);
        // This has to stop the test on a mismatch, because the comparison below dereferences the
        // expected value whenever a date was read.
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.text << " / " << c.format;
        if (date) {
            EXPECT_EQ(date->timeIntervalSince1970(), *c.expected) << c.text;
        }
    }
}

// New York is five hours behind UTC in December, so 21:00 on the 11th is 02:00 UTC on the 12th,
// the same instant as the fixture's 10:00.
TEST_F(DateXTFormateTest, ReadsInTheDeviceZoneAndRoundTrips) {
    kit::TimeZone::setDefault(*kit::TimeZone::named("America/New_York"));
    const auto date = XTDate::dateWithFormate("2025-12-11 21:00:00", "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->timeIntervalSince1970(), kit::testing::kFixtureNow);
    EXPECT_EQ(XTFormate::stringWithFormate(*date, "yyyy-MM-dd HH:mm:ss"), "2025-12-11 21:00:00");
}

// The shared formatters are used from several threads without one seeing another's pattern.
TEST_F(DateXTFormateTest, ConcurrentCallsKeepTheirOwnPatterns) {
    const auto now = kit::Date::now();
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop goes on changing it while threads run. The
        // failure counts are shared without a lock, which works because each thread writes its own
        // element and the main thread reads them after the joins.
        threads.emplace_back([t, now, &failures] {
            const bool year = t % 2 == 0;
            for (int i = 0; i < 200; ++i) {
                const auto text = XTFormate::stringWithFormate(now, year ? "yyyy" : "HH:mm");
                if (text != (year ? "2025" : "10:00")) {
                    ++failures[t];
                }
                const auto read = XTDate::dateWithFormate(year ? "2025" : "10:00", year ? "yyyy" : "HH:mm");
                if (!read) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
