#pragma once
// kit::Bundle: the app's read-only resources.
//  - The resources folder is $PELLAK_RESOURCES when set, else "resources" beside the running
//    executable, else ./resources.
//  - infoDictionary(): resources/Info.json (names, versions, identifier, URL types, settings);
//    an empty dictionary when the file is missing or not a JSON object.
//  - pathForResource: a file inside the resources folder, or nothing when it is missing. Names
//    never reach outside the folder ("..", absolute paths and the like answer nothing).
// Safe from any thread.

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Bundle {
public:
    static Bundle& main();
    // Finds the resources folder and reads Info.json again (tests that change the environment).
    static void resetMain();

    explicit Bundle(std::filesystem::path resourcePath);

    std::filesystem::path resourcePath() const;
    // Immutable at every depth.
    Dictionary infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;

    // name with the type as its extension ("rsa_public_key", "der"); an empty type means name is
    // the whole file name. directory is a sub-folder of the resources ("images"), or empty.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                         std::string_view directory = {}) const;

    static std::filesystem::path locateResources();

    // A file in the running executable's own folder, whatever the working folder or the
    // environment say (so nothing outside the app's folder is loaded as its code); empty when
    // that folder is unknown.
    static std::filesystem::path besideExecutable(std::string_view name);

private:
    mutable Mutex mutex_;
    std::filesystem::path resourcePath_ KIT_GUARDED_BY(mutex_);
    mutable std::optional<Dictionary> info_ KIT_GUARDED_BY(mutex_);
};

} // namespace kit
