// The interest-class progress rows: a first look makes a zero row, reading copies one row's
// progress, several rows of one video leave the record alone, and writing touches one row only.
// Progress is each user's own, and rows kept before that go to the first user who looks.

#include "Entity/VideoEntity.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "store/InterestClassDirctoryService.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

class InterestClassDirctoryServiceTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ASSERT_TRUE(db.open(":memory:"));
        signIn("7");
    }
    static void signIn(const std::string& userId) {
        kit::UserDefaults::standard().setObject(kit::Value(userId), InterestClassDirctoryService::kUserIdKey);
    }
    double watched(std::int64_t id) {
        auto record = video(id);
        InterestClassDirctoryService::selectInterestClassDirctoryById(*record, db);
        return record->playTime;
    }
    std::shared_ptr<VideoEntity> video(std::int64_t id, double playTime = 0, double alltime = 0) {
        auto v = VideoEntity::create();
        v->videoId = id;
        v->subcategoryId = 70;
        v->playTime = playTime;
        v->alltime = alltime;
        return v;
    }
    std::int64_t rows(const char* where = "1") {
        auto query = db.prepare(std::string("SELECT COUNT(*) FROM InterestClassDirctory WHERE ") + where);
        return query.step() == kit::sql::Step::Row ? query.integer(0) : -1;
    }
    kit::sql::Database db;
};

TEST_F(InterestClassDirctoryServiceTest, AFirstLookMakesAZeroRow) {
    auto first = video(5, 30, 60);
    first->isPlayFinish = true;
    InterestClassDirctoryService::selectInterestClassDirctoryById(*first, db);
    EXPECT_EQ(first->playTime, 0);
    EXPECT_EQ(first->alltime, 0);
    EXPECT_FALSE(first->isPlayFinish);
    EXPECT_EQ(rows("videoId = '5' AND subcategoryId = '70' AND playtime = 0"), 1);
    // Looking again reads the row rather than adding one.
    InterestClassDirctoryService::selectInterestClassDirctoryById(*first, db);
    EXPECT_EQ(rows(), 1);
}

TEST_F(InterestClassDirctoryServiceTest, ProgressIsWrittenAndReadBack) {
    InterestClassDirctoryService::createOrUpdateInterestClassDirctory(*video(5), db);
    auto watched = video(5, 42.5, 100);
    watched->isPlayFinish = true;
    InterestClassDirctoryService::updateInterestClassDirctoryById(*watched, db);
    auto read = video(5);
    InterestClassDirctoryService::selectInterestClassDirctoryById(*read, db);
    EXPECT_DOUBLE_EQ(read->playTime, 42.5);
    EXPECT_DOUBLE_EQ(read->alltime, 100);
    EXPECT_TRUE(read->isPlayFinish);
    // Writing a video without a row changes nothing.
    InterestClassDirctoryService::updateInterestClassDirctoryById(*video(6, 1, 2), db);
    EXPECT_EQ(rows(), 1);
}

TEST_F(InterestClassDirctoryServiceTest, SeveralRowsOfOneVideoLeaveTheRecordAlone) {
    InterestClassDirctoryService::createOrUpdateInterestClassDirctory(*video(5), db);
    InterestClassDirctoryService::createOrUpdateInterestClassDirctory(*video(5), db);
    auto record = video(5, 7, 9);
    InterestClassDirctoryService::selectInterestClassDirctoryById(*record, db);
    EXPECT_EQ(record->playTime, 7);
    EXPECT_EQ(record->alltime, 9);
    InterestClassDirctoryService::updateInterestClassDirctoryById(*record, db);
    EXPECT_EQ(rows("playtime = 0"), 2);
}

// The next person signed in on the device starts each video from nothing, and the first one's
// progress is still theirs when they come back.
TEST_F(InterestClassDirctoryServiceTest, ProgressIsEachUsersOwn) {
    InterestClassDirctoryService::selectInterestClassDirctoryById(*video(5), db);
    InterestClassDirctoryService::updateInterestClassDirctoryById(*video(5, 42.5, 100), db);
    ASSERT_EQ(watched(5), 42.5);

    signIn("8");
    EXPECT_EQ(watched(5), 0);
    InterestClassDirctoryService::updateInterestClassDirctoryById(*video(5, 10, 100), db);
    EXPECT_EQ(watched(5), 10);

    signIn("7");
    EXPECT_EQ(watched(5), 42.5);
    EXPECT_EQ(rows(), 2);
}

// A store kept before progress was filed per user is read, not set aside: its rows go to the
// first user who looks for their video, and the next user starts from nothing.
TEST_F(InterestClassDirctoryServiceTest, RowsKeptBeforeGoToTheFirstUserWhoLooks) {
    ASSERT_TRUE(db.exec("CREATE TABLE InterestClassDirctory(subcategoryId TEXT, videoId TEXT, playtime REAL, "
                        "alltime REAL, isPlayFinish INTEGER)"));
    ASSERT_TRUE(db.exec("INSERT INTO InterestClassDirctory VALUES('70', '5', 33.0, 60.0, 1), "
                        "('70', '6', 12.0, 60.0, 0)"));
    auto first = video(5);
    InterestClassDirctoryService::selectInterestClassDirctoryById(*first, db);
    EXPECT_EQ(first->playTime, 33);
    EXPECT_EQ(first->alltime, 60);
    EXPECT_TRUE(first->isPlayFinish);
    EXPECT_EQ(rows(), 2);

    signIn("8");
    EXPECT_EQ(watched(5), 0);
    EXPECT_EQ(watched(6), 12); // never looked for by the first user
    signIn("7");
    EXPECT_EQ(watched(5), 33);
    EXPECT_EQ(watched(6), 0);
}

} // namespace
} // namespace pellak::testing
