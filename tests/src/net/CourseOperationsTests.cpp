// The timetable operations: routes, transports and fields of the user's courses, classmates,
// ratings and period times; the records built from their replies; what each refusal hands on and
// shows; the academic-system import's configured addresses, captcha and picture replies.

#include "Entity/ClassMatesVO.h"
#include "Entity/ConfigureVO.h"
#include "Entity/CourceVO.h"
#include "Entity/EduCourseVO.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+Course.h"

namespace pellak::testing {
namespace {

// Fills in the stored user settings that the timetable operations read for themselves, and
// supplies a result block that turns any reply type into the one value an Outcome holds.
class CourseOperationsTest : public PortAPITest {
protected:
    void SetUp() override {
        // The base set-up runs first, so that the settings below are written on top of whatever it
        // prepares.
        PortAPITest::SetUp();
        auto& defaults = kit::UserDefaults::standard();
        // These three come back as request fields that no test passes in: "77" as "classId" when a
        // course is changed, "1" as "identity" and "13800000001" as "account" in the captcha
        // requests. Changing one here means changing the expected fields too.
        defaults.setObject(kit::Value("77"), "userClassNumber");
        defaults.setObject(kit::Value("1"), "userType");
        defaults.setObject(kit::Value("13800000001"), "tel");
    }

    // T has to be named at the call, since the operation's parameter type gives nothing to deduce
    // it from. The block refers to o, which must live until the request is finished.
    template <class T> static PortAPI::ResultBlock<T> into(Outcome& o) {
        return [&o](const T& value) {
            ++o.successes;
            // Text is tested first because std::string has a size() as well and would otherwise be
            // taken for a list by the next branch.
            if constexpr (std::is_same_v<T, std::string>) {
                o.value = kit::Value(value);
            } else if constexpr (requires { value.size(); }) {
                // Anything else with a size() is a list of records and is stored as an array, so
                // checks can use count() and at(). What remains is a single record, stored as an
                // object for objectAs.
                o.value = listValue(value);
            } else {
                o.value = kit::Value(value);
            }
        };
    }
};

// The first class time is complete and the second has only an id and a day, so one course covers
// both the filled fields and the defaults. Its ids are numbers, while the records hold them as
// text.
constexpr const char* kCourse =
    R"({"id":9,"userId":42,"courseId":9,"courseName":"高等数学","teacherName":"王老师",)"
    R"("courseTime":[{"id":31,"userCourseId":9,"classroom":"A101","weeks":"1,2,3","day":"1","begin":"1","end":"2"},)"
    R"({"id":32,"day":"3"}]})";

TEST_F(CourseOperationsTest, ByTheTable) {
    // Three entries, two of them objects: the full course, a stray text that must be skipped, and
    // a course with nothing but an id.
    const std::string courses = std::string(R"({"error":0,"data":[)") + kCourse + R"(,"x",{"id":10}]})";
    const std::string course = std::string(R"({"error":0,"data":)") + kCourse + "}";
    // Shared by the rows whose reply is kCourse. It reads the record from o.value, so a caller
    // with a list has to wrap one entry in an Outcome first.
    auto slotsOf = [](const Outcome& o) {
        const auto first = o.value.objectAs<CourceVO>();
        // A value of another type gives a null record, so the check stops here rather than
        // dereference it.
        ASSERT_TRUE(first);
        EXPECT_EQ(first->cid, "9");
        EXPECT_EQ(first->coursename, "高等数学");
        EXPECT_EQ(first->remarks, "");
        // Two kinds of absence are told apart: missing remarks read as an empty text, whereas a
        // missing classId has no value at all. The second class time shows the same split between
        // weeks and coursename.
        EXPECT_FALSE(first->classId.has_value());
        ASSERT_EQ(first->coursetime.size(), 2u);
        EXPECT_EQ(first->coursetime[0]->classrome, "A101");
        EXPECT_EQ(first->coursetime[0]->usercourseid, "9");
        EXPECT_EQ(first->coursetime[1]->day, "3");
        EXPECT_EQ(first->coursetime[1]->weeks, "");
        EXPECT_FALSE(first->coursetime[1]->coursename.has_value());
    };
    // The table is a local because some checks refer to other locals, such as slotsOf.
    // checkOperations runs it before the test body ends, so those references stay valid.
    std::vector<OperationCase> cases = {
        {"list courses",
         "course/course/UXVlcnlDb3Vyc2U",
         "GET",
         true,
         courses,
         {{"userId", "42"}, {"schoolId", "10"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::querySingleCource(s, into<std::vector<std::shared_ptr<CourceVO>>>(o), o.failed());
         },
         [&](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 2u);
             // slotsOf expects a single course in o.value, so the first entry of the list is put
             // into an Outcome of its own.
             Outcome first;
             first.value = o.value.at(0);
             slotsOf(first);
             // A course without "courseTime" is kept, with an empty list of times, and is not
             // treated as a broken entry.
             EXPECT_TRUE(o.value.at(1).objectAs<CourceVO>()->coursetime.empty());
         },
         {},
         {},
         {}},
        {"add a course",
         "course/course/QWRk",
         "POST",
         true,
         course,
         {{"isRemind", ""},
          {"examplace", ""},
          {"examtime", ""},
          {"userId", "42"},
          {"classId", "77"},
          {"teacherName", "王老师"},
          {"courseName", "高等数学"},
          {"courseTime", "[]"},
          {"remarks", "带书"}},
         {},
         [](auto& s, auto& o) {
             // The class times go out as the text "[]", yet slotsOf expects two of them: the
             // record handed on is built from the server's reply, not from what was sent.
             PortAPI::addSingleCource(s, "带书", "", "", "", "77", "王老师", "高等数学", "[]",
                                      into<std::shared_ptr<CourceVO>>(o), o.failed());
         },
         slotsOf,
         {},
         {"没有数据"},
         {"*"}},
        {"change a course",
         "course/course/RWRpdA",
         "GET",
         true,
         course,
         {{"userCourseId", "9"},
          {"userId", "42"},
          {"classId", "77"},
          {"courseName", "高数"},
          {"delTimes", "31,32"}},
         {"remarks", "teacherName", "ctid", "courseTime"},
         [](auto& s, auto& o) {
             // Arguments without a value are left out of the request instead of being sent empty,
             // so that a change names only what it changes. The class number is not passed at all;
             // "77" comes from the stored settings.
             PortAPI::modifySingleCource(s, "9", std::nullopt, std::nullopt, "高数", std::nullopt, "31,32",
                                         "31", into<std::shared_ptr<CourceVO>>(o), o.failed());
         },
         slotsOf,
         {},
         {"拒绝"},
         {}},
        {"delete a course",
         "course/course/RGVs",
         "POST",
         true,
         R"({"error":0})",
         {{"userCourseId", "9"}},
         {},
         [](auto& s, auto& o) { PortAPI::deleteSingleCource(s, "9", o.success(), o.failed()); },
         {},
         {},
         {"拒绝"},
         {"*"}},
        {"clear the timetable",
         "course/course/RW1wdHk",
         "POST",
         true,
         R"({"error":0})",
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::cleanSingleRemind(s, o.success(), o.failed()); },
         {},
         {},
         {},
         {}},
        {"classmates",
         "course/course/5ZCM5a2m",
         "GET",
         true,
         R"({"error":0,"data":[{"userId":5,"name":"李雷"},{"userId":"6","name":"韩梅梅"}]})",
         {{"userId", "42"}, {"classId", "77"}},
         {},
         [](auto& s, auto& o) {
             // The reply gives one userId as a number and the other as text, and both must be
             // accepted. The number 5 ends up as "5" in the record.
             PortAPI::getClassmatesList(s, "77", into<std::vector<std::shared_ptr<ClassMatesVO>>>(o),
                                        o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 2u);
             EXPECT_EQ(o.value.at(0).objectAs<ClassMatesVO>()->userid, "5");
             EXPECT_EQ(o.value.at(1).objectAs<ClassMatesVO>()->name, "韩梅梅");
         },
         {},
         {},
         {"*"}},
        {"a classmate's timetable",
         "course/course/TWF0ZUNvdXJzZQ",
         "GET",
         true,
         std::string(R"({"error":0,"data":{"courses":[)") + kCourse + "]}}",
         {{"mateId", "5"}},
         {},
         [](auto& s, auto& o) {
             // Here the courses lie one level deeper, under "courses" in a "data" object, and the
             // result is one timetable record rather than a list.
             PortAPI::lookClassmatesList(s, "5", into<std::shared_ptr<ClassMatesCouserListVO>>(o),
                                         o.failed());
         },
         [](const Outcome& o) {
             const auto timetable = o.value.objectAs<ClassMatesCouserListVO>();
             // The reply names no owner, so the name is an empty text while the courses are still
             // read.
             EXPECT_EQ(timetable->name, "");
             ASSERT_EQ(timetable->courseArray.size(), 1u);
             EXPECT_EQ(timetable->courseArray[0]->teacherName, "王老师");
         },
         {},
         {"拒绝"},
         {"*"}},
        {"copy a classmate's timetable",
         "course/course/SW1wb3J0TWF0ZQ",
         "POST",
         true,
         R"({"error":0})",
         {{"mateId", "5"}, {"userId", "42"}},
         {"courseId"},
         [](auto& s, auto& o) { PortAPI::leadingInClassmatesList(s, "5", o.success(), o.failed()); },
         {},
         {},
         {},
         {"*"}},
        {"copy one course",
         "course/course/SW1wb3J0TWF0ZQ",
         "POST",
         true,
         R"({"error":0})",
         {{"courseId", "9"}, {"userId", "42"}},
         {"mateId"},
         [](auto& s, auto& o) { PortAPI::leadingInClassmateSingleCource(s, "9", o.success(), o.failed()); },
         {},
         {},
         {},
         {"*"}},
        {"period times",
         "config/fPosqxvOQ",
         "GET",
         true,
         R"({"error":0,"data":[{"name":"一中","data":[{"name":"08:00","text":"第一节"},{"name":"08:55","text":"第二节"}]}]})",
         {{"schoolId", "10"}},
         {},
         [](auto& s, auto& o) {
             // The reply is a list of schools, each with its own list of periods under a second
             // "data".
             PortAPI::restTime(s, into<std::vector<std::shared_ptr<RestTime>>>(o), o.failed());
         },
         [](const Outcome& o) {
             const auto times = o.value.at(0).objectAs<RestTime>();
             EXPECT_EQ(times->scoolName, "一中");
             ASSERT_EQ(times->restArry.size(), 2u);
             // The key "name" has two meanings in this reply: on the outer entry it is the
             // school's name, on the inner one the time of day, here "08:55".
             EXPECT_EQ(times->restArry[1]->time, "08:55");
             EXPECT_EQ(times->restArry[1]->text, "第二节");
         },
         {},
         {},
         {}},
        {"rate a course",
         "course/assess/TGlzdA",
         "POST",
         true,
         R"({"error":0,"data":[{"number":3,"avg":4}]})",
         {{"userCourseId", "9"}, {"easy", "5"}, {"check", "4"}, {"work", "3"}, {"good", "2"}},
         {},
         [](auto& s, auto& o) {
             // The four marks are all different, so two swapped arguments would show up in the
             // expected fields: 5 is "easy", 4 "check", 3 "work" and 2 "good".
             PortAPI::EvaluateCourse(s, "9", "5", "4", "3", "2",
                                     into<std::vector<std::shared_ptr<EvaluateCourseVO>>>(o), o.failed());
         },
         [](const Outcome& o) {
             const auto rating = o.value.at(0).objectAs<EvaluateCourseVO>();
             // Both values are numbers in the reply, but the record keeps "number" as text and
             // "avg" as a number.
             EXPECT_EQ(rating->number, "3");
             EXPECT_EQ(rating->avg, 4);
         },
         {},
         {},
         {"*"}},
        {"a course's rating",
         "course/assess/XVlcnk",
         "POST",
         true,
         R"({"error":0,"data":[]})",
         {{"userCourseId", "9"}},
         {},
         [](auto& s, auto& o) {
             // Shares its record type with the rating above. The reply has an empty list, so this
             // row only shows that the request is right and that an empty answer counts as a
             // success.
             PortAPI::GetEvaluate(s, "9", into<std::vector<std::shared_ptr<EvaluateCourseVO>>>(o),
                                  o.failed());
         },
         {},
         {},
         {},
         {"*"}},
    };
    checkOperations(cases);
}

TEST_F(CourseOperationsTest, RefusalsHandOnWhatEachOperationNames) {
    // Listing: the error code as a number (404: no courses on the server), nothing shown.
    script("course/course/UXVlcnlDb3Vyc2U", R"({"error":404,"message":"暂无课程"})");
    Outcome none;
    // A null success block is accepted here, as the scripted reply can only end in the failed
    // block.
    PortAPI::querySingleCource(*sender, nullptr, none.failed());
    finish(none);
    // The type is checked before the value: callers compare this code as a number, and a text
    // "404" would not serve them. It also has to be a refusal and not a network failure, as the
    // server did answer.
    EXPECT_TRUE(none.failure->value.isNumber());
    EXPECT_EQ(none.failure->value.integerValue(), 404);
    EXPECT_FALSE(none.failure->isNetworkFailure());
    EXPECT_TRUE(toasts().empty());

    // Adding: the fixed "没有数据", shown and handed on, whatever the server said.
    script("course/course/QWRk", R"({"error":3,"msg":"上课节次不正确"})");
    Outcome refused;
    // The remarks have no value here, in contrast to the three empty texts after them; the check
    // on hasParam below shows that they are left out of the request.
    PortAPI::addSingleCource(*sender, std::nullopt, "", "", "", "77", "王", "数学", "[]", nullptr,
                             refused.failed());
    finish(refused);
    EXPECT_EQ(refused.failure->value.textOr(), "没有数据");
    // Comparing the whole list proves that there was exactly one toast and that the server's own
    // message was not shown beside it.
    EXPECT_EQ(toasts(), std::vector<std::string>{"没有数据"});
    EXPECT_FALSE(sent("course/course/QWRk").back().hasParam("remarks"));

    // An empty list is a success with no records.
    scriptServed("course/course/UXVlcnlDb3Vyc2U", R"({"error":0})");
    // The list starts with one record in it. If it were empty from the start, the final check
    // would pass even when the block never ran.
    std::vector<std::shared_ptr<CourceVO>> list{CourceVO::create()};
    Outcome empty;
    PortAPI::querySingleCource(*sender, empty.result(list), empty.failed());
    finish(empty);
    EXPECT_TRUE(list.empty());
}

// Guards against a reply that is cut off or only partly parsed when it arrives in many pieces.
TEST_F(CourseOperationsTest, AHugeListIsReadWhole) {
    std::string list = R"({"error":0,"data":[)";
    for (int i = 0; i < 20000; ++i) {
        // The comma goes before each entry but the first, because a trailing comma would make the
        // list invalid JSON. The std::string is needed for +, which cannot join two C strings.
        list += (i ? "," : "") + std::string(kCourse);
    }
    scriptServed("course/course/UXVlcnlDb3Vyc2U", list + "]}");
    std::vector<std::shared_ptr<CourceVO>> courses;
    Outcome o;
    PortAPI::querySingleCource(*sender, o.result(courses), o.failed());
    finish(o);
    // The exact count comes first, since back() must not be called on an empty list. The last
    // course is then checked for both its times, as a loss at the end of the reply would show
    // there.
    ASSERT_EQ(courses.size(), 20000u);
    EXPECT_EQ(courses.back()->coursetime.size(), 2u);
}

TEST_F(CourseOperationsTest, AChangeTravelsInTheQueryAndAnAdditionInTheBody) {
    scriptServed("course/course/RWRpdA", std::string(R"({"error":0,"data":)") + kCourse + "}");
    scriptServed("course/course/QWRk", std::string(R"({"error":0,"data":)") + kCourse + "}");
    Outcome changed;
    // Every optional field has a value this time, so the remarks are certain to be sent and their
    // place in the request can be checked.
    PortAPI::modifySingleCource(*sender, "9", "备注", "王", "数学", "[]", "", "31",
                                into<std::shared_ptr<CourceVO>>(changed), changed.failed());
    finish(changed);
    const auto change = sent("course/course/RWRpdA").back();
    // Searches the raw query for the field's name. The name is plain ASCII and stays readable,
    // whereas the Chinese value may be encoded.
    EXPECT_NE(change.query.find("remarks="), std::string::npos);
    EXPECT_TRUE(change.body.empty());
    Outcome added;
    PortAPI::addSingleCource(*sender, "备注", "", "", "", "77", "王", "数学", "[]",
                             into<std::shared_ptr<CourceVO>>(added), added.failed());
    finish(added);
    const auto addition = sent("course/course/QWRk").back();
    // Both halves matter: the remarks must be in the body and must not be repeated in the address.
    EXPECT_EQ(addition.query.find("remarks="), std::string::npos);
    EXPECT_NE(addition.body.find("remarks="), std::string::npos);
}

TEST_F(CourseOperationsTest, TheAcademicSystemsCaptchaAndPicture) {
    // These operations are given a complete address instead of a route, so the test points them at
    // its own server.
    const std::string codeUrl = server.url("/edu/code");
    const std::string dataUrl = server.url("/edu/courseImage");
    scriptServed("/edu/courseImage", R"({"result":1,"obj":"{\"img_url\":\"http://img/t.jpg\"}"})");
    std::vector<OperationCase> cases = {
        {"captcha",
         "/edu/code",
         "GET",
         true,
         R"({"code":0,"obj":{"url":"http://img/c.png"}})",
         {{"schoolId", "10"}, {"userId", "42"}, {"identity", "1"}, {"account", "13800000001"}},
         {},
         [codeUrl](auto& s, auto& o) {
             // The address is captured by copy, so the row does not depend on the local variable.
             // School, user, identity and account are not passed in; the operation adds them from
             // the stored settings.
             PortAPI::getEduCodeAddressByUrl(s, codeUrl, into<std::string>(o), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "http://img/c.png"); },
         {},
         {"拒绝"},
         {},
         R"({"code":"2","msg":"拒绝"})"},
        {"timetable picture",
         "/edu/courseImage",
         "GET",
         true,
         R"({"result":1,"obj":"{\"img_url\":\"http://img/t.jpg\"}"})",
         {{"state", ""}, {"validCodeAddress", "http://img/c.png"}, {"validCode", "ab12"}},
         {},
         [dataUrl](auto& s, auto& o) {
             // The success mark is "result":1 here, not a code of 0. "obj" is JSON written as
             // text, so the picture's address is only reached after a second parse.
             PortAPI::getEduCourseImageByUrl(s, dataUrl, "http://img/c.png", "ab12", into<std::string>(o),
                                             o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "http://img/t.jpg"); },
         {},
         {},
         {}},
        {"captcha by the records server",
         "/records/pellak/rest/user/getValidCode",
         "GET",
         true,
         R"({"code":0,"obj":{"url":"http://img/c.png"}})",
         {{"identity", "1"}, {"account", "13800000001"}, {"from", "ios"}},
         {},
         [](auto& s, auto& o) { PortAPI::getEduCode(s, into<std::string>(o), o.failed()); },
         {},
         {},
         {"拒绝"},
         {},
         R"({"code":1,"msg":"拒绝"})"},
        {"picture by the records server",
         "/records/pellak/rest/schedule/queryScheduleImg",
         "GET",
         true,
         R"({"result":1,"obj":"{\"img_url\":\"http://img/t.jpg\"}"})",
         {{"state", ""}, {"validCode", "ab12"}},
         {},
         [](auto& s, auto& o) {
             // This variant takes no address: the path under /records comes from the operation
             // itself. The reply has the same form as that of the configured address.
             PortAPI::getEduCourseImage(s, "x", "ab12", into<std::string>(o), o.failed());
         },
         {},
         {},
         {},
         {}},
    };
    checkOperations(cases);

    // A captcha reply whose "code" is neither a number nor a text reads as no 0: a refusal, its
    // message shown, even with an address beside it.
    for (const char* code : {R"([0])", R"([1])", R"({"v":0})"}) {
        // Two of these values have a 0 inside, so a reader that looked into the list or the object
        // would wrongly take them for a success.
        SCOPED_TRACE(code);
        script("/edu/code",
               std::string(R"({"code":)") + code + R"(,"msg":"验证码服务异常","obj":{"url":"u"}})");
        Outcome odd;
        // A real success block is passed rather than null, so that a reply taken for a success is
        // counted and caught by the check on successes.
        PortAPI::getEduCodeAddressByUrl(*sender, codeUrl, into<std::string>(odd), odd.failed());
        finish(odd);
        EXPECT_EQ(odd.successes, 0);
        ASSERT_TRUE(odd.failure);
        EXPECT_EQ(odd.failure->value.textOr(), "验证码服务异常");
    }

    // A picture reply whose "obj" is no JSON text is not an answer.
    script("/edu/courseImage", R"({"result":1,"obj":"{img"})");
    Outcome broken;
    PortAPI::getEduCourseImageByUrl(*sender, dataUrl, "a", "b", nullptr, broken.failed());
    finish(broken);
    // The reply said "result":1, so this is no refusal by the server. An answer that cannot be
    // read is reported like a network failure.
    EXPECT_TRUE(broken.failure->isNetworkFailure());
}

// The host is chosen by the stored school id. "71" contains a 7 and has the digits of 17 reversed,
// so it shows that the whole id is compared and not a part of it; an empty id takes the usual
// host.
TEST_F(CourseOperationsTest, RecordsProxyUsesTheAlternateHostOnlyForSchoolsSevenAndSeventeen) {
    const std::pair<const char*, const char*> schools[] = {{"7", "/alternate/pellak/rest/user/getValidCode"},
                                                           {"17", "/alternate/pellak/rest/user/getValidCode"},
                                                           {"71", "/records/pellak/rest/user/getValidCode"},
                                                           {"", "/records/pellak/rest/user/getValidCode"}};
    for (const auto& [school, path] : schools) {
        SCOPED_TRACE(school);
        // Written in each round before the call, because getEduCode has no school argument and
        // reads the setting itself.
        kit::UserDefaults::standard().setObject(kit::Value(school), "userSchoolId");
        scriptServed(path, R"({"code":0,"obj":{"url":"u"}})");
        Outcome o;
        PortAPI::getEduCode(*sender, into<std::string>(o), o.failed());
        finish(o);
        EXPECT_EQ(o.successes, 1);
        EXPECT_FALSE(sent(path).empty());
        // Schools 7 and 17 share a path. If the requests were kept, the one sent for 7 would
        // satisfy the check for 17.
        server.clearRequests();
    }
}

TEST_F(CourseOperationsTest, UnusableConfiguredAddressesSendNothingAndFail) {
    auto config = EduCourseConfigureVO::create();
    // The four forms of a missing address: no value, an empty text, nothing but white space, and
    // the literal text "(null)". All of them must be treated alike.
    const std::optional<std::string> addresses[] = {std::nullopt, "", " \n ", "(null)"};
    for (const auto& address : addresses) {
        // The import reads its address from the configuration record, while the other two
        // operations take it as an argument.
        config->dataUrl = address;
        Outcome code, data, picture;
        PortAPI::getEduCodeAddressByUrl(*sender, address, nullptr, code.failed());
        PortAPI::leadingInEdu(*sender, std::nullopt, std::nullopt, config, nullptr, data.failed());
        PortAPI::getEduCourseImageByUrl(*sender, address, "a", "b", nullptr, picture.failed());
        for (Outcome* o : {&code, &data, &picture}) {
            // The failed block must be called even though no request is made; otherwise a caller
            // waiting for an answer would wait for ever.
            finish(*o);
            EXPECT_EQ(o->failure->value.textOr(), PortAPI::kNoEduAddressText);
        }
    }
    Outcome none;
    // A null configuration must end in the failed block as well, without being dereferenced.
    PortAPI::leadingInEdu(*sender, std::nullopt, std::nullopt, nullptr, nullptr, none.failed());
    finish(none);
    // Checked once at the end, so it covers all thirteen calls: three for each of the four
    // addresses and the one without a configuration.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CourseOperationsTest, TheImportTakesTheWholeReplyWithoutAnEnvelope) {
    auto config = EduCourseConfigureVO::create();
    // The configured address already has a query. The operation's own fields must be added to it,
    // and "term" must survive.
    config->dataUrl = server.url("/edu/course?term=1");
    scriptServed(
        "/edu/course",
        R"({"code":5,"msg":"导入成功","totalWeek":18,"scheduleList":[{"weekNum":"1"}],"userCourse":[)"
        R"({"id":3,"userId":42,"teacheId":8,"courseName":"线性代数","courseTime":[{"id":70,"day":"2","begin":"3","end":"4","weeks":"1,2"}]}]})");
    std::shared_ptr<EduCourseVO> imported;
    Outcome o;
    // The reply's "code" is 5, which the captcha operation would take for a refusal. Here it is
    // plain data, and the success block gets the record with the code in it.
    PortAPI::leadingInEdu(*sender, std::nullopt, std::nullopt, config, o.result(imported), o.failed());
    finish(o);
    const auto request = sent("/edu/course").back();
    EXPECT_EQ(request.param("term"), "1");
    for (const char* key : {"state", "validCodeAddress", "validCode"}) {
        // param() alone could not tell an empty field from a missing one, so the field's presence
        // is checked separately. The two absent arguments must be sent as empty texts.
        EXPECT_TRUE(request.hasParam(key)) << key;
        EXPECT_EQ(request.param(key), "") << key;
    }
    ASSERT_TRUE(imported);
    // The reply has no "result", and that must not keep the rest of the record from being read.
    EXPECT_FALSE(imported->result);
    EXPECT_EQ(imported->code, 5);
    EXPECT_EQ(imported->msg, "导入成功");
    EXPECT_EQ(imported->totalWeek, 18);
    ASSERT_EQ(imported->scheduleList.size(), 1u);
    EXPECT_EQ(imported->scheduleList[0]->startDate, "");
    ASSERT_EQ(imported->userCourse.size(), 1u);
    const auto& course = imported->userCourse[0];
    // The teacher's id stays a number in this record, while the id of a class time, 70, becomes
    // the text "70". A missing classroom or start date reads as an empty text.
    EXPECT_EQ(course->teacheid, 8);
    EXPECT_EQ(course->remarks, "");
    ASSERT_EQ(course->courseTimes.size(), 1u);
    EXPECT_EQ(course->courseTimes[0]->ctid, "70");
    EXPECT_EQ(course->courseTimes[0]->day, "2");
    EXPECT_EQ(course->courseTimes[0]->classrome, "");

    // Hostile replies take the network road, with the description shown and handed on.
    for (const auto& [name, reply] : hostileReplies()) {
        SCOPED_TRACE(name);
        // The toasts are cleared in each round, so the count of 1 below belongs to this reply
        // alone and a second toast for the same failure would be noticed.
        kit::ToastCenter::resetDefaultCenter();
        script("/edu/course", reply);
        Outcome failed;
        PortAPI::leadingInEdu(*sender, "a", "b", config, nullptr, failed.failed());
        finish(failed);
        EXPECT_EQ(failed.failures, 1);
        EXPECT_EQ(toasts().size(), 1u);
    }
}

} // namespace
} // namespace pellak::testing
