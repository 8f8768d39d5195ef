// The timetable store: slots keyed by id and owner, slots without an id kept apart, the week and
// weekday queries, values that must never change the query, and the term start.

#include "Entity/CourceVO.h"
#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "store/CourceDataService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace pellak::testing {
namespace {

// Each test works on its own in-memory database, opened in SetUp and passed to every service call
// that touches the store, so no rows pass from one test to the next. A test builds records with
// slot(), writes them through the service with put(), and then looks from two sides: at the raw
// table with rows(), and through the service's queries with namesInWeek(). No tables are made
// here, so the service has to cope with an empty database. Tests that need a file or a second
// connection open one themselves.
class TimetableStoreTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ASSERT_TRUE(db.open(":memory:"));
    }

    static std::shared_ptr<CourseTime> slot(const std::string& ctid, const std::string& weeks,
                                            const std::string& day = "1", const std::string& course = "c1") {
        auto made = CourseTime::create();
        made->ctid = ctid;
        made->usercourseid = course;
        made->classrome = "A101";
        made->weeks = weeks;
        made->day = day;
        made->begin = "1";
        made->end = "2";
        return made;
    }
    // The course-level values travel as arguments beside the slot, not inside it. Varying the name
    // lets a test tell which of several writes to one id survived.
    void put(const std::shared_ptr<CourseTime>& s, const std::string& owner,
             const std::string& name = "高数") {
        CourceDataService::createOrUpdateCourceTime(*s, name, "李明", "t1", owner, "备注", db);
    }
    // Counts the rows of all owners by plain SQL, so it also sees rows that an owner's query would
    // leave out. The step must come first, as it fetches the single row that COUNT gives.
    int rows() {
        auto query = db.prepare("SELECT COUNT(*) FROM CourseTimeEntity");
        query.step();
        return static_cast<int>(query.integer(0));
    }
    // Gives one "name/ctid" text for each slot found, such as "新/10", with "?" for a missing name.
    // The service's order is kept, so tests that compare whole vectors check the order too.
    std::vector<std::string> namesInWeek(const std::string& week, const std::string& owner) {
        std::vector<std::string> names;
        for (const auto& found : CourceDataService::selectCourceTimeByWeek(week, owner, db)) {
            names.push_back(found->coursename.value_or("?") + "/" + found->ctid);
        }
        return names;
    }

    kit::sql::Database db;
};

TEST_F(TimetableStoreTest, UpsertKeepsOneRowPerIdAndOwner) {
    // The second write has the id and owner of the first and replaces it; the third shares only
    // the id and adds a row. Three writes therefore leave two rows.
    put(slot("10", "1,2"), "1", "旧");
    put(slot("10", "1,3"), "1", "新");
    put(slot("10", "1,2"), "2", "同学");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(namesInWeek("3", "1"), std::vector<std::string>{"新/10"});
    EXPECT_EQ(namesInWeek("1", "2"), std::vector<std::string>{"同学/10"});

    // The stored record gives back the plain list and the course-level values of the call.
    const auto read = CourceDataService::selectCourseWithUserID("1", db);
    // This has to stop the test on failure, because the lines below index the first element.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->weeks, "1,3");
    EXPECT_EQ(read[0]->teacherName, "李明");
    EXPECT_EQ(read[0]->userid, "1");
    EXPECT_EQ(read[0]->remarks, "备注");
    // Raw SQL shows the stored form, which the service hides on reading: "1,3" is kept as ",1,3,".
    // With a comma at both ends each week stands between two commas, so ",1," cannot be found
    // inside ",11,13,".
    auto raw = db.prepare("SELECT weeks FROM CourseTimeEntity WHERE userid = '1'");
    raw.step();
    EXPECT_EQ(raw.text(0), ",1,3,");

    CourceDataService::deleteCourceTimeByUserId("1", db);
    EXPECT_FALSE(CourceDataService::selectIsCourceTimeByUserId("1", db));
    // Owner 2 holds a slot with the same id 10, which the delete for owner 1 must leave in place.
    EXPECT_TRUE(CourceDataService::selectIsCourceTimeByUserId("2", db));
}

TEST_F(TimetableStoreTest, SlotsWithoutAnIdNeverOverwriteEachOther) {
    // An empty id, "-1" and "0" each count as having no id. Each pair would shrink to one row if
    // its text were used as a key; instead all six come back, in the order written.
    put(slot("", "1"), "1", "甲");
    put(slot("", "1"), "1", "乙");
    put(slot("-1", "1"), "1", "丙");
    put(slot("-1", "1"), "1", "丁");
    put(slot("0", "1"), "1", "戊");
    put(slot("0", "1"), "1", "己");
    EXPECT_EQ(namesInWeek("1", "1"),
              (std::vector<std::string>{"甲/", "乙/", "丙/-1", "丁/-1", "戊/0", "己/0"}));
}

TEST_F(TimetableStoreTest, WeekMatchesWholeNumbersOnly) {
    put(slot("1", "1,3"), "1", "一三");
    put(slot("2", "11,13"), "1", "十一");
    put(slot("3", ""), "1", "无周");
    EXPECT_EQ(namesInWeek("1", "1"), std::vector<std::string>{"一三/1"});
    EXPECT_EQ(namesInWeek("3", "1"), std::vector<std::string>{"一三/1"});
    EXPECT_EQ(namesInWeek("13", "1"), std::vector<std::string>{"十一/2"});
    EXPECT_TRUE(namesInWeek("2", "1").empty());
    // A slot without weeks is in no week, and reads back with none.
    const auto all = CourceDataService::selectCourseWithUserID("1", db);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->weeks, "");
}

TEST_F(TimetableStoreTest, HostileWeekAndOwnerTextsFindNothingAndChangeNothing) {
    put(slot("1", "1,2"), "1");
    put(slot("2", "1,2"), "2");
    // Several of these would match the stored ",1,2," if used carelessly: "%" and "_" are LIKE
    // wildcards, and "1,2" is a piece of the text. The string with length 2 keeps its zero byte,
    // so it differs from "1", and the run of nines is far beyond any integer type.
    for (const std::string& week :
         std::vector<std::string>{"", "1' OR '1'='1", "%", "_", ",1,", "1,2", "-1", "１",
                                  std::string("1\0", 2), std::string(100000, '9')}) {
        EXPECT_TRUE(CourceDataService::selectCourceTimeByWeek(week, "1", db).empty()) << week;
        // The slot has owner "1" and weekday "1", so the week text alone must make this false.
        EXPECT_FALSE(CourceDataService::selectCourceTimeByWeek(week, "1", "1", db)) << week;
    }
    for (const std::string& owner :
         std::vector<std::string>{"1' OR '1'='1", "1 OR 1=1", "%", "", std::string("1\0", 2)}) {
        EXPECT_TRUE(CourceDataService::selectCourceTimeByWeek("1", owner, db).empty()) << owner;
        // The delete runs with the same texts as the query; the row count after the loop shows
        // that none of them widened it to a real owner.
        CourceDataService::deleteCourceTimeByUserId(owner, db);
    }
    EXPECT_EQ(rows(), 2);
    // A leading zero still names the week.
    EXPECT_EQ(namesInWeek("01", "1").size(), 1u);
}

TEST_F(TimetableStoreTest, WeekdayTestAndCourseOrder) {
    put(slot("1", "2", "3"), "1");
    EXPECT_TRUE(CourceDataService::selectCourceTimeByWeek("2", "1", "3", db));
    EXPECT_FALSE(CourceDataService::selectCourceTimeByWeek("1", "1", "3", db)); // only in other weeks
    EXPECT_FALSE(CourceDataService::selectCourceTimeByWeek("2", "1", "4", db));

    // Together with the slot on day 3, these are written in the day order 3, 5, 2, 7 and must come
    // back sorted by day. Slot 8 shares day 2 but belongs to another course, so it stays out of
    // the list.
    put(slot("5", "1", "5"), "1");
    put(slot("6", "1", "2"), "1");
    put(slot("7", "1", "7"), "1");
    put(slot("8", "1", "2", "other"), "1");
    std::vector<std::string> days;
    for (const auto& s : CourceDataService::selectCourceTimeByID("c1", "1", db)) {
        days.push_back(s->day);
    }
    EXPECT_EQ(days, (std::vector<std::string>{"2", "3", "5", "7"}));

    CourceDataService::deleteCourceTimeByUserId("1", "c1", db);
    // Four of the five slots belong to "c1", which leaves the one of "other".
    EXPECT_EQ(rows(), 1);
}

TEST_F(TimetableStoreTest, DeleteBySlotIdReachesEveryOwner) {
    put(slot("9", "1"), "1");
    put(slot("9", "1"), "2");
    put(slot("10", "1"), "2");
    EXPECT_TRUE(CourceDataService::selectIsCource("9", "2", db));
    // Only the slot id is given, so id 9 goes for both owners and slot 10 remains.
    CourceDataService::deleteCourceTime("9", db);
    EXPECT_FALSE(CourceDataService::selectIsCource("9", "1", db));
    EXPECT_EQ(CourceDataService::selectCourceTimeAll(db).size(), 1u);
    CourceDataService::deleteAllCourceTime(db);
    EXPECT_EQ(rows(), 0);
}

TEST_F(TimetableStoreTest, ReplacingAnOwnersSlotsIsAllOrNothing) {
    put(slot("1", "1"), "1", "旧课");
    put(slot("1", "1"), "2", "同学的");
    std::vector<CourceDataService::SlotOfCourse> slots;
    for (int i = 0; i < 3; ++i) {
        slots.push_back({slot(std::to_string(100 + i), "1"), "新课", "", "", "", {}});
    }
    EXPECT_TRUE(CourceDataService::replaceCourceTimes("1", slots, db));
    // Three rather than four: the owner's earlier slot is gone, while the other owner's slot with
    // the same id stays.
    EXPECT_EQ(namesInWeek("1", "1").size(), 3u);
    EXPECT_EQ(namesInWeek("1", "2").size(), 1u);

    // A write that fails part-way leaves the earlier timetable.
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON CourseTimeEntity WHEN NEW.ctid = '202'"
            " BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The ids are 200, 201 and 202, and the trigger refuses the last. SQLite's ABORT undoes just
    // the failing statement, so the earlier changes go only if the whole replacement is rolled
    // back.
    std::vector<CourceDataService::SlotOfCourse> failing;
    for (int i = 0; i < 3; ++i) {
        failing.push_back({slot(std::to_string(200 + i), "1"), "坏", "", "", "", {}});
    }
    EXPECT_FALSE(CourceDataService::replaceCourceTimes("1", failing, db));
    EXPECT_EQ(namesInWeek("1", "1"), (std::vector<std::string>{"新课/100", "新课/101", "新课/102"}));
}

TEST_F(TimetableStoreTest, ManySlotsOfOneOwner) {
    std::vector<CourceDataService::SlotOfCourse> slots;
    for (int i = 0; i < 2000; ++i) {
        slots.push_back({slot(std::to_string(i), i % 2 ? "1,3" : "2,4"), "课", "", "", "", {}});
    }
    EXPECT_TRUE(CourceDataService::replaceCourceTimes("1", slots, db));
    // Odd numbers from 0 to 1999 get weeks "1,3", which makes 1000 slots in week 3.
    EXPECT_EQ(CourceDataService::selectCourceTimeByWeek("3", "1", db).size(), 1000u);
}

TEST_F(TimetableStoreTest, TermStartKeepsTheLatestVisibleText) {
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(db), "");
    CourceDataService::createOrUpdateCourceTime(std::string("2026-02-24"), db);
    CourceDataService::createOrUpdateCourceTime(std::string("2026-09-07"), db);
    CourceDataService::createOrUpdateCourceTime(std::string("2026-09-07"), db);
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(db), "2026-09-07");
    EXPECT_TRUE(CourceDataService::selectOpenTime("2026-09-07", db));
    EXPECT_FALSE(CourceDataService::selectOpenTime("2026-02-24", db));

    db.run("DELETE FROM SchoolOpenEnity");
    // Written straight into the table, past the service. These rows and the NULL below must read
    // as no term start, and the clean-up must remove all four.
    for (const char* bad : {"(null)", "  \n", ""}) {
        db.run("INSERT INTO SchoolOpenEnity(schooolOpen) VALUES(?)", {kit::Value(bad)});
    }
    db.run("INSERT INTO SchoolOpenEnity(schooolOpen) VALUES(NULL)");
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(db), "");
    CourceDataService::deleteErrorOpenTime(db);
    auto count = db.prepare("SELECT COUNT(*) FROM SchoolOpenEnity");
    count.step();
    EXPECT_EQ(count.integer(0), 0);
}

// Every login brings the term start again: the same one writes nothing, a new one is written
// once, and one changed behind the service's back is seen, however it was changed.
TEST_F(TimetableStoreTest, TheSameTermStartWritesNothingAndAChangeBehindItIsSeen) {
    const auto path = home() / "term.sqlite";
    // A file replaces the in-memory database because a second connection has to reach the same
    // data.
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.enableWAL());
    kit::sql::Database other;
    // SQLite's total_changes() counts the rows inserted, updated or deleted on this connection, so
    // an equal number before and after means that no row was written.
    auto changes = [this] {
        auto query = db.prepare("SELECT total_changes()");
        query.step();
        return query.integer(0);
    };
    auto termStart = [this](const std::string& date) {
        CourceDataService::createOrUpdateCourceTime(date, db);
    };

    termStart("2026-02-24");
    const auto written = changes();
    for (int login = 0; login < 3; ++login) {
        termStart("2026-02-24");
    }
    EXPECT_EQ(changes(), written);
    termStart("2026-09-07");
    EXPECT_EQ(changes(), written + 2); // the old row gone, the new one in
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(db), "2026-09-07");

    struct Case {
        const char* name;
        std::function<void()> behind;
    };
    const Case cases[] = {
        {"a write on the same connection", [&] { db.run("UPDATE SchoolOpenEnity SET schooolOpen = 'x'"); }},
        {"another connection's commit",
         [&] {
             // A failed ASSERT returns from this lambda only, and the loop goes on to the checks
             // after it.
             ASSERT_TRUE(other.open(path));
             ASSERT_TRUE(other.run("DELETE FROM SchoolOpenEnity"));
             other.close();
         }},
        {"a rolled back transaction",
         [&] {
             // Nothing commits this transaction, so leaving the lambda rolls it back, and the 2027
             // date must not be taken as still stored.
             kit::sql::Transaction transaction(db);
             termStart("2027-02-20");
             termStart("2027-02-20"); // read back and remembered inside the transaction
             EXPECT_EQ(CourceDataService::getSchoolOpenTime(db), "2027-02-20");
         }},
        {"the store reopened on another file", [&] { ASSERT_TRUE(db.open(home() / "fresh.sqlite")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings every case back to the shared file, since a case may leave the connection on
        // another one.
        ASSERT_TRUE(db.open(path));
        termStart("2026-09-07");
        // The repeat finds the date already stored, so anything the service remembers about it is
        // in place before the change behind its back.
        termStart("2026-09-07");
        c.behind();
        termStart("2026-09-07");
        EXPECT_EQ(CourceDataService::getSchoolOpenTime(db), "2026-09-07");
        EXPECT_TRUE(CourceDataService::selectOpenTime("2026-09-07", db));
    }
}

TEST_F(TimetableStoreTest, ADamagedStoreFileIsSetAsideAndAFreshOneServes) {
    const auto path = home() / "damaged.sqlite";
    {
        // The inner block closes the stream, so the bytes are on disk before the database opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        // The literal is written without its closing zero byte, which a real SQLite header has, so
        // the file only begins like a database.
        out << "SQLite format 3" << std::string(4096, '\xff');
    }
    kit::sql::Database damaged;
    // The result is not checked, as the test is about what the service does with this connection
    // afterwards.
    damaged.open(path);
    put(slot("1", "1"), "1"); // the good store keeps working beside it
    EXPECT_TRUE(CourceDataService::selectCourceTimeByWeek("1", "1", damaged).empty());
    EXPECT_FALSE(CourceDataService::selectIsCourceTimeByUserId("1", damaged));
    EXPECT_EQ(CourceDataService::getSchoolOpenTime(damaged), "");
    CourceDataService::createOrUpdateCourceTime(*slot("2", "1"), "课", "", "", "1", "", damaged);
    // The write just before must succeed in a fresh store, and the last check shows that it did
    // not land in the good one.
    EXPECT_EQ(CourceDataService::selectCourceTimeByWeek("1", "1", damaged).size(), 1u);
    EXPECT_EQ(rows(), 1);
}

TEST(TimetableStoreInstance, SharedInstanceIsOneUntilDestroyed) {
    const auto first = CourceDataService::sharedInstance();
    EXPECT_EQ(first, CourceDataService::sharedInstance());
    CourceDataService::distroyInstance();
    EXPECT_NE(first, CourceDataService::sharedInstance());
    // Leaves no shared instance behind for tests that run later in the same process.
    CourceDataService::distroyInstance();
}

} // namespace
} // namespace pellak::testing
