// The CET and NCRE queries: addresses (REST server or records server), fields sent only when they
// hold visible text, the code-and-result envelope, and the records built from "obj".

#include "Entity/ScoreVO.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+Score.h"

namespace pellak::testing {
namespace {

// Runs PortAPI's score queries against scripted replies and checks both the request sent and the
// object built from the answer. The table test hands its entries to checkOperations, and each
// entry brings its own call and its own check. The two meet in an Outcome: keep() and captcha()
// make success blocks that count a delivery and store it as a kit::Value, which the check reads
// back by type. The other tests script a reply, call the query and run finish() before they look
// at the Outcome.
class ScoreOperationsTest : public PortAPITest {
protected:
    // The block writes through a reference, so the Outcome has to outlive the request. T must be
    // the result type the query delivers, since it also fixes the type of the block.
    template <class T> static PortAPI::ResultBlock<T> keep(Outcome& o) {
        return [&o](const T& value) {
            ++o.successes;
            // A vector has size() and goes through listValue, so that checks can use count() and
            // at(). A shared_ptr has no size() and is wrapped directly. The choice is made at
            // compile time, and the branch not taken is not instantiated for that T.
            if constexpr (requires { value.size(); }) {
                o.value = listValue(value);
            } else {
                o.value = kit::Value(value);
            }
        };
    }
    static PortAPI::CaptchaBlock captcha(Outcome& o) {
        return [&o](const std::string& url, const std::string& state) {
            ++o.successes;
            // The strings are kept by position, the picture's address first and the state second.
            // checkCaptcha reads them back as 0 and 1, so the order here and there must agree.
            o.value = kit::Value(kit::Array{kit::Value(url), kit::Value(state)});
        };
    }
};

constexpr const char* kCaptcha = R"({"code":0,"result":true,"obj":{"url":"http://img/c.png","state":"s1"}})";

TEST_F(ScoreOperationsTest, ByTheTable) {
    using Dates = std::vector<std::shared_ptr<ExamDateVO>>;
    auto checkCaptcha = [](const Outcome& o) {
        EXPECT_EQ(o.value.at(0).textOr(), "http://img/c.png");
        EXPECT_EQ(o.value.at(1).textOr(), "s1");
    };
    // Of the two lists in an entry, the first gives fields with the values they must be sent with,
    // and the second names fields that must not be sent.
    std::vector<OperationCase> cases = {
        {"CET texts",
         "/pellak/rest/score/queryCetInfo",
         "GET",
         false,
         R"({"code":0,"result":true,"obj":{"currentCet":"2025年12月","remarks":"带准考证"}})",
         {{"userId", "42"}, {"schoolId", "10"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::getQueryCetInfo(s, keep<std::shared_ptr<ExamDateVO>>(o), o.failed());
         },
         [](const Outcome& o) {
             const auto info = o.value.objectAs<ExamDateVO>();
             // Here strContent is filled from "currentCet"; in the NCRE lists below the same
             // member comes from "name".
             EXPECT_EQ(info->strContent, "2025年12月");
             EXPECT_EQ(info->strRmark, "带准考证");
         }},
        {"CET captcha",
         "/records/pellak/rest/score/queryCetCode",
         "GET",
         false,
         kCaptcha,
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::getQueryCetCode(s, captcha(o), o.failed()); },
         checkCaptcha},
        {"CET result",
         "/records/pellak/rest/score/queryCet",
         "GET",
         false,
         R"({"code":0,"result":true,"obj":{"userName":"张三","type":"CET4","time":"2025年6月","examCardNum":"E1",)"
         R"("totalScore":"520","hearing":"180","read":"170","writing":"170"}})",
         {{"userId", "42"}, {"name", "张三"}, {"examCardNum", "E1"}, {"state", "s1"}},
         {"idCardNum", "validCode"},
         [](auto& s, auto& o) {
             // The empty string stands for idCardNum and "(null)" for validCode. Neither counts as
             // visible text, so both names are in the entry's list of absent fields, while "E1"
             // and "s1" are sent.
             PortAPI::getQueryCet(s, "张三", "E1", "", "(null)", "s1", keep<std::shared_ptr<ScoreVO>>(o),
                                  o.failed());
         },
         [](const Outcome& o) {
             const auto score = o.value.objectAs<ScoreVO>();
             EXPECT_EQ(score->strType, "CET4");
             EXPECT_EQ(score->strTime, "2025年6月");
             // The reply holds the scores as strings: "520" must arrive as the number 520.
             EXPECT_EQ(score->totalScore, 520);
             EXPECT_EQ(score->hearingScore, 180);
             // No "codeUrl" in the reply leaves the optional empty, which tells a real result from
             // a request to solve a captcha.
             EXPECT_FALSE(score->codeUrl.has_value());
         }},
        {"NCRE captcha",
         "/records/pellak/rest/score/queryNcreCode",
         "GET",
         false,
         kCaptcha,
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::getQueryNcreCode(s, captcha(o), o.failed()); },
         checkCaptcha},
        {"NCRE dates",
         "/pellak/rest/score/queryNcreDate",
         "GET",
         false,
         R"({"code":0,"result":true,"obj":[{"id":3,"name":"2025年9月","state":1},{"id":4,"name":"2026年3月"}]})",
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::getQueryNcreDate(s, keep<Dates>(o), o.failed()); },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 2u);
             EXPECT_EQ(o.value.at(0).objectAs<ExamDateVO>()->states, 1);
             EXPECT_EQ(o.value.at(1).objectAs<ExamDateVO>()->numID, 4);
             // The second date has no "state" member, and a missing one reads as 0.
             EXPECT_EQ(o.value.at(1).objectAs<ExamDateVO>()->states, 0);
         }},
        {"NCRE provinces",
         "/pellak/rest/score/queryNcreProvince",
         "GET",
         false,
         R"({"code":0,"result":true,"obj":[{"id":11,"name":"北京"}]})",
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) { PortAPI::getQueryNcreProvince(s, keep<Dates>(o), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value.at(0).objectAs<ExamDateVO>()->strContent, "北京"); }},
        {"NCRE levels",
         "/pellak/rest/score/queryNcreSubject",
         "GET",
         false,
         R"({"code":0,"result":true,"obj":[{"id":1,"name":"二级","parent":0,"childSubject":[)"
         R"({"id":11,"name":"C","parent":1},{"id":12,"name":"Java","parent":1},)"
         R"({"id":13,"name":"Python","parent":1,"state":2}]}]})",
         {{"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::getQueryNcreSubject(s, keep<std::vector<std::shared_ptr<SubjectVO>>>(o), o.failed());
         },
         [](const Outcome& o) {
             const auto level = o.value.at(0).objectAs<SubjectVO>();
             // Fatal on a wrong size, because the lines below index the vector directly, up to
             // element 2.
             ASSERT_EQ(level->childSubjects.size(), 3u);
             EXPECT_EQ(level->childSubjects[0]->strContent, "C");
             EXPECT_TRUE(level->childSubjects[0]->childSubjects.empty());
             EXPECT_EQ(level->childSubjects[2]->states, 2);
             EXPECT_EQ(level->childSubjects[2]->numParent, 1);
         }},
        {"NCRE result",
         "/records/pellak/rest/score/queryNcre",
         "GET",
         false,
         R"({"code":0,"result":true,"obj":{"userName":"张三","type":"二级C","year":"2025","month":"9",)"
         R"("examCardNum":"N1","score":"78","isPass":true}})",
         {{"name", "张三"},
          {"ncreDate", "3"},
          {"ncreProvince", "11"},
          {"ncreSubject", "12"},
          {"validCode", "ab"},
          {"state", "s2"},
          {"idCardNum", "1101"}},
         {"examCardNum"},
         [](auto& s, auto& o) {
             // The blank fifth argument is examCardNum, which spaces alone do not fill, so it is
             // left out. The candidate is identified by idCardNum "1101" instead. The arguments
             // are positional strings, so a swapped pair would still compile and show up just in
             // the fields sent.
             PortAPI::getQueryNcre(s, "张三", "3", "11", "12", "  ", "1101", "ab", "s2",
                                   keep<std::shared_ptr<ScoreVO>>(o), o.failed());
         },
         [](const Outcome& o) {
             const auto score = o.value.objectAs<ScoreVO>();
             EXPECT_EQ(score->totalScore, 78);
             EXPECT_TRUE(score->isPass);
             EXPECT_EQ(score->strYear, "2025");
             // ScoreVO takes the reply's "examCardNum" into idCardNum: "N1" comes from the answer,
             // not from the "1101" that was sent.
             EXPECT_EQ(score->idCardNum, "N1");
         }},
    };
    // Taken by reference, so that the change lands in the entries checkOperations receives.
    // Setting both members here spares each entry from repeating them.
    for (auto& c : cases) {
        c.refusalToasts = {};
        c.networkToasts = {};
    }
    checkOperations(cases);
}

TEST_F(ScoreOperationsTest, RefusalsHandOnTheServersText) {
    // Four ways to be refused: "result" false despite code 0, a code other than 0 despite "result"
    // true, a code that is not a number, and no "result" at all. In the last one the missing code
    // reads as 0, so the missing "result" alone refuses it.
    const std::pair<const char*, const char*> replies[] = {
        {R"({"code":0,"result":false,"msg":"验证码错误"})", "验证码错误"},
        {R"({"code":1,"result":true,"msg":"查询失败"})", "查询失败"},
        {R"({"code":[0],"result":true,"msg":"代码不是数"})", "代码不是数"},
        {R"({"msg":"无结果"})", "无结果"},
    };
    for (const auto& [reply, text] : replies) {
        script("/records/pellak/rest/score/queryCet", reply);
        Outcome o;
        // No success block is passed, since each of these replies has to end in the failure block.
        PortAPI::getQueryCet(*sender, "张三", "E1", std::nullopt, std::nullopt, std::nullopt, nullptr,
                             o.failed());
        finish(o);
        EXPECT_EQ(o.failure->value.textOr(), text);
        // The server did answer, so a refusal must stay distinguishable from a request that never
        // got a usable reply.
        EXPECT_FALSE(o.failure->isNetworkFailure());
    }
    EXPECT_TRUE(toasts().empty());

    // A reply without "code" reads it as 0: with "result" true it is the result.
    script("/records/pellak/rest/score/queryCet", R"({"result":true,"obj":{"name":"张三"}})");
    std::shared_ptr<ScoreVO> uncoded;
    Outcome withoutCode;
    PortAPI::getQueryCet(*sender, "张三", "E1", std::nullopt, std::nullopt, std::nullopt,
                         withoutCode.result(uncoded), withoutCode.failed());
    finish(withoutCode);
    EXPECT_EQ(withoutCode.successes, 1);

    // A captcha request answered: the result carries the picture to solve.
    script("/records/pellak/rest/score/queryCet",
           R"({"code":0,"result":true,"obj":{"codeUrl":"http://img/c2.png"}})");
    std::shared_ptr<ScoreVO> score;
    Outcome again;
    // Here the exam card number is the missing one, and idCardNum, validCode and state are given.
    // The reply is accepted as a success although it holds no scores, just the next picture.
    PortAPI::getQueryCet(*sender, "张三", std::nullopt, "1101", "x", "s", again.result(score),
                         again.failed());
    finish(again);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->codeUrl, "http://img/c2.png");
    // A result kept on the device never carries a captcha.
    const auto kept = ScoreVO::unarchive(model::archive(kit::Value(score)));
    // Stops the test before kept is dereferenced, should the archive not read back.
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->codeUrl.has_value());
}

// A level's children are read without children of their own, even when a reply nests deeper.
TEST_F(ScoreOperationsTest, ALevelsChildrenHaveNoChildren) {
    script("/pellak/rest/score/queryNcreSubject",
           R"({"code":0,"result":true,"obj":[{"id":1,"name":"二级","childSubject":[)"
           R"({"id":11,"name":"C","childSubject":[{"id":99,"name":"深"}]}]}]})");
    Outcome o;
    PortAPI::getQueryNcreSubject(*sender, keep<std::vector<std::shared_ptr<SubjectVO>>>(o), o.failed());
    finish(o);
    const auto level = o.value.at(0).objectAs<SubjectVO>();
    ASSERT_EQ(level->childSubjects.size(), 1u);
    // The reply gives child 11 a child of its own, 99. Child 11 must survive and 99 must be
    // dropped.
    EXPECT_TRUE(level->childSubjects[0]->childSubjects.empty());
}

} // namespace
} // namespace pellak::testing
