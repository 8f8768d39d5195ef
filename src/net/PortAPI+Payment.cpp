/*
 * Sends purchases to the buy server and share reports to the route server, each group through one
 * helper. The buy helper reads both the result and the refusal text from "data", while the report
 * helper looks at nothing beyond acceptance. Parameters start from the common dictionary of
 * PortPramaTool, and each call adds its own fields on top. Pictures are turned into a JSON text
 * before sending, so no closure refers to the caller's list.
 */
#include "net/PortAPI+Payment.h"

#include "CoreLib/String+XTDigest.h"
#include "Entity/QiNiuImageVO.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Json.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"
#include "util/Common.h"

namespace pellak::PortAPI {

namespace {

using frame::described;
using frame::run;
using frame::Transport;

// The buy envelope: `error` 0 gives `data` to onSuccess; otherwise failed gets `data.msg`.
void buy(kit::Object& sender, const char* route, const kit::Dictionary& params,
         std::function<bool(const kit::Value& data)> onSuccess, FailedBlock failed) {
    const std::string url = serverURL(kBuyServerSetting, route);
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(params),
        [url, onSuccess, failed](const kit::Value& reply) {
            // A refusal is handled first because its "data" need only carry "msg"; the shape test
            // below applies to accepted replies.
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, reply["data"]["msg"]);
            } else if (!reply["data"].isDictionary() || !onSuccess(reply["data"])) {
                // Reached when "data" is no dictionary or when onSuccess returns false. The test
                // order means onSuccess runs only with a dictionary, and it must return false only
                // if it has not yet called success.
                frame::fail(failed, described(frame::badReply(url)));
            }
        },
        [failed](const Failure& failure) { frame::fail(failed, described(failure)); });
}

// Puts the module into the route and the id into the POST fields. Reporting activity "a7" gives
// "module=activity" in the address and "activityId" = "a7" in the body.
void report(kit::Object& sender, const std::string& module, const std::string& field,
            const std::optional<std::string>& itemId, DoneBlock success, FailedBlock failed) {
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    // Without an id the field is left out, and the report is still sent.
    if (itemId) {
        params.set(field, kit::Value(*itemId));
    }
    frame::call(
        sender, Transport::POST, serverURL(kRouteServerSetting, "r=share/share&module=" + module),
        kit::Value(params),
        frame::Roads{frame::Envelope::Route, false, frame::OnRefusal::Silent, frame::OnNetwork::Silent},
        [success](const kit::Value&) {
            // The block is optional, and the reply's contents are not read: acceptance alone
            // counts.
            if (success) {
                success();
            }
            return true;
        },
        failed);
}

} // namespace

// The threshold is strict: 1536 bytes give "1.5K", 1048576 bytes are exactly 1024 kilobytes and
// give "1024.0K", and 1572864 bytes give "1.5M". Zero gives "0.0K".
std::string pictureSizeText(std::int64_t bytes) {
    const float kilobytes = static_cast<float>(static_cast<double>(bytes) / 1024.0);
    if (kilobytes > 1024) {
        return kit::format("%0.1fM", kilobytes / 1024);
    }
    return kit::format("%0.1fK", kilobytes);
}

void getPayCerOrderId(kit::Object& sender, const kit::Value& orderId, const kit::Value& money,
                      const kit::Value& channel, const kit::Value& orderType,
                      const std::optional<std::string>& password, ResultBlock<kit::Value> success,
                      FailedBlock failed) {
    // Tests only the three values without which there is no payment. The order type and the
    // password pass unchecked, since a payment by "alipay" has no password.
    if (!Common::judgeValidString(orderId) || !Common::judgeValidString(money) ||
        !Common::judgeValidString(channel)) {
        // Nothing to pay: the caller still hears back, so its progress indicator goes.
        kit::dispatch::main([failed] { frame::fail(failed, kit::Value(kMissingOrderText)); });
        return;
    }
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    // Laid over the common parameters. The password enters as its MD5 digest, so the plain text
    // does not go into the request; without a password the value is nil.
    params.addEntries(
        frame::fields({{"orderId", orderId},
                       {"money", money},
                       {"channel", channel},
                       {"orderType", orderType},
                       {"password", password ? kit::Value(XTDigest::md5Digest(*password)) : kit::Value()}}));
    buy(
        sender, "r=cbuy/order/UGF5", params,
        [success](const kit::Value& data) {
            // Only "data" was checked by buy, so "obj" may be nil here and the caller has to test
            // it before use.
            if (success) {
                success(data["obj"]);
            }
            return true;
        },
        failed);
}

// Reads the pictures completely before it returns, so the list behind the raw pointer need only
// live for the duration of the call; null means no pictures.
void shareOrderGoodsId(kit::Object& sender, const std::optional<std::string>& goodsId,
                       const std::optional<std::string>& cycleId, const std::optional<std::string>& text,
                       const std::vector<std::shared_ptr<QiNiuImageVO>>* images,
                       ResultBlock<kit::Value> success, FailedBlock failed) {
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    // Both ids are sent even when absent, as empty texts, whereas "text" and "image" are left out
    // when there is nothing to send.
    params.set("goodsId", kit::Value(goodsId.value_or("")));
    params.set("cycleId", kit::Value(cycleId.value_or("")));
    // The circle's own publishing names a post's text "text"; the order post does the same.
    if (text) {
        params.set("text", kit::Value(*text));
    }
    if (images && !images->empty()) {
        kit::Array pictures;
        for (const auto& image : *images) {
            // Null entries are skipped. The emptiness test above counts them, so a list of nulls
            // alone still sends "image", holding an empty JSON list.
            if (image) {
                pictures.add(
                    kit::Value(kit::Dictionary{{"path", kit::Value(image->imageURL)},
                                               {"size", kit::Value(pictureSizeText(image->sizes))}}));
            }
        }
        // The whole list travels as one JSON string in one field. A picture of 2048 bytes becomes
        // an entry with its "path" and the "size" text "2.0K".
        params.set("image", kit::Value(kit::json::write(kit::Value(pictures))));
    }
    buy(
        sender, "r=cbuy/circle/QWRk", params,
        [success](const kit::Value& data) {
            if (success) {
                success(data);
            }
            return true;
        },
        failed);
}

void circleShangBao(kit::Object& sender, const std::optional<std::string>& circleId, DoneBlock success,
                    FailedBlock failed) {
    report(sender, "circle", "circleId", circleId, success, failed);
}

void activityShangBao(kit::Object& sender, const std::optional<std::string>& activityId, DoneBlock success,
                      FailedBlock failed) {
    report(sender, "activity", "activityId", activityId, success, failed);
}

void marketShangBao(kit::Object& sender, const std::optional<std::string>& productId, DoneBlock success,
                    FailedBlock failed) {
    // The server's module is "product", not the word in this function's name, and the id field
    // follows it.
    report(sender, "product", "productId", productId, success, failed);
}

void html5ShangBao(kit::Object& sender, const std::string& module, const std::optional<std::string>& itemId,
                   DoneBlock success, FailedBlock failed) {
    // Derives the field from the module, so "product" gives "productId" and the same report as
    // marketShangBao. The module must therefore be spelled as the server knows it.
    report(sender, module, module + "Id", itemId, success, failed);
}

} // namespace pellak::PortAPI
