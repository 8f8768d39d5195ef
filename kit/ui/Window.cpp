#include "kit/ui/Window.h"

#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"

namespace kit {

Window::Window() : View(Screen::main().bounds()) {
    View::setHidden(true);
}

Window::Window(const Rect& frame) : View(frame) {
    View::setHidden(true);
}

Window::~Window() = default;

void Window::setWindowLevel(WindowLevel level) {
    level_ = level;
    if (!isHidden()) {
        // Re-insert to keep the application's list ordered by level.
        auto self = sharedAs<Window>();
        Application::shared().removeWindow(this);
        Application::shared().addWindow(self);
    }
}

std::shared_ptr<Window> Window::window() const {
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
}

std::shared_ptr<Responder> Window::nextResponder() const {
    return Application::sharedPointer();
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::shared().makeKey(sharedAs<Window>());
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::setHidden(bool hidden) {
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
    setHidden(true);
}

} // namespace kit
