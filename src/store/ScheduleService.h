#pragma once
// The older store of lessons by dated teaching week ("ScheduleEntity"): one row per lesson of the
// academic system's weekly schedule, filed under the signed-in user. Main thread only; values are
// bound, never written into the statement.

#include <string>

namespace kit::sql {
class Database;
}

namespace pellak {

struct ScheduleObject {
    std::string userId;
    std::string weekNum;
    std::string startDate;
    std::string endDate;
    std::string dayOfWeek;
    std::string start;
    std::string end;
    std::string courseId;
    std::string courseName;
};

class ScheduleService {
public:
    ScheduleService() = delete;

    // Always adds a row (the same lesson twice gives two rows).
    static void createOrUpdateSchedule(const ScheduleObject& lesson, kit::sql::Database& context);
    // Whether the user has a lesson on that weekday of that week.
    static bool getScheduleByTime(const std::string& weekNum, const std::string& userId,
                                  const std::string& dayOfWeek, kit::sql::Database& context);
};

} // namespace pellak
