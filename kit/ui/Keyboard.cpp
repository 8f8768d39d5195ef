/*
 * Models the on-screen keyboard: it tracks which input is being edited and where the keyboard
 * would be, and announces changes through notifications. Beginning to edit computes the frame,
 * places the input's own views in a separate window, posts the "will show" notification and
 * schedules the "did show" one on the kit clock. Ending does the reverse, unless a HandOver is
 * alive, in which case the hide waits to see whether another input takes over. All of this state
 * lives in one shared Keyboard.
 */
#include "kit/ui/Keyboard.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <sstream>

namespace kit {

namespace {
std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The keyboard's resting place: full width, with its top edge exactly at the bottom of the screen.
Rect offscreen(double height) {
    const Rect screen = Screen::main().bounds();
    return {0, screen.height(), screen.width(), height};
}

// The window of the input's views: only its views take touches, never the backdrop between them.
class InputViewWindow : public Window {
public:
    using Window::Window;
    std::shared_ptr<View> hitTest(Point point) override {
        auto hit = Window::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }
};
} // namespace

Value RectValue::make(const Rect& rect) {
    return Value(std::make_shared<RectValue>(rect));
}

std::string RectValue::description() const {
    return "NSRect: {{" + number(rect.x()) + ", " + number(rect.y()) + "}, {" + number(rect.size.width) +
           ", " + number(rect.size.height) + "}}";
}

// A value that holds no RectValue gives an empty rectangle.
Rect rectValue(const Value& value) {
    if (auto r = value.objectAs<RectValue>()) {
        return r->rect;
    }
    return {};
}

Keyboard& Keyboard::shared() {
    // Never destroyed: its window must not go after the application it was on.
    static auto* keyboard = new Keyboard();
    return *keyboard;
}

void Keyboard::reset() {
    Keyboard& k = shared();
    // Must come before the window is dropped, since views are detached only while inputWindow_ is
    // set.
    k.hideInputViews();
    k.inputWindow_.reset();
    // Makes any "did" notification still scheduled do nothing when its time comes.
    ++k.generation_;
    k.visible_ = false;
    k.frame_ = {};
    k.activeInput_.reset();
    k.handOverDepth_ = 0;
    k.hidePending_ = false;
}

double Keyboard::onScreenHeight() {
    return shared().onScreenHeight_;
}

void Keyboard::setOnScreenHeight(double height) {
    shared().onScreenHeight_ = height > 0 ? height : 0;
}

Rect Keyboard::frame() const {
    // While hidden, the height is that of the last keyboard shown, or the configured one if there
    // was none.
    return visible_ ? frame_ : offscreen(frame_.height() > 0 ? frame_.height() : onScreenHeight_);
}

// An input view replaces the configured height, while an accessory adds to it. On a screen 800
// high, an input view of 216 with an accessory of 44 gives a height of 260 and a top at 540.
Rect Keyboard::frameFor(const TextInput& input) {
    double height = onScreenHeight();
    if (auto view = input.inputView()) {
        height = view->frame().height();
    }
    if (auto accessory = input.inputAccessoryView()) {
        height += accessory->frame().height();
    }
    const Rect screen = Screen::main().bounds();
    return {0, screen.height() - height, screen.width(), height};
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
    Dictionary info;
    info.set(KeyboardFrameBeginUserInfoKey, RectValue::make(begin));
    info.set(KeyboardFrameEndUserInfoKey, RectValue::make(end));
    info.set(KeyboardAnimationDurationUserInfoKey, animationDuration);
    info.set(KeyboardAnimationCurveUserInfoKey, animationCurve);
    NotificationCenter::defaultCenter().post(name, nullptr, Value(info));
}

void Keyboard::scheduleDid(const char* name, const Rect& begin, const Rect& end) {
    // A later show or hide supersedes the pending one.
    const unsigned generation = ++generation_;
    dispatch::after(animationDuration, [generation, name, begin, end] {
        Keyboard& k = shared();
        if (k.generation_ == generation) {
            k.post(name, begin, end);
        }
    });
}

void Keyboard::inputDidBeginEditing(const std::shared_ptr<View>& input, const TextInput& traits) {
    const Rect end = frameFor(traits);
    // Read before frame_ is overwritten. When focus moves between inputs with the keyboard up, the
    // change starts from the old frame, not from below the screen.
    const Rect begin = visible_ ? frame_ : offscreen(end.height());
    visible_ = true;
    frame_ = end;
    activeInput_ = input;
    // Drops a hide noted when the previous input ended during a hand over, so the keyboard stays
    // up.
    hidePending_ = false;
    showInputViews(traits, end);
    // Posted after the state is updated, so an observer that asks for frame() gets the new one.
    post(KeyboardWillShowNotification, begin, end);
    scheduleDid(KeyboardDidShowNotification, begin, end);
}

std::shared_ptr<Window> Keyboard::inputViewWindow() const {
    return inputWindow_ && !inputWindow_->isHidden() ? inputWindow_ : nullptr;
}

Color Keyboard::backdropColor() {
    return Color(0.82, 0.84, 0.86);
}

void Keyboard::showInputViews(const TextInput& input, const Rect& frame) {
    // Takes out the previous input's views first, and leaves the window hidden when this input has
    // none of its own.
    hideInputViews();
    auto inputView = input.inputView();
    auto accessory = input.inputAccessoryView();
    if (!inputView && !accessory) {
        return;
    }
    if (!inputWindow_) {
        inputWindow_ = create<InputViewWindow>(frame);
        inputWindow_->setWindowLevel(WindowLevelInputViews);
    }
    inputWindow_->setFrame(frame);
    inputWindow_->setBackgroundColor(inputView ? backdropColor() : Color::clearColor());
    double y = 0;
    // The accessory goes on top: a bar 44 high sits at 0 and the input view starts at 44.
    for (const auto& view : {accessory, inputView}) {
        if (!view) {
            continue;
        }
        // As wide as the screen unless the view has a width of its own.
        const Rect own = view->frame();
        view->setFrame({0, y, own.width() > 0 ? own.width() : frame.width(), own.height()});
        const double height = own.height();
        inputWindow_->addSubview(view);
        placed_.push_back(view);
        y += height;
    }
    if (!inputView) {
        // Only the bar shows; the keyboard under it is the desktop's.
        inputWindow_->setFrame({frame.x(), frame.y(), frame.width(), y});
    }
    // A drawn input view (a picker where the keyboard is) is an overlay: Escape ends the editing
    // and so closes it, leaving the screen and what was typed as they are. A bar alone over the
    // desktop's keyboard is not.
    if (inputView) {
        markOverlay(*inputWindow_, [] {
            // Looked up when the overlay is closed, not captured, so it ends whichever input is
            // active by then.
            if (auto active = Keyboard::shared().activeInput()) {
                active->resignFirstResponder();
            }
        });
    } else {
        unmarkOverlay(*inputWindow_);
    }
    inputWindow_->setHidden(false);
    // After Application::reset the window may be off the list while not hidden.
    Application::shared().addWindow(inputWindow_);
}

void Keyboard::hideInputViews() {
    for (const auto& weak : placed_) {
        auto view = weak.lock();
        // A view that has since been moved to another parent is left where it is.
        if (view && inputWindow_ && view->superview() == inputWindow_) {
            view->removeFromSuperview();
        }
    }
    placed_.clear();
    if (inputWindow_) {
        inputWindow_->setHidden(true);
    }
}

void Keyboard::inputDidEndEditing(const std::shared_ptr<View>& input) {
    // An input that ends after another has begun is no longer the active one, and must not hide
    // the other's keyboard.
    if (activeInput_.lock() != input) {
        return;
    }
    if (handOverDepth_ > 0) {
        hidePending_ = true;
        return;
    }
    hide();
}

void Keyboard::hide() {
    if (!visible_) {
        return;
    }
    const Rect begin = frame_;
    // frame_ itself is kept, so the keyboard leaves at its own height and frame() goes on
    // answering with that height.
    const Rect end = offscreen(frame_.height());
    visible_ = false;
    activeInput_.reset();
    hideInputViews();
    post(KeyboardWillHideNotification, begin, end);
    scheduleDid(KeyboardDidHideNotification, begin, end);
}

Keyboard::HandOver::HandOver() {
    ++shared().handOverDepth_;
}

Keyboard::HandOver::~HandOver() {
    Keyboard& k = shared();
    // Hand overs may nest, and only the outermost one acts. If another input began meanwhile,
    // hidePending_ is already false and no hide or show is announced between the two.
    if (--k.handOverDepth_ == 0 && k.hidePending_) {
        k.hidePending_ = false;
        k.hide();
    }
}

namespace {
// Returns a reference to the slot so that resetSharedManager can put a new manager in it. Holders
// of the old one keep it alive but no longer share it with later callers.
std::shared_ptr<KeyboardManager>& managerSlot() {
    static std::shared_ptr<KeyboardManager> manager = std::make_shared<KeyboardManager>();
    return manager;
}
} // namespace

std::shared_ptr<KeyboardManager> KeyboardManager::sharedManager() {
    return managerSlot();
}

void KeyboardManager::resetSharedManager() {
    managerSlot() = std::make_shared<KeyboardManager>();
}

} // namespace kit
