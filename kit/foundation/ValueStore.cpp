#include "kit/foundation/ValueStore.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/TaggedJson.h"

#include <system_error>

namespace kit {

namespace fs = std::filesystem;

ValueStore::ValueStore(std::function<Location()> locate) : locate_(std::move(locate)) {}

ValueStore::~ValueStore() = default;

void ValueStore::reset() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    dirty_ = false;
    values_ = Dictionary();
    encoded_ = Dictionary();
    registered_ = Dictionary();
}

void ValueStore::loadLocked() const {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    dirty_ = false;
    values_ = Dictionary();
    encoded_ = Dictionary();
    location_ = locate_();
    auto text = FileManager::readText(location_.file);
    if (!text) {
        return;
    }
    auto root = json::parse(*text).dictionary();
    if (!root) {
        return;
    }
    for (const auto& [key, tree] : *root) {
        Value value = tagged::decode(tree, /*mutableContainers=*/false);
        if (value.isNone()) {
            continue; // a damaged entry costs that entry, not the whole store
        }
        values_.set(key, value);
        encoded_.set(key, tree);
    }
}

bool ValueStore::writeLocked() const {
    auto text = json::write(Value(encoded_));
    if (!text) {
        return false;
    }
    const fs::path& file = location_.file;
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (location_.folderPermissions) {
            fs::permissions(file.parent_path(), *location_.folderPermissions, fs::perm_options::replace, ec);
            if (ec) {
                return false; // never put the file in a folder others may read
            }
        }
    }
    bool ok = FileManager::writeAtomically(file, *text, location_.filePermissions);
    dirty_ = !ok;
    return ok;
}

Value ValueStore::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    Value value = values_.get(key);
    if (value.isNone()) {
        value = registered_.get(key);
    }
    return value;
}

std::optional<std::string> ValueStore::stringForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (value.isText()) {
        return *value.text();
    }
    if (value.isNumber()) {
        return value.stringValue();
    }
    return std::nullopt;
}

std::int64_t ValueStore::integerForKey(std::string_view key) const {
    return objectForKey(key).integerValue();
}

bool ValueStore::boolForKey(std::string_view key) const {
    return objectForKey(key).boolValue();
}

double ValueStore::doubleForKey(std::string_view key) const {
    return objectForKey(key).doubleValue();
}

std::optional<kit::Data> ValueStore::dataForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (const kit::Data* data = value.data()) {
        return *data;
    }
    return std::nullopt;
}

std::optional<kit::Array> ValueStore::arrayForKey(std::string_view key) const {
    return objectForKey(key).array();
}

std::optional<kit::Dictionary> ValueStore::dictionaryForKey(std::string_view key) const {
    return objectForKey(key).dictionary();
}

bool ValueStore::setObject(const Value& value, std::string_view key) {
    if (value.isNone()) {
        removeObjectForKey(key);
        return true;
    }
    auto tree = tagged::encode(value);
    if (!tree) {
        return false;
    }
    // Decoding the stored form gives the deep immutable copy the store keeps.
    Value stored = tagged::decode(*tree, /*mutableContainers=*/false);
    if (stored.isNone()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    loadLocked();
    values_.set(key, stored);
    encoded_.set(key, *tree);
    writeLocked();
    return true;
}

void ValueStore::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (!values_.contains(key)) {
        return;
    }
    values_.remove(key);
    encoded_.remove(key);
    writeLocked();
}

void ValueStore::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) {
        auto tree = tagged::encode(value);
        if (!tree) {
            continue;
        }
        registered_.set(key, tagged::decode(*tree, /*mutableContainers=*/false));
    }
}

Dictionary ValueStore::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    Dictionary all = registered_.mutableCopy();
    all.addEntries(values_);
    return all.copy();
}

bool ValueStore::synchronize() {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (!dirty_ && FileManager::exists(location_.file)) {
        return true;
    }
    if (!dirty_ && values_.empty()) {
        return true; // nothing stored, nothing to write
    }
    return writeLocked();
}

fs::path ValueStore::filePath() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return location_.file;
}

} // namespace kit
