#pragma once
// kit::DatePicker: wheels for a date, a time, both, or a count-down duration.
//
// The date is kept between minimumDate and maximumDate (when set): setting a date outside, or
// moving a limit past the date, pulls the date to the limit. Setting it in code sends nothing; a
// user's spin (pickDate, as the host or a test drives it) snaps the minutes down to
// minuteInterval, keeps the limits and sends ValueChanged when the date changed. The wheels show
// the date in the picker's time zone (the default zone unless set) and locale.
//
// The wheels, left to right, equally wide: year, month, day (Date); day, hour, minute
// (DateAndTime); hour, minute (Time); hours, minutes (CountDownTimer). Touches spin them
// (kit/ui/WheelSpin.h): a drag turns the wheel under the finger, a tap on a row above or
// below the middle turns it to that row. Months, days of the month, hours and minutes go round;
// years and the days of DateAndTime go on. What a spin ends on is picked as pickDate does (a
// count-down duration alike), with ValueChanged when it changed.

#include "kit/foundation/Calendar.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/TimeZone.h"
#include "kit/ui/Control.h"
#include "kit/ui/WheelSpin.h"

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

    static constexpr double wheelRowHeight = 32;
    int numberOfWheels() const;
    // The user's turn of a wheel by some rows (positive: later).
    void spinWheel(int wheel, int rows);

    Size sizeThatFits(Size size) const override;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

private:
    Date clamped(Date date) const;
    // The date a wheel turned by some rows shows, from a date.
    Date spun(Date from, int wheel, int rows) const;
    double spunCountDown(double from, int wheel, int rows) const;
    int interval() const;
    int wheelAtX(double x) const;
    // Shows a turn in progress without telling anyone.
    void showTurn(int wheel, int rows);
    void finishSpin(const std::vector<Touch>& touches);

    detail::WheelSpin spin_;
    Date spinStartDate_;
    double spinStartCountDown_ = 0;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    Date date_;
    std::optional<Date> minimumDate_;
    std::optional<Date> maximumDate_;
    std::optional<TimeZone> timeZone_;
    double countDown_ = 0;
};

} // namespace kit
