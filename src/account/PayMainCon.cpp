/*
 * Builds the payment screen in code and runs two ways of paying from a tap on a row. The cash road
 * opens a password sheet; the sheet calls back through clickCancleDelegate or clickDoneDelegate,
 * and six digits go on to paysheet::payCash. The Alipay road fetches a payment record, keeps it in
 * mainDic and lets pay() read the credential from there. Both roads set paid_ once their answer
 * arrives, and willMoveToParentViewController reads it when the screen is left. Callbacks that can
 * outlive the screen hold it weakly.
 */
#include "account/PayMainCon.h"

#include "CoreLib/Color+Custom.h"
#include "account/PaySheetSupport.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/PaymentService.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Payment.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

std::shared_ptr<kit::Label> payLabel(const kit::Rect& frame, const std::string& text, double size,
                                     const kit::Color& color) {
    auto label = kit::create<kit::Label>(frame);
    label->setText(text);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(color);
    return label;
}

} // namespace

// With "12" stored under userSchoolId the scheme is "ostrel12"; with nothing stored it is the bare
// prefix.
std::string PayMainCon::returnScheme() {
    return std::string(kSchemePrefix) +
           kit::UserDefaults::standard().stringForKey("userSchoolId").value_or("");
}

void PayMainCon::loadView() {
    const auto bounds = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(bounds);
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    setView(root);
    const double w = bounds.width();
    const kit::Color dark = Custom::colorWithHexString(kit::Value("#333333"));
    const kit::Color grey = Custom::colorWithHexString(kit::Value("#666666"));

    topView = kit::create<kit::View>(kit::Rect(0, 0, w, 90));
    topView->setBackgroundColor(kit::Color::whiteColor());
    topviewTitleLable = payLabel(kit::Rect(15, 12, w - 30, 20), "支付金额", 15, grey);
    topviewContentLable =
        payLabel(kit::Rect(15, 40, w - 30, 36), "", 28, Custom::colorWithHexString(kit::Value("#ff686d")));
    topView->addSubview(topviewTitleLable);
    topView->addSubview(topviewContentLable);
    root->addSubview(topView);

    tipsLable = payLabel(kit::Rect(15, 100, w - 30, 20), "请选择支付方式", 14, grey);
    root->addSubview(tipsLable);

    // The logo comes back through a reference to the member and the caption through an optional
    // pointer, so a row whose label need not be kept passes nullptr. Rows are 56 high: the first
    // ends at 130 + 56 = 186 and the second starts at 196, which leaves a gap of 10.
    auto row = [&](double y, const std::string& text, std::shared_ptr<kit::Button>& logo,
                   std::shared_ptr<kit::Label>* caption) {
        auto view = kit::create<kit::View>(kit::Rect(10, y, w - 20, 56));
        view->setBackgroundColor(kit::Color::whiteColor());
        logo = kit::create<kit::Button>(kit::Rect(10, 8, 40, 40));
        // Three bytes are one Chinese character in UTF-8, so "余额支付" gives the logo "余". A caption
        // starting with an ASCII letter would need another cut.
        logo->setTitle(text.substr(0, 3));
        logo->setTitleColor(kit::Color::whiteColor());
        logo->setBackgroundColor(Custom::colorWithHexString(kit::Value("#32cbbb")));
        // Half of the 40-point side, which makes the logo a circle.
        logo->layer.cornerRadius = 20;
        view->addSubview(logo);
        auto label = payLabel(kit::Rect(62, 18, w - 100, 20), text, 16, dark);
        view->addSubview(label);
        if (caption) {
            *caption = label;
        }
        root->addSubview(view);
        return view;
    };
    alipayView = row(130, "支付宝支付", alipayLogButton, nullptr);
    cashView = row(196, "余额支付", cashLogButton, &cashLable);
}

void PayMainCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // Values handed over by a screen that made this one by its class name.
    const std::pair<const char*, std::string*> inputs[] = {{"totalPay", &totalPay},
                                                           {"orderID", &orderID},
                                                           {"orderType", &orderType},
                                                           {"goToResultUrl", &goToResultUrl}};
    // A nil value leaves the field alone, so what the setters stored earlier survives. This has to
    // run before viewWillAppear, which puts totalPay on the screen.
    for (const auto& [key, field] : inputs) {
        if (auto v = attached(key); !v.isNil()) {
            *field = v.description();
        }
    }
    setTitle(std::string(kTitle));
    addClickGes();
}

// The screen owns the rows and the rows own their recognizers, so the handlers are bound weakly; a
// strong hold would close a cycle and keep the screen alive.
void PayMainCon::addClickGes() {
    alipayView->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(me(), [](PayMainCon& self, kit::GestureRecognizer&) { self.clickAliPay(); })));
    cashView->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(me(), [](PayMainCon& self, kit::GestureRecognizer&) { self.clickCashPay(); })));
}

void PayMainCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
    }
    PellakUitlCommon::setFlat(alipayView, 5);
    PellakUitlCommon::setFlat(cashView, 5);
    // The amount is set here and not in loadView, because totalPay may still change in
    // viewDidLoad. A totalPay of "12.50" shows as "￥12.50".
    topviewContentLable->setText("￥" + totalPay);
    tipsLable->setAdjustsFontSizeToFitWidth(true);
}

void PayMainCon::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    // A tap on a logo counts as a tap on its row.
    alipayLogButton->userInteractionEnabled = false;
    cashLogButton->userInteractionEnabled = false;
}

// A null parent means the screen is being taken out of its container. Moves into a container, and
// visits that ended without a payment answer, reload nothing.
void PayMainCon::willMoveToParentViewController(const std::shared_ptr<kit::ViewController>& parent) {
    BSViewController::willMoveToParentViewController(parent);
    // Left after a payment: the person goes back to the page the order was paid from, which loads
    // again to show it as it now stands (loaded then, not at the payment, so each tap's pages load
    // once).
    if (!parent && paid_) {
        if (auto navigation = navigationController()) {
            paysheet::reloadPages(navigation->viewControllers());
        }
    }
}

void PayMainCon::clickCashPay() {
    kit::KeyboardManager::sharedManager()->enable = false;
    const auto bounds = kit::Screen::main().bounds();
    // A backdrop still held from an earlier opening comes off first, so repeated taps do not stack
    // several of them on the window.
    if (backdrop) {
        backdrop->removeFromSuperview();
    }
    // Starts one full screen height above the visible area: on a screen 800 high it spans -800 to
    // 0 until slideIn moves it.
    backdrop = kit::create<kit::View>(kit::Rect(0, -bounds.height(), bounds.width(), bounds.height()));
    backdrop->setBackgroundColor(kit::Color(0, 0, 0, paysheet::kBackdropAlpha));
    // The sheet is built once and put on each new backdrop, so digits from an earlier opening are
    // still in its boxes until the clear below.
    if (!paypasswordView) {
        paypasswordView = paysheet::makeSheet(me());
    }
    backdrop->addSubview(paypasswordView);
    paypasswordView->boxes()->clear();
    auto window = paysheet::window();
    if (!window) {
        return;
    }
    window->addSubview(backdrop);
    // clear() leaves the boxes' position as it was. Focusing the first box resets it: with all
    // boxes empty, textFieldDidBeginEditing accepts that box and sets index to 0.
    paysheet::slideIn(backdrop, kit::weakly(paypasswordView, [](PayPassword& s) {
                          if (s.firstFiled) {
                              s.firstFiled->becomeFirstResponder();
                          }
                      }));
}

// The typed digits stay in the boxes here; the next clickCashPay empties them.
void PayMainCon::clickCancleDelegate() {
    if (backdrop) {
        paysheet::slideOut(backdrop);
    }
}

void PayMainCon::clickDoneDelegate() {
    const std::string digits = paypasswordView ? paypasswordView->password() : std::string();
    // 完成 closes the sheet whatever it holds; an unfinished password pays nothing and says
    // nothing, as a cancel would.
    if (backdrop) {
        paysheet::slideOut(backdrop);
    }
    if (!PayPasswordBoxes::isSixDigits(digits)) {
        return;
    }
    // The four order values are matched by position, so their order here must stay. The callback
    // sets paid_, without which the pages below would not reload on the way back.
    paysheet::payCash(me(), {totalPay, orderID, orderType, goToResultUrl}, digits,
                      kit::weakly(me(), [](PayMainCon& self, const kit::Value& payment) {
                          self.mainDic = payment.dictionary().value_or(kit::Dictionary());
                          self.paid_ = true;
                      }));
}

void PayMainCon::clickAliPay() {
    // The HUD stays up across two waits, the request here and the payment service in pay(). Each
    // way out has to hide it: a screen that is gone, a failed request, a missing credential and
    // the service's answer.
    MyMBProgressHUD::show(std::nullopt);
    std::weak_ptr<PayMainCon> weak = me();
    PortAPI::getPayCerOrderId(
        *this, kit::Value(orderID), kit::Value(totalPay), kit::Value(paysheet::kAlipayChannel),
        kit::Value(orderType), std::nullopt,
        [weak](const kit::Value& payment) {
            auto self = weak.lock();
            if (!self) {
                MyMBProgressHUD::hidden();
                return;
            }
            // An answer that is no dictionary becomes an empty one; pay() then finds no credential
            // and stops.
            self->mainDic = payment.dictionary().value_or(kit::Dictionary());
            self->pay();
        },
        [weak](const PortAPI::Failure& failure) {
            MyMBProgressHUD::hidden();
            paysheet::toast(weak.lock(), failure.text());
        });
}

// Works from mainDic, so the caller must have stored the fresh answer there first.
void PayMainCon::pay() {
    const kit::Value credential = kit::Value(mainDic)["credential"];
    if (!credential.isText() || credential.textOr().empty()) {
        MyMBProgressHUD::hidden();
        return;
    }
    std::weak_ptr<PayMainCon> weak = me();
    kit::PaymentService::shared().payOrder(
        credential.textOr(), returnScheme(), [weak](const kit::Dictionary& result) {
            if (auto self = weak.lock()) {
                // The status alone picks the address: "8000" takes the special page, while another
                // value or a missing one takes the plain result page.
                if (kit::Value(result)[kit::PaymentService::kResultStatusKey].stringValue() ==
                    kProcessingStatus) {
                    self->goToResultPageSpecial();
                } else {
                    self->goToResultPage();
                }
                // Whatever the service made of it, the pages under show the order as it now
                // stands when the person goes back to them.
                self->paid_ = true;
            }
            // Outside the check on self, so the HUD goes away even when the screen has been left
            // meanwhile.
            MyMBProgressHUD::hidden();
            paysheet::showPaid();
        });
}

void PayMainCon::goToResultPage() {
    paysheet::pushResultPage(me(), goToResultUrl);
}

void PayMainCon::goToResultPageSpecial() {
    // The suffix begins with "&", so it counts on goToResultUrl already carrying a query: "?id=7"
    // becomes "?id=7&payState=paying".
    paysheet::pushResultPage(me(), goToResultUrl + "&payState=paying");
}

} // namespace pellak
