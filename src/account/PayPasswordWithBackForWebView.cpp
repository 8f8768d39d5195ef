#include "account/PayPasswordWithBackForWebView.h"

#include "account/PaySheetSupport.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace pellak {

void PayPasswordWithBackForWebView::didCreate() {
    setBackgroundColor(kit::Color(0, 0, 0, paysheet::kBackdropAlpha));
    paypasswordView = paysheet::makeSheet(sharedAs<PayPasswordWithBackForWebView>());
    addSubview(paypasswordView);
}

std::shared_ptr<PayPasswordWithBackForWebView>
PayPasswordWithBackForWebView::alipyPayPassword(const std::shared_ptr<kit::ViewController>& father) {
    const auto bounds = kit::Screen::main().bounds();
    auto sheet = kit::create<PayPasswordWithBackForWebView>(
        kit::Rect(0, -bounds.height(), bounds.width(), bounds.height()));
    sheet->fatherCon = father;
    auto window = paysheet::window();
    if (!window) {
        return sheet;
    }
    window->addSubview(sheet);
    std::weak_ptr<PayPassword> inner = sheet->paypasswordView;
    paysheet::slideIn(sheet, [inner] {
        if (auto s = inner.lock(); s && s->firstFiled) {
            s->firstFiled->becomeFirstResponder();
        }
    });
    return sheet;
}

void PayPasswordWithBackForWebView::clickCancleDelegate() {
    paysheet::slideOut(sharedAs<PayPasswordWithBackForWebView>());
}

void PayPasswordWithBackForWebView::clickDoneDelegate() {
    const std::string digits = paypasswordView->password();
    if (!PayPasswordBoxes::isSixDigits(digits)) {
        // The sheet stays so the user can finish the password.
        paysheet::toast(fatherCon, paysheet::kFewerThanSix);
        return;
    }
    auto self = sharedAs<PayPasswordWithBackForWebView>();
    paysheet::slideOut(self);
    paysheet::payCash(fatherCon, {totalPay, orderID, orderType, goToResultUrl}, digits);
}

void PayPasswordWithBackForWebView::goToResultPage() {
    paysheet::pushResultPage(fatherCon, goToResultUrl);
}

void PayPasswordWithBackForWebView::goToResultPageSpecial() {
    paysheet::pushResultPage(fatherCon, goToResultUrl + "&payState=paying");
}

} // namespace pellak
