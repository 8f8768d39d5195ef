#pragma once
// kit::ValueStore: a persistent, thread-safe key-value store of Values, the common part of
// kit::UserDefaults and kit::SecureStore.
//  - Typed reads convert as Foundation does: integerForKey/boolForKey read numbers
//    and texts through Value's conversions (anything else gives 0/false); stringForKey answers a
//    text, or a number's text, else nothing.
//  - Stored containers are deep immutable copies: changing a dictionary after storing it does not
//    change what the store holds.
//  - Every kind but objects is stored, the null marker included; setting none removes the key;
//    a value holding an object (at any depth) is refused and the key left as it was.
//  - What is kept is bounded, whoever writes it: a text kept on its own (an id, an address, a
//    name, a token, a cursor) holds at most kMaximumText bytes, and an entry of any kind at most
//    kMaximumEntryBytes (its texts' and data's bytes and a little for every value in it). A
//    longer one is refused (logged, the key left as it was), so that no value of megabytes from
//    a server slows every later write of the file; the operation that wanted it kept fails.
//  - Each change is written through to one JSON file at once (atomically), and then to a copy
//    beside it ("<file>.last-good"); setting the value a key already holds writes nothing.
//    Entries that cannot be read back cost only themselves; a file that cannot be read at all
//    (cut short, emptied, zero-filled) is moved aside as "<file>.damaged", the copy is read and
//    written back in its place, and a line is logged.
//    Temporary files of writes that were killed are removed when the store is first read.
//  - Registered defaults answer for keys that hold nothing; they are never written to the file.
//  - A batch (ValueStore::Batch) holds the write-through back until it ends: the changes made
//    meanwhile are read back at once but reach the file together, in one atomic write of the
//    file and its copy when the outermost batch ends (none when nothing changed). A process that
//    dies inside a batch leaves the file and its copy as they were before it began.

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class ValueStore {
public:
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;
    virtual ~ValueStore();

    Value objectForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::optional<kit::Data> dataForKey(std::string_view key) const;
    std::optional<kit::Array> arrayForKey(std::string_view key) const;
    std::optional<kit::Dictionary> dictionaryForKey(std::string_view key) const;

    static constexpr std::size_t kMaximumText = 2048;
    static constexpr std::size_t kMaximumEntryBytes = std::size_t{1} << 20;
    // Whether the value is one the store keeps by the bounds above (none is).
    static bool withinBounds(const Value& value);

    // False when the value was refused (it holds an object, or a real that is not finite, or is
    // over the bounds).
    bool setObject(const Value& value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }
    void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
    void removeObjectForKey(std::string_view key);

    // Every stored key and value, immutable.
    Dictionary dictionaryRepresentation() const;

    // Writes the file now. Changes are already written as they happen; this retries a write that
    // failed and says whether the file is up to date. Inside a batch it writes nothing and answers
    // true: the batch's end writes.
    bool synchronize();

    // A scope whose changes are written once, when it ends (see above). Batches nest: the
    // outermost one writes. Any thread may change the store meanwhile; its changes wait too.
    class Batch {
    public:
        explicit Batch(ValueStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch before the scope does; whether the file is up to date afterwards (true
        // for an inner batch, whose outer one still holds the changes back).
        bool end();

    private:
        ValueStore* store_;
        std::uint64_t generation_;
    };

    // Where the values live (computed when the store is first used after a reset).
    std::filesystem::path filePath() const;

    // Appended to the file's name: the last good copy, and a damaged file kept for inspection.
    static constexpr const char* kCopySuffix = ".last-good";
    static constexpr const char* kDamagedSuffix = ".damaged";

protected:
    struct Location {
        std::filesystem::path file;
        std::filesystem::perms filePermissions;
        // When set, the folder holding the file is given exactly these permissions.
        std::optional<std::filesystem::perms> folderPermissions;
    };
    explicit ValueStore(std::function<Location()> locate);

    // Forgets everything in memory; the next use reads the file at the then current location.
    void reset();

    // Where the entries are kept: by default the file at the location, with its copy and the
    // damaged-file handling described above. A store kept elsewhere overrides these and calls
    // them to use the file. They run with the store locked, the location already computed.
    //  - readEntries: every stored key with its tagged JSON tree, or nothing when none is stored.
    //  - writeEntries: keeps the entries (given also as their JSON text); false when it failed.
    //  - entriesStored: whether what writeEntries last kept is still there (synchronize's check).
    //  - keyRemoved: a key is being removed, also when it holds nothing.
    virtual std::optional<Dictionary> readEntries() const KIT_REQUIRES(mutex_);
    virtual bool writeEntries(const Dictionary& entries, const std::string& text) const KIT_REQUIRES(mutex_);
    virtual bool entriesStored() const KIT_REQUIRES(mutex_);
    virtual void keyRemoved(std::string_view key) const KIT_REQUIRES(mutex_);
    const Location& location() const KIT_REQUIRES(mutex_) { return location_; }

    // The store's lock: held while the hooks above run, and guarding what a store kept elsewhere
    // keeps beside the entries.
    mutable Mutex mutex_;

private:
    void loadLocked() const KIT_REQUIRES(mutex_);
    bool writeLocked() const KIT_REQUIRES(mutex_);
    std::uint64_t beginBatch();
    bool endBatch(std::uint64_t generation);

    std::function<Location()> locate_;
    mutable bool loaded_ KIT_GUARDED_BY(mutex_) = false;
    mutable bool dirty_ KIT_GUARDED_BY(mutex_) = false; // the file is behind what is held here
    int batchDepth_ KIT_GUARDED_BY(mutex_) = 0;
    // Counts resets: a batch begun before one ends without writing into the store read after it.
    std::uint64_t generation_ KIT_GUARDED_BY(mutex_) = 0;
    mutable Location location_ KIT_GUARDED_BY(mutex_);
    mutable Dictionary values_ KIT_GUARDED_BY(mutex_);  // decoded, immutable
    mutable Dictionary encoded_ KIT_GUARDED_BY(mutex_); // the same entries in their tagged JSON form
};

} // namespace kit
