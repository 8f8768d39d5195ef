/*
 * Drives alert views, action sheets and alert controllers through simulated taps and a hand-moved
 * clock, and checks their button numbering, layout, callbacks and key status. The fixture shows a
 * root screen in the main window, and each alert then opens in a window of its own above it.
 * Delegate calls land as strings in a shared log, which `take()` hands over and empties, so each
 * check sees just what has happened since the last one. Controllers report through their actions'
 * handlers instead. Fades take clock time, so tests must advance the clock between a tap and what
 * follows the dismissal.
 */
#include "ScreenTestSupport.h"

#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

using namespace kit;
using namespace kit::uitest;

namespace {

// One object serves as delegate for both kinds. The callbacks share their names and differ just in
// the first parameter, so the overload chosen decides whether the entry gets the "sheet." prefix
// that keeps the two apart in the log.
class RecordingAlertDelegate : public AlertViewDelegate, public ActionSheetDelegate {
public:
    // The log is shared with the fixture, so entries written here show up in the test's next
    // `take()`.
    explicit RecordingAlertDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    void clickedButtonAtIndex(AlertView&, long i) override { add("clicked", i); }
    void willDismissWithButtonIndex(AlertView&, long i) override { add("willDismiss", i); }
    void didDismissWithButtonIndex(AlertView&, long i) override { add("didDismiss", i); }

    void clickedButtonAtIndex(ActionSheet&, long i) override { add("sheet.clicked", i); }
    void willDismissWithButtonIndex(ActionSheet&, long i) override { add("sheet.willDismiss", i); }
    void didDismissWithButtonIndex(ActionSheet&, long i) override { add("sheet.didDismiss", i); }

private:
    // Joins the event and the button index with a dot: a click on button 1 of an alert gives
    // "clicked.1", of a sheet "sheet.clicked.1".
    void add(const std::string& what, long i) { log_->push_back(what + "." + std::to_string(i)); }
    std::shared_ptr<Log> log_;
};

// Lists titles in index order, which need not be the order on screen. A button without a title
// gives "?", so the list keeps one entry per button.
std::vector<std::string> titlesOf(const std::vector<std::shared_ptr<Button>>& buttons) {
    std::vector<std::string> out;
    for (const auto& b : buttons) {
        out.push_back(b->currentTitle().value_or("?"));
    }
    return out;
}

class AlertTest : public ScreenTest {
protected:
    // The base set-up must run first, as the window and the log used here are inherited from it.
    void SetUp() override {
        ScreenTest::SetUp();
        root = screen("root");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        alertDelegate = std::make_shared<RecordingAlertDelegate>(log);
        // Throws away what showing the root screen logged. Without this the first `take()` in a
        // test would hold those entries too, and the exact comparisons would fail.
        take();
    }
    std::shared_ptr<RecordingScreen> root;
    std::shared_ptr<RecordingAlertDelegate> alertDelegate;
};

// Follows one alert from creation to the end of its fade. The cancel button has index 0 and the
// other titles follow from 1, so with two buttons index 2 is out of range and gives no title.
TEST_F(AlertTest, AlertViewButtonsKeepTheirIndexesAndTellTheDelegate) {
    auto alert = kit::create<AlertView>("提示", "确定要删除？", alertDelegate, "取消",
                                        std::vector<std::string>{"确定"});
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), std::optional<std::string>("确定"));
    EXPECT_EQ(alert->buttonTitleAtIndex(2), std::nullopt);
    alert->show();
    auto alertWindow = alert->alertWindow();
    ASSERT_TRUE(alertWindow);
    EXPECT_EQ(alertWindow->windowLevel(), WindowLevelAlert);
    EXPECT_TRUE(alertWindow->isKeyWindow());
    EXPECT_EQ(AlertView::visibleAlerts(), std::vector<AlertViewPtr>{alert});
    EXPECT_EQ(alert->titleLabel()->text(), std::optional<std::string>("提示"));
    EXPECT_EQ(alert->messageLabel()->text(), std::optional<std::string>("确定要删除？"));
    EXPECT_EQ(titlesOf(alert->buttons()), (std::vector<std::string>{"取消", "确定"}));
    // Two buttons sit side by side, the cancel one on the left.
    EXPECT_LT(alert->buttonAtIndex(0)->frame().x(), alert->buttonAtIndex(1)->frame().x());
    // Equal y proves one row; the check before it would also hold for buttons at different
    // heights.
    EXPECT_EQ(alert->buttonAtIndex(0)->frame().y(), alert->buttonAtIndex(1)->frame().y());

    tap(findButton("确定"));
    // The click and the coming dismissal are reported within the tap itself, before the clock has
    // moved. The alert still counts as visible until the fade is over.
    EXPECT_EQ(take(), (Log{"clicked.1", "willDismiss.1"}));
    EXPECT_TRUE(alert->isVisible());
    tap(alert->buttonAtIndex(0)); // the window no longer takes touches while it fades
    kit::testing::advance(0.2);
    // One entry alone: the tap on the cancel button during the fade added neither a click nor a
    // second dismissal.
    EXPECT_EQ(take(), Log{"didDismiss.1"});
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    // The alert's window must leave the application's list as well as give up key status.
    EXPECT_EQ(Application::shared().windows(), std::vector<WindowPtr>{window});
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

// Position and index part ways here: the cancel button keeps index 0 but is drawn lowest, while
// the others run downwards in index order.
TEST_F(AlertTest, ManyButtonsStackWithTheCancelButtonLast) {
    auto alert = kit::create<AlertView>("标题", std::nullopt, alertDelegate, "取消",
                                        std::vector<std::string>{"一", "二", "三"});
    alert->show();
    ASSERT_EQ(alert->buttons().size(), 4u);
    EXPECT_EQ(titlesOf(alert->buttons()), (std::vector<std::string>{"取消", "一", "二", "三"}));
    // y grows downwards, so each other button must have a smaller y than this one.
    double cancelY = alert->buttonAtIndex(0)->frame().y();
    for (long i = 1; i < 4; ++i) {
        EXPECT_LT(alert->buttonAtIndex(i)->frame().y(), cancelY);
    }
    EXPECT_LT(alert->buttonAtIndex(1)->frame().y(), alert->buttonAtIndex(2)->frame().y());
    // An alert made without a message has no message label at all, so callers must expect null.
    EXPECT_EQ(alert->messageLabel(), nullptr);

    // Dismissed in code, without animation: everything at once; a second time does nothing.
    alert->dismissWithClickedButtonIndex(2, false);
    alert->dismissWithClickedButtonIndex(2, false);
    // There is no "clicked.2", since no button was tapped. Both dismissal entries are there
    // without moving the clock because animation was off.
    EXPECT_EQ(take(), (Log{"willDismiss.2", "didDismiss.2"}));
    EXPECT_TRUE(window->isKeyWindow());
}

// Two alerts are up at once, each with a cancel button alone, so index 0 is the one valid choice.
// The visible list runs from the first shown to the last.
TEST_F(AlertTest, KeyStatusGoesBackOnlyFromTheKeyAlert) {
    auto first = kit::create<AlertView>("一", std::nullopt, alertDelegate, "好");
    auto second = kit::create<AlertView>("二", std::nullopt, alertDelegate, "好");
    first->show();
    second->show();
    EXPECT_TRUE(second->alertWindow()->isKeyWindow());
    EXPECT_EQ(AlertView::visibleAlerts(), (std::vector<AlertViewPtr>{first, second}));
    // The lower alert goes first on purpose: it isn't key, so its leaving must not pull key status
    // down to the main window.
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(second->alertWindow()->isKeyWindow()); // the alert on top keeps it
    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(window->isKeyWindow());
}

// Sheets number their buttons differently from alert views: a destructive button first if there is
// one, then the others, then cancel. Two others and no destructive button give 0 and 1, with
// cancel at 2 and -1 for the missing one.
TEST_F(AlertTest, ActionSheetIndexesPutTheCancelButtonLast) {
    auto sheet = kit::create<ActionSheet>(std::nullopt, alertDelegate, "取消", std::nullopt,
                                          std::vector<std::string>{"拍照", "从相册中选择"});
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);
    sheet->showInView(root->view());
    EXPECT_TRUE(sheet->sheetWindow()->isKeyWindow());
    EXPECT_EQ(titlesOf(sheet->buttons()), (std::vector<std::string>{"拍照", "从相册中选择", "取消"}));
    // The cancel button is in its own group below the others, at the bottom of the screen.
    auto cancel = sheet->buttonAtIndex(2);
    auto album = sheet->buttonAtIndex(1);
    // The buttons sit in different groups, so their frames can't be compared directly. Both
    // origins are converted to a common space first.
    EXPECT_GT(cancel->convertPointTo({0, 0}, nullptr).y, album->convertPointTo({0, 0}, nullptr).y);
    // Read before the clock moves, so the frame already holds its final place while the sheet has
    // yet to rise.
    EXPECT_EQ(sheet->frame().maxY(), 568 - 10);

    kit::testing::advance(0.2); // risen
    tap(findButton("从相册中选择"));
    kit::testing::advance(0.2);
    // Taken once after the fade, so the click and both dismissal entries arrive together, in
    // order.
    EXPECT_EQ(take(), (Log{"sheet.clicked.1", "sheet.willDismiss.1", "sheet.didDismiss.1"}));
    EXPECT_TRUE(window->isKeyWindow());

    auto destructive =
        kit::create<ActionSheet>("标题", alertDelegate, "取消", "删除", std::vector<std::string>{"编辑"});
    // With a destructive button the others shift by one: "删除" is 0, "编辑" is 1 and cancel is 2. The
    // numbers hold although this sheet is never shown.
    EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
    EXPECT_EQ(destructive->buttonTitleAtIndex(1), std::optional<std::string>("编辑"));
    EXPECT_EQ(destructive->cancelButtonIndex(), 2);
    EXPECT_EQ(destructive->firstOtherButtonIndex(), 1);
}

// A tap starts the dismissal and the chosen handler waits for its end, so that a handler finds the
// presenter free again.
TEST_F(AlertTest, AlertControllerRunsTheHandlerAfterItsDismissal) {
    // Both handlers write here by reference, so it has to outlive each showing of the alert below.
    Log handled;
    auto alert = AlertController::alertController("异常审核", "确定？", AlertControllerStyle::Alert);
    auto cancel = AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel,
                                               [&](AlertAction&) { handled.push_back("取消"); });
    auto ok = AlertAction::actionWithTitle("确定", AlertActionStyle::Default, [&](AlertAction& a) {
        handled.push_back(a.title().value_or(""));
        EXPECT_EQ(root->presentedViewController(), nullptr); // already gone
    });
    alert->addAction(cancel);
    alert->addAction(ok);
    alert->addAction(AlertAction::actionWithTitle("再取消", AlertActionStyle::Cancel)); // one cancel only
    // The second cancel-style action was turned down without an error, leaving the two added
    // before it.
    EXPECT_EQ(alert->actions().size(), 2u);

    root->presentViewController(alert, true);
    EXPECT_EQ(root->presentedViewController(), alert);
    EXPECT_EQ(alert->presentingViewController(), root);
    auto alertWindow = alert->view()->window();
    ASSERT_TRUE(alertWindow);
    // The presented view lives in a window of its own, not in the presenter's.
    EXPECT_NE(alertWindow, window);
    EXPECT_EQ(alertWindow->windowLevel(), WindowLevelAlert);
    EXPECT_TRUE(alertWindow->isKeyWindow());
    kit::testing::advance(0.3);
    EXPECT_TRUE(takeAppearance().empty()); // the presenter stays shown
    EXPECT_FALSE(root->view()->isHidden());
    EXPECT_EQ(titlesOf(alert->buttons()), (std::vector<std::string>{"取消", "确定"}));
    EXPECT_EQ(alert->titleLabel()->text(), std::optional<std::string>("异常审核"));

    tap(findButton("确定"));
    tap(findButton("取消")); // the first tap wins
    EXPECT_TRUE(handled.empty());
    kit::testing::advance(0.3);
    // A single entry although two buttons were tapped: the second tap, made during the dismissal,
    // ran no handler.
    EXPECT_EQ(handled, Log{"确定"});
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().windows(), std::vector<WindowPtr>{window});

    // Shown again, without animation, it is fully there and answers taps again.
    root->presentViewController(alert, false);
    EXPECT_EQ(alert->view()->alpha(), 1);
    tap(findButton("取消"));
    kit::testing::advance(0.3);
    EXPECT_EQ(handled, (Log{"确定", "取消"}));
}

// Covers text fields, which belong to the alert style, and then the order and the disabling of
// actions in the sheet style.
TEST_F(AlertTest, AlertControllerFieldsAndSheetLayout) {
    auto alert = AlertController::alertController("输入", std::nullopt, AlertControllerStyle::Alert);
    alert->addTextField([](TextField& f) {
        f.setPlaceholder("密码");
        f.setSecureTextEntry(true);
    });
    alert->addAction(AlertAction::actionWithTitle("好", AlertActionStyle::Default));
    root->presentViewController(alert, false);
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_TRUE(alert->textFields()[0]->isSecureTextEntry());
    // Showing the alert gives its field the focus without a tap; dismissing it must take the focus
    // away again, though the field stays in the list.
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder());
    // Leaves the root screen free, as the sheet below is presented from it too.
    alert->dismissViewController(false);
    EXPECT_FALSE(alert->textFields()[0]->isFirstResponder());

    auto sheet =
        AlertController::alertController(std::nullopt, std::nullopt, AlertControllerStyle::ActionSheet);
    sheet->addTextField(); // sheets have none
    EXPECT_TRUE(sheet->textFields().empty());
    auto cancel = AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel);
    auto remove = AlertAction::actionWithTitle("删除", AlertActionStyle::Destructive);
    sheet->addAction(cancel);
    sheet->addAction(remove);
    root->presentViewController(sheet, false);
    auto cancelButton = sheet->buttonForAction(cancel);
    auto removeButton = sheet->buttonForAction(remove);
    ASSERT_TRUE(cancelButton && removeButton);
    // Cancel was added first and still lands lowest: its style decides the place, not the order of
    // adding.
    EXPECT_GT(cancelButton->convertPointTo({0, 0}, nullptr).y,
              removeButton->convertPointTo({0, 0}, nullptr).y);
    // Changed on the action after the sheet is up, and the button already on screen has to follow.
    remove->setEnabled(false);
    EXPECT_FALSE(removeButton->isEnabled());
    // Calls the action directly, past the button, so the controller itself has to check that it is
    // enabled. The sheet staying presented shows that it did.
    sheet->tapAction(remove); // disabled: nothing
    EXPECT_EQ(root->presentedViewController(), sheet);
}

} // namespace
