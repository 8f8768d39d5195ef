#pragma once
// The circle's records: a circle group (a tab of the feed), a picture attachment of a post, and
// the post itself, which extends the author-and-text record.

#include "Entity/CircleUserVO.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CircleGroupVO : Record<CircleGroupVO> {
    std::optional<std::string> strGroupID; // "id"; "0" is the all-groups tab the feed adds itself
    std::optional<std::string> name;
    std::optional<std::string> icon;
    std::optional<std::string> upload; // "2" a picture is required, "3" no pictures, else optional
    std::optional<std::string> guide;  // placeholder of the text box when posting to the group

    static const model::Schema& fields();

    // A new group with the same five fields.
    std::shared_ptr<CircleGroupVO> copy() const;
};

struct InfoVO : Record<InfoVO> {
    std::optional<std::string> type;
    std::optional<std::string> idNumber; // "id"
    std::optional<std::string> title;
    std::optional<std::string> path; // the picture's address
    std::optional<std::string> size; // "%0.1fK" or "%0.1fM"

    static const model::Schema& fields();
};

struct CircleListVO : Record<CircleListVO, CircleUserVO> {
    std::optional<std::string> info; // the attachments as JSON text
    std::optional<std::string> type; // "1" text only, "2" with pictures; "3", "4" also known
    std::optional<std::string> groupId;
    std::int64_t collected = 0;
    std::int64_t thumbs = 0;
    std::int64_t thumbed = 0;
    bool settop = false;
    std::optional<std::string> thumbsUser;  // the likers' nicknames joined by "、"
    std::optional<std::string> commentText; // in the list of posts the user commented
    std::int64_t commented = 0;
    std::optional<std::string> commentTime;

    static const model::Schema& fields();

    // The type as 1 to 4; 0 for anything else.
    int getType() const;
    // The attachments parsed from `info` on first use and kept (info that is not JSON gives an
    // empty list); nothing, and nothing kept, while there is no info text.
    const std::vector<std::shared_ptr<InfoVO>>* infoArray();
    void setInfoArray(std::vector<std::shared_ptr<InfoVO>> list);

private:
    std::optional<std::vector<std::shared_ptr<InfoVO>>> infoList_;
};

} // namespace pellak
