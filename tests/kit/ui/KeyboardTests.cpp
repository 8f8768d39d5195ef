/*
 * Follows the on-screen keyboard as text fields gain and lose first responder. The fixture records
 * the four show and hide notifications in one list, in order of arrival, and the tests compare
 * that list with the shared keyboard's frame, active input and input view window.
 * Will-notifications arrive at once, while did-notifications need the kit clock to pass the
 * animation's 0.25 s, so a test must advance the clock to see them. Frames are in screen
 * coordinates, on a 320 by 568 screen unless a test resizes it.
 */
#include "ControlsFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kit;
using kit::testing::advance;

namespace {

struct Posted {
    std::string name;
    Rect begin, end;
    double duration;
    long curve;
};

class KeyboardTest : public kit::testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The base set-up runs first, then one observer per name feeds the same list, so the order
        // between different notifications can be checked too.
        for (const char* name : {KeyboardWillShowNotification, KeyboardDidShowNotification,
                                 KeyboardWillHideNotification, KeyboardDidHideNotification}) {
            NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const Notification& n) {
                // User info that is not a dictionary becomes an empty one, so the notification is
                // still recorded and names() still counts it.
                Dictionary info = n.userInfo.dictionary().value_or(Dictionary());
                posted.push_back(
                    {n.name, rectValue(info.get(KeyboardFrameBeginUserInfoKey)),
                     rectValue(info.get(KeyboardFrameEndUserInfoKey)),
                     info.get(KeyboardAnimationDurationUserInfoKey).doubleValue(),
                     static_cast<long>(info.get(KeyboardAnimationCurveUserInfoKey).integerValue())});
            });
        }
    }
    std::shared_ptr<TextField> addField() {
        auto field = kit::create<TextField>(Rect(0, 0, 100, 30));
        window->addSubview(field);
        return field;
    }
    // Gives only the names, so that a test can compare a whole sequence at once and a failure
    // prints it readably.
    std::vector<std::string> names() const {
        std::vector<std::string> r;
        for (const auto& p : posted) {
            r.push_back(p.name);
        }
        return r;
    }
    std::vector<Posted> posted;
};

TEST_F(KeyboardTest, ShowAndHideWithFramesDurationAndCurve) {
    auto field = addField();
    field->becomeFirstResponder();
    // This must be an ASSERT, because the lines below index posted[0] and would read past the end
    // of an empty list.
    ASSERT_EQ(names(), (std::vector<std::string>{"UIKeyboardWillShowNotification"}));
    // The keyboard starts just below the screen, at y 568, and rises by its height of 216 to 568 -
    // 216 = 352.
    EXPECT_EQ(posted[0].begin, Rect(0, 568, 320, 216));
    EXPECT_EQ(posted[0].end, Rect(0, 352, 320, 216));
    EXPECT_EQ(posted[0].duration, 0.25);
    EXPECT_EQ(posted[0].curve, 7);
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 352, 320, 216));
    EXPECT_EQ(Keyboard::shared().activeInput(), field);
    advance(0.24);
    EXPECT_EQ(posted.size(), 1u); // did-show comes when the animation has run
    // This reaches exactly 0.25 s in total; the end of the animation counts as finished.
    advance(0.01);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].name, "UIKeyboardDidShowNotification");
    EXPECT_EQ(posted[1].end, Rect(0, 352, 320, 216));

    field->resignFirstResponder();
    advance(0.25);
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[2].name, "UIKeyboardWillHideNotification");
    // Hiding runs the same two frames the other way round.
    EXPECT_EQ(posted[2].begin, Rect(0, 352, 320, 216));
    EXPECT_EQ(posted[2].end, Rect(0, 568, 320, 216));
    EXPECT_EQ(posted[3].name, "UIKeyboardDidHideNotification");
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, InputViewAndAccessorySetTheHeightAndTheScreenTheWidth) {
    Screen::main().setSize({375, 667});
    auto field = addField();
    field->setInputView(kit::create<View>(Rect(0, 0, 375, 260)));
    field->setInputAccessoryView(kit::create<View>(Rect(0, 0, 375, 44)));
    field->becomeFirstResponder();
    ASSERT_EQ(posted.size(), 1u);
    // The height is the sum of the field's own views, 260 + 44 = 304, in place of the default 216.
    // The width and the foot come from the resized screen.
    EXPECT_EQ(posted[0].end, Rect(0, 667 - 304, 375, 304));
    EXPECT_EQ(posted[0].begin, Rect(0, 667, 375, 304));
}

// A host whose keys come from its own keyboard raises none: the frame is a line at the screen's
// foot, while an input's own views keep their heights; a bad height counts as none.
TEST_F(KeyboardTest, WithoutAnOnScreenKeyboardOnlyAnInputsOwnViewsTakeRoom) {
    // The height is static state that outlives the test, and reset() does not bring it back. A
    // destructor restores it even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { Keyboard::setOnScreenHeight(Keyboard::defaultHeight); }
    } restore;
    struct Case {
        double height;
        bool ownViews;
        Rect end;
    };
    const Case cases[] = {
        {0, false, Rect(0, 568, 320, 0)},
        {-5, false, Rect(0, 568, 320, 0)},
        {std::numeric_limits<double>::quiet_NaN(), false, Rect(0, 568, 320, 0)},
        {0, true, Rect(0, 568 - 304, 320, 304)},
        {260, false, Rect(0, 568 - 260, 320, 260)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Keyboard::setOnScreenHeight(c.height);
        posted.clear();
        auto field = addField();
        if (c.ownViews) {
            field->setInputView(kit::create<View>(Rect(0, 0, 320, 260)));
            field->setInputAccessoryView(kit::create<View>(Rect(0, 0, 320, 44)));
        }
        field->becomeFirstResponder();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].end, c.end);
        EXPECT_EQ(Keyboard::shared().frame(), c.end);
        // Each pass takes the keyboard down and waits out the animation, so a late did-hide cannot
        // land in the next case's list after it was cleared and break the count of one.
        field->resignFirstResponder();
        advance(0.25);
        field->removeFromSuperview();
    }
    // A reset of the keyboard's state keeps what the host said.
    Keyboard::setOnScreenHeight(0);
    Keyboard::reset();
    EXPECT_EQ(Keyboard::onScreenHeight(), 0);
}

TEST_F(KeyboardTest, MovingBetweenFieldsKeepsTheKeyboardUp) {
    auto a = addField(), b = addField();
    b->setInputAccessoryView(kit::create<View>(Rect(0, 0, 320, 40)));
    a->becomeFirstResponder();
    b->becomeFirstResponder();
    // The second field takes over before the first show has finished, so a full second later only
    // one did-show has come, not one for each will-show.
    advance(1);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardWillShowNotification",
                                        "UIKeyboardDidShowNotification"}));
    EXPECT_EQ(posted[1].begin, Rect(0, 352, 320, 216)); // from where it was
    // The bar of 40 adds to the default 216, giving 256, and the top moves up to 568 - 256 = 312.
    EXPECT_EQ(posted[1].end, Rect(0, 312, 320, 256));
    EXPECT_EQ(Keyboard::shared().activeInput(), b);

    // A responder that is not a text input takes the keyboard down.
    posted.clear();
    window->endEditing(true);
    // Only the will-hide is here, since the clock has not moved since the call.
    EXPECT_EQ(names(), (std::vector<std::string>{"UIKeyboardWillHideNotification"}));
}

TEST_F(KeyboardTest, RemovingTheEditingFieldTakesTheKeyboardDown) {
    auto field = addField();
    field->becomeFirstResponder();
    // Nobody resigns the field by hand: leaving the view tree must do it, or the keyboard would
    // stay up for a field that is no longer shown.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(posted.back().name, "UIKeyboardWillHideNotification");
}

TEST_F(KeyboardTest, ManagerIsAFlagObjectAndRectValuesReadBack) {
    auto manager = KeyboardManager::sharedManager();
    EXPECT_EQ(manager, KeyboardManager::sharedManager());
    EXPECT_TRUE(manager->enable);
    EXPECT_TRUE(manager->enableAutoToolbar);
    manager->enable = false;
    manager->enableAutoToolbar = false;
    EXPECT_FALSE(KeyboardManager::sharedManager()->enable);
    // Both flags were turned off on the shared object, so this reset is what brings the defaults
    // back, for the check below and for later users. The manager is fetched again afterwards, not
    // read through the older pointer.
    KeyboardManager::resetSharedManager();
    EXPECT_TRUE(KeyboardManager::sharedManager()->enable);

    Value v = RectValue::make({1, 2, 3, 4.5});
    EXPECT_EQ(rectValue(v), Rect(1, 2, 3, 4.5));
    EXPECT_EQ(v.description(), "NSRect: {{1, 2}, {3, 4.5}}");
    // A value that holds no rectangle, or nothing at all, reads as the zero rectangle, so callers
    // need no check of their own first.
    EXPECT_EQ(rectValue(Value("text")), Rect());
    EXPECT_EQ(rectValue(Value()), Rect());
}

TEST_F(KeyboardTest, AnInputsOwnViewsStandWhereTheKeyboardIs) {
    auto field = addField();
    auto pad = kit::create<View>(Rect(0, 0, 320, 200));
    auto bar = kit::create<View>(Rect(0, 0, 0, 40)); // no width of its own: the screen's
    int taps = 0;
    auto key = kit::create<Button>(ButtonType::Custom, Rect(10, 10, 80, 40));
    key->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    pad->addSubview(key);
    field->setInputView(pad);
    field->setInputAccessoryView(bar);
    EXPECT_FALSE(Keyboard::shared().inputViewWindow());

    field->becomeFirstResponder();
    auto shown = Keyboard::shared().inputViewWindow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frame(), Keyboard::shared().frame());
    // The window is as tall as both views together, 200 + 40 = 240. The bar comes first from the
    // top, and the pad starts below it at y 40.
    EXPECT_EQ(shown->frame(), Rect(0, 568 - 240, 320, 240));
    EXPECT_EQ(bar->window(), shown);
    EXPECT_EQ(bar->frame(), Rect(0, 0, 320, 40));
    EXPECT_EQ(pad->frame(), Rect(0, 40, 320, 200));
    EXPECT_EQ(shown->backgroundColor(), Keyboard::backdropColor());
    // Above the app's window, never the key window; touches reach the pad's keys.
    EXPECT_EQ(Application::shared().windows().back(), shown);
    EXPECT_EQ(Application::shared().keyWindow(), window);
    tap(key);
    EXPECT_EQ(taps, 1);
    // Touching a key of the pad must not end the editing that the pad serves.
    EXPECT_TRUE(field->isFirstResponder());

    // Another field without views of its own takes them away; the window leaves the screen.
    auto plain = addField();
    plain->becomeFirstResponder();
    EXPECT_FALSE(Keyboard::shared().inputViewWindow());
    EXPECT_FALSE(pad->superview());
    EXPECT_EQ(Application::shared().windows(), std::vector<WindowPtr>{window});

    // Only a bar: it sits on top of the keyboard, over no backdrop.
    plain->setInputAccessoryView(bar);
    // The same bar now belongs to both fields. Going through the first field puts the bar above
    // the pad again, so the next line checks that it moves from one arrangement to the other.
    field->becomeFirstResponder();
    plain->becomeFirstResponder();
    shown = Keyboard::shared().inputViewWindow();
    ASSERT_TRUE(shown);
    // The top counts both parts, 568 - (216 + 40) = 312, but the window is only the bar's 40 high.
    // It covers the bar alone, not the whole keyboard frame as it did with the pad.
    EXPECT_EQ(shown->frame(), Rect(0, 568 - 256, 320, 40));
    plain->resignFirstResponder();
    EXPECT_FALSE(Keyboard::shared().inputViewWindow());
    EXPECT_FALSE(bar->superview());
}

} // namespace
