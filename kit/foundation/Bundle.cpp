/*
 * Locates the app's resources folder and answers lookups in it. The shared bundle is made on the
 * first main() call and kept in a slot with its own mutex, while each bundle guards its folder
 * path and parsed Info.json with a second one. Info.json is read on first request and kept until
 * resetMain() points the shared bundle at the folder found then.
 */
#include "kit/foundation/Bundle.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/TaggedJson.h"

#include <cstdlib>
#include <memory>
#include <system_error>

namespace kit {

namespace fs = std::filesystem;

namespace {

struct MainSlot {
    Mutex mutex;
    std::unique_ptr<Bundle> bundle KIT_GUARDED_BY(mutex);
};

MainSlot& mainSlot() {
    // Never deleted, so main() still works while static objects are destroyed at exit.
    static auto* slot = new MainSlot();
    return *slot;
}

// A relative path that stays inside its base: no root, no "..", nothing empty.
bool isContained(const fs::path& relative) {
    if (relative.empty() || relative.has_root_path()) {
        return false;
    }
    for (const auto& part : relative) {
        // A trailing slash yields an empty last part: "images/" is refused, "images/a.png" passes.
        if (part == ".." || part.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace

Bundle::Bundle(fs::path resourcePath) : resourcePath_(std::move(resourcePath)) {}

fs::path Bundle::besideExecutable(std::string_view name) {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !executable.has_parent_path()) {
        return {};
    }
    return executable.parent_path() / name;
}

fs::path Bundle::locateResources() {
    // The folder named here is returned without checking that it exists; an empty value counts as
    // unset.
    if (const char* env = std::getenv("PELLAK_RESOURCES"); env != nullptr && *env != '\0') {
        return fs::path(env);
    }
    std::error_code ec;
    if (fs::path beside = besideExecutable("resources"); !beside.empty() && fs::is_directory(beside, ec)) {
        return beside;
    }
    fs::path current = fs::current_path(ec);
    return ec ? fs::path("resources") : current / "resources";
}

Bundle& Bundle::main() {
    auto& main = mainSlot();
    MutexLock lock(main.mutex);
    auto& slot = main.bundle;
    if (!slot) {
        slot = std::make_unique<Bundle>(locateResources());
    }
    return *slot;
}

void Bundle::resetMain() {
    auto& main = mainSlot();
    MutexLock lock(main.mutex);
    auto& slot = main.bundle;
    // With no bundle yet, the next main() locates the folder itself. The slot's mutex is taken
    // before the bundle's.
    if (slot) {
        // Keep the object (references handed out stay valid) and point it at the folder found now.
        MutexLock bundleLock(slot->mutex_);
        slot->resourcePath_ = locateResources();
        slot->info_.reset();
    }
}

Dictionary Bundle::infoDictionary() const {
    MutexLock lock(mutex_);
    if (!info_) {
        Dictionary info;
        // A missing file is cached as an empty dictionary too, so one added later stays unseen
        // until the cache is reset.
        if (auto text = FileManager::readText(resourcePath_ / "Info.json")) {
            if (auto parsed = json::parse(*text).dictionary()) {
                info = *parsed;
            }
        }
        info_ = *tagged::deepCopy(Value(info), /*mutableContainers=*/false).dictionary();
    }
    return *info_;
}

fs::path Bundle::resourcePath() const {
    MutexLock lock(mutex_);
    return resourcePath_;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    return infoDictionary().get(key);
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                std::string_view directory) const {
    if (name.empty()) {
        return std::nullopt;
    }
    std::string fileName(name);
    if (!type.empty()) {
        // "der" and ".der" both turn "rsa_public_key" into "rsa_public_key.der".
        if (!type.starts_with('.')) {
            fileName += '.';
        }
        fileName += type;
    }
    fs::path relative = directory.empty() ? fs::path(fileName) : fs::path(std::string(directory)) / fileName;
    // Must precede the join with base: joining an absolute path discards everything to its left.
    if (!isContained(relative)) {
        return std::nullopt;
    }
    fs::path base;
    {
        // The lock covers only the copy, so the disk check below does not hold up other callers.
        MutexLock lock(mutex_);
        base = resourcePath_;
    }
    fs::path full = base / relative;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) {
        return std::nullopt;
    }
    return full;
}

} // namespace kit
