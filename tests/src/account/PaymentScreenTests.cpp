// The payment screen and the web-payment sheet against the stand-in: cash with the pay password
// (paid, refused, too short, cancelled, reused sheet), the other road through the payment service
// and its return URL, and orders with parts missing.

#include "src/account/PaymentFixture.h"

#include "account/KeyBoardView.h"
#include "account/PayMainCon.h"
#include "account/PayPasswordWithBackForWebView.h"
#include "app/AppDelegate.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "main/AppWebServices.h"
#include "net/PortAPI+UserCentre.h"
#include "web/WebServices.h"

namespace pellak::payment_testing {

void pressKeys(const std::shared_ptr<PayPassword>& sheet, const std::string& keys) {
    for (char c : keys) {
        // An 'x' stands for the delete key, so "12x" presses 1, 2 and then delete. Any other
        // character is matched against the key titles as it is, and one without a key presses
        // nothing.
        const std::string title = c == 'x' ? KeyBoardView::kDeleteTitle : std::string(1, c);
        for (const auto& key : sheet->keyView()->keys()) {
            // A key without a title compares as empty text and so can't match a digit. The loop
            // doesn't stop at a match, so a digit is pressed once only as long as its title is
            // unique on the pad.
            if (key->currentTitle().value_or("") == title) {
                key->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
            }
        }
    }
}

// The bar hangs on the first password box as its accessory view, and the button is found there by
// its exact title, such as 完成 or 取消. The sheet must have at least one box.
void pressBar(const std::shared_ptr<PayPassword>& sheet, const std::string& title) {
    auto bar = sheet->array().front()->inputAccessoryView();
    auto button = kit::testing::findView<kit::Button>(
        bar, [&](const kit::Button& b) { return b.currentTitle() == std::optional<std::string>(title); });
    // Returns from this helper before a missing button could be used.
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

// Adds to the wallet fixture a signed-in student, a way to give that student a pay password, and a
// payment screen opened on an order.
class PaymentScreenTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        // Comes after the base SetUp, which resets the network layer and would otherwise clear
        // what signing in had set up.
        login();
    }
    void setPayPassword(const std::string& digits) {
        bool done = false;
        PortAPI::settingPayPasswordLoginPayPassword(
            *sender, std::string(kStudentPassword), digits, [&](const kit::Value&) { done = true; },
            [&](const PortAPI::Failure& failure) {
                // A refusal is recorded as a failure and also ends the wait, so the test doesn't
                // sit out the whole time limit.
                ADD_FAILURE() << failure.text();
                done = true;
            });
        // The callbacks write to the local done by reference, so the helper stays here until one
        // of them has run.
        ASSERT_TRUE(settle([&] { return done; }));
    }
    // The payment screen as an order page opens it: made by name, handed the order's values.
    std::shared_ptr<PayMainCon> open(const std::string& amount = "29.90", const std::string& order = "1001") {
        // The registry knows this name because the wallet fixture registers the wallet screens in
        // its SetUp.
        auto screen = std::dynamic_pointer_cast<PayMainCon>(kit::ScreenRegistry::shared().make("PayMainCon"));
        EXPECT_TRUE(screen);
        // The values are attached under their names before the screen goes into the window, so the
        // screen already has its order when it is first shown.
        screen->attach("totalPay", kit::Value(amount));
        screen->attach("orderID", kit::Value(order));
        screen->attach("orderType", kit::Value("goods"));
        // The order id is part of the address: order "1001" gives a page ending in "?id=1001", so
        // the address alone tells which order was finished.
        screen->attach("goToResultUrl", kit::Value("http://pages.example/order/result?id=" + order));
        // Each call puts a new stack in the window and in navigation, which lets tests with
        // several rounds start each one on a fresh screen.
        navigation = showInStack(screen);
        return screen;
    }
    // Null while any other screen is on top, so it serves both as the condition to wait for and as
    // the way to read what the page was handed.
    std::shared_ptr<ResultPageStub> resultPage() const {
        return std::dynamic_pointer_cast<ResultPageStub>(navigation->topViewController());
    }
    std::shared_ptr<kit::NavigationController> navigation;
};

// The amount is text and stays so: "12.50" keeps its last zero behind the currency sign, which a
// number would lose.
TEST_F(PaymentScreenTest, ShowsTheAmountAsGiven) {
    auto screen = open("12.50");
    EXPECT_EQ(screen->title(), std::optional<std::string>("支付"));
    EXPECT_EQ(screen->topviewContentLable->text(), std::optional<std::string>("￥12.50"));
    EXPECT_EQ(screen->alipayView->layer.cornerRadius, 5);
    // The logo takes no touches itself, so a touch on it falls through to the row that starts the
    // payment.
    EXPECT_FALSE(screen->cashLogButton->userInteractionEnabled);
    // The amount's band starts right under the bar: no empty band between them.
    const auto band = screen->topView->convertRectTo(screen->topView->bounds(), nullptr);
    EXPECT_EQ(band.minY(), 64);
}

// Follows the whole cash road: the tap on the row, the sheet, the digits, the request, the result
// page and the sheet's removal. The pay password is set first because the server compares against
// it.
TEST_F(PaymentScreenTest, CashPaysWithThePayPasswordAndOpensTheResultPage) {
    setPayPassword("135790");
    auto screen = open();
    // A touch on the logo lands on its row.
    EXPECT_EQ(kit::testing::hitViewAt(kit::testing::screenCenter(screen->cashLogButton)), screen->cashView);
    ASSERT_TRUE(kit::testing::tap(screen->cashView));
    // The payment screen switches the keyboard manager off while its own sheet is up.
    EXPECT_FALSE(kit::KeyboardManager::sharedManager()->enable);
    ASSERT_TRUE(screen->backdrop && screen->backdrop->window());
    // Lets the slide finish. Only then is the sheet at the top edge with its first box focused.
    kit::testing::advance(0.3);
    EXPECT_EQ(screen->backdrop->frame().y(), 0);
    EXPECT_TRUE(screen->paypasswordView->firstFiled->isFirstResponder());

    pressKeys(screen->paypasswordView, "135790");
    pressBar(screen->paypasswordView, "完成");
    // The indicator goes up within the press itself, before any answer. Other tests rely on this
    // when they wait for it to go down.
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    ASSERT_TRUE(settle([&] { return resultPage() != nullptr; }));
    EXPECT_EQ(resultPage()->url(), "http://pages.example/order/result?id=1001");
    // The stub keeps the flags under the names they were attached with, so a renamed flag would
    // read as absent here.
    EXPECT_TRUE(resultPage()->attached("isStaus").boolValue());
    EXPECT_FALSE(resultPage()->attached("isShowNav").boolValue());
    EXPECT_FALSE(resultPage()->attached("isShowMyTitle").boolValue());
    EXPECT_TRUE(resultPage()->hidesBottomBarWhenPushed);
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    // The server's answer is kept in mainDic, the dictionary that pay() also reads.
    EXPECT_EQ(kit::Value(screen->mainDic)["status"].description(), "paid");
    kit::testing::advance(0.3);
    EXPECT_FALSE(screen->backdrop->window());
    // What reached the buy server: the digest of the digits, never the digits.
    const auto pays = requestsTo("cbuy/order/UGF5");
    // Exactly one payment for one press of 完成. The check is fatal because the next line reads the
    // first entry.
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].find("135790"), std::string::npos);
}

// "111111" has the full six digits, so it does go out, and it is the server that refuses it since
// the stored password is "135790".
TEST_F(PaymentScreenTest, RefusedPaymentShowsTheServersTextAndStays) {
    setPayPassword("135790");
    auto screen = open();
    screen->clickCashPay();
    kit::testing::advance(0.3);
    pressKeys(screen->paypasswordView, "111111");
    pressBar(screen->paypasswordView, "完成");
    // The indicator has been up since the press, so its going down means that the answer has been
    // handled.
    ASSERT_TRUE(settle([&] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(latestToast(), std::optional<std::string>("支付密码错误"));
    EXPECT_EQ(navigation->topViewController(), screen);

    // A second attempt reuses the sheet, emptied.
    auto sheet = screen->paypasswordView;
    screen->clickCashPay();
    EXPECT_EQ(screen->paypasswordView, sheet);
    EXPECT_EQ(sheet->password(), "");
}

// 完成 with an unfinished password closes the sheet as 取消 does: nothing is sent, nothing said,
// and the next sheet starts empty.
TEST_F(PaymentScreenTest, FewerThanSixDigitsCloseTheSheetSilentlyAndSendNothing) {
    // Nothing typed, one digit, and one digit short of the six that are needed.
    for (const std::string typed : {"", "1", "12345"}) {
        SCOPED_TRACE("typed " + typed);
        // latestToast() would otherwise still find a message from an earlier round, and this test
        // expects none.
        kit::ToastCenter::resetDefaultCenter();
        auto screen = open();
        screen->clickCashPay();
        kit::testing::advance(0.3);
        pressKeys(screen->paypasswordView, typed);
        pressBar(screen->paypasswordView, "完成");
        // A full second is well past the 0.3 of the slide, so a late message or indicator would
        // show up in the checks below.
        kit::testing::advance(1);
        EXPECT_FALSE(screen->backdrop->window());
        EXPECT_FALSE(kit::Keyboard::shared().isVisible());
        EXPECT_EQ(latestToast(), std::nullopt);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        EXPECT_EQ(navigation->topViewController(), screen);
        screen->clickCashPay();
        EXPECT_EQ(screen->paypasswordView->password(), "");
    }
    // Stands after the loop and so covers all the rounds together.
    EXPECT_TRUE(requestsTo("cbuy/order/UGF5").empty());
}

TEST_F(PaymentScreenTest, MissingOrderPartsShowAMessageAndHideTheIndicator) {
    // First the order id is missing, then the amount. Either one alone is enough to stop the
    // payment.
    for (const auto& [amount, order] :
         std::vector<std::pair<std::string, std::string>>{{"29.90", ""}, {"", "1001"}}) {
        SCOPED_TRACE(amount + "/" + order);
        kit::ToastCenter::resetDefaultCenter();
        auto screen = open(amount, order);
        screen->clickAliPay();
        // The indicator goes up in the call and comes down once pending work has run, so the two
        // checks must stand on either side of runUntilIdle().
        EXPECT_TRUE(MyMBProgressHUD::isShow());
        kit::testing::runUntilIdle();
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        EXPECT_EQ(latestToast(), std::optional<std::string>("订单信息不完整"));
    }
    EXPECT_TRUE(requestsTo("cbuy/order/UGF5").empty());
}

// With automatic answers off in the fixture, each order stays waiting until the test builds the
// return URL with the status it wants. Status "8000" adds "&payState=paying" to the result
// address; "6001" and "9000" open the address unchanged.
TEST_F(PaymentScreenTest, OnlinePaymentGoesThroughThePaymentServiceAndItsReturnURL) {
    struct Case {
        const char* status;
        const char* page;
    };
    const Case cases[] = {
        {"8000", "http://pages.example/order/result?id=1001&payState=paying"},
        {"6001", "http://pages.example/order/result?id=1001"},
        {"9000", "http://pages.example/order/result?id=1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto screen = open();
        ASSERT_TRUE(kit::testing::tap(screen->alipayView));
        // The order reaches the payment service only after a server answer. The count is 1 in each
        // round because the round before had its order answered.
        ASSERT_TRUE(settle([] { return kit::PaymentService::shared().waitingCount() == 1; }));
        EXPECT_TRUE(MyMBProgressHUD::isShow()); // up while the pay app works
        const auto& order = kit::PaymentService::shared().orders().back();
        EXPECT_EQ(order.scheme, "ostrel10");
        // The order text carries the screen's order id in quotes, as out_trade_no="1001".
        EXPECT_NE(order.order.find("out_trade_no=\"1001\""), std::string::npos);
        auto url = kit::PaymentService::shared().returnURL(c.status);
        ASSERT_TRUE(url);
        // No callback is passed here, yet the result page opens: the answer goes to the payment
        // that is waiting.
        EXPECT_TRUE(kit::PaymentService::shared().processOrderWithPaymentResult(*url, nullptr));
        // No wait is needed, since the page is pushed while the return URL is being processed.
        ASSERT_TRUE(resultPage());
        EXPECT_EQ(resultPage()->url(), c.page);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
}

// Takes the same road as above, but the URL enters through the app delegate, which has to pass it
// on to the payment service. Afterwards no order is left waiting.
TEST_F(PaymentScreenTest, ThePayAppsReturnReachesThePaymentThroughTheAppDelegate) {
    auto screen = open();
    screen->clickAliPay();
    ASSERT_TRUE(settle([] { return kit::PaymentService::shared().waitingCount() == 1; }));
    auto delegate = std::make_shared<AppDelegate>();
    EXPECT_TRUE(delegate->openURL(kit::Application::shared(),
                                  *kit::PaymentService::shared().returnURL("9000"), "com.pay.app"));
    ASSERT_TRUE(resultPage());
    EXPECT_EQ(resultPage()->url(), "http://pages.example/order/result?id=1001");
    EXPECT_EQ(kit::PaymentService::shared().waitingCount(), 0u);
}

TEST_F(PaymentScreenTest, WebPagesOpenThePaymentScreenAndTheSheetByName) {
    installWebServices();
    // Each dictionary entry ends up in the screen's field of the same name. These are the four
    // names that open() attaches, here with values of their own.
    auto screen = std::dynamic_pointer_cast<PayMainCon>(WebServices::shared().makeScreen(
        "PayMainCon", kit::Dictionary{{"totalPay", kit::Value("1.00")},
                                      {"orderID", kit::Value("9")},
                                      {"orderType", kit::Value("2")},
                                      {"goToResultUrl", kit::Value("http://own.host/r")}}));
    ASSERT_TRUE(screen);
    navigation = showInStack(screen);
    EXPECT_EQ(screen->totalPay, "1.00");
    EXPECT_EQ(screen->orderID, "9");
    EXPECT_EQ(screen->orderType, "2");
    EXPECT_EQ(screen->goToResultUrl, "http://own.host/r");
    EXPECT_EQ(screen->topviewContentLable->text(), std::optional<std::string>("￥1.00"));

    // The page's pay-password command carries no order: the person is told so at once, asked for
    // no pay password, and the page stays as it was.
    WebServices::shared().showPayPassword(screen);
    kit::testing::advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_EQ(latestToast(), std::optional<std::string>("订单信息不完整"));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(requestsTo("cbuy/order/UGF5").empty());
    // The shared web services outlive the test, so they are taken away again for the tests that
    // follow.
    WebServices::setShared(nullptr);
}

// The sheet sits here in a screen of its own, presented over the payment page. The payment must
// wait until that screen has gone, and the result is then pushed on the page's stack.
TEST_F(PaymentScreenTest, SheetOverAPageWithAnOrderPaysAfterItHasGone) {
    setPayPassword("135790");
    auto screen = open();
    auto host = std::dynamic_pointer_cast<PayPasswordWebSheetScreen>(
        kit::ScreenRegistry::shared().make("PayPasswordWithBackForWebView"));
    ASSERT_TRUE(host);
    // Hands over the page below, which the sheet takes as its fatherCon. The cast gives the
    // pointer the base type that a Value is built from here.
    host->attach("fatherCon", kit::Value(std::static_pointer_cast<kit::Object>(screen)));
    host->attach("totalPay", kit::Value("29.90"));
    host->attach("orderID", kit::Value("1001"));
    host->attach("orderType", kit::Value("goods"));
    host->attach("goToResultUrl", kit::Value("http://pages.example/r"));
    host->modalPresentationStyle = kit::ModalPresentationStyle::OverFullScreen;
    screen->presentViewController(host, false);
    kit::testing::advance(1);
    ASSERT_TRUE(host->sheet);
    auto sheet = host->sheet;
    EXPECT_EQ(sheet->fatherCon, screen);
    EXPECT_EQ(sheet->frame().y(), 0);
    EXPECT_TRUE(sheet->paypasswordView->firstFiled->isFirstResponder());
    pressKeys(sheet->paypasswordView, "135790");
    pressBar(sheet->paypasswordView, "完成");
    EXPECT_TRUE(requestsTo("cbuy/order/UGF5").empty()); // not while the sheet slides away
    // Carries the slide to its end. The request goes out only after this, and the password is
    // still the one typed before the sheet left.
    kit::testing::advance(0.3);
    ASSERT_TRUE(settle([&] { return resultPage() != nullptr; }));
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(resultPage()->url(), "http://pages.example/r");
}

// Calls pay() directly on a hand-made mainDic, first without a credential and then with a number
// in its place. In neither case does an order reach the payment service.
TEST_F(PaymentScreenTest, PaymentObjectWithoutCredentialStopsQuietly) {
    auto screen = open();
    // Put up by hand, so that the check below shows pay() taking it down even when it stops early.
    MyMBProgressHUD::show(std::nullopt);
    screen->mainDic = kit::Dictionary{{"orderId", kit::Value("1001")}};
    screen->pay();
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_TRUE(kit::PaymentService::shared().orders().empty());
    screen->mainDic = kit::Dictionary{{"credential", kit::Value(std::int64_t{5})}};
    screen->pay();
    EXPECT_TRUE(kit::PaymentService::shared().orders().empty());
}

TEST_F(PaymentScreenTest, UnreachableServerShowsTheNetworkTextAndStays) {
    // Done before the buy server's address is replaced, so that only the payment meets the
    // unreachable server.
    setPayPassword("135790");
    kit::Settings::override("BuyServer", kit::Value("http://127.0.0.1:9/index.php?"));
    auto screen = open();
    screen->clickCashPay();
    kit::testing::advance(0.3);
    pressKeys(screen->paypasswordView, "135790");
    pressBar(screen->paypasswordView, "完成");
    ASSERT_TRUE(settle([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    // Only asks for some text, since the wording is not fixed by this test.
    EXPECT_FALSE(latestToast().value_or("").empty());
    EXPECT_EQ(navigation->topViewController(), screen);
    screen->clickAliPay();
    ASSERT_TRUE(settle([] { return !MyMBProgressHUD::isShow(); }));
    // The online road needs the server's answer before it can build an order, so the pay app is
    // never asked.
    EXPECT_TRUE(kit::PaymentService::shared().orders().empty());
}

// Opens the sheet over a plain page that knows nothing of payments, so the order has to come with
// the call.
class PaymentWebSheetTest : public PaymentScreenTest {
protected:
    // Sets navigation as open() does, which keeps resultPage() usable here.
    std::shared_ptr<kit::ViewController> page() {
        auto father = kit::create<kit::ViewController>();
        navigation = showInStack(father);
        return father;
    }
    // The values stand in the order amount, order id, order type, result address.
    static paysheet::Order order() { return {"29.90", "1001", "goods", "http://pages.example/r"}; }
};

TEST_F(PaymentWebSheetTest, SlidesDownAndCancelLeavesThePage) {
    auto father = page();
    auto sheet = PayPasswordWithBackForWebView::alipyPayPassword(father, order());
    ASSERT_TRUE(sheet && sheet->window());
    EXPECT_EQ(sheet->fatherCon, father);
    kit::testing::advance(0.3);
    EXPECT_EQ(sheet->frame().y(), 0);
    EXPECT_TRUE(sheet->paypasswordView->firstFiled->isFirstResponder());
    // The payment screen's own sheet turns this off, so a change to one sheet must not be carried
    // over to the other.
    EXPECT_TRUE(kit::KeyboardManager::sharedManager()->enable); // left alone here
    pressKeys(sheet->paypasswordView, "12");
    pressBar(sheet->paypasswordView, "取消");
    kit::testing::advance(0.3);
    EXPECT_FALSE(sheet->window());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_EQ(navigation->topViewController(), father);
    // Every command makes a new sheet with empty boxes.
    auto again = PayPasswordWithBackForWebView::alipyPayPassword(father, order());
    ASSERT_TRUE(again);
    // Differs from the payment screen, which keeps one sheet and empties it.
    EXPECT_NE(again, sheet);
    EXPECT_EQ(again->paypasswordView->password(), "");
}

// Without an order id or an amount there is nothing to pay: no sheet, no pad, the missing order
// said at once, nothing sent.
TEST_F(PaymentWebSheetTest, WithoutAnOrderNoSheetAsksForThePassword) {
    auto father = page();
    // The last pair has a single space as its amount: blank text counts as missing, just as empty
    // text does.
    for (const auto& [amount, id] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"29.90", ""}, {"", "1001"}, {" ", "1001"}}) {
        SCOPED_TRACE(amount + "/" + id);
        kit::ToastCenter::resetDefaultCenter();
        auto sheet = PayPasswordWithBackForWebView::alipyPayPassword(
            father, {amount, id, "goods", "http://pages.example/r"});
        kit::testing::advance(0.3);
        // The caller gets null instead of a sheet, so code that keeps the result has to check it.
        EXPECT_FALSE(sheet);
        EXPECT_FALSE(kit::Keyboard::shared().isVisible());
        EXPECT_EQ(latestToast(), std::optional<std::string>("订单信息不完整"));
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
    EXPECT_EQ(navigation->topViewController(), father);
    EXPECT_TRUE(requestsTo("cbuy/order/UGF5").empty());
}

TEST_F(PaymentWebSheetTest, FewerThanSixDigitsCloseTheSheetSilentlyAndLeaveThePage) {
    auto father = page();
    // One page serves both rounds, because each call makes a new sheet and leaves the page on top
    // when it closes.
    for (const std::string typed : {"", "12345"}) {
        SCOPED_TRACE("typed " + typed);
        kit::ToastCenter::resetDefaultCenter();
        auto sheet = PayPasswordWithBackForWebView::alipyPayPassword(father, order());
        ASSERT_TRUE(sheet);
        kit::testing::advance(0.3);
        pressKeys(sheet->paypasswordView, typed);
        pressBar(sheet->paypasswordView, "完成");
        kit::testing::advance(1);
        EXPECT_FALSE(sheet->window());
        EXPECT_FALSE(kit::Keyboard::shared().isVisible());
        EXPECT_EQ(latestToast(), std::nullopt);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
    EXPECT_EQ(navigation->topViewController(), father);
    EXPECT_TRUE(requestsTo("cbuy/order/UGF5").empty());
}

// The result is pushed on the stack of the page handed in, although that page is a plain view
// controller.
TEST_F(PaymentWebSheetTest, WithAnOrderItPaysAndPushesTheResultOnThePage) {
    setPayPassword("135790");
    auto father = page();
    auto sheet = PayPasswordWithBackForWebView::alipyPayPassword(father, order());
    ASSERT_TRUE(sheet);
    kit::testing::advance(0.3);
    pressKeys(sheet->paypasswordView, "135790");
    pressBar(sheet->paypasswordView, "完成");
    kit::testing::advance(0.3);
    ASSERT_TRUE(settle([&] { return resultPage() != nullptr; }));
    EXPECT_EQ(resultPage()->url(), "http://pages.example/r");
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

} // namespace pellak::payment_testing
