#pragma once
// kit::Settings: the app's configuration (server addresses, vendor service keys...). Values come
// from the "Settings" dictionary of the bundle's Info.json, overridden key by key by the JSON
// object in the file named by $PELLAK_SETTINGS (tests point the app at the loopback server this
// way), overridden in turn by Settings::override (tests). Nothing is cached beyond the first
// read: reset() reads the files again. Safe from any thread.

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Settings {
public:
    static Settings& shared();

    // The value under key, or none.
    Value value(std::string_view key) const;
    // The value's text (a number gives its text); "" when missing.
    std::string text(std::string_view key) const;
    bool contains(std::string_view key) const;
    // Every setting, overrides applied (immutable).
    Dictionary all() const;

    // Replaces a setting until reset(); none (or the null marker) removes the setting.
    static void override(std::string_view key, const Value& value);
    // Drops the overrides and reads Info.json and $PELLAK_SETTINGS again on next use.
    static void reset();

    static constexpr const char* kInfoKey = "Settings";
    static constexpr const char* kEnvironmentVariable = "PELLAK_SETTINGS";

private:
    Settings() = default;
    void loadLocked() const KIT_REQUIRES(mutex_);

    mutable Mutex mutex_;
    mutable std::optional<Dictionary> values_ KIT_GUARDED_BY(mutex_);
    Dictionary overrides_ KIT_GUARDED_BY(mutex_);
};

} // namespace kit
