#pragma once
// VideoEntity: one lesson of the interest-class video catalogue; VideoDetailEntity: a lesson's
// detail with its comments and the course's lessons.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class View;
}

namespace pellak {

struct VideoEntity : Record<VideoEntity> {
    std::int64_t videoId = 0; // from "id"; a course's lesson list names it "videoId"
    std::int64_t subcategoryId = 0;
    std::int64_t courseNumber = 0;
    std::int64_t categoryId = 0;
    std::int64_t businessOrder = 0;
    std::int64_t topOrder = 0;
    std::optional<std::string> name;
    std::optional<std::string> descriptionMy; // from "description"
    std::optional<std::string> picture;
    std::optional<std::string> lastCreateTime;
    std::optional<std::string> vu; // the lesson's identifiers at the video service
    std::optional<std::string> uu;
    std::optional<std::string> pu;
    // The ring showing how much of the lesson was watched; made by the lesson list, not a field
    // of replies or archives.
    std::shared_ptr<kit::View> filledIndicator;
    std::int64_t userVideoId = 0;
    std::int64_t userVideoCollectId = 0; // 0 not collected, else the user's collection entry
    std::int64_t browserCount = 0;
    std::int64_t studyNumber = 0;
    std::int64_t commentNumber = 0;
    std::int64_t videoDuration = 0;
    std::int64_t sequence = 0;
    double playTime = 0; // kept on the device
    bool isPlayFinish = false;
    bool isPlaying = false;
    double alltime = 0;

    static const model::Schema& fields();
};

struct VideoDetailEntity : Record<VideoDetailEntity, VideoEntity> {
    kit::Array commendList;
    std::vector<std::shared_ptr<VideoEntity>> videoDirctoryList;

    static const model::Schema& fields();

    // The lesson detail from the reply's "videoDTO". Nothing for a value that is not a
    // dictionary.
    static std::shared_ptr<VideoDetailEntity> fromDetail(const kit::Value& videoDTO);
};

} // namespace pellak
