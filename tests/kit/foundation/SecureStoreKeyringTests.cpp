// The secure store kept in a keyring: an in-memory keyring stands in for the desktop's, and can be
// out of reach, refuse saves, or hold any text.

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kit::SecureStore;
using kit::Value;
using KeyringStatus = SecureStore::Backend::Status;
using namespace std::string_literals;

// The state of the pretend keyring, kept apart from the backend because setBackend takes the
// backend over. A test holds on to this through a shared pointer, so it can flip the switches
// midway and still look at the item and the counts afterwards. Both counts are of attempts, failed
// ones included.
struct FakeKeyring {
    // No value means that nothing is stored, which load() reports differently from a stored text
    // that happens to be unreadable.
    std::optional<std::string> item;
    bool reachable = true;
    bool refuseSaves = false;
    int loads = 0;
    int saves = 0;
};

class FakeBackend : public SecureStore::Backend {
public:
    explicit FakeBackend(std::shared_ptr<FakeKeyring> keyring) : keyring_(std::move(keyring)) {}

    Loaded load() override {
        ++keyring_->loads;
        // Checked before the item, so that a keyring out of reach is not mistaken for an empty
        // one. The store keeps to its file in the first case and may move the file into the
        // keyring in the second.
        if (!keyring_->reachable) {
            return {KeyringStatus::Unavailable, {}};
        }
        if (!keyring_->item) {
            return {KeyringStatus::NothingStored, {}};
        }
        return {KeyringStatus::Found, *keyring_->item};
    }
    bool save(const std::string& text) override {
        ++keyring_->saves;
        // A refused save leaves the earlier item as it was, so the keyring can hold older values
        // than the file later on.
        if (!keyring_->reachable || keyring_->refuseSaves) {
            return false;
        }
        keyring_->item = text;
        return true;
    }
    bool remove() override {
        // Obeys the same two switches as save(), but is not counted.
        if (!keyring_->reachable || keyring_->refuseSaves) {
            return false;
        }
        keyring_->item.reset();
        return true;
    }

private:
    std::shared_ptr<FakeKeyring> keyring_;
};

constexpr const char* kToken = "UserKey_Token";

class SecureStoreKeyringTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // The backend is set for the whole process, not for this fixture; left in place, it would
        // put the next test's store on this test's keyring.
        SecureStore::setBackend(nullptr);
        kit::testing::Test::TearDown();
    }

    // The new backend shares whatever `keyring_` points to now. A test that replaces `keyring_`
    // has to call this again, or the store goes on using the earlier one.
    void useKeyring() { SecureStore::setBackend(std::make_unique<FakeBackend>(keyring_)); }
    static void useFileOnly() { SecureStore::setBackend(nullptr); }
    static SecureStore& store() { return SecureStore::standard(); }

    static fs::path file(const char* suffix = "") {
        fs::path path = kit::Sandbox::library() / SecureStore::kFolderName / SecureStore::kFileName;
        // `+=` glues the suffix to the file's name; `/` would look for a file inside it.
        path += suffix;
        return path;
    }
    static bool anyFileLeft() {
        // The store's file, its copy, the damaged one and the list of removed keys: a finished
        // move into the keyring leaves none of them.
        for (const char* suffix :
             {"", SecureStore::kCopySuffix, SecureStore::kDamagedSuffix, SecureStore::kRemovedSuffix}) {
            if (fs::exists(file(suffix))) {
                return true;
            }
        }
        return false;
    }
    static fs::perms permissionsOf(const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    }
    // The texts the item holds, by key.
    std::map<std::string, std::string> item() const {
        std::map<std::string, std::string> texts;
        if (!keyring_->item) {
            return texts;
        }
        // A text that is not a dictionary fails the test here but goes on with an empty map, so
        // the caller's comparison still reports.
        auto root = kit::json::parse(*keyring_->item).dictionary();
        EXPECT_TRUE(root) << "the item is the store's JSON text";
        for (const auto& [key, value] : root.value_or(kit::Dictionary())) {
            // An entry of another kind shows up as this marker and spoils the comparison instead
            // of being skipped.
            texts[key] = value.textOr("<not a text>");
        }
        return texts;
    }
    static std::optional<kit::Dictionary> fileEntries() {
        auto text = kit::FileManager::readText(file());
        // Gives no value both for a missing file and for one that does not hold a dictionary.
        return text ? kit::json::parse(*text).dictionary() : std::nullopt;
    }

    std::shared_ptr<FakeKeyring> keyring_ = std::make_shared<FakeKeyring>();
};

TEST_F(SecureStoreKeyringTest, TheKeyringIsTheStoreAndNoFileIsWritten) {
    useKeyring();
    store().setObject(Value("t1"), kToken);
    store().setObject(Value("123456"), "payPassword");
    EXPECT_EQ(item(), (std::map<std::string, std::string>{{kToken, "t1"}, {"payPassword", "123456"}}));
    EXPECT_TRUE(store().synchronize());
    // Taken after synchronize(), so the comparison below sees only what setting the same value
    // again costs.
    const int saves = keyring_->saves;
    store().setObject(Value("t1"), kToken);
    EXPECT_EQ(keyring_->saves, saves) << "an unchanged value costs the keyring nothing";
    EXPECT_FALSE(anyFileLeft());

    SecureStore::resetStandard();
    EXPECT_EQ(store().stringForKey(kToken), "t1");
    // One load when the store was first used and one after the reset; reads in between are
    // answered from memory.
    EXPECT_EQ(keyring_->loads, 2);

    // An emptied store leaves no item behind.
    store().removeObjectForKey(kToken);
    store().removeObjectForKey("payPassword");
    EXPECT_FALSE(keyring_->item);
    EXPECT_FALSE(anyFileLeft());
}

TEST_F(SecureStoreKeyringTest, ASecureFileMovesIntoTheKeyringItMergesWith) {
    struct Case {
        const char* name;
        bool keyringHeldEntries;
    };
    for (const Case& c : {Case{"empty keyring", false}, Case{"keyring with older entries", true}}) {
        SCOPED_TRACE(c.name);
        keyring_ = std::make_shared<FakeKeyring>();
        useFileOnly();
        // The second case first puts two entries in the keyring and then goes back to the file, so
        // that the token exists on both sides with different values.
        if (c.keyringHeldEntries) {
            useKeyring();
            store().setObject(Value("kept"), "untouched");
            store().setObject(Value("old-token"), kToken);
            useFileOnly();
        }
        store().setObject(Value("new-token"), kToken);
        store().setObject(Value("pw"), "password");
        // A cut-off leftover from an earlier damage, planted to see that the move clears it away
        // as well.
        ASSERT_TRUE(kit::FileManager::writeAtomically(file(SecureStore::kDamagedSuffix), "{\"password\":\"x",
                                                      fs::perms::owner_read | fs::perms::owner_write));

        useKeyring();
        ::testing::internal::CaptureStderr();
        // The first use after the switch does the loading and merging, so it has to sit inside the
        // capture for the log to be worth checking.
        EXPECT_EQ(store().stringForKey(kToken), "new-token") << "what the file holds is newer";
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(store().stringForKey("password"), "pw");
        // For a key on both sides the file wins, so "old-token" gives way to "new-token"; a key
        // that only the keyring holds is kept.
        auto expected = std::map<std::string, std::string>{{kToken, "new-token"}, {"password", "pw"}};
        if (c.keyringHeldEntries) {
            EXPECT_EQ(store().stringForKey("untouched"), "kept");
            expected["untouched"] = "kept";
        }
        EXPECT_EQ(item(), expected);
        EXPECT_FALSE(anyFileLeft()) << "the file, its copy and the damaged one go once the keyring has them";
        // Covers values from the file and from the keyring, including the one that lost the merge.
        for (const char* secret : {"new-token", "old-token", "pw", "kept"}) {
            EXPECT_EQ(log.find(secret), std::string::npos) << "secrets never reach the log";
        }
    }
}

TEST_F(SecureStoreKeyringTest, AMoveTheKeyringRefusesLeavesTheFileUntouched) {
    store().setObject(Value("token-1"), kToken);
    const auto fileBefore = kit::FileManager::readText(file());
    const auto copyBefore = kit::FileManager::readText(file(SecureStore::kCopySuffix));
    // Both texts have to exist: two missing files would compare as equal below and prove nothing.
    ASSERT_TRUE(fileBefore && copyBefore);

    keyring_->refuseSaves = true;
    useKeyring();
    // Reading triggers the move. The keyring refuses it, yet the value is still answered from the
    // file.
    EXPECT_EQ(store().stringForKey(kToken), "token-1");
    EXPECT_EQ(kit::FileManager::readText(file()), fileBefore);
    EXPECT_EQ(kit::FileManager::readText(file(SecureStore::kCopySuffix)), copyBefore);
    EXPECT_FALSE(keyring_->item);

    // The next start with the keyring willing moves it.
    keyring_->refuseSaves = false;
    // The store does not turn back to the keyring by itself after a refusal; a fresh store asks it
    // again.
    SecureStore::resetStandard();
    EXPECT_EQ(store().stringForKey(kToken), "token-1");
    EXPECT_EQ(item(), (std::map<std::string, std::string>{{kToken, "token-1"}}));
    EXPECT_FALSE(anyFileLeft());
}

TEST_F(SecureStoreKeyringTest, AKeyringOutOfReachLeavesTheStoreOnTheFile) {
    keyring_->reachable = false;
    useKeyring();
    // The load this sets off finds the keyring unavailable, so the value goes to the file without
    // a save being tried.
    store().setObject(Value("1234"), "pin");
    EXPECT_EQ(keyring_->saves, 0) << "an unreachable keyring is not asked again in this process";
    EXPECT_EQ(permissionsOf(file()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(permissionsOf(file().parent_path()), fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(file(SecureStore::kCopySuffix)));
    // Nothing was removed, so there is no list of removed keys.
    EXPECT_FALSE(fs::exists(file(SecureStore::kRemovedSuffix)));
    EXPECT_TRUE(store().synchronize());

    SecureStore::resetStandard();
    // The keyring is still out of reach after the reset, so the value can only have come from the
    // file.
    EXPECT_EQ(store().stringForKey("pin"), "1234");
    EXPECT_FALSE(keyring_->item);
}

TEST_F(SecureStoreKeyringTest, ASaveTheKeyringRefusesPutsTheWholeStoreInTheFile) {
    useKeyring();
    store().setObject(Value("1"), "a");
    store().setObject(Value("2"), "b");
    keyring_->refuseSaves = true;
    // "a" and "b" are so far only in the keyring. When the save with "c" is refused, the file must
    // get all three, or the first two would be missing from it.
    store().setObject(Value("3"), "c");
    auto onFile = fileEntries();
    ASSERT_TRUE(onFile);
    EXPECT_EQ(onFile->keys(), (std::vector<std::string>{"a", "b", "c"}));
    // Already includes the refused attempt for "c"; setting "d" must not add another.
    const int saves = keyring_->saves;
    store().setObject(Value("4"), "d");
    EXPECT_EQ(keyring_->saves, saves) << "the rest of the process stays on the file";
    EXPECT_EQ(fileEntries()->count(), 4u);

    keyring_->refuseSaves = false;
    SecureStore::resetStandard();
    EXPECT_EQ(store().stringForKey("d"), "4");
    // The keyring still held only "a" and "b"; the fresh store brings in "c" and "d" from the file
    // and saves the four together.
    EXPECT_EQ(item(), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}));
    EXPECT_FALSE(anyFileLeft());
}

// While the store is on its file, the keyring still holds the old token. A merge alone would bring
// it back, since a key missing from the file looks the same as one the file never had; the list of
// removed keys tells the two apart.
TEST_F(SecureStoreKeyringTest, KeysRemovedWhileOnTheFileDoNotComeBackFromTheKeyring) {
    struct Case {
        const char* name;
        bool outOfReachAtStart; // else the keyring refuses saves from the first change on
        std::function<void()> whileAway;
        // The token expected after the keyring is back; no value means that it must stay gone.
        std::optional<std::string> token;
    };
    const std::vector<Case> cases = {
        {"logout of a token only the keyring holds", true, [] { store().removeObjectForKey(kToken); },
         std::nullopt},
        {"login and logout on the file", true,
         [] {
             store().setObject(Value("T2"), kToken);
             store().removeObjectForKey(kToken);
         },
         std::nullopt},
        {"the refused save is the logout", false, [] { store().removeObjectForKey(kToken); }, std::nullopt},
        {"removed then set again", true,
         [] {
             // The key is removed and then set, so its removal must not outlive the new value: the
             // result is T3, neither T1 nor nothing.
             store().removeObjectForKey(kToken);
             store().setObject(Value("T3"), kToken);
         },
         "T3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring_ = std::make_shared<FakeKeyring>();
        useKeyring();
        store().setObject(Value("T1"), kToken);
        store().setObject(Value("S"), "untouched");
        if (c.outOfReachAtStart) {
            keyring_->reachable = false;
            // The running store has already loaded the keyring, so only a fresh one notices that
            // it is out of reach. A refused save is met by the running store itself and needs no
            // reset.
            SecureStore::resetStandard();
        } else {
            keyring_->refuseSaves = true;
        }
        c.whileAway();
        // Only where the key stays removed is the list sure to be needed; for the key set again,
        // its content is left open.
        if (!c.token) {
            auto list = kit::FileManager::readText(file(SecureStore::kRemovedSuffix));
            ASSERT_TRUE(list);
            EXPECT_NE(list->find(kToken), std::string::npos);
            EXPECT_EQ(list->find("T1"), std::string::npos) << "names only, never values";
            EXPECT_EQ(permissionsOf(file(SecureStore::kRemovedSuffix)),
                      fs::perms::owner_read | fs::perms::owner_write);
        }

        keyring_->reachable = true;
        keyring_->refuseSaves = false;
        SecureStore::resetStandard();
        EXPECT_EQ(store().stringForKey(kToken), c.token);
        EXPECT_EQ(store().stringForKey("untouched"), "S") << "what nobody touched survives";
        EXPECT_EQ(item().count(kToken), c.token ? 1u : 0u);
        EXPECT_FALSE(anyFileLeft()) << "the list goes with the file";
        // Back to the file first and then the folder removed, so that the next case starts with
        // neither a keyring nor old files.
        useFileOnly();
        fs::remove_all(file().parent_path());
    }
}

TEST_F(SecureStoreKeyringTest, ADamagedListOfRemovedKeysRemovesNothing) {
    // Not JSON, an array with entries that are not names, a name followed by a NUL byte, and very
    // deep nesting. The `s` on the third keeps the NUL inside the text; a plain literal would end
    // there.
    for (const std::string& list : {std::string("not json"), std::string("[1, {\"a\": 2}, null]"),
                                    "[\"untouched\"\0]"s, std::string(100000, '[')}) {
        keyring_ = std::make_shared<FakeKeyring>();
        useKeyring();
        store().setObject(Value("S"), "untouched");
        // Sets up one entry on each side: "untouched" only in the keyring, and, once the folder is
        // cleared, "other" only in the file. A damaged list taken at its word could then delete
        // "untouched" in the merge.
        useFileOnly();
        fs::remove_all(file().parent_path());
        store().setObject(Value("1"), "other");
        ASSERT_TRUE(kit::FileManager::writeAtomically(file(SecureStore::kRemovedSuffix), list,
                                                      fs::perms::owner_read | fs::perms::owner_write));
        useKeyring();
        EXPECT_EQ(store().stringForKey("untouched"), "S");
        EXPECT_EQ(store().stringForKey("other"), "1");
        // The unusable list is cleared away with the file and does not hold up the move.
        EXPECT_FALSE(anyFileLeft());
    }
}

TEST_F(SecureStoreKeyringTest, AHostileItemStartsTheStoreFromWhatCanBeRead) {
    const std::string good = "{\"UserKey_Token\":\"SECRET-MARK\",\"pin\":\"1\"}";
    struct Case {
        const char* name;
        std::string text;
        // Tells damage to the whole text, where nothing is kept, from one bad entry in a readable
        // dictionary, where only that entry is lost and "pin" remains.
        bool pinSurvives;
    };
    // The cut-short case keeps 41 / 2 + 5 = 25 of the 41 characters, so the text breaks off inside
    // the token's value. Lengths of 100000 and 1 << 20 try the parser with deep nesting and with a
    // very long unfinished text.
    const std::vector<Case> cases = {
        {"not JSON", "SECRET-MARK is not json", false},
        {"cut short", good.substr(0, good.size() / 2 + 5), false},
        {"a NUL byte inside", "{\"UserKey_Token\":\"SECRET-MARK\0\",\"pin\":\"1\"}"s, false},
        {"NUL bytes after", good + std::string(8, '\0'), false},
        {"deep nesting", std::string(100000, '[') + "\"SECRET-MARK\"" + std::string(100000, ']'), false},
        {"huge and cut short", "{\"UserKey_Token\":\"SECRET-MARK" + std::string(1 << 20, 'x'), false},
        {"an array", "[\"SECRET-MARK\"]", false},
        {"a lone text", "\"SECRET-MARK\"", false},
        {"null", "null", false},
        {"an entry of the wrong form", "{\"UserKey_Token\":{\"$data\":\"SECRET-MARK!!\"},\"pin\":\"1\"}",
         true},
        {"an entry of an unknown tag", "{\"UserKey_Token\":{\"$what\":\"SECRET-MARK\"},\"pin\":\"1\"}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring_ = std::make_shared<FakeKeyring>();
        keyring_->item = c.text;
        useKeyring();
        ::testing::internal::CaptureStderr();
        // The first use loads the item, so it belongs inside the capture, where the log is checked
        // for the marked value.
        EXPECT_TRUE(store().objectForKey(kToken).isNone());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(store().stringForKey("pin"),
                  c.pinSurvives ? std::optional<std::string>("1") : std::nullopt);
        EXPECT_EQ(log.find("SECRET-MARK"), std::string::npos);
        if (!c.pinSurvives) {
            // An unreadable item is reported in exactly one line. The failure message is cut to
            // 200 characters because some of these texts are huge.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log.substr(0, 200);
        }
        // Differs from the "1" that may have survived, since an unchanged value would not be saved
        // and the item would stay as it was.
        store().setObject(Value("2"), "pin");
        // Only "pin" is written back: the entry that could not be read is not carried along.
        EXPECT_EQ(item(), (std::map<std::string, std::string>{{"pin", "2"}}))
            << "the next change mends the item";
        EXPECT_FALSE(anyFileLeft());
    }
}

} // namespace
