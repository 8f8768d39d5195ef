#pragma once
// Paying an order and posting a bought order to the circle (buy server), and reporting shares to
// social networks (route API server). Nothing here shows a text, the progress indicator or a
// notification; the callers do.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct QiNiuImageVO;
}

namespace pellak::PortAPI {

// The failure getPayCerOrderId gives for an order it cannot send.
inline constexpr const char* kMissingOrderText = "订单信息不完整";

// Pays an order by "cash" (with the pay password, sent as its digest) or "alipay" (no password);
// success gets "data.obj" (for "alipay" it holds the "credential"), failed "data.msg" or the
// network error's description. An order id, amount or channel without visible text is refused at
// once with failed given a text, and nothing is sent.
void getPayCerOrderId(kit::Object& sender, const kit::Value& orderId, const kit::Value& money,
                      const kit::Value& channel, const kit::Value& orderType,
                      const std::optional<std::string>& password, ResultBlock<kit::Value> success,
                      FailedBlock failed);
// Posts a bought order with its uploaded pictures to the circle; success gets "data".
void shareOrderGoodsId(kit::Object& sender, const std::optional<std::string>& goodsId,
                       const std::optional<std::string>& cycleId, const std::optional<std::string>& text,
                       const std::vector<std::shared_ptr<QiNiuImageVO>>* images,
                       ResultBlock<kit::Value> success, FailedBlock failed);

// Share reports; a refusal or a network failure gives failed nothing.
void circleShangBao(kit::Object& sender, const std::optional<std::string>& circleId, DoneBlock success,
                    FailedBlock failed);
void activityShangBao(kit::Object& sender, const std::optional<std::string>& activityId, DoneBlock success,
                      FailedBlock failed);
void marketShangBao(kit::Object& sender, const std::optional<std::string>& productId, DoneBlock success,
                    FailedBlock failed);
// A share made from a web page: module "circle" reports "circleId", and so on.
void html5ShangBao(kit::Object& sender, const std::string& module, const std::optional<std::string>& itemId,
                   DoneBlock success, FailedBlock failed);

// The size text of an uploaded picture: kilobytes with one decimal and "K", or megabytes and "M"
// above 1024 kilobytes.
std::string pictureSizeText(std::int64_t bytes);

} // namespace pellak::PortAPI
