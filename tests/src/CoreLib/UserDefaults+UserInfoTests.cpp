/*
 * Checks what UserInfo keeps between launches and where. Ordinary values go to the user defaults,
 * while the token and the card pair go to kit::SecureStore and must leave no readable copy in the
 * defaults file. Launch markers are tied to the app version, which installVersion changes during a
 * test. Several tests write, call relaunch() to make the stores read their files again, and then
 * read, so that a value held only in memory would fail.
 */
#include "CoreLib/UserDefaults+UserInfo.h"

#include "AppVersionFixture.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/SecureStore.h"

#include <string>

namespace {

using namespace pellak;

class UserDefaultsUserInfoTest : public pellak::testing::AppVersionTest {
protected:
    // Fetched anew on each call because relaunch() resets the standard instance; a reference kept
    // across it could point to the old one.
    kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    // What the user-defaults file holds on disk.
    std::string defaultsFile() {
        // Pending changes are written first, so a search of the text covers what was set just
        // before. An unreadable file gives an empty text.
        kit::UserDefaults::standard().synchronize();
        return kit::FileManager::readText(kit::UserDefaults::standard().filePath()).value_or("");
    }

    // A new launch: both stores read their files again.
    void relaunch() {
        kit::UserDefaults::resetStandard();
        kit::SecureStore::resetStandard();
    }
};

TEST_F(UserDefaultsUserInfoTest, LastPhoneAndAvatarAreStoredOrRemoved) {
    EXPECT_TRUE(UserInfo::lastPhone(defaults()).isNone());
    EXPECT_TRUE(UserInfo::lastLastAvatar(defaults()).isNone());

    UserInfo::setLastPhone(defaults(), "13800138000");
    UserInfo::setLastAvatar(defaults(), "http://127.0.0.1/head.png");
    relaunch();
    EXPECT_EQ(UserInfo::lastPhone(defaults()), kit::Value("13800138000"));
    EXPECT_EQ(UserInfo::lastLastAvatar(defaults()), kit::Value("http://127.0.0.1/head.png"));

    UserInfo::setLastPhone(defaults(), kit::Value());
    EXPECT_TRUE(UserInfo::lastPhone(defaults()).isNone());
    // Setting None removes the entry itself; it does not leave an empty value under the key.
    EXPECT_FALSE(defaults().objectForKey("LastPhone"));
    // A JSON null is no value either.
    UserInfo::setLastAvatar(defaults(), kit::Value::null());
    EXPECT_TRUE(UserInfo::lastLastAvatar(defaults()).isNone());
}

TEST_F(UserDefaultsUserInfoTest, LogoutFlag) {
    EXPECT_FALSE(UserInfo::isLogout(defaults()));
    UserInfo::setLogout(defaults(), true);
    relaunch();
    EXPECT_TRUE(UserInfo::isLogout(defaults()));
    UserInfo::setLogout(defaults(), false);
    EXPECT_FALSE(UserInfo::isLogout(defaults()));
}

TEST_F(UserDefaultsUserInfoTest, FirstLoadLastsUntilRecordedForTheRunningVersion) {
    EXPECT_TRUE(UserInfo::isFirstLoad(defaults()));
    UserInfo::setFirstLoad(defaults(), false);
    EXPECT_FALSE(UserInfo::isFirstLoad(defaults()));
    // false is recorded as the running version's text, here 1.0, and not as a boolean; that is why
    // installing 1.1 makes it a first load again with no further write.
    EXPECT_EQ(defaults().stringForKey("UserKey_FirstLoad"), "1.0");

    installVersion("1.1"); // the app was updated
    EXPECT_TRUE(UserInfo::isFirstLoad(defaults()));
    UserInfo::setFirstLoad(defaults(), false);
    EXPECT_FALSE(UserInfo::isFirstLoad(defaults()));

    // true removes the recorded version, so the state is the same as before any launch was
    // recorded.
    UserInfo::setFirstLoad(defaults(), true);
    EXPECT_TRUE(UserInfo::isFirstLoad(defaults()));
    EXPECT_FALSE(defaults().objectForKey("UserKey_FirstLoad"));
}

// The opposite default to the first-load marker: false until recorded, and false again once the
// version differs from the recorded one.
TEST_F(UserDefaultsUserInfoTest, DidLoadAppHoldsOnlyForTheRecordedVersion) {
    EXPECT_FALSE(UserInfo::isDidLoadApp(defaults()));
    UserInfo::setDidLoadApp(defaults(), true);
    EXPECT_TRUE(UserInfo::isDidLoadApp(defaults()));
    relaunch();
    EXPECT_TRUE(UserInfo::isDidLoadApp(defaults()));

    installVersion("1.1");
    EXPECT_FALSE(UserInfo::isDidLoadApp(defaults()));
    UserInfo::setDidLoadApp(defaults(), true);
    EXPECT_TRUE(UserInfo::isDidLoadApp(defaults()));
    UserInfo::setDidLoadApp(defaults(), false);
    EXPECT_FALSE(UserInfo::isDidLoadApp(defaults()));
}

TEST_F(UserDefaultsUserInfoTest, LaunchMarkersWithoutAnAppVersion) {
    // With no version there is nothing to record or compare, so both markers stay at their
    // unrecorded answers: first load true, did load false.
    installVersion(std::nullopt);
    UserInfo::setFirstLoad(defaults(), false);
    EXPECT_TRUE(UserInfo::isFirstLoad(defaults()));
    UserInfo::setDidLoadApp(defaults(), true);
    EXPECT_FALSE(UserInfo::isDidLoadApp(defaults()));
}

TEST_F(UserDefaultsUserInfoTest, TheTokenIsASecretKeptOutOfTheUserDefaults) {
    EXPECT_TRUE(UserInfo::getToken(defaults()).isNone());
    UserInfo::setToken(defaults(), "tok-5f2a9c");
    relaunch();
    EXPECT_EQ(UserInfo::getToken(defaults()), kit::Value("tok-5f2a9c"));
    // Reads the secure store directly, past UserInfo, to pin the key and the place; the next two
    // lines make sure that neither the key nor the text reaches the user defaults.
    EXPECT_EQ(kit::SecureStore::standard().objectForKey("UserKey_Token"), kit::Value("tok-5f2a9c"));
    EXPECT_FALSE(defaults().objectForKey("UserKey_Token"));
    EXPECT_EQ(defaultsFile().find("tok-5f2a9c"), std::string::npos);

    UserInfo::setToken(defaults(), kit::Value());
    EXPECT_TRUE(UserInfo::getToken(defaults()).isNone());
    EXPECT_FALSE(kit::SecureStore::standard().objectForKey("UserKey_Token"));
}

TEST_F(UserDefaultsUserInfoTest, WritingASecretDropsAClearCopyUnderItsKey) {
    // Plants clear-text values under the keys of the two secrets, as plain user-defaults entries.
    // Writing either secret must remove the entry with the same key, and the file is searched as
    // well because the removal has to reach the disk.
    defaults().setObject("old-token", "UserKey_Token");
    defaults().setObject(kit::Dictionary{{"cardCSN", "1"}, {"cardPIN", "9999"}}, "UserKey_SDPin");
    UserInfo::setToken(defaults(), "new-token");
    UserInfo::setCardCSN(defaults(), "88010001", "246810");
    EXPECT_FALSE(defaults().objectForKey("UserKey_Token"));
    EXPECT_FALSE(defaults().objectForKey("UserKey_SDPin"));
    const auto file = defaultsFile();
    EXPECT_EQ(file.find("old-token"), std::string::npos);
    EXPECT_EQ(file.find("9999"), std::string::npos);
}

TEST_F(UserDefaultsUserInfoTest, TheCardPairIsASecretStoredWholeOrNotAtAll) {
    UserInfo::setCardCSN(defaults(), "88010001", "246810");
    relaunch();
    EXPECT_EQ(UserInfo::getCardCSN(defaults()), kit::Value("88010001"));
    EXPECT_EQ(UserInfo::getCardPIN(defaults()), kit::Value("246810"));
    EXPECT_FALSE(defaults().objectForKey("UserKey_SDPin"));
    EXPECT_EQ(defaultsFile().find("246810"), std::string::npos);
    const auto stored = kit::SecureStore::standard().dictionaryForKey("UserKey_SDPin");
    // Fatal on failure, because stored is dereferenced on the next line.
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->get("cardPIN"), kit::Value("246810"));

    // A serial number without a PIN removes the earlier pair, not half of it.
    UserInfo::setCardCSN(defaults(), "88010002", kit::Value());
    EXPECT_TRUE(UserInfo::getCardCSN(defaults()).isNone());
    EXPECT_TRUE(UserInfo::getCardPIN(defaults()).isNone());
    EXPECT_FALSE(kit::SecureStore::standard().objectForKey("UserKey_SDPin"));
}

TEST_F(UserDefaultsUserInfoTest, TicketStationsAndContactArePairs) {
    // Both setters take two values and both pairs are read back one half at a time, so one table
    // of function pointers serves the stations and the contact.
    struct Pair {
        const char* key;
        void (*set)(kit::UserDefaults&, const kit::Value&, const kit::Value&);
        kit::Value (*first)(const kit::UserDefaults&);
        kit::Value (*second)(const kit::UserDefaults&);
        const char* firstKey;
        const char* secondKey;
    };
    const Pair pairs[] = {
        {"UserKey_TT_Station", UserInfo::setTTLastOrigin, UserInfo::getTTOrigin, UserInfo::getTTTarget,
         "Origin", "Target"},
        {"UserKey_TT_Contact", UserInfo::setTTContactName, UserInfo::getTTContactName,
         UserInfo::getTTContactPhone, "Name", "Phone"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.key);
        EXPECT_TRUE(pair.first(defaults()).isNone());
        EXPECT_TRUE(pair.second(defaults()).isNone());

        pair.set(defaults(), "北京", "上海");
        relaunch();
        EXPECT_EQ(pair.first(defaults()), kit::Value("北京"));
        EXPECT_EQ(pair.second(defaults()), kit::Value("上海"));
        const auto stored = defaults().dictionaryForKey(pair.key);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->get(pair.firstKey), kit::Value("北京"));
        EXPECT_EQ(stored->get(pair.secondKey), kit::Value("上海"));

        // A missing first half drops the whole entry: after this call the second half reads as
        // None although 上海 was passed.
        pair.set(defaults(), kit::Value(), "上海");
        EXPECT_TRUE(pair.first(defaults()).isNone());
        EXPECT_TRUE(pair.second(defaults()).isNone());
        EXPECT_FALSE(defaults().objectForKey(pair.key));
    }
}

TEST_F(UserDefaultsUserInfoTest, AStoredValueOfAnotherShapeReadsAsNone) {
    // getTTOrigin expects a dictionary; a text under its key must read as None. The number 42 in
    // the secure store checks the same for the card pair.
    defaults().setObject("not a dictionary", "UserKey_TT_Station");
    EXPECT_TRUE(UserInfo::getTTOrigin(defaults()).isNone());
    kit::SecureStore::standard().setObject(42, "UserKey_SDPin");
    EXPECT_TRUE(UserInfo::getCardPIN(defaults()).isNone());
}

} // namespace
