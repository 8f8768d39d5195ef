/*
 * Keeps posts in one SQLite table, filed by school, on a database handle that the caller passes
 * in. Methods make sure the table exists before they touch it, and do nothing or return nothing
 * when that fails. Saving looks for an existing row and updates it, or inserts a new one. Reads
 * share one column list and one row decoder, whose orders have to match. Reads and most deletions
 * cover the signed-in user's school, while deleteAllCircle and clearUserFlags work across schools.
 */
#include "circle/CircleListService.h"

#include "Entity/CircleListVO.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/SharedInstance.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"
#include "util/Common.h"

#include <string>

namespace pellak {

namespace {

// A new column has to be added here, in the value list and both statements of saveCircle, and, if
// it is to be read back, in kSelect and rowToPost.
constexpr const char* kColumns =
    "circleId TEXT, redisKey TEXT, userId TEXT, nickname TEXT, sex TEXT, header TEXT, "
    "organizationName TEXT, organizationId TEXT, schoolId TEXT, gmtCreate TEXT, text TEXT, info TEXT, "
    "type TEXT, groupId TEXT, thumbsUser TEXT, commentText TEXT, commentTime TEXT, thumbs INTEGER, "
    "thumbed INTEGER, collected INTEGER, comments INTEGER, settop INTEGER, commented INTEGER";

// The columns read back into a record (commentTime is written, never read).
constexpr const char* kSelect =
    "SELECT circleId, redisKey, userId, nickname, sex, header, organizationName, organizationId, schoolId, "
    "gmtCreate, text, info, type, groupId, thumbsUser, commentText, thumbs, thumbed, collected, comments, "
    "settop, commented FROM CircleInfoEntity ";

// Called at the start of each operation. It can be repeated at will, since the indexes are created
// only if missing. False means the table could not be made ready, and callers then leave the
// database alone.
bool ensure(kit::sql::Database& context) {
    if (!ObjectStore::ensureTable(context, CircleListService::kTable, kColumns)) {
        return false;
    }
    // Lookups by key and the pages of a group go by index, so a large cache answers as fast as a
    // small one.
    context.exec("CREATE INDEX IF NOT EXISTS CircleInfoEntityById ON CircleInfoEntity(schoolId, circleId);"
                 "CREATE INDEX IF NOT EXISTS CircleInfoEntityByKey ON CircleInfoEntity(schoolId, redisKey);"
                 "CREATE INDEX IF NOT EXISTS CircleInfoEntityByGroup "
                 "ON CircleInfoEntity(schoolId, groupId, gmtCreate, circleId);"
                 "CREATE INDEX IF NOT EXISTS CircleInfoEntityByTime "
                 "ON CircleInfoEntity(schoolId, gmtCreate, circleId);");
    return true;
}

// Keeps a missing text apart from an empty one, so a field that was absent does not turn into "".
kit::Value optionalValue(const std::optional<std::string>& text) {
    return text ? kit::Value(*text) : kit::Value();
}

// The school a post is kept under: its own, else the signed-in user's.
std::string schoolOf(const CircleListVO& post) {
    return circle::valid(post.schoolId) ? *post.schoolId : circle::currentSchool();
}

// The record holds the comment count as text while its column is an integer. An absent count stays
// absent instead of being stored as 0.
std::optional<std::int64_t> commentCount(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return kit::Value(*text).integerValue();
}

// The numbers are positions in kSelect, not in the table. kSelect leaves out commentTime, so
// thumbs is 16 here although it is 17 in kColumns; a column added in the middle shifts those after
// it.
std::shared_ptr<CircleListVO> rowToPost(const kit::sql::Statement& row) {
    auto post = CircleListVO::create();
    post->circleId = row.optionalText(0);
    post->circleRedisKey = row.optionalText(1);
    post->userId = row.optionalText(2);
    post->nickname = row.optionalText(3);
    post->sex = row.optionalText(4);
    post->header = row.optionalText(5);
    post->organizationName = row.optionalText(6);
    post->organizationId = row.optionalText(7);
    post->schoolId = row.optionalText(8);
    post->gmtCreate = row.optionalText(9);
    post->text = row.optionalText(10);
    post->info = row.optionalText(11);
    post->type = row.optionalText(12);
    post->groupId = row.optionalText(13);
    post->thumbsUser = row.optionalText(14);
    post->commentText = row.optionalText(15);
    post->thumbs = row.integer(16);
    post->thumbed = row.integer(17);
    post->collected = row.integer(18);
    // A count stored as null leaves comments unset, where reading it as an integer would turn it
    // into "0".
    if (!row.isNull(19)) {
        post->comments = std::to_string(row.integer(19));
    }
    post->settop = row.integer(20) != 0;
    post->commented = row.integer(21);
    return post;
}

// Reads on from the statement's current position, so its parameters have to be bound before. Any
// step result other than a row ends the list.
std::vector<std::shared_ptr<CircleListVO>> collect(kit::sql::Statement& query) {
    std::vector<std::shared_ptr<CircleListVO>> list;
    while (query.step() == kit::sql::Step::Row) {
        list.push_back(rowToPost(query));
    }
    return list;
}

// Turns an empty list into nothing. Callers therefore cannot tell an empty result from a table
// that was not ready, as both arrive as nullopt.
std::optional<std::vector<std::shared_ptr<CircleListVO>>>
orNothing(std::vector<std::shared_ptr<CircleListVO>> list) {
    if (list.empty()) {
        return std::nullopt;
    }
    return list;
}

} // namespace

// The instance is made by the function given here when there is none yet.
std::shared_ptr<CircleListService> CircleListService::sharedInstance() {
    return kit::sharedInstanceOf<CircleListService>().get(
        [] { return std::make_shared<CircleListService>(); });
}

// The next sharedInstance call makes a new object. Stored posts are not affected, as they live in
// the database.
void CircleListService::distroyInstance() {
    kit::sharedInstanceOf<CircleListService>().reset();
}

// Null entries are skipped. Each post is written on its own and no transaction is opened here, so
// a list that has to be stored as a whole needs one around this call.
void CircleListService::saveCircleList(const std::vector<std::shared_ptr<CircleListVO>>& list,
                                       kit::sql::Database& context) {
    for (const auto& post : list) {
        if (post) {
            saveCircle(*post, context);
        }
    }
}

// Updates the row already kept for this post, or inserts one. A post with a valid id is matched by
// id alone, and the redisKey is used only when there is no valid id. Both searches stay within the
// post's school, so the same id under two schools gives two rows.
void CircleListService::saveCircle(const CircleListVO& post, kit::sql::Database& context) {
    if (!ensure(context)) {
        return;
    }
    // May differ from the signed-in user's school. Such a post is stored, but the reads below do
    // not return it while another school is current.
    const std::string school = schoolOf(post);
    const bool byId = circle::valid(post.circleId);
    // The indexes are not unique, so several rows could match; the one with the highest rowid is
    // then updated.
    auto find =
        context.prepare(byId ? "SELECT rowid FROM CircleInfoEntity WHERE schoolId = ? AND circleId = ? "
                               "ORDER BY rowid DESC LIMIT 1"
                             : "SELECT rowid FROM CircleInfoEntity WHERE schoolId = ? AND redisKey = ? "
                               "ORDER BY rowid DESC LIMIT 1");
    find.bind(1, school);
    find.bind(2, optionalValue(byId ? post.circleId : post.circleRedisKey));
    std::optional<std::int64_t> rowid;
    if (find.step() == kit::sql::Step::Row) {
        rowid = find.integer(0);
    }
    const auto comments = commentCount(post.comments);
    // The order has to match both the SET list and the INSERT columns below, since the values are
    // bound by position. The school is the resolved one, so a post without its own can still be
    // found by school later.
    std::vector<kit::Value> values = {optionalValue(post.circleId),
                                      optionalValue(post.circleRedisKey),
                                      optionalValue(post.userId),
                                      optionalValue(post.nickname),
                                      optionalValue(post.sex),
                                      optionalValue(post.header),
                                      optionalValue(post.organizationName),
                                      optionalValue(post.organizationId),
                                      kit::Value(school),
                                      optionalValue(post.gmtCreate),
                                      optionalValue(post.text),
                                      optionalValue(post.info),
                                      optionalValue(post.type),
                                      optionalValue(post.groupId),
                                      optionalValue(post.thumbsUser),
                                      optionalValue(post.commentText),
                                      optionalValue(post.commentTime),
                                      kit::Value(post.thumbs),
                                      kit::Value(post.thumbed),
                                      kit::Value(post.collected),
                                      comments ? kit::Value(*comments) : kit::Value(),
                                      kit::Value(post.settop ? 1 : 0),
                                      kit::Value(post.commented)};
    // The rowid goes last, for the final placeholder in WHERE. The update writes the full set of
    // columns, so a field missing from this post replaces what was stored before; pass complete
    // records.
    if (rowid) {
        values.push_back(kit::Value(*rowid));
        context.run(
            "UPDATE CircleInfoEntity SET circleId = ?, redisKey = ?, userId = ?, nickname = ?, sex = ?, "
            "header = ?, organizationName = ?, organizationId = ?, schoolId = ?, gmtCreate = ?, text = ?, "
            "info = ?, type = ?, groupId = ?, thumbsUser = ?, commentText = ?, commentTime = ?, "
            "thumbs = ?, thumbed = ?, collected = ?, comments = ?, settop = ?, commented = ? "
            "WHERE rowid = ?",
            values);
    } else {
        context.run("INSERT INTO CircleInfoEntity(circleId, redisKey, userId, nickname, sex, header, "
                    "organizationName, organizationId, schoolId, gmtCreate, text, info, type, groupId, "
                    "thumbsUser, commentText, commentTime, thumbs, thumbed, collected, comments, settop, "
                    "commented) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    values);
    }
}

// Returns the pinned posts, newest first. Group 0 stands for no group filter.
std::optional<std::vector<std::shared_ptr<CircleListVO>>>
CircleListService::getTopCircleListWithType(std::int32_t group, kit::sql::Database& context) {
    if (!ensure(context)) {
        return std::nullopt;
    }
    auto query = context.prepare(
        group != 0
            ? std::string(kSelect) +
                  "WHERE schoolId = ?1 AND groupId = ?2 AND settop = 1 ORDER BY gmtCreate DESC, circleId DESC"
            : std::string(kSelect) +
                  "WHERE schoolId = ?1 AND settop = 1 ORDER BY gmtCreate DESC, circleId DESC");
    query.bind(1, circle::currentSchool());
    // Without a group the statement has no ?2, so nothing may be bound to it. The number is bound
    // as text because groupId is a TEXT column.
    if (group != 0) {
        query.bind(2, std::to_string(group));
    }
    return orNothing(collect(query));
}

// Returns the posts of a group, or of the whole school for 0, with no limit on their number.
// Pinned posts are included at their place by time and not moved to the front.
std::optional<std::vector<std::shared_ptr<CircleListVO>>>
CircleListService::getCircleListWithType(std::int32_t group, kit::sql::Database& context) {
    if (!ensure(context)) {
        return std::nullopt;
    }
    auto query = context.prepare(
        group != 0 ? std::string(kSelect) +
                         "WHERE schoolId = ?1 AND groupId = ?2 ORDER BY gmtCreate DESC, circleId DESC"
                   : std::string(kSelect) + "WHERE schoolId = ?1 ORDER BY gmtCreate DESC, circleId DESC");
    query.bind(1, circle::currentSchool());
    if (group != 0) {
        query.bind(2, std::to_string(group));
    }
    return orNothing(collect(query));
}

// Reads one page, continuing after the post whose time and id are given; without a key it starts
// at the newest. Because it continues from a key and not from an offset, newer posts saved between
// two calls do not shift the next page. An empty list means the end, a count of 0 or a table that
// was not ready.
std::vector<std::shared_ptr<CircleListVO>>
CircleListService::getCircleListPage(std::int32_t group, const std::optional<PageKey>& after,
                                     std::size_t count, kit::sql::Database& context) {
    if (!ensure(context) || count == 0) {
        return {};
    }
    std::string sql = kSelect;
    sql += group != 0 ? "WHERE schoolId = ?1 AND groupId = ?2 " : "WHERE schoolId = ?1 ";
    // The condition mirrors the ORDER BY, or posts would be repeated or skipped between pages.
    // After a post with id "20", one of the same time with id "19" still follows, while "21" was
    // already on an earlier page. Ids compare as text, so "9" ranks above "10", but sorting and
    // condition agree on that.
    if (after) {
        sql += "AND (gmtCreate < ?3 OR (gmtCreate = ?3 AND circleId < ?4)) ";
    }
    // The fixed number ?5 lets the limit be bound the same way whether or not the group and key
    // parameters are present.
    sql += "ORDER BY gmtCreate DESC, circleId DESC LIMIT ?5";
    auto query = context.prepare(sql);
    query.bind(1, circle::currentSchool());
    if (group != 0) {
        query.bind(2, std::to_string(group));
    }
    if (after) {
        query.bind(3, after->gmtCreate);
        query.bind(4, after->circleId);
    }
    query.bind(5, static_cast<std::int64_t>(count));
    return collect(query);
}

// Keeps the order of the given entries instead of sorting by time, and runs one query per entry.
// Entries that are not dictionaries and posts that are not stored are left out, so the result can
// be shorter than ids; an entry given twice returns twice.
std::vector<std::shared_ptr<CircleListVO>>
CircleListService::getCircleListWithIds(const kit::Array& ids, kit::sql::Database& context) {
    std::vector<std::shared_ptr<CircleListVO>> list;
    for (const auto& entry : ids) {
        if (!entry.isDictionary()) {
            continue;
        }
        const kit::Value id = entry["circleId"];
        std::shared_ptr<CircleListVO> post;
        // A usable id decides alone: when no post has it, the key is not tried. The id is checked
        // in its text form, so a number works too.
        if (!id.isNone() && !id.isNull() && Common::judgeValidString(kit::Value(id.stringValue()))) {
            post = getCircleWithId(id.stringValue(), context);
        } else {
            const kit::Value key = entry["circleRedisKey"];
            if (key.isText() || key.isNumber()) {
                post = getCircleWithCircleKey(key.stringValue(), context);
            }
        }
        if (post) {
            list.push_back(post);
        }
    }
    return list;
}

// Looks only in the current school and returns null when nothing is found. Each call builds a new
// record, so changes to it reach the table only through saveCircle.
std::shared_ptr<CircleListVO> CircleListService::getCircleWithId(const std::string& circleId,
                                                                 kit::sql::Database& context) {
    if (!ensure(context)) {
        return nullptr;
    }
    auto query = context.prepare(std::string(kSelect) + "WHERE schoolId = ? AND circleId = ? LIMIT 1");
    query.bind(1, circle::currentSchool());
    query.bind(2, circleId);
    return query.step() == kit::sql::Step::Row ? rowToPost(query) : nullptr;
}

// Finds posts by their redisKey, for entries that carry no usable id, under the same school rule
// as getCircleWithId.
std::shared_ptr<CircleListVO> CircleListService::getCircleWithCircleKey(const std::string& redisKey,
                                                                        kit::sql::Database& context) {
    if (!ensure(context)) {
        return nullptr;
    }
    auto query = context.prepare(std::string(kSelect) + "WHERE schoolId = ? AND redisKey = ? LIMIT 1");
    query.bind(1, circle::currentSchool());
    query.bind(2, redisKey);
    return query.step() == kit::sql::Step::Row ? rowToPost(query) : nullptr;
}

// Removes each matching row, not just the latest, choosing id or key as saveCircle does. It
// searches the signed-in user's school even if the post names another one.
void CircleListService::deleteCircle(const CircleListVO& post, kit::sql::Database& context) {
    if (!ensure(context)) {
        return;
    }
    if (circle::valid(post.circleId)) {
        context.run("DELETE FROM CircleInfoEntity WHERE schoolId = ? AND circleId = ?",
                    {kit::Value(circle::currentSchool()), kit::Value(*post.circleId)});
    } else {
        context.run("DELETE FROM CircleInfoEntity WHERE schoolId = ? AND redisKey = ?",
                    {kit::Value(circle::currentSchool()), optionalValue(post.circleRedisKey)});
    }
}

// Group 0 clears the whole current school; other schools keep their posts.
void CircleListService::deleteAllCircleWithType(std::int32_t group, kit::sql::Database& context) {
    if (!ensure(context)) {
        return;
    }
    if (group != 0) {
        context.run("DELETE FROM CircleInfoEntity WHERE schoolId = ? AND groupId = ?",
                    {kit::Value(circle::currentSchool()), kit::Value(std::to_string(group))});
    } else {
        context.run("DELETE FROM CircleInfoEntity WHERE schoolId = ?", {kit::Value(circle::currentSchool())});
    }
}

// Unlike the deletions above it has no school filter and empties the table. A null context is
// accepted and does nothing.
void CircleListService::deleteAllCircle(kit::sql::Database* context) {
    if (!context || !ensure(*context)) {
        return;
    }
    context->run("DELETE FROM CircleInfoEntity");
}

// Resets what belongs to the user personally, in the rows of each school, and keeps the posts
// themselves. The like count and the names in thumbsUser stay as they were stored.
void CircleListService::clearUserFlags(kit::sql::Database& context) {
    if (!ensure(context)) {
        return;
    }
    context.run("UPDATE CircleInfoEntity SET thumbed = 0, collected = 0, commented = 0, commentText = NULL, "
                "commentTime = NULL");
}

} // namespace pellak
