#include "kit/ui/DatePicker.h"

#include "kit/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace kit {

DatePicker::DatePicker() : DatePicker(Rect(0, 0, Screen::main().size().width, defaultHeight)) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(Date::now()) {
    opaque = false;
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    setNeedsDisplay();
}

Date DatePicker::clamped(Date date) const {
    if (minimumDate_ && date < *minimumDate_) {
        date = *minimumDate_;
    }
    if (maximumDate_ && date > *maximumDate_) {
        date = *maximumDate_;
    }
    return date;
}

void DatePicker::setDate(Date date, bool) {
    if (!std::isfinite(date.timeIntervalSince1970())) {
        return;
    }
    date_ = clamped(date);
    setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<Date> date) {
    minimumDate_ = date;
    if (minimumDate_ && maximumDate_ && *maximumDate_ < *minimumDate_) {
        maximumDate_ = minimumDate_;
    }
    date_ = clamped(date_);
    setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<Date> date) {
    maximumDate_ = date;
    if (minimumDate_ && maximumDate_ && *minimumDate_ > *maximumDate_) {
        minimumDate_ = maximumDate_;
    }
    date_ = clamped(date_);
    setNeedsDisplay();
}

void DatePicker::setTimeZone(std::optional<TimeZone> zone) {
    timeZone_ = std::move(zone);
    setNeedsDisplay();
}

void DatePicker::setCountDownDuration(double seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    countDown_ = std::clamp(std::floor(seconds / 60) * 60, 0.0, 23 * 3600.0 + 59 * 60);
    setNeedsDisplay();
}

Calendar DatePicker::calendar() const {
    Calendar c;
    if (timeZone_) {
        c.setTimeZone(*timeZone_);
    }
    return c;
}

DateComponents DatePicker::displayedComponents() const {
    return calendar().components(date_);
}

void DatePicker::pickDate(Date date) {
    if (!std::isfinite(date.timeIntervalSince1970())) {
        return;
    }
    const int interval =
        (minuteInterval >= 1 && minuteInterval <= 30 && 60 % minuteInterval == 0) ? minuteInterval : 1;
    // Wheels show whole minutes on the interval's steps.
    const Calendar cal = calendar();
    DateComponents c = cal.components(date);
    if (c.minute) {
        c.minute = *c.minute - *c.minute % interval;
    }
    c.second = 0;
    DateComponents wanted;
    wanted.year = c.year;
    wanted.month = c.month;
    wanted.day = c.day;
    wanted.hour = c.hour;
    wanted.minute = c.minute;
    wanted.second = 0;
    Date snapped = cal.dateFromComponents(wanted).value_or(date);
    const Date before = date_;
    date_ = clamped(snapped);
    setNeedsDisplay();
    if (date_ != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

Size DatePicker::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

} // namespace kit
