#pragma once
// PayPasswordWithBackForWebView: the pay password asked for in place over a web page: a dimmed
// full-screen backdrop holding the pay-password sheet. With six digits it pays its order in cash
// and pushes the order's result page on the opening web screen's navigation stack. The sheet opens
// only with an order to pay: without one the person is told so at once and asked for no secret.
// The page command carries no order, so from a page it says so and opens nothing.

#include "account/PayPassword.h"
#include "account/PaySheetSupport.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <functional>

#include <memory>
#include <string>

namespace pellak {

class PayPasswordWithBackForWebView : public kit::View, public PayPasswordDelegate {
public:
    using kit::View::View;
    void didCreate() override;

    std::string totalPay;
    std::string orderID;
    std::string goToResultUrl;
    std::string orderType;
    std::shared_ptr<PayPassword> paypasswordView;
    // The web screen that opened the sheet (kept while the sheet lives).
    std::shared_ptr<kit::ViewController> fatherCon;
    // Runs once the sheet has slid away (cancelled or done).
    std::function<void()> closed;

    void setTotalPay(const std::string& value) { totalPay = value; }
    void setOrderID(const std::string& value) { orderID = value; }
    void setOrderType(const std::string& value) { orderType = value; }
    void setGoToResultUrl(const std::string& value) { goToResultUrl = value; }

    void clickCancleDelegate() override;
    void clickDoneDelegate() override;
    void goToResultPage();
    void goToResultPageSpecial();

    // The opener's part: for an order, a new sheet one screen height above, in the container (the
    // window when none is given), sliding down; the first box takes the focus when it is in
    // place. Answers the sheet. Without an order it shows the missing order's text over the father
    // and answers nothing.
    static std::shared_ptr<PayPasswordWithBackForWebView>
    alipyPayPassword(const std::shared_ptr<kit::ViewController>& father, const paysheet::Order& order,
                     const std::shared_ptr<kit::View>& container = nullptr);
};

// The screen the web pages open by the class name "PayPasswordWithBackForWebView", presented over
// the page with the page's screen attached as "fatherCon" and the order as "totalPay", "orderID",
// "orderType" and "goToResultUrl": a clear screen that shows the sheet when it appears and goes
// away with it, at once when there is no order to pay.
class PayPasswordWebSheetScreen : public kit::ViewController {
public:
    std::string className() const override { return "PayPasswordWithBackForWebView"; }
    void loadView() override;
    void viewDidAppear(bool animated) override;
    // The sheet while it shows.
    std::shared_ptr<PayPasswordWithBackForWebView> sheet;
};

} // namespace pellak
