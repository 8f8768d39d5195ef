/*
 * Keeps the entries either in a backend, here called the keyring, or in the base class's file, and
 * settles which one at each read. readEntries() picks the place and sets onBackend_, standingIn_,
 * backendKeys_ and removed_; the other overrides act on that state, so they rely on a read having
 * come first. Between reads the change goes one way: a refused save moves the store to the file
 * through workOnFile(), and a later read may move the entries back. The list of removed keys on
 * disk carries removals across that gap, so an old keyring item cannot bring them back.
 */
#include "kit/foundation/SecureStore.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Sandbox.h"

#include <cstdio>
#include <system_error>

namespace kit {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kFilePermissions = fs::perms::owner_read | fs::perms::owner_write;

// Uses += and not /=, because the suffix belongs to the file name: secure.json with ".removed"
// gives secure.json.removed in the same folder. An empty suffix gives the file itself, which the
// loops over suffixes below rely on.
fs::path besideFile(const fs::path& file, const char* suffix) {
    fs::path path = file;
    path += suffix;
    return path;
}

std::set<std::string> keysOf(const Dictionary& entries) {
    std::set<std::string> keys;
    for (const auto& entry : entries) {
        keys.insert(entry.first);
    }
    return keys;
}

} // namespace

SecureStore::Backend::~Backend() = default;

SecureStore::SecureStore()
    : ValueStore([] {
          // The base class gets a function and not a finished path, so the location follows
          // Sandbox::library() as it is when the function is called.
          return Location{Sandbox::library() / kFolderName / kFileName, kFilePermissions,
                          fs::perms::owner_all};
      }) {}

SecureStore& SecureStore::standard() {
    // Allocated once and never deleted, so references stay valid while the process exits; the
    // language makes the first call thread-safe.
    static SecureStore* instance = new SecureStore();
    return *instance;
}

void SecureStore::resetStandard() {
    standard().reset();
}

void SecureStore::setBackend(std::unique_ptr<Backend> backend) {
    SecureStore& store = standard();
    {
        // readEntries() takes backendMutex_ while mutex_ is already held. The block lets this lock
        // go before reset(), so the two are not taken in the opposite order here.
        MutexLock lock(store.backendMutex_);
        store.backend_ = std::move(backend);
    }
    store.reset();
}

std::optional<Dictionary> SecureStore::readEntries() const {
    {
        MutexLock lock(backendMutex_);
        // Later saves go through active_, not backend_, so a backend set meanwhile takes effect at
        // the next read and never halfway through the use of the old one.
        active_ = backend_;
    }
    // The state of the previous read is dropped before the place is chosen. With no backend both
    // flags stay false, so the file is used and no removals are listed.
    onBackend_ = false;
    standingIn_ = false;
    backendKeys_.clear();
    removed_.clear();
    if (!active_) {
        return ValueStore::readEntries();
    }
    Backend::Loaded loaded = active_->load();
    if (loaded.status == Backend::Status::Unavailable) {
        std::fprintf(stderr, "kit::SecureStore: the keyring is out of reach; the secrets stay in the file\n");
        standingIn_ = true;
        // Removals listed by an earlier run are taken up again; otherwise the next
        // writeRemovedKeys() would replace the list with the new ones alone.
        removed_ = readRemovedKeys();
        return ValueStore::readEntries();
    }
    Dictionary entries;
    if (loaded.status == Backend::Status::Found) {
        if (auto root = json::parse(loaded.text).dictionary()) {
            entries = std::move(*root);
        } else {
            // What it held is lost either way; the next change replaces the item.
            std::fprintf(
                stderr,
                "kit::SecureStore: the keyring's item (%zu bytes) could not be read; starting without it\n",
                loaded.text.size());
        }
    }
    // Set before the merge below: backendKeys_ has to name what the keyring item really holds,
    // because workOnFile() compares it with the merged entries if the save fails.
    onBackend_ = true;
    backendKeys_ = keysOf(entries);
    if (!fileLeftBehind()) {
        return entries;
    }
    // The file was the store since the keyring last was: its entries are the newer ones, and a key
    // removed meanwhile (a logout) must not come back from the keyring.
    std::set<std::string> removed = readRemovedKeys();
    // Removals are applied before the file's entries, so a key that was removed and then set again
    // survives. With a and b in the keyring, a in the list and b and c in the file, the result is
    // the file's b and c.
    for (const std::string& key : removed) {
        entries.remove(key);
    }
    std::size_t moved = 0;
    if (auto file = ValueStore::readEntries()) {
        for (const auto& [key, tree] : *file) {
            entries.set(key, tree);
        }
        moved = file->count();
    }
    auto text = json::write(Value(entries));
    // The text is tested first, so the code after this block can use *text. Nothing on disk is
    // deleted until this save has been confirmed.
    if (!text || !saveToBackend(entries, *text)) {
        std::fprintf(
            stderr,
            "kit::SecureStore: the keyring refused the file's entries; the secrets stay in the file\n");
        // The file is left as it is. backendKeys_ still describes the old item, so keys dropped by
        // the merge are listed again.
        workOnFile(entries);
        return entries;
    }
    if (!removeFile()) {
        // A file left behind would win over the keyring at the next start: it is kept current.
        std::fprintf(stderr, "kit::SecureStore: the secure file could not be removed; it stays the store\n");
        workOnFile(entries);
        // removeFile() may have deleted the main file and failed on one of its companions, so the
        // complete store is written out again.
        ValueStore::writeEntries(entries, *text);
        return entries;
    }
    std::fprintf(stderr, "kit::SecureStore: the file's %zu entries moved into the keyring\n", moved);
    return entries;
}

bool SecureStore::writeEntries(const Dictionary& entries, const std::string& text) const {
    if (onBackend_) {
        if (saveToBackend(entries, text)) {
            return true;
        }
        std::fprintf(stderr, "kit::SecureStore: the keyring refused a change; the secrets go to the file\n");
        // Comes before the file is written: it sets standingIn_, so the block after the write also
        // runs for this very change.
        workOnFile(entries);
    }
    bool ok = ValueStore::writeEntries(entries, text);
    if (standingIn_) {
        // A key set again is the file's own entry, which wins anyway.
        std::size_t before = removed_.size();
        // The entries are the whole store, so each key that exists again leaves the list. Only
        // erasing happens here, which is why comparing sizes is enough to see a change.
        for (const auto& entry : entries) {
            removed_.erase(entry.first);
        }
        if (removed_.size() != before) {
            writeRemovedKeys();
        }
    }
    return ok;
}

bool SecureStore::entriesStored() const {
    // While the keyring is the store there may be no file at all, so the base class is asked only
    // when the keyring is not in use.
    return onBackend_ || ValueStore::entriesStored();
}

void SecureStore::keyRemoved(std::string_view key) const {
    // Listed also when the file does not hold it: the keyring out of reach may.
    if (standingIn_ && removed_.insert(std::string(key)).second) {
        writeRemovedKeys();
    }
}

bool SecureStore::saveToBackend(const Dictionary& entries, const std::string& text) const {
    // An empty store removes the item instead of saving an empty object. backendKeys_ changes only
    // on success, so it keeps naming the keys of the last confirmed state.
    bool ok = entries.empty() ? active_->remove() : active_->save(text);
    if (ok) {
        backendKeys_ = keysOf(entries);
    }
    return ok;
}

// From now on the file is the store. Keys the keyring still holds that the store no longer does
// were removed since the keyring's last confirmed save: they are listed so they stay removed.
void SecureStore::workOnFile(const Dictionary& entries) const {
    onBackend_ = false;
    standingIn_ = true;
    // After a switch from the keyring removed_ is empty in memory, so the list on disk is merged
    // in first. If the keyring held a, b and c and the store now has a and c, b is added.
    std::set<std::string> removed = readRemovedKeys();
    removed_.insert(removed.begin(), removed.end());
    for (const std::string& key : backendKeys_) {
        if (!entries.contains(key)) {
            removed_.insert(key);
        }
    }
    if (removed_ != removed) {
        writeRemovedKeys();
    }
}

bool SecureStore::fileLeftBehind() const {
    const fs::path& file = location().file;
    // The list of removed keys counts even without the file: its removals still have to be applied
    // to the keyring's item.
    for (const char* suffix : {"", kCopySuffix, kDamagedSuffix, kRemovedSuffix}) {
        if (FileManager::exists(besideFile(file, suffix))) {
            return true;
        }
    }
    return false;
}

bool SecureStore::removeFile() const {
    const fs::path& file = location().file;
    bool removed = true;
    for (const char* suffix : {"", kCopySuffix, kDamagedSuffix, kRemovedSuffix}) {
        std::error_code ec;
        // A missing file is not an error for fs::remove, so ec is set only when something could
        // not be deleted. The loop goes on after a failure and removes what it can.
        fs::remove(besideFile(file, suffix), ec);
        removed = removed && !ec;
    }
    return removed;
}

std::set<std::string> SecureStore::readRemovedKeys() const {
    std::set<std::string> keys;
    auto text = FileManager::readText(besideFile(location().file, kRemovedSuffix));
    if (!text) {
        return keys;
    }
    // A missing list, a text that is not an array and elements that are not texts are passed over,
    // so the result may be empty but the read never fails.
    if (auto list = json::parse(*text).array()) {
        for (const Value& key : *list) {
            if (const std::string* name = key.text()) {
                keys.insert(*name);
            }
        }
    }
    return keys;
}

void SecureStore::writeRemovedKeys() const {
    const fs::path path = besideFile(location().file, kRemovedSuffix);
    std::error_code ec;
    // No list is kept for an empty set, because its mere presence would make fileLeftBehind() true
    // at the next read.
    if (removed_.empty()) {
        fs::remove(path, ec);
        return;
    }
    Array list;
    for (const std::string& key : removed_) {
        list.add(Value(key));
    }
    auto text = json::write(Value(list));
    const fs::path folder = path.parent_path();
    // A removal can be the first thing ever written here, so the folder may not exist yet.
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (text && !ec) {
        FileManager::writeAtomically(path, *text, kFilePermissions);
    }
}

} // namespace kit
