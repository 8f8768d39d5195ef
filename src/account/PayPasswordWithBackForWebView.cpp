/*
 * Builds the dimmed backdrop, drops it from above the screen and turns the buttons of the sheet on
 * it into a cancel or a cash payment. Callers enter through the static opener, either directly or
 * through the clear screen, which reads the order from its attached values. Both endings slide the
 * backdrop out and then run `closed`, and a payment starts only after that. `closed` is copied
 * when the slide-out begins, so it must be set before then.
 */
#include "account/PayPasswordWithBackForWebView.h"

#include "account/PaySheetSupport.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Payment.h"

namespace pellak {

void PayPasswordWithBackForWebView::didCreate() {
    setBackgroundColor(kit::Color(0, 0, 0, paysheet::kBackdropAlpha));
    // The sheet gets this view as a weak delegate, so the two do not keep each other alive.
    paypasswordView = paysheet::makeSheet(sharedAs<PayPasswordWithBackForWebView>());
    addSubview(paypasswordView);
}

std::shared_ptr<PayPasswordWithBackForWebView>
PayPasswordWithBackForWebView::alipyPayPassword(const std::shared_ptr<kit::ViewController>& father,
                                                const paysheet::Order& order,
                                                const std::shared_ptr<kit::View>& container) {
    if (!paysheet::hasOrder(order)) {
        // Nothing could be paid: the person is told so rather than asked for the pay password.
        paysheet::toast(father, PortAPI::kMissingOrderText);
        return nullptr;
    }
    const auto bounds = kit::Screen::main().bounds();
    // Starts exactly one screen height up: on a 390 by 844 screen the frame is (0, -844, 390,
    // 844), and the slide brings y to 0.
    auto sheet = kit::create<PayPasswordWithBackForWebView>(
        kit::Rect(0, -bounds.height(), bounds.width(), bounds.height()));
    sheet->fatherCon = father;
    sheet->totalPay = order.totalPay;
    sheet->orderID = order.orderID;
    sheet->orderType = order.orderType;
    sheet->goToResultUrl = order.goToResultUrl;
    std::shared_ptr<kit::View> host = container;
    if (!host) {
        host = paysheet::window();
    }
    // A returned sheet is not proof that it is on screen: with no host it is neither attached nor
    // slid in.
    if (!host) {
        return sheet;
    }
    host->addSubview(sheet);
    paysheet::slideIn(sheet, kit::weakly(sheet->paypasswordView, [](PayPassword& s) {
                          if (s.firstFiled) {
                              s.firstFiled->becomeFirstResponder();
                          }
                      }));
    return sheet;
}

void PayPasswordWithBackForWebView::clickCancleDelegate() {
    paysheet::slideOut(sharedAs<PayPasswordWithBackForWebView>(), closed);
}

void PayPasswordWithBackForWebView::clickDoneDelegate() {
    // Read now and captured by value below, since the boxes may be gone by the time the slide
    // ends.
    const std::string digits = paypasswordView->password();
    if (!PayPasswordBoxes::isSixDigits(digits)) {
        // An unfinished password closes the sheet as a cancel does: nothing paid, nothing said.
        clickCancleDelegate();
        return;
    }
    // The payment starts once the sheet has gone, so its result page opens on the page itself.
    paysheet::slideOut(sharedAs<PayPasswordWithBackForWebView>(),
                       [closed = closed, father = fatherCon,
                        order = paysheet::Order{totalPay, orderID, orderType, goToResultUrl}, digits] {
                           // May release this view, as the web sheet screen does, so the lambda
                           // works on copies and does not capture `this`.
                           if (closed) {
                               closed();
                           }
                           // The page paid from lies under the result page: it loads again
                           // there, to show the order paid when the person comes back to it.
                           paysheet::payCash(father, order, digits, [father](const kit::Value&) {
                               // Reached only when the payment succeeds, just before the result
                               // page is pushed.
                               paysheet::reloadPages({father});
                           });
                       });
}

void PayPasswordWithBackForWebView::goToResultPage() {
    paysheet::pushResultPage(fatherCon, goToResultUrl);
}

void PayPasswordWithBackForWebView::goToResultPageSpecial() {
    // Joined with "&", so the URL must already carry a query: "page?id=7" becomes
    // "page?id=7&payState=paying".
    paysheet::pushResultPage(fatherCon, goToResultUrl + "&payState=paying");
}

void PayPasswordWebSheetScreen::loadView() {
    auto root = kit::create<kit::View>(kit::Screen::main().bounds());
    root->setBackgroundColor(kit::Color::clearColor());
    setView(root);
}

void PayPasswordWebSheetScreen::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    // The screen can appear more than once; a sheet already showing is kept.
    if (sheet) {
        return;
    }
    auto father = attached("fatherCon").objectAs<kit::ViewController>();
    const auto text = [this](const char* key) {
        const auto value = attached(key);
        return value.isNil() ? std::string() : value.description();
    };
    // The order is filled by position with four strings, so a swapped pair would still compile.
    sheet = PayPasswordWithBackForWebView::alipyPayPassword(
        father, {text("totalPay"), text("orderID"), text("orderType"), text("goToResultUrl")}, view());
    if (!sheet) {
        dismissViewController(false);
        return;
    }
    // Held weakly because the screen owns the sheet and the sheet owns this function.
    sheet->closed = kit::weakly(sharedAs<PayPasswordWebSheetScreen>(), [](PayPasswordWebSheetScreen& self) {
        self.sheet.reset();
        self.dismissViewController(false);
    });
}

} // namespace pellak
