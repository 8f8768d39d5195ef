/*
 * Drives a text field through typing, deleting, return, clearing and focus changes, and checks
 * what it tells the outside. A recording delegate is asked before an edit and can refuse it; edits
 * that pass reach a control target and a notification observer, each with its own counter. Editing
 * has to begin before typing has any effect, so most tests first make the field first responder or
 * tap it. The last tests cover what is shown: the clear button, the bullets of secure entry and
 * the room left by side views.
 */
#include "ControlsFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

// A delegate that records what it is asked and answers as the test says.
class RecordingDelegate : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    // Proposed changes are kept apart from calls, so typing does not disturb the order of events
    // logged there.
    std::vector<std::pair<Range, std::string>> changes;
    bool beginAllowed = true, endAllowed = true, clearAllowed = true, returnAllowed = true;
    // Left unset, it allows each change; the test before the call matters because calling an empty
    // std::function throws.
    std::function<bool(TextField&, Range, const std::string&)> change;

    bool textFieldShouldBeginEditing(TextField&) override {
        calls.push_back("shouldBegin");
        return beginAllowed;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        calls.push_back("shouldEnd");
        return endAllowed;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    bool shouldChangeCharactersInRange(TextField& field, Range range,
                                       const std::string& replacement) override {
        // Recorded before the answer is known, so refused changes are listed too.
        changes.emplace_back(range, replacement);
        return change ? change(field, range, replacement) : true;
    }
    bool textFieldShouldClear(TextField&) override {
        calls.push_back("shouldClear");
        return clearAllowed;
    }
    bool textFieldShouldReturn(TextField&) override {
        calls.push_back("shouldReturn");
        return returnAllowed;
    }
};

// Puts one field in the window and keeps its own pointer to the delegate, so a test can change the
// answers midway. A user's edit should raise changed and notified alike, while setText should
// raise neither.
class TextFieldTest : public kit::testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        field = kit::create<TextField>(Rect(10, 100, 200, 30));
        delegate = std::make_shared<RecordingDelegate>();
        field->delegate = delegate;
        window->addSubview(field);
        changed = 0;
        NotificationCenter::defaultCenter().addObserver(TextFieldTextDidChangeNotification, field,
                                                        [this](const Notification&) { ++notified; });
        field->addTarget(ControlEventEditingChanged, [this](Control&) { ++changed; });
    }
    std::shared_ptr<TextField> field;
    std::shared_ptr<RecordingDelegate> delegate;
    int changed = 0;
    int notified = 0;
};

TEST_F(TextFieldTest, TypingGoesThroughTheDelegateOneCharacterAtATimeInUtf16Ranges) {
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->insertText("a😀b👍🏽"));
    EXPECT_EQ(field->text(), "a😀b👍🏽");
    using Change = std::pair<Range, std::string>;
    // The lengths in UTF-16 units are 1, 2, 1 and 4, so the insertion points are 0, 1, 3 and 4 and
    // the caret ends at 8. The replaced length is 0 each time because nothing is selected.
    EXPECT_EQ(delegate->changes,
              (std::vector<Change>{
                  {Range(0, 0), "a"}, {Range(1, 0), "😀"}, {Range(3, 0), "b"}, {Range(4, 0), "👍🏽"}}));
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(field->selectedRange(), Range(8, 0));

    // Deleting takes whole characters: the thumb with its skin tone is four units.
    delegate->changes.clear();
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(delegate->changes,
              (std::vector<Change>{{Range(4, 4), ""}, {Range(3, 1), ""}, {Range(1, 2), ""}}));
    EXPECT_EQ(field->text(), "a");

    // Typing at a selection replaces it.
    field->setText("hello");
    // The range covers "ell". The E replaces it and leaves the caret behind itself, so the Y is a
    // plain insertion.
    field->setSelectedRange(Range(1, 3));
    field->insertText("EY");
    EXPECT_EQ(field->text(), "hEYo");
}

TEST_F(TextFieldTest, RefusedChangesKeepTheText) {
    // Each character is judged alone: a and b go in, 1 and 2 are dropped. The result is false
    // although part of the text was entered, so false does not mean that nothing changed.
    delegate->change = [](TextField&, Range, const std::string& s) {
        return s.find_first_of("0123456789") == std::string::npos;
    };
    field->becomeFirstResponder();
    EXPECT_FALSE(field->insertText("a1b2"));
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(changed, 2);

    // The usual length limit, counted in UTF-16 units: two emoji fill four.
    field->setText("");
    // The length after the change is the present length, less what is replaced, plus what comes
    // in. The emoji give 0 + 2 = 2, then 2 + 2 = 4, and the third is refused at 4 + 2 = 6.
    delegate->change = [](TextField& f, Range range, const std::string& s) {
        return text::length16(f.text()) - range.length + text::length16(s) <= 4;
    };
    field->insertText("😀😀😀");
    EXPECT_EQ(field->text(), "😀😀");
    // Deletion asks the same question with an empty replacement, so a delegate can refuse that
    // too.
    delegate->change = [](TextField&, Range, const std::string&) { return false; };
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_EQ(field->text(), "😀😀");
}

TEST_F(TextFieldTest, SettingTextInCodeSendsNothingAndTypingNeedsEditing) {
    field->setText("code");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(notified, 0);
    // The field was never made first responder here, so typing, deleting and return all fail
    // before the delegate is asked about a change.
    EXPECT_FALSE(field->insertText("x"));
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_FALSE(field->pressReturn());
    EXPECT_EQ(field->text(), "code");
    EXPECT_TRUE(delegate->changes.empty());
}

TEST_F(TextFieldTest, BeginAndEndEditingInOrder) {
    // A reference, not a copy: control events and notifications are written into the delegate's
    // own list, which puts all the sources in one order.
    std::vector<std::string>& log = delegate->calls;
    field->addTarget(ControlEventEditingDidBegin, [&](Control&) { log.push_back("EditingDidBegin"); });
    field->addTarget(ControlEventEditingDidEnd, [&](Control&) { log.push_back("EditingDidEnd"); });
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(TextFieldTextDidBeginEditingNotification, field,
                       [&](const Notification&) { log.push_back("notice begin"); });
    center.addObserver(TextFieldTextDidEndEditingNotification, field,
                       [&](const Notification&) { log.push_back("notice end"); });
    center.addObserver(KeyboardWillShowNotification, nullptr,
                       [&](const Notification&) { log.push_back("keyboard show"); });
    center.addObserver(KeyboardWillHideNotification, nullptr,
                       [&](const Notification&) { log.push_back("keyboard hide"); });

    tap(field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(log, (std::vector<std::string>{"shouldBegin", "didBegin", "EditingDidBegin", "notice begin",
                                             "keyboard show"}));
    log.clear();
    // A refused end stops after the question: no didEnd, event or notice follows, and the field
    // goes on editing.
    delegate->endAllowed = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    delegate->endAllowed = true;
    EXPECT_TRUE(window->endEditing(false));
    EXPECT_FALSE(field->isEditing());
    // The first shouldEnd belongs to the refused attempt above. The second shows that
    // endEditing(false) still asks the delegate before it ends editing.
    EXPECT_EQ(log, (std::vector<std::string>{"shouldEnd", "shouldEnd", "didEnd", "EditingDidEnd",
                                             "notice end", "keyboard hide"}));
}

TEST_F(TextFieldTest, RefusedOrDisabledFieldsDoNotBeginEditing) {
    delegate->beginAllowed = false;
    tap(field);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    delegate->beginAllowed = true;
    field->setEnabled(false);
    tap(field);
    EXPECT_FALSE(field->becomeFirstResponder());
    // Only the first tap got as far as the delegate. The disabled field turns down both the tap
    // and the direct call without asking.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin"}));
}

TEST_F(TextFieldTest, ReturnKeyAsksTheDelegateAndEndsEditingWhenSomeoneListens) {
    int exits = 0;
    field->becomeFirstResponder();
    delegate->returnAllowed = false;
    EXPECT_FALSE(field->pressReturn());
    EXPECT_TRUE(field->isEditing());
    delegate->returnAllowed = true;
    EXPECT_TRUE(field->pressReturn()); // nobody listens for the exit: still editing
    EXPECT_TRUE(field->isEditing());
    // A target for this event is what makes return end editing; the same key press just above left
    // the field editing.
    field->addTarget(ControlEventEditingDidEndOnExit, [&](Control&) { ++exits; });
    // The o and k are entered first, then the newline fires the exit event and stays out of the
    // text.
    EXPECT_TRUE(field->insertText("ok\n")); // a typed newline is the return key
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "ok");
}

TEST_F(TextFieldTest, ClearButtonShowsByModeAndClearsThroughTheDelegate) {
    // Besides the mode, the button needs text to clear: Always with an empty field hides it.
    struct Case {
        TextFieldViewMode mode;
        bool editing;
        bool hasText;
        bool visible;
    } cases[] = {
        {TextFieldViewMode::Never, true, true, false},
        {TextFieldViewMode::Always, false, true, true},
        {TextFieldViewMode::Always, true, false, false},
        {TextFieldViewMode::WhileEditing, true, true, true},
        {TextFieldViewMode::WhileEditing, false, true, false},
        {TextFieldViewMode::UnlessEditing, false, true, true},
        {TextFieldViewMode::UnlessEditing, true, true, false},
    };
    // The cases share one field, so each sets its editing state outright instead of relying on the
    // case before. The setText calls send no events, which keeps both counters at 0 for the checks
    // at the end.
    for (const auto& c : cases) {
        field->setClearButtonMode(c.mode);
        field->setText(c.hasText ? "x" : "");
        if (c.editing) {
            field->becomeFirstResponder();
        } else {
            field->resignFirstResponder();
        }
        EXPECT_EQ(field->isClearButtonVisible(), c.visible) << int(c.mode) << c.editing << c.hasText;
    }

    field->setClearButtonMode(TextFieldViewMode::Always);
    field->becomeFirstResponder();
    field->setText("secret");
    delegate->clearAllowed = false;
    EXPECT_FALSE(field->clearText());
    EXPECT_EQ(field->text(), "secret");
    delegate->clearAllowed = true;
    // A tap on the clear button clears.
    const Rect clear = field->clearButtonRectForBounds(field->bounds());
    // The button's rectangle is in the field's own coordinates, while the field sits at (10, 100),
    // so the centre is converted before the tap.
    tapAt(field->convertPointTo(clear.center(), nullptr));
    EXPECT_EQ(field->text(), "");
    // One change in all: the tap. The refused clear sent nothing.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(notified, 1);
}

TEST_F(TextFieldTest, SecureEntryShowsABulletPerCharacter) {
    field->setText("a😀é");
    EXPECT_EQ(field->displayText(), "a😀é");
    field->setSecureTextEntry(true);
    // Bullets are counted by character, not by unit: the emoji takes two UTF-16 units but gets one
    // bullet. Only displayText is masked; text keeps the real content.
    EXPECT_EQ(field->displayText(), "•••");
    EXPECT_EQ(field->text(), "a😀é");
}

TEST_F(TextFieldTest, SideViewsByModeShapeTheTextRect) {
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    // The rounded border takes 7 from each side: 200 - 14 = 186.
    EXPECT_EQ(field->textRectForBounds(field->bounds()), Rect(7, 0, 186, 30));
    field->setLeftView(kit::create<View>(Rect(0, 0, 20, 10)));
    field->setLeftViewMode(TextFieldViewMode::Always);
    field->setRightView(kit::create<View>(Rect(0, 0, 30, 30)));
    field->setRightViewMode(TextFieldViewMode::WhileEditing);
    field->layoutIfNeeded();
    // Centred vertically: (30 - 10) / 2 = 10.
    EXPECT_EQ(field->leftView()->frame(), Rect(0, 10, 20, 10));
    EXPECT_EQ(field->leftView()->superview(), field);
    // Outside editing this view's mode keeps it out of the hierarchy altogether, not just hidden.
    EXPECT_EQ(field->rightView()->superview(), nullptr);
    // The left view's width takes the place of the 7 inset on its side, while the right inset
    // stays: 200 - 20 - 7 = 173.
    EXPECT_EQ(field->textRectForBounds(field->bounds()), Rect(20, 0, 173, 30));
    field->becomeFirstResponder();
    field->layoutIfNeeded();
    // Editing brings the right view in at 200 - 30 = 170, and the text keeps 170 - 20 = 150.
    // Layout has to run after the change of focus before the frame is read.
    EXPECT_EQ(field->rightView()->frame(), Rect(170, 0, 30, 30));
    EXPECT_EQ(field->textRectForBounds(field->bounds()), Rect(20, 0, 150, 30));
}

} // namespace
