#pragma once
// MinePublicVO: a post of the user's own, as an older reply of "my circle" described it, and
// MinePublicToCircleListVO, which turns one into the circle's post record. Nothing creates them
// in the app today; they are kept for a reply of that shape.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct CircleListVO;

struct MinePublicVO : Record<MinePublicVO> {
    std::optional<std::string> gmtCreate;
    std::optional<std::string> commentText;
    std::optional<std::string> userId;
    std::optional<std::string> type;
    std::int64_t thumbs = 0;
    std::optional<std::string> text;
    std::int64_t thumbed = 0;
    std::optional<std::string> commentTime;
    std::optional<std::string> groupId;
    std::optional<std::string> info;
    std::int64_t collected = 0;
    std::int64_t comments = 0;
    std::optional<std::string> circled; // the post's id
    std::optional<std::string> schoolId;
    std::optional<std::string> thumbedUser;
    std::optional<std::string> sex;
    std::optional<std::string> acvitveContent;
    std::optional<std::string> acvitveNickName;
    std::optional<std::string> acvitveHeader;
    std::optional<std::string> header;
    std::optional<std::string> organizationName;
    std::optional<std::string> thumbedInfo;

    static const model::Schema& fields();
};

class MinePublicToCircleListVO {
public:
    // A new post record with the id, counts, flags, time, school, text, likers, type and author
    // of the record; its other fields stay unset.
    static std::shared_ptr<CircleListVO> mineVOToCircleVO(const MinePublicVO& mine);
};

} // namespace pellak
