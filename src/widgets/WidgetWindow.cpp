/*
 * Looks the window and screen size up afresh on each call; a missing delegate and a delegate
 * without a window both fall through to the key window.
 */
#include "widgets/WidgetWindow.h"

#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace pellak::widgets {

std::shared_ptr<kit::Window> mainWindow() {
    auto& application = kit::Application::shared();
    if (auto delegate = application.delegate()) {
        if (auto window = delegate->window()) {
            return window;
        }
    }
    return application.keyWindow();
}

kit::Size screenSize() {
    return kit::Screen::main().size();
}

} // namespace pellak::widgets
