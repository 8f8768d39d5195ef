#pragma once
// The 25 teaching weeks of a term, counted in the app's zone (Asia/Shanghai): week 1 starts at
// 00:00 on the Monday of the week that holds the term start ("yyyy-MM-dd", its first ten
// characters), and "today" is the school's calendar date, so the week and the weekday always
// agree (07:00 on a Monday is already the new week).

#include "kit/foundation/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct TeachingWeeks {
    static constexpr int kWeeks = 25;
    static constexpr double kWeek = 604800;
    static constexpr double kDay = 86400;

    // The start of each week (index = week − 1) and its label, "第%d周(本周)" for the current one.
    std::vector<kit::Date> arrayTime;
    std::vector<std::string> weekArry;
    // The week that holds today, 0 when none does.
    int currentweek = 0;
    // The week to show first: the current one, else "1".
    std::string selectZoushuWeek = "1";
    // False when the term start could not be read: the weeks then count from this week's Monday
    // and none is marked current.
    bool hasTermStart = false;

    static TeachingWeeks timeArray(const std::string& termStart, kit::Date now);

    // The week a label names, read from its second character ("第12周(本周)" gives 12); nothing
    // for a label without a week number in 1 to 25.
    static std::optional<int> weekOfLabel(const std::string& label);
    // "周一" ... "周日" for 1 to 7; "周一" for anything else.
    static std::string getWeekStr(int day);
    // Month (1-12) and day of the month of an instant, in the school's zone.
    static int monthOf(kit::Date date);
    static int dayOf(kit::Date date);
};

} // namespace pellak
