/*
 * Builds the timetable records from reply objects. A course fills its own texts and then builds
 * one CourseTime per object in its "courseTime" list; a school's RestTime does the same with the
 * RestVO periods in its "data" list. In both, the nested list is kept out of the fill and walked
 * by hand, which drops elements that are not objects and keeps the order of the rest. Field names
 * and reply keys often differ, and the lists given to fill use the field names.
 */
#include "Entity/CourceVO.h"

namespace pellak {

const model::Schema& CourseTime::fields() {
    static const auto schema = model::schema<CourseTime>("CourseTime")({
        {"ctid", &CourseTime::ctid, "id"},
        {"usercourseid", &CourseTime::usercourseid, "userCourseId"},
        {"classrome", &CourseTime::classrome, "classroom"},
        {"weeks", &CourseTime::weeks},
        {"day", &CourseTime::day},
        {"begin", &CourseTime::begin},
        {"end", &CourseTime::end},
        {"coursename", &CourseTime::coursename},
        {"teacherName", &CourseTime::teacherName},
        {"teacherid", &CourseTime::teacherid},
        {"userid", &CourseTime::userid},
        {"remarks", &CourseTime::remarks},
    });
    return schema;
}

std::shared_ptr<CourseTime> CourseTime::crateCurseTimeByDic(const kit::Value& dictionary) {
    auto slot = create();
    // The slot's seven own values are named and nothing else, so a "coursename" or "remarks" key
    // inside a slot object is ignored. The names are those of the fields: "classrome" is filled
    // from the key "classroom".
    slot->fill(dictionary, {"ctid", "usercourseid", "classrome", "weeks", "day", "begin", "end"});
    return slot;
}

std::shared_ptr<CourseTime> CourseTime::crateCurseTimeByDicForEdu(const kit::Value& dictionary) {
    // Numbers are read as their decimal text, so both forms of the reply fill the same way.
    return crateCurseTimeByDic(dictionary);
}

const model::Schema& CourceVO::fields() {
    static const auto schema = model::schema<CourceVO>("CourceVO")({
        {"cid", &CourceVO::cid, "id"},
        {"userid", &CourceVO::userid, "userId"},
        {"courceid", &CourceVO::courceid, "courseId"},
        {"classgradeid", &CourceVO::classgradeid, "classGradeId"},
        {"remarks", &CourceVO::remarks},
        {"isremind", &CourceVO::isremind, "isRemind"},
        {"examtime", &CourceVO::examtime},
        {"examplace", &CourceVO::examplace},
        {"coursetime", &CourceVO::coursetime, "courseTime"},
        {"coursename", &CourceVO::coursename, "courseName"},
        {"teacherName", &CourceVO::teacherName},
        {"teacherid", &CourceVO::teacherid, "teacherId"},
        {"classId", &CourceVO::classId, "classId", model::NotArchived},
    });
    return schema;
}

std::shared_ptr<CourceVO> CourceVO::createCourceByDic(const kit::Value& dictionary) {
    auto course = create();
    // Two fields are missing from this list on purpose of the steps around it: coursetime is built
    // by the loop below, and classId belongs to the course editor, so a "classId" key in the reply
    // has no effect.
    course->fill(dictionary, {"cid", "userid", "courceid", "classgradeid", "remarks", "isremind", "examtime",
                              "examplace", "coursename", "teacherName", "teacherid"});
    // A missing or mistyped "courseTime" becomes an empty array, so the loop does not run and the
    // course has no slots. value_or returns the array by value, and that copy lives for the whole
    // loop, unlike the temporary Value it was taken from.
    for (const kit::Value& slot : dictionary["courseTime"].array().value_or(kit::Array())) {
        if (slot.isDictionary()) {
            course->coursetime.push_back(CourseTime::crateCurseTimeByDic(slot));
        }
    }
    return course;
}

const model::Schema& RestVO::fields() {
    // A period's time is found under the key "name", not "time".
    static const auto schema = model::schema<RestVO>("RestVO")({
        {"time", &RestVO::time, "name"},
        {"text", &RestVO::text},
    });
    return schema;
}

std::shared_ptr<RestVO> RestVO::createRestVO(const kit::Value& dictionary) {
    auto period = create();
    period->fill(dictionary);
    return period;
}

const model::Schema& RestTime::fields() {
    static const auto schema = model::schema<RestTime>("RestTime")({
        {"scoolName", &RestTime::scoolName, "name"},
        {"restArry", &RestTime::restArry, "data"},
    });
    return schema;
}

// The key "name" occurs on two levels: in the outer object it is the school's name, in an element
// of "data" it is the period's time. A value without a "data" list gives a record with no periods.
std::shared_ptr<RestTime> RestTime::crateRestTimeByDic(const kit::Value& dictionary) {
    auto times = create();
    times->fill(dictionary, {"scoolName"});
    for (const kit::Value& period : dictionary["data"].array().value_or(kit::Array())) {
        if (period.isDictionary()) {
            times->restArry.push_back(RestVO::createRestVO(period));
        }
    }
    return times;
}

const model::Schema& EvaluateCourseVO::fields() {
    static const auto schema = model::schema<EvaluateCourseVO>("EvaluateCourseVO")({
        {"number", &EvaluateCourseVO::number},
        {"avg", &EvaluateCourseVO::avg},
    });
    return schema;
}

std::shared_ptr<EvaluateCourseVO>
EvaluateCourseVO::createEvaluateCourseVOBydic(const kit::Value& dictionary) {
    // A value that is not a dictionary leaves the defaults: number absent and avg 0. An avg of 0
    // therefore does not prove that the reply held a rating.
    auto rating = create();
    rating->fill(dictionary);
    return rating;
}

} // namespace pellak
