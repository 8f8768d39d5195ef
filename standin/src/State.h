#pragma once
// The stand-in's data: rows of named kinds ("users", "circlePosts", ...) kept as JSON objects in
// one SQLite file, so what the app writes (registrations, posts, comments, courses, reminders,
// orders) outlives a restart. A fresh state is filled from the seed files: every JSON file of the
// seed folder holds kinds, each a list of rows (or one object, kept as row 1).
//
// Texts may name the stand-in's own servers by placeholders ("{image}", "{page}", "{rest}",
// "{records}", "{route}", "{buy}"), which replies turn into the current addresses; stored texts
// that hold a current address get the placeholder back, so a kept state survives new ports.
//
// Every operation takes the state's lock: the servers' threads share one connection. The blocks a
// caller hands in (`keep`, `match`) run outside it, so they may read and write the state again.

#include "kit/foundation/Mutex.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

class State {
public:
    using json = nlohmann::json;

    State();
    ~State();

    // Opens the state file in the folder. Unless `keep` (and a state file exists), the folder's
    // earlier state and uploads are removed and the seed is loaded. False with a message on
    // failure. A process loads a seed folder once: later fresh starts copy what it loaded.
    bool open(const std::filesystem::path& folder, const std::filesystem::path& seedFolder, bool keep,
              std::string* error) KIT_EXCLUDES(mutex_);
    std::filesystem::path folder() const KIT_EXCLUDES(mutex_);

    // Placeholder -> address pairs used for replies and stored texts.
    void setAddresses(std::vector<std::pair<std::string, std::string>> placeholders) KIT_EXCLUDES(mutex_);
    std::string withAddresses(std::string text) const KIT_EXCLUDES(mutex_);
    std::string withPlaceholders(std::string text) const KIT_EXCLUDES(mutex_);

    // Rows of a kind in id order (each carries its "id").
    std::vector<json> all(const std::string& kind);
    // The rows `keep` accepts, read at one moment: a row written while `keep` runs is not seen.
    std::vector<json> where(const std::string& kind, const std::function<bool(const json&)>& keep);
    std::optional<json> get(const std::string& kind, std::int64_t id) KIT_EXCLUDES(mutex_);
    std::optional<json> first(const std::string& kind, const std::function<bool(const json&)>& keep);
    // The single object of a kind (row 1), or an empty object.
    json object(const std::string& kind);
    // Stores a new row with the next id of its kind (written into the row) and returns the id.
    std::int64_t insert(const std::string& kind, json row) KIT_EXCLUDES(mutex_);
    bool update(const std::string& kind, std::int64_t id, const json& row) KIT_EXCLUDES(mutex_);
    bool remove(const std::string& kind, std::int64_t id) KIT_EXCLUDES(mutex_);
    // Removes the rows `match` accepts, unless one was changed while `match` ran.
    int removeWhere(const std::string& kind, const std::function<bool(const json&)>& match);

private:
    // A stored row: its text as the file holds it and that text read back, which is what every
    // query hands out. A kind's rows are read from the file once and then kept beside it, each
    // write changing the kept rows as it changes the file, so that a query reads no text again.
    struct Stored {
        std::int64_t id = 0;
        std::string data;
        json row;
    };
    using Rows = std::vector<std::shared_ptr<const Stored>>;

    bool loadSeedLocked(const std::filesystem::path& seedFolder, std::string* error) KIT_REQUIRES(mutex_);
    std::string withPlaceholdersLocked(std::string text) const KIT_REQUIRES(mutex_);
    std::string encodeLocked(const json& row) const KIT_REQUIRES(mutex_);
    std::int64_t insertLocked(const std::string& kind, json row) KIT_REQUIRES(mutex_);
    // The rows of a kind in id order as they stand: a write after this call leaves them as they
    // are, so the caller may go through them without the lock.
    std::shared_ptr<const Rows> rowsOf(const std::string& kind) KIT_EXCLUDES(mutex_);
    // The kept rows of a kind as a write leaves them: `change` edits a copy of the list, which
    // then takes the place of the old one (a kind not kept yet is read from the file when next
    // asked for).
    void changeRowsLocked(const std::string& kind, const std::function<void(Rows&)>& change)
        KIT_REQUIRES(mutex_);
    static std::shared_ptr<const Stored> storedRow(std::int64_t id, std::string data);

    struct Impl;
    mutable kit::Mutex mutex_;
    const std::unique_ptr<Impl> impl_ KIT_PT_GUARDED_BY(mutex_);
    std::filesystem::path folder_ KIT_GUARDED_BY(mutex_);
    std::vector<std::pair<std::string, std::string>> placeholders_ KIT_GUARDED_BY(mutex_);
    std::map<std::string, std::shared_ptr<const Rows>, std::less<>> rows_ KIT_GUARDED_BY(mutex_);
};

// Reads a JSON id field that may be a number or a text; nothing when it is neither.
std::optional<std::int64_t> idOf(const nlohmann::json& value);
// A text field of a request turned into an id; nothing when it is not a whole number.
std::optional<std::int64_t> idOf(const std::string& text);

} // namespace standin
