// The local countdown store: the order of a user's dates, duplicates, the first upcoming one,
// updates and deletes by user, the school-opening row, hostile texts, and a store file that is
// damaged.

#include "account/UserTimeService.h"
#include "account/WalletScreens.h"
#include "kit/foundation/UserDefaults.h"
#include "net/LoginSession.h"

#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "store/ObjectStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace pellak::countdown_store_tests {

// Exercises the countdown rows straight on the local database, with no screen and no server. Rows
// built here go in through createOrUpdateUserTime and are read back by user or by id, and the day
// count is worked out against the fixture's fixed date. The database is one shared context held by
// ObjectStore, so the fixture resets it around every test, and the damage test also resets it
// before it swaps the file. The last test reaches the same rows by way of logout, where a
// registered cleaner deletes the leaving user's dates.
UserTimeObject dated(const std::string& user, const std::string& id, const std::string& name,
                     const std::string& time) {
    return {user, name, time, "", id};
}

class CountdownStoreTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ObjectStore::reset();
    }
    // The store is let go before the base class takes its surroundings down, the reverse of the
    // order in SetUp.
    void TearDown() override {
        ObjectStore::reset();
        Test::TearDown();
    }
    // Asks for the context at every call. A reference kept across ObjectStore::reset() would no
    // longer belong to the current store.
    static kit::sql::Database& db() { return ObjectStore::context(); }
    // Puts the name and the day count into one text, so a single comparison covers the order, the
    // rows present and the count.
    static std::vector<std::string> names(const std::vector<UserTimeObject>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.name + "/" + row.day);
        }
        return out;
    }
};

TEST_F(CountdownStoreTest, UpcomingDatesFirstThenPastOnesEachByDate) {
    // Today is 2025-12-12 in the fixture.
    for (const auto& row : {dated("1", "a", "期末", "2026-01-10"), dated("1", "b", "昨天", "2025-12-11"),
                            dated("1", "c", "今天", "2025-12-12"), dated("1", "d", "上月", "2025-11-12"),
                            dated("2", "e", "别人的", "2025-12-20")}) {
        EXPECT_TRUE(UserTimeService::createOrUpdateUserTime(row, db()));
    }
    // Counted from 12 December: 10 January is 19 + 10 = 29 days ahead, 12 November is 30 days
    // back. Both groups run from the earlier to the later date, so -30 stands before -1, and the
    // row of user "2" does not appear.
    EXPECT_EQ(names(UserTimeService::getUserTimeByUserId("1", db())),
              (std::vector<std::string>{"今天/0", "期末/29", "上月/-30", "昨天/-1"}));
    // A date of today, with count 0, still belongs to the upcoming ones. A user without rows gets
    // an object with an empty name, so callers test the name.
    EXPECT_EQ(UserTimeService::getFirstUserTime("1", db()).name, "今天");
    EXPECT_EQ(UserTimeService::getFirstUserTime("3", db()).name, "");
    EXPECT_TRUE(UserTimeService::getUserTimeByUserId("3", db()).empty());
}

TEST_F(CountdownStoreTest, DuplicatesUpdatesAndDeletes) {
    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("1", "x", "旧", "2026-01-01"), db()));
    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("1", "x", "新", "2026-02-01"), db()));
    // The same id for the same user is added a second time and replaces nothing. A lookup by id
    // then answers with the newer of the two.
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("1", db()).size(), 2u);
    EXPECT_EQ(UserTimeService::getUserTimeByTimeID("x", "1", db())->name, "新");
    // The id alone is not enough; it is found only together with its own user.
    EXPECT_FALSE(UserTimeService::getUserTimeByTimeID("x", "2", db()));

    // An update of an unknown id reports false and inserts nothing; the list below still has just
    // two rows.
    EXPECT_FALSE(UserTimeService::updateUserTime(dated("1", "nobody", "改", "2026-03-01"), db()));
    EXPECT_TRUE(UserTimeService::updateUserTime(dated("1", "x", "改", "2026-03-01"), db()));
    // The update reaches both rows that share the id. From 12 December to 1 March it is 19 + 31 +
    // 28 + 1 = 79 days.
    EXPECT_EQ(names(UserTimeService::getUserTimeByUserId("1", db())),
              (std::vector<std::string>{"改/79", "改/79"}));

    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("2", "y", "开学", "2026-02-20"), db()));
    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("2", "z", "开学", "2026-09-01"), db()));
    // Two rows carry the school-opening name, and the one with the earlier date is given. A user
    // without such a row gets an empty text.
    EXPECT_EQ(UserTimeService::getSchoolOpenTime("2", db()), "2026-02-20");
    EXPECT_EQ(UserTimeService::getSchoolOpenTime("1", db()), "");

    EXPECT_TRUE(UserTimeService::deleteAllUSerTime("3", db()));   // no rows: still yes
    EXPECT_TRUE(UserTimeService::deleteUserTime("y", "1", db())); // another user's id: nothing goes
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("2", db()).size(), 2u);
    EXPECT_TRUE(UserTimeService::deleteAllUSerTime("1", db()));
    EXPECT_TRUE(UserTimeService::getUserTimeByUserId("1", db()).empty());
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("2", db()).size(), 2u);
}

TEST_F(CountdownStoreTest, HostileTextsAreKeptAsText) {
    // The second text is built with an explicit length of 3, because a plain literal would end at
    // the zero byte and leave just "a".
    const std::vector<std::string> texts = {"'; DROP TABLE UserTimeEntity; --", std::string("a\0b", 3),
                                            std::string(100000, 'x'), "%_*", "🎓"};
    for (const auto& text : texts) {
        // The text serves as user, id and name at once, so it passes through the stored columns as
        // well as both lookup keys.
        ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated(text, text, text, "2026-01-01"), db()));
        const auto found = UserTimeService::getUserTimeByTimeID(text, text, db());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, text);
    }
    // A pattern character matches only itself.
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("%", db()).size(), 0u);
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("'; DROP TABLE UserTimeEntity; --", db()).size(), 1u);
}

TEST_F(CountdownStoreTest, ADamagedStoreReadsAsEmptyAndIsSetAsideForAFreshOne) {
    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("1", "x", "期末", "2026-01-10"), db()));
    // Closes the good store, so its file is complete on disk and can be overwritten below.
    ObjectStore::reset();
    const auto path = ObjectStore::storePath(ObjectStore::kCurrentStore);
    for (const std::string& junk :
         {std::string("not a database at all"), std::string(4096, '\0'), std::string()}) {
        SCOPED_TRACE(junk.size());
        // The previous round opened a store again; it has to be released before its file is
        // replaced.
        ObjectStore::reset();
        // SQLite keeps recent writes in the "-wal" file and its index in "-shm". Leftovers of the
        // former store would otherwise be read together with the new content.
        std::filesystem::remove(path.string() + "-wal");
        std::filesystem::remove(path.string() + "-shm");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(junk.data(), static_cast<std::streamsize>(junk.size()));
        // The reads and the delete come before any write, so each has to cope with the damaged
        // file and answer as for a user without rows.
        EXPECT_TRUE(UserTimeService::getUserTimeByUserId("1", db()).empty());
        EXPECT_EQ(UserTimeService::getFirstUserTime("1", db()).name, "");
        EXPECT_FALSE(UserTimeService::getUserTimeByTimeID("x", "1", db()));
        EXPECT_EQ(UserTimeService::getSchoolOpenTime("1", db()), "");
        EXPECT_TRUE(UserTimeService::deleteAllUSerTime("1", db()));
        // Writes go to a fresh store; a file that was no store is kept aside for inspection.
        EXPECT_TRUE(UserTimeService::createOrUpdateUserTime(dated("1", "y", "新", "2026-01-10"), db()));
        EXPECT_EQ(UserTimeService::getUserTimeByUserId("1", db()).size(), 1u);
        // The set-aside copy is required only for the junk made of text. For the zero-filled and
        // the empty file the test asks for nothing beyond a usable store.
        if (!junk.empty() && junk[0] != '\0') {
            EXPECT_TRUE(std::filesystem::exists(ObjectStore::storePath("Pellak3.unusable")));
        }
    }
}

TEST_F(CountdownStoreTest, LogoutClearsTheLeavingUsersDates) {
    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("1", "x", "期末", "2026-01-10"), db()));
    ASSERT_TRUE(UserTimeService::createOrUpdateUserTime(dated("2", "y", "开学", "2026-02-20"), db()));
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(kit::Value("1"), "userIdNumber");
    defaults.setObject(kit::Value("modify"), "LYPayMangeZuoYong");
    // The cleaners are shared by the whole process. They are emptied before the test so that only
    // clearWalletCaches runs, and again afterwards so that it doesn't run in other tests.
    LoginSession::resetLogoutCleaners();
    LoginSession::addLogoutCleaner(clearWalletCaches);
    LoginSession::extiLogin();
    // The rows go by the id that was signed in at the time of the logout, so the dates of user "2"
    // survive it.
    EXPECT_TRUE(UserTimeService::getUserTimeByUserId("1", db()).empty());
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("2", db()).size(), 1u);
    EXPECT_FALSE(defaults.stringForKey("LYPayMangeZuoYong"));
    LoginSession::resetLogoutCleaners();
    clearWalletCaches(""); // nobody signed in: nothing to clear
    EXPECT_EQ(UserTimeService::getUserTimeByUserId("2", db()).size(), 1u);
}

} // namespace pellak::countdown_store_tests
