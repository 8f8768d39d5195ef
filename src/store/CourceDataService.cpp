/*
 * Stores timetable slots and the term start in two tables of the object store. Slot writes go
 * through upsertCourseSlot, which wraps the week list in commas, and slot reads go through
 * readCourseSlots, which unwraps it, so the week queries can look for a number between commas. The
 * term start is kept as a single row, with a remembered read that spares repeated logins a query.
 * Statements need the tables to exist, so the public methods ensure them first, directly or
 * through a helper; the shortcut for an unchanged term start needs no statement at all.
 */
#include "store/CourceDataService.h"

#include "Entity/CourceVO.h"
#include "kit/foundation/SharedInstance.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

#include <cstdint>
#include <string>

namespace pellak {

namespace {

// The order is a contract: readCourseSlot reads these columns by position, 0 to 11, and
// upsertCourseSlot lists its values in the same order. A new column has to be added in all of
// these places, in the UPDATE and in the table definition. "end" is quoted because END is an SQL
// keyword.
constexpr const char* kCourseColumns = "ctid, usercourseid, classrome, weeks, day, begin, \"end\", "
                                       "coursename, teacherName, teacherid, userid, remarks";

void ensureCourseTables(kit::sql::Database& context) {
    // Created on first use, like every table of the object store, and checked once while the
    // store stays open.
    ObjectStore::ensureTable(context, "SchoolOpenEnity", "schooolOpen TEXT");
    // The index leads with userid, so it serves the queries for one user's slots as well as the
    // lookup by userid and ctid that precedes each update.
    ObjectStore::ensureTable(
        context, "CourseTimeEntity",
        "ctid TEXT, usercourseid TEXT, classrome TEXT, weeks TEXT, day TEXT, begin TEXT,"
        " \"end\" TEXT, coursename TEXT, teacherName TEXT, teacherid TEXT, userid TEXT,"
        " remarks TEXT",
        "CREATE INDEX IF NOT EXISTS CourseTimeEntityOwner ON CourseTimeEntity(userid, ctid)");
}

// A slot the server has not stored yet carries no id, "-1" (the editor's new slot) or "0" (the
// academic system's).
bool slotHasServerId(const std::string& ctid) {
    // These ids are shared by many slots, so matching on them would let one new slot overwrite
    // another.
    return !ctid.empty() && ctid != "-1" && ctid != "0";
}

// The week or weekday as the stored lists write it: a plain decimal number without leading
// zeros; nothing for any other text.
std::optional<std::string> weekNumberText(const std::string& text) {
    // The digit check keeps std::stoi from throwing, and the limit of four characters keeps the
    // number far inside the range of int. Signs, spaces and longer texts are refused.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    // The round trip through a number drops leading zeros: "07" becomes "7", which is how the list
    // has it, and "0000" becomes "0".
    return std::to_string(std::stoi(text));
}

// Expects a row selected with kCourseColumns, since the columns are read by position. The last
// five fields are optional in the record and are read as such.
std::shared_ptr<CourseTime> readCourseSlot(const kit::sql::Statement& row) {
    auto slot = CourseTime::create();
    slot->ctid = row.text(0);
    slot->usercourseid = row.text(1);
    slot->classrome = row.text(2);
    // ",1,2,12," becomes "1,2,12", and ",,", an empty list, becomes an empty text. The size test
    // also keeps size() - 2 from wrapping round on a text shorter than two characters.
    std::string weeks = row.text(3);
    // Stored wrapped in commas; the record carries the plain list.
    slot->weeks = weeks.size() >= 2 ? weeks.substr(1, weeks.size() - 2) : std::string();
    slot->day = row.text(4);
    slot->begin = row.text(5);
    slot->end = row.text(6);
    slot->coursename = row.optionalText(7);
    slot->teacherName = row.optionalText(8);
    slot->teacherid = row.optionalText(9);
    slot->userid = row.optionalText(10);
    slot->remarks = row.optionalText(11);
    return slot;
}

// The where text becomes part of the SQL, so it must be fixed text from the code, with one
// placeholder for each entry of values; anything from outside belongs in values. It may also carry
// the ORDER BY. A statement that cannot be prepared or bound gives an empty list, the same as no
// match.
std::vector<std::shared_ptr<CourseTime>> readCourseSlots(kit::sql::Database& context,
                                                         const std::string& where,
                                                         const std::vector<kit::Value>& values) {
    ensureCourseTables(context);
    std::vector<std::shared_ptr<CourseTime>> slots;
    auto query = context.prepare(std::string("SELECT ") + kCourseColumns + " FROM CourseTimeEntity " + where);
    if (!query || !query.bindAll(values)) {
        return slots;
    }
    while (query.step() == kit::sql::Step::Row) {
        slots.push_back(readCourseSlot(query));
    }
    return slots;
}

// Stops at the first match instead of building records. A failing statement counts as no row, so
// false does not prove that the row is absent.
bool courseRowExists(kit::sql::Database& context, const std::string& where,
                     const std::vector<kit::Value>& values) {
    ensureCourseTables(context);
    auto query = context.prepare("SELECT 1 FROM CourseTimeEntity " + where + " LIMIT 1");
    return query && query.bindAll(values) && query.step() == kit::sql::Step::Row;
}

// Tries to update the row with the slot's ctid and userid, and inserts when there is none. The
// tables must exist already, because this does not ensure them. The name, teacher, owner and
// remarks come from the parameters, not from the slot's own fields. False means that a statement
// failed, which replaceCourceTimes uses to give up the whole replacement.
bool upsertCourseSlot(const CourseTime& slot, const std::string& courseName, const std::string& teacherName,
                      const std::string& teacherid, const std::string& userid, const std::string& remarks,
                      kit::sql::Database& context) {
    // The commas at both ends make the first and last week findable too: "1,2,12" is stored as
    // ",1,2,12,", where ",1," and ",12," both match, while ",11," does not.
    const std::vector<kit::Value> values = {kit::Value(slot.ctid),      kit::Value(slot.usercourseid),
                                            kit::Value(slot.classrome), kit::Value("," + slot.weeks + ","),
                                            kit::Value(slot.day),       kit::Value(slot.begin),
                                            kit::Value(slot.end),       kit::Value(courseName),
                                            kit::Value(teacherName),    kit::Value(teacherid),
                                            kit::Value(userid),         kit::Value(remarks)};
    if (slotHasServerId(slot.ctid)) {
        // The first row of the key takes the values; further rows of the same key stay.
        auto values2 = values;
        // The UPDATE has fourteen placeholders: the twelve columns, then the ctid and userid that
        // pick the row.
        values2.push_back(kit::Value(slot.ctid));
        values2.push_back(kit::Value(userid));
        auto update = context.prepare(
            "UPDATE CourseTimeEntity SET ctid = ?, usercourseid = ?, classrome = ?, weeks = ?, day = ?, "
            "begin = ?,"
            " \"end\" = ?, coursename = ?, teacherName = ?, teacherid = ?, userid = ?, remarks = ?"
            " WHERE rowid = (SELECT rowid FROM CourseTimeEntity WHERE ctid = ? AND userid = ? ORDER BY rowid"
            " LIMIT 1)");
        if (!update || !update.bindAll(values2) || update.step() == kit::sql::Step::Error) {
            return false;
        }
        // Has to be read straight after the update, before another statement changes the count.
        // Zero means that no row has this ctid for this user, and the slot goes on to the insert.
        if (context.changes() > 0) {
            return true;
        }
    }
    // A slot without a server id is always a row of its own, under the row's own key.
    return static_cast<bool>(context.run(std::string("INSERT INTO CourseTimeEntity(") + kCourseColumns +
                                             ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                         values));
}

// Tells a real term start from a missing one: null, the literal text "(null)" and text made only
// of white space do not count.
bool termStartVisible(const std::optional<std::string>& text) {
    return text && *text != "(null)" && text->find_first_not_of(" \t\r\n") != std::string::npos;
}

} // namespace

std::shared_ptr<CourceDataService> CourceDataService::sharedInstance() {
    return kit::sharedInstanceOf<CourceDataService>().get(
        [] { return std::make_shared<CourceDataService>(); });
}

// Drops the shared reference only; a caller that still holds the pointer keeps its object alive.
void CourceDataService::distroyInstance() {
    kit::sharedInstanceOf<CourceDataService>().reset();
}

// ---- Time slots, writing -------------------------------------------------------------------------

void CourceDataService::createOrUpdateCourceTime(const CourseTime& slot, const std::string& courseName,
                                                 const std::string& teacherName, const std::string& teacherid,
                                                 const std::string& userid, const std::string& remarks,
                                                 kit::sql::Database& context) {
    // Handles one slot without a transaction of its own. The overload further down that takes a
    // date shares the name but stores the term start.
    ensureCourseTables(context);
    upsertCourseSlot(slot, courseName, teacherName, teacherid, userid, remarks, context);
}

// Swaps all of a user's slots in one transaction. Every failure returns before commit(), so the
// deletion is never committed without the new slots. An empty list simply clears the user's
// timetable.
bool CourceDataService::replaceCourceTimes(const std::string& userid, const std::vector<SlotOfCourse>& slots,
                                           kit::sql::Database& context) {
    ensureCourseTables(context);
    kit::sql::Transaction transaction(context);
    if (!transaction.status() ||
        !context.run("DELETE FROM CourseTimeEntity WHERE userid = ?", {kit::Value(userid)})) {
        return false;
    }
    for (const auto& entry : slots) {
        // Null slots are skipped, and an empty owner means the user being replaced. Rows of any
        // other owner were not deleted above, so their slots update existing rows. If a server id
        // occurs twice for one owner, the later entry overwrites the earlier one, while two slots
        // with "-1" give two rows.
        if (entry.slot &&
            !upsertCourseSlot(*entry.slot, entry.courseName, entry.teacherName, entry.teacherid,
                              entry.owner.empty() ? userid : entry.owner, entry.remarks, context)) {
            return false;
        }
    }
    return static_cast<bool>(transaction.commit());
}

void CourceDataService::deleteCourceTimeByUserId(const std::string& userid, kit::sql::Database& context) {
    ensureCourseTables(context);
    context.run("DELETE FROM CourseTimeEntity WHERE userid = ?", {kit::Value(userid)});
}

void CourceDataService::deleteCourceTimeByUserId(const std::string& userid, const std::string& courseId,
                                                 kit::sql::Database& context) {
    ensureCourseTables(context);
    // The course id is matched together with the user, so other users' slots of the same course
    // stay.
    context.run("DELETE FROM CourseTimeEntity WHERE userid = ? AND usercourseid = ?",
                {kit::Value(userid), kit::Value(courseId)});
}

void CourceDataService::deleteAllCourceTime(kit::sql::Database& context) {
    ensureCourseTables(context);
    context.run("DELETE FROM CourseTimeEntity");
}

// Matches the ctid whoever owns the slot. An id such as "-1" is shared by slots the server has not
// stored, so passing it removes all rows that carry it.
void CourceDataService::deleteCourceTime(const std::string& ctid, kit::sql::Database& context) {
    ensureCourseTables(context);
    context.run("DELETE FROM CourseTimeEntity WHERE ctid = ?", {kit::Value(ctid)});
}

// ---- Time slots, reading -------------------------------------------------------------------------

std::vector<std::shared_ptr<CourseTime>>
CourceDataService::selectCourceTimeByWeek(const std::string& week, const std::string& userid,
                                          kit::sql::Database& context) {
    // Normalised first, because the stored list has no leading zeros: "03" searches for ",3,". A
    // text that is no week number returns an empty list without touching the database.
    const auto number = weekNumberText(week);
    if (!number) {
        return {};
    }
    // The stored list is wrapped in commas, so ",N," matches exactly the listed week N.
    return readCourseSlots(context, "WHERE userid = ? AND instr(weeks, ?) > 0 ORDER BY rowid",
                           {kit::Value(userid), kit::Value("," + *number + ",")});
}

// Tells whether the user has a slot in the given week on the given day. Despite its name, weekNum
// is compared with the day column, as exact text, and unlike week it is not normalised, so it must
// be written as stored.
bool CourceDataService::selectCourceTimeByWeek(const std::string& week, const std::string& userid,
                                               const std::string& weekNum, kit::sql::Database& context) {
    const auto number = weekNumberText(week);
    if (!number) {
        return false;
    }
    return courseRowExists(context, "WHERE userid = ? AND instr(weeks, ?) > 0 AND day = ?",
                           {kit::Value(userid), kit::Value("," + *number + ","), kit::Value(weekNum)});
}

std::vector<std::shared_ptr<CourseTime>>
CourceDataService::selectCourceTimeByID(const std::string& courseId, const std::string& userid,
                                        kit::sql::Database& context) {
    // day is a text column, so the days sort as text; rowid then keeps slots of the same day in
    // the order they were inserted.
    return readCourseSlots(context, "WHERE usercourseid = ? AND userid = ? ORDER BY day, rowid",
                           {kit::Value(courseId), kit::Value(userid)});
}

std::vector<std::shared_ptr<CourseTime>>
CourceDataService::selectCourceTimeByID(const std::string& courseId, kit::sql::Database& context) {
    // Without a user the result can mix the slots of several users who have this course; each
    // record's userid tells them apart.
    return readCourseSlots(context, "WHERE usercourseid = ? ORDER BY day, rowid", {kit::Value(courseId)});
}

bool CourceDataService::selectIsCourceTimeByUserId(const std::string& userid, kit::sql::Database& context) {
    return courseRowExists(context, "WHERE userid = ?", {kit::Value(userid)});
}

std::vector<std::shared_ptr<CourseTime>>
CourceDataService::selectCourseWithUserID(const std::string& userid, kit::sql::Database& context) {
    return readCourseSlots(context, "WHERE userid = ? ORDER BY rowid", {kit::Value(userid)});
}

bool CourceDataService::selectIsCource(const std::string& ctid, const std::string& userid,
                                       kit::sql::Database& context) {
    // An id shared by unsaved slots, such as "-1", says only that the user has some such slot, not
    // which one.
    return courseRowExists(context, "WHERE ctid = ? AND userid = ?", {kit::Value(ctid), kit::Value(userid)});
}

std::vector<std::shared_ptr<CourseTime>> CourceDataService::selectCourceTimeAll(kit::sql::Database& context) {
    return readCourseSlots(context, "ORDER BY rowid", {});
}

// ---- Term start ----------------------------------------------------------------------------------

void CourceDataService::createOrUpdateCourceTime(const std::string& date, kit::sql::Database& context) {
    // Every login brings the term start again, nearly always the one already kept alone. The
    // last read that found it so is remembered while the store's data version stays the same
    // (nothing written or rolled back on the connection, no other connection's commit, the store
    // not reopened or set aside): then nothing is read at all.
    struct Alone {
        kit::sql::ReadMark read;
        std::string date;
    };
    // One remembered read serves every call, whichever database is passed; holds(context) decides
    // whether it applies to this one.
    static Alone alone;
    if (alone.read.holds(context) && alone.date == date) {
        return;
    }
    ensureCourseTables(context);
    {
        // Taken before the query, so a change that lands during the read makes the mark outdated
        // instead of being covered by it.
        const std::uint64_t version = context.dataVersion();
        // An aggregate query returns one row even for an empty table, with a count of 0. When the
        // count is 1, MAX is simply that row's text; with two or more rows the table is rewritten
        // below, even if one of them has the right date.
        auto kept = context.prepare("SELECT COUNT(*), MAX(schooolOpen) FROM SchoolOpenEnity");
        if (kept && kept.step() == kit::sql::Step::Row && kept.integer(0) == 1 &&
            kept.optionalText(1) == date) {
            alone.read.set(context, version);
            alone.date = date;
            return;
        }
    }
    // What is written does not depend on what was there.
    kit::sql::Transaction transaction(context);
    // Deleting and inserting inside one transaction means that another connection never sees the
    // table without a term start.
    deleteAllOpenTime(context);
    // The insert is skipped only if the date is still there after the delete, so the date cannot
    // end up in two rows.
    if (!selectOpenTime(date, context)) {
        context.run("INSERT INTO SchoolOpenEnity(schooolOpen) VALUES(?)", {kit::Value(date)});
    }
    // Nothing is remembered here: the next call with the same date reads the table once, finds the
    // date alone and sets the mark then.
    transaction.commit();
}

// Compares the exact text, so the same day written in another format is not found.
bool CourceDataService::selectOpenTime(const std::string& date, kit::sql::Database& context) {
    ensureCourseTables(context);
    auto query = context.prepare("SELECT 1 FROM SchoolOpenEnity WHERE schooolOpen = ? LIMIT 1");
    return query && query.bind(1, date) && query.step() == kit::sql::Step::Row;
}

void CourceDataService::deleteAllOpenTime(kit::sql::Database& context) {
    ensureCourseTables(context);
    context.run("DELETE FROM SchoolOpenEnity");
}

// Removes rows that termStartVisible rejects and leaves the valid ones, even if there are several.
void CourceDataService::deleteErrorOpenTime(kit::sql::Database& context) {
    ensureCourseTables(context);
    // The rowids are collected first and deleted after the loop, so the table is not changed while
    // the query is still stepping through it.
    std::vector<std::int64_t> bad;
    auto query = context.prepare("SELECT rowid, schooolOpen FROM SchoolOpenEnity");
    while (query.step() == kit::sql::Step::Row) {
        if (!termStartVisible(query.optionalText(1))) {
            bad.push_back(query.integer(0));
        }
    }
    for (const auto rowid : bad) {
        context.run("DELETE FROM SchoolOpenEnity WHERE rowid = ?", {kit::Value(rowid)});
    }
}

// The valid row inserted last wins, and invalid ones are passed over: rows "A", "B" and "(null)"
// give "B". An empty string means that no usable term start is stored.
std::string CourceDataService::getSchoolOpenTime(kit::sql::Database& context) {
    ensureCourseTables(context);
    std::string result;
    auto query = context.prepare("SELECT schooolOpen FROM SchoolOpenEnity ORDER BY rowid");
    while (query.step() == kit::sql::Step::Row) {
        const auto text = query.optionalText(0);
        if (termStartVisible(text)) {
            result = *text;
        }
    }
    return result;
}

} // namespace pellak
