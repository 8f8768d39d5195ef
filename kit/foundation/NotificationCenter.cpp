/*
 * Keeps registrations as shared entries in one list under a mutex, and delivers a post from a
 * snapshot of the matching entries taken under that lock. Blocks run after the lock is released,
 * so they may add or remove observers, or post again, without deadlocking on it. Removal flags an
 * entry as well as dropping it from the list, which is how a post already working through its
 * snapshot learns of it. Entries whose owner has expired are swept out by a later add or remove.
 */
#include "kit/foundation/NotificationCenter.h"

#include "kit/foundation/Mutex.h"
#include <algorithm>
#include <atomic>

namespace kit {

namespace {

// Same control block: works for expired pointers too, and a new object can never be mistaken for
// a dead one while a weak reference to the dead one exists.
template <class A, class B> bool sameOwner(const A& a, const B& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

struct NotificationCenter::Entry {
    std::uint64_t id = 0;
    std::string name;
    // Kept apart from sender, because an expired weak pointer alone could not tell "any sender"
    // from "one sender, now gone".
    bool filtersSender = false;
    std::weak_ptr<Object> sender;
    bool ownerBound = false;
    std::weak_ptr<const void> owner;
    Block block;
    // Atomic because post reads it without the mutex while a remover on another thread may be
    // setting it.
    std::atomic<bool> removed{false};

    bool alive() const { return !removed.load() && !(ownerBound && owner.expired()); }

    bool matches(const Notification& n) const {
        if (n.name != name) {
            return false;
        }
        if (!filtersSender) {
            return true;
        }
        return n.object != nullptr && !sender.expired() && sameOwner(sender, n.object);
    }
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so destructors of static objects can still reach it at exit.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::resetDefaultCenter() {
    defaultCenter().removeAllObservers();
}

void NotificationCenter::addEntry(const std::shared_ptr<Entry>& entry) {
    MutexLock lock(mutex_);
    pruneLocked();
    // Ids count up from 1, so 0 stays free to mean the empty token.
    entry->id = nextId_++;
    entries_.push_back(entry);
}

ObserverToken NotificationCenter::addObserver(std::string name, const std::shared_ptr<Object>& sender,
                                              Block block) {
    if (!block) {
        return {};
    }
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->filtersSender = sender != nullptr;
    entry->sender = sender;
    entry->block = std::move(block);
    addEntry(entry);
    return ObserverToken(entry->id);
}

ObserverToken NotificationCenter::addObserver(const std::weak_ptr<const void>& owner, std::string name,
                                              const std::shared_ptr<Object>& sender, Block block) {
    // An owner already gone gets the empty token, since its entry could never be called.
    if (!block || owner.expired()) {
        return {};
    }
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->filtersSender = sender != nullptr;
    entry->sender = sender;
    entry->ownerBound = true;
    entry->owner = owner;
    entry->block = std::move(block);
    addEntry(entry);
    return ObserverToken(entry->id);
}

void NotificationCenter::pruneLocked() {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive(); });
}

void NotificationCenter::removeObserver(ObserverToken token) {
    if (!token) {
        return;
    }
    MutexLock lock(mutex_);
    for (auto& entry : entries_) {
        if (entry->id == token.id_) {
            entry->removed = true;
        }
    }
    pruneLocked();
}

void NotificationCenter::removeObserver(const std::weak_ptr<const void>& owner) {
    MutexLock lock(mutex_);
    for (auto& entry : entries_) {
        // Compares control blocks, so an owner that has already expired still finds its entries;
        // an empty pointer finds none.
        if (entry->ownerBound && sameOwner(entry->owner, owner)) {
            entry->removed = true;
        }
    }
    pruneLocked();
}

void NotificationCenter::removeObserver(const std::weak_ptr<const void>& owner, const std::string& name,
                                        const std::shared_ptr<Object>& sender) {
    MutexLock lock(mutex_);
    for (auto& entry : entries_) {
        if (!entry->ownerBound || !sameOwner(entry->owner, owner) || entry->name != name) {
            continue;
        }
        // With a sender given, only entries registered for that sender go: removing for sender A
        // leaves the owner's entries for B and for any sender.
        if (sender && !(entry->filtersSender && sameOwner(entry->sender, sender))) {
            continue;
        }
        entry->removed = true;
    }
    pruneLocked();
}

void NotificationCenter::removeAllObservers() {
    MutexLock lock(mutex_);
    for (auto& entry : entries_) {
        // Clearing the list alone would not stop a post that already holds these entries in its
        // snapshot.
        entry->removed = true;
    }
    entries_.clear();
}

void NotificationCenter::post(const std::string& name, const std::shared_ptr<Object>& object,
                              const Value& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    // Shared pointers keep each entry, and so its block, alive even when the block removes its own
    // observer while running.
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
        MutexLock lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry->alive() && entry->matches(notification)) {
                snapshot.push_back(entry);
            }
        }
    }
    for (const auto& entry : snapshot) {
        if (!entry->alive()) {
            continue; // removed by an earlier observer of this post, or its owner went away
        }
        if (entry->ownerBound) {
            // Keep the owner alive while its block runs.
            auto owner = entry->owner.lock();
            // The owner may have gone on another thread since the check above.
            if (!owner) {
                continue;
            }
            entry->block(notification);
        } else {
            entry->block(notification);
        }
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    MutexLock lock(mutex_);
    // Entries of expired owners can linger in the list until the next sweep, so its size would
    // count too many.
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [&](const auto& e) { return e->alive() && e->name == name; }));
}

} // namespace kit
