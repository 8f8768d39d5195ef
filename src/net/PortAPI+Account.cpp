/*
 * The account operations: blacklist, other users, text message codes, registration, profile and
 * the cookie exchange. Each builds its parameters, picks a transport and hands a payload block to
 * frame::call, which returns false for a reply it cannot use and true once the caller has been
 * served. isBlackUser and getUserInfoWithUserId go through frame::send instead, because they
 * report failures in their own way. Results leave through the caller's blocks, through
 * notifications for the blacklist, and through the stored session, the user defaults or the secure
 * store, which later requests read back as "userIdNumber" or "userSchoolId".
 */
#include "net/PortAPI+Account.h"

#include "CoreLib/String+XTDigest.h"
#include "Entity/BlackUserEntity.h"
#include "Entity/OtherUserEntity.h"
#include "Entity/UserInfoEntity.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "net/LoginSession.h"
#include "net/internal/PortAPIFrame.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "util/Common.h"

namespace pellak::PortAPI {

namespace {

using frame::described;
using frame::OnNetwork;
using frame::OnRefusal;
using frame::Roads;
using frame::run;
using frame::Transport;

// The two usual ways of ending a REST call, differing in whether the progress indicator is hidden.
// Operations that need other toasts or the route envelope spell out their own Roads.
const Roads kRest{};
const Roads kRestHiding{frame::Envelope::Rest, true};

std::string rest(const char* path) {
    return serverURL(kRestServerSetting, path);
}

// "%ld" of a value's integer.
kit::Value longText(const kit::Value& value) {
    // Brings ids to one decimal form whether the server sends a number or a text: 12 and "12" both
    // become "12", so they can be compared as texts.
    return kit::Value(std::to_string(value.integerValue()));
}

} // namespace

// The two blocks are unnamed and never run: the answer comes only as the kSelectIsBlackUserSuccess
// notification, and a failure only as a toast. A caller has to observe the notification to learn
// the result.
void isBlackUser(kit::Object& sender, const std::optional<std::string>& userBlackId, DoneBlock, FailedBlock) {
    const kit::Dictionary params =
        frame::fields({{"userId", frame::stored("userIdNumber")}, {"userBlackId", kit::Value(userBlackId)}});
    // A refusal and a network failure end alike here, with the indicator hidden and the same text,
    // so both roads share this lambda.
    const auto serverError = [] {
        frame::hideIndicator();
        frame::showMessage(std::string(kServerErrorText));
    };
    frame::send(
        sender, Transport::GET, rest("rest/blackUser/isBlackUser"), kit::Value(params),
        [serverError, userBlackId](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                serverError();
                return;
            }
            frame::hideIndicator();
            kit::NotificationCenter::defaultCenter().post(
                kSelectIsBlackUserSuccess, nullptr,
                // The peer rides along, so a chat with another peer leaves the answer alone.
                kit::Value(kit::Dictionary{{"blackId", kit::Value(reply["id"].description())},
                                           {"otherId", kit::Value(userBlackId)}}));
        },
        [serverError](const Failure&) { serverError(); });
}

// On success the toast comes first, then the notification, then the block, so observers have been
// told by the time the caller goes on. The notification and the block carry the same row id, the
// one deleteBlack takes to undo this.
void addBlack(kit::Object& sender, const std::optional<std::string>& blackUserId,
              ResultBlock<std::string> success, FailedBlock failed) {
    const kit::Dictionary params =
        frame::fields({{"userId", frame::stored("userIdNumber")}, {"blackUserId", kit::Value(blackUserId)}});
    frame::call(
        sender, Transport::POST, rest("rest/blackUser/add"), kit::Value(params),
        // A blacklisting the servers fail is told as one (the network text offline, else the servers'
        // error), as a refusal is: silent, the person would take it for done.
        Roads{frame::Envelope::Rest, true, OnRefusal::ShowReply, OnNetwork::ErrorMessageNotice},
        [success, blackUserId](const kit::Value& reply) {
            const std::string blackId = reply["id"].description();
            frame::showMessage(std::string(kDoneText));
            kit::NotificationCenter::defaultCenter().post(
                kAddBlackSuccess, nullptr,
                kit::Value(
                    kit::Dictionary{{"blackId", kit::Value(blackId)}, {"otherId", kit::Value(blackUserId)}}));
            run(success, blackId);
            return true;
        },
        failed);
}

// Takes the id of the blacklist row, not that of the blocked user.
void deleteBlack(kit::Object& sender, const std::optional<std::string>& rowId, DoneBlock success,
                 FailedBlock failed) {
    frame::call(
        sender, Transport::POST, rest("rest/blackUser/delete"),
        kit::Value(frame::fields({{"id", kit::Value(rowId)}})), kRestHiding,
        [success](const kit::Value&) {
            // The same notification as addBlack's, but without "blackId" and "otherId". Observers
            // must cope with their absence, which is also how they can tell a removal from an
            // addition.
            kit::NotificationCenter::defaultCenter().post(kAddBlackSuccess);
            frame::showMessage(std::string(kDoneText));
            run(success);
            return true;
        },
        failed);
}

// The two numbers are ignored: the request carries the user's id alone, so the whole list comes in
// one answer and asking for a second page would repeat it.
void getBlacks(kit::Object& sender, long, long,
               ResultBlock<std::vector<std::shared_ptr<BlackUserEntity>>> success, FailedBlock failed) {
    frame::call(
        sender, Transport::GET, rest("rest/blackUser/getBlackUser"),
        kit::Value(frame::fields({{"userId", frame::stored("userIdNumber")}})), kRest,
        [success](const kit::Value& reply) {
            const kit::Value list = reply["blackUserDTOList"];
            // A missing list means nobody is blocked and gives success with no rows. A list of
            // another kind is an unusable reply and ends in failed.
            if (!list.isNil() && !list.isArray()) {
                return false;
            }
            std::vector<std::shared_ptr<BlackUserEntity>> rows;
            for (const kit::Value& item : list.array().value_or(kit::Array())) {
                // A row that is not a dictionary is passed over without failing the others, so the
                // result can be shorter than the server's list.
                if (!item.isDictionary()) {
                    continue;
                }
                auto row = BlackUserEntity::fromDictionary(item);
                // The ids are set again after the entity is built, so that they have longText's
                // form whatever the dictionary held.
                row->userId = longText(item["userId"]).stringValue();
                row->idNumber = longText(item["id"]).stringValue();
                row->blackUserId = longText(item["blackUserId"]).stringValue();
                rows.push_back(std::move(row));
            }
            run(success, rows);
            return true;
        },
        failed);
}

void getOtherUser(kit::Object& sender, const std::optional<std::string>& otherUserId,
                  ResultBlock<std::shared_ptr<OtherUserEntity>> success, FailedBlock failed) {
    const kit::Dictionary params = frame::fields(
        {{"myUserId", frame::stored("userIdNumber")}, {"otherUserId", kit::Value(otherUserId)}});
    frame::call(
        sender, Transport::GET, rest("rest/user/queryOther"), kit::Value(params), kRest,
        [success](const kit::Value& reply) {
            auto user = OtherUserEntity::fromDictionary(reply["obj"]);
            // An "obj" that yields no user turns a reply marked successful into a failure, so
            // success never receives a null pointer.
            if (!user) {
                return false;
            }
            run(success, user);
            return true;
        },
        failed);
}

// Page number and size go out as texts just as given, with no range check. Both failure roads are
// silent, so a screen that wants to tell the user has to do it in its failed block.
void getPartUser(kit::Object& sender, const std::optional<std::string>& activityId, long currentPageNo,
                 long pageRowNo, ResultBlock<std::vector<std::shared_ptr<UserInfoEntity>>> success,
                 FailedBlock failed) {
    const kit::Dictionary params =
        frame::fields({{"activityId", kit::Value(activityId)},
                       {"currentPageNo", kit::Value(std::to_string(currentPageNo))},
                       {"pageRowNo", kit::Value(std::to_string(pageRowNo))}});
    frame::call(
        sender, Transport::GET, rest("rest/activity/queryPartUser"), kit::Value(params),
        Roads{frame::Envelope::Rest, false, OnRefusal::Silent, OnNetwork::Silent},
        [success](const kit::Value& reply) {
            const auto list = reply["obj"].array();
            // Stricter than getBlacks: here a missing list is a failure too, and an empty page has
            // to come as an empty array.
            if (!list) {
                return false;
            }
            std::vector<std::shared_ptr<UserInfoEntity>> users;
            for (const kit::Value& item : *list) {
                // Items passed over here make the page shorter than pageRowNo, so a short page
                // alone does not prove that it is the last.
                if (!item.isDictionary()) {
                    continue;
                }
                auto user = UserInfoEntity::create();
                // Only these two fields are taken from the item. The id is set by hand because the
                // server calls it "id" and the entity userId.
                user->fill(item, {"name", "headImg"});
                user->userId = item["id"].description();
                users.push_back(std::move(user));
            }
            run(success, users);
            return true;
        },
        failed);
}

// A missing argument is left out of the request and not sent empty; the server then decides.
// Success means only that the server accepted the request, as nothing else is read from the reply.
void getsendSmsShort(kit::Object& sender, const std::optional<std::string>& tel,
                     const std::optional<std::string>& smsType, const std::optional<std::string>& schoolId,
                     DoneBlock success, FailedBlock failed) {
    const kit::Dictionary params = frame::fields(
        {{"tel", kit::Value(tel)}, {"smsType", kit::Value(smsType)}, {"schoolId", kit::Value(schoolId)}});
    frame::call(
        sender, Transport::POST, rest("rest/user/sendSmsShortCode"), kit::Value(params.copy()), kRestHiding,
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        failed);
}

// The verdict is the envelope itself: a "result" of 1 runs success, anything else is a refusal.
// Nothing is stored, so a later userRegist has to be given the code again.
void getValidSmsCode(kit::Object& sender, const std::optional<std::string>& tel,
                     const std::optional<std::string>& smsCode, DoneBlock success, FailedBlock failed) {
    const kit::Dictionary params =
        frame::fields({{"tel", kit::Value(tel)}, {"smsCode", kit::Value(smsCode)}});
    frame::call(
        sender, Transport::POST, rest("rest/user/validSmsCode"), kit::Value(params), kRestHiding,
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        failed);
}

// The school id is part of the address, so the request has no parameters. It goes to the records
// server, unlike the other REST calls here.
void getValidCode(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    const std::string url = serverURL(kRecordsServerSetting, "rest/user/getValidCode?schoolId=") +
                            frame::stored("userSchoolId").description();
    frame::call(
        sender, Transport::GET, url, kit::Value(), kRest,
        [success](const kit::Value& reply) {
            // "obj" goes on unchecked, so success can receive a missing value and has to test it.
            run(success, reply["obj"]);
            return true;
        },
        failed);
}

// A successful registration also signs the user in: it writes the same session data as login. The
// password travels as its MD5 digest, while storeAccountRecord is given it as typed.
void userRegist(kit::Object& sender, const std::optional<std::string>& account,
                const std::optional<std::string>& password, const std::optional<std::string>& smsShortCode,
                int sex, const std::optional<std::string>& nickname,
                const std::optional<std::string>& schoolId, const std::optional<std::string>& headerURL,
                int identity, DoneBlock success, FailedBlock failed) {
    // Unlike login, missing values are skipped without cutting off the rest: without a nickname,
    // "header" and "identity" are still sent. "sex" and "identity" are plain numbers and so are
    // always present.
    const kit::Dictionary params = frame::fields({
        {"schoolId", kit::Value(schoolId)},
        {"account", kit::Value(account)},
        {"password", password ? kit::Value(XTDigest::md5Digest(*password)) : kit::Value()},
        {"code", kit::Value(smsShortCode)},
        {"version", frame::stored("appVersion")},
        {"sex", kit::Value(std::to_string(sex))},
        {"nickname", kit::Value(nickname)},
        {"header", kit::Value(headerURL)},
        {"identity", kit::Value(std::to_string(identity))},
    });
    frame::call(
        sender, Transport::CookiesPOST, serverURL(kRouteServerSetting, "r=user/identification/regist"),
        kit::Value(params.copy()), Roads{frame::Envelope::Route},
        [password, success](const kit::Value& reply) {
            const kit::Value data = reply["data"];
            // Tested before the first write, so a reply without a usable account leaves the stored
            // session as it was and ends in failed.
            if (!LoginSession::isAccountRecord(data)) {
                return false;
            }
            {
                // One write of each file for the whole session, once it is all there.
                const LoginSession::WriteBatch writes;
                LoginSession::storeAccountRecord(data, password);
                if (Common::judgeValidString(data["schoolOpen"])) {
                    CourceDataService::createOrUpdateCourceTime(data["schoolOpen"].stringValue(),
                                                                ObjectStore::context());
                }
                LoginSession::storeAdminKeys(data);
            }
            run(success);
            return true;
        },
        failed);
}

// The local name changes only after the server has accepted the new one, so a refusal or a lost
// connection leaves the old name in the defaults.
void updateNickName(kit::Object& sender, const std::optional<std::string>& nickName,
                    const std::optional<std::string>& userId, ResultBlock<kit::Value> success,
                    FailedBlock failed) {
    const kit::Dictionary params =
        frame::fields({{"userId", kit::Value(userId)}, {"nickName", kit::Value(nickName)}});
    frame::call(
        sender, Transport::POST, rest("rest/user/updateNickName"), kit::Value(params), kRestHiding,
        [nickName, success](const kit::Value& reply) {
            auto& defaults = kit::UserDefaults::standard();
            // What is kept is the name that was asked for, not one read from the reply. It is
            // written before success runs, so the caller's block can already read it from the
            // defaults.
            defaults.setObject(kit::Value(nickName), "nickName");
            defaults.synchronize();
            run(success, reply);
            return true;
        },
        failed);
}

// Reloads the account record of a user who is already signed in. It uses send because failed
// should get the server's "message", which call would withhold. On each failure road the block
// runs before the toast, the reverse of call's order.
void getUserInfoWithUserId(kit::Object& sender, const std::optional<std::string>& userId, DoneBlock success,
                           FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=user/identification/UserInfo&go");
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(frame::fields({{"userId", kit::Value(userId)}})),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, reply["message"]);
                frame::showReply(reply["message"]);
                return;
            }
            const kit::Value data = reply["data"];
            // A reply without a usable account counts as a network failure and leaves the stored
            // record alone.
            if (!LoginSession::isAccountRecord(data)) {
                frame::fail(failed, frame::badReply(url));
                frame::errorMessageNotice();
                return;
            }
            // The record is stored together with a password, and this reply comes from a request
            // that had none, so the stored one is passed back in to carry it over.
            LoginSession::storeAccountRecord(data, LoginSession::password());
            // Comes after the record is stored, so that tags built from the session see the new
            // data.
            if (appServices().setPushTags) {
                appServices().setPushTags();
            }
            run(success);
        },
        [failed](const Failure& failure) {
            // Only the error goes on; a reply that a refused handshake brought along is dropped.
            frame::fail(failed, Failure{kit::Value(), failure.error});
            frame::errorMessageNotice();
        });
}

void getRecommendAddressAndVersion(kit::Object& sender, const std::optional<std::string>& schoolId,
                                   DoneBlock success, FailedBlock failed) {
    // "plateform" is the spelling that goes over the wire, so correcting it would change the
    // request.
    const kit::Dictionary params =
        frame::fields({{"plateform", kit::Value("ios")}, {"schoolId", kit::Value(schoolId)}});
    frame::call(
        sender, Transport::GET, rest("rest/system/getRecommendAddress"), kit::Value(params), kRest,
        [success](const kit::Value& reply) {
            // Both values are checked before either is written. One that is too long fails the
            // whole operation and leaves the old pair in place, not a new address beside an old
            // version.
            if (!keepable(reply["recommendAddress"]) || !keepable(reply["version"])) {
                return false;
            }
            auto& defaults = kit::UserDefaults::standard();
            // Pairs of defaults key and reply field; the two differ for the version, which is kept
            // as "versionServer".
            for (const auto& [key, field] :
                 {std::pair{"recommendAddress", "recommendAddress"}, std::pair{"versionServer", "version"}}) {
                // A missing field clears its key, so an outdated value does not linger: a reply
                // with only "version" 3 sets "versionServer" and removes "recommendAddress".
                if (reply[field].isNil()) {
                    defaults.removeObjectForKey(key);
                } else {
                    defaults.setObject(reply[field], key);
                }
            }
            defaults.synchronize();
            run(success);
            return true;
        },
        failed);
}

// Two requests to the same address. The first asks for an address value, the second sends it back
// encoded as "un" and receives the data to keep. The caller hears nothing between them: success
// runs only after the second, and a failure of either step ends in the same failed block.
void getCookie(kit::Object& sender, DoneBlock success, FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=user/identification/getcookie");
    const Roads roads{frame::Envelope::Route};
    // The second step runs on the same sender, which the pending first step keeps alive.
    std::weak_ptr<kit::Object> weakSender = sender.weak_from_this();
    kit::Object* senderPointer = &sender;
    frame::call(
        sender, Transport::GET, url, kit::Value(), roads,
        [weakSender, senderPointer, url, roads, success, failed](const kit::Value& reply) {
            // The address comes as the data itself or, as the token layer reads it, as its "ip".
            const kit::Value data = reply["data"];
            const kit::Value address = data.isDictionary() ? data["ip"] : data;
            // Checked before the second request starts. Returning false after that point could run
            // failed twice, once from each step.
            if (!(address.isText() || address.isNumber())) {
                return false;
            }
            auto owner = weakSender.lock();
            // A number is accepted as well as a text, since stringValue brings both to the text
            // that is encoded.
            const kit::Dictionary answer{{"un", kit::Value(Common::encodeOutSideIP(address.stringValue()))}};
            frame::call(
                owner ? *owner : *senderPointer, Transport::GET, url, kit::Value(answer.copy()), roads,
                [success](const kit::Value& second) {
                    // A session secret: kept in the secure store under its key.
                    if (second["data"].isNil()) {
                        // Without data there is nothing to keep: the entry stored earlier stays
                        // untouched and failed runs.
                        return false;
                    }
                    auto& secure = kit::SecureStore::standard();
                    secure.setObject(second["data"], "kCookieHead");
                    secure.synchronize();
                    run(success);
                    return true;
                },
                failed);
            // Says only that the first reply was usable and that the second request has been
            // started; the outcome is reported by the inner call.
            return true;
        },
        failed);
}

} // namespace pellak::PortAPI
