/*
 * Works out the calendar of a term's teaching weeks and reads week labels back into numbers.
 * timeArray finds the Monday of week 1, steps forward from it a week at a time and marks the week
 * that contains today. The helpers in the unnamed namespace give it a calendar and a date parser
 * in the app's zone, so day boundaries do not follow the device's own zone. Nothing is kept
 * between calls.
 */
#include "timetable/TeachingWeeks.h"

#include "kit/foundation/Calendar.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Format.h"
#include "util/PellakUitlCommon.h"

#include <cmath>

namespace pellak {

namespace {

kit::Calendar teachingCalendar() {
    kit::Calendar calendar = kit::Calendar::current();
    calendar.setTimeZone(PellakUitlCommon::appTimeZone());
    calendar.setFirstWeekday(2);
    return calendar;
}

// 1 Monday to 7 Sunday.
int teachingWeekday(const kit::Calendar& calendar, kit::Date date) {
    const auto weekday = calendar.component(kit::CalendarUnit::Weekday, date); // 1 Sunday
    // Sunday, 1 in the calendar's numbering, moves to the end as 7; the others shift down by one,
    // so Monday 2 becomes 1.
    return weekday == 1 ? 7 : static_cast<int>(weekday) - 1;
}

std::optional<kit::Date> teachingTermStartDay(const std::string& text) {
    if (text.size() < 10) {
        return std::nullopt;
    }
    kit::DateFormatter formatter("yyyy-MM-dd");
    // A fixed locale keeps the device's regional settings from changing how the digits are read.
    formatter.setLocale("en_US_POSIX");
    formatter.setTimeZone(PellakUitlCommon::appTimeZone());
    return formatter.dateFromString(text.substr(0, 10));
}

} // namespace

TeachingWeeks TeachingWeeks::timeArray(const std::string& termStart, kit::Date now) {
    TeachingWeeks weeks;
    const auto calendar = teachingCalendar();
    const double today = std::trunc(calendar.startOfDay(now).timeIntervalSince1970());
    double monday = 0;
    if (auto start = teachingTermStartDay(termStart)) {
        weeks.hasTermStart = true;
        // A term starting on a Wednesday (3) goes back two days to its Monday.
        monday = start->timeIntervalSince1970() - (teachingWeekday(calendar, *start) - 1) * kDay;
    } else {
        monday = today - (teachingWeekday(calendar, now) - 1) * kDay;
    }
    for (int i = 1; i <= kWeeks; ++i) {
        const double begin = std::trunc(monday + (i - 1) * kWeek);
        weeks.arrayTime.push_back(kit::Date(begin));
        // The range is half open, so a Monday belongs to the week it opens and at most one week is
        // current.
        const bool current = weeks.hasTermStart && begin <= today && today < begin + kWeek;
        if (current) {
            weeks.currentweek = i;
        }
        weeks.weekArry.push_back(current ? kit::format("第%d周(本周)", i) : kit::format("第%d周", i));
    }
    weeks.selectZoushuWeek = weeks.currentweek > 0 ? std::to_string(weeks.currentweek) : "1";
    return weeks;
}

std::optional<int> TeachingWeeks::weekOfLabel(const std::string& label) {
    // "第" is one character of three bytes; the number follows it.
    static const std::string kPrefix = "第";
    if (label.compare(0, kPrefix.size(), kPrefix) != 0) {
        return std::nullopt;
    }
    int week = 0;
    std::size_t i = kPrefix.size();
    // Three digits are enough to turn down 100 instead of taking it for 10, and the limit keeps
    // week from overflowing.
    for (; i < label.size() && i < kPrefix.size() + 3 && label[i] >= '0' && label[i] <= '9'; ++i) {
        week = week * 10 + (label[i] - '0');
    }
    if (i == kPrefix.size() || week < 1 || week > kWeeks) {
        return std::nullopt;
    }
    return week;
}

std::string TeachingWeeks::getWeekStr(int day) {
    static const char* const kNames[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    return kNames[(day >= 1 && day <= 7) ? day - 1 : 0];
}

int TeachingWeeks::monthOf(kit::Date date) {
    return static_cast<int>(teachingCalendar().component(kit::CalendarUnit::Month, date));
}

int TeachingWeeks::dayOf(kit::Date date) {
    return static_cast<int>(teachingCalendar().component(kit::CalendarUnit::Day, date));
}

} // namespace pellak
