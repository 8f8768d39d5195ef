#pragma once
// The timetable on the device: one "CourseTimeEntity" row per time slot and owner (the signed-in
// user, or a classmate whose timetable is being looked at), and the term start date the server
// sends at login, kept as the one row of "SchoolOpenEnity". Main thread only.
//
// Every value reaches SQLite as a bound parameter: owner ids and week numbers come from replies
// (a classmate's id), so none of them is ever written into the statement. A slot is keyed by its
// id and owner; a slot without an id (the server has not stored it yet) gets a local key of its
// own, so that two of them never overwrite each other ("", "-1" and "0" are no id). Failures read as empty: a
// failed read gives no rows, NO or "", a failed write leaves the store as it was. Nothing is reported.

#include <memory>
#include <string>
#include <vector>

namespace kit::sql {
class Database;
}

namespace pellak {

struct CourseTime;

class CourceDataService {
public:
    CourceDataService() = default;

    // The process-wide instance (nobody needs it: every operation is static or stateless).
    static std::shared_ptr<CourceDataService> sharedInstance();
    static void distroyInstance();

    // ---- Time slots, writing ---------------------------------------------------------------------

    // Upserts one slot under the owner; the course-level values are the course's, not the slot's.
    // The week list is stored wrapped in commas (",1,2,3,").
    static void createOrUpdateCourceTime(const CourseTime& slot, const std::string& courseName,
                                         const std::string& teacherName, const std::string& teacherid,
                                         const std::string& userid, const std::string& remarks,
                                         kit::sql::Database& context);
    // Replaces the owner's rows by a whole set of slots in one transaction; each slot is filed
    // under its own owner when it names one, else under the owner replaced. Nothing changes when
    // the write fails.
    struct SlotOfCourse {
        std::shared_ptr<CourseTime> slot;
        std::string courseName, teacherName, teacherid, remarks;
        std::string owner;
    };
    static bool replaceCourceTimes(const std::string& userid, const std::vector<SlotOfCourse>& slots,
                                   kit::sql::Database& context);
    static void deleteCourceTimeByUserId(const std::string& userid, kit::sql::Database& context);
    static void deleteCourceTimeByUserId(const std::string& userid, const std::string& courseId,
                                         kit::sql::Database& context);
    static void deleteAllCourceTime(kit::sql::Database& context);
    // Every row with that slot id, of any owner.
    static void deleteCourceTime(const std::string& ctid, kit::sql::Database& context);

    // ---- Time slots, reading ---------------------------------------------------------------------

    // The owner's slots of one teaching week (a week that is not a plain number finds nothing).
    static std::vector<std::shared_ptr<CourseTime>>
    selectCourceTimeByWeek(const std::string& week, const std::string& userid, kit::sql::Database& context);
    // Whether the owner has a slot in that week on that weekday ("1" to "7").
    static bool selectCourceTimeByWeek(const std::string& week, const std::string& userid,
                                       const std::string& weekNum, kit::sql::Database& context);
    // One course's slots of one owner, by weekday.
    static std::vector<std::shared_ptr<CourseTime>>
    selectCourceTimeByID(const std::string& courseId, const std::string& userid, kit::sql::Database& context);
    // One course's slots of any owner, by weekday.
    static std::vector<std::shared_ptr<CourseTime>> selectCourceTimeByID(const std::string& courseId,
                                                                         kit::sql::Database& context);
    static bool selectIsCourceTimeByUserId(const std::string& userid, kit::sql::Database& context);
    static std::vector<std::shared_ptr<CourseTime>> selectCourseWithUserID(const std::string& userid,
                                                                           kit::sql::Database& context);
    static bool selectIsCource(const std::string& ctid, const std::string& userid,
                               kit::sql::Database& context);
    static std::vector<std::shared_ptr<CourseTime>> selectCourceTimeAll(kit::sql::Database& context);

    // ---- Term start ------------------------------------------------------------------------------

    // Replaces every stored term start by this text.
    static void createOrUpdateCourceTime(const std::string& date, kit::sql::Database& context);
    static bool selectOpenTime(const std::string& date, kit::sql::Database& context);
    static void deleteAllOpenTime(kit::sql::Database& context);
    // Deletes the rows whose text is empty, blank or "(null)".
    static void deleteErrorOpenTime(kit::sql::Database& context);
    // The last stored term start that holds visible text, or "".
    static std::string getSchoolOpenTime(kit::sql::Database& context);
};

} // namespace pellak
