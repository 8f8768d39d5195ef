#include "net/PortAPI+Course.h"

#include "CoreLib/String+XTJson.h"
#include "Entity/ClassMatesVO.h"
#include "Entity/ConfigureVO.h"
#include "Entity/CourceVO.h"
#include "Entity/EduCourseVO.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"
#include "util/Common.h"

namespace pellak::PortAPI {

namespace {

using frame::described;
using frame::run;
using frame::Transport;

// What a refusal hands the failed block.
enum class CourseRefusal {
    ErrorCode, // the integer value of "error"
    Message,   // "message"
    Msg,       // "msg"
    NoData     // the fixed "没有数据", whatever the server said
};

// One route operation: its transport and route, what a refusal hands on and whether it is shown,
// and whether a network failure shows its description (the failed block hears it either way).
struct CourseRoute {
    Transport transport;
    const char* route;
    CourseRefusal refusal;
    bool showsRefusal;
    bool showsNetwork;
};

constexpr CourseRoute kQueryCourses{Transport::CookiesGET, "r=course/course/UXVlcnlDb3Vyc2U",
                                    CourseRefusal::ErrorCode, false, false};
constexpr CourseRoute kAddCourse{Transport::CookiesPOST, "r=course/course/QWRk", CourseRefusal::NoData, true,
                                 true};
constexpr CourseRoute kEditCourse{Transport::CookiesGET, "r=course/course/RWRpdA", CourseRefusal::Message,
                                  true, false};
constexpr CourseRoute kDeleteCourse{Transport::CookiesPOST, "r=course/course/RGVs", CourseRefusal::Message,
                                    true, true};
constexpr CourseRoute kEmptyTimetable{Transport::CookiesPOST, "r=course/course/RW1wdHk", CourseRefusal::Msg,
                                      false, false};
constexpr CourseRoute kClassmates{Transport::CookiesGET, "r=course/course/5ZCM5a2m", CourseRefusal::Message,
                                  false, true};
constexpr CourseRoute kMateCourses{Transport::CookiesGET, "r=course/course/TWF0ZUNvdXJzZQ",
                                   CourseRefusal::Msg, true, true};
constexpr CourseRoute kImportMate{Transport::CookiesPOST, "r=course/course/SW1wb3J0TWF0ZQ",
                                  CourseRefusal::Msg, false, true};
constexpr CourseRoute kPeriodTimes{Transport::CookiesGET, "r=config/fPosqxvOQ", CourseRefusal::Msg, false,
                                   false};
constexpr CourseRoute kRateCourse{Transport::CookiesPOST, "r=course/assess/TGlzdA", CourseRefusal::Msg, false,
                                  true};
constexpr CourseRoute kCourseRating{Transport::CookiesPOST, "r=course/assess/XVlcnk", CourseRefusal::Msg,
                                    false, true};

kit::Value courseRefusalValue(CourseRefusal refusal, const kit::Value& reply) {
    switch (refusal) {
    case CourseRefusal::ErrorCode:
        return kit::Value(reply["error"].integerValue());
    case CourseRefusal::Message:
        return reply["message"];
    case CourseRefusal::Msg:
        return reply["msg"];
    case CourseRefusal::NoData:
        return kit::Value(kNoCourseDataText);
    }
    return {};
}

// The network road: the failed block gets the error's description, shown first when asked.
FailedBlock courseNetwork(bool shows, FailedBlock failed) {
    return [shows, failed](const Failure& failure) {
        const Failure text = described(failure);
        if (shows) {
            frame::showReply(text.value);
        }
        frame::fail(failed, text);
    };
}

void sendCourse(kit::Object& sender, const CourseRoute& route, const kit::Dictionary& params,
                frame::PayloadBlock onSuccess, FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, route.route);
    const FailedBlock network = courseNetwork(route.showsNetwork, failed);
    frame::send(
        sender, route.transport, url, kit::Value(params),
        [url, route, onSuccess, failed, network](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                const kit::Value value = courseRefusalValue(route.refusal, reply);
                if (route.showsRefusal) {
                    frame::showReply(value);
                }
                frame::fail(failed, value);
            } else if (!onSuccess(reply)) {
                network(frame::badReply(url));
            }
        },
        network);
}

// A list of records from "data" (missing: empty); a "data" that is no list is not a reply.
template <class R>
frame::PayloadBlock courseList(ResultBlock<std::vector<std::shared_ptr<R>>> success,
                               std::shared_ptr<R> (*build)(const kit::Value&)) {
    return [success, build](const kit::Value& reply) {
        const kit::Value data = reply["data"];
        if (!data.isNil() && !data.isArray()) {
            return false;
        }
        std::vector<std::shared_ptr<R>> records;
        for (const kit::Value& item : data.array().value_or(kit::Array())) {
            if (item.isDictionary()) {
                records.push_back(build(item));
            }
        }
        run(success, records);
        return true;
    };
}

// One record from the dictionary under "data".
template <class R>
frame::PayloadBlock courseRecord(ResultBlock<std::shared_ptr<R>> success,
                                 std::shared_ptr<R> (*build)(const kit::Value&)) {
    return [success, build](const kit::Value& reply) {
        if (!reply["data"].isDictionary()) {
            return false;
        }
        run(success, build(reply["data"]));
        return true;
    };
}

frame::PayloadBlock courseDone(DoneBlock success) {
    return [success](const kit::Value&) {
        run(success);
        return true;
    };
}

void addGiven(kit::Dictionary& params, const char* key, const OptionalText& value) {
    if (value) {
        params.set(key, kit::Value(*value));
    }
}

kit::Value courseUserId() {
    return frame::stored("userIdNumber");
}

// The academic system's addresses come from configuration; one that cannot be used sends nothing.
bool usableAddress(const OptionalText& address, const FailedBlock& failed) {
    if (Common::judgeValidString(kit::Value(address))) {
        return true;
    }
    frame::failSoon(failed, kit::Value(kNoEduAddressText));
    return false;
}

// The captcha: "code" 0 gives "obj"."url"; otherwise "msg" is shown and handed on.
void eduCaptcha(kit::Object& sender, const std::string& url, const kit::Dictionary& params,
                ResultBlock<std::string> success, FailedBlock failed) {
    const FailedBlock network = courseNetwork(false, failed);
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(params),
        [url, success, failed, network](const kit::Value& reply) {
            if (!frame::readsAsZero(reply["code"])) {
                frame::showReply(reply["msg"]);
                frame::fail(failed, reply["msg"]);
                return;
            }
            const kit::Value address = reply["obj"]["url"];
            if (!address.isText()) {
                network(frame::badReply(url));
                return;
            }
            run(success, *address.text());
        },
        network);
}

// The timetable picture: "result" 1 carries "obj" as JSON text whose "img_url" is the address;
// otherwise "msg" is handed on.
void coursePicture(kit::Object& sender, const std::string& url, const kit::Dictionary& params,
                   ResultBlock<std::string> success, FailedBlock failed) {
    const FailedBlock network = courseNetwork(false, failed);
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(params),
        [url, success, failed, network](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                frame::fail(failed, reply["msg"]);
                return;
            }
            const kit::Value text = reply["obj"];
            const kit::Value obj =
                text.isText() ? XTJson::library::objectFromJSONString(*text.text()) : kit::Value();
            const kit::Value address = obj["img_url"];
            if (!address.isText()) {
                network(frame::badReply(url));
                return;
            }
            run(success, *address.text());
        },
        network);
}

// The records proxy: the alternate host serves schools "7" and "17".
std::string eduRecordsURL(const char* path) {
    const std::string school = frame::stored("userSchoolId").textOr();
    const bool alternate = school == "7" || school == "17";
    return serverURL(alternate ? kAlternateRecordsServerSetting : kRecordsServerSetting, path);
}

kit::Dictionary eduPictureFields(kit::Dictionary params, const OptionalText& validCodeAddress,
                                 const OptionalText& validCode) {
    params.set("state", kit::Value(""));
    addGiven(params, "validCodeAddress", validCodeAddress);
    addGiven(params, "validCode", validCode);
    return params;
}

kit::Dictionary eduIdentityFields(kit::Dictionary params) {
    const kit::Value identity = frame::stored("userType");
    const kit::Value account = frame::stored("tel");
    if (!identity.isNil()) {
        params.set("identity", identity);
    }
    if (!account.isNil()) {
        params.set("account", account);
    }
    return params;
}

} // namespace

void querySingleCource(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<CourceVO>>> success,
                       FailedBlock failed) {
    sendCourse(sender, kQueryCourses, frame::fields({{"userId", courseUserId()}}),
               courseList<CourceVO>(std::move(success), &CourceVO::createCourceByDic), std::move(failed));
}

void addSingleCource(kit::Object& sender, const OptionalText& remarks, const OptionalText& isRemind,
                     const OptionalText& examplace, const OptionalText& examtime, const OptionalText& classid,
                     const OptionalText& teacherName, const OptionalText& courseName,
                     const OptionalText& courseTime, ResultBlock<std::shared_ptr<CourceVO>> success,
                     FailedBlock failed) {
    kit::Dictionary params = frame::fields({{"isRemind", kit::Value(isRemind)},
                                            {"examplace", kit::Value(examplace)},
                                            {"examtime", kit::Value(examtime)},
                                            {"userId", courseUserId()},
                                            {"classId", kit::Value(classid)},
                                            {"teacherName", kit::Value(teacherName)},
                                            {"courseName", kit::Value(courseName)},
                                            {"courseTime", kit::Value(courseTime)}});
    addGiven(params, "remarks", remarks);
    sendCourse(sender, kAddCourse, params,
               courseRecord<CourceVO>(std::move(success), &CourceVO::createCourceByDic), std::move(failed));
}

void modifySingleCource(kit::Object& sender, const OptionalText& userCourseId, const OptionalText& remarks,
                        const OptionalText& teacherName, const OptionalText& courseName,
                        const OptionalText& courseTime, const OptionalText& delTime, const OptionalText&,
                        ResultBlock<std::shared_ptr<CourceVO>> success, FailedBlock failed) {
    kit::Dictionary params = frame::fields({{"userCourseId", kit::Value(userCourseId)},
                                            {"userId", courseUserId()},
                                            {"classId", frame::stored("userClassNumber")}});
    addGiven(params, "remarks", remarks);
    addGiven(params, "teacherName", teacherName);
    addGiven(params, "courseName", courseName);
    addGiven(params, "courseTime", courseTime);
    addGiven(params, "delTimes", delTime);
    sendCourse(sender, kEditCourse, params,
               courseRecord<CourceVO>(std::move(success), &CourceVO::createCourceByDic), std::move(failed));
}

void deleteSingleCource(kit::Object& sender, const OptionalText& userCourseId, DoneBlock success,
                        FailedBlock failed) {
    sendCourse(sender, kDeleteCourse, frame::fields({{"userCourseId", kit::Value(userCourseId)}}),
               courseDone(std::move(success)), std::move(failed));
}

void cleanSingleRemind(kit::Object& sender, DoneBlock success, FailedBlock failed) {
    sendCourse(sender, kEmptyTimetable, frame::fields({{"userId", courseUserId()}}),
               courseDone(std::move(success)), std::move(failed));
}

void getClassmatesList(kit::Object& sender, const OptionalText& classId,
                       ResultBlock<std::vector<std::shared_ptr<ClassMatesVO>>> success, FailedBlock failed) {
    sendCourse(sender, kClassmates,
               frame::fields({{"userId", courseUserId()}, {"classId", kit::Value(classId)}}),
               courseList<ClassMatesVO>(std::move(success), &ClassMatesVO::createClassMatesVObYDic),
               std::move(failed));
}

void lookClassmatesList(kit::Object& sender, const OptionalText& mateId,
                        ResultBlock<std::shared_ptr<ClassMatesCouserListVO>> success, FailedBlock failed) {
    sendCourse(sender, kMateCourses, frame::fields({{"mateId", kit::Value(mateId)}}),
               courseRecord<ClassMatesCouserListVO>(
                   std::move(success), &ClassMatesCouserListVO::createClassMatesCouserListVObYDic),
               std::move(failed));
}

void leadingInClassmatesList(kit::Object& sender, const OptionalText& mateId, DoneBlock success,
                             FailedBlock failed) {
    sendCourse(sender, kImportMate,
               frame::fields({{"mateId", kit::Value(mateId)}, {"userId", courseUserId()}}),
               courseDone(std::move(success)), std::move(failed));
}

void leadingInClassmateSingleCource(kit::Object& sender, const OptionalText& courseId, DoneBlock success,
                                    FailedBlock failed) {
    sendCourse(sender, kImportMate,
               frame::fields({{"courseId", kit::Value(courseId)}, {"userId", courseUserId()}}),
               courseDone(std::move(success)), std::move(failed));
}

void getEduCodeAddressByUrl(kit::Object& sender, const OptionalText& codeUrl,
                            ResultBlock<std::string> success, FailedBlock failed) {
    if (!usableAddress(codeUrl, failed)) {
        return;
    }
    eduCaptcha(sender, *codeUrl + "?", eduIdentityFields(PortPramaTool::returnParamDictionary()),
               std::move(success), std::move(failed));
}

void leadingInEdu(kit::Object& sender, const OptionalText& validCodeAddress, const OptionalText& validCode,
                  const std::shared_ptr<EduCourseConfigureVO>& eduCourseConfigureVO,
                  ResultBlock<std::shared_ptr<EduCourseVO>> success, FailedBlock failed) {
    const OptionalText dataUrl = eduCourseConfigureVO ? eduCourseConfigureVO->dataUrl : std::nullopt;
    if (!usableAddress(dataUrl, failed)) {
        return;
    }
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    params.set("state", kit::Value(""));
    params.set("validCodeAddress", kit::Value(validCodeAddress.value_or("")));
    params.set("validCode", kit::Value(validCode.value_or("")));
    frame::send(
        sender, Transport::CookiesGET, *dataUrl, kit::Value(params),
        [success](const kit::Value& reply) { run(success, EduCourseVO::creatEduCourseVOByDic(reply)); },
        courseNetwork(true, std::move(failed)));
}

void getEduCourseImageByUrl(kit::Object& sender, const OptionalText& dataUrl,
                            const OptionalText& validCodeAddress, const OptionalText& validCode,
                            ResultBlock<std::string> success, FailedBlock failed) {
    if (!usableAddress(dataUrl, failed)) {
        return;
    }
    coursePicture(sender, *dataUrl + "?",
                  eduPictureFields(PortPramaTool::returnParamDictionary(), validCodeAddress, validCode),
                  std::move(success), std::move(failed));
}

void getEduCode(kit::Object& sender, ResultBlock<std::string> success, FailedBlock failed) {
    eduCaptcha(sender, eduRecordsURL("rest/user/getValidCode?"),
               eduIdentityFields(PortPramaTool::returnParamForCommonDictionary()), std::move(success),
               std::move(failed));
}

void getEduCourseImage(kit::Object& sender, const OptionalText& validCodeAddress,
                       const OptionalText& validCode, ResultBlock<std::string> success, FailedBlock failed) {
    coursePicture(
        sender, eduRecordsURL("rest/schedule/queryScheduleImg?"),
        eduPictureFields(PortPramaTool::returnParamForCommonDictionary(), validCodeAddress, validCode),
        std::move(success), std::move(failed));
}

void restTime(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<RestTime>>> success,
              FailedBlock failed) {
    sendCourse(sender, kPeriodTimes, kit::Dictionary(),
               courseList<RestTime>(std::move(success), &RestTime::crateRestTimeByDic), std::move(failed));
}

void EvaluateCourse(kit::Object& sender, const OptionalText& userCourseId, const OptionalText& easy,
                    const OptionalText& check, const OptionalText& work, const OptionalText& good,
                    ResultBlock<std::vector<std::shared_ptr<EvaluateCourseVO>>> success, FailedBlock failed) {
    kit::Dictionary params = frame::fields({{"userCourseId", kit::Value(userCourseId)}});
    addGiven(params, "easy", easy);
    addGiven(params, "check", check);
    addGiven(params, "work", work);
    addGiven(params, "good", good);
    sendCourse(
        sender, kRateCourse, params,
        courseList<EvaluateCourseVO>(std::move(success), &EvaluateCourseVO::createEvaluateCourseVOBydic),
        std::move(failed));
}

void GetEvaluate(kit::Object& sender, const OptionalText& userCourseId,
                 ResultBlock<std::vector<std::shared_ptr<EvaluateCourseVO>>> success, FailedBlock failed) {
    sendCourse(
        sender, kCourseRating, frame::fields({{"userCourseId", kit::Value(userCourseId)}}),
        courseList<EvaluateCourseVO>(std::move(success), &EvaluateCourseVO::createEvaluateCourseVOBydic),
        std::move(failed));
}

} // namespace pellak::PortAPI
