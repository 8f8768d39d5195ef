#include "kit/foundation/UserDefaults.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"

namespace kit {

UserDefaults::UserDefaults()
    : ValueStore([] {
          return Location{Sandbox::preferences() / kFileName, FileManager::defaultFilePermissions,
                          std::nullopt};
      }) {}

UserDefaults& UserDefaults::standard() {
    // Never destroyed: observers and helpers may still read settings while the process exits.
    static UserDefaults* instance = new UserDefaults();
    return *instance;
}

void UserDefaults::resetStandard() {
    standard().reset();
}

} // namespace kit
