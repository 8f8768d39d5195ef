#pragma once
// The secure store in the desktop's keyring: a kit::SecureStore backend speaking the Secret
// Service over the session bus (libsecret).
//  - The whole store is one item of the schema given (the app's identifier), with the sandbox's
//    home folder as an attribute, so that two sandboxes (the app's own, a test's) never share an
//    item. A new item goes into the default collection; an existing one is updated where it is.
//  - Nothing unlocks or prompts: a locked item or collection, a missing bus or service, and any
//    error answer "out of reach", and every call gives up after the time-out, so the window never
//    hangs on the keyring.
//  - Errors are logged by their message; the item's text never is.

#include "kit/foundation/SecureStore.h"

#include <string>

namespace kit::host {

class SecretServiceStore : public SecureStore::Backend {
public:
    explicit SecretServiceStore(std::string schemaName, double timeoutSeconds = kDefaultTimeout);

    Loaded load() override;
    bool save(const std::string& text) override;
    bool remove() override;

    static constexpr double kDefaultTimeout = 5;
    // The attribute holding the sandbox's home folder.
    static constexpr const char* kHomeAttribute = "home";

private:
    std::string schemaName_;
    double timeout_;
};

// Puts the app's secure store in the keyring, under the schema of the bundle's identifier (left on
// the file when the bundle has none). The keyring is first asked when the store is first used.
void installSecretServiceStore();

} // namespace kit::host
