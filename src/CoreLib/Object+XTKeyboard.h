#pragma once
// Any object can hear the four keyboard notifications as four operations with the keyboard's end
// frame, animation duration and animation curve already read from the notification.
//
// An object takes part by deriving from KeyboardObserver and overriding the operations it needs
// (the others do nothing); observeKeyboard registers it with the default notification centre for
// the will-show, did-show, will-hide and did-hide notifications from any sender, and
// unObserveKeyboard removes those registrations. The registrations are bound to the observer:
// once it is gone nothing is delivered to it.

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Geometry.h"

#include <memory>

namespace pellak::XTKeyboard {

class KeyboardObserver {
public:
    virtual ~KeyboardObserver() = default;

    virtual void keyboardWillShow(const kit::Rect& /*frame*/, double /*duration*/, unsigned long /*curve*/) {}
    virtual void keyboardDidShow(const kit::Rect& /*frame*/, double /*duration*/, unsigned long /*curve*/) {}
    virtual void keyboardWillHide(const kit::Rect& /*frame*/, double /*duration*/, unsigned long /*curve*/) {}
    virtual void keyboardDidHide(const kit::Rect& /*frame*/, double /*duration*/, unsigned long /*curve*/) {}
};

// Registers the observer for the four notifications. Registering again does not register twice.
// No observer (null) is ignored.
void observeKeyboard(const std::shared_ptr<KeyboardObserver>& observer);
// Removes the observer's registrations for the four notifications.
void unObserveKeyboard(const std::shared_ptr<KeyboardObserver>& observer);
// Reads the end frame, the duration (seconds) and the curve from the notification's user info and
// calls the operation matching its name; a notification of any other name is ignored. Missing
// entries read as the zero rectangle and 0.
void handleKeyboardNotification(KeyboardObserver& observer, const kit::Notification& notification);

} // namespace pellak::XTKeyboard
