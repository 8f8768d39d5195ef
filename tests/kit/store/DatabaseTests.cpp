/*
 * Runs the SQLite wrapper against a real file: binding and reading typed values, reusing
 * statements, nesting transactions, and asking for a data version that tells whether rows read
 * earlier may have changed. Failures come back as values, such as Step::Error, an invalid
 * statement or a false status, so the tests look at what is returned and catch nothing. The
 * fixture opens the store and makes the note table that most checks write to. Tests that open a
 * second connection to the same file turn on WAL first, so that one can commit while the other
 * reads.
 */
#include "kit/store/Database.h"

#include "kit/foundation/Sandbox.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kit::Value;
using kit::sql::ColumnType;
using kit::sql::Database;
using kit::sql::Step;
using kit::sql::Transaction;

class DatabaseTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        path_ = kit::Sandbox::documents() / "store.sqlite";
        ASSERT_TRUE(db.open(path_));
        // There is no IF NOT EXISTS, so this needs a store without the table. Title is the only
        // column that must be given, and its UNIQUE is what later tests use to provoke a failure.
        ASSERT_TRUE(db.exec("CREATE TABLE note (id INTEGER PRIMARY KEY, title TEXT NOT NULL UNIQUE, "
                            "stars REAL, body BLOB, extra TEXT)"));
    }

    // Gives -1 when the query fails, which no real count can be, so a failed read never passes for
    // an empty table.
    std::int64_t count() {
        auto s = db.prepare("SELECT COUNT(*) FROM note");
        return s.step() == Step::Row ? s.integer(0) : -1;
    }

    std::filesystem::path path_;
    Database db;
};

TEST_F(DatabaseTest, BoundValuesComeBackTyped) {
    auto insert = db.prepare("INSERT INTO note (title, stars, body, extra) VALUES (?, ?, ?, ?)");
    ASSERT_TRUE(insert.valid());
    // Parameters count from 1 but result columns from 0, so title is bound as 1 here and also read
    // as 1 below, where id is column 0. The text holds quotes and a DROP TABLE; bound values are
    // not parsed as SQL, so it must come back unchanged.
    ASSERT_TRUE(insert.bind(1, "期末 '考试'; DROP TABLE note; --"));
    ASSERT_TRUE(insert.bind(2, 4.5));
    ASSERT_TRUE(insert.bind(3, kit::Data{0, 1, 2}));
    ASSERT_TRUE(insert.bindNull(4));
    ASSERT_EQ(insert.step(), Step::Done);
    EXPECT_EQ(db.changes(), 1);

    auto select = db.prepare("SELECT id, title, stars, body, extra FROM note WHERE title = :title");
    // The colon is part of the parameter's name.
    ASSERT_TRUE(select.bind(":title", Value("期末 '考试'; DROP TABLE note; --")));
    ASSERT_EQ(select.step(), Step::Row);
    EXPECT_EQ(select.columnCount(), 5);
    EXPECT_EQ(select.columnType(0), ColumnType::Integer);
    // No id was given, so SQLite numbered the first row of the empty table 1.
    EXPECT_EQ(select.integer("id"), 1);
    EXPECT_EQ(select.text(1), "期末 '考试'; DROP TABLE note; --");
    EXPECT_DOUBLE_EQ(select.real("stars"), 4.5);
    EXPECT_EQ(select.blob("body"), (kit::Data{0, 1, 2}));
    EXPECT_TRUE(select.isNull("extra"));
    EXPECT_FALSE(select.optionalText("extra"));
    EXPECT_TRUE(select.value("extra").isNull());
    // A name that is not there and an index past the five columns both read as null instead of
    // failing.
    EXPECT_TRUE(select.value("missing column").isNull());
    EXPECT_TRUE(select.value(99).isNull());
    EXPECT_EQ(select.step(), Step::Done);
}

TEST_F(DatabaseTest, ValuesBindByKind) {
    // The column has no declared type, so SQLite keeps each value in the class it was bound with.
    // In a REAL column the 7 below would come back as a real number.
    ASSERT_TRUE(db.exec("CREATE TABLE v (x)"));
    struct Case {
        Value value;
        ColumnType type;
    };
    // SQLite has no class for truth values or dates: true is stored as an integer and a date as a
    // real number. Empty data must stay a blob and not turn into NULL.
    const Case cases[] = {
        {Value(), ColumnType::Null},
        {Value::null(), ColumnType::Null},
        {Value(true), ColumnType::Integer},
        {Value(7), ColumnType::Integer},
        {Value(0.25), ColumnType::Real},
        {Value("t"), ColumnType::Text},
        {Value(kit::Data{}), ColumnType::Blob},
        {Value(kit::Date(1765504800)), ColumnType::Real},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        ASSERT_TRUE(db.run("DELETE FROM v"));
        ASSERT_TRUE(db.run("INSERT INTO v VALUES (?)", {c.value}));
        auto s = db.prepare("SELECT x FROM v");
        ASSERT_EQ(s.step(), Step::Row);
        EXPECT_EQ(s.columnType(0), c.type);
    }
    auto s = db.prepare("INSERT INTO v VALUES (?)");
    // An array has no matching column type, so it is refused. SQLite treats an unbound parameter
    // as NULL, so stepping anyway would quietly insert an empty row.
    EXPECT_FALSE(s.bind(1, Value(kit::Array{Value(1)})));
    EXPECT_EQ(s.step(), Step::Error); // never runs half-bound
    // The short form run() has to stop at the same refusal.
    EXPECT_FALSE(db.run("INSERT INTO v VALUES (?)", {Value(kit::Dictionary{})}));
}

TEST_F(DatabaseTest, ErrorsAreValues) {
    auto bad = db.prepare("SELEKT nothing");
    EXPECT_FALSE(bad.valid());
    EXPECT_FALSE(bad.status().ok());
    EXPECT_FALSE(bad.status().message.empty());
    // A statement that did not compile can still be called; each call just reports failure.
    EXPECT_EQ(bad.step(), Step::Error);
    EXPECT_FALSE(bad.bind(1, 5));

    EXPECT_TRUE(db.run("INSERT INTO note (title) VALUES (?)", {Value("same")}));
    auto duplicate = db.run("INSERT INTO note (title) VALUES (?)", {Value("same")});
    EXPECT_FALSE(duplicate);
    // The low byte of an SQLite result is the primary code, and extended codes add detail above
    // it. A broken UNIQUE is 2067, which is 8 * 256 + 19, so the mask gives 19 in either form.
    EXPECT_EQ(duplicate.code & 0xFF, 19); // a constraint failure

    // SQLite compiles just the first statement of a text, so the second would be lost without a
    // word if this were accepted. An empty text holds no statement at all.
    EXPECT_FALSE(db.prepare("SELECT 1; SELECT 2").valid());
    EXPECT_FALSE(db.prepare("").valid());
    auto s = db.prepare("SELECT ?");
    // The statement has a single parameter, number 1, without a name.
    EXPECT_FALSE(s.bind(2, 1));
    EXPECT_FALSE(s.bind(":nope", Value(1)));
}

TEST_F(DatabaseTest, StatementsRunAgainAfterReset) {
    auto insert = db.prepare("INSERT INTO note (title) VALUES (?)");
    for (const char* title : {"a", "b", "c"}) {
        insert.bind(1, title);
        ASSERT_EQ(insert.step(), Step::Done);
        // SQLite refuses new bindings on a statement that was stepped and not reset, so the next
        // round depends on this.
        insert.reset();
    }
    insert.bind(1, "a");
    EXPECT_EQ(insert.step(), Step::Error); // duplicate
    // A failed step needs the reset as well before the statement can be used again. The count of 4
    // is a, b, c and d.
    insert.reset();
    insert.bind(1, "d");
    EXPECT_EQ(insert.step(), Step::Done);
    EXPECT_EQ(count(), 4);
}

TEST_F(DatabaseTest, TransactionsCommitRollBackAndNest) {
    {
        Transaction tx(db);
        ASSERT_TRUE(tx.status());
        EXPECT_TRUE(db.inTransaction());
        db.run("INSERT INTO note (title) VALUES ('kept')");
        EXPECT_TRUE(tx.commit());
        // The transaction is already finished, so a second commit fails. Its destructor then has
        // nothing left to undo, and rollbacks() stays 0.
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.rollbacks(), 0u);
    {
        Transaction tx(db);
        db.run("INSERT INTO note (title) VALUES ('dropped')");
    } // not committed: rolled back
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db.rollbacks(), 1u);
    {
        Transaction outer(db);
        db.run("INSERT INTO note (title) VALUES ('outer')");
        {
            // SQLite does not accept a BEGIN inside another, so an inner transaction has to be one
            // that can be undone alone. Its rollback removes 'inner' and leaves 'outer' for the
            // commit below.
            Transaction inner(db);
            db.run("INSERT INTO note (title) VALUES ('inner')");
            EXPECT_TRUE(inner.rollback());
        }
        EXPECT_TRUE(outer.commit());
    }
    // One for the dropped transaction and one for the inner one.
    EXPECT_EQ(db.rollbacks(), 2u);
    auto s = db.prepare("SELECT title FROM note ORDER BY id");
    std::vector<std::string> titles;
    while (s.step() == Step::Row) {
        titles.push_back(s.text(0));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"kept", "outer"}));

    // Transactions that follow finished ones, nested or not, nest the same way.
    for (int round = 0; round < 2; ++round) {
        // The first round ends in a rollback, which also frees the unique titles for the second
        // round to insert again.
        Transaction outer(db);
        {
            Transaction first(db);
            db.run("INSERT INTO note (title) VALUES ('first')");
            EXPECT_TRUE(first.commit());
        }
        {
            Transaction second(db);
            db.run("INSERT INTO note (title) VALUES ('second')");
            // The third is nested in the second, so its commit only passes its row on to the
            // second and is lost when that one rolls back.
            Transaction third(db);
            db.run("INSERT INTO note (title) VALUES ('third')");
            EXPECT_TRUE(third.commit());
        } // the second rolled back, the third with it
        if (round == 0) {
            EXPECT_TRUE(outer.rollback());
        } else {
            EXPECT_TRUE(outer.commit());
        }
    }
    // These are kept, outer and first.
    EXPECT_EQ(count(), 3); // the first, of the committed round
    EXPECT_FALSE(db.inTransaction());
    // The two from before, then second and outer in the first round, and second alone in the
    // second. The third is not counted, since it was committed.
    EXPECT_EQ(db.rollbacks(), 5u);

    // A transaction ended by SQLite itself counts too; a new opening starts again.
    ASSERT_TRUE(db.exec("BEGIN; INSERT INTO note (title) VALUES ('gone'); ROLLBACK;"));
    EXPECT_EQ(db.rollbacks(), 6u);
    ASSERT_TRUE(db.open(path_));
    EXPECT_EQ(db.rollbacks(), 0u);
}

// A transaction begun at the first change: nothing before it, the same as one begun at once after.
TEST_F(DatabaseTest, ATransactionBegunAtTheFirstChangeCostsNothingUntilThen) {
    const auto later = Transaction::Begin::AtFirstChange;
    {
        // A transaction that waits already counts as active and in good order, though SQLite has
        // not begun anything. Reading the count below does not make it begin.
        Transaction reads(db, later);
        EXPECT_TRUE(reads.status());
        EXPECT_TRUE(reads.active());
        EXPECT_EQ(count(), 0);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_TRUE(reads.commit());
        EXPECT_FALSE(reads.commit());
    }
    { Transaction unused(db, later); } // rolled back: nothing to undo
    // Giving up a transaction that never began is not a rollback.
    EXPECT_EQ(db.rollbacks(), 0u);

    struct Case {
        const char* name;
        std::function<void()> change; // adds one note
    };
    // Each way of changing the store has to begin the waiting outer transaction first. A path that
    // missed this would write outside it, and the rollback below would not take the row back.
    const Case cases[] = {
        {"a statement", [&] { ASSERT_TRUE(db.run("INSERT INTO note (title) VALUES ('x')")); }},
        {"a raw exec", [&] { ASSERT_TRUE(db.exec("INSERT INTO note (title) VALUES ('x')")); }},
        {"a transaction begun at once",
         [&] {
             // One begun at once inside one that waits forces the outer to begin before it.
             Transaction inner(db);
             EXPECT_TRUE(db.inTransaction());
             ASSERT_TRUE(db.run("INSERT INTO note (title) VALUES ('x')"));
             EXPECT_TRUE(inner.commit());
         }},
        {"a nested one begun later",
         [&] {
             // Both wait here, and the single change has to begin the outer and then the inner.
             Transaction inner(db, later);
             EXPECT_FALSE(db.inTransaction());
             ASSERT_TRUE(db.run("INSERT INTO note (title) VALUES ('x')"));
             EXPECT_TRUE(inner.commit());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Nothing commits this one, so it ends in a rollback; a count of 0 afterwards shows
            // that the change was inside it.
            Transaction outer(db, later);
            c.change();
            EXPECT_TRUE(db.inTransaction());
            EXPECT_EQ(count(), 1);
        } // rolled back, the change with it
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(count(), 0);
        {
            // The same change again, this time committed, must be kept.
            Transaction outer(db, later);
            c.change();
            EXPECT_TRUE(outer.commit());
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(count(), 1);
        // Clears the table, since the next case inserts the same unique title and expects to start
        // from none.
        ASSERT_TRUE(db.run("DELETE FROM note"));
    }
    // The names of unfinished transactions are not taken twice, begun or not.
    {
        Transaction outer(db, later);
        Transaction inner(db, later);
        // Beginning this one at once makes the two outside it begin as well. Its row passes to
        // inner on commit and goes with inner's rollback. The outer one is still open after that
        // and commits nothing, so the count is 0.
        Transaction innermost(db);
        ASSERT_TRUE(db.run("INSERT INTO note (title) VALUES ('x')"));
        EXPECT_TRUE(innermost.commit());
        EXPECT_TRUE(inner.rollback());
        EXPECT_TRUE(db.inTransaction());
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(count(), 0);
    // Waiting while the database closes: its end fails cleanly.
    Transaction waiting(db, later);
    db.close();
    EXPECT_FALSE(waiting.commit());
}

TEST_F(DatabaseTest, WalSurvivesReopening) {
    // Asks SQLite itself for the mode instead of relying on what enableWAL returned.
    auto journalMode = [&] {
        auto statement = db.prepare("PRAGMA journal_mode");
        return statement.step() == Step::Row ? statement.text(0) : std::string();
    };
    ASSERT_TRUE(db.enableWAL());
    EXPECT_EQ(journalMode(), "wal");
    db.run("INSERT INTO note (title) VALUES ('x')");
    db.close();
    EXPECT_FALSE(db.isOpen());

    ASSERT_TRUE(db.open(path_));
    // The WAL mode is kept in the file, so the new connection has it without asking for it again.
    EXPECT_EQ(journalMode(), "wal");
    EXPECT_EQ(count(), 1);
}

// What was read stays true while the data version is answered again: everything that may change
// what the connection reads changes it, nothing else does.
TEST_F(DatabaseTest, DataVersionMovesWithWhatMayChangeTheReadRows) {
    ASSERT_TRUE(db.enableWAL());
    ASSERT_TRUE(db.run("INSERT INTO note (title) VALUES ('a')"));
    Database other;
    // A second connection to the same file, whose commits db has to notice although it did not
    // make them.
    ASSERT_TRUE(other.open(path_));
    // The same file by another name is the same file.
    std::filesystem::create_symlink(path_, path_.parent_path() / "link.sqlite");
    Database linked;
    ASSERT_TRUE(linked.open(path_.parent_path() / "link.sqlite"));
    Database elsewhere;
    ASSERT_TRUE(elsewhere.open(path_.parent_path() / "elsewhere.sqlite"));

    struct Case {
        const char* name;
        std::function<void()> act;
        bool moves;
    };
    // The cases run in this order on one store, and some build on earlier ones: the row deleted
    // through the link is the 'c' that the other connection has just inserted. Some moves are
    // cautious, such as a write that changed no row or the rollback of a transaction that only
    // read. Moving too often costs a reader one more read, while a missed change would leave it
    // with old rows.
    const Case cases[] = {
        {"a read", [&] { EXPECT_GE(count(), 1); }, false},
        {"a transaction that only read",
         [&] {
             Transaction tx(db);
             EXPECT_GE(count(), 1);
             EXPECT_TRUE(tx.commit());
         },
         false},
        {"another connection's read", [&] { EXPECT_TRUE(other.run("SELECT * FROM note")); }, false},
        {"another file's write", [&] { EXPECT_TRUE(elsewhere.exec("CREATE TABLE t (x)")); }, false},
        {"a write", [&] { EXPECT_TRUE(db.run("INSERT INTO note (title) VALUES ('b')")); }, true},
        {"a write that changed no row", [&] { EXPECT_TRUE(db.run("DELETE FROM note WHERE id < 0")); }, true},
        {"a schema change", [&] { EXPECT_TRUE(db.run("CREATE TABLE made (x)")); }, true},
        {"a raw exec", [&] { EXPECT_TRUE(db.exec("PRAGMA user_version = 2")); }, true},
        {"a rolled back transaction",
         [&] {
             Transaction tx(db);
             EXPECT_GE(count(), 1);
             EXPECT_TRUE(tx.rollback());
         },
         true},
        {"a raw rollback to a savepoint",
         [&] {
             EXPECT_TRUE(db.run("SAVEPOINT raw"));
             EXPECT_TRUE(db.run("ROLLBACK TO raw"));
             EXPECT_TRUE(db.run("RELEASE raw"));
         },
         true},
        {"another connection's commit",
         [&] { EXPECT_TRUE(other.run("INSERT INTO note (title) VALUES ('c')")); }, true},
        {"a commit through another name",
         [&] { EXPECT_TRUE(linked.run("DELETE FROM note WHERE title = 'c'")); }, true},
        {"reopening", [&] { ASSERT_TRUE(db.open(path_)); }, true},
        {"closing", [&] { db.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens the store again after a case that closed it, so such a case can stand anywhere in
        // the table.
        if (!db.isOpen()) {
            ASSERT_TRUE(db.open(path_));
        }
        const std::uint64_t before = db.dataVersion();
        // Asking for the version must not move it.
        EXPECT_EQ(db.dataVersion(), before);
        c.act();
        EXPECT_EQ(db.dataVersion() != before, c.moves);
    }
    // A new connection, even at the address of one gone, never answers an earlier number.
    const std::uint64_t last = db.dataVersion();
    // The new connection object takes the place of the old one in the same variable, so numbers
    // counted afresh for each connection could repeat here.
    db = Database();
    ASSERT_TRUE(db.open(path_));
    EXPECT_NE(db.dataVersion(), last);
}

// Inside a transaction the connection reads what was there when it began: another connection's
// commit meanwhile changes nothing of that, and changes the version once the transaction ends.
TEST_F(DatabaseTest, DataVersionFollowsWhatTheTransactionReads) {
    ASSERT_TRUE(db.enableWAL());
    Database other;
    ASSERT_TRUE(other.open(path_));
    {
        // The other connection can commit after this line, so beginning takes no write lock.
        // SQLite fixes what such a transaction sees at its first read, not at its beginning.
        Transaction tx(db);
        // Begun, nothing read yet: a commit now is what the first read will see.
        ASSERT_TRUE(other.run("INSERT INTO note (title) VALUES ('before the read')"));
        const std::uint64_t asked = db.dataVersion();
        // The commit made before this first read is seen, and the version asked for just above
        // already covers it.
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(db.dataVersion(), asked);
        // In WAL mode a commit can go through while db still reads its older view. The count stays
        // 1 and so does the version.
        ASSERT_TRUE(other.run("INSERT INTO note (title) VALUES ('after the read')"));
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(db.dataVersion(), asked);
        EXPECT_TRUE(tx.commit());
        // With the transaction over, the row committed meanwhile appears, and the version has to
        // move with it.
        EXPECT_EQ(count(), 2);
        EXPECT_NE(db.dataVersion(), asked);
    }
    // Asked before a read that a commit came before: the version does not hold past the commit.
    const std::uint64_t asked = db.dataVersion();
    ASSERT_TRUE(other.run("INSERT INTO note (title) VALUES ('third')"));
    EXPECT_EQ(count(), 3);
    EXPECT_NE(db.dataVersion(), asked);
}

TEST_F(DatabaseTest, ClosedDatabaseAndOrphanStatementsFailCleanly) {
    // Prepared while the store is open and stepped after it has closed, so the statement outlives
    // its connection and must report an error instead of using it.
    auto select = db.prepare("SELECT COUNT(*) FROM note");
    db.close();
    EXPECT_EQ(select.step(), Step::Error);
    EXPECT_FALSE(select.status().ok());
    EXPECT_FALSE(db.exec("SELECT 1"));
    EXPECT_FALSE(db.prepare("SELECT 1").valid());
    // On a closed store the transaction cannot begin. The status tells so at once, and the commit
    // fails too.
    Transaction tx(db);
    EXPECT_FALSE(tx.status());
    EXPECT_FALSE(tx.commit());

    Database nowhere;
    // SQLite creates a missing file but not the folders above it. A failed opening must leave the
    // object closed.
    EXPECT_FALSE(nowhere.open(home() / "no" / "such" / "folder" / "x.sqlite"));
    EXPECT_FALSE(nowhere.isOpen());
}

TEST_F(DatabaseTest, KeptStatementsComeBackFreshAndIndependent) {
    ASSERT_TRUE(db.run("INSERT INTO note(title, stars) VALUES(?, ?)", {Value("a"), Value(1.5)}));
    ASSERT_TRUE(db.run("INSERT INTO note(title, stars) VALUES(?, ?)", {Value("b"), Value(2.5)}));
    // The same text is used throughout, so that a statement kept from an earlier use can be handed
    // out again.
    const char* byStars = "SELECT title FROM note WHERE stars > ? ORDER BY id";
    {
        // Left in the middle of its rows, with a binding.
        auto first = db.prepare(byStars);
        // Both rows have more than 0.0 stars, so this statement now stands on "a" with "b" still
        // to come.
        first.bind(1, 0.0);
        ASSERT_EQ(first.step(), Step::Row);
        // The same text while the first is in use: a statement of its own.
        auto second = db.prepare(byStars);
        second.bind(1, 2.0);
        ASSERT_EQ(second.step(), Step::Row);
        EXPECT_EQ(second.text(0), "b");
        // The first goes on to "b" with its own binding and position, untouched by the second
        // one's limit of 2.0.
        ASSERT_EQ(first.step(), Step::Row);
        EXPECT_EQ(first.text(0), "b");
    }
    // The earlier statements were left on a row and with values bound. Neither may show through in
    // this one.
    auto again = db.prepare(byStars);
    EXPECT_EQ(again.step(), Step::Done) << "no binding is left over: NULL matches no row";
    again.reset();
    again.bind(1, 1.0);
    ASSERT_EQ(again.step(), Step::Row);
    EXPECT_EQ(again.text("title"), "a");

    // Writes through a kept statement, many times over.
    Transaction tx(db);
    // The text is the same each time and only the bound title differs. With the two rows from
    // above, 300 inserts make 302.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(db.run("INSERT INTO note(title) VALUES(?)", {Value("n" + std::to_string(i))}));
    }
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(count(), 302);
    // A statement left mid-rows does not hold the database: it can still be written and closed.
    {
        // The statement goes out of scope while standing on a row. If it stayed active, it could
        // keep the store from being closed cleanly.
        auto open = db.prepare("SELECT id FROM note");
        ASSERT_EQ(open.step(), Step::Row);
    }
    EXPECT_TRUE(db.run("DELETE FROM note"));
    db.close();
    EXPECT_TRUE(db.open(path_));
    EXPECT_EQ(count(), 0);
}

TEST_F(DatabaseTest, ColumnsReadByNameFollowSchemaChanges) {
    // One column holds NULL and another an empty text, so the checks below can tell the two apart.
    ASSERT_TRUE(db.run("INSERT INTO note(title, stars, extra) VALUES('t', NULL, '')"));
    const char* all = "SELECT * FROM note";
    {
        auto s = db.prepare(all);
        ASSERT_EQ(s.step(), Step::Row);
        // Columns count from 0 in the order of the table: id, title, stars, body, extra.
        EXPECT_EQ(s.columnIndex("extra"), 4);
        EXPECT_FALSE(s.columnIndex("later"));
        // NULL and empty stay apart, by index and by name.
        EXPECT_FALSE(s.optionalText("stars"));
        EXPECT_EQ(s.optionalText("extra"), "");
        // As a number, NULL reads as 0, just like a column that does not exist. Only optionalText,
        // isNull or value can tell it from a stored zero.
        EXPECT_EQ(s.integer("stars"), 0);
        EXPECT_EQ(s.real(2), 0.0);
        EXPECT_TRUE(s.value(2).isNull());
        EXPECT_EQ(s.integer(99), 0);
        EXPECT_FALSE(s.optionalText(-1));
    }
    // The existing row gets the default as well, which is why "x" can be read from it below.
    ASSERT_TRUE(db.exec("ALTER TABLE note ADD COLUMN later TEXT DEFAULT 'x'"));
    auto s = db.prepare(all); // the kept statement, compiled again by SQLite for the new schema
    ASSERT_EQ(s.step(), Step::Row);
    // The sixth column must show at once. A list of names remembered from the first use would have
    // five and would not find "later".
    EXPECT_EQ(s.columnCount(), 6);
    EXPECT_EQ(s.columnIndex("later"), 5);
    EXPECT_EQ(s.text("later"), "x");
}

} // namespace
