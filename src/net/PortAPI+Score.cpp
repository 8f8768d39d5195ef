/*
 * Asks the REST servers for national exam data and turns the "obj" part of a reply into records.
 * Each public function picks a server, a path and a payload block, and passes them to queryScore,
 * which adds the user's id, tests the reply and sorts the failures. A payload block calls the
 * caller's success block itself and returns whether it could read the payload. Where a captcha is
 * used, its query comes first, because the state it delivers goes back as the cookie argument of
 * the result query.
 */
#include "net/PortAPI+Score.h"

#include "Entity/ScoreVO.h"
#include "net/internal/PortAPIFrame.h"
#include "util/Common.h"

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

// Success: "code" reads as 0 and "result" true (either may come as text).
bool scoreSucceeded(const kit::Value& reply) {
    return frame::readsAsZero(reply["code"]) && reply["result"].boolValue();
}

// Sends by plain GET with the user's id; the payload block reads "obj" (false: not an answer).
void queryScore(kit::Object& sender, const char* setting, const char* path, kit::Dictionary params,
                frame::PayloadBlock onObj, FailedBlock failed) {
    const std::string url = serverURL(setting, path);
    // Without a stored id the request still goes out, only without "userId".
    if (const kit::Value user = frame::stored("userIdNumber"); !user.isNil()) {
        params.set("userId", user);
    }
    // Keeps the error and drops any value that came with the failure, so the failed block gets no
    // text on this road. A refusal is the opposite case: it hands on "msg".
    FailedBlock network = [failed](const Failure& failure) {
        frame::fail(failed, Failure{kit::Value(), failure.error});
    };
    // The blocks capture what they need by value, since they may run after this function has
    // returned.
    frame::send(
        sender, Transport::GET, url, kit::Value(params),
        [url, onObj, failed, network](const kit::Value& reply) {
            if (!scoreSucceeded(reply)) {
                frame::fail(failed, reply["msg"]);
            } else if (!onObj(reply["obj"])) {
                // A reply that succeeded but whose "obj" has the wrong shape ends like a network
                // failure, with the error that badReply makes from the address.
                network(frame::badReply(url));
            }
        },
        network);
}

// Leaves the key out of the request altogether when the text is absent or blank, instead of
// sending it without content.
void addValid(kit::Dictionary& params, const char* key, const OptionalText& value) {
    if (Common::judgeValidString(kit::Value(value))) {
        params.set(key, kit::Value(*value));
    }
}

// The name is tested only for being present, the other four also for visible text. The cookie
// argument travels under the key "state"; it is the state that captchaOf delivered with the
// picture.
kit::Dictionary answerFields(const OptionalText& name, const OptionalText& examCardNum,
                             const OptionalText& idCardNum, const OptionalText& validCode,
                             const OptionalText& cookie) {
    kit::Dictionary params = frame::fields({{"name", kit::Value(name)}});
    addValid(params, "examCardNum", examCardNum);
    addValid(params, "idCardNum", idCardNum);
    addValid(params, "validCode", validCode);
    addValid(params, "state", cookie);
    return params;
}

frame::PayloadBlock captchaOf(CaptchaBlock success) {
    return [success](const kit::Value& obj) {
        const kit::Value url = obj["url"];
        const kit::Value state = obj["state"];
        // The state may come as a text or as a number, and description() turns both into text, so
        // 1234 is delivered as "1234". Missing and nested values are turned down, as there would
        // be nothing usable to send back.
        if (!url.isText() || state.isNil() || state.isArray() || state.isDictionary()) {
            return false;
        }
        run(success, *url.text(), state.description());
        return true;
    };
}

// Builds one record per dictionary in the list and drops the other items, so four dictionaries and
// a null give four records. An empty list is still an answer: success gets an empty vector.
template <class R>
frame::PayloadBlock optionsOf(ResultBlock<std::vector<std::shared_ptr<R>>> success,
                              std::shared_ptr<R> (*build)(const kit::Value&)) {
    return [success, build](const kit::Value& obj) {
        if (!obj.isArray()) {
            return false;
        }
        std::vector<std::shared_ptr<R>> records;
        // The named copy owns the items for the whole loop, whatever array() hands back.
        const kit::Array items = *obj.array();
        for (const kit::Value& item : items) {
            if (item.isDictionary()) {
                records.push_back(build(item));
            }
        }
        run(success, records);
        return true;
    };
}

// Shared by both result queries, which differ only in the build function that reads the
// dictionary.
frame::PayloadBlock scoreOf(ResultBlock<std::shared_ptr<ScoreVO>> success,
                            std::shared_ptr<ScoreVO> (*build)(const kit::Value&)) {
    return [success, build](const kit::Value& obj) {
        if (!obj.isDictionary()) {
            return false;
        }
        run(success, build(obj));
        return true;
    };
}

} // namespace

void getQueryCetInfo(kit::Object& sender, ResultBlock<std::shared_ptr<ExamDateVO>> success,
                     FailedBlock failed) {
    queryScore(
        sender, kRestServerSetting, "rest/score/queryCetInfo", kit::Dictionary(),
        [success](const kit::Value& obj) {
            if (!obj.isDictionary()) {
                return false;
            }
            run(success, ExamDateVO::cetInfo(obj));
            return true;
        },
        std::move(failed));
}

void getQueryCetCode(kit::Object& sender, CaptchaBlock success, FailedBlock failed) {
    // The captcha comes from the records server, the same one getQueryCet asks, so the state goes
    // back to the server that issued it. The page texts and choice lists come from the other REST
    // server.
    queryScore(sender, kRecordsServerSetting, "rest/score/queryCetCode", kit::Dictionary(),
               captchaOf(std::move(success)), std::move(failed));
}

void getQueryCet(kit::Object& sender, const OptionalText& name, const OptionalText& examCardNum,
                 const OptionalText& idCardNum, const OptionalText& validCode, const OptionalText& cookie,
                 ResultBlock<std::shared_ptr<ScoreVO>> success, FailedBlock failed) {
    queryScore(sender, kRecordsServerSetting, "rest/score/queryCet",
               answerFields(name, examCardNum, idCardNum, validCode, cookie),
               scoreOf(std::move(success), &ScoreVO::cetScore), std::move(failed));
}

void getQueryNcreCode(kit::Object& sender, CaptchaBlock success, FailedBlock failed) {
    queryScore(sender, kRecordsServerSetting, "rest/score/queryNcreCode", kit::Dictionary(),
               captchaOf(std::move(success)), std::move(failed));
}

void getQueryNcreDate(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<ExamDateVO>>> success,
                      FailedBlock failed) {
    queryScore(sender, kRestServerSetting, "rest/score/queryNcreDate", kit::Dictionary(),
               optionsOf<ExamDateVO>(std::move(success), &ExamDateVO::option), std::move(failed));
}

void getQueryNcreProvince(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<ExamDateVO>>> success,
                          FailedBlock failed) {
    queryScore(sender, kRestServerSetting, "rest/score/queryNcreProvince", kit::Dictionary(),
               optionsOf<ExamDateVO>(std::move(success), &ExamDateVO::option), std::move(failed));
}

void getQueryNcreSubject(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<SubjectVO>>> success,
                         FailedBlock failed) {
    queryScore(sender, kRestServerSetting, "rest/score/queryNcreSubject", kit::Dictionary(),
               optionsOf<SubjectVO>(std::move(success), &SubjectVO::subject), std::move(failed));
}

void getQueryNcre(kit::Object& sender, const OptionalText& name, const OptionalText& ncreDateID,
                  const OptionalText& ncreProvinceID, const OptionalText& ncreSubject,
                  const OptionalText& examCardNum, const OptionalText& idCardNum,
                  const OptionalText& validCode, const OptionalText& cookie,
                  ResultBlock<std::shared_ptr<ScoreVO>> success, FailedBlock failed) {
    kit::Dictionary params = answerFields(name, examCardNum, idCardNum, validCode, cookie);
    // Spelling out std::pair in the first entry fixes the element type for the two braced ones.
    // The pointers refer to the arguments and are used up inside the loop, before the request is
    // sent.
    for (const auto& [key, value] : {std::pair{"ncreDate", &ncreDateID},
                                     {"ncreProvince", &ncreProvinceID},
                                     {"ncreSubject", &ncreSubject}}) {
        // Tested only for presence, unlike the fields that pass through addValid: a blank
        // ncreDateID is sent, a blank examCardNum is not.
        if (*value) {
            params.set(key, kit::Value(**value));
        }
    }
    queryScore(sender, kRecordsServerSetting, "rest/score/queryNcre", params,
               scoreOf(std::move(success), &ScoreVO::ncreScore), std::move(failed));
}

} // namespace pellak::PortAPI
