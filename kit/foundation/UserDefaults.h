#pragma once
// kit::UserDefaults: the app's per-user settings store (see kit::ValueStore for the typed reads,
// writes and conversions). The standard store lives in the sandbox as
// Library/Preferences/defaults.json. Secrets never go here: they belong in kit::SecureStore.

#include "kit/foundation/ValueStore.h"

namespace kit {

class UserDefaults : public ValueStore {
public:
    // The process-wide store. The reference stays valid for the whole process.
    static UserDefaults& standard();
    // Forgets what the standard store holds in memory; the next
    // use reads the file of the then current sandbox (tests switch sandboxes this way).
    static void resetStandard();

    static constexpr const char* kFileName = "defaults.json";

private:
    UserDefaults();
};

} // namespace kit
