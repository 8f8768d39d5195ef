// The school configuration store (one text per school, parsed afresh by type) and the countdown
// store.

#include "Entity/ConfigureVO.h"
#include "Entity/SingleRemindVO.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellak::testing {
namespace {

// Holds its irregularities on purpose: a module that is only a string, a school system with a
// score but no course, another with nothing but its identity, and an empty list of disabled
// modules.
const char* kConfiguration = R"({"lastUpdate":1449888000,
    "modules":[{"name":"课程表","moduleCode":"1"},"junk",{"name":"成绩","moduleCode":"2"}],
    "homeImg":{"ios":{"img":"http://i/1.png"}},
    "edu":[{"identity":"2","score":{"type":"1","dataUrl":"http://s"},"info":{"url":"http://auth"}},
           {"identity":"3"}],
    "mobile":{"name":"移动"},
    "disModules":[]})";

// The tests share one store and one user default naming the current school. Both are set up anew
// for each test, which begins as school "10" with no configuration row.
class ConfigureStoreTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ObjectStore::reset();
        school("10");
    }
    void TearDown() override {
        ObjectStore::reset();
        Test::TearDown();
    }
    // Switches the current school, which decides the row that later reads and writes of the
    // configuration go to.
    static void school(const char* id) {
        kit::UserDefaults::standard().setObject(kit::Value(id), "userSchoolId");
    }
    // Goes through the entry that takes the configuration as text; the one that takes a parsed
    // value has a test of its own below.
    static void store(const kit::Value& text) {
        ConfigureServiceTool::createOrUpdateConfigureData(text, ObjectStore::context());
    }
    // A COUNT query yields exactly one row even for an empty table, so a single step is enough.
    static int rows() {
        auto query = ObjectStore::context().prepare("SELECT COUNT(*) FROM ConfigureEntity");
        query.step();
        return static_cast<int>(query.integer(0));
    }
};

// The type numbers pick these parts: 0 the modules, 1 the iOS home picture, 2 the school systems,
// 3 the mobile entry, 4 the disabled modules and 5 the time of the last update. A number outside
// that range reads as none.
TEST_F(ConfigureStoreTest, EachTypeReadsItsPart) {
    store(kit::Value(kConfiguration));
    const kit::Value modules = GetConfigureInfoTool::getConfigureByType(0);
    ASSERT_EQ(modules.count(), 2u); // the element that is not an object is skipped
    EXPECT_EQ(modules.at(1).objectAs<ModuleVO>()->name, "成绩");
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(1).objectAs<HomeImgVO>()->img, "http://i/1.png");
    const kit::Value edu = GetConfigureInfoTool::getConfigureByType(2);
    ASSERT_EQ(edu.count(), 2u);
    const auto student = edu.at(0).objectAs<EduVO>();
    EXPECT_EQ(student->score->dataUrl, "http://s");
    ASSERT_TRUE(student->course); // always there, empty without its key
    EXPECT_FALSE(student->course->dataUrl);
    EXPECT_EQ(student->info->url, "http://auth");
    EXPECT_FALSE(edu.at(1).objectAs<EduVO>()->info);
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(3).objectAs<ModuleVO>()->name, "移动");
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(4).count(), 0u);
    // An empty list that is present must stay a list, so that a caller can tell it from a missing
    // one, which reads as none.
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(4).isArray());
    // The number in the JSON comes back as text.
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(5).textOr(), "1449888000");
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(6).isNone());
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(-1).isNone());
}

// The cases go one after another into the same school's row, so a part left over from an earlier
// configuration would show as well.
TEST_F(ConfigureStoreTest, MissingBrokenOrHostileConfigurationsReadNothing) {
    // Seven hundred lists opened inside one another and never closed.
    std::string deep(700, '[');
    struct Case {
        const char* name;
        std::string text;
    };
    // The text with the NUL byte is given its length, 15, because a plain literal would end at the
    // NUL and lose the closing brace. The last case is valid JSON in which each part has the wrong
    // kind, such as a string in place of the module list.
    const Case cases[] = {
        {"no modules", R"({"lastUpdate":1})"},
        {"not JSON", "{modules"},
        {"a list", "[]"},
        {"deep nesting", deep},
        {"NUL byte", std::string("{\"modules\":[]\0}", 15)},
        {"modules not a list", R"({"modules":"1,2","edu":{},"homeImg":"x","mobile":[]})"},
    };
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(0).isNone()); // no row yet
    for (const auto& c : cases) {
        store(kit::Value(c.text));
        // Stops before type 5, because the first case does have a lastUpdate that can be read.
        for (int type = 0; type <= 4; ++type) {
            EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(type).isNone())
                << c.name << " type " << type;
        }
    }
}

// A school's second text updates its row and does not add another, and a different school gets a
// row of its own.
TEST_F(ConfigureStoreTest, OneRowPerSchoolAndBlankTextsKeepThePrevious) {
    store(kit::Value(R"({"lastUpdate":1})"));
    store(kit::Value(R"({"lastUpdate":2})"));
    // Four forms of nothing: no value, empty text, only whitespace, and the text "(null)". None of
    // them may wipe out the configuration already there.
    for (const kit::Value& blank : {kit::Value(), kit::Value(""), kit::Value(" \n "), kit::Value("(null)")}) {
        store(blank);
    }
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(5).textOr(), "2");

    school("17");
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(5).isNone());
    store(kit::Value(R"({"lastUpdate":3})"));
    EXPECT_EQ(rows(), 2);
    school("10");
    // Returning to the first school finds its own text again, untouched by what school "17" stored
    // in between.
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(5).textOr(), "2");

    // A school id that would change the statement if it were formatted into it stays a value.
    school("10' OR '1'='1");
    EXPECT_TRUE(GetConfigureInfoTool::getConfigureByType(5).isNone());
}

// The login hands the configuration over as a value, the same on nearly every login.
TEST_F(ConfigureStoreTest, AConfigurationValueIsWrittenOnlyWhenItsTextChanges) {
    // SQLite's running count of rows inserted, updated or deleted on this connection. It rises
    // even when an update writes the same content again, which comparing the stored text could not
    // show.
    auto changes = [] {
        auto query = ObjectStore::context().prepare("SELECT total_changes()");
        query.step();
        return query.integer(0);
    };
    // Reads the row of school "10" directly, whatever the current school is, and gives empty text
    // when there is no such row.
    auto storedText = [] {
        auto query =
            ObjectStore::context().prepare("SELECT configuredata FROM ConfigureEntity WHERE configureId = ?");
        query.bind(1, kit::Value("10"));
        return query.step() == kit::sql::Step::Row ? query.text(0) : std::string();
    };
    auto storeValue = [](const kit::Value& configuration) {
        ConfigureServiceTool::createOrUpdateConfigure(configuration, ObjectStore::context());
    };

    const kit::Value first = kit::json::parse(kConfiguration);
    storeValue(first);
    // Taken after the first write, so the checks below count only what comes later.
    const auto written = changes();
    EXPECT_EQ(storedText(), *kit::json::write(first));
    // The same configuration read afresh, as the next login brings it: nothing written.
    storeValue(kit::json::parse(kConfiguration));
    EXPECT_EQ(changes(), written);

    // The tree handed over before, changed by its owner afterwards, is a new configuration.
    first.dictionary()->set("lastUpdate", kit::Value(1449974400));
    // The value passed is the same tree as before, with new content. Recognising it by identity
    // would skip a write that is needed; only its text tells the difference.
    storeValue(first);
    EXPECT_EQ(changes(), written + 1);
    EXPECT_EQ(storedText(), *kit::json::write(first));
    EXPECT_EQ(GetConfigureInfoTool::getConfigureByType(5).textOr(), "1449974400");
    // Back to the first text, which now differs from the stored one. The comparison is with the
    // latest text, not with any text ever written, so this counts as a second write.
    storeValue(kit::json::parse(kConfiguration));
    EXPECT_EQ(changes(), written + 2);
    EXPECT_EQ(storedText(), *kit::json::write(kit::json::parse(kConfiguration)));

    // Another school gets its row even when the configuration is the one written last.
    school("17");
    // Comparing the text alone would skip this write, so the school has to be part of the
    // comparison.
    storeValue(kit::json::parse(kConfiguration));
    EXPECT_EQ(rows(), 2);

    // A value JSON cannot express stores nothing and leaves the row as it was.
    school("10");
    // A date has no form in JSON, so there is no text to store.
    storeValue(kit::Value(kit::Dictionary{{"lastUpdate", kit::Value(kit::Date())}}));
    EXPECT_EQ(storedText(), *kit::json::write(kit::json::parse(kConfiguration)));
}

// The stored configuration as last read or compared is remembered, never past a change behind it.
TEST_F(ConfigureStoreTest, AConfigurationChangedBehindTheRememberedOneIsSeen) {
    auto& context = ObjectStore::context();
    const auto path = context.path();
    // The second case opens the same database through its file, which needs a real path.
    ASSERT_FALSE(path.empty());
    auto lastUpdate = [] { return GetConfigureInfoTool::getConfigureByType(5).textOr(); };
    const kit::Value kept(R"({"lastUpdate":1})");

    struct Case {
        const char* name;
        // Changes or removes the stored row without the store function's normal, lasting write.
        std::function<void()> behind;
        const char* seen; // the lastUpdate read right after
    };
    // In the rollback case the transaction ends with its scope and is not committed, so "4" is
    // visible inside it and "1" again afterwards. The last case leaves no row, so the read gives
    // empty text.
    const Case cases[] = {
        {"a write on the same connection",
         [&] { context.run("UPDATE ConfigureEntity SET configuredata = '{\"lastUpdate\":2}'"); }, "2"},
        {"another connection's commit",
         [&] {
             kit::sql::Database other;
             ASSERT_TRUE(other.open(path));
             ASSERT_TRUE(other.run("UPDATE ConfigureEntity SET configuredata = '{\"lastUpdate\":3}'"));
         },
         "3"},
        {"a rolled back transaction",
         [&] {
             kit::sql::Transaction transaction(context);
             store(kit::Value(R"({"lastUpdate":4})"));
             // Stored a second time inside the transaction, so that the text is also compared
             // there and a remembered "4" would outlive the rollback if nothing dropped it.
             store(kit::Value(R"({"lastUpdate":4})"));
             EXPECT_EQ(lastUpdate(), "4");
         },
         "1"},
        {"the store set aside", [&] { ASSERT_TRUE(ObjectStore::setAside(context)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing twice and reading twice makes sure that both the comparison and the read have
        // had the chance to remember the text before it is changed behind them.
        store(kept);
        store(kept);
        EXPECT_EQ(lastUpdate(), "1");
        EXPECT_EQ(lastUpdate(), "1");
        c.behind();
        EXPECT_EQ(lastUpdate(), c.seen);
        // The login's configuration, compared with what is stored now, is written again.
        store(kept);
        // The text is the one this test stored before, yet it has to be written again because the
        // row no longer holds it. A skipped write would still show the changed value or nothing.
        EXPECT_EQ(lastUpdate(), "1");
        EXPECT_EQ(rows(), 1);
    }
}

// Builds a countdown record that is not yet stored. A null school id leaves the field unset, which
// is different from the text "0".
std::shared_ptr<SingleRemindVO> remind(const char* rid, const char* time, const char* schoolId) {
    auto record = SingleRemindVO::create();
    record->rid = rid;
    record->time = time;
    record->schoolId = schoolId ? std::optional<std::string>(schoolId) : std::nullopt;
    record->lable = "考试";
    return record;
}

// A new record keeps the school id "0", while any other id, or none, is replaced by the current
// school. Here "99" and the missing id both become "10".
TEST_F(ConfigureStoreTest, CountdownsKeepTheirSchoolRuleAndListTodayOnwards) {
    auto& context = ObjectStore::context();
    const auto keep = remind("1", "2025-12-12", "0");
    const auto other = remind("2", "2025-12-11", "99");
    const auto none = remind("3", "2026-01-01", nullptr);
    const auto broken = remind("4", "not a date", "0");
    for (const auto& record : {keep, other, none, broken}) {
        ConfigureServiceTool::createOrUpdateSingleRemindData(record, context);
    }
    // The id is checked on the records themselves, as storing changes the object passed in and not
    // only its row.
    EXPECT_EQ(keep->schoolId, "0");
    EXPECT_EQ(other->schoolId, "10");
    EXPECT_EQ(none->schoolId, "10");

    // Today is 2025-12-12 in this fixture, so record 1 is just included. Record 2 is a day too old
    // and record 4 has no readable date; both are left out here but still counted by the
    // unfiltered list.
    const auto upcoming = ConfigureServiceTool::selectAllSingleRemind(context);
    ASSERT_EQ(upcoming.size(), 2u);
    EXPECT_EQ(upcoming[0]->rid, "1"); // today
    EXPECT_EQ(upcoming[1]->rid, "3");
    EXPECT_EQ(upcoming[0]->lable, "考试");
    EXPECT_EQ(ConfigureServiceTool::selectAllSingleRemindWithOutFilter(context).size(), 4u);

    // An update keeps one row and takes the record's school id as it is.
    other->content = "改了";
    other->schoolId = "55";
    ConfigureServiceTool::createOrUpdateSingleRemindData(other, context);
    const auto all = ConfigureServiceTool::selectAllSingleRemindWithOutFilter(context);
    // Still four rows, as the record is found again by its rid. It comes first although it was
    // stored second, having the earliest date.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->content, "改了");
    EXPECT_EQ(all[0]->schoolId, "55");

    ConfigureServiceTool::deleteSingleRemindByRid("1", context);
    EXPECT_EQ(ConfigureServiceTool::selectAllSingleRemind(context).size(), 1u);
    ConfigureServiceTool::clearSingleRemind(context);
    EXPECT_FALSE(ConfigureServiceTool::selectFirstSingleRemind(context));
}

// Covers the path from a server reply to a record: the time is shortened to its date, and the days
// are counted from today to that date, negative once it has passed.
TEST_F(ConfigureStoreTest, CountdownRecordsFromRepliesCountTheDaysLeft) {
    // The fixture's today is 2025-12-12.
    struct Case {
        const char* reply;
        // An unset day means that no date could be read, which is not the same as "0", today.
        std::optional<std::string> time, day;
    };
    // From 2025-12-12 to 2026-01-01 is 19 days to the end of December and one more, so "20". Text
    // that is no date is kept whole and gets no day, and a number becomes its text.
    const Case cases[] = {
        {R"({"id":5,"time":"2025-12-12 08:00:00","label":"a"})", "2025-12-12", "0"},
        {R"({"time":"2025-12-20"})", "2025-12-20", "8"},
        {R"({"time":"2026-01-01"})", "2026-01-01", "20"},
        {R"({"time":"2025-12-01"})", "2025-12-01", "-11"},
        {R"({"time":"明天的考试在图书馆"})", "明天的考试在图书馆", std::nullopt},
        {R"({"time":12})", "12", std::nullopt},
        {R"({"time":null})", std::nullopt, std::nullopt},
        {R"([1])", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto record = SingleRemindVO::createCourseRemindVOByDic(kit::json::parse(c.reply));
        // There is a record even for a reply that is not an object; only its fields stay unset.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->time, c.time) << c.reply;
        EXPECT_EQ(record->day, c.day) << c.reply;
    }
    const auto first = SingleRemindVO::createCourseRemindVOByDic(kit::json::parse(cases[0].reply));
    // The reply gives the id as a number, while the record keeps it as text.
    EXPECT_EQ(first->rid, "5");
    EXPECT_EQ(first->lable, "a");
}

} // namespace
} // namespace pellak::testing
