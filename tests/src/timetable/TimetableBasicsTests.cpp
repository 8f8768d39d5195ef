// The grid's basics: teaching weeks in the school's zone, week labels, slots the grid can place,
// the colour palette and the three hex-colour readings with their different fallbacks.

#include "CoreLib/Color+Custom.h"
#include "CoreLib/hexColor.h"
#include "Entity/CourceVO.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"
#include "timetable/CourseRecords.h"
#include "timetable/CulumGlobal.h"
#include "timetable/TeachingWeeks.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Checks the timetable's value helpers without a screen or server: tables of inputs go through the
// week arithmetic, the label reader, the slot check and the colour functions, and each result is
// compared with a written expectation. The week tests hand in the current time themselves, so they
// don't depend on the day they run. This helper supplies those times from UTC text; it
// dereferences the parsed date directly, so the text must fit the "yyyy-MM-dd HH:mm" pattern.
kit::Date utc(const char* text) {
    kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
    formatter.setTimeZone(kit::TimeZone::utc());
    return *formatter.dateFromString(text);
}

class TeachingWeeksTest : public kit::testing::Test {};

// Week 1 begins at Monday 00:00 in Shanghai, eight hours ahead of UTC. For a start on 2016-02-24
// that Monday is 22 February, which is 21 February 16:00 in UTC. Noon on 29 February in Shanghai
// is seven days later, hence week 2. 15 August lies 175 days after the first Monday, the first day
// past 25 weeks, so the current week is 0.
TEST_F(TeachingWeeksTest, WeeksCountFromTheMondayOfTheTermStartInTheSchoolsZone) {
    struct Case {
        const char* termStart;
        const char* nowUtc;
        int currentWeek;
        const char* week1Utc; // Monday 00:00 in Asia/Shanghai, written in UTC
    };
    const Case cases[] = {
        // A Wednesday start: week 1 is the Monday before; the next Monday is week 2.
        {"2016-02-24", "2016-02-29 04:00", 2, "2016-02-21 16:00"},
        // A Sunday start: six days earlier.
        {"2016-02-28 08:00:00", "2016-02-25 04:00", 1, "2016-02-21 16:00"},
        // A Monday start: that day.
        {"2016-02-22", "2016-02-22 04:00", 1, "2016-02-21 16:00"},
        // 07:00 Monday in Shanghai is still Sunday in UTC, and already the new week here.
        {"2016-02-22", "2016-02-28 23:00", 2, "2016-02-21 16:00"},
        // Before the first Monday, and from week 26 on: no current week.
        {"2016-02-24", "2016-02-20 04:00", 0, "2016-02-21 16:00"},
        {"2016-02-24", "2016-08-15 04:00", 0, "2016-02-21 16:00"},
    };
    for (const auto& c : cases) {
        const auto weeks = TeachingWeeks::timeArray(c.termStart, utc(c.nowUtc));
        EXPECT_TRUE(weeks.hasTermStart);
        EXPECT_EQ(weeks.currentweek, c.currentWeek) << c.termStart << " " << c.nowUtc;
        ASSERT_EQ(weeks.arrayTime.size(), 25u);
        ASSERT_EQ(weeks.weekArry.size(), 25u);
        EXPECT_EQ(weeks.arrayTime[0], utc(c.week1Utc)) << c.termStart;
        // Seven days of 86400 seconds.
        EXPECT_EQ(weeks.arrayTime[1].timeIntervalSince(weeks.arrayTime[0]), 604800);
        // Outside the term the current week is 0, but the selection still needs a week that exists
        // and falls back to "1".
        EXPECT_EQ(weeks.selectZoushuWeek, c.currentWeek ? std::to_string(c.currentWeek) : "1");
        int marked = 0;
        for (int i = 0; i < 25; ++i) {
            const bool current = weeks.weekArry[i].find("(本周)") != std::string::npos;
            marked += current;
            // The index starts at 0 and weeks at 1, so a current week of 0 matches no index and no
            // label may carry the mark.
            EXPECT_EQ(current, i + 1 == c.currentWeek);
        }
        EXPECT_EQ(marked, c.currentWeek ? 1 : 0);
    }
    EXPECT_EQ(TeachingWeeks::timeArray("2016-02-24", utc("2016-02-29 04:00")).weekArry[1], "第2周(本周)");
}

TEST_F(TeachingWeeksTest, AnUnreadableTermStartCountsFromThisWeekWithoutAMark) {
    // The list mixes text that isn't a date with "2016-13-45", which has the right shape but a
    // month and day that don't exist.
    for (const char* bad : {"", "2016-02", "(null)", "yesterday!", "2016-13-45", "\0\0\0\0\0\0\0\0\0\0"}) {
        const auto weeks = TeachingWeeks::timeArray(bad, utc("2016-02-24 04:00"));
        EXPECT_FALSE(weeks.hasTermStart) << bad;
        EXPECT_EQ(weeks.currentweek, 0);
        EXPECT_EQ(weeks.selectZoushuWeek, "1");
        // The given time is noon on Wednesday 24 February in Shanghai, so the fallback week 1
        // starts on Monday the 22nd, 00:00 there.
        EXPECT_EQ(weeks.arrayTime[0], utc("2016-02-21 16:00"));
        EXPECT_EQ(weeks.weekArry[0], "第1周");
    }
}

TEST_F(TeachingWeeksTest, LabelsNameTheirWeekOrNothing) {
    // A label needs the leading 第, then a number from 1 to 25; a trailing mark such as (本周) does
    // no harm. The last label holds a zero byte, so its length of 8 is passed along: 3 bytes for
    // 第, the zero, the digit and 3 for 周. Its literal is split because "\01" would be read as one
    // octal escape.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"第12周(本周)", 12},
        {"第1周", 1},
        {"第25周", 25},
        {"第26周", std::nullopt},
        {"第0周", std::nullopt},
        {"第周", std::nullopt},
        {"12周", std::nullopt},
        {"", std::nullopt},
        {"第", std::nullopt},
        {"第99999999999周", std::nullopt},
        {std::string("第\0"
                     "1周",
                     8),
         std::nullopt},
    };
    for (const auto& [label, week] : cases) {
        EXPECT_EQ(TeachingWeeks::weekOfLabel(label), week) << label;
    }
    EXPECT_EQ(TeachingWeeks::getWeekStr(1), "周一");
    EXPECT_EQ(TeachingWeeks::getWeekStr(7), "周日");
    // A weekday outside 1 to 7 reads as Monday.
    EXPECT_EQ(TeachingWeeks::getWeekStr(0), "周一");
    EXPECT_EQ(TeachingWeeks::getWeekStr(8), "周一");
}

// A slot is placed when its day is 1 to 7 and its periods satisfy 1 <= begin <= end <= 15. Each
// field must be a whole number and nothing else: "1 " with a trailing blank is refused, and so is
// 99999999999, which doesn't fit a 32-bit integer.
TEST(TimetableBlocks, OnlySlotsTheGridCanPlaceBecomeBlocks) {
    struct Case {
        const char* day;
        const char* begin;
        const char* end;
        bool placed;
    };
    const Case cases[] = {
        {"1", "1", "2", true},
        {"7", "15", "15", true},
        {"3", "5", "8", true},
        {"0", "1", "2", false},
        {"8", "1", "2", false},
        {"-1", "1", "2", false},
        {"1", "0", "2", false},
        {"1", "3", "2", false},
        {"1", "1", "16", false},
        {"一", "1", "2", false},
        {"1 ", "1", "2", false},
        {"", "", "", false},
        {"1", "1", "99999999999", false},
    };
    for (const auto& c : cases) {
        CourseTime slot;
        slot.day = c.day;
        slot.begin = c.begin;
        slot.end = c.end;
        slot.coursename = "课";
        const auto block = CourseVO::fromSlot(slot);
        EXPECT_EQ(block.has_value(), c.placed) << c.day << " " << c.begin << " " << c.end;
    }
}

TEST(CourseColours, ThePaletteGivesTheFirstColourNotYetGiven) {
    EXPECT_EQ(CulumGlobal::getCourseColor({}), "76AAF2");
    EXPECT_EQ(CulumGlobal::getCourseColor({{"a", "76AAF2"}, {"b", "FF7D63"}}), "FF606F");
    std::vector<CourseColorVO> all;
    for (const char* colour : CulumGlobal::palette()) {
        all.push_back({"x", colour});
    }
    // A colour from outside the palette doesn't affect the choice. With the whole palette given
    // out, the answer is A490F4, the entry at index 9.
    all.push_back({"y", "000000"});
    EXPECT_EQ(CulumGlobal::getCourseColor(all), "A490F4");
    EXPECT_EQ(CulumGlobal::palette()[9], std::string("A490F4"));
}

// A colour as whole 0-255 channels, so readings through float and double compare alike.
std::string rgba(const kit::Color& colour) {
    // The cast cuts off the fraction, so 0.5 is added to round: a channel stored as 49.9999 of 255
    // still prints as 50.
    auto channel = [](double value) { return std::to_string(static_cast<int>(value * 255 + 0.5)); };
    return channel(colour.red()) + "," + channel(colour.green()) + "," + channel(colour.blue()) + "," +
           channel(colour.alpha());
}

// The app has three hex-colour readings; each keeps its own fallback (the block's white, the
// styling's clear, the old helper's black), so that nothing drawn with one changes colour.
TEST(CourseColours, TheThreeHexReadingsKeepTheirFallbacks) {
    // The channels of 32cbbb in decimal: 0x32 is 50, 0xcb is 203 and 0xbb is 187.
    const kit::Color teal(50 / 255.0, 203 / 255.0, 187 / 255.0, 1);
    const kit::Color white = kit::Color::whiteColor();
    const kit::Color clear = kit::Color::clearColor();
    const kit::Color black(0, 0, 0, 1);
    struct Case {
        std::string text;
        kit::Color block;  // CulumGlobal
        kit::Color custom; // Custom::colorWithHexString
        kit::Color hex;    // hexColor::hexStringToColor
    };
    // Blanks around the text, a leading # and the case of the digits make no difference. The 0x
    // prefix is accepted by two readings, while the block's reading gives its white. In the text
    // with a zero byte the middle pair has no leading digit and counts as 0, leaving 50, 0, 187.
    const Case cases[] = {
        {"#32cbbb", teal, teal, teal},
        {" 32CBBB\n", teal, teal, teal},
        {"32cbbb", teal, teal, teal},
        {"#32cbb", white, clear, black},
        {"32cbb", white, clear, black},
        {"0x32cbbb", white, teal, teal},
        {"", white, clear, black},
        {std::string("#32\0bbb", 7), kit::Color(50 / 255.0, 0, 187 / 255.0, 1),
         kit::Color(50 / 255.0, 0, 187 / 255.0, 1), kit::Color(50 / 255.0, 0, 187 / 255.0, 1)},
        {std::string(100000, 'F'), white, clear, black},
        {"#红绿蓝", white, clear, black},
    };
    for (const auto& c : cases) {
        // The message is cut to 20 characters because one case is 100000 characters long.
        EXPECT_EQ(rgba(CulumGlobal::colorWithHexString(c.text)), rgba(c.block)) << c.text.substr(0, 20);
        EXPECT_EQ(rgba(Custom::colorWithHexString(kit::Value(c.text))), rgba(c.custom))
            << c.text.substr(0, 20);
        EXPECT_EQ(rgba(hexColor::hexStringToColor(kit::Value(c.text))), rgba(c.hex)) << c.text.substr(0, 20);
    }
}

} // namespace
} // namespace pellak::testing
