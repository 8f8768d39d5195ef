#include "kit/foundation/ValueStore.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/TaggedJson.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kit {

namespace fs = std::filesystem;

ValueStore::ValueStore(std::function<Location()> locate) : locate_(std::move(locate)) {}

ValueStore::~ValueStore() = default;

void ValueStore::reset() {
    MutexLock lock(mutex_);
    loaded_ = false;
    dirty_ = false;
    batchDepth_ = 0;
    ++generation_;
    values_ = Dictionary();
    encoded_ = Dictionary();
}

namespace {

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path path = file;
    path += std::string(suffix);
    return path;
}

// Temporary files beside the store that a write left behind when its process was killed between
// creating and renaming them (FileManager::writeAtomically names them "<file>.tmp-<pid>-..."):
// those of this process (none is being written while the store is locked) and of processes that
// are gone.
void removeAbandonedTemporaries(const fs::path& file) {
    std::error_code ec;
    const std::string prefixes[] = {file.filename().string() + ".tmp-",
                                    withSuffix(file, ValueStore::kCopySuffix).filename().string() + ".tmp-"};
    std::vector<fs::path> abandoned;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& prefix : prefixes) {
            if (!name.starts_with(prefix)) {
                continue;
            }
            long long pid = 0;
            std::from_chars(name.data() + prefix.size(), name.data() + name.size(), pid);
            if (pid == ::getpid() ||
                (pid > 0 && pid <= INT_MAX && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
                abandoned.push_back(entry.path());
            }
        }
    }
    for (const fs::path& path : abandoned) {
        fs::remove(path, ec);
    }
}

std::optional<Dictionary> readStoreFile(const fs::path& file, std::optional<std::string>& text) {
    text = FileManager::readText(file);
    return text ? json::parse(*text).dictionary() : std::nullopt;
}

} // namespace

void ValueStore::loadLocked() const {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    dirty_ = false;
    values_ = Dictionary();
    encoded_ = Dictionary();
    location_ = locate_();
    if (location_.file.has_parent_path()) {
        removeAbandonedTemporaries(location_.file);
    }
    auto root = readEntries();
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

std::optional<Dictionary> ValueStore::readEntries() const {
    const fs::path& file = location_.file;
    std::optional<std::string> text;
    auto root = readStoreFile(file, text);
    if (!root) {
        // A damaged file (cut short, emptied, overwritten) must not cost every setting and the
        // login with it: it is kept aside for inspection and the last good copy is read instead.
        const fs::path copy = withSuffix(file, kCopySuffix);
        const bool present = text || FileManager::exists(file);
        if (present) {
            const fs::path damaged = withSuffix(file, kDamagedSuffix);
            std::error_code ec;
            fs::rename(file, damaged, ec);
            std::fprintf(stderr, "kit::ValueStore: %s could not be read; kept aside as %s\n", file.c_str(),
                         damaged.c_str());
        }
        std::optional<std::string> copyText;
        root = readStoreFile(copy, copyText);
        if (root) {
            std::fprintf(stderr, "kit::ValueStore: reading the last good copy %s\n", copy.c_str());
            FileManager::writeAtomically(file, *copyText, location_.filePermissions);
        } else if (present) {
            std::fprintf(stderr, "kit::ValueStore: no good copy of %s; starting empty\n", file.c_str());
        }
    }
    return root;
}

bool ValueStore::writeLocked() const {
    if (batchDepth_ > 0) {
        dirty_ = true; // written when the batch ends
        return true;
    }
    auto text = json::write(Value(encoded_));
    if (!text) {
        return false;
    }
    bool ok = writeEntries(encoded_, *text);
    dirty_ = !ok;
    return ok;
}

bool ValueStore::writeEntries(const Dictionary&, const std::string& text) const {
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
    bool ok = FileManager::writeAtomically(file, text, location_.filePermissions);
    if (ok) {
        // The copy read when the file is found damaged; a failure here leaves the older copy.
        FileManager::writeAtomically(withSuffix(file, kCopySuffix), text, location_.filePermissions);
    }
    return ok;
}

bool ValueStore::entriesStored() const {
    return FileManager::exists(location_.file);
}

void ValueStore::keyRemoved(std::string_view) const {}

Value ValueStore::objectForKey(std::string_view key) const {
    MutexLock lock(mutex_);
    loadLocked();
    return values_.get(key);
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

namespace {

// What the value takes as the store counts it, stopping once past the bound. Walked with a list
// of its own: a value built in code may nest deeper than the call stack reaches. Every value is
// counted as it is listed, so the list never holds more than the bound admits.
std::size_t keptBytes(const Value& root) {
    constexpr std::size_t kEachValue = 16;
    constexpr std::size_t kBound = ValueStore::kMaximumEntryBytes;
    std::size_t sofar = kEachValue;
    std::vector<Value> pending{root};
    while (!pending.empty() && sofar <= kBound) {
        const Value value = std::move(pending.back());
        pending.pop_back();
        if (const auto* text = value.text()) {
            sofar += text->size();
        } else if (const auto* data = value.data()) {
            sofar += data->size();
        } else if (const auto array = value.array()) {
            for (const Value& item : *array) {
                sofar += kEachValue;
                if (sofar > kBound) {
                    break;
                }
                pending.push_back(item);
            }
        } else if (const auto dictionary = value.dictionary()) {
            for (const auto& [name, item] : *dictionary) {
                sofar += kEachValue + name.str().size();
                if (sofar > kBound) {
                    break;
                }
                pending.push_back(item);
            }
        }
    }
    return sofar;
}

} // namespace

bool ValueStore::withinBounds(const Value& value) {
    if (const auto* text = value.text(); text && text->size() > kMaximumText) {
        return false;
    }
    return keptBytes(value) <= kMaximumEntryBytes;
}

bool ValueStore::setObject(const Value& value, std::string_view key) {
    if (value.isNone()) {
        removeObjectForKey(key);
        return true;
    }
    // Whether the file already holds the value for the key, to its kinds and bits (the caller
    // holds the lock). One only like it (1 for true, 0 for -0) is another.
    const auto holdsLocked = [&]() KIT_REQUIRES(mutex_) {
        loadLocked();
        const Value* held = values_.find(key);
        return !dirty_ && held != nullptr && held->isIdentical(value, tagged::kMaxDepth);
    };
    {
        // The value the key holds set again (most keys of a login): nothing to check, encode or
        // write.
        MutexLock lock(mutex_);
        if (holdsLocked()) {
            return true;
        }
    }
    if (!withinBounds(value)) {
        std::fprintf(stderr, "settings: a value for \"%.*s\" over the bound was not kept\n",
                     static_cast<int>(std::min<std::size_t>(key.size(), 64)), key.data());
        return false;
    }
    auto tree = tagged::encode(value);
    if (!tree) {
        return false;
    }
    MutexLock lock(mutex_);
    if (holdsLocked()) {
        return true; // set meanwhile by another thread
    }
    // Decoding the stored form gives the deep immutable copy the store keeps.
    Value stored = tagged::decode(*tree, /*mutableContainers=*/false);
    if (stored.isNone()) {
        return false;
    }
    values_.set(key, stored);
    encoded_.set(key, *tree);
    writeLocked();
    return true;
}

void ValueStore::removeObjectForKey(std::string_view key) {
    MutexLock lock(mutex_);
    loadLocked();
    keyRemoved(key);
    if (!values_.contains(key)) {
        return;
    }
    values_.remove(key);
    encoded_.remove(key);
    writeLocked();
}

Dictionary ValueStore::dictionaryRepresentation() const {
    MutexLock lock(mutex_);
    loadLocked();
    return values_;
}

bool ValueStore::synchronize() {
    MutexLock lock(mutex_);
    loadLocked();
    if (batchDepth_ > 0) {
        return true;
    }
    if (!dirty_ && entriesStored()) {
        return true;
    }
    if (!dirty_ && values_.empty()) {
        return true; // nothing stored, nothing to write
    }
    return writeLocked();
}

std::uint64_t ValueStore::beginBatch() {
    MutexLock lock(mutex_);
    ++batchDepth_;
    return generation_;
}

bool ValueStore::endBatch(std::uint64_t generation) {
    MutexLock lock(mutex_);
    if (generation != generation_ || batchDepth_ == 0) {
        return !dirty_;
    }
    if (--batchDepth_ > 0 || !dirty_) {
        return true;
    }
    loadLocked();
    return writeLocked();
}

ValueStore::Batch::Batch(ValueStore& store) : store_(&store), generation_(store.beginBatch()) {}

ValueStore::Batch::~Batch() {
    end();
}

bool ValueStore::Batch::end() {
    if (store_ == nullptr) {
        return true;
    }
    ValueStore* store = store_;
    store_ = nullptr;
    return store->endBatch(generation_);
}

fs::path ValueStore::filePath() const {
    MutexLock lock(mutex_);
    loadLocked();
    return location_.file;
}

} // namespace kit
