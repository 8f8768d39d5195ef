/*
 * Holds the steps the pay-password sheets share: building the sheet, sliding its backdrop in and
 * out, paying in cash and showing the outcome. A successful payment runs the caller's callback,
 * pushes the result page, hides the progress display and posts a notification; a failed one shows
 * the failure's text. Screens may be null or may go away during a request, and the helpers then
 * skip the step or fall back to something that needs no screen.
 */
#include "account/PaySheetSupport.h"

#include "CoreLib/ViewController+HUD.h"
#include "account/KeyBoardView.h"
#include "account/PayPassword.h"
#include "app/AppDelegate.h"
#include "app/MainTabViewController.h"
#include "app/ScreenNames.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Application.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "kit/web/WebView.h"
#include "net/PortAPI+Payment.h"
#include "util/Common.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak::paysheet {

namespace {

// The object the sheets' server calls are sent on behalf of when no screen is at hand.
kit::Object& paySender() {
    // Created on first use and kept for the life of the process, so the returned reference stays
    // valid while a request runs.
    static std::shared_ptr<kit::Object> object = kit::create<kit::Object>();
    return *object;
}

// Loads again every page the view shows, its own and its subviews'.
void reloadViews(const std::shared_ptr<kit::View>& view, int depth = 0) {
    // Bounds the recursion: the root is depth 0, so a page 64 levels down still reloads and one at
    // 65 does not.
    if (!view || depth > 64) {
        return;
    }
    if (auto page = std::dynamic_pointer_cast<kit::WebView>(view)) {
        page->reload();
        // A web view ends its branch; its own subviews are not searched.
        return;
    }
    for (const auto& subview : view->subviews()) {
        reloadViews(subview, depth + 1);
    }
}

} // namespace

bool hasOrder(const Order& order) {
    // Both the ID and the total must pass; the order type and result URL are not checked here.
    return Common::judgeValidString(kit::Value(order.orderID)) &&
           Common::judgeValidString(kit::Value(order.totalPay));
}

std::shared_ptr<PayPassword> makeSheet(const std::weak_ptr<PayPasswordDelegate>& delegate) {
    const auto size = kit::Screen::main().bounds().size;
    // On a 400 by 800 screen this gives x 40, y 120, width 320 and height 240: centred across,
    // with its lower edge at 360.
    auto sheet = kit::create<PayPassword>(
        kit::Rect(0.1 * size.width, 0.15 * size.height, 0.8 * size.width, 0.3 * size.height));
    sheet->title->setText(std::string(kHeading));
    sheet->tips->setText(std::string(kTip));
    sheet->delegate = delegate;
    sheet->selfAddInputView();
    sheet->layer.cornerRadius = 5;
    sheet->setClipsToBounds(true);
    // Escape cancels the sheet as its own cancel button does. The digit pad belongs to the sheet:
    // Escape over it cancels the sheet too, as the pad's 取消 does, rather than leaving the sheet
    // with nothing to type on.
    const auto cancel = kit::weakly(sheet, [](PayPassword& shown) { shown.clickCancle(); });
    // The handler is registered on the sheet it cancels, so it refers to that sheet weakly; a
    // strong capture could keep the sheet alive through its own registration.
    kit::markOverlay(*sheet, cancel);
    kit::markOverlay(*sheet->keyView(), cancel);
    return sheet;
}

std::shared_ptr<kit::Window> window() {
    // The app delegate's window comes first, as the key window may be a different one. The result
    // can still be null, so callers must check it.
    if (auto delegate = AppDelegate::shared()) {
        if (auto w = delegate->window()) {
            return w;
        }
    }
    return kit::Application::shared().keyWindow();
}

void slideIn(const std::shared_ptr<kit::View>& view, const std::function<void()>& done) {
    const auto bounds = kit::Screen::main().bounds();
    // Only the end frame is set here; the caller places the view where the slide should start.
    // `done` runs whatever flag the animation reports.
    kit::View::animate(
        kSlideDuration, [view, bounds] { view->setFrame(bounds); },
        [done](bool) {
            if (done) {
                done();
            }
        });
}

void slideOut(const std::shared_ptr<kit::View>& view, const std::function<void()>& done) {
    const auto bounds = kit::Screen::main().bounds();
    kit::View::animate(
        kSlideDuration,
        [view, bounds] { view->setFrame(kit::Rect(0, -bounds.height(), bounds.width(), bounds.height())); },
        [view, done](bool) {
            // The lambda's own reference keeps the view alive past this removal, until `done` has
            // returned.
            view->removeFromSuperview();
            if (auto key = kit::Application::shared().keyWindow()) {
                key->endEditing(true);
            }
            // The boxes may still hold the focus after their window went.
            view->endEditing(true);
            // Comes last, so the handler can open another screen with the view detached and
            // editing ended.
            if (done) {
                done();
            }
        });
}

void toast(const std::shared_ptr<kit::ViewController>& screen, const std::string& text) {
    if (screen) {
        HUD::showToast(screen, text);
    } else {
        // Reached, for example, when the paying screen has gone before a failure arrives.
        kit::ToastCenter::defaultCenter().addToast(text);
    }
}

void pushResultPage(const std::shared_ptr<kit::ViewController>& screen, const std::string& url) {
    auto navigation = screen ? screen->navigationController() : nullptr;
    auto page = kit::ScreenRegistry::shared().make(screens::VornWebViewController);
    // Without a navigation stack or a registered web screen the push is dropped silently.
    if (!navigation || !page) {
        return;
    }
    // The values are attached before the push, so the page has them by the time it is shown.
    page->attach(screens::kWebURLString, kit::Value(url));
    page->attach(screens::kWebIsStaus, kit::Value(true));
    page->attach(screens::kWebIsShowMyTitle, kit::Value(false));
    page->attach(screens::kWebIsShowNav, kit::Value(false));
    page->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(page, true);
}

void showPaid() {
    kit::NotificationCenter::defaultCenter().post(MainTabViewController::kUpdateMineCon);
}

void reloadPages(const std::vector<std::shared_ptr<kit::ViewController>>& screens) {
    for (const auto& screen : screens) {
        if (screen) {
            // Asks only for a view that already exists, so a screen not yet loaded is not made to
            // load; the null it gives is ignored by the walk.
            reloadViews(screen->viewIfLoaded());
        }
    }
}

void payCash(const std::shared_ptr<kit::ViewController>& screen, const Order& order,
             const std::string& digits, const std::function<void(const kit::Value&)>& paid) {
    MyMBProgressHUD::show(std::nullopt);
    // These callbacks hold the screen weakly, so they do not prolong its life themselves; a `paid`
    // function that captures it still does. Once it is gone, the lock gives null and no result
    // page is pushed.
    std::weak_ptr<kit::ViewController> weak = screen;
    kit::Object& sender = screen ? static_cast<kit::Object&>(*screen) : paySender();
    PortAPI::getPayCerOrderId(
        sender, kit::Value(order.orderID), kit::Value(order.totalPay), kit::Value(kCashChannel),
        kit::Value(order.orderType), digits,
        [weak, url = order.goToResultUrl, paid](const kit::Value& payment) {
            // Runs before the push, while the paying page has not yet been covered by the result
            // page.
            if (paid) {
                paid(payment);
            }
            pushResultPage(weak.lock(), url);
            MyMBProgressHUD::hidden();
            // Posted even when the screen has gone, since the payment went through either way.
            showPaid();
        },
        [weak](const PortAPI::Failure& failure) {
            toast(weak.lock(), failure.text());
            // Each outcome hides the progress display shown before the request; an exit added
            // without this would leave it up.
            MyMBProgressHUD::hidden();
        });
}

} // namespace pellak::paysheet
