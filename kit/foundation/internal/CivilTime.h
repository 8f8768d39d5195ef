#pragma once
// Days and wall times of the proleptic Gregorian calendar counted from 1970-01-01, for the kit's
// date classes. Not for use outside them.

#include <array>
#include <cstdint>

namespace kit::detail {

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

inline bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a day (month 1..12, day 1..31).
inline std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct WallTime {
    std::int64_t year = 1970;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
    unsigned weekday = 5;   // 1 Sunday .. 7 Saturday (1970-01-01 was a Thursday)
    unsigned dayOfYear = 1; // 1..366
};

// The wall time of a count of seconds since 1970 read as if at GMT.
inline WallTime civilFromSeconds(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t inDay = seconds - days * 86400;
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = floorDiv(shifted, 146097);
    const auto dayOfEra = static_cast<unsigned>(shifted - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned marchDay = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * marchDay + 2) / 153;
    WallTime wall;
    wall.day = marchDay - (153 * monthIndex + 2) / 5 + 1;
    wall.month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    wall.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (wall.month <= 2);
    wall.hour = static_cast<unsigned>(inDay / 3600);
    wall.minute = static_cast<unsigned>(inDay / 60 % 60);
    wall.second = static_cast<unsigned>(inDay % 60);
    wall.weekday = static_cast<unsigned>(((days + 4) % 7 + 7) % 7) + 1;
    wall.dayOfYear = static_cast<unsigned>(days - daysFromCivil(wall.year, 1, 1)) + 1;
    return wall;
}

} // namespace kit::detail
