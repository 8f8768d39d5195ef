/*
 * Turns the reply of a timetable import into records. creatEduCourseVOByDic is the entry point: it
 * reads the plain values, then builds the weeks from "scheduleList" and the courses from
 * "userCourse". Each course builds its slots with CourseTime's import factory, so slots have the
 * same type as those of the ordinary timetable. Lists with a missing or unsuitable value end up
 * empty, not absent.
 */
#include "Entity/EduCourseVO.h"

#include "Entity/CourceVO.h"

namespace pellak {

namespace {

// Calls build for the dictionaries in the list, in order, and skips other elements: [{...}, "x"]
// gives one record. The result of build is stored untested, so a builder used here has to return a
// record; a null pointer would end up in the list.
template <class R, class Build> std::vector<std::shared_ptr<R>> each(const kit::Value& list, Build build) {
    std::vector<std::shared_ptr<R>> records;
    for (const kit::Value& item : list.array().value_or(kit::Array())) {
        if (item.isDictionary()) {
            records.push_back(build(item));
        }
    }
    return records;
}

} // namespace

const model::Schema& EduUserCourseVO::fields() {
    static const auto schema = model::schema<EduUserCourseVO>("EduUserCourseVO")({
        {"uid", &EduUserCourseVO::uid, "id"},
        {"userid", &EduUserCourseVO::userid, "userId"},
        {"teacheid", &EduUserCourseVO::teacheid, "teacheId"},
        {"classgradeid", &EduUserCourseVO::classgradeid, "classGradeId"},
        {"courseId", &EduUserCourseVO::courseId},
        {"remarks", &EduUserCourseVO::remarks},
        {"courseTimes", &EduUserCourseVO::courseTimes, "courseTime"},
        {"teacherName", &EduUserCourseVO::teacherName},
        {"courseName", &EduUserCourseVO::courseName},
    });
    return schema;
}

std::shared_ptr<EduUserCourseVO> EduUserCourseVO::creatEduUserCourseVOByDic(const kit::Value& dictionary) {
    auto course = create();
    // courseTimes is left out because its elements need a factory of their own; the next statement
    // builds them from the key "courseTime".
    course->fill(dictionary, {"uid", "userid", "teacheid", "classgradeid", "courseId", "remarks",
                              "teacherName", "courseName"});
    course->courseTimes = each<CourseTime>(dictionary["courseTime"], &CourseTime::crateCurseTimeByDicForEdu);
    return course;
}

const model::Schema& EduScheduleVO::fields() {
    static const auto schema = model::schema<EduScheduleVO>("EduScheduleVO")({
        {"weekNum", &EduScheduleVO::weekNum},
        {"startDate", &EduScheduleVO::startDate},
        {"endDate", &EduScheduleVO::endDate},
        {"weekSchedule", &EduScheduleVO::weekSchedule, "weekSchedules"},
        {"teacherEduName", &EduScheduleVO::teacherEduName, "teacherName"},
        {"teacherCourseName", &EduScheduleVO::teacherCourseName, "courseName"},
    });
    return schema;
}

std::shared_ptr<EduScheduleVO> EduScheduleVO::creatEduScheduleVOByDic(const kit::Value& dictionary) {
    auto week = create();
    // No names are given, so the whole table applies, including weekSchedule, which takes the raw
    // array under "weekSchedules" without building records from it.
    week->fill(dictionary);
    return week;
}

const model::Schema& EduCourseVO::fields() {
    static const auto schema = model::schema<EduCourseVO>("EduCourseVO")({
        {"result", &EduCourseVO::result},
        {"code", &EduCourseVO::code},
        {"msg", &EduCourseVO::msg},
        {"totalWeek", &EduCourseVO::totalWeek},
        {"scheduleList", &EduCourseVO::scheduleList},
        {"userCourse", &EduCourseVO::userCourse},
    });
    return schema;
}

std::shared_ptr<EduCourseVO> EduCourseVO::creatEduCourseVOByDic(const kit::Value& dictionary) {
    auto reply = create();
    if (!dictionary.isDictionary()) {
        return reply;
    }
    reply->fill(dictionary, {"code", "msg", "totalWeek"});
    // This records presence, not the value: {"result": 0} and {"result": false} both give true,
    // and a reply without the key gives false. That is why "result" is not among the names filled
    // above.
    reply->result = !dictionary["result"].isNil();
    reply->scheduleList =
        each<EduScheduleVO>(dictionary["scheduleList"], &EduScheduleVO::creatEduScheduleVOByDic);
    reply->userCourse =
        each<EduUserCourseVO>(dictionary["userCourse"], &EduUserCourseVO::creatEduUserCourseVOByDic);
    return reply;
}

} // namespace pellak
