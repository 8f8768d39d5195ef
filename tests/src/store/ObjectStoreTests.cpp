// The object store's files: a fresh installation, carrying the previous store's rows over once,
// removing old files on later launches, and old files that cannot be read.

#include "Entity/CourceVO.h"
#include "Entity/MessageObject.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "messages/MessageService.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "store/ScheduleService.h"
#include "timetable/CourceThemeService.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pellak::testing {
namespace {

class ObjectStoreTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ObjectStore::reset();
        kit::FileManager::createDirectory(kit::Sandbox::documents());
    }
    void TearDown() override {
        ObjectStore::reset();
        Test::TearDown();
    }

    static std::filesystem::path file(const std::string& name) { return kit::Sandbox::documents() / name; }
    static bool exists(const std::string& name) { return kit::FileManager::exists(file(name)); }

    // An old store with one configuration row, its write-ahead log left behind by a killed app.
    static void writeOldStore(const std::string& base, const std::string& text) {
        kit::sql::Database db;
        ASSERT_TRUE(db.open(file(base + ".sqlite")));
        ASSERT_TRUE(db.enableWAL());
        ASSERT_TRUE(db.exec("CREATE TABLE ConfigureEntity(configureId TEXT, configuredata TEXT)"));
        ASSERT_TRUE(db.run("INSERT INTO ConfigureEntity VALUES('10', ?)", {kit::Value(text)}));
    }

    static std::string configuration(kit::sql::Database& db) {
        auto query = db.prepare("SELECT configuredata FROM ConfigureEntity");
        return query.step() == kit::sql::Step::Row ? query.text(0) : "";
    }
};

TEST_F(ObjectStoreTest, AFreshInstallationHasOnlyTheCurrentStore) {
    auto db = ObjectStore::createPersitentWith();
    ASSERT_TRUE(db->isOpen());
    EXPECT_TRUE(db->exec("CREATE TABLE t(x)"));
    db.reset();
    EXPECT_TRUE(exists("Pellak3.sqlite"));
    EXPECT_FALSE(exists("Pellak2.sqlite"));
    EXPECT_FALSE(exists("Pellak.sqlite"));
}

TEST_F(ObjectStoreTest, ThePreviousStoreIsCarriedOverOnceAndTheOldestRemovedNextLaunch) {
    writeOldStore("Pellak", "oldest");
    writeOldStore("Pellak2", "previous");
    {
        auto db = ObjectStore::createPersitentWith();
        EXPECT_EQ(configuration(*db), "previous");
    }
    EXPECT_FALSE(exists("Pellak2.sqlite"));
    EXPECT_FALSE(exists("Pellak2.sqlite-wal"));
    EXPECT_TRUE(exists("Pellak.sqlite"));

    // A write-ahead companion left without its store goes too.
    kit::FileManager::writeAtomically(file("Pellak2.sqlite-wal"), std::string_view("x"));
    {
        auto db = ObjectStore::createPersitentWith();
        EXPECT_EQ(configuration(*db), "previous");
    }
    EXPECT_FALSE(exists("Pellak.sqlite"));
    EXPECT_FALSE(exists("Pellak2.sqlite-wal"));
}

TEST_F(ObjectStoreTest, TheOldestStoreIsCarriedOverWhenItIsTheOnlyOne) {
    writeOldStore("Pellak", "oldest");
    auto db = ObjectStore::createPersitentWith();
    EXPECT_EQ(configuration(*db), "oldest");
    EXPECT_FALSE(exists("Pellak.sqlite"));
}

TEST_F(ObjectStoreTest, AnOldStoreThatIsNotADatabaseLeavesAnEmptyWorkingStore) {
    for (const std::string& bytes : {std::string("garbage, not a store"), std::string(4096, '\0'),
                                     std::string("SQLite format 3\0cut", 20)}) {
        ObjectStore::reset();
        kit::FileManager::remove(file("Pellak3.sqlite"));
        kit::FileManager::writeAtomically(file("Pellak2.sqlite"), std::string_view(bytes));
        auto db = ObjectStore::createPersitentWith();
        ASSERT_TRUE(db->isOpen());
        EXPECT_TRUE(
            db->exec("CREATE TABLE IF NOT EXISTS ConfigureEntity(configureId TEXT, configuredata TEXT)"));
        EXPECT_EQ(configuration(*db), "");
    }
}

TEST_F(ObjectStoreTest, AnOldStoreWithAMalformedSchemaIsKeptAsideNotCarriedOver) {
    writeOldStore("Pellak2", "previous");
    {
        kit::sql::Database db;
        ASSERT_TRUE(db.open(file("Pellak2.sqlite")));
        ASSERT_TRUE(db.exec("PRAGMA writable_schema=ON"));
        ASSERT_TRUE(db.exec("UPDATE sqlite_master SET sql='CREATE TABLE ConfigureEntity(' "
                            "WHERE name='ConfigureEntity'"));
    }
    auto db = ObjectStore::createPersitentWith();
    ASSERT_TRUE(db->isOpen());
    EXPECT_TRUE(db->exec("CREATE TABLE IF NOT EXISTS ConfigureEntity(configureId TEXT, configuredata TEXT)"));
    EXPECT_EQ(configuration(*db), "");
    EXPECT_FALSE(exists("Pellak2.sqlite"));
    EXPECT_TRUE(exists("Pellak2.unusable.sqlite"));
    db.reset();
    // The next launch's clean-up of old stores leaves the one kept aside.
    ObjectStore::createPersitentWith();
    EXPECT_TRUE(exists("Pellak2.unusable.sqlite"));
}

TEST_F(ObjectStoreTest, ATableOfAnotherShapeSetsTheStoreAsideAndWritesGoOn) {
    {
        kit::sql::Database& context = ObjectStore::context();
        ASSERT_TRUE(context.exec("CREATE TABLE UserTimeEntity(id INTEGER, other TEXT)"));
        ASSERT_TRUE(context.run("INSERT INTO UserTimeEntity VALUES(1, 'kept for inspection')"));
    }
    kit::sql::Database& context = ObjectStore::context();
    const std::string columns = "userId TEXT, name TEXT, time TEXT, userTimeId TEXT";
    ASSERT_TRUE(ObjectStore::ensureTable(context, "UserTimeEntity", columns));
    EXPECT_TRUE(exists("Pellak3.unusable.sqlite"));
    EXPECT_TRUE(
        context.run("INSERT INTO UserTimeEntity(userId, name, time, userTimeId) VALUES('7', 'a', 'b', 'c')"));
    // The same shape again is left as it is, rows and all.
    ASSERT_TRUE(ObjectStore::ensureTable(context, "UserTimeEntity", columns));
    auto count = context.prepare("SELECT count(*) FROM UserTimeEntity");
    ASSERT_EQ(count.step(), kit::sql::Step::Row);
    EXPECT_EQ(count.integer(0), 1);

    kit::sql::Database aside;
    ASSERT_TRUE(aside.open(file("Pellak3.unusable.sqlite")));
    auto old = aside.prepare("SELECT other FROM UserTimeEntity");
    ASSERT_EQ(old.step(), kit::sql::Step::Row);
    EXPECT_EQ(old.text(0), "kept for inspection");
}

// A table's indexes are made with it, and added to a table made before them; a statement that
// fails leaves neither the table nor any of its indexes half made.
TEST_F(ObjectStoreTest, IndexesComeWithTheirTableOrNothingDoes) {
    kit::sql::Database& context = ObjectStore::context();
    auto indexes = [&](const std::string& table) {
        std::vector<std::string> names;
        auto query = context.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '" +
                                     table + "' ORDER BY name");
        while (query.step() == kit::sql::Step::Row) {
            names.push_back(query.text(0));
        }
        return names;
    };
    const std::string columns = "owner TEXT, key TEXT";
    const std::string both = "CREATE INDEX IF NOT EXISTS ByOwner ON Kept(owner);"
                             "CREATE INDEX IF NOT EXISTS ByKey ON Kept(key);";
    ASSERT_TRUE(ObjectStore::ensureTable(context, "Kept", columns, both));
    EXPECT_EQ(indexes("Kept"), (std::vector<std::string>{"ByKey", "ByOwner"}));

    // A table of the same shape from before its indexes keeps its rows and gains them.
    ASSERT_TRUE(context.exec("CREATE TABLE Older(owner TEXT, key TEXT)"));
    ASSERT_TRUE(context.run("INSERT INTO Older VALUES('1', 'a')"));
    ASSERT_TRUE(ObjectStore::ensureTable(context, "Older", columns,
                                         "CREATE INDEX IF NOT EXISTS OlderByOwner ON Older(owner);"));
    EXPECT_EQ(indexes("Older"), (std::vector<std::string>{"OlderByOwner"}));
    auto count = context.prepare("SELECT count(*) FROM Older");
    ASSERT_EQ(count.step(), kit::sql::Step::Row);
    EXPECT_EQ(count.integer(0), 1);

    // The second index names a column the table lacks.
    EXPECT_FALSE(ObjectStore::ensureTable(context, "Broken", columns,
                                          "CREATE INDEX IF NOT EXISTS BrokenByOwner ON Broken(owner);"
                                          "CREATE INDEX IF NOT EXISTS BrokenByNothing ON Broken(nothing);"));
    auto table = context.prepare("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'Broken'");
    ASSERT_EQ(table.step(), kit::sql::Step::Row);
    EXPECT_EQ(table.integer(0), 0);
    EXPECT_FALSE(context.inTransaction());
}

// Several tables are made together in one transaction: all of them, or, when a statement fails
// (here the last table's index), none, with no transaction left open; a table of another shape
// sets the store aside before any is made.
TEST_F(ObjectStoreTest, TablesMadeTogetherComeAllOrNone) {
    kit::sql::Database& context = ObjectStore::context();
    auto tables = [&] {
        std::vector<std::string> names;
        auto query = context.prepare("SELECT name FROM sqlite_master ORDER BY name");
        while (query.step() == kit::sql::Step::Row) {
            names.push_back(query.text(0));
        }
        return names;
    };
    auto rows = [&](const std::string& table) {
        auto count = context.prepare("SELECT count(*) FROM " + table);
        return count.step() == kit::sql::Step::Row ? count.integer(0) : -1;
    };

    EXPECT_FALSE(ObjectStore::ensureTables(
        context,
        {{"First", "a TEXT"}, {"Second", "b TEXT", "CREATE INDEX IF NOT EXISTS SecondByC ON Second(c);"}}));
    EXPECT_TRUE(tables().empty());
    EXPECT_FALSE(context.inTransaction());

    ASSERT_TRUE(ObjectStore::ensureTables(
        context,
        {{"First", "a TEXT"}, {"Second", "b TEXT", "CREATE INDEX IF NOT EXISTS SecondByB ON Second(b);"}}));
    EXPECT_EQ(tables(), (std::vector<std::string>{"First", "Second", "SecondByB"}));
    ASSERT_TRUE(context.run("INSERT INTO First VALUES('kept')"));

    {
        // Both there in their shape: nothing is written (another connection sees no commit).
        kit::sql::Database other;
        ASSERT_TRUE(other.open(file("Pellak3.sqlite")));
        auto commits = [&] {
            auto version = other.prepare("PRAGMA data_version");
            return version.step() == kit::sql::Step::Row ? version.integer(0) : -1;
        };
        const auto before = commits();
        ASSERT_TRUE(ObjectStore::ensureTables(context, {{"First", "a TEXT"}, {"Second", "b TEXT"}}));
        EXPECT_EQ(commits(), before);
    }

    // A third table joins them: the others keep their rows.
    ASSERT_TRUE(ObjectStore::ensureTables(context, {{"First", "a TEXT"}, {"Third", "c TEXT"}}));
    EXPECT_EQ(tables(), (std::vector<std::string>{"First", "Second", "SecondByB", "Third"}));
    EXPECT_EQ(rows("First"), 1);

    // The second table of the list has another shape: the store goes aside, and the fresh one
    // holds the tables of the list alone.
    ASSERT_TRUE(ObjectStore::ensureTables(context, {{"First", "a TEXT"}, {"Second", "b TEXT, extra TEXT"}}));
    EXPECT_TRUE(exists("Pellak3.unusable.sqlite"));
    EXPECT_EQ(tables(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(rows("First"), 0);
}

// Every store of the file checks its table's shape before it writes: a table left by an older or
// damaged file (other columns, a keyword column's name included) sets the file aside, kept with
// its rows, and the write lands in a fresh one.
TEST_F(ObjectStoreTest, EveryStoreWritesOnPastATableOfAnotherShape) {
    kit::UserDefaults::standard().setObject(kit::Value("1"), "userIdNumber");
    struct Case {
        const char* table;
        std::function<void(kit::sql::Database&)> write;
    };
    const std::vector<Case> cases = {
        {"ScheduleEntity",
         [](kit::sql::Database& context) {
             ScheduleService::createOrUpdateSchedule(
                 {"1", "3", "2026-09-14", "2026-09-20", "2", "08:00", "09:40", "17", "Physics"}, context);
         }},
        {"CourseTimeEntity",
         [](kit::sql::Database& context) {
             auto slot = CourseTime::create();
             slot->ctid = "5";
             slot->weeks = "1,2";
             slot->day = "2";
             slot->begin = "1";
             slot->end = "2";
             CourceDataService::createOrUpdateCourceTime(*slot, "Physics", "Wang", "9", "1", "", context);
         }},
        {"CourseThemeEntity",
         [](kit::sql::Database& context) {
             CourceThemeService::createOrUpdateCoreseThemeJsonStr(
                 CourseThemeVO::createThemeVO("a.png", "1", "0"), context);
         }},
        {"MessageEntity",
         [](kit::sql::Database& context) {
             auto message = MessageObject::create();
             message->headType = 1;
             message->messageId = "7";
             message->otherId = "5";
             message->messageTime = "2026-12-12 09:00:00";
             MessageService::sharedInstance()->createOrUpdateMessage(message, context);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        kit::FileManager::remove(file("Pellak3.unusable.sqlite"));
        kit::sql::Database& context = ObjectStore::context();
        ASSERT_TRUE(context.exec(std::string("DROP TABLE IF EXISTS ") + c.table));
        ASSERT_TRUE(context.exec(std::string("CREATE TABLE ") + c.table + "(id INTEGER, other TEXT)"));
        ASSERT_TRUE(context.run(std::string("INSERT INTO ") + c.table + " VALUES(1, 'kept for inspection')"));
        c.write(context);

        {
            auto count = context.prepare(std::string("SELECT count(*) FROM ") + c.table);
            ASSERT_EQ(count.step(), kit::sql::Step::Row);
            EXPECT_EQ(count.integer(0), 1);
            kit::sql::Database aside;
            ASSERT_TRUE(aside.open(file("Pellak3.unusable.sqlite")));
            auto old = aside.prepare(std::string("SELECT other FROM ") + c.table);
            ASSERT_EQ(old.step(), kit::sql::Step::Row);
            EXPECT_EQ(old.text(0), "kept for inspection");
        }
        // Its own shape is left as it is.
        kit::FileManager::remove(file("Pellak3.unusable.sqlite"));
        c.write(context);
        EXPECT_FALSE(exists("Pellak3.unusable.sqlite"));
    }
}

// A table is checked once while the context stays open; a making that was rolled back, or a store
// opened again, is checked anew.
TEST_F(ObjectStoreTest, ATableIsCheckedAgainAfterARollbackOrAReopening) {
    kit::sql::Database& context = ObjectStore::context();
    const std::string columns = "owner TEXT, key TEXT";
    {
        kit::sql::Transaction undone(context);
        ASSERT_TRUE(ObjectStore::ensureTable(context, "Undone", columns));
        ASSERT_TRUE(context.run("INSERT INTO Undone VALUES('1', 'a')"));
    }
    ASSERT_TRUE(ObjectStore::ensureTable(context, "Undone", columns));
    EXPECT_TRUE(context.run("INSERT INTO Undone VALUES('1', 'a')"));

    // Changed by another connection while the store was closed.
    ObjectStore::reset();
    {
        kit::sql::Database other;
        ASSERT_TRUE(other.open(file("Pellak3.sqlite")));
        ASSERT_TRUE(other.exec("DROP TABLE Undone; CREATE TABLE Undone(id INTEGER)"));
    }
    kit::sql::Database& reopened = ObjectStore::context();
    ASSERT_TRUE(ObjectStore::ensureTable(reopened, "Undone", columns));
    EXPECT_TRUE(exists("Pellak3.unusable.sqlite"));
    EXPECT_TRUE(reopened.run("INSERT INTO Undone VALUES('2', 'b')"));
}

TEST_F(ObjectStoreTest, TheContextIsOpenedOncePerSandbox) {
    kit::sql::Database& first = ObjectStore::context();
    EXPECT_EQ(&first, &ObjectStore::context());
    EXPECT_EQ(first.path(), file("Pellak3.sqlite"));
    ASSERT_TRUE(first.exec("CREATE TABLE here(x)"));

    // Another home has a store of its own, and coming back opens the first home's file again.
    const std::filesystem::path firstHome = kit::Sandbox::home();
    const std::filesystem::path other = firstHome / "other-home";
    kit::Sandbox::setHome(other);
    EXPECT_EQ(ObjectStore::context().path(), other / "Documents" / "Pellak3.sqlite");
    EXPECT_TRUE(kit::FileManager::exists(other / "Documents" / "Pellak3.sqlite"));
    auto there = ObjectStore::context().prepare("SELECT name FROM sqlite_master WHERE name = 'here'");
    EXPECT_EQ(there.step(), kit::sql::Step::Done);
    kit::Sandbox::setHome(firstHome);
    EXPECT_EQ(ObjectStore::context().path(), file("Pellak3.sqlite"));
    auto back = ObjectStore::context().prepare("SELECT name FROM sqlite_master WHERE name = 'here'");
    EXPECT_EQ(back.step(), kit::sql::Step::Row);
}

} // namespace
} // namespace pellak::testing
