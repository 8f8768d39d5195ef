#pragma once
// Where the shared widgets put themselves: the app's main window (the one the app delegate holds),
// else the key window; and the main screen's size.

#include "kit/graphics/Geometry.h"

#include <memory>

namespace kit {
class Window;
}

namespace pellak::widgets {

std::shared_ptr<kit::Window> mainWindow();
kit::Size screenSize();

} // namespace pellak::widgets
