/*
 * Keeps per-user countdown rows in a local SQL table that is ensured before every access. Methods
 * that return rows go through one helper, which binds the values, walks the result and works out
 * the day count; inserts, updates and deletes run their own statements. Dates are compared as
 * text, which follows the calendar only while the year comes first and months and days are
 * zero-padded. An id may sit on several rows, since inserting never replaces, so look-ups, updates
 * and deletes each have a rule for duplicates.
 */
#include "account/UserTimeService.h"

#include "account/UserTimeCon.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

namespace pellak {

namespace {

// No column is declared unique, so one userTimeId can occur in several rows; rowid is what tells
// them apart.
bool ensureUserTimeTable(kit::sql::Database& context) {
    return ObjectStore::ensureTable(context, "UserTimeEntity",
                                    "userId TEXT, name TEXT, time TEXT, userTimeId TEXT");
}

// Has the layout of the stored time, so that SQL can compare the two as text: month "09" sorts
// before "10", while an unpadded "9" would sort after it.
std::string userTimeToday() {
    return kit::DateFormatter("yyyy-MM-dd").stringFromDate(kit::Date::now());
}

// The values are bound in the order of the question marks, and the statement must select all four
// columns read below. A failed table check, prepare or bind gives an empty list, the same as no
// match.
std::vector<UserTimeObject> userTimeRows(kit::sql::Database& context, std::string_view sql,
                                         const std::vector<kit::Value>& values) {
    std::vector<UserTimeObject> rows;
    if (!ensureUserTimeTable(context)) {
        return rows;
    }
    auto query = context.prepare(sql);
    if (!query || !query.bindAll(values).ok()) {
        return rows;
    }
    // Any result other than a row ends the loop, so a failure midway returns the rows read so far.
    while (query.step() == kit::sql::Step::Row) {
        UserTimeObject row;
        row.userId = query.text("userId");
        row.name = query.text("name");
        row.time = query.text("time");
        row.userTimeId = query.text("userTimeId");
        // Worked out on each read because the count changes daily; an object kept past midnight
        // still holds the old one.
        row.day = UserTimeService::intervalSinceNow(row.time);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// Saving the same object twice leaves two rows; changing an existing one is the task of
// updateUserTime.
bool UserTimeService::createOrUpdateUserTime(const UserTimeObject& object, kit::sql::Database& context) {
    return ensureUserTimeTable(context) &&
           context
               .run("INSERT INTO UserTimeEntity(userId, name, time, userTimeId) VALUES(?, ?, ?, ?)",
                    {kit::Value(object.userId), kit::Value(object.name), kit::Value(object.time),
                     kit::Value(object.userTimeId)})
               .ok();
}

std::vector<UserTimeObject> UserTimeService::getUserTimeByUserId(const std::string& userId,
                                                                 kit::sql::Database& context) {
    // Taken once for both queries: if midnight fell between two calls, a row dated on the old day
    // would come back in both halves.
    const std::string today = userTimeToday();
    auto rows =
        userTimeRows(context, "SELECT * FROM UserTimeEntity WHERE userId=? AND time>=? ORDER BY time ASC",
                     {kit::Value(userId), kit::Value(today)});
    auto past =
        userTimeRows(context, "SELECT * FROM UserTimeEntity WHERE userId=? AND time<? ORDER BY time ASC",
                     {kit::Value(userId), kit::Value(today)});
    // With today the 10th, rows on the 5th, 8th, 12th and 20th come back as 12th, 20th, 5th, 8th.
    rows.insert(rows.end(), past.begin(), past.end());
    return rows;
}

UserTimeObject UserTimeService::getFirstUserTime(const std::string& userId, kit::sql::Database& context) {
    auto rows = userTimeRows(
        context, "SELECT * FROM UserTimeEntity WHERE userId=? AND time>=? ORDER BY time ASC LIMIT 1",
        {kit::Value(userId), kit::Value(userTimeToday())});
    return rows.empty() ? UserTimeObject() : rows.front();
}

std::optional<UserTimeObject> UserTimeService::getUserTimeByTimeID(const std::string& userTimeId,
                                                                   const std::string& userId,
                                                                   kit::sql::Database& context) {
    auto rows =
        userTimeRows(context, "SELECT * FROM UserTimeEntity WHERE userId=? AND userTimeId=? ORDER BY rowid",
                     {kit::Value(userId), kit::Value(userTimeId)});
    if (rows.empty()) {
        return std::nullopt;
    }
    // The order by rowid makes this the duplicate with the highest rowid.
    return rows.back();
}

bool UserTimeService::deleteUserTime(const std::string& userTimeId, const std::string& userId,
                                     kit::sql::Database& context) {
    if (ensureUserTimeTable(context)) {
        context.run("DELETE FROM UserTimeEntity WHERE userId=? AND userTimeId=?",
                    {kit::Value(userId), kit::Value(userTimeId)});
    }
    return true;
}

bool UserTimeService::deleteAllUSerTime(const std::string& userId, kit::sql::Database& context) {
    if (ensureUserTimeTable(context)) {
        context.run("DELETE FROM UserTimeEntity WHERE userId=?", {kit::Value(userId)});
    }
    return true;
}

bool UserTimeService::updateUserTime(const UserTimeObject& object, kit::sql::Database& context) {
    if (!ensureUserTimeTable(context)) {
        return false;
    }
    auto ids = context.prepare("SELECT rowid FROM UserTimeEntity WHERE userTimeId=? ORDER BY rowid");
    if (!ids || !ids.bindAll({kit::Value(object.userTimeId)}).ok()) {
        return false;
    }
    std::vector<std::int64_t> rows;
    while (ids.step() == kit::sql::Step::Row) {
        rows.push_back(ids.integer(0));
    }
    // The read is finished before the writes start, so changing the table cannot disturb a walk
    // still in progress over it.
    ids.reset();
    // Rows are saved one by one: a failure stops here, and the rows before it keep their new
    // values.
    for (const auto row : rows) {
        if (!context
                 .run("UPDATE UserTimeEntity SET name=?, time=? WHERE rowid=?",
                      {kit::Value(object.name), kit::Value(object.time), kit::Value(row)})
                 .ok()) {
            return false;
        }
    }
    return !rows.empty();
}

std::string UserTimeService::intervalSinceNow(const std::string& date) {
    return SingleRemindTimeTool::intervalSinceNow(date);
}

std::string UserTimeService::getSchoolOpenTime(const std::string& userId, kit::sql::Database& context) {
    // Among several rows of this name the lowest rowid wins, the opposite of getUserTimeByTimeID.
    auto rows =
        userTimeRows(context, "SELECT * FROM UserTimeEntity WHERE userId=? AND name=? ORDER BY rowid LIMIT 1",
                     {kit::Value(userId), kit::Value(kSchoolOpenName)});
    return rows.empty() ? std::string() : rows.front().time;
}

} // namespace pellak
