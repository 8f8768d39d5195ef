#pragma once
// kit::SecureStore: where secrets live (passwords, tokens, PINs, pay data). The same typed store
// as kit::UserDefaults (see kit::ValueStore). Nothing here is ever logged, values nor keys.
//
// Where the secrets are kept:
//  - By default (headless runs, tests) in a file readable only by the user:
//    Library/Secure/secure.json, mode 0600, in a folder of mode 0700, written atomically.
//  - In the desktop window, in the desktop's keyring when the session has one (the host installs
//    a backend): the whole store is one keyring item holding the same JSON text the file holds,
//    and no file is written. The keyring is asked once, when the store is first used:
//      - it answers with the item: that is the store;
//      - a secure file is there as well (written before the keyring was used, or while it was
//        out of reach): the file's entries go into the keyring, winning over the item's, except
//        for keys removed while the file was the store (their names, never their values, are
//        listed beside the file in "<file>.removed", mode 0600). Once the keyring confirmed the
//        save, the file, its copies and the list are removed; until then they are kept as they
//        are and the store works on the file;
//      - it is out of reach (no session bus, no service, locked, any error): the store works on
//        the file for the rest of the process, exactly as headless, listing the keys removed;
//      - its item cannot be read (not JSON, cut short, wrong types): the store starts from what
//        can be read, as with a damaged file, and a line without content is logged.
//    A later save the keyring refuses writes the complete store to the file instead, so nothing
//    is lost; the next start moves it back.

#include "kit/foundation/Mutex.h"
#include "kit/foundation/ValueStore.h"

#include <memory>
#include <set>
#include <string>

namespace kit {

class SecureStore : public ValueStore {
public:
    // Another place than the file for the store's entries: one item holding the store's text.
    // Called from the thread using the store, with the store locked; never throws.
    class Backend {
    public:
        enum class Status { Found, NothingStored, Unavailable };
        struct Loaded {
            Status status = Status::Unavailable;
            std::string text; // when found
        };
        virtual ~Backend();
        virtual Loaded load() = 0;
        // True once the item holds the text.
        virtual bool save(const std::string& text) = 0;
        // True once no item is left.
        virtual bool remove() = 0;
    };

    // The process-wide store. The reference stays valid for the whole process.
    static SecureStore& standard();
    // Forgets what the store holds in memory; the next use reads the then current sandbox.
    static void resetStandard();
    // Keeps the standard store's entries through this backend from its next use on (the store is
    // reset); null goes back to the file alone.
    static void setBackend(std::unique_ptr<Backend> backend);

    static constexpr const char* kFolderName = "Secure";
    static constexpr const char* kFileName = "secure.json";
    // Appended to the file's name: the keys removed while the file stood in for the backend.
    static constexpr const char* kRemovedSuffix = ".removed";

protected:
    std::optional<Dictionary> readEntries() const override KIT_REQUIRES(mutex_);
    bool writeEntries(const Dictionary& entries, const std::string& text) const override KIT_REQUIRES(mutex_);
    bool entriesStored() const override KIT_REQUIRES(mutex_);
    void keyRemoved(std::string_view key) const override KIT_REQUIRES(mutex_);

private:
    SecureStore();

    bool saveToBackend(const Dictionary& entries, const std::string& text) const KIT_REQUIRES(mutex_);
    void workOnFile(const Dictionary& entries) const KIT_REQUIRES(mutex_);
    bool fileLeftBehind() const KIT_REQUIRES(mutex_);
    bool removeFile() const KIT_REQUIRES(mutex_);
    std::set<std::string> readRemovedKeys() const KIT_REQUIRES(mutex_);
    void writeRemovedKeys() const KIT_REQUIRES(mutex_);

    mutable Mutex backendMutex_;
    std::shared_ptr<Backend> backend_ KIT_GUARDED_BY(backendMutex_); // the one set
    // Since the store was last read:
    // the backend it reads through, if any;
    mutable std::shared_ptr<Backend> active_ KIT_GUARDED_BY(mutex_);
    // the backend is the store;
    mutable bool onBackend_ KIT_GUARDED_BY(mutex_) = false;
    // the file stands in for an unreachable backend;
    mutable bool standingIn_ KIT_GUARDED_BY(mutex_) = false;
    // what the backend's item held when last confirmed;
    mutable std::set<std::string> backendKeys_ KIT_GUARDED_BY(mutex_);
    // removed while the file stood in.
    mutable std::set<std::string> removed_ KIT_GUARDED_BY(mutex_);
};

} // namespace kit
