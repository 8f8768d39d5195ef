/*
 * Builds the activity module's REST requests from the caller's filters or form fields and turns
 * the replies into entities, filter maps or an id. The reading calls hand a reply handler to
 * frame::call, and its bool says whether the payload could be used; publishing goes through
 * frame::send and sorts success from refusal itself. Where a user id is sent, it is the stored
 * "userIdNumber", not an argument.
 */
#include "net/PortAPI+Activity.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/SchoolActivityEntity.h"
#include "kit/foundation/Dispatch.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

std::string activityPath(const std::string& path) {
    return serverURL(kRestServerSetting, path);
}

// Only a missing value leaves the key out; an empty text is still sent, unlike in publicActivity,
// which drops both.
void setWhenGiven(kit::Dictionary& params, const char* key, const std::optional<std::string>& value) {
    if (value) {
        params.set(key, kit::Value(*value));
    }
}

} // namespace

void queryActivity(kit::Object& sender, long currentPageNo, long pageRowNo,
                   const std::optional<std::string>& queriedId, const std::optional<std::string>& queryWord,
                   const std::optional<std::string>& scope, const std::optional<std::string>& activityTime,
                   const std::optional<std::string>& activityType, int queryType, int selectType,
                   ResultBlock<std::vector<std::shared_ptr<SchoolActivityEntity>>> success,
                   FailedBlock failed) {
    static const char* const kOwnLists[] = {"rest/activity/queryMyPublish",
                                            "rest/activity/queryMyActivityCollect",
                                            "rest/activity/queryMyActivity"};
    // Only 0 to 3 get past this test, which also keeps the kOwnLists index below in bounds. For -1
    // or 4 the failed block gets its text through the main dispatch and no request goes out.
    if (selectType < 0 || selectType > 3) {
        kit::dispatch::main([failed] { frame::fail(failed, kit::Value("不支持的操作")); });
        return;
    }
    // The user id leads, and leadingPairs ends at the first missing value: with no stored id,
    // pageRowNo is left out too. Mind this when reordering the pairs.
    kit::Dictionary params = frame::leadingPairs(
        {{"userId", frame::stored("userIdNumber")}, {"pageRowNo", kit::Value(std::to_string(pageRowNo))}});
    setWhenGiven(params, "activityTime", activityTime);
    setWhenGiven(params, "key", queryWord);
    setWhenGiven(params, "scope", scope);
    setWhenGiven(params, "activityType", activityType);
    std::string path;
    // The user's own lists are paged by number: selectType 1 with currentPageNo 2 asks
    // queryMyActivityCollect for page "2", and queriedId and queryType play no part.
    if (selectType < 3) {
        path = kOwnLists[selectType];
        params.set("currentPageNo", kit::Value(std::to_string(currentPageNo)));
    } else {
        // The full list is paged by cursor, so currentPageNo is not sent. queryType 2 sends
        // queriedId as maxQueriedId, another value sends it as minQueriedId; with no queriedId the
        // request carries no cursor.
        path = queryType == 2 ? "rest/activity/queryNewActivity" : "rest/activity/queryActivity";
        setWhenGiven(params, queryType == 2 ? "maxQueriedId" : "minQueriedId", queriedId);
    }
    frame::call(
        sender, Transport::GET, activityPath(path), kit::Value(params), frame::kSilentRest,
        [success](const kit::Value& reply) {
            // A missing list is accepted, while a value that is present but not a list answers
            // false before success can run.
            const kit::Value list = reply["activityDTO"];
            if (!list.isNil() && !list.isArray()) {
                return false;
            }
            run(success, SchoolActivityEntity::listFromReply(reply));
            return true;
        },
        failed);
}

void initActivityType(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    frame::call(
        sender, Transport::GET, activityPath("rest/activity/initActivityData"), kit::Value(),
        frame::kSilentRest,
        [success](const kit::Value& reply) {
            // The maps end at the first one the reply leaves out.
            run(success, kit::Value(frame::leadingPairs({{"timeMap", reply["timeMap"]},
                                                         {"typeMap", reply["typeMap"]},
                                                         {"scopeMap", reply["scopeMap"]}})));
            return true;
        },
        failed);
}

void queryByActivityId(kit::Object& sender, const std::optional<std::string>& activityId,
                       ResultBlock<std::shared_ptr<SchoolActivityEntity>> success, FailedBlock failed) {
    const kit::Dictionary params = frame::leadingPairs(
        {{"activityId", kit::Value(activityId)}, {"userId", frame::stored("userIdNumber")}});
    frame::call(
        sender, Transport::GET, activityPath("rest/activity/queryByActivityId"), kit::Value(params),
        frame::kSilentRest,
        [success](const kit::Value& reply) {
            auto activity = SchoolActivityEntity::fromDictionary(reply);
            activity->userId = reply["userId"].description();
            activity->idNumber = reply["id"].description();
            run(success, activity);
            return true;
        },
        failed);
}

void publicActivity(kit::Object& sender, const std::optional<std::string>& activityId,
                    const std::optional<std::string>& type, int doType,
                    const std::optional<std::string>& name, const std::optional<std::string>& place,
                    const std::optional<std::string>& scope, const std::optional<std::string>& startTime,
                    const std::optional<std::string>& endTime, const std::optional<std::string>& detail,
                    const std::optional<std::string>& listImage, const std::optional<std::string>& image,
                    ResultBlock<std::string> success, FailedBlock failed) {
    // Tested first because the code below takes anything but 0 for an update and picks its failure
    // text by comparing with 1.
    if (doType != 0 && doType != 1) {
        kit::dispatch::main([failed] { frame::fail(failed, kit::Value("不支持的操作")); });
        return;
    }
    kit::Dictionary params = frame::leadingPairs({{"userId", frame::stored("userIdNumber")}});
    // The pointers refer to the caller's arguments, so this table must stay local: the reply
    // handlers can run after those texts are gone and must not capture it.
    const std::pair<const char*, const std::optional<std::string>*> optional[] = {
        {"startTime", &startTime}, {"place", &place},           {"image", &image},     {"detail", &detail},
        {"listImage", &listImage}, {"scope", &scope},           {"endTime", &endTime}, {"name", &name},
        {"type", &type},           {"activityId", &activityId},
    };
    for (const auto& [key, value] : optional) {
        // The test comes before the double dereference, which needs a text to be present. A place
        // of "" sends no "place" key, so an edit cannot send a blank field.
        if (!Formatter::isNullOrEmpty(kit::Value(*value))) {
            params.set(key, kit::Value(**value));
        }
    }
    const std::string url = activityPath(doType == 0 ? "rest/activity/add" : "rest/activity/update");
    frame::send(
        sender, Transport::POST, url, kit::Value(params),
        [success, failed](const kit::Value& reply) {
            // A refusal gives the failed block an empty value first and shows the server's text
            // after it; the network road below keeps the same order.
            if (!frame::restSucceeded(reply)) {
                frame::fail(failed, kit::Value());
                frame::showReply(reply);
                return;
            }
            run(success, reply["id"].description());
        },
        [doType, failed](const Failure& failure) {
            frame::fail(failed, failure);
            frame::showMessage(std::string(doType == 1 ? "修改失败！请重试" : "发布失败，请重试"));
        });
}

} // namespace pellak::PortAPI
