#pragma once
// PayMainCon: the "支付" screen that pays one order, opened by an order page with the amount, the
// order id, the order type and the result address. Cash asks for the six-digit pay password on the
// sheet that slides down over the window; the other road asks the buy server for a credential and
// hands it to the payment service with the app's return scheme ("ostrel" and the school id). Either
// way the order's result page opens over this screen; a payment the service reports as still being
// processed ("8000") opens it with "&payState=paying".

#include "account/PayPassword.h"
#include "base/BSViewController.h"
#include "kit/foundation/Value.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

namespace pellak {

class PayMainCon : public BSViewController, public PayPasswordDelegate {
public:
    static constexpr const char* kTitle = "支付";
    static constexpr const char* kSchemePrefix = "ostrel";
    static constexpr const char* kProcessingStatus = "8000";

    std::shared_ptr<kit::View> topView;
    std::shared_ptr<kit::Label> topviewTitleLable;
    std::shared_ptr<kit::Label> topviewContentLable;
    std::shared_ptr<kit::Label> tipsLable;
    std::shared_ptr<kit::View> alipayView;
    std::shared_ptr<kit::Button> alipayLogButton;
    std::shared_ptr<kit::View> cashView;
    std::shared_ptr<kit::Button> cashLogButton;
    std::shared_ptr<kit::Label> cashLable;

    std::string totalPay;
    std::string orderID;
    std::string goToResultUrl;
    std::string orderType;

    kit::Dictionary mainDic;
    std::shared_ptr<PayPassword> paypasswordView;
    // The backdrop of the cash sheet while it shows.
    std::shared_ptr<kit::View> backdrop;

    void setTotalPay(const std::string& value) { totalPay = value; }
    void setOrderID(const std::string& value) { orderID = value; }
    void setOrderType(const std::string& value) { orderType = value; }
    void setGoToResultUrl(const std::string& value) { goToResultUrl = value; }

    void loadView() override;
    void viewDidLoad() override;
    void willMoveToParentViewController(const std::shared_ptr<kit::ViewController>& parent) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void clickAliPay();
    void clickCashPay();
    void clickCancleDelegate() override;
    void clickDoneDelegate() override;
    void pay();
    void goToResultPage();
    void goToResultPageSpecial();

    // "ostrel" with the stored school id.
    static std::string returnScheme();

private:
    std::shared_ptr<PayMainCon> me() { return sharedAs<PayMainCon>(); }
    void addClickGes();
    // A payment went through on this screen: the pages under it show the order as it was.
    bool paid_ = false;
};

} // namespace pellak
