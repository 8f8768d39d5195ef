/*
 * Sends the account requests of the user centre: registration, profile, phone number, password,
 * sharing and the pay password. Some functions use frame::send and sort the reply themselves,
 * others leave the sorting to frame::call and give it a Roads value and a block that accepts or
 * rejects the reply. The pay-password functions all go through payPassword and differ in path,
 * fields and the test of "result". Parameters mostly come from commonWith, and passwords that are
 * sent as digests pass through digest first.
 */
#include "net/PortAPI+UserCentre.h"

#include "CoreLib/String+XTDigest.h"
#include "Entity/NewSingleCenterConVO.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

using frame::described;
using frame::OnNetwork;
using frame::OnRefusal;
using frame::Roads;
using frame::run;
using frame::Transport;

// Shared by three functions, so the fields alone tell the requests apart: "payPassword" with
// "password", "oldPayPassword" with "newPayPassword", or "password" with "newPayPassword" and
// "code". Renaming a field therefore changes which request is made.
constexpr const char* kPayPasswordSet = "r=user/password/U2V0";

std::string route(const char* path) {
    return serverURL(kRouteServerSetting, path);
}

// An absent text stays absent instead of becoming the digest of nothing, so commonWith leaves its
// field out of the request.
kit::Value digest(const std::optional<std::string>& text) {
    return text ? kit::Value(XTDigest::md5Digest(*text)) : kit::Value();
}

// The common parameters, then the given fields (absent ones left out).
kit::Dictionary commonWith(std::vector<std::pair<const char*, kit::Value>> pairs) {
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    params.addEntries(frame::fields(std::move(pairs)));
    return params;
}

// The pay-password envelope: `error` 0 and `data.result` true (unless only `error` is tested)
// give `data`; otherwise the failed block gets `data.msg`.
void payPassword(kit::Object& sender, Transport transport, const char* path, kit::Dictionary params,
                 bool testsResult, ResultBlock<kit::Value> success, FailedBlock failed) {
    const std::string url = route(path);
    frame::send(
        sender, transport, url, kit::Value(params),
        [url, testsResult, success, failed](const kit::Value& reply) {
            const kit::Value data = reply["data"];
            // When testsResult is false, a reply with `error` 0 and `result` false goes on to
            // success. When it is true, the same reply is a refusal.
            if (!frame::routeSucceeded(reply) || (testsResult && !data["result"].boolValue())) {
                frame::fail(failed, data["msg"]);
                return;
            }
            // Where only `error` is tested, a reply can come this far without any data. It then
            // ends as a bad reply with a description, so that success is not called with nothing.
            if (data.isNone()) {
                frame::fail(failed, described(frame::badReply(url)));
                return;
            }
            run(success, data);
        },
        [failed](const Failure& failure) { frame::fail(failed, described(failure)); });
}

} // namespace

void fasterregister(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    const std::string url = route("r=config/fastregister");
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(kit::Dictionary()),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, reply["message"]);
            } else {
                // The data is handed on as it came, with no test of its type, so the success block
                // has to be ready for a missing value.
                run(success, reply["data"]);
            }
        },
        [failed](const Failure& failure) {
            // Described once and used twice: the text shown to the user is the same one the failed
            // block gets, so the caller need not show it again.
            const Failure text = described(failure);
            frame::showReply(text.value);
            frame::fail(failed, text);
        });
}

void singleCenter(kit::Object& sender, ResultBlock<std::shared_ptr<NewSingleCenterConVO>> success,
                  FailedBlock failed) {
    const std::string url = route("r=user/info/Y29sbGVjdA");
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(PortPramaTool::returnParamForCommonDictionary()),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                // An empty value marks a refusal here, while malformed data and network failures
                // arrive with a description. A caller can use that to tell them apart.
                frame::fail(failed, kit::Value());
            } else if (!reply["data"].isDictionary()) {
                frame::fail(failed, described(frame::badReply(url)));
            } else {
                run(success, NewSingleCenterConVO::createNewSingleCenterConVOByDic(reply["data"]));
            }
        },
        [failed](const Failure& failure) { frame::fail(failed, described(failure)); });
}

void updateTelPhone(kit::Object& sender, const std::optional<std::string>& newTel,
                    const std::optional<std::string>& smsCode, const std::optional<std::string>& password,
                    DoneBlock success, FailedBlock failed) {
    frame::call(
        sender, Transport::POST, serverURL(kRestServerSetting, "rest/user/updateTel"),
        kit::Value(commonWith({{"newTel", kit::Value(newTel)},
                               {"smsValidCode", kit::Value(smsCode)},
                               {"password", kit::Value(password)}})),
        Roads{},
        [success](const kit::Value&) {
            // Nothing is read from the reply, so one that has passed frame::call's own tests is
            // accepted whatever else it holds.
            run(success);
            return true;
        },
        failed);
}

void updatePassword(kit::Object& sender, const std::optional<std::string>& oldPassword,
                    const std::optional<std::string>& newPassword,
                    const std::optional<std::string>& rePassword, const std::optional<std::string>& type,
                    DoneBlock success, FailedBlock failed) {
    frame::call(
        sender, Transport::POST, serverURL(kRestServerSetting, "rest/user/updatePassword"),
        kit::Value(commonWith({{"oldPassword", digest(oldPassword)},
                               {"newPassword", digest(newPassword)},
                               {"confirmNewPassword", digest(rePassword)},
                               {"encryption", kit::Value(type)}})),
        Roads{},
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        failed);
}

void updateUserSex(kit::Object& sender, const std::optional<std::string>& sex,
                   ResultBlock<std::string> success, FailedBlock failed) {
    const std::string url = route("r=user/info/Y2hhbmdl");
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(commonWith({{"sex", kit::Value(sex)}})),
        [success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                // The failed block runs before the reply is shown and gets an empty value. The
                // message is given from here, so a caller that adds its own would tell the user
                // twice.
                frame::fail(failed, kit::Value());
                frame::showReply(reply);
                return;
            }
            // Turns the data into text whatever its type, so a number 1 reaches the success block
            // as "1".
            run(success, reply["data"].description());
        },
        [failed](const Failure& failure) {
            // On this road the notice comes first and the failed block second. It gets the error
            // without a text, since the user has already been told.
            frame::errorMessageNotice();
            frame::fail(failed, Failure{kit::Value(), failure.error});
        });
}

void getSingleCenterSetting(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    frame::call(
        sender, Transport::GET, serverURL(kRestServerSetting, "rest/system/getQRCode"),
        kit::Value(PortPramaTool::returnParamForCommonDictionary()),
        Roads{frame::Envelope::Route, false, OnRefusal::Silent, OnNetwork::Silent},
        [success](const kit::Value& reply) {
            // Only a text counts as an answer; returning false keeps any other type from reaching
            // the success block.
            if (!reply["obj"].isText()) {
                return false;
            }
            run(success, reply["obj"]);
            return true;
        },
        failed);
}

void singleCenterSettingShare(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    const std::string url = serverURL(kRestServerSetting, "rest/system/getRecommendAddress");
    frame::send(
        sender, Transport::GET, url, kit::Value(commonWith({{"plateform", kit::Value("IOS")}})),
        [success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, kit::Value());
                frame::showReply(reply);
                return;
            }
            // The address lies at the top level of the reply, not under "data" or "obj". Success
            // gets a new dictionary with this one key, and a missing address is replaced by a
            // text, so the key has a value either way.
            const kit::Value address = reply["recommendAddress"];
            run(success, kit::Value(kit::Dictionary{
                             {"recommendAddress", address.isNil() ? kit::Value("") : address}}));
        },
        [failed](const Failure& failure) {
            frame::errorMessageNotice();
            frame::fail(failed, Failure{kit::Value(), failure.error});
        });
}

void judgeHavePayPassword(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    // Passes false for testsResult because a false `result` is no refusal here: the caller
    // receives the data and reads the answer from it.
    payPassword(sender, Transport::POST, "r=user/password/aW5pdGlhbGl6ZQ", commonWith({}), false, success,
                failed);
}

void yanzhenOldPayPassword(kit::Object& sender, const std::optional<std::string>& payPasswordTyped,
                           ResultBlock<kit::Value> success, FailedBlock failed) {
    // Here `result` is tested, so a reply with `error` 0 but a false `result` goes to the failed
    // block with `data.msg`. Success therefore means that both tests were passed.
    payPassword(sender, Transport::CookiesPOST, "r=user/password/VmVyaWZ5",
                commonWith({{"payPassword", kit::Value(payPasswordTyped)}}), true, success, failed);
}

void settingPayPasswordLoginPayPassword(kit::Object& sender, const std::optional<std::string>& loginPassword,
                                        const std::optional<std::string>& newPayPassword,
                                        ResultBlock<kit::Value> success, FailedBlock failed) {
    // The new pay password goes under "payPassword" here, but under "newPayPassword" in the two
    // functions below, although all three post to the same address.
    payPassword(sender, Transport::CookiesPOST, kPayPasswordSet,
                commonWith({{"payPassword", digest(newPayPassword)}, {"password", digest(loginPassword)}}),
                true, success, failed);
}

void modifyOldPayPassword(kit::Object& sender, const std::optional<std::string>& oldPayPassword,
                          const std::optional<std::string>& newPayPassword, ResultBlock<kit::Value> success,
                          FailedBlock failed) {
    payPassword(
        sender, Transport::CookiesPOST, kPayPasswordSet,
        commonWith({{"oldPayPassword", digest(oldPayPassword)}, {"newPayPassword", digest(newPayPassword)}}),
        true, success, failed);
}

void findonePayPassword(kit::Object& sender, const std::optional<std::string>& loginPassword,
                        const std::optional<std::string>& code,
                        const std::optional<std::string>& newPayPassword, ResultBlock<kit::Value> success,
                        FailedBlock failed) {
    // Only the two passwords are digested; the code goes out as it was given. An absent argument
    // drops its field, and the request is still sent without it.
    payPassword(sender, Transport::CookiesPOST, kPayPasswordSet,
                commonWith({{"password", digest(loginPassword)},
                            {"newPayPassword", digest(newPayPassword)},
                            {"code", kit::Value(code)}}),
                true, success, failed);
}

} // namespace pellak::PortAPI
