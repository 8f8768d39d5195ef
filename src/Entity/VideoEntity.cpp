/*
 * Ties the video records to the keys of server replies through schema tables, and builds a
 * lesson's detail record from one part of a reply. Each table is made on the first call of its
 * fields() and shared by later calls. fromDetail() picks what it takes from the reply by the field
 * names in these tables.
 */
#include "Entity/VideoEntity.h"

namespace pellak {

const model::Schema& VideoEntity::fields() {
    // The optional third entry is the reply's key where it differs from the field's name: "id"
    // lands in videoId and "description" in descriptionMy.
    static const auto schema = model::schema<VideoEntity>("VideoEntity")({
        {"videoId", &VideoEntity::videoId, "id"},
        {"subcategoryId", &VideoEntity::subcategoryId},
        {"courseNumber", &VideoEntity::courseNumber},
        {"categoryId", &VideoEntity::categoryId},
        {"businessOrder", &VideoEntity::businessOrder},
        {"topOrder", &VideoEntity::topOrder},
        {"name", &VideoEntity::name},
        {"descriptionMy", &VideoEntity::descriptionMy, "description"},
        {"picture", &VideoEntity::picture},
        {"lastCreateTime", &VideoEntity::lastCreateTime},
        {"vu", &VideoEntity::vu},
        {"uu", &VideoEntity::uu},
        {"pu", &VideoEntity::pu},
        {"userVideoId", &VideoEntity::userVideoId},
        {"userVideoCollectId", &VideoEntity::userVideoCollectId},
        {"browserCount", &VideoEntity::browserCount},
        {"studyNumber", &VideoEntity::studyNumber},
        {"commentNumber", &VideoEntity::commentNumber},
        {"videoDuration", &VideoEntity::videoDuration},
        {"sequence", &VideoEntity::sequence},
        {"playTime", &VideoEntity::playTime},
        {"isPlayFinish", &VideoEntity::isPlayFinish},
        {"isPlaying", &VideoEntity::isPlaying},
        {"alltime", &VideoEntity::alltime},
    });
    return schema;
}

const model::Schema& VideoDetailEntity::fields() {
    // Only the two lists the detail adds stand here; the lesson fields it inherits are described
    // in VideoEntity::fields().
    static const auto schema = model::schema<VideoDetailEntity>("VideoDetailEntity")({
        {"commendList", &VideoDetailEntity::commendList},
        {"videoDirctoryList", &VideoDetailEntity::videoDirctoryList},
    });
    return schema;
}

std::shared_ptr<VideoDetailEntity> VideoDetailEntity::fromDetail(const kit::Value& videoDTO) {
    if (!videoDTO.isDictionary()) {
        return nullptr;
    }
    auto lesson = create();
    // These are field names, not reply keys, hence descriptionMy. Fields left out, such as
    // playTime, isPlayFinish and the two lists, keep their defaults.
    lesson->fill(videoDTO, {"videoId", "userVideoId", "userVideoCollectId", "courseNumber", "studyNumber",
                            "commentNumber", "categoryId", "videoDuration", "sequence", "subcategoryId",
                            "name", "descriptionMy", "picture", "lastCreateTime", "vu", "uu", "pu"});
    return lesson;
}

} // namespace pellak
