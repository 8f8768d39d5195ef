/*
 * Carries the requests of the app shell, most of them to the route server. The usual path is to
 * collect the parameters, send them through frame::send, test the envelope in the reply block,
 * check the shape of "data" and only then call success. Refusals and malformed replies go to the
 * failed block, in several functions with the error's description as the value. searchInAppStrore
 * stands apart: it builds and queues its own request and reports every ending through success.
 */
#include "net/PortAPI+Shell.h"

#include "Entity/GuideTipsVO.h"
#include "Entity/SchoolSelectVO.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/ResponseSerializer.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"
#include "util/Common.h"

#include <set>

namespace pellak::PortAPI {

namespace {

using frame::Transport;

// A network failure handed on as the error's description.
FailedBlock describingFailures(FailedBlock failed) {
    // Works on a copy, so the error itself stays in place beside the text. A failure that carries
    // no error is handed on unchanged.
    return [failed](const Failure& failure) {
        Failure described = failure;
        if (failure.error) {
            described.value = kit::Value(failure.error->localizedDescription());
        }
        frame::fail(failed, described);
    };
}

} // namespace

void AdvertSeccend(kit::Object& sender, ResultBlock<std::string> success, FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=config/advert");
    kit::Dictionary params = PortPramaTool::returnParamDictionary();
    params.set("from", kit::Value("IOS"));
    frame::send(
        sender, Transport::CookiesGET, url, kit::Value(params),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, reply["message"]);
                return;
            }
            // Data that is no dictionary and data that cannot be written as JSON both leave text
            // empty, so the one test below covers the two cases.
            const auto text = reply["data"].isDictionary() ? kit::json::write(reply["data"]) : std::nullopt;
            if (!text) {
                frame::fail(failed, frame::badReply(url));
                return;
            }
            // Calling an empty std::function throws, so the test lets a caller pass no success
            // block.
            if (success) {
                success(*text);
            }
        },
        // Without an answer the stored advert stays as it is, and nobody is told.
        [](const Failure&) {});
}

void ClickAdvert(kit::Object& sender, const std::optional<std::string>& advId, DoneBlock success,
                 FailedBlock failed) {
    kit::Dictionary params = PortPramaTool::returnParamDictionary();
    // A tap without an id is still reported; the request then carries no "advId".
    if (advId) {
        params.set("advId", kit::Value(*advId));
    }
    frame::send(
        sender, Transport::CookiesPOST, serverURL(kRouteServerSetting, "r=config/clickAdv"),
        kit::Value(params),
        [success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                // A refusal reaches the failed block with an empty value, so there is no server
                // text to show.
                frame::fail(failed, kit::Value());
            } else if (success) {
                success();
            }
        },
        // A tap report that does not arrive is dropped without a word.
        [](const Failure&) {});
}

void searchInServer(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=main/Update");
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(PortPramaTool::returnParamForCommonDictionary()),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, kit::Value());
            } else if (!reply["data"].isDictionary()) {
                // Wrapped by hand because this failure arises inside the reply block. The wrapper
                // given to frame::send below covers only the failures that send reports itself.
                // With both in place the failed block gets a description in either case, while a
                // refusal still comes without one.
                describingFailures(failed)(frame::badReply(url));
            } else if (success) {
                success(reply["data"]);
            }
        },
        describingFailures(failed));
}

void getCollectionSchool(kit::Object& sender,
                         ResultBlock<std::vector<std::shared_ptr<SchoolSelectVO>>> success,
                         FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=config/CollectionSchool");
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, kit::Value());
                return;
            }
            const auto list = reply["data"].array();
            if (!list) {
                describingFailures(failed)(frame::badReply(url));
                return;
            }
            std::vector<std::shared_ptr<SchoolSelectVO>> schools;
            // Counts the places in the server's list, not the schools kept. It moves on for
            // skipped items too: a school, a null and another school give the nums 0 and 2.
            std::int64_t position = 0;
            for (const kit::Value& item : *list) {
                if (item.isDictionary()) {
                    auto school = SchoolSelectVO::createByDic(item);
                    school->num = position;
                    schools.push_back(std::move(school));
                }
                ++position;
            }
            if (success) {
                success(schools);
            }
        },
        describingFailures(failed));
}

void upLoadUrl(kit::Object& sender, const std::string& url) {
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    params.set("url", kit::Value(url));
    frame::send(
        sender, Transport::POST, serverURL(kRouteServerSetting, "r=user/Identification/Visit"),
        kit::Value(params), [](const kit::Value&) {}, nullptr);
}

void guideTIps(kit::Object& sender, const kit::Value& lastId,
               ResultBlock<std::vector<std::shared_ptr<GuideTipsVO>>> success, FailedBlock failed) {
    const std::string url = serverURL(kRouteServerSetting, "r=config/Tips");
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    if (Common::judgeValidString(lastId)) {
        params.set("lastId", lastId);
    }
    frame::send(
        sender, Transport::POST, url, kit::Value(params),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, kit::Value());
                return;
            }
            const kit::Value data = reply["data"];
            // Missing data counts as no tips and ends in success with an empty vector; only data
            // of another type is a bad reply.
            if (!data.isNil() && !data.isArray()) {
                describingFailures(failed)(frame::badReply(url));
                return;
            }
            std::vector<std::shared_ptr<GuideTipsVO>> tips;
            if (const auto list = data.array()) {
                // One dictionary whose id cannot be kept fails the whole reply: if the second of
                // three tips is bad, the first is dropped as well and success is not called. An
                // item that is no dictionary is merely skipped.
                for (const kit::Value& item : *list) {
                    // The last tip's id is kept in the user defaults.
                    if (item.isDictionary() && !keepable(item["id"])) {
                        describingFailures(failed)(frame::badReply(url));
                        return;
                    }
                    if (item.isDictionary()) {
                        tips.push_back(GuideTipsVO::createByDic(item));
                    }
                }
            }
            if (success) {
                success(tips);
            }
        },
        describingFailures(failed));
}

void searchInAppStrore(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock) {
    const auto& settings = kit::Settings::shared();
    kit::net::HTTPRequestSerializer serializer;
    serializer.setTimeoutInterval(10);
    auto request = serializer.requestWithMethod(
        "GET", settings.text(kStoreLookupSetting),
        kit::Value(kit::Dictionary{{"id", kit::Value(settings.text(kAppStoreIdSetting))}}.copy()));
    // The one way out for all endings: a request that could not be built, a failed transfer and a
    // result. An empty value means that no entry was obtained, so the caller has to test for it.
    auto deliver = [success](const kit::Value& result) {
        if (success) {
            success(result);
        }
    };
    // No operation exists at this point, so its completion blocks cannot report the failure. The
    // empty result is delivered by way of the main queue instead.
    if (!request) {
        kit::dispatch::main([deliver] { deliver(kit::Value()); });
        return;
    }
    auto operation = kit::net::HTTPRequestOperation::operationWithRequest(*request);
    auto serializerOut = std::make_shared<kit::net::JSONResponseSerializer>();
    // Takes JSON that is labelled as JavaScript, plain text or HTML as well as application/json.
    // With a narrower set, a readable answer could be refused for its label alone.
    serializerOut->setAcceptableContentTypes(
        std::set<std::string>{"application/json", "text/javascript", "text/plain", "text/html"});
    operation->setResponseSerializer(serializerOut);
    // Outside the HTTP layer (no common parameters, token or decryption), on the sender's queue.
    operation->setCompletionBlockWithSuccess(
        [deliver](const auto&, const kit::Value& reply) { deliver(reply["results"].at(0)); },
        [deliver](const auto&, const kit::Error&) { deliver(kit::Value()); });
    // Comes last because the queue may start the operation at once; the serializer and the
    // completion blocks have to be in place by then.
    HTTP::avaliableHttpOperationQueue(sender)->addOperation(operation);
}

} // namespace pellak::PortAPI
