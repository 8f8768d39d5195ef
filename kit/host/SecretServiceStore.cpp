/*
 * Keeps one text per sandbox as an item in the desktop keyring, through libsecret functions looked
 * up at run time. Loading, saving and removing each build a short-lived conversation that
 * connects, searches by schema and home folder, and then reads, writes or deletes the items found.
 * The calls of one conversation that take its cancellable share a single deadline, enforced by a
 * watcher thread. The table of library functions is the state shared between conversations; it
 * must have been found open before any other libsecret call, which connecting sees to. Failures
 * come back as a status or false.
 */
#include "kit/host/SecretServiceStore.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/ConditionVariable.h"
#include "kit/foundation/Sandbox.h"

#include <dlfcn.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace kit::host {

namespace {

constexpr const char* kContentType = "application/json";

// libsecret, opened the first time the keyring is asked for: a launch that never asks (no
// session bus, a scripted run) loads neither it nor the two cryptography libraries under it.
constexpr const char* kSecretLibraryFile = "libsecret-1.so.0";

// Each pointer takes its type from libsecret's own declaration. The decltype operand is not
// evaluated, so naming the function there creates no link-time need for the library. A new field
// also needs its resolve() line in secretLibrary(), or it stays null while the table still counts
// as complete.
struct SecretLibrary {
    decltype(&::secret_service_get_sync) service_get_sync = nullptr;
    decltype(&::secret_service_search_sync) service_search_sync = nullptr;
    decltype(&::secret_collection_for_alias_sync) collection_for_alias_sync = nullptr;
    decltype(&::secret_collection_get_locked) collection_get_locked = nullptr;
    decltype(&::secret_item_create_sync) item_create_sync = nullptr;
    decltype(&::secret_item_delete_sync) item_delete_sync = nullptr;
    decltype(&::secret_item_get_locked) item_get_locked = nullptr;
    decltype(&::secret_item_get_secret) item_get_secret = nullptr;
    decltype(&::secret_item_set_secret_sync) item_set_secret_sync = nullptr;
    decltype(&::secret_value_get) value_get = nullptr;
    decltype(&::secret_value_new) value_new = nullptr;
    decltype(&::secret_value_unref) value_unref = nullptr;
};

// The library's functions, or null (with the reason on the standard error, once) when it cannot
// be opened: the keyring is then out of reach and the secrets stay in the file.
const SecretLibrary* secretLibrary() {
    // A function-local static is initialised once, even when threads race to it. A failure is
    // remembered too: after a null, the library is not tried again in this process.
    static const SecretLibrary* opened = []() -> const SecretLibrary* {
        void* handle = dlopen(kSecretLibraryFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            std::fprintf(stderr, "kit::host: the keyring library %s is not available (%s)\n",
                         kSecretLibraryFile, why ? why : "it could not be loaded");
            return nullptr;
        }
        // Static, because its address is handed out for the rest of the process. The library
        // handle is likewise not closed on success, since these pointers lead into it.
        static SecretLibrary l;
        bool complete = true;
        // The cast trusts the name, so the string must be that of the function whose type the
        // field has; the compiler cannot check the pairing. One missing symbol makes complete
        // false for good, while the remaining lookups still run.
        auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            complete = complete && function;
        };
        resolve(l.service_get_sync, "secret_service_get_sync");
        resolve(l.service_search_sync, "secret_service_search_sync");
        resolve(l.collection_for_alias_sync, "secret_collection_for_alias_sync");
        resolve(l.collection_get_locked, "secret_collection_get_locked");
        resolve(l.item_create_sync, "secret_item_create_sync");
        resolve(l.item_delete_sync, "secret_item_delete_sync");
        resolve(l.item_get_locked, "secret_item_get_locked");
        resolve(l.item_get_secret, "secret_item_get_secret");
        resolve(l.item_set_secret_sync, "secret_item_set_secret_sync");
        resolve(l.value_get, "secret_value_get");
        resolve(l.value_new, "secret_value_new");
        resolve(l.value_unref, "secret_value_unref");
        if (!complete) {
            std::fprintf(stderr, "kit::host: the keyring library %s lacks a function\n", kSecretLibraryFile);
            return nullptr;
        }
        return &l;
    }();
    return opened;
}

// The library's functions, once a conversation found it open.
const SecretLibrary& secret() {
    return *secretLibrary();
}

// Cancels the calls made with its cancellable once the time-out has passed: a bus or service that
// never answers (or a prompt that would wait for the user) costs the window a few seconds at most.
class Deadline {
public:
    explicit Deadline(double seconds) : cancellable_(g_cancellable_new()) {
        watcher_ = std::thread([this, seconds] {
            const auto deadline = ConditionVariable::deadlineAfter(seconds);
            UniqueLock lock(mutex_);
            // Waking early is harmless: the loop waits again until done_ is set or waitUntil
            // answers false. done_ is then looked at once more, so a conversation that has just
            // finished is not cancelled.
            while (!done_ && cv_.waitUntil(lock, deadline)) {
            }
            if (!done_) {
                g_cancellable_cancel(cancellable_);
            }
        });
    }
    ~Deadline() {
        {
            // Setting the flag under the mutex keeps the watcher from missing it between its check
            // and its wait. The join must come before the unref, because the watcher may still be
            // using the cancellable.
            MutexLock lock(mutex_);
            done_ = true;
        }
        cv_.notifyAll();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    Mutex mutex_;
    ConditionVariable cv_;
    bool done_ KIT_GUARDED_BY(mutex_) = false;
    std::thread watcher_;
};

// Drops one reference. unique_ptr does not call its deleter for null, so a failed call's null
// result can be put straight into an Owned.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
// Goes through the loaded table, so a SecretValue may be owned this way only once the library is
// open.
struct ValueUnref {
    void operator()(SecretValue* value) const { secret().value_unref(value); }
};
template <class T> using Owned = std::unique_ptr<T, ObjectUnref>;

// The items found, owned.
using Items = std::vector<Owned<SecretItem>>;

// Takes over the error and frees it. A caller that goes on using its pointer must set it to null
// first; a null error is accepted and logged without a reason.
void logError(const char* doing, GError* error) {
    std::fprintf(stderr, "kit::host: the keyring could not %s: %s\n", doing,
                 error && error->message ? error->message : "no reason given");
    if (error) {
        g_error_free(error);
    }
}

// One keyring conversation: the service, the schema and the attributes of this sandbox's item.
class Conversation {
public:
    // The schema keeps only a pointer to schemaName's characters, so the string passed in must
    // outlive the conversation; the store passes its own member.
    Conversation(const std::string& schemaName, double timeout) : deadline_(timeout) {
        schema_.name = schemaName.c_str();
        // With no flags, libsecret matches the schema's name as well as the attributes, so another
        // app's item with the same home folder is not found.
        schema_.flags = SECRET_SCHEMA_NONE;
        schema_.attributes[0] = {SecretServiceStore::kHomeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The entry with a null name ends the attribute list.
        schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        // Made absolute and normalised so that one folder gives one key: "/tmp/a/../b" becomes
        // "/tmp/b". Items are found by this exact text, so changing how it is formed would leave
        // earlier items unfound.
        home_ = std::filesystem::absolute(Sandbox::home()).lexically_normal().string();
        // The table has no free functions and copies nothing: it points at home_'s characters. So
        // home_ must be set before the insert and not change afterwards, and it is declared before
        // attributes_ so that it is destroyed after the table.
        attributes_.reset(g_hash_table_new(g_str_hash, g_str_equal));
        g_hash_table_insert(attributes_.get(), const_cast<char*>(SecretServiceStore::kHomeAttribute),
                            const_cast<char*>(home_.c_str()));
    }

    // False (logged) when no service answers.
    bool connect() {
        if (!secretLibrary()) {
            return false; // said why when it was opened
        }
        GError* error = nullptr;
        service_.reset(secret().service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable(), &error));
        if (!service_) {
            logError("be reached", error);
            return false;
        }
        return true;
    }

    // The sandbox's items (at most one unless something else wrote one), or nothing when no service
    // answers or the search fails (logged).
    std::optional<Items> connectAndSearch(SecretSearchFlags flags) {
        if (!service_ && !connect()) {
            return std::nullopt;
        }
        GError* error = nullptr;
        GList* found = secret().service_search_sync(service_.get(), &schema_, attributes_.get(), flags,
                                                    cancellable(), &error);
        if (error) {
            logError("search", error);
            g_list_free_full(found, g_object_unref);
            return std::nullopt;
        }
        Items items;
        for (GList* each = found; each; each = each->next) {
            // Each Owned takes over the list's reference to its item, which is why only the list's
            // links are freed afterwards.
            items.emplace_back(static_cast<SecretItem*>(each->data));
        }
        g_list_free(found);
        return items;
    }

    // A new item in the default collection; false when it is missing or locked.
    bool create(SecretValue* value) {
        GError* error = nullptr;
        Owned<SecretCollection> collection(secret().collection_for_alias_sync(
            service_.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable(), &error));
        // A missing default collection gives null without an error, which logError() reports as
        // "no reason given".
        if (!collection) {
            logError("open its default collection", error);
            return false;
        }
        if (secret().collection_get_locked(collection.get())) {
            std::fprintf(stderr, "kit::host: the keyring's default collection is locked\n");
            return false;
        }
        const std::string label = std::string(schema_.name) + " secure store (" + home_ + ")";
        // REPLACE makes the service overwrite an item with the same attributes, should one have
        // appeared since the search, instead of adding a second.
        Owned<SecretItem> item(secret().item_create_sync(collection.get(), &schema_, attributes_.get(),
                                                         label.c_str(), value, SECRET_ITEM_CREATE_REPLACE,
                                                         cancellable(), &error));
        if (!item) {
            logError("create the item", error);
            return false;
        }
        return true;
    }

    GCancellable* cancellable() const { return deadline_.cancellable(); }

private:
    Deadline deadline_;
    SecretSchema schema_{};
    std::string home_;
    std::unique_ptr<GHashTable, TableUnref> attributes_;
    Owned<SecretService> service_;
};

} // namespace

SecretServiceStore::SecretServiceStore(std::string schemaName, double timeoutSeconds)
    : schemaName_(std::move(schemaName)), timeout_(timeoutSeconds) {}

SecureStore::Backend::Loaded SecretServiceStore::load() {
    // Declared first, so it is destroyed last: the items and the secret are released before the
    // service and the deadline go.
    Conversation keyring(schemaName_, timeout_);
    // Unlocked items come with their secrets; a locked one is out of reach, never prompted for.
    auto items = keyring.connectAndSearch(
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS));
    // Unavailable means the keyring could not be read; NothingStored is answered only after a
    // search that succeeded and found no item.
    if (!items) {
        return {Status::Unavailable, {}};
    }
    if (items->empty()) {
        return {Status::NothingStored, {}};
    }
    // Normally one item; should another program have added a second, an unlocked one is read.
    SecretItem* item = nullptr;
    for (const auto& each : *items) {
        if (!secret().item_get_locked(each.get())) {
            item = each.get();
            break;
        }
    }
    if (!item) {
        std::fprintf(stderr, "kit::host: the keyring's item is locked\n");
        return {Status::Unavailable, {}};
    }
    std::unique_ptr<SecretValue, ValueUnref> value(secret().item_get_secret(item));
    if (!value) {
        std::fprintf(stderr, "kit::host: the keyring gave the item without its secret\n");
        return {Status::Unavailable, {}};
    }
    gsize length = 0;
    const gchar* bytes = secret().value_get(value.get(), &length);
    // The bytes belong to the value, so they are copied before it is released. The explicit length
    // keeps zero bytes inside the text.
    return {Status::Found, std::string(bytes ? bytes : "", bytes ? length : 0)};
}

bool SecretServiceStore::save(const std::string& text) {
    Conversation keyring(schemaName_, timeout_);
    auto items = keyring.connectAndSearch(SECRET_SEARCH_ALL);
    if (!items) {
        return false;
    }
    std::unique_ptr<SecretValue, ValueUnref> value(
        secret().value_new(text.data(), static_cast<gssize>(text.size()), kContentType));
    if (items->empty()) {
        return keyring.create(value.get());
    }
    // The store is one item: the first is updated where it lies, any other is removed.
    for (const auto& item : *items) {
        // All items are checked before anything is written: with one unlocked and one locked item,
        // save fails and leaves both as they were.
        if (secret().item_get_locked(item.get())) {
            std::fprintf(stderr, "kit::host: the keyring's item is locked\n");
            return false;
        }
    }
    GError* error = nullptr;
    if (!secret().item_set_secret_sync(items->front().get(), value.get(), keyring.cancellable(), &error)) {
        logError("update the item", error);
        return false;
    }
    // Starts at 1 because item 0 now holds the new text; of three items, 1 and 2 are deleted. A
    // failed deletion is logged but save still answers true, the text being stored by then.
    for (std::size_t i = 1; i < items->size(); ++i) {
        if (!secret().item_delete_sync((*items)[i].get(), keyring.cancellable(), &error)) {
            logError("remove a second item", error);
            // logError() has freed it, and GLib requires a null error before the next call that
            // may set it.
            error = nullptr;
        }
    }
    return true;
}

bool SecretServiceStore::remove() {
    Conversation keyring(schemaName_, timeout_);
    auto items = keyring.connectAndSearch(SECRET_SEARCH_ALL);
    if (!items) {
        return false;
    }
    // Finding no item counts as removed. A failure does not stop the loop: with a locked item
    // followed by an unlocked one, the second is still deleted and the answer is false.
    bool removed = true;
    for (const auto& item : *items) {
        GError* error = nullptr;
        if (secret().item_get_locked(item.get())) {
            std::fprintf(stderr, "kit::host: the keyring's item is locked\n");
            removed = false;
        } else if (!secret().item_delete_sync(item.get(), keyring.cancellable(), &error)) {
            logError("remove the item", error);
            removed = false;
        }
    }
    return removed;
}

void installSecretServiceStore() {
    const std::string identifier = Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").textOr();
    if (identifier.empty()) {
        std::fprintf(stderr, "kit::host: the bundle names no identifier; the secrets stay in the file\n");
        return;
    }
    // Constructing the store only keeps the identifier and the default time-out of 5 seconds; no
    // library is opened here.
    SecureStore::setBackend(std::make_unique<SecretServiceStore>(identifier));
}

} // namespace kit::host
