/*
 * Keeps playback progress per video and user in one table and carries it between that table and
 * the caller's VideoEntity. Each public method first makes sure of the table, then reads the user
 * id afresh from the user defaults, so a change of user takes effect at the next call. Reading
 * also creates: a video without a row gets one at zero. Updating writes only where exactly one row
 * exists, so a video has to be selected or created before its progress can be saved.
 */
#include "store/InterestClassDirctoryService.h"

#include "CoreLib/DebugLog.h"
#include "Entity/VideoEntity.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

#include <iterator>
#include <string>
#include <vector>

namespace pellak {

namespace {

constexpr const char* kDirctoryTable = "InterestClassDirctory";
// The columns of a store written before progress was kept per user: the owner's column is added
// to such a table (instead of the store being set aside), its rows owning nobody yet.
constexpr const char* kUnownedColumns[] = {"subcategoryId", "videoId", "playtime", "alltime", "isPlayFinish"};

void ensureDirctoryTable(kit::sql::Database& context) {
    std::vector<std::string> columns;
    if (auto info = context.prepare("PRAGMA table_info(\"InterestClassDirctory\")")) {
        while (info.step() == kit::sql::Step::Row) {
            columns.push_back(info.text("name"));
        }
    }
    // The lists are equal only when names, order and count all match, so the column is added once:
    // with userId there are six names against five. A missing table or a failed read gives another
    // list and goes straight on to ensureTable.
    if (columns == std::vector<std::string>(std::begin(kUnownedColumns), std::end(kUnownedColumns))) {
        context.exec("ALTER TABLE \"InterestClassDirctory\" ADD COLUMN userId TEXT");
    }
    // userId stands last because ADD COLUMN appends it and ensureTable compares names in order;
    // declared elsewhere, the widened table would not fit and the store would be set aside.
    ObjectStore::ensureTable(
        context, kDirctoryTable,
        "subcategoryId TEXT, videoId TEXT, playtime REAL, alltime REAL, isPlayFinish INTEGER, userId TEXT");
}

// Inserts and lookups both use the id as text, 42 as "42", to match the TEXT columns.
std::string videoKey(std::int64_t id) {
    return std::to_string(id);
}

// The signed-in user, whose rows are read and written; "" for nobody.
std::string ownerId() {
    const kit::Value stored =
        kit::UserDefaults::standard().objectForKey(InterestClassDirctoryService::kUserIdKey);
    return stored.isNil() ? std::string() : stored.description();
}

// The user's rows of the video, or none when the lookup fails.
int dirctoryRowsOf(const VideoEntity& video, const std::string& owner, kit::sql::Database& context) {
    auto query =
        context.prepare("SELECT COUNT(*) FROM InterestClassDirctory WHERE videoId = ? AND userId = ?");
    if (!query || !query.bindAll({kit::Value(videoKey(video.videoId)), kit::Value(owner)})) {
        return 0;
    }
    return query.step() == kit::sql::Step::Row ? static_cast<int>(query.integer(0)) : 0;
}

// Rows kept before progress was filed per user go to the first user who looks for the video: the
// person who watched then was most likely the device's owner, and nobody else will see them.
void adoptUnownedRows(const VideoEntity& video, const std::string& owner, kit::sql::Database& context) {
    if (owner.empty()) {
        return;
    }
    context.run("UPDATE InterestClassDirctory SET userId = ? WHERE videoId = ? AND userId IS NULL",
                {kit::Value(owner), kit::Value(videoKey(video.videoId))});
}

void logSaveFailure(const kit::sql::Status& status) {
    if (!status) {
        XTLog::debugLog("Whoops, couldn't save: " + status.message);
    }
}

} // namespace

void InterestClassDirctoryService::selectInterestClassDirctoryById(VideoEntity& video,
                                                                   kit::sql::Database& context) {
    ensureDirctoryTable(context);
    const std::string owner = ownerId();
    int rows = dirctoryRowsOf(video, owner, context);
    if (rows == 0) {
        adoptUnownedRows(video, owner, context);
        // Counted again because adoption can yield several rows: two unowned ones give 2, which
        // enters neither branch below and leaves the record untouched.
        rows = dirctoryRowsOf(video, owner, context);
    }
    if (rows == 1) {
        auto query = context.prepare("SELECT playtime, alltime, isPlayFinish FROM InterestClassDirctory "
                                     "WHERE videoId = ? AND userId = ?");
        if (query && query.bindAll({kit::Value(videoKey(video.videoId)), kit::Value(owner)}) &&
            query.step() == kit::sql::Step::Row) {
            video.playTime = query.real(0);
            video.alltime = query.real(1);
            video.isPlayFinish = query.integer(2) != 0;
        }
    } else if (rows == 0) {
        // The record is zeroed to agree with the row inserted next, which takes only the ids from
        // it.
        video.isPlayFinish = false;
        video.alltime = 0;
        video.playTime = 0;
        createOrUpdateInterestClassDirctory(video, context);
    }
}

void InterestClassDirctoryService::createOrUpdateInterestClassDirctory(const VideoEntity& video,
                                                                       kit::sql::Database& context) {
    ensureDirctoryTable(context);
    // The table has no unique key and nothing here looks for an existing row, so a second call for
    // the same video and user adds a second row, after which updates write nothing.
    logSaveFailure(context.run("INSERT INTO InterestClassDirctory(subcategoryId, videoId, playtime, alltime, "
                               "isPlayFinish, userId) VALUES(?, ?, 0.0, 0.0, 0, ?)",
                               {kit::Value(videoKey(video.subcategoryId)),
                                kit::Value(videoKey(video.videoId)), kit::Value(ownerId())}));
}

void InterestClassDirctoryService::updateInterestClassDirctoryById(const VideoEntity& video,
                                                                   kit::sql::Database& context) {
    ensureDirctoryTable(context);
    const std::string owner = ownerId();
    // Rows without an owner do not count here, since only selecting adopts them.
    if (dirctoryRowsOf(video, owner, context) != 1) {
        return;
    }
    logSaveFailure(context.run("UPDATE InterestClassDirctory SET playtime = ?, alltime = ?, isPlayFinish = ? "
                               "WHERE videoId = ? AND userId = ?",
                               {kit::Value(video.playTime), kit::Value(video.alltime),
                                kit::Value(video.isPlayFinish ? 1 : 0), kit::Value(videoKey(video.videoId)),
                                kit::Value(owner)}));
}

} // namespace pellak
