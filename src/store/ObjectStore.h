#pragma once
// The app's object store: one SQLite file, "Pellak3.sqlite" in the documents folder, holding the
// local records of every area (school configuration, term start, countdowns, messages, circle
// cache...), each in a table its own store declares. One connection, used on the main thread, is
// the app's context.
//
// Opening carries the rows of the previous store file over once: on the first launch of this
// version "Pellak2.sqlite" (else "Pellak.sqlite") is copied into the new file and its files are
// removed; on later launches leftover old files (and their -wal/-shm companions) are removed.
// An old store is removed only once its copy was checked (readable, every table with as many rows
// as the original); one that cannot be read or copied whole is set aside as
// "<name>.unusable.sqlite", kept for inspection, and the new store starts empty.
//
// A table that exists with other columns than its store declares (an older or damaged file) makes
// the store unusable for this version: ensureTable sets the whole store aside the same way and
// opens a fresh one in the same connection.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace kit::sql {
class Database;
}

namespace pellak {

class ObjectStore {
public:
    ObjectStore() = delete;

    static constexpr const char* kCurrentStore = "Pellak3";
    static constexpr const char* kPreviousStore = "Pellak2";
    static constexpr const char* kOldestStore = "Pellak";

    // Opens the current store (migrating an older one into it first when it is new). Never
    // nothing: a store that cannot be opened gives a closed connection, whose statements fail.
    static std::shared_ptr<kit::sql::Database> createPersitentWith();
    // Deletes "<name>.sqlite", "<name>.sqlite-wal" and "<name>.sqlite-shm" from the documents
    // folder; errors are ignored.
    static void clearOldSqliteFile(const std::string& name);

    // The main thread's context, opened on first use.
    static kit::sql::Database& context();
    // Closes the context; the next use opens the file again (tests, a new sandbox).
    static void reset();

    static std::filesystem::path storePath(const std::string& name);

    // Makes the table with the columns ("name TYPE, name TYPE") when it is missing; false when the
    // store cannot hold it even after being set aside. `indexes` (statements that make what is
    // missing, "CREATE INDEX IF NOT EXISTS ...") run with the table's making, in one transaction
    // (one write of the file instead of one for each), and also when the table was there. In the
    // context, a table is checked once while it stays open: again once the store was set aside or
    // anything rolled back since (which may have undone the making), not on later questions.
    static bool ensureTable(kit::sql::Database& context, const std::string& table, const std::string& columns,
                            std::string_view indexes = {});
    // A table as its store declares it: its columns and the statements that make its indexes.
    struct Table {
        std::string name;
        std::string columns;
        std::string_view indexes = {};
    };
    // ensureTable for several tables at once: whatever is missing of all of them is made in one
    // transaction (one write of the file), and a statement that fails leaves none of it made.
    // A table of another shape sets the store aside first, as ensureTable does.
    static bool ensureTables(kit::sql::Database& context, std::initializer_list<Table> tables);
    // Moves the store's files aside as "<name>.unusable.sqlite" (replacing an earlier one) and
    // opens a fresh store at the same place in the same connection. A store without a file
    // (in memory) is emptied instead.
    static bool setAside(kit::sql::Database& context);
    // Counts the stores set aside: a store that remembers having made its tables checks them
    // again when this changed, since the fresh store has none.
    static std::uint64_t generation();
};

} // namespace pellak
