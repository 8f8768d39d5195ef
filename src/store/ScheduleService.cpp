/*
 * Records lessons in the ScheduleEntity table and answers whether one exists for a given week,
 * user and weekday. Both calls ask for the table first, because the store may have been set aside
 * since the last call and a fresh one has no tables.
 */
#include "store/ScheduleService.h"

#include "CoreLib/DebugLog.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

namespace pellak {

namespace {

// The column end is quoted here and in the insert because END is an SQL keyword.
void ensureScheduleTable(kit::sql::Database& context) {
    ObjectStore::ensureTable(
        context, "ScheduleEntity",
        "userId TEXT, weekNum TEXT, startDate TEXT, endDate TEXT, dayOfWeek TEXT, start TEXT,"
        " \"end\" TEXT, courseId TEXT, courseName TEXT");
}

} // namespace

void ScheduleService::createOrUpdateSchedule(const ScheduleObject& lesson, kit::sql::Database& context) {
    ensureScheduleTable(context);
    const auto status = context.run(
        "INSERT INTO ScheduleEntity(userId, weekNum, startDate, endDate, dayOfWeek, start, \"end\", courseId,"
        " courseName) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {kit::Value(lesson.userId), kit::Value(lesson.weekNum), kit::Value(lesson.startDate),
         kit::Value(lesson.endDate), kit::Value(lesson.dayOfWeek), kit::Value(lesson.start),
         kit::Value(lesson.end), kit::Value(lesson.courseId), kit::Value(lesson.courseName)});
    if (!status) {
        XTLog::debugLog("Whoops, couldn't save: " + status.message);
    }
}

bool ScheduleService::getScheduleByTime(const std::string& weekNum, const std::string& userId,
                                        const std::string& dayOfWeek, kit::sql::Database& context) {
    ensureScheduleTable(context);
    auto query =
        context.prepare("SELECT 1 FROM ScheduleEntity WHERE weekNum = ? AND userId = ? AND dayOfWeek = ?"
                        " LIMIT 1");
    // One row is enough, since only existence counts. A statement that cannot be prepared, bound
    // or stepped also gives false, the same answer as no lesson.
    return query && query.bindAll({kit::Value(weekNum), kit::Value(userId), kit::Value(dayOfWeek)}) &&
           query.step() == kit::sql::Step::Row;
}

} // namespace pellak
