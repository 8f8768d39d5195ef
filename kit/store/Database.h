#pragma once
// kit::sql: a thin layer over SQLite for the app's object store.
//  - One Database per store file, used from one thread (the main thread in the app).
//  - Statements take bound parameters; text is never formatted into SQL.
//  - Failures are values (kit::sql::Status), never exceptions.
//  - Transactions are RAII: a kit::sql::Transaction not committed is rolled back when it goes
//    away. They nest (savepoints).
//
//     kit::sql::Database db;
//     if (auto s = db.open(path); !s) { ... s.message ... }
//     auto insert = db.prepare("INSERT INTO t(name, n) VALUES(?, ?)");
//     insert.bind(1, name); insert.bind(2, 42);
//     if (insert.step() == kit::sql::Step::Error) { ... insert.status() ... }

#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::sql {

struct Status {
    int code = 0;        // SQLite's (extended) result code; 0 is success
    std::string message; // SQLite's message; never holds bound values

    bool ok() const { return code == 0; }
    explicit operator bool() const { return ok(); }
    static Status success() { return {}; }
};

enum class Step { Row, Done, Error };
enum class ColumnType { Integer, Real, Text, Blob, Null };

namespace detail {
struct Connection;
}

class Statement {
public:
    Statement();
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepared without error.
    bool valid() const;
    explicit operator bool() const { return valid(); }
    // The first error of prepare, bind or step (success when none).
    const Status& status() const { return status_; }

    // Parameters are numbered from 1 ("?", "?NNN") or named (":name", "@name", "$name", with the
    // prefix). A Value binds as: none/null NULL, bool/integer INTEGER, real REAL, text TEXT, data
    // BLOB, date REAL (seconds since 1970); containers and objects are refused.
    Status bind(int index, const Value& value);
    Status bind(std::string_view name, const Value& value);
    Status bind(int index, std::string_view text);
    Status bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Status bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Status bind(int index, std::int64_t number);
    Status bind(int index, int number) { return bind(index, static_cast<std::int64_t>(number)); }
    Status bind(int index, double number);
    Status bind(int index, const kit::Data& bytes);
    Status bindNull(int index);
    // Binds values to parameters 1, 2, ... in order.
    Status bindAll(const std::vector<Value>& values);

    Step step();
    // Rewinds to run again and forgets earlier bind and step errors; bindings are kept.
    Status reset();

    // Columns of the current row. An index out of range or an unknown name reads as NULL. Names
    // are looked up in a table made once per statement.
    int columnCount() const;
    std::optional<int> columnIndex(std::string_view name) const;
    ColumnType columnType(int index) const;
    bool isNull(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    std::string text(int index) const;                        // "" for NULL
    std::optional<std::string> optionalText(int index) const; // nothing for NULL
    kit::Data blob(int index) const;
    // NULL gives the null marker; INTEGER, REAL, TEXT and BLOB their Value kinds.
    Value value(int index) const;

    bool isNull(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    double real(std::string_view name) const;
    std::string text(std::string_view name) const;
    std::optional<std::string> optionalText(std::string_view name) const;
    kit::Data blob(std::string_view name) const;
    Value value(std::string_view name) const;

private:
    friend class Database;
    struct Impl;
    Status fail(Status status);
    bool hasColumn(int index) const;
    std::unique_ptr<Impl> impl_;
    Status status_;
};

class Database {
public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) the file; ":memory:" opens a private in-memory database.
    // Closes whatever was open before. Foreign keys are enforced. The file and the journal, log
    // and shared-memory files beside it are the user's alone (mode 0600): made so, or narrowed
    // to it when an older version left them wider.
    Status open(const std::filesystem::path& path);
    // Statements still alive afterwards fail with an error instead of touching the closed file.
    void close();
    bool isOpen() const;
    std::filesystem::path path() const;

    // Runs one or more statements without parameters (schema changes, pragmas).
    Status exec(std::string_view sql);
    // Prepares one statement. An invalid statement carries the error in status(). Statements are
    // kept by their text when done with, and the same text later takes a kept one (reset, with
    // no bindings) instead of being compiled again.
    Statement prepare(std::string_view sql);
    // Prepares, binds values to parameters 1, 2, ... and steps until done (INSERT/UPDATE/DELETE).
    Status run(std::string_view sql, const std::vector<Value>& values = {});

    // Switches the file to write-ahead logging.
    Status enableWAL();

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    bool inTransaction() const;
    // How many transactions and savepoints were rolled back on the connection opened now: by
    // Transaction, and the ones SQLite ended by itself on an error. What was found inside one may
    // have been undone since.
    std::uint64_t rollbacks() const;
    // A number for what this connection reads now: a copy of rows read after asking it holds as
    // long as it is answered again. It changes (to a number no connection answered before) when
    // the connection is opened or closed, runs a statement that may write (schema, rows, raw
    // exec) or rolls anything back, and when another connection of this process to the same file
    // commits a write (inside a transaction: one committed since that transaction began). Writes
    // by other processes are not seen: the app's files are written by its own process alone. A
    // closed database answers a new number each time. Asked before the read that is kept.
    std::uint64_t dataVersion() const;

private:
    friend class Transaction;
    std::shared_ptr<detail::Connection> connection_;
    // The savepoint names the unfinished transactions hold, by number: a new one takes the first
    // free number, so that the same few statements begin and end every transaction, compiled once.
    std::vector<bool> savepointsHeld_;
};

// Which connection a read was made on and its data version when it began: what the read found
// holds while that connection answers the same version.
class ReadMark {
public:
    // Marks a read that began when the connection answered `version` (asked before the read).
    void set(const Database& db, std::uint64_t version) {
        db_ = &db;
        version_ = version;
    }
    bool holds(const Database& db) const { return db_ == &db && version_ == db.dataVersion(); }

private:
    const Database* db_ = nullptr;
    std::uint64_t version_ = 0;
};

class Transaction {
public:
    enum class Begin {
        Now,
        // When the connection first runs a statement that may change it (or a transaction that
        // begins now is nested in it): one that saw no such statement costs nothing, and what is
        // read before reads as outside a transaction.
        AtFirstChange,
    };
    // Begins (a savepoint inside an outer transaction). status() tells whether that worked.
    explicit Transaction(Database& db, Begin begin = Begin::Now);
    ~Transaction(); // rolls back unless committed
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const Status& status() const { return status_; }
    bool active() const { return active_; }
    Status commit();
    Status rollback();

private:
    friend struct detail::Connection;
    void begin();
    void finish();

    Database& db_;
    std::size_t number_ = 0;
    std::string name_;
    Status status_;
    bool active_ = false;
    // Waiting for the first change on this connection (Begin::AtFirstChange).
    std::shared_ptr<detail::Connection> waitingOn_;
};

} // namespace kit::sql
