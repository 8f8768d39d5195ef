// The pay-password sheet and its digit pad: the pad's keys, the six boxes' state machine (digit,
// delete, touch, hardware input), the sheet's layout after selfAddInputView and its two buttons.

#include "account/KeyBoardView.h"
#include "account/PayPassword.h"

#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak::pay_entry_tests {

// Keeps the kind of callback and the key's title together in one list, so a single comparison
// checks kind, title and order. A press of 7 and then of 删除 leaves {"change 7", "delete 删除"}.
struct RecordingPadDelegate : KeyBoardViewDelegate {
    std::vector<std::string> calls;
    void changeBtnChar(const std::string& title) override { calls.push_back("change " + title); }
    void deleteBtnChar(const std::string& title) override { calls.push_back("delete " + title); }
};

// One list for both buttons, so their order shows too. The overrides are optional:
// PayPasswordDelegate has default bodies for both methods, or SilentSheetDelegate below could not
// be created.
struct RecordingSheetDelegate : PayPasswordDelegate {
    std::vector<std::string> calls;
    void clickCancleDelegate() override { calls.push_back("cancel"); }
    void clickDoneDelegate() override { calls.push_back("done"); }
};

// Takes neither button.
struct SilentSheetDelegate : PayPasswordDelegate {};

// Sends the action straight to the first key with this title, without a hit test, so it works on a
// pad that is in no window. An unknown title is recorded as a failure, but the calling test runs
// on.
void press(const std::shared_ptr<KeyBoardView>& pad, const std::string& title) {
    for (const auto& key : pad->keys()) {
        // A key without a title compares as "", the same as a key titled with an empty string.
        if (key->currentTitle().value_or("") == title) {
            key->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
            return;
        }
    }
    ADD_FAILURE() << "no key " << title;
}

// Gives the tests a freshly built sheet, already laid out and in the window, with a recorder as
// its delegate. Digits go in through the pad's keys rather than by setting the boxes' text, so
// index, focus and text change together as they do in use.
class PayPasswordEntryTest : public kit::testing::UITest {
protected:
    // The base set-up comes first because window() is used here. The delegate is in place before a
    // test can press a button, and the run loop is drained last so that no pending work falls into
    // the test body.
    void SetUp() override {
        UITest::SetUp();
        sheet = kit::create<PayPassword>(kit::Rect(37.5, 100, 300, 200));
        sheet->title->setText(std::string("请输入支付密码"));
        sheet->tips->setText(std::string("请输入已设置的6位数字支付密码:"));
        sheet->delegate = delegate;
        sheet->selfAddInputView();
        window()->addSubview(sheet);
        kit::testing::runUntilIdle();
    }
    // Returns the six texts in box order, empty boxes included, so a digit that lands in the wrong
    // box fails the comparison even when the digits themselves are right.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& box : sheet->array()) {
            out.push_back(box->text());
        }
        return out;
    }
    // Presses one key per byte, which suits the digits 0-9 only. A title of several bytes such as
    // 删除 would be cut apart, which is why del() is separate.
    void type(const std::string& digits) {
        for (char c : digits) {
            press(sheet->keyView(), std::string(1, c));
        }
    }
    void del() { press(sheet->keyView(), "删除"); }
    // Built before SetUp runs, so SetUp can hand it to the sheet. The fixture's own reference also
    // keeps the recorded calls readable after a test gives the sheet another delegate.
    std::shared_ptr<RecordingSheetDelegate> delegate = std::make_shared<RecordingSheetDelegate>();
    std::shared_ptr<PayPassword> sheet;
};

TEST(KeyBoardViewTest, TwelveKeysInFourRowsAndTheBlankKeyDoesNothing) {
    auto pad = kit::create<KeyBoardView>(kit::Rect(0, 0, 300, 200));
    auto delegate = std::make_shared<RecordingPadDelegate>();
    pad->delegate = delegate;
    ASSERT_EQ(pad->keys().size(), 12u);
    const char* titles[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "删除"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(pad->keys()[i]->currentTitle().value_or(""), titles[i]);
        // Integer division gives the row and the remainder gives the column. Key 10, the "0", has
        // column 10 % 3 = 1 and row 10 / 3 = 3, so its frame starts at (100, 150).
        EXPECT_EQ(pad->keys()[i]->frame(), kit::Rect(i % 3 * 100, i / 3 * 50, 100, 50));
        EXPECT_EQ(pad->keys()[i]->layer.borderWidth, 0.5);
    }
    EXPECT_FALSE(pad->keys()[9]->hasActions(kit::ControlEventTouchUpInside));
    // Sent even though no action is registered. The recorded list further down must therefore
    // begin with "change 7", with nothing before it.
    pad->keys()[9]->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    press(pad, "7");
    press(pad, "删除");
    press(pad, "0");
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"change 7", "delete 删除", "change 0"}));
    EXPECT_FALSE(pad->backgroundColor());
}

TEST(KeyBoardViewTest, WithoutDelegateKeysDoNothing) {
    auto pad = kit::create<KeyBoardView>(kit::Rect(0, 0, 300, 200));
    press(pad, "1"); // no crash, nothing to tell
    auto gone = std::make_shared<RecordingPadDelegate>();
    pad->delegate = gone;
    // Drops the test's only reference to the delegate, the case of an owner that goes away before
    // the pad does. The press that follows must still be harmless.
    gone.reset();
    press(pad, "1");
}

// The positions hang together: the strip starts 5 below the tips, and the sheet's height is then
// fitted to end 10 below the strip while its top stays at 100. The side margin is a seventh of the
// sheet's width, 300 / 7 or about 42.86.
TEST_F(PayPasswordEntryTest, LayoutAfterSelfAddInputView) {
    EXPECT_DOUBLE_EQ(sheet->X, 300.0 / 7);
    ASSERT_EQ(sheet->array().size(), 6u);
    auto strip = sheet->inputView();
    EXPECT_DOUBLE_EQ(strip->frame().x(), 300.0 / 7);
    EXPECT_EQ(strip->frame().height(), 40);
    EXPECT_EQ(strip->frame().y(), sheet->tips->frame().maxY() + 5);
    EXPECT_EQ(sheet->frame().height(), strip->frame().maxY() + 10);
    EXPECT_EQ(sheet->frame().y(), 100);
    const double w = strip->frame().width();
    for (int i = 0; i < 6; ++i) {
        const auto& box = sheet->array()[i];
        EXPECT_EQ(box->tag, i);
        EXPECT_TRUE(box->isSecureTextEntry());
        // The boxes share one pad, unlike their bars, so moving the focus does not bring in
        // another keyboard view.
        EXPECT_EQ(box->inputView(), sheet->keyView());
        ASSERT_TRUE(box->inputAccessoryView());
        // The strip is divided evenly: box 3 starts at 3 * w / 6, half the strip's width.
        EXPECT_DOUBLE_EQ(box->frame().x(), i * w / 6);
    }
    // Each box has a bar of its own.
    EXPECT_NE(sheet->array()[0]->inputAccessoryView(), sheet->array()[1]->inputAccessoryView());
    EXPECT_EQ(sheet->firstFiled, sheet->array()[0]);
    EXPECT_EQ(sheet->keyView()->frame().height(), 250);
}

TEST_F(PayPasswordEntryTest, DigitsFillBoxesAndShowDotsOnly) {
    ASSERT_TRUE(sheet->firstFiled->becomeFirstResponder());
    type("123");
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "2", "3", "", "", ""}));
    // The index is zero-based and names the box that waits for the next digit, so after three
    // digits it is 3, the fourth box.
    EXPECT_EQ(sheet->index(), 3);
    EXPECT_EQ(sheet->nowFiled(), sheet->array()[3]);
    EXPECT_TRUE(sheet->array()[3]->isFirstResponder());
    // The boxes hold the digits, as texts() has just shown, so this looks at what the sheet
    // displays instead.
    const auto shown = kit::testing::allTexts(sheet);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "1"), 0);
}

TEST_F(PayPasswordEntryTest, ThePadShowsWhereTheKeyboardIsAndTakesTapsAndTheDesktopsKeys) {
    ASSERT_TRUE(kit::testing::tap(sheet->firstFiled));
    ASSERT_TRUE(sheet->firstFiled->isFirstResponder());
    auto shown = kit::Keyboard::shared().inputViewWindow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(sheet->keyView()->window(), shown);
    EXPECT_EQ(shown->frame(), kit::Keyboard::shared().frame());
    // The box's own bar above the pad.
    EXPECT_EQ(sheet->firstFiled->inputAccessoryView()->window(), shown);

    // Taps on the drawn keys, then the desktop's digits and Backspace.
    for (const char* digit : {"1", "2"}) {
        // Looks the key up and taps it as drawn, where press() would send the action directly.
        // This also proves that the pad can be reached in the keyboard's window.
        std::shared_ptr<kit::Button> key;
        for (const auto& candidate : sheet->keyView()->keys()) {
            if (candidate->currentTitle().value_or("") == digit) {
                key = candidate;
            }
        }
        ASSERT_TRUE(key);
        ASSERT_TRUE(kit::testing::tap(key));
    }
    auto keys = std::dynamic_pointer_cast<kit::KeyInput>(sheet->keyView());
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->insertKeyText("3"));
    EXPECT_FALSE(keys->insertKeyText("x"));
    // After 1, 2, 3 the entry waits at the empty fourth box. Backspace clears that box and steps
    // back to the third, which still holds 3, and the 9 then replaces it. The result is 1, 2, 9.
    EXPECT_TRUE(keys->deleteKeyBackward());
    EXPECT_TRUE(keys->insertKeyText("9"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "2", "9", "", "", ""}));
    // The pad stays up from box to box.
    EXPECT_EQ(sheet->keyView()->window(), kit::Keyboard::shared().inputViewWindow());
}

// A delete clears the current box and then steps back. After "123" the index is 3, so the first
// delete empties box 3, which was empty already, and moves to 2; the second empties box 2 and
// moves to 1. After six digits there is no empty box to clear first, so a single delete removes
// the sixth digit.
TEST_F(PayPasswordEntryTest, DeleteSteps) {
    struct Case {
        const char* name;
        std::string digits;
        int deletes;
        std::vector<std::string> boxes;
        // Kept apart from focus because the two differ when the boxes are full: the index is then
        // 6, one past the end, while the focused box is still 5.
        int index;
        int focus;
    };
    const std::vector<Case> cases = {
        {"delete on the first box", "", 1, {"", "", "", "", "", ""}, 0, 0},
        {"first delete clears the empty fourth box", "123", 1, {"1", "2", "3", "", "", ""}, 2, 2},
        {"second delete clears the third digit", "123", 2, {"1", "2", "", "", "", ""}, 1, 1},
        {"six digits then a delete", "123456", 1, {"1", "2", "3", "4", "5", ""}, 5, 5},
        {"a seventh digit replaces the sixth", "1234567", 0, {"1", "2", "3", "4", "5", "7"}, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one sheet, so digits left by the case before would change the starting
        // box.
        sheet->boxes()->clear();
        sheet->firstFiled->becomeFirstResponder();
        type(c.digits);
        for (int i = 0; i < c.deletes; ++i) {
            del();
        }
        EXPECT_EQ(texts(), c.boxes);
        EXPECT_EQ(sheet->index(), c.index);
        EXPECT_EQ(sheet->nowFiled(), sheet->array()[c.focus]);
    }
}

// Whatever box is touched, the entry goes on from the first empty one, so six digits always
// make the whole password.
TEST_F(PayPasswordEntryTest, TouchingAnyBoxTypesFromTheFirstEmptyOne) {
    struct Case {
        const char* name;
        std::string before;
        int touched;
        int focus;
    };
    const std::vector<Case> cases = {
        {"the fourth box of none", "", 3, 0},
        {"the last box of two", "12", 5, 2},
        {"the first box of three", "123", 0, 3},
        {"any box of all six", "123456", 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->boxes()->clear();
        sheet->firstFiled->becomeFirstResponder();
        type(c.before);
        ASSERT_TRUE(kit::testing::tap(sheet->array()[c.touched]));
        // With all six filled the touch gives index 5, not the 6 that typing leaves, so the next
        // digit goes to the last box.
        EXPECT_EQ(sheet->index(), c.focus);
        EXPECT_EQ(sheet->nowFiled(), sheet->array()[c.focus]);
    }
    sheet->boxes()->clear();
    // If entry began at the touched fourth box, only three boxes would be left for six digits.
    ASSERT_TRUE(kit::testing::tap(sheet->array()[3]));
    type("258036");
    EXPECT_EQ(texts(), (std::vector<std::string>{"2", "5", "8", "0", "3", "6"}));
    EXPECT_EQ(sheet->boxes()->password(), "258036");
}

TEST_F(PayPasswordEntryTest, HardwareInputOnlyDigitsIntoAnEmptyBox) {
    auto box = sheet->array()[0];
    ASSERT_TRUE(box->becomeFirstResponder());
    EXPECT_FALSE(kit::testing::typeText(box, "a"));
    // The explicit length is needed: built from the plain literal, the string would end at the NUL
    // and be empty.
    EXPECT_FALSE(kit::testing::typeText(box, std::string("\0", 1)));
    EXPECT_FALSE(kit::testing::typeText(box, "５")); // a full-width digit is not one of 0-9
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(kit::testing::typeText(box, "4"));
    EXPECT_EQ(box->text(), "4");
    EXPECT_FALSE(kit::testing::typeText(box, "5")); // a box holds one character
    EXPECT_EQ(box->text(), "4");
    // Typed input never moves the focus.
    EXPECT_EQ(sheet->index(), 0);
    EXPECT_EQ(sheet->nowFiled(), box);
}

TEST_F(PayPasswordEntryTest, BarButtonsTellTheDelegate) {
    // Any box's bar would do, since each has its own. The third one shows that the buttons work on
    // more than the first box's bar.
    auto bar = sheet->array()[2]->inputAccessoryView();
    auto cancel = kit::testing::findView<kit::Button>(
        bar, [](const kit::Button& b) { return b.currentTitle() == std::optional<std::string>("取消"); });
    auto done = kit::testing::findView<kit::Button>(
        bar, [](const kit::Button& b) { return b.currentTitle() == std::optional<std::string>("完成"); });
    ASSERT_TRUE(cancel && done);
    EXPECT_EQ(cancel->frame(), kit::Rect(0, 0, 50, 45));
    cancel->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    done->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"cancel", "done"}));

    // Two more ways for a press to go unanswered: a delegate that keeps the default methods, and
    // no delegate. The first recorder must stay at two calls through both.
    auto silent = std::make_shared<SilentSheetDelegate>();
    sheet->delegate = silent;
    done->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    sheet->delegate.reset();
    cancel->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->calls.size(), 2u);
}

} // namespace pellak::pay_entry_tests
