/*
 * A control whose wheels change either a date or a countdown duration, depending on the mode. A
 * touch records the wheel and the starting values, moves preview a new value computed from that
 * start, and finishSpin commits the result. User choices end in pickDate or the countdown
 * branches, which send ValueChanged only when the value differs, while the plain setters send
 * nothing. Dates assigned after construction go through clamped, so they respect the limits in
 * force.
 */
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

// Either limit may be absent. The two limit setters keep the minimum at or below the maximum, so
// the order of the checks doesn't matter.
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
    // A NaN would pass both comparisons in clamped, so values that aren't finite are refused
    // before they reach date_.
    if (!std::isfinite(date.timeIntervalSince1970())) {
        return;
    }
    date_ = clamped(date);
    setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<Date> date) {
    minimumDate_ = date;
    // The limit set last wins: a minimum later than the maximum pulls the maximum up to it.
    // setMaximumDate does the reverse.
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
    // Rounds down to whole minutes and stops at 23:59, so 125 seconds becomes 120 and 90000
    // becomes 86340.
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

// Only steps from 1 to 30 that divide an hour evenly are used, so the minute wheel wraps cleanly:
// 15 is kept, 7 falls back to 1.
int DatePicker::interval() const {
    return (minuteInterval >= 1 && minuteInterval <= 30 && 60 % minuteInterval == 0) ? minuteInterval : 1;
}

// Commits a user's choice. With an interval of 15, 10:37:20 snaps to 10:30:00. Clamping comes
// after snapping, so a minimum of 10:35 gives 10:35, off the step.
void DatePicker::pickDate(Date date) {
    if (!std::isfinite(date.timeIntervalSince1970())) {
        return;
    }
    const int interval = this->interval();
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

namespace {

// Wraps value into lo..hi, both included. The second remainder is needed because % keeps the sign
// in C++: -1 in 0..23 gives (-1 + 24) % 24 = 23, and 13 in 1..12 gives 1.
std::int64_t wrapped(std::int64_t value, std::int64_t lo, std::int64_t hi) {
    const std::int64_t span = hi - lo + 1;
    return lo + ((value - lo) % span + span) % span;
}

} // namespace

int DatePicker::numberOfWheels() const {
    switch (mode_) {
    case DatePickerMode::Date:
    case DatePickerMode::DateAndTime:
        return 3;
    case DatePickerMode::Time:
    case DatePickerMode::CountDownTimer:
        return 2;
    }
    return 0;
}

// Returns -1 outside the bounds or without a width. With 3 wheels across 300 points, x = 250 falls
// on wheel 2; the clamp covers rounding at the right edge.
int DatePicker::wheelAtX(double x) const {
    const int wheels = numberOfWheels();
    const double width = bounds().width();
    if (wheels <= 0 || !(width > 0) || x < bounds().minX() || x >= bounds().maxX()) {
        return -1;
    }
    return std::clamp(static_cast<int>((x - bounds().minX()) / (width / wheels)), 0, wheels - 1);
}

// Returns the date with one wheel turned by a number of rows, or the date unchanged when the
// calendar can't build the result. Limits are left to the callers.
Date DatePicker::spun(Date from, int wheel, int rows) const {
    const Calendar cal = calendar();
    const DateComponents all = cal.components(from);
    if (!all.year || !all.month || !all.day || !all.hour || !all.minute) {
        return from;
    }
    // Only the fields the wheels show (a weekday left in would pull the date elsewhere).
    DateComponents c;
    c.year = all.year;
    c.month = all.month;
    c.day = all.day;
    c.hour = all.hour;
    c.minute = all.minute;
    c.second = all.second;
    auto withDayKept = [&](DateComponents wanted) {
        // A day past the end of the new month becomes its last day.
        wanted.day = 1;
        // The first exists in every month, so it is a safe date for asking the month's length.
        // January 31 turned on one month gives min(31, 28) = 28 in a common year.
        auto first = cal.dateFromComponents(wanted);
        if (!first) {
            return from;
        }
        wanted.day = std::min<std::int64_t>(*c.day, cal.rangeOfDaysInMonth(*first).count);
        return cal.dateFromComponents(wanted).value_or(from);
    };
    const bool dated = mode_ == DatePickerMode::Date;
    const bool timed = mode_ == DatePickerMode::Time;
    if (dated && wheel == 0) {
        // Years stop at the ends, while months and days wrap without carrying: December plus one
        // row is January of the same year.
        c.year = std::clamp<std::int64_t>(*c.year + rows, 1, 9999);
        return withDayKept(c);
    }
    if (dated && wheel == 1) {
        c.month = wrapped(*c.month + rows, 1, 12);
        return withDayKept(c);
    }
    if (dated && wheel == 2) {
        const int days = cal.rangeOfDaysInMonth(from).count;
        c.day = wrapped(*c.day + rows, 1, std::max(1, days));
        return cal.dateFromComponents(c).value_or(from);
    }
    if (mode_ == DatePickerMode::DateAndTime && wheel == 0) {
        // Unlike the day wheel of the Date mode, this one carries into the next month and year.
        return cal.dateByAdding(CalendarUnit::Day, rows, from).value_or(from);
    }
    // Time mode has no day wheel in front, so its hours are wheel 0 instead of 1.
    const int hourWheel = timed ? 0 : 1;
    if (wheel == hourWheel) {
        c.hour = wrapped(*c.hour + rows, 0, 23);
    } else if (wheel == hourWheel + 1) {
        const int step = interval();
        // Drops to the step before turning. With a step of 15, 50 plus one row is 45 + 15 = 60,
        // which wraps to 0 and leaves the hour alone.
        c.minute = wrapped(*c.minute - *c.minute % step + static_cast<std::int64_t>(rows) * step, 0, 59);
    } else {
        return from;
    }
    return cal.dateFromComponents(c).value_or(from);
}

// Works in whole minutes. 3900 seconds is 1:05; the hour wheel turned by -2 wraps to 23:05, or
// 83100 seconds.
double DatePicker::spunCountDown(double from, int wheel, int rows) const {
    auto total = static_cast<std::int64_t>(from / 60);
    std::int64_t hours = total / 60, minutes = total % 60;
    if (wheel == 0) {
        hours = wrapped(hours + rows, 0, 23);
    } else {
        minutes =
            wrapped(minutes - minutes % interval() + static_cast<std::int64_t>(rows) * interval(), 0, 59);
    }
    return static_cast<double>((hours * 60 + minutes) * 60);
}

// Previews a turn without sending an event. Rows count from the starting value, so moves don't add
// up, and a day cut short by a brief month returns when the wheel is turned back.
void DatePicker::showTurn(int wheel, int rows) {
    if (mode_ == DatePickerMode::CountDownTimer) {
        countDown_ = spunCountDown(spinStartCountDown_, wheel, rows);
    } else {
        date_ = clamped(spun(spinStartDate_, wheel, rows));
    }
    setNeedsDisplay();
}

void DatePicker::spinWheel(int wheel, int rows) {
    if (wheel < 0 || wheel >= numberOfWheels()) {
        return;
    }
    if (mode_ == DatePickerMode::CountDownTimer) {
        const double before = countDown_;
        setCountDownDuration(spunCountDown(countDown_, wheel, rows));
        if (countDown_ != before) {
            sendActionsForControlEvents(ControlEventValueChanged);
        }
        return;
    }
    pickDate(spun(date_, wheel, rows));
}

void DatePicker::touchesBegan(const std::vector<Touch>& touches) {
    Control::touchesBegan(touches);
    // Checked again because a touch-down action sent by the base call may have disabled the
    // picker.
    if (!isEnabled() || touches.empty()) {
        return;
    }
    const Point at = touches.front().locationIn(sharedAs<View>());
    spin_.begin(wheelAtX(at.x), at);
    spinStartDate_ = date_;
    spinStartCountDown_ = countDown_;
}

void DatePicker::touchesMoved(const std::vector<Touch>& touches) {
    Control::touchesMoved(touches);
    if (!spin_.active || touches.empty()) {
        return;
    }
    const int turned = spin_.rowsTurned(touches.front().locationIn(sharedAs<View>()), wheelRowHeight);
    if (spin_.moved) {
        showTurn(spin_.wheel, turned);
    }
}

void DatePicker::touchesEnded(const std::vector<Touch>& touches) {
    Control::touchesEnded(touches);
    finishSpin(touches);
}

void DatePicker::touchesCancelled(const std::vector<Touch>& touches) {
    Control::touchesCancelled(touches);
    // A cancelled touch that never moved must not count as a tap, so it only ends the spin.
    if (spin_.active && spin_.moved) {
        // A turn of the mouse wheel ends this way: the wheel stays where it was turned to.
        finishSpin(touches);
        return;
    }
    spin_.active = false;
}

void DatePicker::finishSpin(const std::vector<Touch>& touches) {
    if (!spin_.active) {
        return;
    }
    spin_.active = false;
    // The shown value is saved before the reset. pickDate compares with date_, so without going
    // back to the start it would find no difference and send no ValueChanged.
    const Date shown = date_;
    const double shownCountDown = countDown_;
    // Back to where the turn began, then picked as the user's choice.
    date_ = spinStartDate_;
    countDown_ = spinStartCountDown_;
    setNeedsDisplay();
    // A touch that didn't move is a tap: the wheel turns by the tapped row's distance from the
    // middle.
    if (!spin_.moved) {
        if (!touches.empty()) {
            const Point at = touches.front().locationIn(sharedAs<View>());
            spinWheel(spin_.wheel, detail::WheelSpin::rowsFromMiddle(at, bounds().midY(), wheelRowHeight));
        }
        return;
    }
    if (mode_ == DatePickerMode::CountDownTimer) {
        if (shownCountDown != countDown_) {
            countDown_ = shownCountDown;
            sendActionsForControlEvents(ControlEventValueChanged);
        }
        return;
    }
    pickDate(shown);
}

Size DatePicker::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

} // namespace kit
