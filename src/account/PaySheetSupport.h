#pragma once
// What the payment screen and the web-payment sheet share: the pay-password sheet as both show it,
// the dimmed backdrop that slides down over the window, the cash payment of an order with the six
// digits, and the order's result page.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Value;
class View;
class ViewController;
class Window;
} // namespace kit

namespace pellak {

class PayPassword;
class PayPasswordDelegate;

namespace paysheet {

inline constexpr const char* kHeading = "请输入支付密码";
inline constexpr const char* kTip = "请输入已设置的6位数字支付密码:";
inline constexpr const char* kCashChannel = "cash";
inline constexpr const char* kAlipayChannel = "alipay";
inline constexpr double kSlideDuration = 0.3;
inline constexpr double kBackdropAlpha = 0.71;

// The order a payment pays.
struct Order {
    std::string totalPay;
    std::string orderID;
    std::string orderType;
    std::string goToResultUrl;
};

// Whether the order names what to pay: an order id and an amount.
bool hasOrder(const Order& order);

// The sheet at (0.1 W, 0.15 H, 0.8 W, 0.3 H) of the screen, heading, tip, delegate, boxes, corner 5.
std::shared_ptr<PayPassword> makeSheet(const std::weak_ptr<PayPasswordDelegate>& delegate);
// The window the sheets go over: the app delegate's, else the key window.
std::shared_ptr<kit::Window> window();
// Slides the view from one screen height above down to the screen's bounds, then runs done.
void slideIn(const std::shared_ptr<kit::View>& view, const std::function<void()>& done);
// Slides the view back up, takes it off the window and ends editing on the key window.
void slideOut(const std::shared_ptr<kit::View>& view, const std::function<void()>& done = nullptr);

// Pays the order in cash with the digits, behind the progress indicator: success opens the result
// page on the screen's navigation stack and has the user centre show what the payment changed
// (showPaid); a refusal or failure shows its text. The indicator goes on every road.
void payCash(const std::shared_ptr<kit::ViewController>& screen, const Order& order,
             const std::string& digits, const std::function<void(const kit::Value&)>& paid = nullptr);
// A payment went through: the user centre asks for its record again (the balance, the count of
// orders to pay), so 我的 shows them as they now stand.
void showPaid();
// Loads again the pages the screens show (an order page the payment came from), so that each
// shows the order as it now stands.
void reloadPages(const std::vector<std::shared_ptr<kit::ViewController>>& screens);
// Pushes the web page screen for the result address on the screen's navigation stack: the status
// strip, no bottom bar, neither the app's title nor its bar.
void pushResultPage(const std::shared_ptr<kit::ViewController>& screen, const std::string& url);
// A toast over the screen (over the window when there is no screen).
void toast(const std::shared_ptr<kit::ViewController>& screen, const std::string& text);

} // namespace paysheet
} // namespace pellak
