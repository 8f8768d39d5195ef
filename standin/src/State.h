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
// Every operation takes the state's lock: the servers' threads share one connection.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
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
              std::string* error);
    const std::filesystem::path& folder() const { return folder_; }

    // Placeholder -> address pairs used for replies and stored texts.
    void setAddresses(std::vector<std::pair<std::string, std::string>> placeholders);
    std::string withAddresses(std::string text) const;
    std::string withPlaceholders(std::string text) const;

    // Rows of a kind in id order (each carries its "id").
    std::vector<json> all(const std::string& kind);
    std::vector<json> where(const std::string& kind, const std::function<bool(const json&)>& keep);
    std::optional<json> get(const std::string& kind, std::int64_t id);
    std::optional<json> first(const std::string& kind, const std::function<bool(const json&)>& keep);
    // The single object of a kind (row 1), or an empty object.
    json object(const std::string& kind);
    // Stores a new row with the next id of its kind (written into the row) and returns the id.
    std::int64_t insert(const std::string& kind, json row);
    bool update(const std::string& kind, std::int64_t id, const json& row);
    bool remove(const std::string& kind, std::int64_t id);
    int removeWhere(const std::string& kind, const std::function<bool(const json&)>& match);

private:
    bool loadSeed(const std::filesystem::path& seedFolder, std::string* error);
    std::string encode(const json& row) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path folder_;
    mutable std::recursive_mutex mutex_;
    std::vector<std::pair<std::string, std::string>> placeholders_;
};

// Reads a JSON id field that may be a number or a text; nothing when it is neither.
std::optional<std::int64_t> idOf(const nlohmann::json& value);
// A text field of a request turned into an id; nothing when it is not a whole number.
std::optional<std::int64_t> idOf(const std::string& text);

} // namespace standin
