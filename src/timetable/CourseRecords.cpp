/*
 * Turns stored time slots into the records the grid draws and the chooser lists. A slot keeps its
 * weekday and periods as text, so fromSlot parses them with timetableNumber before building a
 * block, and fromCourse later carries that block's identifying fields over to a chooser entry.
 */
#include "timetable/CourseRecords.h"

#include "Entity/CourceVO.h"

namespace pellak {

std::optional<int> timetableNumber(const std::string& text) {
    std::size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // The four-digit limit keeps std::stoi below from overflowing, and the first test rejects both
    // empty text and a lone sign, so text[0] can be read at the end. "+08" gives 8, "3 " gives
    // nothing.
    if (text.size() == start || text.size() - start > 4 ||
        text.find_first_not_of("0123456789", start) != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text.substr(start));
    return text[0] == '-' ? -value : value;
}

std::shared_ptr<CourseTime> copySlot(const CourseTime& slot) {
    auto copy = CourseTime::create();
    copy->ctid = slot.ctid;
    copy->usercourseid = slot.usercourseid;
    copy->classrome = slot.classrome;
    copy->weeks = slot.weeks;
    copy->day = slot.day;
    copy->begin = slot.begin;
    copy->end = slot.end;
    copy->coursename = slot.coursename;
    copy->teacherName = slot.teacherName;
    copy->teacherid = slot.teacherid;
    copy->userid = slot.userid;
    copy->remarks = slot.remarks;
    return copy;
}

std::optional<CourseVO> CourseVO::fromSlot(const CourseTime& slot) {
    const auto day = timetableNumber(slot.day);
    const auto begin = timetableNumber(slot.begin);
    const auto end = timetableNumber(slot.end);
    // Periods 14 to 15 pass; 15 to 16 fail because kPeriods is 15.
    if (!day || !begin || !end || *day < 1 || *day > 7 || *begin < 1 || *end > kPeriods || *end < *begin) {
        return std::nullopt;
    }
    CourseVO course;
    course.strTitle = slot.coursename.value_or("");
    course.strAddress = slot.classrome;
    course.strCourseID = slot.usercourseid;
    course.numDay = *day;
    course.numBegin = *begin;
    course.numEnd = *end;
    course.weeks = slot.weeks;
    course.remarks = slot.remarks.value_or("");
    course.ctid = slot.ctid;
    return course;
}

CourseInfoVo CourseInfoVo::fromCourse(const CourseVO& course) {
    return {course.strCourseID, course.strTitle, course.strAddress, course.remarks, course.ctid};
}

} // namespace pellak
