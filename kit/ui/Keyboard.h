#pragma once
// The simulated on-screen keyboard and the keyboard manager flags.
//
// When a text input (TextField, TextView, a SearchBar's field) becomes first responder, the
// keyboard comes up: the default notification centre gets "UIKeyboardWillShowNotification" at
// once and "UIKeyboardDidShowNotification" when the 0.25 s animation has run on the kit clock.
// When the input resigns, "UIKeyboardWillHideNotification" and, 0.25 s later,
// "UIKeyboardDidHideNotification". Moving first responder from one text input to another keeps the
// keyboard up: only will-show / did-show are posted again (with the new input's frame).
//
// Every notification's sender is none; its user info is a dictionary:
//   "UIKeyboardFrameBeginUserInfoKey"       the frame before the animation (RectValue)
//   "UIKeyboardFrameEndUserInfoKey"         the frame after it (RectValue)
//   "UIKeyboardAnimationDurationUserInfoKey" 0.25 (real)
//   "UIKeyboardAnimationCurveUserInfoKey"    7 (integer)
// Frames are in screen coordinates, stored as object values of kit::RectValue; read them back with
// kit::rectValue(userInfo.get(key)). The shown frame spans the screen's width at its bottom, as
// high as the on-screen keyboard (onScreenHeight: 216 points on a phone, none on the desktop,
// whose keys come from its own keyboard), or as high as the input's inputView when it has one; an
// input accessory view adds its height on top. Hidden, the keyboard sits just below the screen.
//
// An input's own views are drawn and touched where the keyboard is: while an input with an
// inputView or an inputAccessoryView edits, they stand in the input-view window (level
// WindowLevelInputViews, above the app's windows and below the status bar and alerts), which
// spans the keyboard's frame on the keyboard's backdrop: the accessory on top, the input view
// under it, each at the left edge (as wide as the screen when it has no width of its own). Without an input
// view only the accessory shows, over the (undrawn) keyboard. The window is never the key window, and leaves
// the screen when the keyboard goes down.

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class View;
class Window;

inline constexpr double WindowLevelInputViews = 999;

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// A rectangle carried in a Value (the platform's boxed rectangle).
class RectValue : public Object {
public:
    explicit RectValue(const Rect& r) : rect(r) {}
    Rect rect;
    static Value make(const Rect& rect);
    // The app's logs print keyboard frames as the platform's boxed values.
    std::string className() const override { return "NSValue"; }
    std::string description() const override;
};
// The rectangle in a value made by RectValue::make, else the zero rectangle.
Rect rectValue(const Value& value);

// What the keyboard needs to know of the text input it serves.
class TextInput {
public:
    virtual ~TextInput() = default;
    // A view shown in place of the keyboard (its height sets the keyboard's), or nothing.
    virtual std::shared_ptr<View> inputView() const = 0;
    // A bar shown on top of the keyboard (its height adds to the keyboard's), or nothing.
    virtual std::shared_ptr<View> inputAccessoryView() const = 0;
};

// An input view that takes the desktop's keys in place of its text input (a digit pad): typed
// text and Backspace go to it while its input edits. Each answers whether it took the key.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool insertKeyText(const std::string& text) = 0;
    virtual bool deleteKeyBackward() = 0;
};

class Keyboard {
public:
    static constexpr double defaultHeight = 216;
    static constexpr double animationDuration = 0.25;
    static constexpr long animationCurve = 7;

    static Keyboard& shared();
    // Drops the keyboard's state without posting anything (tests); the on-screen height stays.
    static void reset();

    // How high the on-screen keyboard stands when an input without a view of its own edits:
    // defaultHeight until the host says otherwise. A host whose keys come from a hardware
    // keyboard sets 0, so that nothing lays out around a keyboard that is not there.
    static double onScreenHeight();
    // Negative or not-a-number heights count as 0. Takes effect from the next input that begins
    // editing.
    static void setOnScreenHeight(double height);

    bool isVisible() const { return visible_; }
    // The frame now: the shown frame while visible, else just below the screen.
    Rect frame() const;
    // The frame the keyboard takes for an input.
    static Rect frameFor(const TextInput& input);
    // The input the keyboard serves now, or nothing.
    std::shared_ptr<View> activeInput() const { return activeInput_.lock(); }
    // The window showing the active input's own views, or nothing while none shows.
    std::shared_ptr<Window> inputViewWindow() const;
    // The backdrop behind the input's views.
    static Color backdropColor();

    // Called by text inputs as they become and stop being first responder.
    void inputDidBeginEditing(const std::shared_ptr<View>& input, const TextInput& traits);
    void inputDidEndEditing(const std::shared_ptr<View>& input);

    // While one lives, a text input that ends editing keeps the keyboard up for the next one;
    // if none began editing by the time it goes, the keyboard goes down then.
    class HandOver {
    public:
        HandOver();
        ~HandOver();
        HandOver(const HandOver&) = delete;
        HandOver& operator=(const HandOver&) = delete;
    };

private:
    Keyboard() = default;
    void post(const char* name, const Rect& begin, const Rect& end);
    void hide();
    void scheduleDid(const char* name, const Rect& begin, const Rect& end);
    void showInputViews(const TextInput& input, const Rect& frame);
    void hideInputViews();

    bool visible_ = false;
    double onScreenHeight_ = defaultHeight;
    Rect frame_;
    std::weak_ptr<View> activeInput_;
    unsigned generation_ = 0;
    int handOverDepth_ = 0;
    bool hidePending_ = false;
    std::shared_ptr<Window> inputWindow_;
    // The views placed in the window (taken out again when it goes).
    std::vector<std::weak_ptr<View>> placed_;
};

// The keyboard manager component: flags the app switches on and off around its own input bars.
// Nothing in the kit acts on them beyond keeping them.
class KeyboardManager : public Object {
public:
    static std::shared_ptr<KeyboardManager> sharedManager();
    // A fresh manager with the defaults (tests).
    static void resetSharedManager();

    bool enable = true;
    bool enableAutoToolbar = true;
    bool shouldResignOnTouchOutside = false;
    double keyboardDistanceFromTextField = 10;
};

} // namespace kit
