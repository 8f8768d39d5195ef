#pragma once
// The background of the tool bar of a screen's navigation controller.

#include "kit/graphics/Image.h"

#include <memory>

namespace kit {
class ViewController;
}

namespace pellak::ToolBar {

// Nothing happens for a screen outside a navigation controller.
void setToolbarBgImage(const std::shared_ptr<kit::ViewController>& controller, const kit::ImagePtr& image);

} // namespace pellak::ToolBar
