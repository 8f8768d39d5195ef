/*
 * Keeps JSON rows, addressed by kind and id, in one SQLite table, with parsed lists of the kinds
 * read so far in memory. open() must succeed first: it fills the database from the seed files,
 * from an image of an earlier load, or leaves a kept one as it is. Writes go to the table and
 * then, under the same mutex, to the list in memory if there is one. Those lists are replaced, not
 * altered, so a reader can go on with the list it took after the lock is gone. Methods ending in
 * Locked expect the caller to hold the mutex. Stored text carries placeholders in place of server
 * addresses.
 */
#include "standin/src/State.h"

#include "kit/foundation/FileManager.h"
#include "kit/store/Database.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>

namespace standin {

namespace fs = std::filesystem;

struct State::Impl {
    kit::sql::Database db;
};

State::State() : impl_(std::make_unique<Impl>()) {}

fs::path State::folder() const {
    kit::MutexLock lock(mutex_);
    return folder_;
}
// Defined here, where Impl is complete, because deleting the held pointer needs the full type.
State::~State() = default;

namespace {

constexpr const char* kStateFile = "standin.sqlite";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "aba" into "aabaa". An empty search text would match
// everywhere and never end, hence the early return.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return;
    }
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The state a seed folder loads into, as the bytes of a database file: made by the first fresh
// start of a process, then written in place of the state by the later ones, each of which would
// otherwise read and store the whole seed again (most of what a start costs, and more as the
// seed grows). An image serves while the seed's files keep their names, sizes and times.
struct SeedImage {
    // Names, sizes and times of the seed files when the bytes were taken; a mismatch means the
    // seed must be read again.
    std::string fingerprint;
    std::string bytes;
};

using SeedImages = kit::Guarded<std::map<fs::path, SeedImage>>;

// One set for the whole process, shared by every State, so it has a mutex of its own. open() takes
// that mutex while already holding the State's; keep to this order.
SeedImages& seedImages() {
    static SeedImages images;
    return images;
}

// Only the .json files count, as in loadSeedLocked. The result is empty when there are none or the
// folder cannot be read, and open() then neither uses nor makes an image.
std::string seedFingerprint(const fs::path& seedFolder) {
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(seedFolder, ec)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const auto size = entry.file_size(ec);
        const auto time = entry.last_write_time(ec).time_since_epoch().count();
        entries.push_back(entry.path().filename().string() + "\n" + std::to_string(size) + "\n" +
                          std::to_string(time) + "\n");
    }
    // Directory order is unspecified; sorting gives the same files the same fingerprint each time.
    std::sort(entries.begin(), entries.end());
    std::string fingerprint;
    for (const std::string& entry : entries) {
        fingerprint += entry;
    }
    return fingerprint;
}

// Where the row of the id stands in a kind's rows (in id order), or where it would go.
template <class Rows> auto rowAt(Rows& rows, std::int64_t id) {
    // A binary search, so the rows must be in id order. With ids 2, 5, 9, asking for 5 gives the
    // second row, but asking for 6 gives the row of 9: callers have to compare the id before using
    // the result.
    return std::lower_bound(rows.begin(), rows.end(), id,
                            [](const auto& stored, std::int64_t wanted) { return stored->id < wanted; });
}

template <class Rows> void eraseRow(Rows& rows, std::int64_t id) {
    const auto at = rowAt(rows, id);
    if (at != rows.end() && (*at)->id == id) {
        rows.erase(at);
    }
}

} // namespace

// The whole text must be a number: "12" gives 12 and "-3" gives -3, while "", "12a", " 12", "+12"
// and values beyond 64 bits give nothing.
std::optional<std::int64_t> idOf(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Takes 7 and "7" alike; a fraction such as 7.0, null or a boolean gives nothing.
std::optional<std::int64_t> idOf(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_string()) {
        return idOf(value.get<std::string>());
    }
    return std::nullopt;
}

bool State::open(const fs::path& folder, const fs::path& seedFolder, bool keep, std::string* error) {
    kit::MutexLock lock(mutex_);
    folder_ = folder;
    // Lists in memory belong to the database opened before.
    rows_.clear();
    std::error_code ec;
    // Password digests and session tokens: the folder and its files are the user's alone, and so
    // is a folder an older version left wider.
    kit::FileManager::createDirectory(folder);
    fs::permissions(folder, kit::FileManager::privateFolderPermissions, fs::perm_options::replace, ec);
    const fs::path file = folder / kStateFile;
    const bool exists = fs::exists(file, ec);
    if (!keep || !exists) {
        // The side files go with the database: a write-ahead log left behind could be applied to
        // the new file of the same name.
        for (const char* name :
             {kStateFile, "standin.sqlite-wal", "standin.sqlite-shm", "standin.sqlite-journal"}) {
            fs::remove(folder / name, ec);
        }
        fs::remove_all(folder / "uploads", ec);
    }
    kit::FileManager::createDirectory(folder / "uploads");
    fs::permissions(folder / "uploads", kit::FileManager::privateFolderPermissions, fs::perm_options::replace,
                    ec);
    // Uses the answer taken before the deletion above, which has since changed what is on disk.
    const bool fresh = !keep || !exists;
    // Different spellings of the same folder, such as "a/../seed" and "seed", share one image.
    const fs::path seedKey = fs::absolute(seedFolder, ec).lexically_normal();
    // encodeLocked writes text that depends on the placeholders, so an image is used or made only
    // while none are set; otherwise it could carry another State's replacements.
    const std::string fingerprint =
        fresh && placeholders_.empty() ? seedFingerprint(seedFolder) : std::string();
    bool fromImage = false;
    if (!fingerprint.empty()) {
        SeedImages& images = seedImages();
        kit::MutexLock imagesLock(images.mutex);
        const auto found = images.value.find(seedKey);
        if (found != images.value.end() && found->second.fingerprint == fingerprint) {
            // The bytes have to be in place before the database opens the file. The file is
            // created private first, then filled.
            kit::FileManager::createPrivateFile(file);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(found->second.bytes.data(), static_cast<std::streamsize>(found->second.bytes.size()));
            // Only a complete write counts as loaded; otherwise the seed is read below.
            fromImage = static_cast<bool>(out.flush());
        }
    }
    if (auto status = impl_->db.open(file); !status) {
        if (error) {
            *error = "cannot open " + file.string() + ": " + status.message;
        }
        return false;
    }
    // A stand-in loses nothing that matters when the machine stops mid-write: no syncing.
    impl_->db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF");
    // One table serves all kinds, and ids are unique only within a kind. A kept database or an
    // image already has the table.
    if (auto status =
            impl_->db.exec("CREATE TABLE IF NOT EXISTS rows(kind TEXT NOT NULL, id INTEGER NOT NULL, "
                           "data TEXT NOT NULL, PRIMARY KEY(kind, id))");
        !status) {
        if (error) {
            *error = status.message;
        }
        return false;
    }
    // A kept state or a written image already holds its rows, and loading the seed would overwrite
    // changed ones.
    if (!fresh || fromImage) {
        return true;
    }
    if (!loadSeedLocked(seedFolder, error)) {
        return false;
    }
    if (!fingerprint.empty()) {
        // The image is the database copied whole, read back and set aside for the next start.
        const fs::path image = folder / "standin.sqlite.image";
        // VACUUM INTO refuses a target that already has content. It also takes in changes still in
        // the write-ahead log, which a plain copy of the database file could miss, and it cannot
        // run inside a transaction, so it comes after the seed's commit.
        fs::remove(image, ec);
        if (impl_->db.run("VACUUM INTO ?", {kit::Value(image.string())})) {
            if (auto bytes = kit::FileManager::readText(image)) {
                SeedImages& images = seedImages();
                kit::MutexLock imagesLock(images.mutex);
                images.value[seedKey] = SeedImage{fingerprint, std::move(*bytes)};
            }
        }
        fs::remove(image, ec);
    }
    return true;
}

// Each file is an object whose members are kinds: an array holds rows, and any other value is
// stored as the single row with id 1, where object() looks for it.
bool State::loadSeedLocked(const fs::path& seedFolder, std::string* error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(seedFolder, ec)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // A later row replaces an earlier one with the same kind and id, so the file order decides the
    // outcome and must not vary.
    std::sort(files.begin(), files.end());
    kit::sql::Transaction transaction(impl_->db);
    for (const auto& path : files) {
        // Parsing without exceptions: an unreadable or malformed file ends up as a value that is
        // no object and stops the load.
        json document = json::parse(kit::FileManager::readText(path).value_or(std::string()), nullptr, false);
        if (!document.is_object()) {
            if (error) {
                *error = "seed file is not a JSON object: " + path.string();
            }
            return false;
        }
        for (auto& [kind, rows] : document.items()) {
            if (rows.is_array()) {
                for (auto& row : rows) {
                    // A row's own id is kept, be it a number or numeric text.
                    if (auto id = row.is_object() && row.contains("id") ? idOf(row["id"]) : std::nullopt) {
                        impl_->db.run("INSERT OR REPLACE INTO rows(kind, id, data) VALUES(?, ?, ?)",
                                      {kit::Value(kind), kit::Value(*id), kit::Value(encodeLocked(row))});
                    } else {
                        // Rows without a usable id get the next free one: after ids 1 and 3 this
                        // one becomes 4, and a later row that names 4 itself would replace it.
                        insertLocked(kind, row);
                    }
                }
            } else {
                impl_->db.run("INSERT OR REPLACE INTO rows(kind, id, data) VALUES(?, 1, ?)",
                              {kit::Value(kind), kit::Value(encodeLocked(rows))});
            }
        }
    }
    if (auto status = transaction.commit(); !status) {
        if (error) {
            *error = status.message;
        }
        return false;
    }
    return true;
}

void State::setAddresses(std::vector<std::pair<std::string, std::string>> placeholders) {
    kit::MutexLock lock(mutex_);
    // Longer addresses first, so one that starts another is replaced whole.
    std::sort(placeholders.begin(), placeholders.end(),
              [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    placeholders_ = std::move(placeholders);
}

// The way back from stored text: rows are handed out with placeholders still in them, and this
// puts in the addresses currently set.
std::string State::withAddresses(std::string text) const {
    kit::MutexLock lock(mutex_);
    for (const auto& [placeholder, address] : placeholders_) {
        replaceAll(text, placeholder, address);
    }
    return text;
}

std::string State::withPlaceholders(std::string text) const {
    kit::MutexLock lock(mutex_);
    return withPlaceholdersLocked(std::move(text));
}

std::string State::withPlaceholdersLocked(std::string text) const {
    // Relies on the order made in setAddresses. With A for "host:80" and B for "host:8081", taking
    // A first would turn "host:8081/x" into "A81/x".
    for (const auto& [placeholder, address] : placeholders_) {
        replaceAll(text, address, placeholder);
    }
    return text;
}

// Replaces in the finished JSON text, so addresses are found at any depth, in names as well as
// values.
std::string State::encodeLocked(const json& row) const {
    return withPlaceholdersLocked(row.dump());
}

std::vector<State::json> State::all(const std::string& kind) {
    return where(kind, nullptr);
}

// Keeps the exact text beside the parsed row, since removeWhere compares it with the table. Text
// that does not parse gives null, and callers leave such a row out of the list.
std::shared_ptr<const State::Stored> State::storedRow(std::int64_t id, std::string data) {
    json row = json::parse(data, nullptr, false);
    if (row.is_discarded()) {
        return nullptr;
    }
    return std::make_shared<const Stored>(Stored{id, std::move(data), std::move(row)});
}

// The first call for a kind reads the table and keeps the list, even an empty one; later calls
// share it. The result is a snapshot that later writes do not touch.
std::shared_ptr<const State::Rows> State::rowsOf(const std::string& kind) {
    kit::MutexLock lock(mutex_);
    if (const auto kept = rows_.find(kind); kept != rows_.end()) {
        return kept->second;
    }
    auto rows = std::make_shared<Rows>();
    auto statement = impl_->db.prepare("SELECT id, data FROM rows WHERE kind = ? ORDER BY id");
    statement.bind(1, kind);
    while (statement.step() == kit::sql::Step::Row) {
        if (auto stored = storedRow(statement.integer(0), statement.text(1))) {
            rows->push_back(std::move(stored));
        }
    }
    std::shared_ptr<const Rows> kept = std::move(rows);
    rows_[kind] = kept;
    return kept;
}

// Changes a copy of the list and then swaps it in, because readers may still be walking the old
// one without the lock. Only pointers are copied, not rows. A kind not yet read needs nothing:
// rowsOf will find the change in the table.
void State::changeRowsLocked(const std::string& kind, const std::function<void(Rows&)>& change) {
    const auto kept = rows_.find(kind);
    if (kept == rows_.end()) {
        return;
    }
    auto rows = std::make_shared<Rows>(*kept->second);
    change(*rows);
    kept->second = std::move(rows);
}

// An empty filter keeps every row. The filter runs after rowsOf has released the mutex, so it may
// call this State itself.
std::vector<State::json> State::where(const std::string& kind, const std::function<bool(const json&)>& keep) {
    const auto rows = rowsOf(kind);
    std::vector<json> out;
    for (const auto& stored : *rows) {
        if (!keep || keep(stored->row)) {
            out.push_back(stored->row);
        }
    }
    return out;
}

// Reads the table directly, without building the kind's list for a single row.
std::optional<State::json> State::get(const std::string& kind, std::int64_t id) {
    kit::MutexLock lock(mutex_);
    auto statement = impl_->db.prepare("SELECT data FROM rows WHERE kind = ? AND id = ?");
    statement.bind(1, kind);
    statement.bind(2, id);
    if (statement.step() != kit::sql::Step::Row) {
        return std::nullopt;
    }
    json row = json::parse(statement.text(0), nullptr, false);
    if (row.is_discarded()) {
        return std::nullopt;
    }
    return row;
}

std::optional<State::json> State::first(const std::string& kind,
                                        const std::function<bool(const json&)>& keep) {
    const auto rows = rowsOf(kind);
    for (const auto& stored : *rows) {
        if (!keep || keep(stored->row)) {
            return stored->row;
        }
    }
    return std::nullopt;
}

// For kinds stored as one value under id 1; gives an empty object when the row is missing or is
// something else, so callers can look up members straight away.
State::json State::object(const std::string& kind) {
    auto row = get(kind, 1);
    return row && row->is_object() ? *row : json::object();
}

std::int64_t State::insert(const std::string& kind, json row) {
    kit::MutexLock lock(mutex_);
    return insertLocked(kind, std::move(row));
}

std::int64_t State::insertLocked(const std::string& kind, json row) {
    // One above the largest id in use: 1, 2, 5 gives 6, and an empty kind gives 1. Once row 5 is
    // removed the next id is 3, so ids can return.
    auto next = impl_->db.prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM rows WHERE kind = ?");
    next.bind(1, kind);
    const std::int64_t id = next.step() == kit::sql::Step::Row ? next.integer(0) : 1;
    if (row.is_object()) {
        // Overwrites any id the caller put in, so the row and its key agree.
        row["id"] = id;
    }
    std::string data = encodeLocked(row);
    if (impl_->db.run("INSERT INTO rows(kind, id, data) VALUES(?, ?, ?)",
                      {kit::Value(kind), kit::Value(id), kit::Value(data)})) {
        // The new id is the kind's largest: the row goes last.
        changeRowsLocked(kind, [&](Rows& rows) {
            if (auto stored = storedRow(id, std::move(data))) {
                rows.push_back(std::move(stored));
            }
        });
    }
    return id;
}

// Replaces the whole row, not single members, and never creates one: false means that the id does
// not exist.
bool State::update(const std::string& kind, std::int64_t id, const json& row) {
    kit::MutexLock lock(mutex_);
    std::string data = encodeLocked(row);
    impl_->db.run("UPDATE rows SET data = ? WHERE kind = ? AND id = ?",
                  {kit::Value(data), kit::Value(kind), kit::Value(id)});
    if (impl_->db.changes() == 0) {
        return false;
    }
    changeRowsLocked(kind, [&](Rows& rows) {
        auto stored = storedRow(id, std::move(data));
        const auto at = rowAt(rows, id);
        if (at != rows.end() && (*at)->id == id) {
            if (stored) {
                *at = std::move(stored);
            } else {
                // The new text does not parse, so the row leaves the list, just as a fresh read of
                // the table would skip it.
                rows.erase(at);
            }
        } else if (stored) {
            // The row was in the table but had been left out of the list as unparseable; it goes
            // in at its place in id order.
            rows.insert(at, std::move(stored));
        }
    });
    return true;
}

bool State::remove(const std::string& kind, std::int64_t id) {
    kit::MutexLock lock(mutex_);
    impl_->db.run("DELETE FROM rows WHERE kind = ? AND id = ?", {kit::Value(kind), kit::Value(id)});
    if (impl_->db.changes() == 0) {
        return false;
    }
    changeRowsLocked(kind, [&](Rows& rows) { eraseRow(rows, id); });
    return true;
}

// Works in two steps: `match` sees a snapshot without the lock held, then the matches are deleted
// under it. Unlike the filter of where(), `match` must not be empty. The result counts rows
// actually deleted, which can be fewer than matched.
int State::removeWhere(const std::string& kind, const std::function<bool(const json&)>& match) {
    const auto rows = rowsOf(kind);
    std::vector<std::shared_ptr<const Stored>> matched;
    for (const auto& stored : *rows) {
        if (match(stored->row)) {
            matched.push_back(stored);
        }
    }
    kit::MutexLock lock(mutex_);
    int removed = 0;
    for (const auto& stored : matched) {
        // A row written since `match` read it may no longer match: it stays.
        impl_->db.run("DELETE FROM rows WHERE kind = ? AND id = ? AND data = ?",
                      {kit::Value(kind), kit::Value(stored->id), kit::Value(stored->data)});
        if (impl_->db.changes() > 0) {
            ++removed;
            // The list follows only when the table gave up the row, so both keep the same rows.
            changeRowsLocked(kind, [&](Rows& kept) { eraseRow(kept, stored->id); });
        }
    }
    return removed;
}

} // namespace standin
