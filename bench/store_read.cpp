// Reading 10,000 rows of the store through kit::sql, beside raw sqlite3 reading the same rows into
// the same C++ values, so the ratio shows; and writing rows one statement each (Database::run)
// beside a raw statement prepared once.

#include "bench/Main.h"
#include "kit/store/Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 10000;
// The readers by index depend on this column order: id is 0, title 1, price 2, note 3 and seen 4.
// Since id is the integer primary key, ORDER BY follows the table's own order and needs no sort.
constexpr const char* kSelect = "SELECT id, title, price, note, seen FROM goods ORDER BY id";

// The same table, once as kit::sql sees it and once through a raw handle on the same file.
struct Store {
    std::filesystem::path path;
    kit::sql::Database db;
    // A second connection to the same file, opened once the rows are committed: it could not see
    // them while the filling transaction was still open.
    sqlite3* raw = nullptr;

    Store() {
        path = std::filesystem::temp_directory_path() / ("pellak-bench-store-" + std::to_string(::getpid()));
        std::filesystem::remove(path);
        db.open(path);
        db.exec(
            "CREATE TABLE goods (id INTEGER PRIMARY KEY, title TEXT, price REAL, note TEXT, seen INTEGER)");
        // One transaction round the 10,000 inserts, so that they share a single commit instead of
        // paying for one per row.
        kit::sql::Transaction tx(db);
        for (int i = 0; i < kRows; ++i) {
            // The id is left out, so SQLite numbers the rows from 1: i = 0 becomes id 1. Every
            // third note is NULL, beginning with id 1, so that both outcomes of the optional read
            // occur.
            db.run("INSERT INTO goods(title, price, note, seen) VALUES(?, ?, ?, ?)",
                   {kit::Value("二手自行车九成新 " + std::to_string(i)), kit::Value(i * 0.5),
                    i % 3 == 0 ? kit::Value::null() : kit::Value("东区食堂门口"), kit::Value(i % 7)});
        }
        tx.commit();
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    ~Store() {
        sqlite3_close_v2(raw);
        db.close();
        std::filesystem::remove(path);
    }
};

// Made at the first call and shared by the benchmarks below. They call it before their timed
// loops, so filling the table is not measured.
Store& store() {
    static Store* s = new Store();
    return *s;
}

struct Row {
    std::int64_t id = 0;
    std::string title;
    double price = 0;
    std::optional<std::string> note;
    std::int64_t seen = 0;
};

// The statement is asked for again in each pass, while the raw reader prepares its own once before
// the loop and resets it.
void BM_StoreReadByIndex(benchmark::State& state) {
    auto& db = store().db;
    for (auto _ : state) {
        auto s = db.prepare(kSelect);
        std::int64_t sum = 0;
        while (s.step() == kit::sql::Step::Row) {
            Row row{s.integer(0), s.text(1), s.real(2), s.optionalText(3), s.integer(4)};
            // The sum uses values of each row, so the reads cannot be optimised away. The first
            // row gives id 1, seen 0 and a title of 26 bytes (eight characters of three bytes, a
            // space and a digit), so 27.
            sum += row.id + row.seen + static_cast<std::int64_t>(row.title.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreReadByIndex)->Unit(benchmark::kMillisecond);

std::string rawText(sqlite3_stmt* stmt, int i) {
    // The text is fetched before its length, so that sqlite3_column_bytes counts the bytes of that
    // same UTF-8 form. The pointer belongs to SQLite and lasts no longer than the next step, hence
    // the copy; NULL becomes an empty string.
    const auto* p = sqlite3_column_text(stmt, i);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
             : std::string();
}

void BM_RawSqliteRead(benchmark::State& state) {
    sqlite3* raw = store().raw;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, kSelect, -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        std::int64_t sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            row.id = sqlite3_column_int64(stmt, 0);
            row.title = rawText(stmt, 1);
            row.price = sqlite3_column_double(stmt, 2);
            // rawText turns NULL into an empty string, so NULL is tested first and leaves the note
            // without a value.
            if (sqlite3_column_text(stmt, 3) != nullptr) {
                row.note = rawText(stmt, 3);
            }
            row.seen = sqlite3_column_int64(stmt, 4);
            sum += row.id + row.seen + static_cast<std::int64_t>(row.title.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond);

void BM_StoreReadByName(benchmark::State& state) {
    auto& db = store().db;
    for (auto _ : state) {
        auto s = db.prepare(kSelect);
        std::int64_t sum = 0;
        while (s.step() == kit::sql::Step::Row) {
            // The names must match the result columns of kSelect. Apart from them the loop is that
            // of BM_StoreReadByIndex, so the difference between the two is the cost of finding
            // columns by name.
            Row row{s.integer("id"), s.text("title"), s.real("price"), s.optionalText("note"),
                    s.integer("seen")};
            sum += row.id + row.seen + static_cast<std::int64_t>(row.title.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreReadByName)->Unit(benchmark::kMillisecond);

// 1,000 single-row updates in one transaction: Database::run per row, beside one raw statement
// prepared once and bound again for every row.
constexpr int kWrites = 1000;
constexpr const char* kUpdate = "UPDATE goods SET seen = ? WHERE id = ?";

void BM_StoreRunPerRow(benchmark::State& state) {
    auto& db = store().db;
    for (auto _ : state) {
        kit::sql::Transaction tx(db);
        for (int i = 1; i <= kWrites; ++i) {
            db.run(kUpdate, {kit::Value(i % 5), kit::Value(i)});
        }
        // Undoing the updates gives the next pass the same table, keeps a commit out of the
        // measure, and frees the write lock that the raw connection needs later.
        tx.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_StoreRunPerRow)->Unit(benchmark::kMillisecond);

void BM_RawSqliteStatementPerRow(benchmark::State& state) {
    sqlite3* raw = store().raw;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, kUpdate, -1, &stmt, nullptr);
    for (auto _ : state) {
        // Outside a transaction, SAVEPOINT begins one, so the updates below do not commit one by
        // one.
        sqlite3_exec(raw, "SAVEPOINT bench", nullptr, nullptr, nullptr);
        for (int i = 1; i <= kWrites; ++i) {
            sqlite3_bind_int64(stmt, 1, i % 5);
            sqlite3_bind_int64(stmt, 2, i);
            sqlite3_step(stmt);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(stmt);
        }
        // ROLLBACK TO undoes the updates but leaves the savepoint open; RELEASE then ends it, and
        // with it the transaction.
        sqlite3_exec(raw, "ROLLBACK TO bench; RELEASE bench", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_RawSqliteStatementPerRow)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
