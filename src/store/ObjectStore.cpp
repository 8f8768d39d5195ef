#include "store/ObjectStore.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/store/Database.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace pellak {

namespace {

std::shared_ptr<kit::sql::Database>& sharedContext() {
    static std::shared_ptr<kit::sql::Database> context;
    return context;
}

std::uint64_t& setAsideCount() {
    static std::uint64_t count = 0;
    return count;
}

// The tables of the context found with their declared shape and indexes, with the connection's
// count of rollbacks when they were: each is checked once per opening of the store, not on every
// question (the shape is read through a statement and a read transaction of its own), and again
// after anything was rolled back, which may have undone its making. Forgotten whenever the
// context is opened again or set aside.
std::map<std::string, std::uint64_t>& fittingTables() {
    static std::map<std::string, std::uint64_t> tables;
    return tables;
}

std::string fittingKey(const std::string& table, const std::string& columns, std::string_view indexes) {
    std::string key = table;
    key += '\0';
    key += columns;
    key += '\0';
    key += indexes;
    return key;
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

// Whether the file reads as a sound store: its schema parses and its pages hang together.
bool readable(kit::sql::Database& db) {
    auto check = db.prepare("PRAGMA quick_check");
    return check && check.step() == kit::sql::Step::Row && check.text(0) == "ok";
}

// Every table's row count, or nothing when one cannot be counted.
std::optional<std::map<std::string, std::int64_t>> rowCounts(kit::sql::Database& db) {
    std::vector<std::string> tables;
    auto names = db.prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (!names) {
        return std::nullopt;
    }
    for (auto step = names.step(); step != kit::sql::Step::Done; step = names.step()) {
        if (step == kit::sql::Step::Error) {
            return std::nullopt;
        }
        tables.push_back(names.text(0));
    }
    std::map<std::string, std::int64_t> counts;
    for (const auto& table : tables) {
        auto count = db.prepare("SELECT count(*) FROM " + quoted(table));
        if (!count || count.step() != kit::sql::Step::Row) {
            return std::nullopt;
        }
        counts[table] = count.integer(0);
    }
    return counts;
}

// Copies a whole store file into a new file at target (its write-ahead log included), so that
// the rows of every table come along, and checks the copy. False, with no target left, when the
// old file cannot be read as a store or the copy differs.
bool migrate(const std::filesystem::path& old, const std::filesystem::path& target) {
    kit::sql::Database source;
    if (!source.open(old) || !readable(source)) {
        return false;
    }
    const auto before = rowCounts(source);
    if (!before || !source.run("VACUUM INTO ?", {kit::Value(target.string())})) {
        kit::FileManager::remove(target);
        return false;
    }
    kit::sql::Database copy;
    const bool same = copy.open(target) && readable(copy) && rowCounts(copy) == before;
    copy.close();
    if (!same) {
        kit::FileManager::remove(target);
    }
    return same;
}

// Moves "<name>.sqlite" and its companions to "<name>.unusable.sqlite...".
void moveAside(const std::filesystem::path& store) {
    const std::string base = store.string().substr(0, store.string().size() - std::string(".sqlite").size());
    for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
        const std::filesystem::path from = base + suffix;
        const std::filesystem::path to = base + ".unusable" + suffix;
        std::error_code error;
        std::filesystem::remove(to, error);
        if (kit::FileManager::exists(from)) {
            std::filesystem::rename(from, to, error);
        }
    }
}

// The names of the declared columns ("a TEXT, b TEXT" -> a, b).
std::vector<std::string> declaredColumns(const std::string& columns) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < columns.size()) {
        std::size_t end = columns.find(',', start);
        if (end == std::string::npos) {
            end = columns.size();
        }
        const std::string part = columns.substr(start, end - start);
        const auto first = part.find_first_not_of(' ');
        if (first != std::string::npos) {
            std::string name = part.substr(first, part.find(' ', first) - first);
            // A name that is a keyword is declared quoted ("end"); the store reports it bare.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                name = name.substr(1, name.size() - 2);
            }
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

// The table's columns in order; empty when there is no such table; nothing when the store cannot
// say.
std::optional<std::vector<std::string>> tableColumns(kit::sql::Database& context, const std::string& table) {
    auto info = context.prepare("PRAGMA table_info(" + quoted(table) + ")");
    if (!info) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (auto step = info.step(); step != kit::sql::Step::Done; step = info.step()) {
        if (step == kit::sql::Step::Error) {
            return std::nullopt;
        }
        names.push_back(info.text("name"));
    }
    return names;
}

} // namespace

std::filesystem::path ObjectStore::storePath(const std::string& name) {
    return kit::Sandbox::documents() / (name + ".sqlite");
}

void ObjectStore::clearOldSqliteFile(const std::string& name) {
    for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
        const auto path = kit::Sandbox::documents() / (name + suffix);
        if (kit::FileManager::exists(path)) {
            kit::FileManager::remove(path);
        }
    }
}

std::shared_ptr<kit::sql::Database> ObjectStore::createPersitentWith() {
    kit::FileManager::createDirectory(kit::Sandbox::documents());
    const auto current = storePath(kCurrentStore);
    if (kit::FileManager::exists(current)) {
        clearOldSqliteFile(kOldestStore);
        clearOldSqliteFile(kPreviousStore);
    } else if (kit::FileManager::exists(storePath(kPreviousStore))) {
        // The oldest store is left for the next launch, which removes it.
        if (migrate(storePath(kPreviousStore), current)) {
            clearOldSqliteFile(kPreviousStore);
        } else {
            moveAside(storePath(kPreviousStore));
        }
    } else if (kit::FileManager::exists(storePath(kOldestStore))) {
        if (migrate(storePath(kOldestStore), current)) {
            clearOldSqliteFile(kOldestStore);
        } else {
            moveAside(storePath(kOldestStore));
        }
    }
    auto database = std::make_shared<kit::sql::Database>();
    if (database->open(current)) {
        database->enableWAL();
    }
    return database;
}

kit::sql::Database& ObjectStore::context() {
    auto& context = sharedContext();
    static std::filesystem::path openedHome;
    // A new sandbox (another home) opens its own file. Where the home is, not the folders
    // themselves: making sure of them is the opening's work, not every question's.
    const std::filesystem::path home = kit::Sandbox::homeLocation();
    if (!context || !context->isOpen() || home != openedHome) {
        fittingTables().clear();
        context = createPersitentWith();
        openedHome = home;
    }
    return *context;
}

std::uint64_t ObjectStore::generation() {
    return setAsideCount();
}

bool ObjectStore::setAside(kit::sql::Database& context) {
    ++setAsideCount();
    fittingTables().clear();
    const std::filesystem::path path = context.path();
    if (path.empty() || path == ":memory:" || path.extension() != ".sqlite") {
        // No file to keep: the tables go instead.
        auto names = rowCounts(context);
        if (!names) {
            return false;
        }
        for (const auto& [table, rows] : *names) {
            if (!context.exec("DROP TABLE " + quoted(table))) {
                return false;
            }
        }
        return true;
    }
    context.close();
    moveAside(path);
    if (!context.open(path)) {
        return false;
    }
    context.enableWAL();
    return true;
}

namespace {

// Makes what is missing of the tables (and their indexes) in one transaction, setting aside a
// store where one of them has another shape. Those `known` to be there in their shape are not
// looked at, unless the store was set aside (the fresh one has none of them).
bool makeTables(kit::sql::Database& context, std::initializer_list<ObjectStore::Table> tables,
                const std::vector<bool>& known) {
    // Which tables are there in their shape; one of another shape, or a store whose schema cannot
    // be read, would fail every write on every launch: the file is kept aside for inspection and
    // the app goes on with a fresh one, where none of them is there.
    std::vector<bool> fits(known);
    std::vector<bool> asked(tables.size(), false);
    bool work = false;
    std::size_t i = 0;
    for (const ObjectStore::Table& table : tables) {
        const std::size_t at = i++;
        if (known[at]) {
            continue;
        }
        asked[at] = true;
        auto existing = tableColumns(context, table.name);
        if (!existing || (!existing->empty() && *existing != declaredColumns(table.columns))) {
            if (!ObjectStore::setAside(context)) {
                return false;
            }
            fits.assign(tables.size(), false);
            asked.assign(tables.size(), true);
            work = true;
            break;
        }
        fits[at] = !existing->empty();
        work = work || !fits[at] || !table.indexes.empty();
    }
    if (!work) {
        return true;
    }
    kit::sql::Transaction transaction(context);
    if (!transaction.status().ok()) {
        return false;
    }
    i = 0;
    for (const ObjectStore::Table& table : tables) {
        const std::size_t at = i++;
        if (!asked[at]) {
            continue;
        }
        if (!fits[at] &&
            !context.exec("CREATE TABLE IF NOT EXISTS " + quoted(table.name) + "(" + table.columns + ")")
                 .ok()) {
            return false;
        }
        if (!table.indexes.empty() && !context.exec(table.indexes).ok()) {
            return false;
        }
    }
    return transaction.commit().ok();
}

} // namespace

bool ObjectStore::ensureTable(kit::sql::Database& context, const std::string& table,
                              const std::string& columns, std::string_view indexes) {
    return ensureTables(context, {{table, columns, indexes}});
}

bool ObjectStore::ensureTables(kit::sql::Database& context, std::initializer_list<Table> tables) {
    const bool shared = &context == sharedContext().get();
    std::vector<bool> known(tables.size(), false);
    std::vector<std::string> keys;
    if (shared) {
        std::size_t i = 0;
        for (const Table& table : tables) {
            keys.push_back(fittingKey(table.name, table.columns, table.indexes));
            const auto found = fittingTables().find(keys.back());
            known[i++] = found != fittingTables().end() && found->second == context.rollbacks();
        }
    }
    if (std::all_of(known.begin(), known.end(), [](bool k) { return k; })) {
        return true;
    }
    if (!makeTables(context, tables, known)) {
        return false;
    }
    // When the check set the store aside, the fresh store's tables are the ones remembered.
    for (const std::string& key : keys) {
        fittingTables()[key] = context.rollbacks();
    }
    return true;
}

void ObjectStore::reset() {
    fittingTables().clear();
    sharedContext().reset();
}

} // namespace pellak
