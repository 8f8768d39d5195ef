#pragma once
// The author-and-text record of every comment and every liker (and the base of a circle post),
// and CommentVO, a comment with its own id and the comment it answers.

#include "Entity/ModelBase.h"

#include "kit/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

struct CircleUserVO : Record<CircleUserVO> {
    std::optional<std::string> userId;
    std::optional<std::string> nickname;
    std::optional<std::string> sex; // "1" male, "2" female
    std::optional<std::string> header;
    std::optional<std::string> organizationName;
    std::optional<std::string> organizationId;
    std::optional<std::string> schoolId;
    std::optional<std::string> gmtCreate; // "yyyy-MM-dd HH:mm:ss"; the paging cursor of lists
    std::optional<std::string> text;
    std::optional<std::string> circleId; // the post, or the commented activity or item
    std::optional<std::string> circleRedisKey;
    std::optional<std::string> comments; // a post's comment count

    static const model::Schema& fields();

    // 2 for "2", 1 for "1", else 0.
    int sexType() const;
    // The creation time relative to now: "刚刚", "N秒前", "N分前" within the same minute or hour,
    // "H:mm" earlier the same day, "MM/dd HH:mm" this year, "yyyy/MM/dd HH:mm" before. A time
    // ahead of now (the server's clock runs fast) reads "刚刚". Nothing without a readable time.
    std::optional<std::string> date() const;
    // Seconds since 1970; nothing without a readable time.
    std::optional<double> createInterval() const;
    void setGmtWithDate(kit::Date date);
};

struct CommentVO : Record<CommentVO, CircleUserVO> {
    std::optional<std::string> idNumber; // "id"
    std::optional<std::string> commentId;
    std::optional<std::string> commentUserId;
    std::optional<std::string> commentNickname; // set: the row shows a reply prefix

    static const model::Schema& fields();
};

} // namespace pellak
