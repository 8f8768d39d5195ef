#pragma once
// The campus circle on the route API server (module "circle/main"): groups, the two-stage feed
// (an ordered id list, then post details in batches), one post, likes, collections, comments,
// publishing after the sensitive-word check, deleting one's own post, and the user's own lists.
// All go by the token transports; a refusal hands the server's "message" where the operation says
// so. Every operation with blocks calls exactly one of them on every road.

#include "net/Object+PortAPI.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct CircleGroupVO;
struct CircleListVO;
struct CommentVO;
struct QiNiuImageVO;
} // namespace pellak

namespace pellak::PortAPI {

using CircleList = std::vector<std::shared_ptr<CircleListVO>>;
using OptionalText = std::optional<std::string>;

// A post record from one post dictionary of any circle reply: the ids ("userId", "circleId",
// "schoolId", "type", "groupId", "organizationId", "sex") as texts ("" when missing), the
// counters ("collected", "comments", "thumbed", "thumbs") as integers (0 when missing). Nothing
// for a value that is not a dictionary.
std::shared_ptr<CircleListVO> createCircleVOWithDic(kit::Object& sender, const kit::Value& dic);

inline constexpr const char* kDeleteCircleFailedText = "删除失败，请检查你的网络是否连接正常";

// The groups in reply order. Refusal: the "message"; network: nothing.
void getCircleGroup(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<CircleGroupVO>>> success,
                    FailedBlock failed);
// The ordered ids of a group's posts (0: all groups), handed on as they came, and its pinned posts;
// both blocks get the tab index back.
void getCircleIDWithType(
    kit::Object& sender, std::int32_t groupId, std::int32_t index,
    std::function<void(const kit::Array& circleKeys, const CircleList& tops, int index)> success,
    std::function<void(const Failure&, int index)> failed);
// The posts of a batch of ids; success gets the ids it sent back. Failures are also shown.
void getCircleListWithIds(
    kit::Object& sender, const kit::Array& ids, std::int32_t index,
    std::function<void(const CircleList& posts, int index, const kit::Array& ids)> success,
    std::function<void(const Failure&, int index)> failed);
// One post. Refusal: the "message"; network: the network's text.
void getCircleDetail(kit::Object& sender, const OptionalText& circleId, const OptionalText& redisKey,
                     ResultBlock<std::shared_ptr<CircleListVO>> success, FailedBlock failed);
// Sends a like or its removal (likeorNot: the liked state before the tap); the reply is ignored.
void likeRequest(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                 const OptionalText& nickname, const OptionalText& headURL, const OptionalText& sex,
                 const OptionalText& organId, const OptionalText& organName, const OptionalText& circleId,
                 const OptionalText& circleRedisKey, std::optional<std::int64_t> likeorNot);
// The same like, telling whether the server took it (a refusal hands on its "message").
void likeRequest(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                 const OptionalText& nickname, const OptionalText& headURL, const OptionalText& sex,
                 const OptionalText& organId, const OptionalText& organName, const OptionalText& circleId,
                 const OptionalText& circleRedisKey, std::optional<std::int64_t> likeorNot, DoneBlock success,
                 FailedBlock failed);
// Collects or uncollects (collectStatus: the state before the tap); a refusal is shown.
void collectRequest(kit::Object& sender, const OptionalText& circleId, bool collectStatus);
// The same collect, telling whether the server took it; a refusal is shown all the same.
void collectRequest(kit::Object& sender, const OptionalText& circleId, bool collectStatus, DoneBlock success,
                    FailedBlock failed);
// Deletes the user's own post; success gets the reply's circle id.
void deleteMyCircle(kit::Object& sender, const OptionalText& circleId, const OptionalText& redisKey,
                    ResultBlock<kit::Value> success, FailedBlock failed);
// One page of a post's comments after the last date.
void getCircleCommentList(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                          const OptionalText& circleId, const OptionalText& redisKey, std::int32_t count,
                          const OptionalText& lastDate,
                          ResultBlock<std::vector<std::shared_ptr<CommentVO>>> success, FailedBlock failed);
// Sends the comment the record describes (a reply fills commentId, commentUserId, commentNickname).
void sendCircleComment(kit::Object& sender, const CommentVO& comment, DoneBlock success, FailedBlock failed);
// The sensitive-word check before publishing; a refusal shows "发布失败，" and the message.
void keyFilter(kit::Object& sender, const OptionalText& sentence, DoneBlock success, FailedBlock failed);
// Publishes a post; the pictures (already uploaded) travel as "info". Success gets the new id.
void createNewCircle(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                     const OptionalText& headURL, const OptionalText& nickName, const OptionalText& sex,
                     const OptionalText& organId, const OptionalText& organName, std::int32_t groupId,
                     const OptionalText& type, const OptionalText& content,
                     const std::vector<std::shared_ptr<QiNiuImageVO>>& info, ResultBlock<kit::Value> success,
                     FailedBlock failed);
// The "info" text of uploaded pictures: their addresses and sizes ("%0.1fK", over 1024K "%0.1fM").
std::string circleInfoText(const std::vector<std::shared_ptr<QiNiuImageVO>>& info);
// The user's own posts, commented posts and collected posts, a page after the last circle id. A
// refusal shows and hands on the "msg"; a network failure hands on its text (the last two show it).
void getMineMyPort(kit::Object& sender, const OptionalText& count, const OptionalText& lastCircleid,
                   ResultBlock<CircleList> success, FailedBlock failed);
void getCommentcircles(kit::Object& sender, const OptionalText& count, const OptionalText& lastCircleid,
                       ResultBlock<CircleList> success, FailedBlock failed);
void getCollectcircles(kit::Object& sender, const OptionalText& count, const OptionalText& lastCircleid,
                       ResultBlock<CircleList> success, FailedBlock failed);
// Collect by the lower-case keys; the reply is ignored, a network failure shown.
void collect(kit::Object& sender, const OptionalText& circleid, const OptionalText& collectd);

} // namespace pellak::PortAPI
