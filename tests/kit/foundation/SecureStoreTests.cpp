/*
 * Exercises the store for secrets through its shared instance and then looks at the files it
 * leaves on disk. Values written by one instance are read back after resetStandard(), so they have
 * to survive outside memory. Beside the main file lie a copy and, after damage, a damaged file,
 * each named by adding a suffix to the main path.
 */
#include "kit/foundation/SecureStore.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using kit::SecureStore;
using kit::Value;

class SecureStoreTest : public kit::testing::Test {
protected:
    // Masks the status down to the permission bits, so a result can be compared for equality with
    // a full set such as owner read and write.
    static fs::perms permissionsOf(const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    }
};

TEST_F(SecureStoreTest, SecretsPersistApartFromUserDefaults) {
    SecureStore::standard().setObject(Value("123456"), "payPassword");
    SecureStore::standard().setObject(Value(kit::Dictionary{{"token", Value("abc")}}), "kCookieSession");
    SecureStore::resetStandard();
    EXPECT_EQ(SecureStore::standard().stringForKey("payPassword"), "123456");
    EXPECT_EQ(SecureStore::standard().dictionaryForKey("kCookieSession")->get("token").textOr(), "abc");
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("payPassword").isNone());
    auto defaultsFile = kit::FileManager::readText(kit::UserDefaults::standard().filePath());
    // No defaults file at all passes too, since then nothing can have been written there.
    EXPECT_TRUE(!defaultsFile || defaultsFile->find("123456") == std::string::npos);
}

TEST_F(SecureStoreTest, OnlyTheUserCanReadTheFileWhateverTheUmask) {
    // A umask of 0 takes nothing away from the mode a file is created with, so private permissions
    // can come only from the store. The umask belongs to the whole process and is put back right
    // after the write.
    auto old = ::umask(0);
    SecureStore::standard().setObject(Value("secret"), "pin");
    ::umask(old);
    auto file = SecureStore::standard().filePath();
    EXPECT_EQ(file, kit::Sandbox::library() / "Secure" / "secure.json");
    EXPECT_EQ(permissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(permissionsOf(file.parent_path()), fs::perms::owner_all);
}

TEST_F(SecureStoreTest, AnOpenFolderIsClosedBeforeWriting) {
    auto folder = kit::Sandbox::library() / "Secure";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    SecureStore::standard().setObject(Value("secret"), "pin");
    EXPECT_EQ(permissionsOf(folder), fs::perms::owner_all);
}

TEST_F(SecureStoreTest, RemovingASecretRemovesItFromTheFileAndItsCopy) {
    SecureStore::standard().setObject(Value("topsecret"), "pin");
    SecureStore::standard().removeObjectForKey("pin");
    const auto file = SecureStore::standard().filePath();
    // The copy is checked as well, because it could still hold the state from before the removal.
    for (const fs::path& path : {file, fs::path(file.string() + SecureStore::kCopySuffix)}) {
        auto text = kit::FileManager::readText(path);
        ASSERT_TRUE(text) << path;
        EXPECT_EQ(text->find("topsecret"), std::string::npos) << path;
    }
}

TEST_F(SecureStoreTest, ADamagedFileKeepsTheLoginAndStaysPrivate) {
    SecureStore::standard().setObject(Value("token-1"), "UserKey_Token");
    const auto file = SecureStore::standard().filePath();
    const fs::path copy = file.string() + SecureStore::kCopySuffix;
    const fs::path damaged = file.string() + SecureStore::kDamagedSuffix;
    EXPECT_EQ(permissionsOf(copy), fs::perms::owner_read | fs::perms::owner_write);
    // Sixty-four zero bytes are not JSON, so the token can come back only from the copy.
    ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string(64, '\0'),
                                                  fs::perms::owner_read | fs::perms::owner_write));
    SecureStore::resetStandard();
    ::testing::internal::CaptureStderr();
    // This first read after the reset has to run inside the capture, because the damage is met
    // here and whatever is logged about it must not contain the token.
    EXPECT_EQ(SecureStore::standard().stringForKey("UserKey_Token"), "token-1");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("token-1"), std::string::npos) << "secrets never reach the log";
    for (const fs::path& path : {file, copy, damaged}) {
        EXPECT_EQ(permissionsOf(path), fs::perms::owner_read | fs::perms::owner_write) << path;
    }
}

} // namespace
