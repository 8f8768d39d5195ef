#include "store/ObjectStore.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/store/Database.h"

namespace pellak {

namespace {

std::shared_ptr<kit::sql::Database>& sharedContext() {
    static std::shared_ptr<kit::sql::Database> context;
    return context;
}

// Copies a whole store file into a new file at target (its write-ahead log included), so that
// the rows of every table come along. False when the old file cannot be read as a store.
bool migrate(const std::filesystem::path& old, const std::filesystem::path& target) {
    kit::sql::Database source;
    if (!source.open(old)) {
        return false;
    }
    if (!source.run("VACUUM INTO ?", {kit::Value(target.string())})) {
        kit::FileManager::remove(target);
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path ObjectStore::storePath(const std::string& name) {
    return kit::Sandbox::documents() / (name + ".sqlite");
}

void ObjectStore::clearOldSqliteFile(const std::string& name) {
    for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
        const auto path = kit::Sandbox::documents() / (name + suffix);
        if (kit::FileManager::exists(path)) {
            kit::FileManager::remove(path);
        }
    }
}

std::shared_ptr<kit::sql::Database> ObjectStore::createPersitentWith() {
    kit::FileManager::createDirectory(kit::Sandbox::documents());
    const auto current = storePath(kCurrentStore);
    if (kit::FileManager::exists(current)) {
        clearOldSqliteFile(kOldestStore);
        clearOldSqliteFile(kPreviousStore);
    } else if (kit::FileManager::exists(storePath(kPreviousStore))) {
        // The oldest store is left for the next launch, which removes it.
        if (migrate(storePath(kPreviousStore), current)) {
            clearOldSqliteFile(kPreviousStore);
        }
    } else if (kit::FileManager::exists(storePath(kOldestStore))) {
        if (migrate(storePath(kOldestStore), current)) {
            clearOldSqliteFile(kOldestStore);
        }
    }
    auto database = std::make_shared<kit::sql::Database>();
    if (database->open(current)) {
        database->enableWAL();
    }
    return database;
}

kit::sql::Database& ObjectStore::context() {
    auto& context = sharedContext();
    // A new sandbox (another home) opens its own file.
    if (!context || context->path() != storePath(kCurrentStore)) {
        context = createPersitentWith();
    }
    return *context;
}

void ObjectStore::reset() {
    sharedContext().reset();
}

} // namespace pellak
