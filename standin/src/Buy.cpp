// Buy server, module "cbuy": paying an order (cash from the wallet with the pay password, or a
// credential for the online payment channel) and posting a bought order to the circle.

#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

using namespace envelope;

// Money as the app sends it ("12.50"): whole cents, or nothing for anything else.
std::optional<std::int64_t> cents(const std::string& text) {
    // The empty text is turned away first because strtod reads nothing from it and leaves end on
    // the terminator, which the check below would accept as 0.
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so requiring the end of the text refuses
    // "12.50x". It also accepts "inf" and "nan", hence isfinite.
    if (!end || *end != '\0' || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    // Rounded, not cut: 19.99 * 100 comes out just under 1999 as a double, and a plain cast would
    // lose a cent.
    return static_cast<std::int64_t>(std::llround(value * 100));
}

// The reverse of cents for amounts that are not negative: 1205 becomes "12.05". Without the
// padding it would be "12.5", which reads back as 1250.
std::string money(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

// Neither wallet nor order is changed until every check has passed, and then only for the "cash"
// channel.
Reply pay(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"orderId", "money", "channel"}); !name.empty()) {
        return buyFail(kMissingField + name);
    }
    auto user = userOf(context, request);
    if (!user) {
        return buyFail(kUnknownUser);
    }
    auto order = rowOf(context, "orders", "orderId", request);
    if (!order) {
        return buyFail("订单不存在");
    }
    if (idOf(order->value("userId", json())) != idOf((*user)["id"])) {
        return buyRefused("只能支付自己的订单");
    }
    // The cash path below sets "paid", so a repeated request ends here and is not charged again.
    if (order->value("status", "") != "unpaid") {
        return buyFail("订单已支付，请勿重复支付");
    }
    const auto amount = cents(request.field("money"));
    // Compared in cents, so "12.5" matches an order of "12.50". An unreadable order price becomes
    // -1, which cents never returns for the request.
    if (!amount || *amount != cents(order->value("money", "")).value_or(-1)) {
        return buyFail("支付金额与订单不符");
    }
    const std::string channel = request.field("channel");
    const auto orderId = idOf((*order)["id"]).value_or(0);
    // This branch leaves the order "unpaid" and the wallet untouched; it only hands out the
    // credential.
    if (channel == "alipay") {
        const std::string credential = "partner=\"standin\"&out_trade_no=\"" + std::to_string(orderId) +
                                       "\"&total_fee=\"" + money(*amount) + "\"&sign=\"" +
                                       crypto::randomText(24) + "\"";
        return buyOk({{"orderId", orderId}, {"channel", channel}, {"credential", credential}});
    }
    if (channel != "cash") {
        return buyFail("不支持的支付方式");
    }
    // Has to come before the comparison below, where operator[] would add a null entry for a
    // missing key to the user.
    if (!user->contains("payPasswordDigest")) {
        return buyFail("请先设置支付密码");
    }
    // A payment is a guess of the pay password like a verification, and counts towards its lock.
    if (auto locked = payPasswordLocked(context, *user)) {
        return buyFail(*locked);
    }
    const bool right = (*user)["payPasswordDigest"] == request.field("password");
    // Right and wrong checks are both noted before either is answered, and a lock reported here
    // replaces the wrong-password reply.
    if (auto locked = notePayPasswordCheck(context, *user, right)) {
        return buyFail(*locked);
    }
    if (!right) {
        return buyFail("支付密码错误");
    }
    // A missing wallet, a missing balance and text that cents cannot read all count as 0.
    json wallet = user->value("wallet", json::object());
    const auto balance = cents(wallet.value("balance", "0")).value_or(0);
    if (balance < *amount) {
        return buyFail("余额不足");
    }
    // With 2000 cents and an order of 1250 this stores "7.50". The wallet is a copy, so it is put
    // back into the user before the update.
    wallet["balance"] = money(balance - *amount);
    (*user)["wallet"] = wallet;
    context.state.update("users", idOf((*user)["id"]).value_or(0), *user);
    (*order)["status"] = "paid";
    (*order)["paidTime"] = nowText();
    // Both rows must be stored: with the wallet alone, the order would stay open to a second
    // payment.
    context.state.update("orders", orderId, *order);
    return buyOk(
        {{"orderId", orderId}, {"channel", channel}, {"status", "paid"}, {"balance", wallet["balance"]}});
}

Reply shareOrder(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return buyFail(kUnknownUser);
    }
    auto group = rowOf(context, "circleGroups", "cycleId", request);
    if (!group) {
        return buyFail("圈子分组不存在");
    }
    json pictures = json::array();
    if (request.has("image")) {
        auto image = parseField(request.field("image"));
        // The field may be left out, but once sent it must be an array of at most nine pictures.
        // An empty array counts as no pictures.
        if (!image || !image->is_array() || image->size() > 9) {
            return buyFail("图片信息格式不正确");
        }
        for (const auto& picture : *image) {
            // One bad entry refuses the whole post; nothing has been inserted yet.
            if (!picture.is_object() || !picture.contains("path") || !picture["path"].is_string()) {
                return buyFail("图片信息格式不正确");
            }
            // Rebuilt from three keys, so other keys the client sends do not reach the stored
            // post.
            pictures.push_back(
                {{"type", "image"}, {"path", picture["path"]}, {"size", picture.value("size", json(""))}});
        }
    }
    const std::string text = request.field("text");
    if (text.empty() && pictures.empty()) {
        return buyFail("内容不能为空");
    }
    // Type "1" is a post of text alone, "2" one with pictures, with or without text.
    const auto id = context.state.insert("circlePosts", {{"userId", (*user)["id"]},
                                                         {"groupId", (*group)["id"]},
                                                         {"type", pictures.empty() ? "1" : "2"},
                                                         {"text", text},
                                                         {"info", pictures},
                                                         {"goodsId", request.field("goodsId")},
                                                         {"settop", 0},
                                                         {"gmtCreate", nowText()}});
    return Reply::of({{"error", 0}, {"data", {{"circleId", id}, {"msg", "分享成功"}}}});
}

} // namespace

// The handlers sit in the unnamed namespace, so this table is how the rest of the program reaches
// them.
void addBuyRoutes(RouteTable& routes) {
    routes["cbuy/order/UGF5"] = {pay, true};
    routes["cbuy/circle/QWRk"] = {shareOrder, true};
}

} // namespace standin
