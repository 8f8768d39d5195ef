/*
 * Checks that keyboard notifications reach an observer as calls with the frame, duration and curve
 * already taken out of the info dictionary. The tests post to the default notification center with
 * made-up dictionaries, so no real keyboard is involved. A listener records each call in order,
 * which lets a test check both what arrived and what did not.
 */
#include "CoreLib/Object+XTKeyboard.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pellak;

struct Heard {
    std::string what;
    kit::Rect frame;
    double duration = 0;
    unsigned long curve = 0;
};

// Overrides all four operations and notes which one ran, so that a notification passed to the
// wrong operation shows up in what.
class Listener : public XTKeyboard::KeyboardObserver {
public:
    std::vector<Heard> heard;
    void keyboardWillShow(const kit::Rect& f, double d, unsigned long c) override {
        heard.push_back({"willShow", f, d, c});
    }
    void keyboardDidShow(const kit::Rect& f, double d, unsigned long c) override {
        heard.push_back({"didShow", f, d, c});
    }
    void keyboardWillHide(const kit::Rect& f, double d, unsigned long c) override {
        heard.push_back({"willHide", f, d, c});
    }
    void keyboardDidHide(const kit::Rect& f, double d, unsigned long c) override {
        heard.push_back({"didHide", f, d, c});
    }
};

// An observer that overrides nothing.
class Quiet : public XTKeyboard::KeyboardObserver {};

// The begin frame is fixed at the bottom edge, below the visible 568 points. For a raised end
// frame the two differ, so reading the wrong entry would be noticed.
kit::Dictionary keyboardInfo(const kit::Rect& end, double duration, long curve) {
    kit::Dictionary info;
    info.set(kit::KeyboardFrameEndUserInfoKey, kit::RectValue::make(end));
    info.set(kit::KeyboardFrameBeginUserInfoKey, kit::RectValue::make({0, 568, 320, 216}));
    info.set(kit::KeyboardAnimationDurationUserInfoKey, duration);
    // The width of long differs between platforms; the cast stores a 64-bit integer on each of
    // them.
    info.set(kit::KeyboardAnimationCurveUserInfoKey, static_cast<std::int64_t>(curve));
    return info;
}

using XTKeyboardTest = kit::testing::Test;

TEST_F(XTKeyboardTest, TheFourNotificationsArriveUnpacked) {
    auto listener = std::make_shared<Listener>();
    XTKeyboard::observeKeyboard(listener);
    XTKeyboard::observeKeyboard(listener); // still heard once
    auto& center = kit::NotificationCenter::defaultCenter();
    const kit::Rect up{0, 352, 320, 216};
    center.post(kit::KeyboardWillShowNotification, nullptr, keyboardInfo(up, 0.25, 7));
    center.post(kit::KeyboardDidShowNotification, nullptr, keyboardInfo(up, 0.25, 7));
    center.post(kit::KeyboardWillHideNotification, nullptr, keyboardInfo({0, 568, 320, 216}, 0.3, 2));
    center.post(kit::KeyboardDidHideNotification, nullptr, kit::Dictionary());
    // Not one of the four observed names, so the count below stays at 4.
    center.post("UIKeyboardWillChangeFrameNotification", nullptr, keyboardInfo(up, 1, 1));

    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(listener->heard.size(), 4u);
    EXPECT_EQ(listener->heard[0].what, "willShow");
    EXPECT_EQ(listener->heard[0].frame, up);
    EXPECT_DOUBLE_EQ(listener->heard[0].duration, 0.25);
    EXPECT_EQ(listener->heard[0].curve, 7u);
    EXPECT_EQ(listener->heard[1].what, "didShow");
    EXPECT_EQ(listener->heard[2].what, "willHide");
    EXPECT_EQ(listener->heard[2].frame, kit::Rect(0, 568, 320, 216));
    EXPECT_EQ(listener->heard[2].curve, 2u);
    // Missing entries read as nothing.
    EXPECT_EQ(listener->heard[3].what, "didHide");
    EXPECT_EQ(listener->heard[3].frame, kit::Rect());
    EXPECT_DOUBLE_EQ(listener->heard[3].duration, 0);

    // One call is enough although the listener was registered twice.
    XTKeyboard::unObserveKeyboard(listener);
    center.post(kit::KeyboardWillShowNotification, nullptr, keyboardInfo(up, 0.25, 7));
    EXPECT_EQ(listener->heard.size(), 4u);
    for (const char* name : {kit::KeyboardWillShowNotification, kit::KeyboardDidShowNotification,
                             kit::KeyboardWillHideNotification, kit::KeyboardDidHideNotification}) {
        // Zero for each name shows that no registration is left behind, which the silent listener
        // alone would not prove.
        EXPECT_EQ(center.observerCount(name), 0u) << name;
    }
}

TEST_F(XTKeyboardTest, OperationsLeftAloneDoNothingAndAGoneObserverHearsNothing) {
    auto quiet = std::make_shared<Quiet>();
    XTKeyboard::observeKeyboard(quiet);
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(kit::KeyboardWillShowNotification, nullptr, keyboardInfo({0, 352, 320, 216}, 0.25, 7));

    auto listener = std::make_shared<Listener>();
    XTKeyboard::observeKeyboard(listener);
    // This was the only strong reference, so registering must not keep an observer alive. The next
    // post comes after the listener is destroyed and must not call into it.
    listener.reset();
    center.post(kit::KeyboardDidHideNotification, nullptr, kit::Dictionary());
    // Both calls accept null and do nothing.
    XTKeyboard::observeKeyboard(nullptr);
    XTKeyboard::unObserveKeyboard(nullptr);
    // There is no value to compare; getting here without a crash is the result.
    SUCCEED();
}

} // namespace
