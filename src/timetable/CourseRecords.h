#pragma once
// The records of the timetable grid: CourseVO (one block, made from a stored slot), CourseInfoVo
// (one entry of the chooser over overlapping blocks), CourseColorVO (the colour a course got in
// the current drawing) and TimeTempVO (a spare time-slot record).

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct CourseTime;

struct CourseVO {
    std::string strTitle;    // course name
    std::string strAddress;  // classroom
    std::string strCourseID; // the course the slot belongs to
    int numDay = 0;          // 1 Monday to 7 Sunday
    int numBegin = 0;        // first period, from 1
    int numEnd = 0;          // last period
    std::string weeks;       // plain list "1,2,3"
    std::string remarks;
    std::string ctid;

    static constexpr int kPeriods = 15;
    // The block of a stored slot; nothing when its weekday or periods cannot be placed on the
    // grid (not a number, out of range, the end before the begin).
    static std::optional<CourseVO> fromSlot(const CourseTime& slot);
};

struct CourseInfoVo {
    std::string courseId;
    std::string courseName;
    std::string classRoom;
    std::string remark;
    std::string ctid;

    static CourseInfoVo fromCourse(const CourseVO& course);
};

struct CourseColorVO {
    std::string courseID;
    std::string colorSting; // six hex digits, no "#"
};

struct TimeTempVO {
    std::optional<std::string> zoushu;
    std::optional<std::string> jieshu;
    std::optional<std::string> classroom;
    std::optional<std::string> timeId;
};

// A new slot record with the same values.
std::shared_ptr<CourseTime> copySlot(const CourseTime& slot);

// A decimal text of at most four digits, optionally signed, with nothing around it.
std::optional<int> timetableNumber(const std::string& text);

} // namespace pellak
