/*
 * Lists, adds, changes and deletes the user's reminders through one helper, remind, which sorts
 * each reply into success, refusal or malformed. It takes separate blocks for refusals and for
 * network failures, so an operation can choose how the latter are presented. Adding shows such a
 * failure to the user, while the other operations only describe it to the caller. The list is read
 * with GET, and the operations that alter data use POST.
 */
#include "net/PortAPI+Reminder.h"

#include "Entity/SingleRemindVO.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

using frame::described;
using frame::run;
using frame::Transport;

// The route envelope: `error` 0 gives the reply to onSuccess (false: not the expected shape);
// otherwise failed gets "msg".
void remind(kit::Object& sender, Transport transport, const char* route, const kit::Dictionary& params,
            std::function<bool(const kit::Value&)> onSuccess, FailedBlock failed, FailedBlock onNetwork) {
    const std::string url = serverURL(kRouteServerSetting, route);
    frame::send(
        sender, transport, url, kit::Value(params),
        [url, onSuccess, failed, onNetwork](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                // The server's text goes to failed without being shown, for adding as well, so
                // displaying a refusal is up to the caller.
                frame::fail(failed, reply["msg"]);
            } else if (!onSuccess(reply)) {
                // A reply of the wrong shape takes the network road, and so is described, and
                // shown if that block shows. onSuccess must return false before calling success,
                // or the caller would hear both outcomes.
                onNetwork(frame::badReply(url));
            }
        },
        onNetwork);
}

// Wraps the caller's block so that it receives a description in place of the raw failure. The
// block is captured by value because the wrapper runs after the calling function has returned.
FailedBlock describing(FailedBlock failed) {
    return [failed](const Failure& failure) { frame::fail(failed, described(failure)); };
}

} // namespace

// Passes no filter of its own, only the standard parameters. The caller's block goes in twice:
// plain for refusals, wrapped for failures.
void querySingleRemind(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<SingleRemindVO>>> success,
                       FailedBlock failed) {
    remind(
        sender, Transport::CookiesGET, "r=course/remind/TGlzdA", PortPramaTool::returnParamDictionary(),
        [success](const kit::Value& reply) {
            const kit::Value data = reply["data"];
            // Nil data means no reminders and succeeds with an empty list. Any other value that is
            // not a list stops here, before success has run, and becomes a bad reply.
            if (!data.isNil() && !data.isArray()) {
                return false;
            }
            std::vector<std::shared_ptr<SingleRemindVO>> reminds;
            for (const kit::Value& item : data.array().value_or(kit::Array())) {
                // Entries of another kind are skipped, so one odd entry does not cost the user the
                // rest: two dictionaries and a number give two reminders.
                if (item.isDictionary()) {
                    reminds.push_back(SingleRemindVO::createCourseRemindVOByDic(item));
                }
            }
            run(success, reminds);
            return true;
        },
        failed, describing(failed));
}

// Attaches the stored "userIdNumber" as the owner. Unlike its siblings it brings its own network
// block, which is why the describing wrapper is not used here.
void addSingleRemind(kit::Object& sender, const std::optional<std::string>& time,
                     const std::optional<std::string>& content, const std::optional<std::string>& place,
                     ResultBlock<kit::Value> success, FailedBlock failed) {
    const kit::Dictionary params = frame::fields({{"content", kit::Value(content)},
                                                  {"userId", frame::stored("userIdNumber")},
                                                  {"time", kit::Value(time)},
                                                  {"place", kit::Value(place)}});
    remind(
        sender, Transport::CookiesPOST, "r=course/remind/YWRk", params,
        [success](const kit::Value& reply) {
            run(success, reply["data"]);
            return true;
        },
        failed,
        [failed](const Failure& failure) {
            // Described once, so the text shown and the text handed to failed are the same. A
            // caller that displays what it receives would show it a second time.
            const Failure text = described(failure);
            frame::showReply(text.value);
            frame::fail(failed, text);
        });
}

// Finds the reminder by rid, sent as "id"; no user id is among the fields, in contrast to adding.
void modifySingleRemind(kit::Object& sender, const std::optional<std::string>& rid,
                        const std::optional<std::string>& time, const std::optional<std::string>& content,
                        const std::optional<std::string>& place, ResultBlock<kit::Value> success,
                        FailedBlock failed) {
    // This route takes the name under "conten".
    const kit::Dictionary params = frame::fields({{"id", kit::Value(rid)},
                                                  {"conten", kit::Value(content)},
                                                  {"time", kit::Value(time)},
                                                  {"place", kit::Value(place)}});
    remind(
        sender, Transport::CookiesPOST, "r=course/remind/ZWRpdA", params,
        [success](const kit::Value& reply) {
            // "data" is handed on whatever its shape, nil included, so this handler never leads to
            // a bad reply.
            run(success, reply["data"]);
            return true;
        },
        failed, describing(failed));
}

// Needs only the reminder's id. An accepted reply counts as deleted and its contents are ignored,
// so the caller removes the entry from its own list or queries again.
void deleteSingleRemind(kit::Object& sender, const std::optional<std::string>& rid, DoneBlock success,
                        FailedBlock failed) {
    remind(
        sender, Transport::CookiesPOST, "r=course/remind/ZGVsZXRl", frame::fields({{"id", kit::Value(rid)}}),
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        failed, describing(failed));
}

} // namespace pellak::PortAPI
