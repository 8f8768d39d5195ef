#pragma once
// kit::NotificationCenter: named notifications between parts of the app.
//  - Observers are blocks registered for a name, optionally only for one sender (held weakly: a
//    sender that went away matches nothing any more).
//  - An owner-bound observer is never called once its owner is gone, and removeObserver(owner)
//    removes all of an owner's observers (usable from the owner's destructor with
//    weak_from_this()).
//  - post delivers synchronously on the posting thread, in registration order. Observers added
//    during a post first hear the next post; observers removed during a post are not called by
//    it any more. Safe from any thread.

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct Notification {
    std::string name;
    std::shared_ptr<Object> object; // the sender, or null
    Value userInfo;                 // a dictionary, or none
};

class ObserverToken {
public:
    ObserverToken() = default;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const ObserverToken&) const = default;

private:
    friend class NotificationCenter;
    explicit ObserverToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre; the reference stays valid for the whole process.
    static NotificationCenter& defaultCenter();
    // Removes every observer of the default centre (tests).
    static void resetDefaultCenter();

    // sender: only notifications posted with this object (null: any sender).
    ObserverToken addObserver(std::string name, const std::shared_ptr<Object>& sender, Block block);
    ObserverToken addObserver(const std::weak_ptr<const void>& owner, std::string name,
                              const std::shared_ptr<Object>& sender, Block block);

    void removeObserver(ObserverToken token);
    void removeObserver(const std::weak_ptr<const void>& owner);
    // Removes the owner's observers of one name (and of one sender, when given).
    void removeObserver(const std::weak_ptr<const void>& owner, const std::string& name,
                        const std::shared_ptr<Object>& sender = nullptr);
    void removeAllObservers();

    void post(const std::string& name, const std::shared_ptr<Object>& object = nullptr,
              const Value& userInfo = Value());
    void post(const Notification& notification);

    // Live observers registered for a name (tests check that screens clean up).
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry;
    void addEntry(const std::shared_ptr<Entry>& entry);
    void pruneLocked() KIT_REQUIRES(mutex_);

    mutable Mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_ KIT_GUARDED_BY(mutex_);
    std::uint64_t nextId_ KIT_GUARDED_BY(mutex_) = 1;
};

} // namespace kit
