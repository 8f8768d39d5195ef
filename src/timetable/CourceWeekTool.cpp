/*
 * Cuts a stored week list into elements and turns such elements into display text, keeping no
 * state between calls.
 */
#include "timetable/CourceWeekTool.h"

#include "timetable/CourseRecords.h"

#include <algorithm>
#include <sstream>

namespace pellak {

std::string CourceWeekTool::getWeekStr(const std::vector<std::string>& weeks) {
    std::vector<int> numbers;
    for (const auto& week : weeks) {
        if (auto number = timetableNumber(week); number && *number > 0) {
            numbers.push_back(*number);
        }
    }
    if (numbers.empty()) {
        return {};
    }
    std::sort(numbers.begin(), numbers.end());
    // Duplicates must go before the scan, or 2,2,3 would print as 2,2-3 instead of 2-3.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string text = std::to_string(numbers.front());
    bool run = false;
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] == numbers[i - 1] + 1) {
            run = true;
            continue;
        }
        // A gap closes the open run with its last week: for 1,2,3,5 the 5 adds "-3" and then ",5".
        if (run) {
            text += "-" + std::to_string(numbers[i - 1]);
        }
        text += "," + std::to_string(numbers[i]);
        run = false;
    }
    // A run that reaches the last week has no gap after it, so it is closed here.
    if (run) {
        text += "-" + std::to_string(numbers.back());
    }
    return "第" + text + "周";
}

int CourceWeekTool::get(const std::vector<std::string>& weeks, std::size_t index) {
    return index < weeks.size() ? timetableNumber(weeks[index]).value_or(0) : 0;
}

std::vector<std::string> CourceWeekTool::split(const std::string& weeks) {
    std::vector<std::string> parts;
    std::istringstream in(weeks);
    std::string part;
    while (std::getline(in, part, ',')) {
        // Empty pieces are dropped: "1,,2" gives two elements.
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

} // namespace pellak
