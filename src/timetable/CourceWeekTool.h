#pragma once
// The teaching weeks of a slot as people read them: 第1-3,5,9-10周.

#include <string>
#include <vector>

namespace pellak {

class CourceWeekTool {
public:
    CourceWeekTool() = delete;

    // Ascending by value, runs of consecutive weeks joined by "-", the rest by ","; "" for no weeks.
    // Elements that are not week numbers are left out.
    static std::string getWeekStr(const std::vector<std::string>& weeks);
    // The integer value of the element at index (0 when it is none).
    static int get(const std::vector<std::string>& weeks, std::size_t index);
    // A stored week list "1,2,3" as its elements.
    static std::vector<std::string> split(const std::string& weeks);
};

} // namespace pellak
