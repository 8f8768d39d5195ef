#pragma once
// The reply of a timetable import from the school's academic system: EduCourseVO (the whole
// reply), EduUserCourseVO (one course to import with its slots) and EduScheduleVO (one teaching
// week of the system's plan, which nothing reads further).

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CourseTime;

struct EduUserCourseVO : Record<EduUserCourseVO> {
    std::int64_t uid = 0;    // "id"
    std::int64_t userid = 0; // "userId": the owner of the imported rows
    std::int64_t teacheid = 0;
    std::int64_t classgradeid = 0; // "classGradeId"
    std::int64_t courseId = 0;
    std::string remarks;                                  // "" when missing
    std::vector<std::shared_ptr<CourseTime>> courseTimes; // "courseTime"
    std::optional<std::string> teacherName;
    std::optional<std::string> courseName;

    static const model::Schema& fields();
    static std::shared_ptr<EduUserCourseVO> creatEduUserCourseVOByDic(const kit::Value& dictionary);
};

struct EduScheduleVO : Record<EduScheduleVO> {
    std::int64_t weekNum = 0;
    std::string startDate;                        // "" when missing
    std::string endDate;                          // "" when missing
    kit::Array weekSchedule;                      // "weekSchedules", the lessons as they came
    std::optional<std::string> teacherEduName;    // "teacherName"
    std::optional<std::string> teacherCourseName; // "courseName"

    static const model::Schema& fields();
    static std::shared_ptr<EduScheduleVO> creatEduScheduleVOByDic(const kit::Value& dictionary);
};

struct EduCourseVO : Record<EduCourseVO> {
    bool result = false; // the reply has a "result" at all
    std::int64_t code = 0;
    std::optional<std::string> msg; // shown when no course came back
    std::int64_t totalWeek = 0;
    std::vector<std::shared_ptr<EduScheduleVO>> scheduleList;
    std::vector<std::shared_ptr<EduUserCourseVO>> userCourse; // the courses to import

    static const model::Schema& fields();
    // From the whole reply; anything but a dictionary gives an empty record.
    static std::shared_ptr<EduCourseVO> creatEduCourseVOByDic(const kit::Value& dictionary);
};

} // namespace pellak
