#pragma once
// BSAlertView: the app's alert. A plain view that puts itself into a window of its own above every
// other window, dims the screen behind it, slides or fades in, moves up while one of its text
// fields is being edited (so the keyboard does not cover it), and on dismissal hands the key
// status back to the window that had it. It knows nothing of its content but its size; MessageAlert
// adds the title, message, fields and buttons.
//
// While shown, the application holds the alert's window, the window its root screen, and that
// screen's view the alert: an alert on screen lives with no reference from the caller. The
// dismissal takes the alert out of the window (at the end of its animation) and the window off the
// screen; both then go with their last outside reference.
//
// Show and dismiss animations last 0.3 s (ease out, kit clock); the dimmed window background is
// black at alpha 0.35. Styles (BSAlertAnimation): 0 slides from/to the top, 1 the left, 2 the
// right, 3 the bottom, 4 fades, 5 fades in with a bounce of scale (and fades out), 6 and any other
// value shows and goes at once.

#include "CoreLib/Object+XTKeyboard.h"

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace pellak {

enum BSAlertAnimation : long {
    BSAlertAnimationTop = 0,
    BSAlertAnimationLeft = 1,
    BSAlertAnimationRight = 2,
    BSAlertAnimationBottom = 3,
    BSAlertAnimationFade = 4,
    BSAlertAnimationFadeBounce = 5,
    BSAlertAnimationNone = 6,
};

class BSAlertView : public kit::View, public XTKeyboard::KeyboardObserver {
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kDimAlpha = 0.35;
    // The key path of the bounce of style 5 on the alert's layer.
    static constexpr const char* kBounceAnimationKey = "transform.scale";

    BSAlertView();
    explicit BSAlertView(const kit::Rect& frame);
    ~BSAlertView() override;

    // Runs awakeFromNib, as a new alert does.
    void didCreate() override;
    // Clear background, fixed size with flexible margins, and the stretchable rounded background
    // picture as the bottom-most subview (made once). Subclasses extend it and call it.
    virtual void awakeFromNib();

    // The background picture, behind all other subviews.
    std::shared_ptr<kit::ImageView> bgImageView;
    // True from the start of a show until the start of a dismissal.
    bool isShow = false;
    // The alert's own window, made anew by each show. The application holds it while it is on
    // screen; it goes when it has left the screen.
    std::weak_ptr<kit::Window> alertWindow;
    // The window that was key when the alert was shown.
    std::shared_ptr<kit::Window> previousWindow;

    // Style 0.
    void show();
    // Ignored while shown.
    void showWithAnimation(long style);
    // Style 0.
    void dismiss();
    // Ignored while not shown.
    void dismissWithAnimation(long style);

    // The centre the alert has at the start of a show, the end of a dismissal, or at rest (styles
    // 4, 5, 6 and any other value), from the size of the alert window's root view (the screen's
    // size before the first show).
    kit::Point centerWithAnimation(long style) const;
    // True when a view inside the alert is the first responder.
    bool willShowKeyboard() const;
    // The room kept below the alert while the keyboard is up.
    double marginToBottom() const { return 255; }

    // While shown, the alert follows the keyboard: up so that its bottom edge is marginToBottom
    // above the bottom of the screen, and back to the middle, with the keyboard's duration and
    // curve.
    void keyboardWillShow(const kit::Rect& frame, double duration, unsigned long curve) override;
    void keyboardWillHide(const kit::Rect& frame, double duration, unsigned long curve) override;

private:
    kit::Size rootSize() const;
    void moveForKeyboard(double y, double duration, unsigned long curve);
    void finishDismissal(unsigned long generation);

    // Counts shows and dismissals, so that the end of an earlier dismissal does not act on a
    // later show.
    unsigned long transition_ = 0;
};

} // namespace pellak
