#pragma once
// CommentEntity: one comment of a comment list, and the user card that every avatar hands to
// another user's page (then only userId, userName and userPic are set, plus the comment fields
// when it comes from a circle comment).

#include "Entity/ModelBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

struct CommentEntity : Record<CommentEntity> {
    std::int64_t commentId = 0;
    std::int64_t userId = 0; // a numeric text reads as its number, any other text as 0
    std::optional<std::string> userName;
    std::optional<std::string> showTime;
    std::optional<std::string> content;
    std::optional<std::string> time;
    std::optional<std::string> userPic;
    std::optional<std::string> createTime;
    std::int64_t totalNumber = 0; // the list's total, the same on every record of a page

    static const model::Schema& fields();
};

} // namespace pellak
