/*
 * Sends requests with the caller's parameters and the signed-in user's stored ids, then turns each
 * reply into one call of success or failed. The list calls build entity objects, while the banner,
 * app data and contact calls hand on a part of the reply as it came. Three calls share routeCall,
 * which sorts refusals, malformed replies and network failures; the others talk to frame::send
 * directly because their refusal text, their display rule or their server's envelope differs.
 * Nothing is kept between calls: the callbacks travel inside the closures given to the transport.
 */
#include "net/PortAPI+Misc.h"

#include "Entity/CircleUserVO.h"
#include "Entity/ModuleVO.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"
#include "util/Common.h"

namespace pellak::PortAPI {

namespace {

using frame::described;
using frame::run;
using frame::Transport;

// The route envelope with the reply's "msg" for a refusal, shown when asked; a network failure
// hands on (and, when asked, shows) its description.
void routeCall(kit::Object& sender, const char* route, const kit::Dictionary& params, bool shows,
               std::function<bool(const kit::Value&)> onSuccess, FailedBlock failed) {
    // Kept outside the closures because a malformed reply is later reported against this address
    // through frame::badReply.
    const std::string url = serverURL(kRouteServerSetting, route);
    // Serves two cases: the transport failure, and a reply that arrived but did not have the
    // expected shape. Both therefore reach failed as a description, and are shown under the same
    // flag.
    const auto onNetwork = [shows, failed](const Failure& failure) {
        const Failure text = described(failure);
        if (shows) {
            frame::showReply(text.value);
        }
        frame::fail(failed, text);
    };
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(params),
        [url, shows, onSuccess, failed, onNetwork](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                if (shows) {
                    frame::showReply(reply["msg"]);
                }
                frame::fail(failed, reply["msg"]);
            } else if (!onSuccess(reply)) {
                // onSuccess must return false before it has called the caller's success block.
                // Returning false afterwards would make the same request report both success and
                // failure.
                onNetwork(frame::badReply(url));
            }
        },
        onNetwork);
}

// Keeps nil apart from an empty string, so an entity field stays unset when the reply gives no
// value for it.
std::optional<std::string> text(const kit::Value& value) {
    return value.isNil() ? std::nullopt : std::optional(value.stringValue());
}

} // namespace

// Builds the page inside the handler given to routeCall, with showing switched on, so a caller
// that also displays what failed receives would show the same text twice.
void getThumList(kit::Object& sender, const kit::Value& circleId, const kit::Value& circleKey,
                 const std::optional<std::string>& gmtCreate, long count,
                 ResultBlock<std::vector<std::shared_ptr<CircleUserVO>>> success, FailedBlock failed) {
    kit::Dictionary params;
    // The id and the key are tested separately, so the request can carry either, both or neither.
    // The count and the cursor below are set without such a test.
    if (Common::judgeValidString(circleId)) {
        params.set("circleId", circleId);
    }
    if (Common::judgeValidString(circleKey)) {
        params.set("circleRedisKey", circleKey);
    }
    params.set("count", kit::Value(count));
    params.set("gmtCreate", kit::Value(gmtCreate));
    routeCall(
        sender, "r=circle/main/getthumbs", params, true,
        [success](const kit::Value& reply) {
            const kit::Value data = reply["data"];
            // Nil data is an empty page and still a success. Any other value that is not a list,
            // such as a dictionary, returns false here, before success runs, and routeCall reports
            // a bad reply.
            if (!data.isNil() && !data.isArray()) {
                return false;
            }
            std::vector<std::shared_ptr<CircleUserVO>> likers;
            for (const kit::Value& item : data.array().value_or(kit::Array())) {
                // Entries that are not dictionaries are dropped without failing the page: three
                // entries with one plain string among them give two likers. The size of the result
                // can thus be below what the server sent.
                if (!item.isDictionary()) {
                    continue;
                }
                auto liker = CircleUserVO::create();
                // The reply mixes key styles, "circle_id" beside "gmtCreate", so each key has to
                // be spelled exactly as it stands here.
                liker->nickname = text(item["nickname"]);
                liker->circleId = text(item["circle_id"]);
                liker->gmtCreate = text(item["gmtCreate"]);
                liker->sex = text(item["sex"]);
                liker->header = text(item["header"]);
                liker->userId = text(item["user_id"]);
                liker->organizationName = text(item["organization_name"]);
                liker->organizationId = text(item["organization_id"]);
                likers.push_back(std::move(liker));
            }
            run(success, likers);
            return true;
        },
        failed);
}

// Bypasses routeCall because a refusal must give the fixed text instead of the reply's "msg".
// Nothing is shown on any path, so the caller displays the outcome.
void QianDaoBarCode(kit::Object& sender, const std::optional<std::string>& activityId,
                    const std::optional<std::string>& qrcodeId, ResultBlock<std::string> success,
                    FailedBlock failed) {
    // The user comes from the stored "userIdNumber", not from an argument, so the sign-in is made
    // for whoever is stored at the moment of the call.
    const kit::Dictionary params = frame::fields({{"userId", frame::stored("userIdNumber")},
                                                  {"activityId", kit::Value(activityId)},
                                                  {"qrcodeId", kit::Value(qrcodeId)}});
    const std::string url = serverURL(kRouteServerSetting, "r=activity/signin/U2lnbmlu");
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(params),
        [success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, kit::Value(kSignInFailedText));
                return;
            }
            run(success, std::string("1"));
        },
        [failed](const Failure& failure) { frame::fail(failed, described(failure)); });
}

// Shows only a refusal. A malformed reply or a network failure is described and handed to failed
// without being shown, which is where it differs from routeCall with showing on.
void ScoreList(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<ModuleVO>>> success,
               FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=config/scoreList");
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(PortPramaTool::returnParamDictionary()),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::showReply(reply["msg"]);
                frame::fail(failed, reply["msg"]);
                return;
            }
            const kit::Value data = reply["data"];
            if (!data.isNil() && !data.isArray()) {
                frame::fail(failed, described(frame::badReply(url)));
                return;
            }
            std::vector<std::shared_ptr<ModuleVO>> entries;
            for (const kit::Value& item : data.array().value_or(kit::Array())) {
                // createModuleByDic receives the entry untested and may return null; null entries
                // are left out, so the list given to success holds no null pointers.
                if (auto entry = ModuleVO::createModuleByDic(item)) {
                    entries.push_back(std::move(entry));
                }
            }
            run(success, entries);
        },
        [failed](const Failure& failure) { frame::fail(failed, described(failure)); });
}

// Asks the records server, whose reply reports its state in "code" instead of the route envelope,
// hence the separate zero test below.
void addressList(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    const kit::Value classId = frame::stored("userClassNumber");
    // Without a stored class number the field is still sent, as an empty text.
    params.set("classGradeId", classId.isNil() ? kit::Value("") : classId);
    frame::send(
        sender, Transport::GET, serverURL(kRecordsServerSetting, "rest/contact/queryContactList"),
        kit::Value(params),
        [success, failed](const kit::Value& reply) {
            if (!frame::readsAsZero(reply["code"])) {
                frame::fail(failed, reply["msg"]);
                return;
            }
            // The list's shape is not checked, so the receiver must test the type before walking
            // it.
            run(success, reply["classGradeDTOList"]);
        },
        [failed](const Failure& failure) { frame::fail(failed, described(failure)); });
}

// Showing is off, so a refusal or network failure reaches only the failed block. The handler
// accepts "data" of whatever shape, nil included, and leaves that check to the caller.
void getMainBanner(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    routeCall(
        sender, "r=config/SE9NRV9JTUFHRQ", kit::Dictionary(), false,
        [success](const kit::Value& reply) {
            run(success, reply["data"]);
            return true;
        },
        failed);
}

// Works as getMainBanner does, except that a refusal's "msg" or a failure's description is also
// shown to the user.
void getAppData(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    routeCall(
        sender, "r=main/protocol", kit::Dictionary(), true,
        [success](const kit::Value& reply) {
            run(success, reply["data"]);
            return true;
        },
        failed);
}

} // namespace pellak::PortAPI
