#pragma once
// SingleRemindVO: one countdown of the signed-in user (an exam, a deadline): its text, date
// ("yyyy-MM-dd"), place and label, and how many whole days are left until it ("0" today).

#include "Entity/ModelBase.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct SingleRemindVO : Record<SingleRemindVO> {
    std::optional<std::string> rid;
    std::optional<std::string> content;
    std::optional<std::string> time; // "yyyy-MM-dd"
    std::optional<std::string> place;
    std::optional<std::string> userId;
    std::optional<std::string> schoolId;
    std::optional<std::string> day; // whole days from today to time
    std::optional<std::string> lable;

    static const model::Schema& fields();

    // From one reply object ("id", "content", "time" cut to its date, "place", "userId",
    // "schoolId", "label"), with day worked out from time; an empty record for anything else.
    static std::shared_ptr<SingleRemindVO> createCourseRemindVOByDic(const kit::Value& dictionary);
    // Whole days from today to a "yyyy-MM-dd" date, both in the default zone (the app's, which it
    // sets at start); nothing when the text is not such a date.
    static std::optional<long> daysFromToday(const std::string& date);
};

} // namespace pellak
