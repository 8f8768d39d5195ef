#pragma once
// kit::SecureStore: where secrets live (passwords, tokens, PINs, pay data). The same typed store
// as kit::UserDefaults (see kit::ValueStore), kept in its own file readable only by the user:
// Library/Secure/secure.json, mode 0600, in a folder of mode 0700, written atomically. Nothing
// here is ever logged.

#include "kit/foundation/ValueStore.h"

namespace kit {

class SecureStore : public ValueStore {
public:
    // The process-wide store. The reference stays valid for the whole process.
    static SecureStore& standard();
    // Forgets what the store holds in memory; the next use reads the then current sandbox.
    static void resetStandard();

    static constexpr const char* kFolderName = "Secure";
    static constexpr const char* kFileName = "secure.json";

private:
    SecureStore();
};

} // namespace kit
