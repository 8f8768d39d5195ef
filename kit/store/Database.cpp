#include "kit/store/Database.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Mutex.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace kit::sql {

namespace detail {

// Data versions come from one count of the process, so that no two answers of any connections,
// now or earlier, are the same unless nothing changed in between.
std::uint64_t nextVersion() {
    static std::atomic<std::uint64_t> sequence{0};
    return sequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The last commit of any connection of the process to one file.
struct FileVersion {
    std::atomic<std::uint64_t> committed{0};
};

// One record for each file open, found by its device and inode, so that a file reached by another
// name is the same file. An in-memory database, private to its connection, has one of its own.
std::shared_ptr<FileVersion> fileVersionOf(const std::filesystem::path& path) {
    struct stat info {};
    if (path.empty() || path == ":memory:" || ::stat(path.c_str(), &info) != 0) {
        return std::make_shared<FileVersion>();
    }
    static auto* open = new Guarded<std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FileVersion>>>;
    MutexLock held(open->mutex);
    auto& files = open->value;
    auto& entry = files[{info.st_dev, info.st_ino}];
    auto file = entry.lock();
    if (!file) {
        file = std::make_shared<FileVersion>();
        file->committed = nextVersion();
        entry = file;
        // Files closed since leave their entries behind: dropped now and then.
        for (auto it = files.begin(); it != files.end();) {
            it = it->second.expired() ? files.erase(it) : std::next(it);
        }
    }
    return file;
}

// Prepared statements are kept by their text once a Statement is done with them, so a statement
// run again (a query per screen, an insert per row) is not compiled again.
struct Connection {
    static constexpr std::size_t kMaxIdleStatements = 64;

    sqlite3* db = nullptr;
    std::filesystem::path path;
    std::unordered_multimap<std::string, sqlite3_stmt*> idle;
    std::uint64_t rollbacks = 0;
    // The last change this connection made or undid, or its opening (a data version).
    std::uint64_t version = nextVersion();
    std::shared_ptr<FileVersion> file = std::make_shared<FileVersion>();
    // The file's version when the read transaction held now began, or just before: what such a
    // transaction reads is no newer than that.
    std::uint64_t fileAtBegin = 0;
    // Set by the commit hook; the file's version moves once the commit is done, so that a
    // connection that sees the new version also reads what was committed.
    bool committing = false;

    ~Connection() { close(); }

    // Transactions waiting to begin at the first change, outermost first.
    std::vector<Transaction*> waiting;

    void changed() { version = nextVersion(); }

    // Begins the transactions waiting, in order, before a statement that may change the file.
    void beginWaiting() {
        if (waiting.empty()) {
            return;
        }
        auto begun = std::move(waiting);
        waiting.clear();
        for (Transaction* transaction : begun) {
            transaction->waitingOn_.reset();
            transaction->begin();
        }
    }
    void stopWaiting(Transaction* transaction) {
        waiting.erase(std::remove(waiting.begin(), waiting.end(), transaction), waiting.end());
    }

    // Around each statement run: where no read transaction is held, the next one begins now.
    void beforeStep() {
        if (sqlite3_txn_state(db, nullptr) == SQLITE_TXN_NONE) {
            fileAtBegin = file->committed.load(std::memory_order_acquire);
        }
    }
    void afterStep() {
        if (committing) {
            committing = false;
            file->committed.store(nextVersion(), std::memory_order_release);
        }
    }

    void close() {
        changed();
        for (Transaction* transaction : waiting) {
            transaction->waitingOn_.reset();
        }
        waiting.clear();
        for (auto& [sql, stmt] : idle) {
            sqlite3_finalize(stmt);
        }
        idle.clear();
        if (db != nullptr) {
            // _v2: statements still alive keep the handle valid until they are finalized.
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    sqlite3_stmt* takeIdle(std::string_view sql) {
        auto it = idle.find(std::string(sql));
        if (it == idle.end()) {
            return nullptr;
        }
        sqlite3_stmt* stmt = it->second;
        idle.erase(it);
        return stmt;
    }

    // Takes a statement back for later use (reset, bindings cleared), or finalizes it.
    void giveBack(std::string sql, sqlite3_stmt* stmt) {
        if (db == nullptr || idle.size() >= kMaxIdleStatements) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        idle.emplace(std::move(sql), stmt);
    }
};

} // namespace detail

namespace {

// Whether running the statement may change what the connection reads: SQLite counts a rollback
// to a savepoint as reading only.
bool mayChange(sqlite3_stmt* stmt, std::string_view sql) {
    if (sqlite3_stmt_readonly(stmt) == 0) {
        return true;
    }
    const auto start = sql.find_first_not_of(" \t\r\n");
    constexpr std::string_view kRollback = "rollback";
    if (start == std::string_view::npos || sql.size() - start < kRollback.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kRollback.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(sql[start + i])) != kRollback[i]) {
            return false;
        }
    }
    return true;
}

Status errorOf(sqlite3* db, int code) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) {
        return {};
    }
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return Status{code, std::move(message)};
}

Status misuse(std::string message) {
    return Status{SQLITE_MISUSE, std::move(message)};
}

Status closedError() {
    return misuse("the database is not open");
}

} // namespace

// ---- Statement ----

struct Statement::Impl {
    std::shared_ptr<detail::Connection> connection;
    sqlite3_stmt* stmt = nullptr;
    std::string sql;
    bool cacheable = false;
    bool changes = false; // mayChange
    // Column names in order, read once; rebuilt when SQLite compiled the statement again (a
    // schema change can change what "*" stands for).
    std::vector<std::string> names;
    int namesCompiledAt = -1;

    ~Impl() {
        if (stmt == nullptr) {
            return;
        }
        if (cacheable && connection) {
            connection->giveBack(std::move(sql), stmt);
        } else {
            sqlite3_finalize(stmt);
        }
    }

    bool usable() const { return stmt != nullptr && connection && connection->db != nullptr; }
    sqlite3* db() const { return connection ? connection->db : nullptr; }

    std::optional<int> indexOf(std::string_view name) {
        const int compiled = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (compiled != namesCompiledAt) {
            names.clear();
            const int count = sqlite3_column_count(stmt);
            for (int i = 0; i < count; ++i) {
                const char* column = sqlite3_column_name(stmt, i);
                names.emplace_back(column != nullptr ? column : "");
            }
            namesCompiledAt = compiled;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }
};

Statement::Statement() = default;
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

bool Statement::valid() const {
    return impl_ && impl_->stmt != nullptr;
}

Status Statement::fail(Status status) {
    if (!status.ok() && status_.ok()) {
        status_ = status;
    }
    return status;
}

Status Statement::bind(int index, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::None:
    case Value::Kind::Null:
        return bindNull(index);
    case Value::Kind::Bool:
    case Value::Kind::Integer:
        return bind(index, value.integerValue());
    case Value::Kind::Real:
        return bind(index, value.doubleValue());
    case Value::Kind::Text:
        return bind(index, std::string_view(*value.text()));
    case Value::Kind::Data:
        return bind(index, *value.data());
    case Value::Kind::Date:
        return bind(index, value.date()->timeIntervalSince1970());
    default:
        return fail(misuse("a container or object cannot be bound as a parameter"));
    }
}

Status Statement::bind(std::string_view name, const Value& value) {
    if (!impl_ || !impl_->usable()) {
        return fail(closedError());
    }
    int index = sqlite3_bind_parameter_index(impl_->stmt, std::string(name).c_str());
    if (index == 0) {
        return fail(Status{SQLITE_RANGE, "no parameter named " + std::string(name)});
    }
    return bind(index, value);
}

#define KIT_SQL_BIND(call)                                                                                   \
    if (!impl_ || !impl_->usable()) {                                                                        \
        return fail(closedError());                                                                          \
    }                                                                                                        \
    return fail(errorOf(impl_->db(), (call)))

Status Statement::bind(int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return fail(Status{SQLITE_TOOBIG, "text too long"});
    }
    KIT_SQL_BIND(
        sqlite3_bind_text(impl_->stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

Status Statement::bind(int index, std::int64_t number) {
    KIT_SQL_BIND(sqlite3_bind_int64(impl_->stmt, index, static_cast<sqlite3_int64>(number)));
}

Status Statement::bind(int index, double number) {
    KIT_SQL_BIND(sqlite3_bind_double(impl_->stmt, index, number));
}

Status Statement::bind(int index, const kit::Data& bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return fail(Status{SQLITE_TOOBIG, "blob too long"});
    }
    // An empty blob binds as a zero-length blob, not NULL.
    KIT_SQL_BIND(sqlite3_bind_blob(impl_->stmt, index,
                                   bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                                   static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
}

Status Statement::bindNull(int index) {
    KIT_SQL_BIND(sqlite3_bind_null(impl_->stmt, index));
}

#undef KIT_SQL_BIND

Status Statement::bindAll(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (auto s = bind(static_cast<int>(i + 1), values[i]); !s) {
            return s;
        }
    }
    return {};
}

Step Statement::step() {
    if (!status_.ok()) {
        return Step::Error; // a failed prepare or bind: never run a half-bound statement
    }
    if (!impl_ || !impl_->usable()) {
        fail(closedError());
        return Step::Error;
    }
    detail::Connection& connection = *impl_->connection;
    if (impl_->changes) {
        connection.beginWaiting();
    }
    connection.beforeStep();
    if (impl_->changes) {
        connection.changed();
    }
    int rc = sqlite3_step(impl_->stmt);
    connection.afterStep();
    if (rc == SQLITE_ROW) {
        return Step::Row;
    }
    if (rc == SQLITE_DONE) {
        return Step::Done;
    }
    fail(errorOf(impl_->db(), rc));
    return Step::Error;
}

Status Statement::reset() {
    if (!impl_ || !impl_->usable()) {
        return fail(closedError());
    }
    // sqlite3_reset repeats the last step's error, which status() already holds.
    sqlite3_reset(impl_->stmt);
    status_ = {};
    return {};
}

int Statement::columnCount() const {
    return valid() ? sqlite3_column_count(impl_->stmt) : 0;
}

std::optional<int> Statement::columnIndex(std::string_view name) const {
    if (!valid()) {
        return std::nullopt;
    }
    return impl_->indexOf(name);
}

bool Statement::hasColumn(int index) const {
    return valid() && index >= 0 && index < sqlite3_column_count(impl_->stmt);
}

ColumnType Statement::columnType(int index) const {
    if (!hasColumn(index)) {
        return ColumnType::Null;
    }
    switch (sqlite3_column_type(impl_->stmt, index)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Real;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

bool Statement::isNull(int index) const {
    return columnType(index) == ColumnType::Null;
}

// Each read is one call into SQLite, which answers 0, 0.0 or no text for NULL by itself.
std::int64_t Statement::integer(int index) const {
    return hasColumn(index) ? static_cast<std::int64_t>(sqlite3_column_int64(impl_->stmt, index)) : 0;
}

double Statement::real(int index) const {
    return hasColumn(index) ? sqlite3_column_double(impl_->stmt, index) : 0;
}

std::optional<std::string> Statement::optionalText(int index) const {
    if (!hasColumn(index)) {
        return std::nullopt;
    }
    // No text pointer: NULL (or no memory to convert the value, which reads the same).
    const auto* bytes = sqlite3_column_text(impl_->stmt, index);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(impl_->stmt, index)));
}

std::string Statement::text(int index) const {
    if (!hasColumn(index)) {
        return {};
    }
    const auto* bytes = sqlite3_column_text(impl_->stmt, index);
    if (bytes == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(impl_->stmt, index)));
}

kit::Data Statement::blob(int index) const {
    if (!hasColumn(index)) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(impl_->stmt, index));
    int size = sqlite3_column_bytes(impl_->stmt, index);
    if (bytes == nullptr || size <= 0) {
        return {};
    }
    return kit::Data(bytes, bytes + size);
}

Value Statement::value(int index) const {
    switch (columnType(index)) {
    case ColumnType::Integer:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(impl_->stmt, index)));
    case ColumnType::Real:
        return Value(sqlite3_column_double(impl_->stmt, index));
    case ColumnType::Text:
        return Value(text(index));
    case ColumnType::Blob:
        return Value(blob(index));
    case ColumnType::Null:
        break;
    }
    return Value::null();
}

bool Statement::isNull(std::string_view name) const {
    return isNull(columnIndex(name).value_or(-1));
}
std::int64_t Statement::integer(std::string_view name) const {
    return integer(columnIndex(name).value_or(-1));
}
double Statement::real(std::string_view name) const {
    return real(columnIndex(name).value_or(-1));
}
std::string Statement::text(std::string_view name) const {
    return text(columnIndex(name).value_or(-1));
}
std::optional<std::string> Statement::optionalText(std::string_view name) const {
    return optionalText(columnIndex(name).value_or(-1));
}
kit::Data Statement::blob(std::string_view name) const {
    return blob(columnIndex(name).value_or(-1));
}
Value Statement::value(std::string_view name) const {
    return value(columnIndex(name).value_or(-1));
}

// ---- Database ----

Database::Database() = default;
Database::~Database() {
    close();
}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

Status Database::open(const std::filesystem::path& path) {
    close();
    if (!path.empty() && path != ":memory:") {
        // SQLite makes the files beside the database with the database's own mode.
        FileManager::createPrivateFile(path);
        for (const char* sibling : {"-wal", "-shm", "-journal"}) {
            std::error_code ec;
            std::filesystem::permissions(path.string() + sibling, FileManager::defaultFilePermissions,
                                         std::filesystem::perm_options::replace, ec);
        }
    }
    auto connection = std::make_shared<detail::Connection>();
    connection->path = path;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &connection->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Status status = errorOf(connection->db, rc);
        connection->close();
        return status;
    }
    sqlite3_extended_result_codes(connection->db, 1);
    sqlite3_busy_timeout(connection->db, 5000);
    // A transaction SQLite ends by itself on an error counts as rolled back too.
    sqlite3_rollback_hook(
        connection->db,
        [](void* counted) {
            auto* rolledBack = static_cast<detail::Connection*>(counted);
            ++rolledBack->rollbacks;
            rolledBack->changed();
        },
        connection.get());
    connection->file = detail::fileVersionOf(path);
    sqlite3_commit_hook(
        connection->db,
        [](void* committed) {
            static_cast<detail::Connection*>(committed)->committing = true;
            return 0;
        },
        connection.get());
    connection->changed();
    connection_ = std::move(connection);
    return exec("PRAGMA foreign_keys = ON");
}

void Database::close() {
    if (connection_) {
        connection_->close();
        connection_.reset();
    }
}

bool Database::isOpen() const {
    return connection_ && connection_->db != nullptr;
}

std::filesystem::path Database::path() const {
    return connection_ ? connection_->path : std::filesystem::path();
}

Status Database::exec(std::string_view sql) {
    if (!isOpen()) {
        return closedError();
    }
    char* message = nullptr;
    // Whatever it runs counts as a change.
    connection_->beginWaiting();
    connection_->beforeStep();
    connection_->changed();
    int rc = sqlite3_exec(connection_->db, std::string(sql).c_str(), nullptr, nullptr, &message);
    connection_->afterStep();
    Status status;
    if (rc != SQLITE_OK) {
        status = Status{rc, message != nullptr ? message : sqlite3_errstr(rc)};
    }
    sqlite3_free(message);
    return status;
}

Statement Database::prepare(std::string_view sql) {
    Statement statement;
    if (!isOpen()) {
        statement.fail(closedError());
        return statement;
    }
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        statement.fail(Status{SQLITE_TOOBIG, "statement too long"});
        return statement;
    }
    statement.impl_ = std::make_unique<Statement::Impl>();
    statement.impl_->connection = connection_;
    if (sqlite3_stmt* cached = connection_->takeIdle(sql)) {
        statement.impl_->stmt = cached;
        statement.impl_->sql = std::string(sql);
        statement.impl_->cacheable = true;
        statement.impl_->changes = mayChange(cached, sql);
        return statement;
    }
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(connection_->db, sql.data(), static_cast<int>(sql.size()),
                                &statement.impl_->stmt, &tail);
    if (rc != SQLITE_OK) {
        statement.fail(errorOf(connection_->db, rc));
        return statement;
    }
    if (statement.impl_->stmt == nullptr) {
        statement.fail(misuse("no statement in the text"));
        return statement;
    }
    // One statement only: a second one after ";" would silently never run.
    for (const char* p = tail; p != nullptr && p < sql.data() + sql.size(); ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
            statement.fail(misuse("more than one statement in the text"));
            sqlite3_finalize(statement.impl_->stmt);
            statement.impl_->stmt = nullptr;
            return statement;
        }
    }
    statement.impl_->sql = std::string(sql);
    statement.impl_->cacheable = true;
    statement.impl_->changes = mayChange(statement.impl_->stmt, sql);
    return statement;
}

Status Database::run(std::string_view sql, const std::vector<Value>& values) {
    Statement statement = prepare(sql);
    if (!statement.status()) {
        return statement.status();
    }
    if (auto s = statement.bindAll(values); !s) {
        return s;
    }
    Step step;
    while ((step = statement.step()) == Step::Row) {
    }
    return step == Step::Error ? statement.status() : Status{};
}

Status Database::enableWAL() {
    Statement statement = prepare("PRAGMA journal_mode = WAL");
    if (statement.step() != Step::Row) {
        return statement.status().ok() ? misuse("journal mode not reported") : statement.status();
    }
    std::string mode = statement.text(0);
    if (mode != "wal") {
        // In-memory databases stay in "memory" mode; that is not an error worth failing over.
        if (mode == "memory") {
            return {};
        }
        return Status{SQLITE_ERROR, "journal mode stayed " + mode};
    }
    return {};
}

int Database::changes() const {
    return isOpen() ? sqlite3_changes(connection_->db) : 0;
}

bool Database::inTransaction() const {
    return isOpen() && sqlite3_get_autocommit(connection_->db) == 0;
}

std::uint64_t Database::rollbacks() const {
    return connection_ ? connection_->rollbacks : 0;
}

std::uint64_t Database::dataVersion() const {
    if (!isOpen()) {
        return detail::nextVersion(); // nothing read from it holds
    }
    const detail::Connection& connection = *connection_;
    const std::uint64_t file = sqlite3_txn_state(connection.db, nullptr) == SQLITE_TXN_NONE
                                   ? connection.file->committed.load(std::memory_order_acquire)
                                   : connection.fileAtBegin;
    return std::max(connection.version, file);
}

// ---- Transaction ----

Transaction::Transaction(Database& db, Begin when) : db_(db) {
    auto& held = db_.savepointsHeld_;
    number_ = static_cast<std::size_t>(std::find(held.begin(), held.end(), false) - held.begin());
    name_ = "kit_tx_" + std::to_string(number_ + 1);
    if (when == Begin::AtFirstChange && db_.isOpen()) {
        active_ = true;
        waitingOn_ = db_.connection_;
        waitingOn_->waiting.push_back(this);
    } else {
        // The outer ones waiting begin first, so that this one nests in them.
        if (db_.isOpen()) {
            db_.connection_->beginWaiting();
        }
        begin();
    }
    if (active_) {
        if (number_ == held.size()) {
            held.push_back(true);
        } else {
            held[number_] = true;
        }
    }
}

void Transaction::begin() {
    // Kept statements: beginning and ending a transaction compiles nothing after the first time.
    status_ = db_.run("SAVEPOINT " + name_);
    if (!status_.ok() && active_) {
        finish();
    }
    active_ = status_.ok();
}

Transaction::~Transaction() {
    if (active_) {
        rollback();
    }
}

void Transaction::finish() {
    active_ = false;
    auto& held = db_.savepointsHeld_;
    if (number_ < held.size()) {
        held[number_] = false;
    }
}

Status Transaction::commit() {
    if (!active_) {
        return status_.ok() ? misuse("the transaction is already finished") : status_;
    }
    if (waitingOn_) {
        // Never begun: nothing to write.
        waitingOn_->stopWaiting(this);
        waitingOn_.reset();
        finish();
        return {};
    }
    Status s = db_.run("RELEASE " + name_);
    if (s) {
        finish();
    }
    return s;
}

Status Transaction::rollback() {
    if (!active_) {
        return status_.ok() ? misuse("the transaction is already finished") : status_;
    }
    if (waitingOn_) {
        // Never begun: nothing to undo.
        waitingOn_->stopWaiting(this);
        waitingOn_.reset();
        finish();
        return {};
    }
    finish();
    if (db_.connection_) {
        ++db_.connection_->rollbacks;
        db_.connection_->changed();
    }
    Status s = db_.run("ROLLBACK TO " + name_);
    Status released = db_.run("RELEASE " + name_);
    return s.ok() ? released : s;
}

} // namespace kit::sql
