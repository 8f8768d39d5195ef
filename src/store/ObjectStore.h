#pragma once
// The app's object store: one SQLite file, "Pellak3.sqlite" in the documents folder, holding the
// local records of every area (school configuration, term start, countdowns, messages, circle
// cache...), each in a table its own store declares. One connection, used on the main thread, is
// the app's context.
//
// Opening carries the rows of the previous store file over once: on the first launch of this
// version "Pellak2.sqlite" (else "Pellak.sqlite") is copied into the new file and its files are
// removed; on later launches leftover old files (and their -wal/-shm companions) are removed.
// An old store that cannot be read leaves the new store empty; nothing is reported.

#include <filesystem>
#include <memory>
#include <string>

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
};

} // namespace pellak
