#include "ControlsFixture.h"
#include "kit/ui/DatePicker.h"

#include <gtest/gtest.h>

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
    picker->setMaximumDate(Date(kNow)); // below the minimum: the minimum follows
    EXPECT_EQ(picker->minimumDate(), std::optional<Date>(Date(kNow)));
    EXPECT_EQ(picker->date(), Date(kNow));
    picker->setMinimumDate(std::nullopt);
    picker->setMaximumDate(std::nullopt);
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
    picker->pickDate(Date(kNow + 44 * 60)); // the same wheel position
    EXPECT_EQ(sent, 1);
    picker->pickDate(Date(kNow + 3 * 86400));
    EXPECT_EQ(picker->date(), Date(kNow + 86400));
    EXPECT_EQ(sent, 2);

    DateComponents shown = picker->displayedComponents();
    EXPECT_EQ(shown.year, 2025);
    EXPECT_EQ(shown.month, 12);
    EXPECT_EQ(shown.day, 13);
    EXPECT_EQ(shown.hour, 10);
    picker->setTimeZone(TimeZone::utc());
    EXPECT_EQ(picker->displayedComponents().hour, 2);

    picker->setCountDownDuration(3725);
    EXPECT_EQ(picker->countDownDuration(), 3720);
    picker->setCountDownDuration(-5);
    EXPECT_EQ(picker->countDownDuration(), 0);
}

} // namespace
