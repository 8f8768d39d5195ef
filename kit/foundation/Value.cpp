/*
 * Implements a dynamically typed value together with the array and dictionary it can hold. Both
 * containers keep their contents in a shared storage block whose isMutable flag is checked by the
 * mutating methods. Their adding methods leave none values out, so a none result from a lookup
 * stands for an absent element. Reads on a value convert leniently: a kind or text that does not
 * fit gives zero, an empty result or none instead of an error. Equality comes in three strengths:
 * sameObject() looks at identity, isEqual() at meaning, and isIdentical() at kind, bits and order
 * down to a given depth.
 */
#include "kit/foundation/Value.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

namespace kit {

namespace detail {

// Releasing a container releases what it holds from inside its own destructor, so a value nested
// a hundred thousand levels deep (a hostile reply, a list built in code) would overflow the stack.
// The outermost release on a thread therefore collects the containers found inside and releases
// them one after another; nested releases only hand theirs over.
class Releaser {
public:
    // Moves the nested containers out of items before the vector destroys them. For A holding B
    // holding C, A's release puts B in local; when B dies, its own destructor finds pending_ set,
    // adds C to the same list and returns. The call depth thus stays the same however deep the
    // nesting is.
    template <class Items, class Get> static void releaseNested(Items& items, Get get) {
        std::vector<Value>* outer = pending_;
        std::vector<Value> local;
        for (auto& item : items) {
            Value& value = get(item);
            if (value.isArray() || value.isDictionary()) {
                (outer ? *outer : local).push_back(std::move(value));
            }
        }
        // A nested release stops here, since the outermost one empties the list. With nothing
        // collected there is no loop to run either.
        if (outer || local.empty()) {
            return;
        }
        pending_ = &local;
        while (!local.empty()) {
            // The value is taken out and the slot popped before last dies, because its destruction
            // may push onto local and reallocate it.
            Value last = std::move(local.back());
            local.pop_back();
            // last goes out of scope here; what it held lands in local.
        }
        // Must be cleared before local goes away; a later release on this thread would otherwise
        // write to a dead vector.
        pending_ = nullptr;
    }

private:
    // Points at the local list of the outermost release running on this thread, or is null when no
    // release is running. Being per thread, it needs no lock.
    static thread_local std::vector<Value>* pending_;
};

thread_local std::vector<Value>* Releaser::pending_ = nullptr;

// A key's shared text. Keys travel with their dictionaries between threads: the count is atomic.
struct KeyBlock {
    // The count starts at 1 for the key that creates the block. The text is const because several
    // keys may read it at once.
    explicit KeyBlock(std::string t) : text(std::move(t)) {}
    std::atomic<std::size_t> references{1};
    const std::string text;
};

struct ArrayStorage {
    std::vector<Value> items;
    bool isMutable = true;

    // Runs before items is destroyed, so the vector's own destructor finds the nested containers
    // already moved out.
    ~ArrayStorage() {
        Releaser::releaseNested(items, [](Value& v) -> Value& { return v; });
    }
};

// Insertion-ordered entries. Past a few dozen keys a hash index of entry positions is kept (the
// keys themselves live only in the entries): the records of replies carry up to about twenty
// fields, and a linear scan over them costs no more than hashing, where an index would add half a
// kilobyte to every record of a long list.
struct DictionaryStorage {
    // The index appears with the 25th entry; up to 24 entries are scanned in order.
    static constexpr std::size_t kIndexThreshold = 24;

    // Keys are unique and the order is that of first insertion. The index stores positions in this
    // vector, so a change that shifts entries makes it stale.
    std::vector<Dictionary::Entry> entries;
    // Open addressing, linear probing: entry position + 1, 0 for a free slot. None: no index. One
    // block with its size beside the flag: most dictionaries have no index, and a vector would
    // cost each of them 16 bytes more.
    std::unique_ptr<std::uint32_t[]> slots;
    // Number of slots, 0 without an index. Otherwise it is a power of two, so that slotCount - 1
    // can serve as the bit mask for probing.
    std::uint32_t slotCount = 0;
    bool isMutable = true;

    void dropIndex() {
        slots.reset();
        slotCount = 0;
    }
    // count free slots.
    void makeIndex(std::size_t count) {
        slots = std::make_unique<std::uint32_t[]>(count);
        slotCount = static_cast<std::uint32_t>(count);
    }
    // The copied slots are positions, so they fit only when this storage holds the same entries in
    // the same order as other. mutableCopy() copies the entries first.
    void copyIndex(const DictionaryStorage& other) {
        dropIndex();
        if (other.slotCount != 0) {
            makeIndex(other.slotCount);
            std::copy_n(other.slots.get(), other.slotCount, slots.get());
        }
    }

    ~DictionaryStorage() {
        Releaser::releaseNested(entries, [](Dictionary::Entry& e) -> Value& { return e.second; });
    }

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // Returns the entry's position, or -1 when the key is absent. The probe loop has no bound of
    // its own: it ends because slotsFor() leaves at least one slot free.
    std::ptrdiff_t find(std::string_view key) const {
        if (slotCount != 0) {
            // With 64 slots the mask is 63: a hash ending at slot 63 that collides goes on at slot
            // 0.
            const std::size_t mask = slotCount - 1;
            for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
                const std::uint32_t slot = slots[i];
                if (slot == 0) {
                    return -1;
                }
                if (entries[slot - 1].first == key) {
                    return static_cast<std::ptrdiff_t>(slot - 1);
                }
            }
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].first == key) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }

    // Enters entries[position] into the index; false (and nothing entered) when its key is
    // already there.
    bool index(std::size_t position) {
        // Needs an existing index with a free slot. Equal keys have equal hashes and follow the
        // same probe path, so a duplicate is met before a free slot is reached.
        const std::size_t mask = slotCount - 1;
        const std::string& key = entries[position].first.str();
        for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots[i];
            if (slot == 0) {
                slots[i] = static_cast<std::uint32_t>(position + 1);
                return true;
            }
            if (entries[slot - 1].first == key) {
                return false;
            }
        }
    }

    // A table at most three quarters full for count entries.
    static std::size_t slotsFor(std::size_t count) { return std::bit_ceil(count + count / 3 + 1); }

    // Sizes the table anew and enters the entries from the start. When removals have brought the
    // count down to the threshold, the index is dropped and lookups go back to scanning.
    void rebuildIndex() {
        if (entries.size() <= kIndexThreshold) {
            dropIndex();
            return;
        }
        makeIndex(slotsFor(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            index(i);
        }
    }

    // Adds without looking for the key: the caller must have made sure it is absent and the value
    // is not none, or the unique-key rule breaks.
    void append(DictionaryKey key, Value value) {
        entries.emplace_back(std::move(key), std::move(value));
        // Without an index, the size decides whether to start one. With an index, a table too
        // small for the new count is rebuilt, which also enters the new entry; otherwise just the
        // new position is added.
        if (slotCount == 0 ? entries.size() > kIndexThreshold : slotCount < slotsFor(entries.size())) {
            rebuildIndex();
        } else if (slotCount != 0) {
            index(entries.size() - 1);
        }
    }

    // Takes the entries as they come when no key repeats and no value is none (a parsed reply);
    // otherwise as set() one by one would leave them.
    void assign(std::vector<Dictionary::Entry> source) {
        bool plain = std::none_of(source.begin(), source.end(),
                                  [](const Dictionary::Entry& e) { return e.second.isNone(); });
        // Large input is checked for repeated keys by building the index it needs anyway: index()
        // returns false at the first duplicate. This avoids comparing each pair of keys.
        if (plain && source.size() > kIndexThreshold) {
            entries = std::move(source);
            makeIndex(slotsFor(entries.size()));
            for (std::size_t i = 0; i < entries.size() && plain; ++i) {
                plain = index(i);
            }
            if (plain) {
                return;
            }
            // A key repeats, so the entries go back to source and the half-built index is
            // discarded before they are merged below.
            source = std::move(entries);
            entries = {};
            dropIndex();
        } else if (plain) {
            // At most 24 entries get here, so comparing the pairs costs no more than 24 * 23 / 2 =
            // 276 key comparisons and needs no table.
            for (std::size_t i = 1; i < source.size() && plain; ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (source[i].first == source[j].first) {
                        plain = false;
                        break;
                    }
                }
            }
            if (plain) {
                entries = std::move(source);
                return;
            }
        }
        entries.reserve(source.size());
        for (auto& [key, value] : source) {
            if (value.isNone()) {
                continue;
            }
            // A repeated key keeps its first place and takes its last value: (a, 1), (b, 2), (a,
            // 3) ends as (a, 3), (b, 2).
            auto i = find(key);
            if (i >= 0) {
                entries[static_cast<std::size_t>(i)].second = std::move(value);
            } else {
                append(std::move(key), std::move(value));
            }
        }
    }
};

} // namespace detail

// Mutating an immutable container is a programming error; release builds leave it unchanged.
#define KIT_REQUIRE_MUTABLE(storage)                                                                         \
    do {                                                                                                     \
        assert((storage)->isMutable && "mutating an immutable container");                                   \
        if (!(storage)->isMutable)                                                                           \
            return;                                                                                          \
    } while (0)

// ---------------------------------------------------------------------------------------------
// DictionaryKey

DictionaryKey::DictionaryKey(std::string_view text) {
    // Empty text gets no block, so an empty key costs no allocation; str() supplies the empty
    // string for it.
    if (!text.empty()) {
        block_ = new detail::KeyBlock(std::string(text));
    }
}

DictionaryKey::DictionaryKey(std::string&& text) {
    if (!text.empty()) {
        block_ = new detail::KeyBlock(std::move(text));
    }
}

// Shares the block instead of copying the text. Relaxed order is enough, as the key being copied
// already holds a reference that keeps the block alive.
DictionaryKey::DictionaryKey(const DictionaryKey& other) noexcept : block_(other.block_) {
    if (block_) {
        block_->references.fetch_add(1, std::memory_order_relaxed);
    }
}

// The copy takes its reference first and then carries the old block away, to be released when it
// goes out of scope. Assigning a key to itself therefore leaves the count as it was.
DictionaryKey& DictionaryKey::operator=(const DictionaryKey& other) noexcept {
    DictionaryKey copy(other);
    std::swap(block_, copy.block_);
    return *this;
}

DictionaryKey& DictionaryKey::operator=(DictionaryKey&& other) noexcept {
    if (this != &other) {
        // taken ends up with the block this key held before and releases it at the end of the
        // scope.
        DictionaryKey taken(std::move(other));
        std::swap(block_, taken.block_);
    }
    return *this;
}

DictionaryKey::~DictionaryKey() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last key. The
    // acquire-release order makes the other threads' use of the block happen before the delete.
    if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete block_;
    }
}

// The shared static string lets an empty key return a reference too. For other keys the reference
// is good while some key still holds the block.
const std::string& DictionaryKey::str() const noexcept {
    static const std::string empty;
    return block_ ? block_->text : empty;
}

// ---------------------------------------------------------------------------------------------
// Array

Array::Array() : storage_(std::make_shared<detail::ArrayStorage>()) {}

// None values are left out, so the count may be below the length of the list: {1, none, 2} makes
// an array of 2.
Array::Array(std::initializer_list<Value> items) : Array() {
    storage_->items.reserve(items.size());
    for (const auto& v : items) {
        if (!v.isNone()) {
            storage_->items.push_back(v);
        }
    }
}

// Filters the caller's vector in place before moving it in. The flag is set last and applies to
// the finished contents.
Array::Array(std::vector<Value> items, bool isMutable) : Array() {
    std::erase_if(items, [](const Value& v) { return v.isNone(); });
    storage_->items = std::move(items);
    storage_->isMutable = isMutable;
}

std::size_t Array::count() const {
    return storage_->items.size();
}

// An index past the end gives none instead of failing; first() and last() do the same on an empty
// array.
Value Array::at(std::size_t index) const {
    return index < storage_->items.size() ? storage_->items[index] : Value();
}

Value Array::operator[](std::size_t index) const {
    return at(index);
}
Value Array::first() const {
    return empty() ? Value() : storage_->items.front();
}
Value Array::last() const {
    return empty() ? Value() : storage_->items.back();
}
const std::vector<Value>& Array::items() const {
    return storage_->items;
}
std::vector<Value>::const_iterator Array::begin() const {
    return storage_->items.begin();
}
std::vector<Value>::const_iterator Array::end() const {
    return storage_->items.end();
}

bool Array::contains(const Value& value) const {
    return indexOf(value).has_value();
}

// Goes by isEqual(), not by kind, so looking for the integer 1 also finds a real 1.0. The first
// match wins; nothing is returned when there is none.
std::optional<std::size_t> Array::indexOf(const Value& value) const {
    for (std::size_t i = 0; i < storage_->items.size(); ++i) {
        if (storage_->items[i].isEqual(value)) {
            return i;
        }
    }
    return std::nullopt;
}

void Array::add(const Value& value) {
    KIT_REQUIRE_MUTABLE(storage_);
    if (!value.isNone()) {
        storage_->items.push_back(value);
    }
}

// An index past the end is pulled back to the end: inserting at 10 into an array of 3 puts the
// value at position 3.
void Array::insert(const Value& value, std::size_t index) {
    KIT_REQUIRE_MUTABLE(storage_);
    if (value.isNone()) {
        return;
    }
    index = std::min(index, storage_->items.size());
    storage_->items.insert(storage_->items.begin() + static_cast<std::ptrdiff_t>(index), value);
}

// Takes out each element equal to value, not just the first, and closes the gaps while keeping the
// order of the rest.
void Array::remove(const Value& value) {
    KIT_REQUIRE_MUTABLE(storage_);
    std::erase_if(storage_->items, [&](const Value& v) { return v.isEqual(value); });
}

void Array::removeAll() {
    KIT_REQUIRE_MUTABLE(storage_);
    storage_->items.clear();
}

// Does nothing for an index past the end or a none value, so the count stays the same in each
// case.
void Array::replace(std::size_t index, const Value& value) {
    KIT_REQUIRE_MUTABLE(storage_);
    if (index < storage_->items.size() && !value.isNone()) {
        storage_->items[index] = value;
    }
}

void Array::addAll(const Array& other) {
    KIT_REQUIRE_MUTABLE(storage_);
    // Inserting a vector's own range into itself is undefined, as the insertion can reallocate
    // what it reads. The copy makes [1, 2] added to itself come out as [1, 2, 1, 2].
    if (other.storage_ == storage_) {
        auto copy = storage_->items;
        storage_->items.insert(storage_->items.end(), copy.begin(), copy.end());
        return;
    }
    storage_->items.insert(storage_->items.end(), other.begin(), other.end());
}

void Array::exchange(std::size_t a, std::size_t b) {
    KIT_REQUIRE_MUTABLE(storage_);
    // Both positions must exist; otherwise neither element moves.
    if (a < storage_->items.size() && b < storage_->items.size()) {
        std::swap(storage_->items[a], storage_->items[b]);
    }
}

// Gives direct access to the stored vector. The filtering done by add() and insert() does not
// apply here, so callers must keep none values out themselves.
std::vector<Value>& Array::mutableItems() {
    assert(storage_->isMutable && "mutating an immutable container");
    return storage_->items;
}

bool Array::isMutable() const {
    return storage_->isMutable;
}

// Builds separate storage and marks just that storage immutable. Containers nested inside are not
// passed through copy(), so their own flags are unchanged.
Array Array::copy() const {
    auto s = std::make_shared<detail::ArrayStorage>();
    s->items = storage_->items;
    s->isMutable = false;
    return Array(std::move(s));
}

// The new storage keeps its default isMutable = true, so an immutable array yields one that can be
// changed.
Array Array::mutableCopy() const {
    auto s = std::make_shared<detail::ArrayStorage>();
    s->items = storage_->items;
    return Array(std::move(s));
}

bool Array::operator==(const Array& other) const {
    // Shared storage counts as equal without a look at the elements. This matters for NaN, which
    // is not equal to itself when elements are compared.
    if (storage_ == other.storage_) {
        return true;
    }
    const auto& a = storage_->items;
    const auto& b = other.storage_->items;
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].isEqual(b[i])) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dictionary

Dictionary::Dictionary() : storage_(std::make_shared<detail::DictionaryStorage>()) {}

// Entries apply in order: a repeated key replaces the earlier value in place, and a none value
// removes the key, so {{"a", 1}, {"a", none}} leaves the dictionary empty.
Dictionary::Dictionary(std::initializer_list<Entry> entries) : Dictionary() {
    for (const auto& [key, value] : entries) {
        if (value.isNone()) {
            remove(key);
        } else if (auto i = storage_->find(key); i >= 0) {
            storage_->entries[static_cast<std::size_t>(i)].second = value;
        } else {
            storage_->append(key, value);
        }
    }
}

std::size_t Dictionary::count() const {
    return storage_->entries.size();
}

// Gives none for an absent key. contains() asks storage for the position instead and does not
// build a value.
Value Dictionary::get(std::string_view key) const {
    auto i = storage_->find(key);
    return i < 0 ? Value() : storage_->entries[static_cast<std::size_t>(i)].second;
}

Value Dictionary::operator[](std::string_view key) const {
    return get(key);
}
bool Dictionary::contains(std::string_view key) const {
    return storage_->find(key) >= 0;
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> keys;
    keys.reserve(storage_->entries.size());
    for (const auto& e : storage_->entries) {
        keys.push_back(e.first.str());
    }
    return keys;
}

std::vector<Value> Dictionary::values() const {
    std::vector<Value> values;
    values.reserve(storage_->entries.size());
    for (const auto& e : storage_->entries) {
        values.push_back(e.second);
    }
    return values;
}

const std::vector<Dictionary::Entry>& Dictionary::entries() const {
    return storage_->entries;
}
std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const {
    return storage_->entries.begin();
}
std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const {
    return storage_->entries.end();
}

// Makes its own copy so that the moving overload can do the work. The copy also stays good if
// value refers to an entry of this very dictionary.
void Dictionary::set(std::string_view key, const Value& value) {
    set(key, Value(value));
}

void Dictionary::set(std::string_view key, Value&& value) {
    KIT_REQUIRE_MUTABLE(storage_);
    // Setting none means removing the key, which keeps none values out of the entries.
    if (value.isNone()) {
        remove(key);
        return;
    }
    // An existing key keeps its place in the order, and a new one goes to the end. The lookup
    // comes first because append() does not check for duplicates.
    auto i = storage_->find(key);
    if (i >= 0) {
        storage_->entries[static_cast<std::size_t>(i)].second = std::move(value);
    } else {
        storage_->append(std::string(key), std::move(value));
    }
}

// assign() works on the storage directly, without the mutability check, so an immutable dictionary
// can be filled here.
Dictionary Dictionary::fromEntries(std::vector<Entry> entries, bool isMutable) {
    auto s = std::make_shared<detail::DictionaryStorage>();
    s->assign(std::move(entries));
    s->isMutable = isMutable;
    return Dictionary(std::move(s));
}

// The pointer leads into the entries vector and avoids the copy get() makes. Adding or removing a
// key can move the entries, so it must not be kept across such a change.
const Value* Dictionary::find(std::string_view key) const {
    auto i = storage_->find(key);
    return i < 0 ? nullptr : &storage_->entries[static_cast<std::size_t>(i)].second;
}

void Dictionary::remove(std::string_view key) {
    KIT_REQUIRE_MUTABLE(storage_);
    auto i = storage_->find(key);
    if (i < 0) {
        return;
    }
    // Erasing shifts later entries down by one, which leaves their slots pointing at the wrong
    // positions. An existing index is therefore rebuilt; going from 25 entries to 24 drops it.
    storage_->entries.erase(storage_->entries.begin() + i);
    if (storage_->slotCount != 0) {
        storage_->rebuildIndex();
    }
}

void Dictionary::removeAll() {
    KIT_REQUIRE_MUTABLE(storage_);
    storage_->entries.clear();
    // The old slots would still name positions in the now empty vector, and a lookup would read
    // past its end.
    storage_->dropIndex();
}

void Dictionary::addEntries(const Dictionary& other) {
    KIT_REQUIRE_MUTABLE(storage_);
    // With the same storage, each key already has its own value, so there is nothing to merge.
    if (other.storage_ == storage_) {
        return;
    }
    for (const auto& [key, value] : other) {
        if (value.isNone()) {
            continue;
        }
        // The other dictionary wins where both have a key, but the entry keeps its place here. New
        // keys follow at the end in the other's order.
        auto i = storage_->find(key);
        if (i >= 0) {
            storage_->entries[static_cast<std::size_t>(i)].second = value;
        } else {
            storage_->append(key, value); // the key is shared, not copied
        }
    }
}

bool Dictionary::isMutable() const {
    return storage_->isMutable;
}

Dictionary Dictionary::copy() const {
    Dictionary d = mutableCopy();
    d.storage_->isMutable = false;
    return d;
}

Dictionary Dictionary::mutableCopy() const {
    auto s = std::make_shared<detail::DictionaryStorage>();
    // Entries come first, then the index made for them, so the copy need not hash its keys again.
    s->entries = storage_->entries;
    s->copyIndex(*storage_);
    return Dictionary(std::move(s));
}

bool Dictionary::operator==(const Dictionary& other) const {
    if (storage_ == other.storage_) {
        return true;
    }
    if (count() != other.count()) {
        return false;
    }
    // Order does not matter, since each key is looked up in the other dictionary. One direction is
    // enough: the counts are equal and keys are unique, so no extra key can hide in other.
    for (const auto& [key, value] : storage_->entries) {
        auto i = other.storage_->find(key);
        if (i < 0 || !value.isEqual(other.storage_->entries[static_cast<std::size_t>(i)].second)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Value

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The span of a leading decimal number in text, after blanks: sign, digits, optionally a fraction
// and an exponent when reals are allowed.
std::string_view leadingNumber(std::string_view s, bool allowReal) {
    // Returns a view into s, without the leading blanks and the trailing text: " -12.5kg" gives
    // "-12.5" with reals allowed and "-12" without. The result is empty when no digit is found, as
    // for "+" or ".".
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) {
        ++i;
    }
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
    }
    bool any = i > digits;
    if (allowReal) {
        if (i < s.size() && s[i] == '.') {
            std::size_t f = ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                ++i;
            }
            // Digits on either side of the point suffice, so ".5" and "5." both count as numbers.
            any = any || i > f;
        }
        if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            std::size_t e = i + 1;
            if (e < s.size() && (s[e] == '+' || s[e] == '-')) {
                ++e;
            }
            std::size_t ed = e;
            while (e < s.size() && s[e] >= '0' && s[e] <= '9') {
                ++e;
            }
            // The exponent belongs to the number just when digits follow it: "2e3" is taken whole,
            // but "2em" and "2e+" stop after the 2.
            if (e > ed) {
                i = e;
            }
        }
    }
    return any ? s.substr(start, i - start) : std::string_view();
}

// Reads the leading integer and saturates at the ends of the range, so text with too many digits
// gives INT64_MAX or INT64_MIN. Text without a leading number gives 0.
std::int64_t textToInteger(std::string_view s) {
    auto n = leadingNumber(s, false);
    if (n.empty()) {
        return 0;
    }
    bool negative = n[0] == '-';
    if (n[0] == '+' || n[0] == '-') {
        n.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    // The negative side reaches one further than the positive one, so the limit depends on the
    // sign.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(INT64_MAX) + 1 : INT64_MAX;
    for (char c : n) {
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the product cannot pass the limit. At 922337203685477580 a
        // further 7 still fits a positive number, while an 8 saturates it.
        if (magnitude > (limit - digit) / 10) {
            return negative ? INT64_MIN : INT64_MAX;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // The lowest value has no positive counterpart in int64_t, so it cannot be made by
        // negation and is returned directly.
        return magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                      : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

// For a decimal number that is out of a double's range: whether it is too large (rather than too
// small). Its order of magnitude is the exponent plus the place of the first significant digit.
bool overflows(std::string_view n) {
    if (!n.empty() && (n[0] == '-' || n[0] == '+')) {
        n.remove_prefix(1);
    }
    // "123" has order 2, "0.001" has order -3. Adding the exponent gives the real magnitude:
    // "123e400" comes to 402, too large, and "0.001e-400" to -403, too small.
    long long order = 0; // of the first significant digit, counted from the decimal point
    bool found = false;
    bool fraction = false;
    std::size_t i = 0;
    for (; i < n.size() && n[i] != 'e' && n[i] != 'E'; ++i) {
        if (n[i] == '.') {
            fraction = true;
        } else if (!found && n[i] != '0') {
            found = true;
            order += fraction ? -1 : 0;
        } else if (found && !fraction) {
            ++order;
        } else if (!found && fraction) {
            --order;
        }
    }
    long long exponent = 0;
    if (i < n.size()) {
        std::string_view e = n.substr(i + 1);
        bool negative = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '-' || e[0] == '+')) {
            e.remove_prefix(1);
        }
        for (char c : e) {
            // The cap keeps a long row of exponent digits from overflowing the integer while
            // leaving it far outside a double's range.
            exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        }
        exponent = negative ? -exponent : exponent;
    }
    return order + exponent >= 0;
}

double textToDouble(std::string_view s) {
    auto n = leadingNumber(s, true);
    if (n.empty()) {
        return 0;
    }
    // std::from_chars accepts a leading minus but not a plus, so the plus is removed first.
    if (n[0] == '+') {
        n.remove_prefix(1);
    }
    double d = 0;
    auto result = std::from_chars(n.data(), n.data() + n.size(), d);
    // from_chars reports both ends of the range with the same error and leaves d unchanged, so
    // overflows() has to tell them apart.
    if (result.ec == std::errc::result_out_of_range) {
        // As C's conversion does: too large gives infinity, too small (1e-400) gives zero.
        const double magnitude = overflows(n) ? HUGE_VAL : 0.0;
        return n[0] == '-' ? -magnitude : magnitude;
    }
    return d;
}

// Converting a double outside the target range to an integer is undefined, so the ends are handled
// before the cast. NaN has its own test because it would fail both comparisons. Other values are
// cut towards zero: -2.7 gives -2.
std::int64_t clampToInt64(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // The literal rounds to 2^63 as a double, the first value that does not fit, so >= is needed
    // here and not >.
    if (d >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    if (d <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(d);
}

std::string realText(double d) {
    if (std::isnan(d)) {
        return "nan";
    }
    if (std::isinf(d)) {
        return d > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    // Without a precision argument this writes the shortest text that reads back as the same
    // double: 0.1 gives "0.1" and 3.0 gives "3". The buffer is not terminated, so result.ptr marks
    // the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

std::string dateText(Date date) {
    // floor() keeps times before 1970 in the right second: -0.5 becomes -1, shown as 23:59:59,
    // where a plain cast would give 0 and show midnight.
    std::time_t t = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

// Writes two digits per byte with a space between groups of four: the bytes 1, 2, 3, 4, 255 give
// "<01020304 ff>", and empty data gives "<>".
std::string dataText(const Data& data) {
    static const char* hex = "0123456789abcdef";
    std::string out = "<";
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0 && i % 4 == 0) {
            out += ' ';
        }
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
    out += '>';
    return out;
}

// The log form the app installs for containers: one "\t%@ = %@,\n" line per entry ("%@,\n" per
// element), nested containers printed the same way without extra indentation, and the last comma
// of each container's text removed, which is the one after its last entry. Written with a stack of
// its own: a value built in code may nest deeper than the call stack reaches.
std::string containerDescription(const Value& root) {
    // One container being printed. Exactly one of the two optionals is set, and next is the
    // element to write when this frame is on top again.
    struct Frame {
        std::optional<Array> array;
        std::optional<Dictionary> dictionary;
        std::size_t next = 0;
        std::size_t count() const { return array ? array->count() : dictionary->count(); }
    };
    std::string out;
    std::vector<Frame> stack;
    // Writes the opening bracket and pushes a frame when value is a container. It returns false
    // and writes nothing for other kinds, which leaves their text to the caller.
    auto open = [&](const Value& value) {
        if (auto array = value.array()) {
            out += "[\n";
            stack.push_back(Frame{std::move(array), std::nullopt});
            return true;
        }
        if (auto dictionary = value.dictionary()) {
            out += "{\n";
            stack.push_back(Frame{std::nullopt, std::move(dictionary)});
            return true;
        }
        return false;
    };
    open(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const std::size_t count = top.count();
        // The container is finished. The line break closes its last entry, which got no comma; an
        // empty array has no entry to close and prints as "[\n]".
        if (top.next == count) {
            if (count > 0) {
                out += '\n';
            }
            out += top.array ? ']' : '}';
            stack.pop_back();
            continue;
        }
        // The separator is written before each entry but the first, so no trailing comma has to be
        // removed afterwards.
        if (top.next > 0) {
            out += ",\n";
        }
        // Moves on before a nested container is opened, so that this frame continues with the
        // following entry once the nested one is popped.
        const std::size_t i = top.next++;
        const Value* item = nullptr;
        if (top.array) {
            item = &top.array->items()[i];
        } else {
            const auto& entry = top.dictionary->entries()[i];
            out += '\t';
            out += entry.first.str();
            out += " = ";
            item = &entry.second;
        }
        if (!open(*item)) { // may move the stack; top is not used after it
            out += item->description();
        }
    }
    return out;
}

} // namespace

// A null pointer leaves the value none instead of making it empty text.
Value::Value(const char* s) {
    if (s) {
        v_ = std::string(s);
    }
}

Value::Value(const std::optional<std::string>& s) {
    if (s) {
        v_ = *s;
    }
}

// The bytes are held as shared const data, which lets sameObject() tell whether two values refer
// to the same block.
Value::Value(kit::Data d) : v_(std::make_shared<const kit::Data>(std::move(d))) {}

// Null is a kind of its own, distinct from none: it prints as "<null>" where none prints as
// "(null)".
Value Value::null() {
    Value v;
    v.v_ = detail::NullMarker{};
    return v;
}

bool Value::boolValue() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_);
    case Kind::Integer:
        return std::get<std::int64_t>(v_) != 0;
    case Kind::Real:
        return std::get<double>(v_) != 0;
    // Skips blanks, one sign and leading zeros, then judges by the next character alone: "yes",
    // "True" and " -007" are true, while "no", "000" and empty text are false.
    case Kind::Text: {
        const auto& s = std::get<std::string>(v_);
        std::size_t i = 0;
        while (i < s.size() && isBlank(s[i])) {
            ++i;
        }
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        while (i < s.size() && s[i] == '0') {
            ++i;
        }
        if (i >= s.size()) {
            return false;
        }
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
        return false;
    }
}

// Reals are cut towards zero and saturate at the ends, and text is read up to the first character
// that is not part of an integer: "12.9" gives 12. Kinds without a number give 0.
std::int64_t Value::integerValue() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer:
        return std::get<std::int64_t>(v_);
    case Kind::Real:
        return clampToInt64(std::get<double>(v_));
    case Kind::Text:
        return textToInteger(std::get<std::string>(v_));
    default:
        return 0;
    }
}

int Value::intValue() const {
    if (kind() == Kind::Real) {
        double d = std::get<double>(v_);
        if (std::isnan(d)) {
            return 0;
        }
        // Clamps before the cast, which would be undefined outside int's range: 3e9 gives INT_MAX.
        return d >= INT_MAX ? INT_MAX : d <= INT_MIN ? INT_MIN : static_cast<int>(d);
    }
    std::int64_t i = integerValue();
    // Integers and text saturate in the same way, so "3000000000" gives INT_MAX instead of
    // wrapping to a negative number.
    return i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : static_cast<int>(i);
}

double Value::doubleValue() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Real:
        return std::get<double>(v_);
    case Kind::Text:
        return textToDouble(std::get<std::string>(v_));
    default:
        return 0;
    }
}

// Does not convert: a number gives a null pointer here, while stringValue() would give its digits.
// The pointer leads into this value and lasts no longer than its present contents.
const std::string* Value::text() const {
    return std::get_if<std::string>(&v_);
}

std::optional<std::string> Value::optionalText() const {
    if (auto t = text()) {
        return *t;
    }
    return std::nullopt;
}

// The fallback is used for every kind but text, numbers included. Empty text is still text and is
// returned as it is.
std::string Value::textOr(std::string fallback) const {
    if (auto t = text()) {
        return *t;
    }
    return fallback;
}

const kit::Data* Value::data() const {
    auto p = std::get_if<std::shared_ptr<const kit::Data>>(&v_);
    return p ? p->get() : nullptr;
}

std::optional<kit::Date> Value::date() const {
    if (auto d = std::get_if<kit::Date>(&v_)) {
        return *d;
    }
    return std::nullopt;
}

std::optional<kit::Array> Value::array() const {
    if (auto a = std::get_if<kit::Array>(&v_)) {
        return *a;
    }
    return std::nullopt;
}

std::optional<kit::Dictionary> Value::dictionary() const {
    if (auto d = std::get_if<kit::Dictionary>(&v_)) {
        return *d;
    }
    return std::nullopt;
}

std::shared_ptr<Object> Value::object() const {
    auto p = std::get_if<std::shared_ptr<Object>>(&v_);
    return p ? *p : nullptr;
}

// Gives text for numbers and text alone; none, null, dates, data, containers and objects give an
// empty string, where description() would give their printed form.
std::string Value::stringValue() const {
    switch (kind()) {
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real:
    case Kind::Text:
        return description();
    default:
        return {};
    }
}

// Text is returned without quotes or escapes, and booleans print as 1 and 0, so the result is
// meant for reading and cannot be parsed back reliably.
std::string Value::description() const {
    switch (kind()) {
    case Kind::None:
        return "(null)";
    case Kind::Null:
        return "<null>";
    case Kind::Bool:
        return std::get<bool>(v_) ? "1" : "0";
    case Kind::Integer:
        return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Real:
        return realText(std::get<double>(v_));
    case Kind::Text:
        return std::get<std::string>(v_);
    case Kind::Data:
        return dataText(*std::get<std::shared_ptr<const kit::Data>>(v_));
    case Kind::Date:
        return dateText(std::get<kit::Date>(v_));
    case Kind::Array:
    case Kind::Dictionary:
        return containerDescription(*this);
    case Kind::Object:
        return std::get<std::shared_ptr<Object>>(v_)->description();
    }
    return {};
}

// Answers with Foundation class names. The three number kinds share one name, and a container's
// name depends on whether its storage is mutable at the moment.
std::string Value::className() const {
    switch (kind()) {
    case Kind::None:
        return "nil";
    case Kind::Null:
        return "NSNull";
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real:
        return "NSNumber";
    case Kind::Text:
        return "NSString";
    case Kind::Data:
        return "NSData";
    case Kind::Date:
        return "NSDate";
    case Kind::Array:
        return std::get<kit::Array>(v_).isMutable() ? "NSMutableArray" : "NSArray";
    case Kind::Dictionary:
        return std::get<kit::Dictionary>(v_).isMutable() ? "NSMutableDictionary" : "NSDictionary";
    case Kind::Object:
        return std::get<std::shared_ptr<Object>>(v_)->className();
    }
    return {};
}

// Gives none when this is not a dictionary, so lookups can be chained: v["a"]["b"] is none if "a"
// is missing or holds a number.
Value Value::operator[](std::string_view key) const {
    if (auto d = std::get_if<kit::Dictionary>(&v_)) {
        return d->get(key);
    }
    return {};
}

// A null pointer covers both a missing key and a value that is no dictionary. Otherwise the limits
// of Dictionary::find() apply to the pointer.
const Value* Value::find(std::string_view key) const {
    if (auto d = std::get_if<kit::Dictionary>(&v_)) {
        return d->find(key);
    }
    return nullptr;
}

Value Value::at(std::size_t index) const {
    if (auto a = std::get_if<kit::Array>(&v_)) {
        return a->at(index);
    }
    return {};
}

// Counts elements or entries; for other kinds, text included, the result is 0.
std::size_t Value::count() const {
    if (auto a = std::get_if<kit::Array>(&v_)) {
        return a->count();
    }
    if (auto d = std::get_if<kit::Dictionary>(&v_)) {
        return d->count();
    }
    return 0;
}

// Compares identity for the kinds held by reference and falls back to isEqual() for the rest.
// Kinds must match first, so the integer 1 and the real 1.0 differ here although isEqual() accepts
// them.
bool Value::sameObject(const Value& other) const {
    if (kind() != other.kind()) {
        return false;
    }
    switch (kind()) {
    case Kind::Array:
        return std::get<kit::Array>(v_).sameObject(std::get<kit::Array>(other.v_));
    case Kind::Dictionary:
        return std::get<kit::Dictionary>(v_).sameObject(std::get<kit::Dictionary>(other.v_));
    case Kind::Object:
        return object() == other.object();
    case Kind::Data:
        return std::get<std::shared_ptr<const kit::Data>>(v_) ==
               std::get<std::shared_ptr<const kit::Data>>(other.v_);
    default:
        return isEqual(other);
    }
}

bool Value::isEqual(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // One real operand makes this a comparison of doubles, so 1 equals 1.0. Two integers are
        // compared as integers, which keeps values beyond 2^53 distinct where doubles would merge
        // them.
        if (isReal() || other.isReal()) {
            return doubleValue() == other.doubleValue();
        }
        return integerValue() == other.integerValue();
    }
    if (kind() != other.kind()) {
        return false;
    }
    switch (kind()) {
    case Kind::None:
    case Kind::Null:
        return true;
    case Kind::Text:
        return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case Kind::Data:
        return *data() == *other.data();
    case Kind::Date:
        return std::get<kit::Date>(v_) == std::get<kit::Date>(other.v_);
    case Kind::Array:
        return std::get<kit::Array>(v_) == std::get<kit::Array>(other.v_);
    case Kind::Dictionary:
        return std::get<kit::Dictionary>(v_) == std::get<kit::Dictionary>(other.v_);
    // Objects are equal when both values point to the same one; their contents are not consulted.
    case Kind::Object:
        return object() == other.object();
    default:
        return false;
    }
}

namespace {

// Compares the stored bytes, so a NaN matches a NaN of the same pattern, which == would deny.
bool sameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Stricter than isEqual(): kinds must match, so 1 and 1.0 differ. Containers are entered while
// depth is below maxDepth and count as different beyond it, even when they share storage. With
// maxDepth 1, [1] matches [1], but [[1]] does not match [[1]].
bool identicalAt(const Value& a, const Value& b, int depth, int maxDepth) {
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case Value::Kind::None:
    case Value::Kind::Null:
        return true;
    case Value::Kind::Bool:
        return a.boolValue() == b.boolValue();
    case Value::Kind::Integer:
        return a.integerValue() == b.integerValue();
    case Value::Kind::Real:
        return sameBits(a.doubleValue(), b.doubleValue()); // 0 and -0 differ
    case Value::Kind::Text:
        return *a.text() == *b.text();
    case Value::Kind::Data:
        return *a.data() == *b.data();
    case Value::Kind::Date:
        return sameBits(a.date()->timeIntervalSince1970(), b.date()->timeIntervalSince1970());
    case Value::Kind::Array: {
        const auto x = a.array();
        const auto y = b.array();
        // The counts must be compared before std::equal, which takes no end for the second range
        // and would read past a shorter one.
        return depth < maxDepth && x->count() == y->count() &&
               std::equal(x->begin(), x->end(), y->begin(), [&](const Value& p, const Value& q) {
                   return identicalAt(p, q, depth + 1, maxDepth);
               });
    }
    case Value::Kind::Dictionary: {
        const auto x = a.dictionary();
        const auto y = b.dictionary();
        // Entries are compared pairwise in their stored order, so two dictionaries with the same
        // entries in a different order are equal by == but not identical.
        return depth < maxDepth && x->count() == y->count() &&
               std::equal(x->begin(), x->end(), y->begin(), [&](const auto& p, const auto& q) {
                   return p.first.str() == q.first.str() &&
                          identicalAt(p.second, q.second, depth + 1, maxDepth);
               });
    }
    // Objects land here and count as different, even when both values hold the same one.
    default:
        return false;
    }
}

} // namespace

bool Value::isIdentical(const Value& other, int maxDepth) const {
    return identicalAt(*this, other, 0, maxDepth);
}

// Containers come back as immutable copies with storage of their own; other kinds come back as a
// plain copy of this value.
Value Value::copy() const {
    if (auto a = std::get_if<kit::Array>(&v_)) {
        return a->copy();
    }
    if (auto d = std::get_if<kit::Dictionary>(&v_)) {
        return d->copy();
    }
    return *this;
}

Value Value::mutableCopy() const {
    if (auto a = std::get_if<kit::Array>(&v_)) {
        return a->mutableCopy();
    }
    if (auto d = std::get_if<kit::Dictionary>(&v_)) {
        return d->mutableCopy();
    }
    return *this;
}

} // namespace kit
