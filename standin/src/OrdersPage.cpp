// Page host, "orders.html": the orders of the viewer, the user of the session token the query
// carries as "verify" (the app adds its query to the operator's pages). An unpaid order offers to
// pay it, a paid one to show it in the campus circle; without a signed-in viewer the page lists
// nothing.

#include "standin/src/Common.h"
#include "standin/src/Families.h"
#include "standin/src/Pages.h"
#include "standin/src/State.h"

#include <cctype>
#include <string>

namespace standin {

// Named, not anonymous: the stand-in's sources compile in unity batches.
namespace orderspage {

constexpr const char* kPage = "orders.html";

// The command's "||" and the result page's colon, percent-escaped: a browser engine refuses an
// address whose host holds "|", and one that keeps the colon reads it as an empty port and drops
// it. The app decodes the escapes before it splits the command.
constexpr const char* kBars = "%7C%7C";

// The result page is this page again, for the same viewer: the app opens it as it stands, so it
// carries the viewer's token as the app's query did (its "?" and "=" escaped as the colon is).
std::string resultPage(const std::string& verify) {
    std::string token;
    for (char c : verify) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            token.push_back(c);
        }
    }
    return std::string("http%3A//{pageHost}") + kPage + (token.empty() ? "" : "%3Fverify%3D" + token);
}

// Pieces of a bridge command are joined by "||": an order's own texts must not add any.
std::string commandPiece(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '|' && c != '"' && c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20) {
            out.push_back(c);
        }
    }
    return out;
}

Reply ordersPage(Context& context, const Request& request) {
    Request asSent = request;
    asSent.headers["token"] = request.field("verify");
    const auto viewer = sessionUser(context, asSent);
    const std::string result = resultPage(request.field("verify"));
    std::string unpaid;
    std::string paid;
    if (viewer) {
        const auto me = idOf(viewer->value("id", json()));
        for (const auto& order : context.state.where(
                 "orders", [&](const json& row) { return idOf(row.value("userId", json())) == me; })) {
            const std::string title = order.value("title", "");
            const std::string money = order.value("money", "");
            const std::string id = std::to_string(idOf(order.value("id", json())).value_or(0));
            const std::string goods = order.value("goodsId", json()).is_string()
                                          ? order.value("goodsId", "")
                                          : std::to_string(idOf(order.value("goodsId", json())).value_or(0));
            if (order.value("status", "") == "unpaid") {
                unpaid += "<p>" + htmlEscaped(title) + " · ¥" + htmlEscaped(money) + "</p>\n" +
                          "<a class=\"button\" href=\"ios://AliPayIOS--" + commandPiece(money) + kBars + id +
                          kBars + commandPiece(order.value("orderType", "goods")) + kBars + result +
                          "\">去支付</a>\n";
            } else {
                paid += "<p>" + htmlEscaped(title) + "</p>\n" +
                        "<a class=\"button\" href=\"ios://iosAlipyShare--" + commandPiece(goods) + kBars +
                        "2" + kBars + result + "\">晒单到校园圈</a>\n";
            }
        }
    }
    const std::string none = "<p class=\"empty\">暂无订单</p>\n";
    const std::string body = "<header class=\"bar\"><a class=\"back\" href=\"ios://gobackButton\">‹ "
                             "返回</a><h1>我的订单</h1></header>\n"
                             "<div class=\"card\"><h2>待付款</h2>\n" +
                             (unpaid.empty() ? none : unpaid) +
                             "</div>\n<div class=\"card\"><h2>已付款</h2>\n" + (paid.empty() ? none : paid) +
                             "</div>\n<p id=\"result\"></p>\n";
    return htmlPage(context, "我的订单", body);
}

} // namespace orderspage

void addOrdersPagePaths(RouteTable& routes) {
    // Anyone views the page; it lists only the orders of the viewer its query's token names.
    routes[orderspage::kPage] = {.handler = orderspage::ordersPage, .access = Access::Open};
}

} // namespace standin
