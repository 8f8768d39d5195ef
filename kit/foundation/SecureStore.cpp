#include "kit/foundation/SecureStore.h"

#include "kit/foundation/Sandbox.h"

namespace kit {

namespace fs = std::filesystem;

SecureStore::SecureStore()
    : ValueStore([] {
          return Location{Sandbox::library() / kFolderName / kFileName,
                          fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_all};
      }) {}

SecureStore& SecureStore::standard() {
    static SecureStore* instance = new SecureStore();
    return *instance;
}

void SecureStore::resetStandard() {
    standard().reset();
}

} // namespace kit
