/*
 * Ties the record's fields to the keys of a reply and copies the part it shares with the feed's
 * post record into a new CircleListVO.
 */
#include "circle/MinePublicVO.h"

#include "Entity/CircleListVO.h"

namespace pellak {

// The static local is built on the first call and shared by later ones. Keys must match the reply
// letter for letter, so spellings such as "acvitveContent" cannot be tidied on the key side alone.
const model::Schema& MinePublicVO::fields() {
    static const auto schema = model::schema<MinePublicVO>("MinePublicVO")({
        {"gmtCreate", &MinePublicVO::gmtCreate},
        {"commentText", &MinePublicVO::commentText},
        {"userId", &MinePublicVO::userId},
        {"type", &MinePublicVO::type},
        {"thumbs", &MinePublicVO::thumbs},
        {"text", &MinePublicVO::text},
        {"thumbed", &MinePublicVO::thumbed},
        {"commentTime", &MinePublicVO::commentTime},
        {"groupId", &MinePublicVO::groupId},
        {"info", &MinePublicVO::info},
        {"collected", &MinePublicVO::collected},
        {"comments", &MinePublicVO::comments},
        {"circled", &MinePublicVO::circled},
        {"schoolId", &MinePublicVO::schoolId},
        {"thumbedUser", &MinePublicVO::thumbedUser},
        {"sex", &MinePublicVO::sex},
        {"acvitveContent", &MinePublicVO::acvitveContent},
        {"acvitveNickName", &MinePublicVO::acvitveNickName},
        {"acvitveHeader", &MinePublicVO::acvitveHeader},
        {"header", &MinePublicVO::header},
        {"organizationName", &MinePublicVO::organizationName},
        {"thumbedInfo", &MinePublicVO::thumbedInfo},
    });
    return schema;
}

std::shared_ptr<CircleListVO> MinePublicToCircleListVO::mineVOToCircleVO(const MinePublicVO& mine) {
    auto post = CircleListVO::create();
    // The post's id sits in circled here, despite the name, and becomes circleId.
    post->circleId = mine.circled;
    post->collected = mine.collected;
    // A number here but text in the target: 12 becomes "12", and a count of zero becomes "0"
    // instead of staying unset.
    post->comments = std::to_string(mine.comments);
    post->gmtCreate = mine.gmtCreate;
    post->schoolId = mine.schoolId;
    post->text = mine.text;
    post->thumbed = mine.thumbed;
    post->thumbs = mine.thumbs;
    post->thumbsUser = mine.thumbedUser;
    post->type = mine.type;
    post->userId = mine.userId;
    return post;
}

} // namespace pellak
