#pragma once
// The courses of the route server's timetable: CourseTime (one time slot of a course), CourceVO
// (one course of the user with its slots), RestTime and RestVO (a school's daily period times),
// EvaluateCourseVO (a course's rating summary).

#include "Entity/ModelBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

// One slot: a course taught on one weekday, from one period to another, in a set of weeks. The
// slot's own values read "" when the reply leaves them out; the course-level values stay absent
// (callers pass them to the timetable store with each slot).
struct CourseTime : Record<CourseTime> {
    std::string ctid;         // "id"
    std::string usercourseid; // "userCourseId"
    std::string classrome;    // "classroom"
    std::string weeks;        // week numbers joined by ","
    std::string day;          // 1 Monday to 7 Sunday
    std::string begin;        // first period
    std::string end;          // last period
    std::optional<std::string> coursename;
    std::optional<std::string> teacherName;
    std::optional<std::string> teacherid;
    std::optional<std::string> userid;
    std::optional<std::string> remarks;

    static const model::Schema& fields();
    // From one element of a course's "courseTime" list; anything else gives a slot of "" values.
    static std::shared_ptr<CourseTime> crateCurseTimeByDic(const kit::Value& dictionary);
    // The same for the academic system's import, which sends the numbers as JSON numbers.
    static std::shared_ptr<CourseTime> crateCurseTimeByDicForEdu(const kit::Value& dictionary);
};

struct CourceVO : Record<CourceVO> {
    std::string cid;          // "id": the user's course; its slots carry it as usercourseid
    std::string userid;       // "userId"
    std::string courceid;     // "courseId": the course in the school's catalogue
    std::string classgradeid; // "classGradeId"
    std::string remarks;
    std::string isremind; // "isRemind"
    std::string examtime;
    std::string examplace;
    std::vector<std::shared_ptr<CourseTime>> coursetime; // "courseTime", in reply order
    std::string coursename;                              // "courseName"
    std::string teacherName;
    std::string teacherid; // "teacherId"
    // The user's class id; set by the course editor, never by a reply.
    std::optional<std::string> classId;

    static const model::Schema& fields();
    // From one course dictionary; every value missing (or a value that is no dictionary) reads "".
    static std::shared_ptr<CourceVO> createCourceByDic(const kit::Value& dictionary);
};

struct RestVO : Record<RestVO> {
    std::optional<std::string> time; // "name"
    std::optional<std::string> text;

    static const model::Schema& fields();
    static std::shared_ptr<RestVO> createRestVO(const kit::Value& dictionary);
};

struct RestTime : Record<RestTime> {
    std::optional<std::string> scoolName; // "name"
    std::vector<std::shared_ptr<RestVO>> restArry;

    static const model::Schema& fields();
    static std::shared_ptr<RestTime> crateRestTimeByDic(const kit::Value& dictionary);
};

struct EvaluateCourseVO : Record<EvaluateCourseVO> {
    std::optional<std::string> number; // how many ratings, as sent
    std::int64_t avg = 0;              // the average, as a whole number

    static const model::Schema& fields();
    static std::shared_ptr<EvaluateCourseVO> createEvaluateCourseVOBydic(const kit::Value& dictionary);
};

} // namespace pellak
