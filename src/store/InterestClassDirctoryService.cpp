#include "store/InterestClassDirctoryService.h"

#include "CoreLib/DebugLog.h"
#include "Entity/VideoEntity.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

#include <string>

namespace pellak {

namespace {

void ensureDirctoryTable(kit::sql::Database& context) {
    ObjectStore::ensureTable(
        context, "InterestClassDirctory",
        "subcategoryId TEXT, videoId TEXT, playtime REAL, alltime REAL, isPlayFinish INTEGER");
}

std::string videoKey(std::int64_t id) {
    return std::to_string(id);
}

// The rows of the video, or none when the lookup fails.
int dirctoryRowsOf(const VideoEntity& video, kit::sql::Database& context) {
    auto query = context.prepare("SELECT COUNT(*) FROM InterestClassDirctory WHERE videoId = ?");
    query.bind(1, videoKey(video.videoId));
    return query.step() == kit::sql::Step::Row ? static_cast<int>(query.integer(0)) : 0;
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
    const int rows = dirctoryRowsOf(video, context);
    if (rows == 1) {
        auto query = context.prepare(
            "SELECT playtime, alltime, isPlayFinish FROM InterestClassDirctory WHERE videoId = ?");
        query.bind(1, videoKey(video.videoId));
        if (query.step() == kit::sql::Step::Row) {
            video.playTime = query.real(0);
            video.alltime = query.real(1);
            video.isPlayFinish = query.integer(2) != 0;
        }
    } else if (rows == 0) {
        video.isPlayFinish = false;
        video.alltime = 0;
        video.playTime = 0;
        createOrUpdateInterestClassDirctory(video, context);
    }
}

void InterestClassDirctoryService::createOrUpdateInterestClassDirctory(const VideoEntity& video,
                                                                       kit::sql::Database& context) {
    ensureDirctoryTable(context);
    logSaveFailure(
        context.run("INSERT INTO InterestClassDirctory(subcategoryId, videoId, playtime, alltime, "
                    "isPlayFinish) VALUES(?, ?, 0.0, 0.0, 0)",
                    {kit::Value(videoKey(video.subcategoryId)), kit::Value(videoKey(video.videoId))}));
}

void InterestClassDirctoryService::updateInterestClassDirctoryById(const VideoEntity& video,
                                                                   kit::sql::Database& context) {
    ensureDirctoryTable(context);
    if (dirctoryRowsOf(video, context) != 1) {
        return;
    }
    logSaveFailure(
        context.run("UPDATE InterestClassDirctory SET playtime = ?, alltime = ?, isPlayFinish = ? "
                    "WHERE videoId = ?",
                    {kit::Value(video.playTime), kit::Value(video.alltime),
                     kit::Value(video.isPlayFinish ? 1 : 0), kit::Value(videoKey(video.videoId))}));
}

} // namespace pellak
