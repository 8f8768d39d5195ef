// The interest-class progress rows: a first look makes a zero row, reading copies one row's
// progress, several rows of one video leave the record alone, and writing touches one row only.

#include "Entity/VideoEntity.h"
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

} // namespace
} // namespace pellak::testing
