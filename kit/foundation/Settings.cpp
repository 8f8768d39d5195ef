/*
 * Merges the configuration from three layers and keeps the result until something invalidates it.
 * loadLocked() builds values_ from the bundle, then the environment's file, then the overrides,
 * each layer winning over the one before. The readers lock, load if needed and read from values_,
 * while override() and reset() change the overrides and clear values_, so the next reader merges
 * again.
 */
#include "kit/foundation/Settings.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/TaggedJson.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

Settings& Settings::shared() {
    static Settings* settings = new Settings();
    return *settings;
}

void Settings::loadLocked() const {
    if (values_) {
        return;
    }
    Dictionary merged;
    if (auto base = Bundle::main().objectForInfoDictionaryKey(kInfoKey).dictionary()) {
        merged.addEntries(*base);
    }
    // A variable set to an empty text counts as not set, so it causes no message.
    if (const char* file = std::getenv(kEnvironmentVariable); file != nullptr && *file != '\0') {
        auto text = FileManager::readText(file);
        auto extra = text ? json::parse(*text).dictionary() : std::nullopt;
        if (extra) {
            merged.addEntries(*extra);
        } else {
            // Say so: silently running against the built-in addresses would be worse.
            std::fprintf(stderr, "settings: %s names no readable JSON object; using the bundle's settings\n",
                         kEnvironmentVariable);
        }
    }
    for (const auto& [key, value] : overrides_) {
        // A null here is the removal marker that override() stores; it takes out a key that came
        // from either earlier layer.
        if (value.isNull()) {
            merged.remove(key);
        } else {
            merged.set(key, value);
        }
    }
    // The copy is immutable at every depth, because value() and all() hand containers out after
    // the lock is released.
    values_ = *tagged::deepCopy(Value(merged), /*mutableContainers=*/false).dictionary();
}

Value Settings::value(std::string_view key) const {
    MutexLock lock(mutex_);
    loadLocked();
    return values_->get(key);
}

std::string Settings::text(std::string_view key) const {
    // Reads through value(), which takes the lock itself; mutex_ must not be held here.
    Value v = value(key);
    if (v.isText()) {
        return *v.text();
    }
    return v.isNumber() ? v.stringValue() : std::string();
}

bool Settings::contains(std::string_view key) const {
    return !value(key).isNone();
}

Dictionary Settings::all() const {
    MutexLock lock(mutex_);
    loadLocked();
    return *values_;
}

void Settings::override(std::string_view key, const Value& value) {
    auto& s = shared();
    MutexLock lock(s.mutex_);
    if (value.isNone()) {
        // Dropping the override alone would bring the file's value back: remember the removal.
        s.overrides_.set(key, Value::null());
    } else {
        s.overrides_.set(key, value);
    }
    // The merged values are dropped, not patched, so the next read applies the layers in their
    // full order.
    s.values_.reset();
}

void Settings::reset() {
    auto& s = shared();
    MutexLock lock(s.mutex_);
    s.overrides_ = Dictionary();
    s.values_.reset();
}

} // namespace kit
