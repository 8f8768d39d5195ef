/*
 * Checks the date picker's limits, its rounding to the minute interval and the turning of its
 * wheels, by call and by touch. Changes made in code are kept apart from the user's: setting a
 * date or a limit sends no event, while picking a date or spinning a wheel sends one when the date
 * really changes. The date is an instant, and the time zone only decides which components the
 * wheels show. Expected dates start from the fixture's fixed time, so the results do not depend on
 * the real clock.
 */
#include "ControlsFixture.h"
#include "kit/ui/DatePicker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace kit;

namespace {

class DatePickerTest : public kit::testing::ControlsTest {};

constexpr double kNow = kit::testing::kFixtureNow; // 2025-12-12 10:00:00 in Shanghai

TEST_F(DatePickerTest, DateStaysWithinTheLimits) {
    auto picker = kit::create<DatePicker>();
    EXPECT_EQ(picker->date(), Date(kNow));
    EXPECT_EQ(picker->datePickerMode(), DatePickerMode::DateAndTime);
    int sent = 0;
    picker->addTarget(ControlEventValueChanged, [&](Control&) { ++sent; });
    picker->setMinimumDate(Date(kNow + 3600)); // moves the date up to the limit
    EXPECT_EQ(picker->date(), Date(kNow + 3600));
    picker->setMaximumDate(Date(kNow + 7200));
    picker->setDate(Date(kNow + 99999));
    EXPECT_EQ(picker->date(), Date(kNow + 7200));
    picker->setDate(Date(kNow));
    EXPECT_EQ(picker->date(), Date(kNow + 3600));
    EXPECT_EQ(sent, 0);                 // changes in code send nothing
    // The limit set last wins: the minimum comes down from one hour ahead, and the date is then
    // held to the single instant that is left.
    picker->setMaximumDate(Date(kNow)); // below the minimum: the minimum follows
    EXPECT_EQ(picker->minimumDate(), std::optional<Date>(Date(kNow)));
    EXPECT_EQ(picker->date(), Date(kNow));
    picker->setMinimumDate(std::nullopt);
    picker->setMaximumDate(std::nullopt);
    // With both limits cleared, even a date far in the past is taken as it is.
    picker->setDate(Date(0));
    EXPECT_EQ(picker->date(), Date(0));
}

TEST_F(DatePickerTest, UserPicksSnapToTheMinuteIntervalAndSendValueChanged) {
    auto picker = kit::create<DatePicker>();
    picker->minuteInterval = 15;
    picker->setMaximumDate(Date(kNow + 86400));
    int sent = 0;
    picker->addTarget(ControlEventValueChanged, [&](Control&) { ++sent; });
    picker->pickDate(Date(kNow + 37 * 60 + 20)); // 10:37:20
    EXPECT_EQ(picker->date(), Date(kNow + 30 * 60));
    EXPECT_EQ(sent, 1);
    // 10:44 is nearer to 10:45, yet it counts as 10:30: the interval rounds down. The date
    // therefore stays the same and no event is sent.
    picker->pickDate(Date(kNow + 44 * 60)); // the same wheel position
    EXPECT_EQ(sent, 1);
    // Three days ahead is beyond the maximum of one day, so the date stops at the limit. That is
    // still a change, and it is sent.
    picker->pickDate(Date(kNow + 3 * 86400));
    EXPECT_EQ(picker->date(), Date(kNow + 86400));
    EXPECT_EQ(sent, 2);

    DateComponents shown = picker->displayedComponents();
    EXPECT_EQ(shown.year, 2025);
    EXPECT_EQ(shown.month, 12);
    EXPECT_EQ(shown.day, 13);
    EXPECT_EQ(shown.hour, 10);
    picker->setTimeZone(TimeZone::utc());
    // Shanghai is eight hours ahead of UTC, so 10:00 there shows as 2:00. Only the display
    // changes, not the instant.
    EXPECT_EQ(picker->displayedComponents().hour, 2);

    picker->setCountDownDuration(3725);
    // 3725 seconds are 62 minutes and 5 seconds; the odd seconds are dropped. The 15-minute
    // interval is not applied here, as 62 minutes stay 62.
    EXPECT_EQ(picker->countDownDuration(), 3720);
    picker->setCountDownDuration(-5);
    EXPECT_EQ(picker->countDownDuration(), 0);
}

// What the wheels show, as "yyyy-MM-dd HH:mm" in the picker's zone.
std::string shown(const DatePicker& picker) {
    const DateComponents c = picker.displayedComponents();
    char text[64];
    // The casts match the %lld fields. A component without a value prints as zeros.
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld",
                  static_cast<long long>(c.year.value_or(0)), static_cast<long long>(c.month.value_or(0)),
                  static_cast<long long>(c.day.value_or(0)), static_cast<long long>(c.hour.value_or(0)),
                  static_cast<long long>(c.minute.value_or(0)));
    return text;
}

TEST_F(DatePickerTest, EachWheelTurnsItsOwnPartOfTheDate) {
    struct Case {
        const char* name;
        DatePickerMode mode;
        double start; // seconds after the fixture's now (2025-12-12 10:00)
        // Wheels count from the left, and their meaning depends on the mode: year, month, day for
        // a date; day, hour for date and time; hour, minute for a time. Positive rows go forward.
        // A wheel that goes round does not carry over: 15 hours after 10:00 gives 01:00 on the
        // same day, and one minute back from 10:00 gives 10:59.
        int wheel;
        int rows;
        const char* shows;
    };
    const double day = 86400;
    const std::vector<Case> cases = {
        {"year on", DatePickerMode::Date, 0, 0, 2, "2027-12-12 10:00"},
        {"month round the year", DatePickerMode::Date, 0, 1, 1, "2025-01-12 10:00"},
        {"month back", DatePickerMode::Date, 0, 1, -3, "2025-09-12 10:00"},
        // 31 January to February: the month's last day.
        {"month keeps a day that exists", DatePickerMode::Date, 50 * day, 1, 1, "2026-02-28 10:00"},
        {"day round the month", DatePickerMode::Date, 19 * day, 2, 1, "2025-12-01 10:00"},
        {"day back", DatePickerMode::Date, 0, 2, -12, "2025-12-31 10:00"},
        {"days go on across months", DatePickerMode::DateAndTime, 0, 0, 20, "2026-01-01 10:00"},
        {"hour round the day", DatePickerMode::DateAndTime, 0, 1, 15, "2025-12-12 01:00"},
        {"minute", DatePickerMode::Time, 0, 1, -1, "2025-12-12 10:59"},
        {"hour of a time", DatePickerMode::Time, 0, 0, 2, "2025-12-12 12:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = kit::create<DatePicker>();
        picker->setDatePickerMode(c.mode);
        picker->setDate(Date(kNow + c.start));
        int sent = 0;
        picker->addTarget(ControlEventValueChanged, [&](Control&) { ++sent; });
        // Spinning a wheel by call counts as the user's doing, so unlike setDate it sends the
        // event, once for the whole turn.
        picker->spinWheel(c.wheel, c.rows);
        EXPECT_EQ(shown(*picker), c.shows);
        EXPECT_EQ(sent, 1);
    }

    // Limits hold, the minute interval steps, and the count-down turns its own wheels.
    auto picker = kit::create<DatePicker>();
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setMaximumDate(Date(kNow + 40 * day));
    // A year on would be 12 December 2026, past the limit 40 days ahead, so the date stops at the
    // limit.
    picker->spinWheel(0, 1);
    EXPECT_EQ(picker->date(), Date(kNow + 40 * day));
    picker->setDatePickerMode(DatePickerMode::Time);
    picker->minuteInterval = 15;
    picker->setDate(Date(kNow));
    // Each row is worth one interval: two rows of 15 minutes make 10:30.
    picker->spinWheel(1, 2);
    EXPECT_EQ(shown(*picker), "2025-12-12 10:30");
    picker->setDatePickerMode(DatePickerMode::CountDownTimer);
    picker->spinWheel(0, 2);
    // One row back from 0 minutes goes round to 45 and leaves the hours at 2.
    picker->spinWheel(1, -1);
    EXPECT_EQ(picker->countDownDuration(), 2 * 3600 + 45 * 60);
    picker->spinWheel(7, 1); // no such wheel
    EXPECT_EQ(picker->countDownDuration(), 2 * 3600 + 45 * 60);
}

TEST_F(DatePickerTest, DragsAndTapsOnTheWheelsPickADate) {
    // Three wheels share the width of 300, so x = 50, 150 and 250 hit year, month and day. The
    // middle row lies at y = 216 / 2 = 108.
    auto picker = kit::create<DatePicker>(Rect(0, 0, 300, 216));
    picker->setDatePickerMode(DatePickerMode::Date);
    window->addSubview(picker);
    std::vector<std::string> sent;
    picker->addTarget(ControlEventValueChanged, [&](Control&) { sent.push_back(shown(*picker)); });
    auto& app = Application::shared();
    // A tap two rows under the middle of the month wheel.
    tapAt({150, 108 + 2 * DatePicker::wheelRowHeight});
    EXPECT_EQ(sent, std::vector<std::string>{"2025-02-12 10:00"}); // the month wheel goes round alone
    // A drag up on the day wheel by three rows: the wheel follows, and the change is sent once.
    app.sendTouch(TouchPhase::Began, {250, 150});
    app.sendTouch(TouchPhase::Moved, {250, 120});
    app.sendTouch(TouchPhase::Moved, {250, 150 - 3 * DatePicker::wheelRowHeight});
    // The date already follows the finger, from the 12th to the 15th, while the event waits until
    // the finger lifts.
    EXPECT_EQ(shown(*picker), "2025-02-15 10:00");
    EXPECT_EQ(sent.size(), 1u);
    app.sendTouch(TouchPhase::Ended, {250, 150 - 3 * DatePicker::wheelRowHeight});
    EXPECT_EQ(sent, (std::vector<std::string>{"2025-02-12 10:00", "2025-02-15 10:00"}));
    // The mouse wheel's finger ends cancelled: the turn stays.
    app.sendTouch(TouchPhase::Began, {50, 100});
    // Dragging down by one row turns the wheel back, here from 2025 to 2024.
    app.sendTouch(TouchPhase::Moved, {50, 100 + DatePicker::wheelRowHeight});
    app.sendTouch(TouchPhase::Cancelled, {50, 100 + DatePicker::wheelRowHeight});
    EXPECT_EQ(sent.back(), "2024-02-15 10:00");
    // A tap on the middle row changes nothing.
    tapAt({50, 108});
    EXPECT_EQ(sent.size(), 3u);
}

} // namespace
