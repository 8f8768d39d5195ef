/*
 * Makes random texts and lasting identifiers. mechineID and uniqueID share storedIdentifier, which
 * makes, stores and flushes a value only when the defaults hold none under the key; randomString
 * stores nothing.
 */
#include "CoreLib/String+XTString.h"

#include "CoreLib/String+XTDigest.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Uuid.h"

#include <random>

namespace pellak::XTString {

namespace {

template <class Make> std::string storedIdentifier(const char* key, Make make) {
    // Two first calls at once must not store two different identifiers.
    static kit::Mutex lock;
    // The lock covers the read as well as the write. Each caller passes its own lambda type and so
    // gets its own instance of this template, with its own lock.
    kit::MutexLock guard(lock);
    auto& defaults = kit::UserDefaults::standard();
    if (auto stored = defaults.stringForKey(key)) {
        return *stored;
    }
    std::string made = make();
    defaults.setObject(kit::Value(made), key);
    defaults.synchronize();
    return made;
}

} // namespace

std::string UUID() {
    return kit::uuid(kit::UuidCase::Lower);
}

std::string mechineID() {
    return storedIdentifier(kMechineIDKey, [] { return UUID(); });
}

std::string uniqueID() {
    return storedIdentifier(kUniqueIDKey, [] { return "IOS" + XTDigest::md5Digest(UUID()); });
}

std::string randomString(std::size_t length) {
    // Seeded once per thread and then reused, so threads share no engine state and need no lock
    // here.
    thread_local std::mt19937 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    // Both bounds are inclusive: 0 gives "a" and 25 gives "z".
    std::uniform_int_distribution<int> letter(0, 25);
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        out += static_cast<char>('a' + letter(engine));
    }
    return out;
}

} // namespace pellak::XTString
