// The older schedule store: every write adds a row; the lookup matches week, owner and weekday.

#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "store/ScheduleService.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Runs the schedule store on an in-memory database. A lookup on the empty table fails, the same
// lesson written twice leaves two rows, and the lookup then succeeds for week 15, owner 1, weekday
// 1 but not for weekday 2.
TEST(ScheduleStore, EveryWriteAddsARowAndTheLookupMatchesAllThree) {
    kit::sql::Database db;
    ASSERT_TRUE(db.open(":memory:"));
    EXPECT_FALSE(ScheduleService::getScheduleByTime("15", "1", "1", db));
    const ScheduleObject lesson{"1", "15", "2026-12-14", "2026-12-20", "1", "1", "2", "1", "高等数学"};
    ScheduleService::createOrUpdateSchedule(lesson, db);
    ScheduleService::createOrUpdateSchedule(lesson, db);
    auto count = db.prepare("SELECT COUNT(*) FROM ScheduleEntity");
    count.step();
    EXPECT_EQ(count.integer(0), 2);
    EXPECT_TRUE(ScheduleService::getScheduleByTime("15", "1", "1", db));
    EXPECT_FALSE(ScheduleService::getScheduleByTime("15", "1", "2", db));
    // Quote marks in the owner are compared as text, so no row matches.
    EXPECT_FALSE(ScheduleService::getScheduleByTime("15", "1' OR '1'='1", "1", db));
}

} // namespace
} // namespace pellak::testing
