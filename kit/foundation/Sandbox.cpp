/*
 * Resolves the app's home from an override held in process-wide state or, failing that, from
 * environment variables read afresh on each call. The folder accessors build on home(), so asking
 * for a sub-folder first creates and narrows the home above it. Nothing caches the resolved path,
 * so a setHome call affects the next accessor call, while paths already handed out stay as they
 * were.
 */
#include "kit/foundation/Sandbox.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Mutex.h"

#include <cstdlib>
#include <set>
#include <system_error>

namespace kit {

namespace {

struct Overridden {
    Mutex mutex;
    std::filesystem::path home KIT_GUARDED_BY(mutex);
};

Overridden& overridden() {
    // Allocated once and never destroyed, so code still running during process exit can lock the
    // mutex.
    static Overridden* state = new Overridden;
    return *state;
}

std::filesystem::path envPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the next choice gets its turn.
    if (value == nullptr || *value == '\0') {
        return {};
    }
    return std::filesystem::path(value);
}

// The sandbox's folders, made as the user's alone; one made earlier with a wider mode (by an
// older version) is narrowed the first time this process asks for it.
std::filesystem::path ensured(std::filesystem::path folder) {
    struct Narrowed {
        Mutex mutex;
        std::set<std::filesystem::path> folders KIT_GUARDED_BY(mutex);
    };
    static Narrowed* narrowed = new Narrowed;
    FileManager::createDirectory(folder);
    // Held across the permission change too, so a second thread asking for the same folder waits
    // until the first attempt is over.
    MutexLock lock(narrowed->mutex);
    // insert reports true only for a path not seen before; a new home therefore gets its own
    // narrowing.
    if (narrowed->folders.insert(folder).second) {
        std::error_code ec;
        std::filesystem::permissions(folder, FileManager::privateFolderPermissions,
                                     std::filesystem::perm_options::replace, ec);
    }
    return folder;
}

} // namespace

std::filesystem::path Sandbox::defaultHome() {
    if (auto home = envPath("PELLAK_HOME"); !home.empty()) {
        return home;
    }
    if (auto data = envPath("XDG_DATA_HOME"); !data.empty()) {
        return data / "pellak";
    }
    if (auto user = envPath("HOME"); !user.empty()) {
        return user / ".local" / "share" / "pellak";
    }
    // No home at all (a bare service account): keep the data beside the working folder.
    return std::filesystem::path(".pellak");
}

void Sandbox::setHome(const std::filesystem::path& home) {
    auto& state = overridden();
    MutexLock lock(state.mutex);
    state.home = home;
}

std::filesystem::path Sandbox::homeLocation() {
    std::filesystem::path home;
    {
        // The path is copied out under the lock, which is released before the environment is read.
        auto& state = overridden();
        MutexLock lock(state.mutex);
        home = state.home;
    }
    return home.empty() ? defaultHome() : home;
}

std::filesystem::path Sandbox::home() {
    return ensured(homeLocation());
}

std::filesystem::path Sandbox::documents() {
    return ensured(home() / "Documents");
}
std::filesystem::path Sandbox::library() {
    return ensured(home() / "Library");
}
std::filesystem::path Sandbox::caches() {
    return ensured(home() / "Library" / "Caches");
}
std::filesystem::path Sandbox::preferences() {
    return ensured(home() / "Library" / "Preferences");
}
} // namespace kit
