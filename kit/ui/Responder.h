#pragma once
// kit::Responder: views, screens, windows and the application form the responder chain. Touches
// that no control or recognizer takes travel up it, and so do actions sent with no target (by
// action name).

#include "kit/foundation/Object.h"
#include "kit/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class Responder;
class View;

// One finger on the screen, in window coordinates.
struct Touch {
    Point locationInWindow;
    Point previousLocationInWindow;
    int tapCount = 1;
    double timestamp = 0;
    std::weak_ptr<View> view; // the view the touch began in
    // A finger the desktop's wheel or touchpad moves (kit::host::Input): what it drags follows the
    // wheel's rules where they differ from a finger's (a list's ends, RefreshTableView).
    bool byWheel = false;
    Point locationIn(const std::shared_ptr<View>& view) const;
};

class Responder : public Object {
public:
    // The next responder up the chain (superview or screen, window, application), or nothing.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The process-wide first responder, if any.
    static std::shared_ptr<Responder> currentFirstResponder();
    // True while a forced end of editing runs (View::endEditing(true)): text inputs then resign
    // whatever their delegates answer, as the platform does.
    static bool isForcingResign();

    // Touch handlers; the defaults pass the touches up the chain.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);

    // Handles an action sent with no target; answers true when taken. The default asks
    // respondsToAction and then performAction.
    virtual bool respondsToAction(const std::string&) const { return false; }
    virtual void performAction(const std::string&, const std::shared_ptr<Object>& /*sender*/) {}

protected:
    // Called when this responder gains or loses first-responder status.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

} // namespace kit
