#include "kit/foundation/Calendar.h"

#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace kit {

namespace {

struct UnitField {
    CalendarUnit unit;
    UCalendarDateFields field;
};

// Every unit with the ICU field that reads it.
constexpr UnitField kFields[] = {
    {CalendarUnit::Year, UCAL_YEAR},
    {CalendarUnit::Month, UCAL_MONTH},
    {CalendarUnit::Day, UCAL_DATE},
    {CalendarUnit::Hour, UCAL_HOUR_OF_DAY},
    {CalendarUnit::Minute, UCAL_MINUTE},
    {CalendarUnit::Second, UCAL_SECOND},
    {CalendarUnit::Weekday, UCAL_DAY_OF_WEEK},
    {CalendarUnit::WeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH},
    {CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_MONTH},
    {CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::YearForWeekOfYear, UCAL_YEAR_WOY},
};

// The order components are set in when building a date: ICU resolves a date from the most
// recently set group of fields, so the day of the month, when given, wins over week-based fields.
constexpr UnitField kBuildOrder[] = {
    {CalendarUnit::Year, UCAL_YEAR},
    {CalendarUnit::YearForWeekOfYear, UCAL_YEAR_WOY},
    {CalendarUnit::Month, UCAL_MONTH},
    {CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_MONTH},
    {CalendarUnit::WeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH},
    {CalendarUnit::Weekday, UCAL_DAY_OF_WEEK},
    {CalendarUnit::Day, UCAL_DATE},
    {CalendarUnit::Hour, UCAL_HOUR_OF_DAY},
    {CalendarUnit::Minute, UCAL_MINUTE},
    {CalendarUnit::Second, UCAL_SECOND},
};

// The order and ICU field used when adding components.
constexpr UnitField kAddOrder[] = {
    {CalendarUnit::Year, UCAL_YEAR},
    {CalendarUnit::YearForWeekOfYear, UCAL_YEAR},
    {CalendarUnit::Month, UCAL_MONTH},
    {CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::WeekdayOrdinal, UCAL_WEEK_OF_YEAR},
    {CalendarUnit::Day, UCAL_DATE},
    {CalendarUnit::Weekday, UCAL_DATE},
    {CalendarUnit::Hour, UCAL_HOUR_OF_DAY},
    {CalendarUnit::Minute, UCAL_MINUTE},
    {CalendarUnit::Second, UCAL_SECOND},
};

std::optional<int32_t> narrow(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<double> millis(Date date) {
    double ms = date.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(ms)) {
        return std::nullopt;
    }
    return ms;
}

} // namespace

std::optional<int64_t> DateComponents::value(CalendarUnit unit) const {
    switch (unit) {
    case CalendarUnit::Year:
        return year;
    case CalendarUnit::Month:
        return month;
    case CalendarUnit::Day:
        return day;
    case CalendarUnit::Hour:
        return hour;
    case CalendarUnit::Minute:
        return minute;
    case CalendarUnit::Second:
        return second;
    case CalendarUnit::Weekday:
        return weekday;
    case CalendarUnit::WeekdayOrdinal:
        return weekdayOrdinal;
    case CalendarUnit::WeekOfMonth:
        return weekOfMonth;
    case CalendarUnit::WeekOfYear:
        return weekOfYear;
    case CalendarUnit::YearForWeekOfYear:
        return yearForWeekOfYear;
    }
    return std::nullopt;
}

void DateComponents::setValue(CalendarUnit unit, std::optional<int64_t> value) {
    switch (unit) {
    case CalendarUnit::Year:
        year = value;
        break;
    case CalendarUnit::Month:
        month = value;
        break;
    case CalendarUnit::Day:
        day = value;
        break;
    case CalendarUnit::Hour:
        hour = value;
        break;
    case CalendarUnit::Minute:
        minute = value;
        break;
    case CalendarUnit::Second:
        second = value;
        break;
    case CalendarUnit::Weekday:
        weekday = value;
        break;
    case CalendarUnit::WeekdayOrdinal:
        weekdayOrdinal = value;
        break;
    case CalendarUnit::WeekOfMonth:
        weekOfMonth = value;
        break;
    case CalendarUnit::WeekOfYear:
        weekOfYear = value;
        break;
    case CalendarUnit::YearForWeekOfYear:
        yearForWeekOfYear = value;
        break;
    }
}

struct Calendar::Impl {
    mutable std::mutex mutex;
    std::unique_ptr<icu::Calendar> calendar; // null only if ICU could not make one
    std::optional<TimeZone> zone;            // set explicitly; otherwise the default is followed
    mutable unsigned long appliedDefault = 0;
    int firstWeekday = 1;
    int minimumDays = 1;

    Impl() {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::GregorianCalendar>(icu::Locale("en_US_POSIX"), status);
        if (U_SUCCESS(status)) {
            made->setFirstDayOfWeek(UCAL_SUNDAY);
            made->setMinimalDaysInFirstWeek(1);
            made->setLenient(true);
            calendar = std::move(made);
        }
    }

    // The ICU calendar with the zone to use applied; call with the mutex held.
    icu::Calendar* prepared() const {
        if (!calendar) {
            return nullptr;
        }
        if (!zone) {
            unsigned long generation = TimeZone::defaultGeneration();
            if (generation != appliedDefault) {
                calendar->setTimeZone(*TimeZone::defaultZone().impl().zone);
                appliedDefault = generation;
            }
        }
        return calendar.get();
    }

    void copyFrom(const Impl& other) {
        std::scoped_lock lock(mutex, other.mutex);
        calendar.reset(other.calendar ? other.calendar->clone() : nullptr);
        zone = other.zone;
        appliedDefault = other.appliedDefault;
        firstWeekday = other.firstWeekday;
        minimumDays = other.minimumDays;
    }
};

Calendar::Calendar() : impl_(std::make_unique<Impl>()) {}

Calendar::Calendar(const Calendar& other) : impl_(std::make_unique<Impl>()) {
    impl_->copyFrom(*other.impl_);
}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        if (!impl_) {
            impl_ = std::make_unique<Impl>();
        }
        impl_->copyFrom(*other.impl_);
    }
    return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Calendar Calendar::current() {
    return Calendar();
}

TimeZone Calendar::timeZone() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->zone ? *impl_->zone : TimeZone::defaultZone();
}

void Calendar::setTimeZone(const TimeZone& zone) {
    std::lock_guard lock(impl_->mutex);
    impl_->zone = zone;
    if (impl_->calendar) {
        impl_->calendar->setTimeZone(*zone.impl().zone);
    }
}

int Calendar::firstWeekday() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->firstWeekday;
}

void Calendar::setFirstWeekday(int weekday) {
    if (weekday < 1 || weekday > 7) {
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->firstWeekday = weekday;
    if (impl_->calendar) {
        impl_->calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
    }
}

int Calendar::minimumDaysInFirstWeek() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->minimumDays;
}

void Calendar::setMinimumDaysInFirstWeek(int days) {
    if (days < 1 || days > 7) {
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->minimumDays = days;
    if (impl_->calendar) {
        impl_->calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(days));
    }
}

DateComponents Calendar::components(Date date) const {
    DateComponents out;
    auto ms = millis(date);
    std::lock_guard lock(impl_->mutex);
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*ms, status);
    if (U_FAILURE(status)) {
        return out;
    }
    for (const auto& [unit, field] : kFields) {
        int32_t value = calendar->get(field, status);
        if (U_FAILURE(status)) {
            return DateComponents{};
        }
        out.setValue(unit, unit == CalendarUnit::Month ? value + 1 : value);
    }
    return out;
}

int64_t Calendar::component(CalendarUnit unit, Date date) const {
    return components(date).value(unit).value_or(0);
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& components) const {
    std::lock_guard lock(impl_->mutex);
    auto* calendar = impl_->prepared();
    if (!calendar) {
        return std::nullopt;
    }
    calendar->clear();
    if (!components.year && !components.yearForWeekOfYear) {
        calendar->set(UCAL_YEAR, 1);
    }
    for (const auto& [unit, field] : kBuildOrder) {
        auto value = components.value(unit);
        if (!value) {
            continue;
        }
        auto narrowed = narrow(unit == CalendarUnit::Month ? *value - 1 : *value);
        if (!narrowed) {
            return std::nullopt;
        }
        calendar->set(field, *narrowed);
    }
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return Date(ms / 1000.0);
}

std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& components, Date date) const {
    auto ms = millis(date);
    std::lock_guard lock(impl_->mutex);
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*ms, status);
    for (const auto& [unit, field] : kAddOrder) {
        auto value = components.value(unit);
        if (!value || *value == 0) {
            continue;
        }
        auto narrowed = narrow(*value);
        if (!narrowed) {
            return std::nullopt;
        }
        calendar->add(field, *narrowed, status);
    }
    UDate result = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Keep the fraction of a millisecond that ICU's fields drop (when it did not keep it itself).
    double fraction = *ms - std::floor(*ms);
    return Date((std::floor(result) + fraction) / 1000.0);
}

std::optional<Date> Calendar::dateByAdding(CalendarUnit unit, int64_t value, Date date) const {
    DateComponents components;
    components.setValue(unit, value);
    return dateByAddingComponents(components, date);
}

Date Calendar::startOfDay(Date date) const {
    auto ms = millis(date);
    std::lock_guard lock(impl_->mutex);
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return date;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*ms, status);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UDate result = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return date;
    }
    return Date(result / 1000.0);
}

Calendar::DayRange Calendar::rangeOfDaysInMonth(Date date) const {
    auto ms = millis(date);
    std::lock_guard lock(impl_->mutex);
    auto* calendar = impl_->prepared();
    if (!calendar || !ms) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*ms, status);
    int32_t last = calendar->getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status)) {
        return {};
    }
    return {1, last};
}

} // namespace kit
