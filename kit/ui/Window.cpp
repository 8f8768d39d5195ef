/*
 * Keeps three things in step for a window: its hidden flag, its place in the application's window
 * list, and the appearance callbacks of the screens it shows. Showing or hiding passes through
 * setHidden, which updates the list and then tells the root screen's chain. Replacing the root
 * compares the screens shown before and after, so callbacks go to the ones that differ. A screen's
 * view added directly to the window gets its callbacks from the subview hooks instead, and
 * looseScreen keeps the two routes apart.
 */
#include "kit/ui/Window.h"

#include "kit/foundation/MainThread.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/internal/ControllerLists.h"
#include "kit/ui/internal/Presentation.h"

namespace kit {

Window::Window() : View(Screen::main().bounds()) {
    // The qualified call sets the flag without running the override's list update and callbacks.
    // The window joins the application's list at the first setHidden(false).
    View::setHidden(true);
}

Window::Window(const Rect& frame) : View(frame) {
    View::setHidden(true);
}

Window::~Window() = default;

void Window::setWindowLevel(WindowLevel level) {
    KIT_DCHECK_MAIN_THREAD();
    level_ = level;
    if (!isHidden()) {
        // Re-insert to keep the application's list ordered by level.
        auto self = sharedAs<Window>();
        // self keeps the window alive between the two calls, even if the list held the last other
        // reference.
        Application::shared().removeWindow(this);
        Application::shared().addWindow(self);
    }
}

std::shared_ptr<Window> Window::window() const {
    // In a const method shared_from_this yields a pointer to const, so the cast restores the type
    // the signature needs.
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
}

std::shared_ptr<Responder> Window::nextResponder() const {
    return Application::sharedPointer();
}

void Window::makeKeyAndVisible() {
    KIT_DCHECK_MAIN_THREAD();
    // Shown first, so the window is already in the application's list when it becomes key.
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    KIT_DCHECK_MAIN_THREAD();
    Application::shared().makeKey(sharedAs<Window>());
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::setHidden(bool hidden) {
    KIT_DCHECK_MAIN_THREAD();
    // Read before the base call overwrites it. An unchanged value stops below, so a repeated call
    // neither registers the window twice nor repeats callbacks.
    bool was = isHidden();
    View::setHidden(hidden);
    if (was == hidden) {
        return;
    }
    if (hidden) {
        Application::shared().removeWindow(this);
    } else {
        Application::shared().addWindow(sharedAs<Window>());
    }
    rootVisibilityChanged(!hidden);
}

void Window::resignFromScreen() {
    KIT_DCHECK_MAIN_THREAD();
    // Does nothing further when the window is already hidden.
    setHidden(true);
}

// ---------------------------------------------------------------------------------------------
// The window's root screen

std::shared_ptr<ViewController> Window::rootViewController() const {
    return root_;
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    KIT_DCHECK_MAIN_THREAD();
    using P = ViewController::Presentation;
    if (controller == root_) {
        return;
    }
    // Empty when no shared_ptr owns the window, as during construction; the root then stays as it
    // was.
    auto me = std::dynamic_pointer_cast<Window>(weak_from_this().lock());
    if (!me) {
        return;
    }
    if (controller) {
        if (controller->parent_.lock()) {
            controller->removeFromParentViewController();
        }
        if (auto other = controller->rootWindow(); other && other != me) {
            // The nested call passes null, so it skips this block and cannot recurse further.
            other->setRootViewController(nullptr);
        }
    }
    bool visible = P::isOnScreen(me);
    auto old = root_;
    auto before = old ? P::shown(P::chain(old), visible) : std::vector<ViewControllerPtr>{};
    auto newChain = controller ? P::chain(controller) : std::vector<ViewControllerPtr>{};
    if (controller) {
        // The insertion loop below skips a screen without a view, so the new root's view must
        // exist by then.
        controller->loadViewIfNeeded();
    }
    auto after = P::shown(newChain, visible);
    // A screen in both lists gets no callbacks: with A, B before and B, C after, A leaves and C
    // arrives.
    auto leaving = detail::minus(before, after);
    auto arriving = detail::minus(after, before);

    for (const auto& c : leaving) {
        c->beginAppearanceTransition(false, false);
    }
    if (old) {
        for (const auto& c : P::chain(old)) {
            // Leaves alone views that sit in a window of their own or under another superview.
            if (c->view_ && !c->ownWindow_ && c->view_->superview() == me) {
                c->view_->removeFromSuperview();
            }
        }
        // Cleared only after the views are out: while it is set, looseScreen rejects the old root,
        // so willRemoveSubview sends it no callbacks of its own.
        old->rootWindow_.reset();
    }
    root_ = controller;
    if (controller) {
        // Set before the view goes in, so that didAddSubview does not take the new root for a
        // loose screen.
        controller->rootWindow_ = me;
        std::size_t index = 0;
        for (const auto& c : newChain) {
            if (c->ownWindow_ || !c->view_) {
                continue;
            }
            c->view_->setFrame(bounds());
            c->view_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
            // The index advances only for inserted views: in a chain of three whose second has its
            // own window, the others get 0 and 1.
            insertSubview(c->view_, index++);
        }
        P::applyVisibility(newChain);
    }
    for (const auto& c : arriving) {
        c->beginAppearanceTransition(true, false);
    }
    P::end(leaving, arriving);
    if (controller) {
        controller->setNeedsStatusBarAppearanceUpdate();
    }
}

namespace {

// The screen whose own view this is, when nothing else shows it: no parent, not presented, not a
// window's root.
std::shared_ptr<ViewController> looseScreen(const std::shared_ptr<View>& view) {
    auto screen = view ? view->viewController() : nullptr;
    if (!screen || screen->viewIfLoaded() != view || screen->parentViewController() ||
        screen->presentingViewController() || screen->rootWindow()) {
        return nullptr;
    }
    return screen;
}

} // namespace

void Window::didAddSubview(const std::shared_ptr<View>& view) {
    View::didAddSubview(view);
    auto screen = looseScreen(view);
    // Requiring Disappeared keeps a screen already appearing or on screen from getting a second
    // round of callbacks.
    if (!screen || isHidden() || screen->appearState() != AppearState::Disappeared) {
        return;
    }
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
}

void Window::willRemoveSubview(const std::shared_ptr<View>& view) {
    auto screen = looseScreen(view);
    // A screen added while the window was hidden got no appearance from didAddSubview, so unless
    // it appeared some other way it gets no disappearance here.
    if (screen && screen->appearState() == AppearState::Appeared) {
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
    }
    View::willRemoveSubview(view);
}

void Window::rootVisibilityChanged(bool visible) {
    using P = ViewController::Presentation;
    if (!root_) {
        return;
    }
    auto keep = root_;
    // Passes true even when hiding: setHidden has already changed the flag, and the screens wanted
    // are those a visible window shows.
    auto screens = P::shown(P::chain(root_), true);
    for (const auto& c : screens) {
        c->beginAppearanceTransition(visible, false);
    }
    // A second loop, so every screen has begun its transition before the first one ends.
    for (const auto& c : screens) {
        c->endAppearanceTransition();
    }
    if (visible) {
        root_->setNeedsStatusBarAppearanceUpdate();
    }
}

} // namespace kit
