#pragma once
// kit::DatePicker: wheels for a date, a time, both, or a count-down duration.
//
// The date is kept between minimumDate and maximumDate (when set): setting a date outside, or
// moving a limit past the date, pulls the date to the limit. Setting it in code sends nothing; a
// user's spin (pickDate, as the host or a test drives it) snaps the minutes down to
// minuteInterval, keeps the limits and sends ValueChanged when the date changed. The wheels show
// the date in the picker's time zone (the default zone unless set) and locale.

#include "kit/foundation/Calendar.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/TimeZone.h"
#include "kit/ui/Control.h"

#include <optional>
#include <string>

namespace kit {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
public:
    static constexpr double defaultHeight = 216;

    DatePicker();
    explicit DatePicker(const Rect& frame);

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    Date date() const { return date_; }
    void setDate(Date date, bool animated = false);
    const std::optional<Date>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<Date> date);
    const std::optional<Date>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<Date> date);
    // A locale identifier ("zh_CN"); empty: the device's.
    std::string locale;
    const std::optional<TimeZone>& timeZone() const { return timeZone_; }
    void setTimeZone(std::optional<TimeZone> zone);
    // Minutes between wheel entries (1 to 30, dividing 60; other values count as 1).
    int minuteInterval = 1;
    // Seconds, for the count-down mode (kept between 0 and 23:59, in whole minutes).
    double countDownDuration() const { return countDown_; }
    void setCountDownDuration(double seconds);

    // The user's spin to a date.
    void pickDate(Date date);

    // The calendar the wheels use (Gregorian in the picker's time zone) and what they show.
    Calendar calendar() const;
    DateComponents displayedComponents() const;

    Size sizeThatFits(Size size) const override;

private:
    Date clamped(Date date) const;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    Date date_;
    std::optional<Date> minimumDate_;
    std::optional<Date> maximumDate_;
    std::optional<TimeZone> timeZone_;
    double countDown_ = 0;
};

} // namespace kit
