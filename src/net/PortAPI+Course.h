#pragma once
// The weekly timetable on the route API server: the user's courses (list, add, change, delete,
// clear), the classmates of a class and their timetables (list, view, copy), course ratings and
// the school's period times; and the import from the school's academic system behind a captcha,
// whose addresses come from the school configuration (or, for the records proxy, the records
// servers). Every operation calls exactly one of its blocks on every road; a network failure
// hands the failed block the error's description.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct ClassMatesCouserListVO;
struct ClassMatesVO;
struct CourceVO;
struct EduCourseConfigureVO;
struct EduCourseVO;
struct EvaluateCourseVO;
struct RestTime;
} // namespace pellak

namespace pellak::PortAPI {

using OptionalText = std::optional<std::string>;

// What the failed block hears when a configured academic-system address cannot be used.
inline constexpr const char* kNoEduAddressText = "教务系统地址无效";
// What a refused new course says, whatever the server's own words.
inline constexpr const char* kNoCourseDataText = "没有数据";

// The user's courses in reply order. A refusal hands on the error code as a number (404: the
// server holds no courses of the user).
void querySingleCource(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<CourceVO>>> success,
                       FailedBlock failed);
// Adds a course; success gets the stored course with its new ids. The time-slot text is the
// editor's JSON list of slots.
void addSingleCource(kit::Object& sender, const OptionalText& remarks, const OptionalText& isRemind,
                     const OptionalText& examplace, const OptionalText& examtime, const OptionalText& classid,
                     const OptionalText& teacherName, const OptionalText& courseName,
                     const OptionalText& courseTime, ResultBlock<std::shared_ptr<CourceVO>> success,
                     FailedBlock failed);
// Changes a course (the fields travel in the query); absent texts are not sent, nor is the slot
// id.
void modifySingleCource(kit::Object& sender, const OptionalText& userCourseId, const OptionalText& remarks,
                        const OptionalText& teacherName, const OptionalText& courseName,
                        const OptionalText& courseTime, const OptionalText& delTime, const OptionalText& ctid,
                        ResultBlock<std::shared_ptr<CourceVO>> success, FailedBlock failed);
void deleteSingleCource(kit::Object& sender, const OptionalText& userCourseId, DoneBlock success,
                        FailedBlock failed);
// Clears the user's whole timetable on the server.
void cleanSingleRemind(kit::Object& sender, DoneBlock success, FailedBlock failed);

void getClassmatesList(kit::Object& sender, const OptionalText& classId,
                       ResultBlock<std::vector<std::shared_ptr<ClassMatesVO>>> success, FailedBlock failed);
void lookClassmatesList(kit::Object& sender, const OptionalText& mateId,
                        ResultBlock<std::shared_ptr<ClassMatesCouserListVO>> success, FailedBlock failed);
// Copies a classmate's whole timetable, or one of their courses, into the user's own.
void leadingInClassmatesList(kit::Object& sender, const OptionalText& mateId, DoneBlock success,
                             FailedBlock failed);
void leadingInClassmateSingleCource(kit::Object& sender, const OptionalText& courseId, DoneBlock success,
                                    FailedBlock failed);

// Asks the configured captcha address for a captcha; success gets the picture's address, which
// goes back with the typed code.
void getEduCodeAddressByUrl(kit::Object& sender, const OptionalText& codeUrl,
                            ResultBlock<std::string> success, FailedBlock failed);
// Imports the timetable data from the configuration's data address; the whole reply becomes the
// record (the caller reads its courses and, when there are none, its message).
void leadingInEdu(kit::Object& sender, const OptionalText& validCodeAddress, const OptionalText& validCode,
                  const std::shared_ptr<EduCourseConfigureVO>& eduCourseConfigureVO,
                  ResultBlock<std::shared_ptr<EduCourseVO>> success, FailedBlock failed);
// Fetches the timetable picture; success gets its address.
void getEduCourseImageByUrl(kit::Object& sender, const OptionalText& dataUrl,
                            const OptionalText& validCodeAddress, const OptionalText& validCode,
                            ResultBlock<std::string> success, FailedBlock failed);
// The same two through the records servers (the alternate one for schools "7" and "17").
void getEduCode(kit::Object& sender, ResultBlock<std::string> success, FailedBlock failed);
void getEduCourseImage(kit::Object& sender, const OptionalText& validCodeAddress,
                       const OptionalText& validCode, ResultBlock<std::string> success, FailedBlock failed);

void restTime(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<RestTime>>> success,
              FailedBlock failed);
// Rates a course with four marks; success gets the rating summaries.
void EvaluateCourse(kit::Object& sender, const OptionalText& userCourseId, const OptionalText& easy,
                    const OptionalText& check, const OptionalText& work, const OptionalText& good,
                    ResultBlock<std::vector<std::shared_ptr<EvaluateCourseVO>>> success, FailedBlock failed);
void GetEvaluate(kit::Object& sender, const OptionalText& userCourseId,
                 ResultBlock<std::vector<std::shared_ptr<EvaluateCourseVO>>> success, FailedBlock failed);

} // namespace pellak::PortAPI
