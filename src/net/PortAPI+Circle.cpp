/*
 * Sends the requests of the circle module, covering posts, groups, likes, collecting, comments and
 * the text filter, and turns the replies into posts, comments or ids. Each request goes through
 * circleCall, which sorts the outcome into a refusal, a success or a network failure and runs the
 * matching handler of a CircleRoads. Replies that carry posts are read with readPosts or
 * buildPost, so posts are filled the same way whichever request brought them. Calls differ mainly
 * in what they hand to the failed block and whether they show a notice. Some take the user id from
 * the stored session value, others from their arguments.
 */
#include "net/PortAPI+Circle.h"

#include "Entity/CircleListVO.h"
#include "Entity/QiNiuImageVO.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Json.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

// The "%@" text of an id; "" when it is missing (or not a number or a text).
std::string idText(const kit::Value& value) {
    // The type test keeps a list or a dictionary from reaching stringValue; such a value counts as
    // a missing id.
    return value.isNumber() || value.isText() ? value.stringValue() : std::string();
}

// Lets CircleListVO do the general mapping, then overwrites the ids, flags and counters from the
// raw dictionary, so the values set here win. Gives null when the mapping gives null, and callers
// must test for that.
std::shared_ptr<CircleListVO> buildPost(const kit::Value& dic) {
    auto post = CircleListVO::fromDictionary(dic);
    if (!post) {
        return nullptr;
    }
    post->userId = idText(dic["userId"]);
    post->circleId = idText(dic["circleId"]);
    post->schoolId = idText(dic["schoolId"]);
    post->type = idText(dic["type"]);
    post->groupId = idText(dic["groupId"]);
    post->organizationId = idText(dic["organizationId"]);
    post->sex = idText(dic["sex"]);
    post->collected = dic["collected"].integerValue();
    // The comment count is kept as text, unlike the thumb count: a reply with 12 comments stores
    // "12" here, but 12 thumbs stay a number.
    post->comments = std::to_string(dic["comments"].integerValue());
    post->thumbed = dic["thumbed"].integerValue();
    post->thumbs = dic["thumbs"].integerValue();
    return post;
}

using frame::run;
using frame::Transport;

// Keeps a field in the request when the caller has no value for it: the key goes out with ""
// instead of being absent or nil.
kit::Value textOrEmpty(const OptionalText& text) {
    return kit::Value(text.value_or(std::string()));
}

// May be nil when no id is stored. It is used where frame::fields assembles the parameters;
// requests that build their dictionary directly take storedUserOrEmpty instead.
kit::Value storedUser() {
    return frame::stored("userIdNumber");
}

kit::Value storedUserOrEmpty() {
    const kit::Value user = storedUser();
    return user.isNil() ? kit::Value(std::string()) : user;
}

// What one circle request does with each road. onRefusal gets the refused reply; onSuccess takes
// a successful one and answers false when its payload has the wrong shape, which then goes the
// network road; onNetwork gets the transport's failure.
struct CircleRoads {
    std::function<void(const kit::Value& reply)> onRefusal;
    // May be left empty: an accepted reply then ends the call without running a handler. A handler
    // must finish its shape checks before it runs the caller's success block, because answering
    // false afterwards would run the failed block too.
    std::function<bool(const kit::Value& reply)> onSuccess;
    std::function<void(const Failure&)> onNetwork;
};

void circleCall(kit::Object& sender, Transport transport, const char* route, const kit::Value& params,
                CircleRoads roads) {
    // The route is only the last part of the path: "groups" becomes "r=circle/main/groups" on the
    // route server.
    const std::string url = serverURL(kRouteServerSetting, std::string("r=circle/main/") + route);
    frame::send(
        sender, transport, url, params,
        [url, roads](const kit::Value& reply) {
            // Refusals are sorted out first, so onSuccess only sees replies that routeSucceeded
            // accepted and need only check the payload's shape.
            if (!frame::routeSucceeded(reply)) {
                run(roads.onRefusal, reply);
            } else if (roads.onSuccess && !roads.onSuccess(reply)) {
                // The transport worked here, so there is no failure to pass on and badReply makes
                // one from the url. That is why the url is captured along with the roads.
                run(roads.onNetwork, frame::badReply(url));
            }
        },
        [roads](const Failure& failure) { run(roads.onNetwork, failure); });
}

// The posts of a reply's "data" (missing: none); false when "data" is not a list.
bool readPosts(const kit::Value& data, CircleList& posts) {
    // The type is tested before the loop, so posts is untouched when the answer is false.
    if (!data.isNil() && !data.isArray()) {
        return false;
    }
    // An entry that buildPost turns down is skipped and does not spoil the list: three entries
    // with one unusable give two posts, in the reply's order. Posts are appended, so the caller
    // passes in an empty list.
    for (const kit::Value& item : data.array().value_or(kit::Array())) {
        if (auto post = buildPost(item)) {
            posts.push_back(std::move(post));
        }
    }
    return true;
}

// A refusal hands on the server's "message".
std::function<void(const kit::Value&)> handsMessage(const FailedBlock& failed) {
    // The block is captured by value because the reply arrives after the calling method has
    // returned and its reference parameter may be gone.
    return [failed](const kit::Value& reply) { frame::fail(failed, reply["message"]); };
}

// A network failure hands on nothing but the error.
std::function<void(const Failure&)> handsError(const FailedBlock& failed) {
    // The failure's own value is replaced by nil and only the error is kept, so a caller can tell
    // this road from a refusal that carried a message.
    return [failed](const Failure& failure) { frame::fail(failed, Failure{kit::Value(), failure.error}); };
}

// The three lists of the user's own circle activity.
enum class MineNetwork { Silent, Shows };

// Shared by getMineMyPort, getCommentcircles and getCollectcircles, which differ in route and in
// whether a network failure is shown. The network argument has no effect on refusals: those show a
// notice for all three.
void mineList(kit::Object& sender, const char* route, const OptionalText& count,
              const OptionalText& lastCircleid, MineNetwork network, ResultBlock<CircleList> success,
              FailedBlock failed) {
    const kit::Dictionary params = frame::fields(
        {{"userId", storedUser()}, {"count", kit::Value(count)}, {"circleid", kit::Value(lastCircleid)}});
    circleCall(sender, Transport::CookiesGET, route, kit::Value(params),
               {[failed](const kit::Value& reply) {
                    // The text comes from "msg" here, not from "message" as in handsMessage. When
                    // it is not a text the notice gets "", while the failed block still receives
                    // the raw value.
                    const kit::Value text = reply["msg"];
                    frame::showReply(text.isText() ? text : kit::Value(std::string()));
                    frame::fail(failed, text);
                },
                [success](const kit::Value& reply) {
                    CircleList posts;
                    if (!readPosts(reply["data"], posts)) {
                        return false;
                    }
                    run(success, posts);
                    return true;
                },
                [network, failed](const Failure& failure) {
                    // Described once, so the notice and the failed block carry the same text. A
                    // "data" of the wrong shape also ends here, through the bad reply made in
                    // circleCall.
                    const Failure text = frame::described(failure);
                    if (network == MineNetwork::Shows) {
                        frame::showReply(text.value);
                    }
                    frame::fail(failed, text);
                }});
}

} // namespace

// Opens buildPost to callers that already hold a post's dictionary; the sender is not used, and
// the result can be null.
std::shared_ptr<CircleListVO> createCircleVOWithDic(kit::Object&, const kit::Value& dic) {
    return buildPost(dic);
}

} // namespace pellak::PortAPI

namespace pellak::PortAPI {

void getCircleGroup(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<CircleGroupVO>>> success,
                    FailedBlock failed) {
    circleCall(sender, Transport::CookiesPOST, "groups", kit::Value(),
               {handsMessage(failed),
                [success](const kit::Value& reply) {
                    // A reply without "data" is accepted and passed to listFromArray as nil; only
                    // a value that is present and not a list is a bad reply.
                    const kit::Value data = reply["data"];
                    if (!data.isNil() && !data.isArray()) {
                        return false;
                    }
                    run(success, CircleGroupVO::listFromArray(data));
                    return true;
                },
                handsError(failed)});
}

void getCircleIDWithType(
    kit::Object& sender, std::int32_t groupId, std::int32_t index,
    std::function<void(const kit::Array& circleKeys, const CircleList& tops, int index)> success,
    std::function<void(const Failure&, int index)> failed) {
    // groupId travels as a number here, whereas createNewCircle sends it as text.
    const kit::Dictionary params{{"groupId", kit::Value(static_cast<std::int64_t>(groupId))},
                                 {"userId", storedUserOrEmpty()}};
    // Binds the index to the two-argument block so that it fits FailedBlock and the shared
    // handsMessage and handsError can serve this call. A request made with index 2 reports 2 on
    // success and failure alike, which lets the caller match answers that arrive out of order.
    const FailedBlock failedAt = [failed, index](const Failure& failure) { run(failed, failure, index); };
    circleCall(sender, Transport::CookiesPOST, "listsort", kit::Value(params),
               {handsMessage(failedAt),
                [success, index](const kit::Value& reply) {
                    const kit::Value data = reply["data"];
                    const kit::Value keys = data["circleKeys"];
                    // Stricter than the plain lists: "data" itself must be present as a
                    // dictionary. Inside it "circleKeys" and "tops" may both be missing and then
                    // count as empty, but neither may be of another type.
                    if (!data.isDictionary() || (!keys.isNil() && !keys.isArray())) {
                        return false;
                    }
                    CircleList tops;
                    if (!readPosts(data["tops"], tops)) {
                        return false;
                    }
                    run(success, keys.array().value_or(kit::Array()), tops, static_cast<int>(index));
                    return true;
                },
                handsError(failedAt)});
}

void getCircleListWithIds(
    kit::Object& sender, const kit::Array& ids, std::int32_t index,
    std::function<void(const CircleList& posts, int index, const kit::Array& ids)> success,
    std::function<void(const Failure&, int index)> failed) {
    // The ids go out as one JSON text inside a single form field, not as repeated fields. Should
    // writing fail, "[]" is sent, so the field is present in either case.
    const kit::Dictionary params{
        {"userId", storedUserOrEmpty()},
        {"circleKeys", kit::Value(kit::json::write(kit::Value(ids)).value_or("[]"))}};
    circleCall(sender, Transport::CookiesPOST, "circlesinfo", kit::Value(params),
               {[failed, index](const kit::Value& reply) {
                    // The block runs before the notice and gets the raw "message"; the notice
                    // falls back to "" when that is not a text. There is no error to report on
                    // this road, hence the nullopt.
                    run(failed, Failure{reply["message"], std::nullopt}, static_cast<int>(index));
                    frame::showReply(reply["message"].isText() ? reply["message"]
                                                               : kit::Value(std::string()));
                },
                [success, index, ids](const kit::Value& reply) {
                    // The asked-for ids go back with the posts, because the two need not line up:
                    // readPosts skips unusable entries, so five ids may bring four posts. Match
                    // them by id and not by position.
                    CircleList posts;
                    if (!readPosts(reply["data"], posts)) {
                        return false;
                    }
                    run(success, posts, static_cast<int>(index), ids);
                    return true;
                },
                [failed, index](const Failure& failure) {
                    // The block gets the error without a text, and the general error notice
                    // follows. A payload of the wrong shape takes the same road and shows the same
                    // notice.
                    run(failed, Failure{kit::Value(), failure.error}, static_cast<int>(index));
                    frame::errorMessageNotice();
                }});
}

void getCircleDetail(kit::Object& sender, const OptionalText& circleId, const OptionalText& redisKey,
                     ResultBlock<std::shared_ptr<CircleListVO>> success, FailedBlock failed) {
    const kit::Dictionary params{{"userId", storedUserOrEmpty()},
                                 {"circleId", textOrEmpty(circleId)},
                                 {"circleRedisKey", textOrEmpty(redisKey)}};
    circleCall(sender, Transport::CookiesPOST, "info", kit::Value(params),
               {handsMessage(failed),
                [success](const kit::Value& reply) {
                    // A null post is treated as a bad reply, so the success block does not have to
                    // test its pointer.
                    auto post = buildPost(reply["data"]);
                    if (!post) {
                        return false;
                    }
                    run(success, post);
                    return true;
                },
                // A load that failed says so with the network's own text.
                [failed](const Failure& failure) { frame::fail(failed, frame::described(failure)); }});
}

void likeRequest(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                 const OptionalText& nickname, const OptionalText& headURL, const OptionalText& sex,
                 const OptionalText& organId, const OptionalText& organName, const OptionalText& circleId,
                 const OptionalText& circleRedisKey, std::optional<std::int64_t> likeorNot) {
    // The short form starts the same request with null blocks, so its caller learns nothing of the
    // outcome. The long form has to cope with both blocks being null.
    likeRequest(sender, userId, schoolId, nickname, headURL, sex, organId, organName, circleId,
                circleRedisKey, likeorNot, nullptr, nullptr);
}

void likeRequest(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                 const OptionalText& nickname, const OptionalText& headURL, const OptionalText& sex,
                 const OptionalText& organId, const OptionalText& organName, const OptionalText& circleId,
                 const OptionalText& circleRedisKey, std::optional<std::int64_t> likeorNot, DoneBlock success,
                 FailedBlock failed) {
    // Who likes the post is taken wholly from the arguments, not from the stored session. Missing
    // texts go out as "", but a missing sex becomes "0" and a missing likeorNot becomes the number
    // 0.
    const kit::Dictionary params{{"userId", textOrEmpty(userId)},
                                 {"schoolId", textOrEmpty(schoolId)},
                                 {"nickname", textOrEmpty(nickname)},
                                 {"header", textOrEmpty(headURL)},
                                 {"sex", kit::Value(sex.value_or("0"))},
                                 {"organizationId", textOrEmpty(organId)},
                                 {"organizationName", textOrEmpty(organName)},
                                 {"circleId", textOrEmpty(circleId)},
                                 {"circleRedisKey", textOrEmpty(circleRedisKey)},
                                 {"thumbed", kit::Value(likeorNot.value_or(0))}};
    circleCall(sender, Transport::CookiesPOST, "thumbclick", kit::Value(params),
               {handsMessage(failed),
                [success](const kit::Value&) {
                    // Null when the call came through the short form, and calling an empty
                    // std::function would throw.
                    if (success) {
                        success();
                    }
                    return true;
                },
                [failed](const Failure& failure) { frame::fail(failed, frame::described(failure)); }});
}

void collectRequest(kit::Object& sender, const OptionalText& circleId, bool collectStatus) {
    collectRequest(sender, circleId, collectStatus, nullptr, nullptr);
}

void collectRequest(kit::Object& sender, const OptionalText& circleId, bool collectStatus, DoneBlock success,
                    FailedBlock failed) {
    // The state is sent as the text "1" or "0", while likeRequest sends its "thumbed" as a number.
    const kit::Dictionary params = frame::fields({{"userId", storedUser()},
                                                  {"circleId", textOrEmpty(circleId)},
                                                  {"collected", kit::Value(collectStatus ? "1" : "0")}});
    circleCall(sender, Transport::CookiesPOST, "collect", kit::Value(params),
               {[failed](const kit::Value& reply) {
                    // The indicator is hidden first on all three roads, before a notice or the
                    // caller's block, so it is gone by the time either of them appears or runs. A
                    // new road here must hide it too.
                    frame::hideIndicator();
                    frame::showReply(reply);
                    frame::fail(failed, reply["message"]);
                },
                [success](const kit::Value&) {
                    frame::hideIndicator();
                    if (success) {
                        success();
                    }
                    return true;
                },
                [failed](const Failure& failure) {
                    frame::hideIndicator();
                    frame::fail(failed, frame::described(failure));
                }});
}

void deleteMyCircle(kit::Object& sender, const OptionalText& circleId, const OptionalText& redisKey,
                    ResultBlock<kit::Value> success, FailedBlock failed) {
    const kit::Dictionary params{{"userId", storedUserOrEmpty()},
                                 {"circleId", textOrEmpty(circleId)},
                                 {"circleRedisKey", textOrEmpty(redisKey)}};
    circleCall(sender, Transport::CookiesPOST, "delete", kit::Value(params),
               {handsMessage(failed),
                [success](const kit::Value& reply) {
                    // The deleted post's id is read out of "data", so an accepted reply without
                    // that dictionary counts as a failure, and the caller then gets the fixed text
                    // of the network road.
                    if (!reply["data"].isDictionary()) {
                        return false;
                    }
                    run(success, reply["data"]["circleId"]);
                    return true;
                },
                [failed](const Failure& failure) {
                    // The fixed text replaces the failure's own value and the error is kept. A
                    // refusal, by contrast, hands on the server's message.
                    frame::fail(failed, Failure{kit::Value(kDeleteCircleFailedText), failure.error});
                }});
}

void getCircleCommentList(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                          const OptionalText& circleId, const OptionalText& redisKey, std::int32_t count,
                          const OptionalText& lastDate,
                          ResultBlock<std::vector<std::shared_ptr<CommentVO>>> success, FailedBlock failed) {
    // The user comes from the argument here, not from the stored id as in getCircleDetail. With no
    // lastDate, "gmtCreate" is still sent, as "".
    const kit::Dictionary params{{"userId", textOrEmpty(userId)},
                                 {"schoolId", textOrEmpty(schoolId)},
                                 {"circleId", textOrEmpty(circleId)},
                                 {"circleRedisKey", textOrEmpty(redisKey)},
                                 {"count", kit::Value(static_cast<std::int64_t>(count))},
                                 {"gmtCreate", textOrEmpty(lastDate)}};
    circleCall(sender, Transport::CookiesPOST, "getcomments", kit::Value(params),
               {handsMessage(failed),
                [success](const kit::Value& reply) {
                    const kit::Value data = reply["data"];
                    if (!data.isNil() && !data.isArray()) {
                        return false;
                    }
                    std::vector<std::shared_ptr<CommentVO>> comments;
                    for (const kit::Value& item : data.array().value_or(kit::Array())) {
                        // An unusable entry is passed over, so the list may be shorter than the
                        // reply's, as with posts.
                        auto comment = CommentVO::fromDictionary(item);
                        if (!comment) {
                            continue;
                        }
                        // Set after the mapping so that these texts replace what fromDictionary
                        // stored. The four ids use description(), but sex goes through idText and
                        // is therefore "" when it is missing.
                        comment->circleId = item["circleId"].description();
                        comment->userId = item["userId"].description();
                        comment->idNumber = item["id"].description();
                        comment->commentId = item["commentId"].description();
                        comment->sex = idText(item["sex"]);
                        comments.push_back(std::move(comment));
                    }
                    run(success, comments);
                    return true;
                },
                [failed](const Failure& failure) {
                    // The failed block runs first and the general notice follows, the same order
                    // as in getCircleListWithIds.
                    frame::fail(failed, Failure{kit::Value(), failure.error});
                    frame::errorMessageNotice();
                }});
}

void sendCircleComment(kit::Object& sender, const CommentVO& comment, DoneBlock success, FailedBlock failed) {
    // The texts are copied into the parameters before the request starts, so the comment need not
    // outlive this call. A comment without a commentId still sends that key, with "".
    const kit::Dictionary params{{"userId", textOrEmpty(comment.userId)},
                                 {"schoolId", textOrEmpty(comment.schoolId)},
                                 {"nickname", textOrEmpty(comment.nickname)},
                                 {"header", textOrEmpty(comment.header)},
                                 {"sex", kit::Value(comment.sex.value_or("0"))},
                                 {"organizationName", textOrEmpty(comment.organizationName)},
                                 {"organizationId", textOrEmpty(comment.organizationId)},
                                 {"circleId", textOrEmpty(comment.circleId)},
                                 {"circleRedisKey", textOrEmpty(comment.circleRedisKey)},
                                 {"text", textOrEmpty(comment.text)},
                                 {"commentId", textOrEmpty(comment.commentId)},
                                 {"commentUserId", textOrEmpty(comment.commentUserId)},
                                 {"commentNickname", textOrEmpty(comment.commentNickname)}};
    // A refusal hands the failed block an empty value and drops the server's message, unlike the
    // calls that use handsMessage. The accepted reply's payload is not looked at.
    circleCall(sender, Transport::CookiesPOST, "comment", kit::Value(params),
               {[failed](const kit::Value&) { frame::fail(failed, kit::Value()); },
                [success](const kit::Value&) {
                    run(success);
                    return true;
                },
                handsError(failed)});
}

void keyFilter(kit::Object& sender, const OptionalText& sentence, DoneBlock success, FailedBlock failed) {
    const kit::Dictionary params = frame::fields({{"sentence", kit::Value(sentence)}});
    circleCall(sender, Transport::CookiesGET, "filter", kit::Value(params),
               {[failed](const kit::Value& reply) {
                    // The block gets the raw message, while the notice puts the fixed words in
                    // front of it. A sentence refused by the filter is thus reported as a failed
                    // publish, though this request publishes nothing.
                    const kit::Value message = reply["message"];
                    frame::fail(failed, message);
                    frame::showMessage("发布失败，" + message.stringValue());
                },
                [success](const kit::Value&) {
                    run(success);
                    return true;
                },
                [failed](const Failure& failure) {
                    // No server text exists on this road, so the notice is the fixed words alone.
                    frame::fail(failed, Failure{kit::Value(), failure.error});
                    frame::showMessage(std::string("发布失败"));
                }});
}

// Writes the pictures as a JSON list of path and size for the "info" field. Null entries are
// skipped, a picture without an address keeps its place with path "", and "[]" is given if the
// writing fails.
std::string circleInfoText(const std::vector<std::shared_ptr<QiNiuImageVO>>& info) {
    kit::Array pictures;
    for (const auto& picture : info) {
        if (!picture) {
            continue;
        }
        // The size is scaled to K and, only above 1024 K, once more to M. 512000 gives 500.0 and
        // "500.0K"; 1572864 gives 1536.0 and then "1.5M"; exactly 1048576 is not above the limit
        // and stays "1024.0K".
        const float kilobytes = static_cast<float>(picture->sizes) * (1.0f / 1024.0f);
        const std::string size =
            kilobytes > 1024.0f ? kit::format("%0.1fM", static_cast<double>(kilobytes * (1.0f / 1024.0f)))
                                : kit::format("%0.1fK", static_cast<double>(kilobytes));
        pictures.add(kit::Value(kit::Dictionary{
            {"path", kit::Value(picture->imageURL.value_or(std::string()))}, {"size", kit::Value(size)}}));
    }
    return kit::json::write(kit::Value(pictures)).value_or("[]");
}

void createNewCircle(kit::Object& sender, const OptionalText& userId, const OptionalText& schoolId,
                     const OptionalText& headURL, const OptionalText& nickName, const OptionalText& sex,
                     const OptionalText& organId, const OptionalText& organName, std::int32_t groupId,
                     const OptionalText& type, const OptionalText& content,
                     const std::vector<std::shared_ptr<QiNiuImageVO>>& info, ResultBlock<kit::Value> success,
                     FailedBlock failed) {
    // Unlike the other dictionaries here it is not const, since "info" may be added below. groupId
    // is turned into text, and a missing sex or type becomes "0".
    kit::Dictionary params{{"userId", textOrEmpty(userId)},
                           {"schoolId", textOrEmpty(schoolId)},
                           {"header", textOrEmpty(headURL)},
                           {"sex", kit::Value(sex.value_or("0"))},
                           {"nickname", textOrEmpty(nickName)},
                           {"organizationId", textOrEmpty(organId)},
                           {"organizationName", textOrEmpty(organName)},
                           {"groupId", kit::Value(std::to_string(groupId))},
                           {"type", kit::Value(type.value_or("0"))},
                           {"text", textOrEmpty(content)}};
    // A post without pictures sends no "info" key at all. The test counts entries, not usable
    // ones, so a list holding only null pointers still sends "[]".
    if (!info.empty()) {
        params.set("info", kit::Value(circleInfoText(info)));
    }
    circleCall(sender, Transport::CookiesPOST, "add", kit::Value(params),
               {[failed](const kit::Value&) { frame::fail(failed, kit::Value()); },
                [success](const kit::Value& reply) {
                    // The new post's id is the whole result, so a reply without a "data"
                    // dictionary goes to the failed block as a bad reply instead of reporting
                    // success.
                    if (!reply["data"].isDictionary()) {
                        return false;
                    }
                    run(success, reply["data"]["circleId"]);
                    return true;
                },
                handsError(failed)});
}

void getMineMyPort(kit::Object& sender, const OptionalText& count, const OptionalText& lastCircleid,
                   ResultBlock<CircleList> success, FailedBlock failed) {
    // Silent means a network failure reaches only the failed block; the caller has to show
    // something if the user should know.
    mineList(sender, "mine", count, lastCircleid, MineNetwork::Silent, std::move(success), std::move(failed));
}

void getCommentcircles(kit::Object& sender, const OptionalText& count, const OptionalText& lastCircleid,
                       ResultBlock<CircleList> success, FailedBlock failed) {
    // Unlike for getMineMyPort, the network text is already shown here, so a failed block that
    // shows it again would repeat it.
    mineList(sender, "mycommentcircles", count, lastCircleid, MineNetwork::Shows, std::move(success),
             std::move(failed));
}

void getCollectcircles(kit::Object& sender, const OptionalText& count, const OptionalText& lastCircleid,
                       ResultBlock<CircleList> success, FailedBlock failed) {
    mineList(sender, "mycollectcircles", count, lastCircleid, MineNetwork::Shows, std::move(success),
             std::move(failed));
}

void collect(kit::Object& sender, const OptionalText& circleid, const OptionalText& collectd) {
    const kit::Dictionary params = frame::fields(
        {{"userId", storedUser()}, {"collectd", kit::Value(collectd)}, {"circleid", kit::Value(circleid)}});
    // The refusal and success handlers are left empty, since this form has no blocks to report to.
    // Only a network failure has a handler, which shows its described text; with no success
    // handler, a payload cannot be judged a bad reply.
    circleCall(sender, Transport::CookiesPOST, "collect", kit::Value(params),
               {{}, {}, [](const Failure& failure) { frame::showReply(frame::described(failure).value); }});
}

} // namespace pellak::PortAPI
