/*
 * Registers an observer for four keyboard notifications and turns each one into a call on that
 * observer. All four registrations lead to the same handler, which unpacks the user info once and
 * then picks the operation by the notification's name.
 */
#include "CoreLib/Object+XTKeyboard.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/Keyboard.h"

#include <string>

namespace pellak::XTKeyboard {

namespace {

// Registering and removing both walk this table, so they cover the same names. A name added here
// also needs a branch in handleKeyboardNotification, or it is delivered and ignored.
constexpr const char* kNames[] = {kit::KeyboardWillShowNotification, kit::KeyboardDidShowNotification,
                                  kit::KeyboardWillHideNotification, kit::KeyboardDidHideNotification};

} // namespace

void observeKeyboard(const std::shared_ptr<KeyboardObserver>& observer) {
    if (!observer) {
        return;
    }
    // Removing first keeps a repeated call from leaving two registrations per name, which would
    // call each operation twice.
    unObserveKeyboard(observer);
    auto& center = kit::NotificationCenter::defaultCenter();
    for (const char* name : kNames) {
        // Both the registration and the handler refer to the observer weakly, so registering does
        // not keep it alive.
        center.addObserver(
            std::weak_ptr<const void>(observer), name, nullptr,
            kit::weakly(observer, [](KeyboardObserver& strong, const kit::Notification& notification) {
                handleKeyboardNotification(strong, notification);
            }));
    }
}

void unObserveKeyboard(const std::shared_ptr<KeyboardObserver>& observer) {
    if (!observer) {
        return;
    }
    auto& center = kit::NotificationCenter::defaultCenter();
    for (const char* name : kNames) {
        center.removeObserver(std::weak_ptr<const void>(observer), name);
    }
}

void handleKeyboardNotification(KeyboardObserver& observer, const kit::Notification& notification) {
    const kit::Value& info = notification.userInfo;
    const kit::Rect frame = kit::rectValue(info[kit::KeyboardFrameEndUserInfoKey]);
    const double duration = info[kit::KeyboardAnimationDurationUserInfoKey].doubleValue();
    const auto curve =
        static_cast<unsigned long>(info[kit::KeyboardAnimationCurveUserInfoKey].integerValue());
    if (notification.name == kit::KeyboardWillShowNotification) {
        observer.keyboardWillShow(frame, duration, curve);
    } else if (notification.name == kit::KeyboardDidShowNotification) {
        observer.keyboardDidShow(frame, duration, curve);
    } else if (notification.name == kit::KeyboardWillHideNotification) {
        observer.keyboardWillHide(frame, duration, curve);
    } else if (notification.name == kit::KeyboardDidHideNotification) {
        observer.keyboardDidHide(frame, duration, curve);
    }
}

} // namespace pellak::XTKeyboard
