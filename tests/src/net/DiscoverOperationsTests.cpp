// The discovery page data, the weather text and the school query: requests, results and the
// failure roads.

#include "Entity/FindMainEntity.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+Discover.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// Drives the discover operations against a scripted server and judges each one twice: by the
// callbacks counted in an Outcome and by the request the server last received. The page operation
// goes through the shared table check, while the weather and school operations loop over their own
// replies. SetUp lays two settings over what the base fixture prepared, and the expected weather
// query depends on them.
class DiscoverOperationsTest : public PortAPITest {
protected:
    void SetUp() override {
        PortAPITest::SetUp();
        // Weather has its own server setting, so it is pointed at the local server too; otherwise
        // the scripted yql path would not be the one asked.
        kit::Settings::override("WeatherServer", kit::Value(server.baseURL()));
        // The trailing quote belongs to the input. The expected query holds text='杭州' with a
        // single closing quote, so the one from the setting must not reach the statement.
        kit::Settings::override("SchoolCity", kit::Value("杭州'"));
    }
};

TEST_F(DiscoverOperationsTest, ByTheTable) {
    std::vector<OperationCase> cases = {
        {"discovery page",
         "/pellak/rest/discover/getMainPage",
         "GET",
         false,
         R"({"result":1,"activityDTOList":[{"id":1}]})",
         {{"type", "1"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::getMainPage(
                 s, [&o](const auto& page) { ++o.successes, o.value = kit::Value(page); }, o.failed());
         },
         [](const Outcome& o) {
             EXPECT_TRUE(o.value.objectAs<FindMainEntity>());
             // Besides reaching the callback, the page must be left in the user defaults as a
             // dictionary.
             EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("kFindMainInfo").isDictionary());
         }},
    };
    for (auto& c : cases) {
        c.refusalToasts = {};
        c.networkToasts = {};
    }
    checkOperations(cases);
}

TEST_F(DiscoverOperationsTest, WeatherTexts) {
    struct Case {
        const char* reply;
        bool succeeds;
        std::string text;
        kit::Value code;
    };
    // Both temperatures give low~high, so 30 and 22 become 22~30℃; one alone stands by itself, as
    // text or number. A channel of the wrong type still succeeds with the fallback text, but a
    // reply without results fails.
    const Case cases[] = {
        {R"({"query":{"results":{"channel":{"item":{"forecast":{"high":"30","low":"22","code":"32"}}}}}})",
         true, "22~30℃", kit::Value("32")},
        {R"({"query":{"results":{"channel":{"item":{"forecast":{"low":22}}}}}})", true, "22℃", kit::Value()},
        {R"({"query":{"results":{"channel":{"item":{"forecast":{"high":30}}}}}})", true, "30℃", kit::Value()},
        {R"({"query":{"results":{"channel":"x"}}})", true, "无法获取天气", kit::Value()},
        {R"({"query":{"count":0}})", false, "", kit::Value()},
        {R"({"query":"x"})", false, "", kit::Value()},
    };
    for (const auto& c : cases) {
        script("/v1/public/yql", c.reply);
        Outcome outcome;
        std::string text;
        // Starting from "unset" shows that a missing code is delivered as none, not merely left
        // unwritten.
        kit::Value code = kit::Value("unset");
        PortAPI::getWeather(
            *sender,
            [&](const std::string& t, const kit::Value& k) { ++outcome.successes, text = t, code = k; },
            outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.successes == 1, c.succeeds) << c.reply;
        if (c.succeeds) {
            EXPECT_EQ(text, c.text) << c.reply;
            EXPECT_EQ(code, c.code) << c.reply;
        }
    }
    const auto request = server.lastRequest();
    EXPECT_EQ(request->param("q"),
              "select item.forecast from weather.forecast(1) where woeid in (select woeid from "
              "geo.places(1) where text='杭州') and u='c'");
    EXPECT_EQ(request->param("format"), "json");
    EXPECT_FALSE(request->hasParam("schoolId"));
    EXPECT_TRUE(toasts().empty());
}

TEST_F(DiscoverOperationsTest, SchoolQueryNeedsOnlyTheSchoolRecord) {
    // The result field does not decide: 0 with a record succeeds, while 1 without a record, or
    // with text in its place, fails.
    for (const auto& [reply, succeeds] :
         {std::pair{R"({"result":0,"schoolDTO":{"teachWeek":9}})", true}, std::pair{R"({"result":1})", false},
          std::pair{R"({"result":1,"schoolDTO":"x"})", false}}) {
        script("/pellak/rest/school/getSchool", reply);
        Outcome outcome;
        kit::Value week;
        PortAPI::getSchool(
            *sender, "10",
            [&](const kit::Value&, const kit::Value&, const kit::Value& w) { ++outcome.successes, week = w; },
            outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.successes == 1, succeeds) << reply;
        if (succeeds) {
            EXPECT_EQ(week.integerValue(), 9);
        }
    }
    const auto request = server.lastRequest();
    // Comparing the whole query also proves that no common parameter was added.
    EXPECT_EQ(request->query, "schoolId=10");
}

} // namespace
} // namespace pellak::testing
